#include "panels/ipgw/ip_gateway_mul.h"

#include "editors/programs/about_box13.h"
#include "editors/programs/program_info_edit.h"
#include "editors/programs/program_tree.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/psi/prg_table_take.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/settings/settings_store.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/transport/multi_datagram.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/operator_action.h"

#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <array>
#include <optional>

namespace orvik {

namespace {

constexpr int kIpgwTableBufferSize = 65536;
constexpr int kIpgwMapTimeoutMs = 1000;
constexpr int kIpgwOutputTableTimeoutMs = 1000;
constexpr int kIpgwFlagsTimeoutMs = 1000;
constexpr int kIpgwFindTimeoutMs = 200;

ConstBytes ipgwBytes(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

QByteArray ipgwRequest(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The input tree's program caption: the trimmed name and, for a routed program, its routing byte.
QString ipgwInputCaption(const TPrgInfo &program)
{
    QString text = DecodeDeviceText(program.nameText()).trimmed();
    if (program.routing != 0)
        text += QStringLiteral(" --> ") + QString::number(program.routing);
    return text;
}

// One channel's program table read from the unit at ip:port (the parse as readTable says).
bool ipgwReadTable(const QString &ip, int port, const QByteArray &request, int timeoutMs, TPrgInfoList &list,
                   TCaList &cas)
{
    std::vector<std::uint8_t> buffer(kIpgwTableBufferSize);
    const int length = RequestMultiDatagram(ip, port, ipgwBytes(request), buffer, timeoutMs);
    if (length <= 0)
        return false;
    const QByteArrayView reply(reinterpret_cast<const char *>(buffer.data()), length);
    return TakeWholePrgTable(reply, PrgTableForm::TlvV4, list, &cas) == PrgTableFault::None;
}

// A channel's table as a job read it.
struct TIpgwOutputRead
{
    TPrgInfoList list;
    TCaList cas;
};
using TIpgwOutputReads = std::vector<std::optional<TIpgwOutputRead>>;

// Reads the output tables of channels 1..count with `request(n)`, each waiting for its answer, as a
// job with a step a channel whose work holds only copies; `stopAtSilent`: the first channel that
// gives no table ends the reads. Each channel's table, when one came; nothing unless the job is Done.
TDeviceJobResult<TIpgwOutputReads> ipgwReadOutputs(QWidget *owner, const QString &ip, int port, int count,
                                                   std::function<QByteArray(int n)> request, int timeoutMs,
                                                   bool stopAtSilent)
{
    return RunDeviceJob<TIpgwOutputReads>(
        owner, QStringLiteral("Reading the output programs"),
        [ip, port, count, request = std::move(request), timeoutMs, stopAtSilent](TDeviceJobState &job) {
            TIpgwOutputReads reads(static_cast<std::size_t>(count));
            for (int n = 1; n <= count && !job.Cancelled(); ++n) {
                job.Step(n - 1, count);
                TIpgwOutputRead read;
                if (ipgwReadTable(ip, port, request(n), timeoutMs, read.list, read.cas))
                    reads[std::size_t(n - 1)] = std::move(read);
                else if (stopAtSilent)
                    break;
            }
            return reads;
        });
}

// The on/off flags of the multiplexer's input channel n: nothing when no usable reply came.
std::optional<QByteArray> d69ReadFlags(const QString &ip, int port, int type, int n)
{
    std::array<std::uint8_t, 1024> buffer{};
    const QByteArray request = ipgwRequest({'G', type, 0x13, n});
    std::copy(request.begin(), request.end(), buffer.begin());
    const int length = SendRequest(ip, port, buffer, int(request.size()), kIpgwFlagsTimeoutMs);
    if (length < 5 || !EchoMatches(ConstBytes(buffer.data(), std::size_t(length)), ipgwBytes(request)))
        return std::nullopt;
    const int count = buffer[4];
    if (length < 5 + count)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(buffer.data()) + 5, count);
}

void d69WriteFlags(const QString &ip, int port, int type, int n, const QByteArray &flags)
{
    std::array<std::uint8_t, 1024> buffer{};
    QByteArray request = ipgwRequest({'G', type, 0x14, n, int(flags.size())});
    request.append(flags);
    std::copy(request.begin(), request.end(), buffer.begin());
    SendRequest(ip, port, buffer, int(request.size()), kIpgwFlagsTimeoutMs);
}

// Reads the flags of the input channel and writes them all back with the one flag changed; writes
// nothing when the read failed or the device counts fewer programs than the index.
bool d69SetFlag(const QString &ip, int port, int type, int channel, int index, bool on)
{
    std::optional<QByteArray> flags = d69ReadFlags(ip, port, type, channel);
    if (!flags || index < 0 || index >= flags->size())
        return false;
    (*flags)[index] = on ? 1 : 0;
    d69WriteFlags(ip, port, type, channel, *flags);
    return true;
}

// The unit's whole program map, read for `action` of the page named `page`; nothing, told, when it
// did not come whole (every entry goes back as the unit holds it: without the whole table nothing
// is written).
std::optional<std::array<panels::TProgramMapEntry, panels::kProgramMapEntries>>
ipgwReadMap(const QString &ip, int port, int type, const QString &page, const QString &action)
{
    const QByteArray request = ipgwRequest({'G', type, 0x05});
    std::vector<std::uint8_t> reply(std::size_t(request.size()) + panels::kProgramMapSize + 1000, 0);
    int length = -1;
    const bool echoed = SendRequestCheckEcho(ip, port, ipgwBytes(request), reply, kIpgwMapTimeoutMs, &length);
    const int carried = echoed ? length - int(request.size()) : -1;
    if (carried < panels::kProgramMapSize) {
        const ExchangeFailureKind kind = echoed       ? ExchangeFailureKind::ShortReply
                                         : length < 0 ? ExchangeFailureKind::NoReply
                                                      : ExchangeFailureKind::NotEchoed;
        const QString detail =
            echoed ? QStringLiteral("the program map came back short (%1 of %2 bytes), so nothing was written")
                         .arg(carried)
                         .arg(panels::kProgramMapSize)
                   : QStringLiteral("the program map was not read (%1), so nothing was written")
                         .arg(ExchangeFailureText(kind));
        ReportExchangeFailure({ip, port, page, action, kind, detail});
        return std::nullopt;
    }
    std::array<panels::TProgramMapEntry, panels::kProgramMapEntries> map{};
    const char *payload = reinterpret_cast<const char *>(reply.data()) + request.size();
    for (int i = 0; i < panels::kProgramMapEntries; ++i)
        map[std::size_t(i)].decode(QByteArrayView(payload + 3 * i, 3));
    return map;
}

// A button's caption as a report row names the action.
QString ipgwActionName(TextId id)
{
    QString caption = Text(id);
    return caption.remove(QLatin1Char('&')).trimmed();
}

} // namespace

TIpGatewayMulBase::TIpGatewayMulBase(int type, int channels, QTreeWidget *inputTree, QTreeWidget *outputTree)
    : m_type(type), m_channels(channels), m_inCas(std::size_t(channels)), m_outCas(std::size_t(channels)),
      m_inputTree(inputTree), m_outputTree(outputTree)
{
    for (int i = 0; i < channels; ++i) {
        m_inCh.push_back(std::make_unique<TPrgInfoList>());
        m_outCh.push_back(std::make_unique<TPrgInfoList>());
    }
}

TIpGatewayMulBase::~TIpGatewayMulBase() = default;

void TIpGatewayMulBase::SetAddress(const QString &ip, int port)
{
    m_ip = ip;
    m_port = port;
}

void TIpGatewayMulBase::Forget()
{
    for (auto *lists : {&m_inCh, &m_outCh})
        for (const std::unique_ptr<TPrgInfoList> &list : *lists)
            *list = TPrgInfoList{};
    std::fill(m_inCas.begin(), m_inCas.end(), TCaList{});
    std::fill(m_outCas.begin(), m_outCas.end(), TCaList{});
    m_map = {};
}

TPrgInfoList *TIpGatewayMulBase::GetOutCh(int chId)
{
    return chId >= 1 && chId <= m_channels ? m_outCh[std::size_t(chId - 1)].get() : nullptr;
}

TPrgInfoList *TIpGatewayMulBase::GetInCh(int chId)
{
    return chId >= 1 && chId <= m_channels ? m_inCh[std::size_t(chId - 1)].get() : nullptr;
}

TCaList *TIpGatewayMulBase::GetInCas(int chId)
{
    return chId >= 1 && chId <= m_channels ? &m_inCas[std::size_t(chId - 1)] : nullptr;
}

TCaList *TIpGatewayMulBase::GetOutCas(int chId)
{
    return chId >= 1 && chId <= m_channels ? &m_outCas[std::size_t(chId - 1)] : nullptr;
}

int TIpGatewayMulBase::tableTimeoutMs()
{
    return ReadRegInt(QString::fromLatin1(panels::kIpGatewayTableTimeoutName));
}

bool TIpGatewayMulBase::readTable(QWidget *owner, const QString &caption, const QByteArray &request, int timeoutMs,
                                  TPrgInfoList &list, TCaList &cas) const
{
    if (!HasAddress())
        return false;
    // The table may wait up to the typed time-out: a job on copies of the address, the request and
    // the time-out, whose table is taken only once it is Done for the unit it began with.
    const TDeviceJobResult<std::optional<TIpgwOutputRead>> read = RunDeviceJob<std::optional<TIpgwOutputRead>>(
        owner, caption,
        [ip = m_ip, port = m_port, request, timeoutMs](TDeviceJobState &) -> std::optional<TIpgwOutputRead> {
            TIpgwOutputRead got;
            if (!ipgwReadTable(ip, port, request, timeoutMs, got.list, got.cas))
                return std::nullopt;
            return got;
        });
    if (!read || !*read)
        return false;
    list = (*read)->list;
    cas = (*read)->cas;
    return true;
}

void TIpGatewayMulBase::refreshInputChannel(QTreeWidgetItem *channelNode, int n, bool refresh)
{
    TPrgInfoList *list = GetInCh(n);
    if (!channelNode || !list)
        return;
    if (!readTable(m_inputTree, QStringLiteral("Reading the programs of input channel %1").arg(n),
                   ipgwRequest({'G', m_type, refresh ? 0x03 : 0x04, n}), tableTimeoutMs(), *list, *GetInCas(n)))
        return;
    ClearNodeChildren(channelNode);
    const int count = qMin<int>(int(list->count), TPrgInfoList::kMaxPrograms);
    for (int i = 0; i < count; ++i) {
        const TPrgInfo &program = list->prg[std::size_t(i)];
        AddProgramNode(channelNode, program.routing ? kImageRouted : kImageNotRouted, program,
                       ipgwInputCaption(program), int(program.index) + 1);
    }
    channelNode->setText(0, ChannelCaption(n, count));
    channelNode->setExpanded(true);
}

// ---- Mapping design ----------------------------------------------------------------------------

TIpDecoderMul::TIpDecoderMul(QTreeWidget *inputTree, QTreeWidget *outputTree, int type)
    : TIpGatewayMulBase(type, 12, inputTree, outputTree)
{
}

void TIpDecoderMul::RefreshInput(bool refresh)
{
    if (!m_inputTree)
        return;
    QTreeWidgetItem *channelNode = ChNodeOf(m_inputTree->currentItem());
    if (!channelNode)
        return;
    refreshInputChannel(channelNode, ChNodeNumber(channelNode), refresh);
}

bool TIpDecoderMul::RefreshOutputs()
{
    if (!m_outputTree || m_outputTree->topLevelItemCount() == 0)
        return true;
    QTreeWidgetItem *root = m_outputTree->topLevelItem(0);
    int count = 0;
    while (count < root->childCount() && GetOutCh(count + 1))
        ++count;
    if (!HasAddress())
        return true;
    // A table an output channel, each waiting for its answer: a job whose work holds only copies.
    // The first channel that gives no table ends the reads; the tables are taken once the job is
    // Done (a Cancel keeps every node).
    const TDeviceJobResult<TIpgwOutputReads> reads = ipgwReadOutputs(
        m_outputTree, m_ip, m_port, count, [type = m_type](int n) { return ipgwRequest({'G', type, 0x09, n}); },
        kIpgwOutputTableTimeoutMs, true);
    if (!reads)
        return false;
    for (int i = 0; i < count; ++i) {
        const int n = i + 1;
        const std::optional<TIpgwOutputRead> &read = (*reads)[std::size_t(i)];
        if (!read)
            return true; // the remaining output channels keep their nodes
        *GetOutCh(n) = read->list;
        *GetOutCas(n) = read->cas;
        QTreeWidgetItem *node = root->child(i);
        ClearNodeChildren(node);
        ListChannelProgramsPlain(*GetOutCh(n), node, n);
        node->setExpanded(true);
    }
    if (count == root->childCount())
        root->setExpanded(true);
    return true;
}

bool TIpDecoderMul::changeMapEntry(const QString &action, const QString &caption, int outputChannel,
                                   const std::function<void(panels::TProgramMapEntry &entry)> &change)
{
    if (!HasAddress())
        return false;
    // The whole program map read, then the one entry written back changed, each waiting for its
    // answer (the write up to three seconds for its echo): one job that writes, on copies. The map is
    // kept only once the job is Done for the unit it began with.
    using Map = std::array<panels::TProgramMapEntry, panels::kProgramMapEntries>;
    const TDeviceJobResult<std::optional<Map>> done = RunDeviceJob<std::optional<Map>>(
        m_outputTree, caption,
        TJobWrites{m_ip, m_port, action, QStringLiteral("the program map entry of output channel %1").arg(outputChannel)},
        [ip = m_ip, port = m_port, type = m_type, page = PageCaptionOf(m_outputTree), action, outputChannel,
         change](TDeviceJobState &job) -> std::optional<Map> {
            std::optional<Map> map = ipgwReadMap(ip, port, type, page, action);
            if (!map || job.Cancelled())
                return std::nullopt;
            panels::TProgramMapEntry &entry = (*map)[std::size_t(outputChannel - 1)];
            change(entry);
            SendHeaderAndDataEcho(ip, port, ipgwBytes(ipgwRequest({'G', type, 0x06})), ipgwBytes(entry.encode()));
            return map;
        });
    if (!done || !*done)
        return false;
    m_map = **done;
    return true;
}

void TIpDecoderMul::SelectProgram()
{
    if (!m_inputTree || !m_outputTree)
        return;
    QTreeWidgetItem *program = m_inputTree->currentItem();
    QTreeWidgetItem *output = m_outputTree->currentItem();
    if (!IsPrgNode(program) || !IsChNode(output))
        return;
    const int a = ChNumberOfNode(program);
    const int b = PrgNodeData(program);
    const int c = ChNodeNumber(output);
    if (c < 1 || c > panels::kProgramMapEntries || b < 0 || b > 254)
        return;
    if (!changeMapEntry(ipgwActionName(TextId::SelectProgram),
                        QStringLiteral("Selecting program %1 of channel %2").arg(b + 1).arg(a), c,
                        [a, b, c](panels::TProgramMapEntry &entry) {
                            entry = {std::uint8_t(a), std::uint8_t(b + 1), std::uint8_t(c)};
                        }))
        return;
    if (RefreshOutputs())
        RefreshInput(false);
}

void TIpDecoderMul::UnselectProgram()
{
    if (!m_outputTree)
        return;
    QTreeWidgetItem *program = m_outputTree->currentItem();
    if (!IsPrgNode(program))
        return;
    const int c = ChNumberOfNode(program);
    if (c < 1 || c > panels::kProgramMapEntries)
        return;
    if (!changeMapEntry(ipgwActionName(TextId::CancelProgram),
                        QStringLiteral("Cancelling the program of output channel %1").arg(c), c,
                        [](panels::TProgramMapEntry &entry) { entry.outputChannel = 0; }))
        return;
    if (RefreshOutputs())
        RefreshInput(false);
}

// ---- On/off design -----------------------------------------------------------------------------

TD69Mul::TD69Mul(QTreeWidget *inputTree, QTreeWidget *outputTree)
    : TIpGatewayMulBase(panels::kD69DeviceType, 13, inputTree, outputTree)
{
    editProgram = [this](TPrgInfo &program) {
        TAboutBox13 dialog(m_outputTree ? m_outputTree->window() : nullptr);
        dialog.InitTexts();
        return EditProgramInfo(dialog, program);
    };
}

void TD69Mul::RefreshInput(bool refresh, int channel)
{
    refreshInputChannel(ChNodeByNumber(m_inputTree, channel), channel, refresh);
}

void TD69Mul::refreshOutputChannel(QTreeWidgetItem *node, int n, bool rebuild)
{
    TPrgInfoList *list = GetOutCh(n);
    if (!node || !list)
        return;
    const bool read = readTable(m_outputTree, QStringLiteral("Reading the programs of output channel %1").arg(n),
                                ipgwRequest({'G', m_type, 0x06, n, rebuild ? 0x01 : 0x00}), tableTimeoutMs(), *list,
                                *GetOutCas(n));
    if (rebuild) {
        // After a record change every program is listed, whatever its routing byte.
        ClearNodeChildren(node);
        ListChannelProgramsPlain(*list, node, n);
        node->setExpanded(true);
        return;
    }
    if (read)
        showRoutedOutputs(node, n);
}

void TD69Mul::showRoutedOutputs(QTreeWidgetItem *node, int n)
{
    const TPrgInfoList *list = GetOutCh(n);
    if (!node || !list)
        return;
    ClearNodeChildren(node);
    const int count = qMin<int>(int(list->count), TPrgInfoList::kMaxPrograms);
    int shown = 0;
    for (int i = 0; i < count; ++i) {
        const TPrgInfo &program = list->prg[std::size_t(i)];
        if (program.routing == 0)
            continue;
        AddProgramNode(node, kImagePlain, program, DecodeDeviceText(program.nameText()), ++shown);
    }
    node->setText(0, ChannelCaption(n, shown));
    node->setExpanded(true);
}

bool TD69Mul::RefreshOutputs()
{
    if (!m_outputTree || m_outputTree->topLevelItemCount() == 0)
        return true;
    QTreeWidgetItem *root = m_outputTree->topLevelItem(0);
    int count = 0;
    while (count < root->childCount() && GetOutCh(count + 1))
        ++count;
    if (HasAddress()) {
        // A table an output channel, each waiting for its answer: a job whose work holds only copies;
        // every channel is asked whatever the one before gave. The tables are taken once the job is
        // Done (a Cancel keeps every node).
        const TDeviceJobResult<TIpgwOutputReads> reads = ipgwReadOutputs(
            m_outputTree, m_ip, m_port, count,
            [type = m_type](int n) { return ipgwRequest({'G', type, 0x06, n, 0x00}); }, tableTimeoutMs(), false);
        if (!reads)
            return false;
        for (int i = 0; i < count; ++i) {
            const std::optional<TIpgwOutputRead> &read = (*reads)[std::size_t(i)];
            if (!read)
                continue;
            *GetOutCh(i + 1) = read->list;
            *GetOutCas(i + 1) = read->cas;
            showRoutedOutputs(root->child(i), i + 1);
        }
    }
    root->setExpanded(true);
    return true;
}

void TD69Mul::SelectProgram()
{
    if (!m_inputTree || !HasAddress())
        return;
    QTreeWidgetItem *program = m_inputTree->currentItem();
    if (!IsPrgNode(program))
        return;
    const int a = ChNumberOfNode(program);
    const int i = PrgNodeData(program);
    // The flags read and written back with the program's set, then the output rebuilt, each waiting
    // for its answer (the rebuild up to the typed time-out): one job that writes, on copies.
    const TDeviceJobResult<bool> done = RunDeviceJob<bool>(
        m_inputTree, QStringLiteral("Selecting program %1 of channel %2").arg(i + 1).arg(a),
        TJobWrites{m_ip, m_port, QString(), QStringLiteral("the program selected")},
        [ip = m_ip, port = m_port, type = m_type, a, i, timeoutMs = tableTimeoutMs()](TDeviceJobState &job) {
            if (!d69SetFlag(ip, port, type, a, i, true) || job.Cancelled())
                return false;
            std::vector<std::uint8_t> ignored(kIpgwTableBufferSize);
            RequestMultiDatagram(ip, port, ipgwBytes(ipgwRequest({'G', type, 0x06, a, 0x01})), ignored, timeoutMs);
            return true;
        });
    if (!done || !*done)
        return;
    if (RefreshOutputs())
        RefreshInput(false, a);
}

void TD69Mul::UnselectProgram()
{
    if (!m_outputTree || !HasAddress())
        return;
    QTreeWidgetItem *program = m_outputTree->currentItem();
    if (!IsPrgNode(program))
        return;
    const int n = ChNumberOfNode(program);
    const int p = PrgNodeData(program) + 1;
    // The input the program came from found, its flags read and written back with the program's
    // cleared, each waiting for its answer: one job that writes, on copies. The input channel, when
    // the unit named one.
    const TDeviceJobResult<int> input = RunDeviceJob<int>(
        m_outputTree, QStringLiteral("Cancelling program %1 of output channel %2").arg(p).arg(n),
        TJobWrites{m_ip, m_port, QString(), QStringLiteral("the program cancelled")},
        [ip = m_ip, port = m_port, type = m_type, channels = m_channels, n, p](TDeviceJobState &job) {
            std::array<std::uint8_t, 1024> buffer{};
            const QByteArray request = ipgwRequest({'G', type, 0x15, n, p});
            std::copy(request.begin(), request.end(), buffer.begin());
            const int length = SendRequest(ip, port, buffer, int(request.size()), kIpgwFindTimeoutMs);
            if (length < 7 || job.Cancelled())
                return 0;
            const int a = buffer[5];
            const int i = buffer[6] - 1;
            return a >= 1 && a <= channels && d69SetFlag(ip, port, type, a, i, false) ? a : 0;
        });
    if (!input || *input == 0)
        return;
    if (RefreshOutputs())
        RefreshInput(false, *input);
}

void TD69Mul::ModifyProgram()
{
    QTreeWidgetItem *node = m_outputTree ? m_outputTree->currentItem() : nullptr;
    if (!IsPrgNode(node)) {
        ShowMessageBox(m_outputTree ? m_outputTree->window() : nullptr, Text(TextId::PleaseSelectProgramNumber),
                       QString(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    const int n = ChNumberOfNode(node);
    const int b = PrgNodeData(node);
    TPrgInfoList *list = GetOutCh(n);
    if (!list || b < 0 || b >= TPrgInfoList::kMaxPrograms || !HasAddress())
        return;
    TPrgInfo &record = list->prg[std::size_t(b)];
    TPrgInfo edited = record;
    if (!editProgram || !editProgram(edited))
        return;

    QByteArray entry;
    WritePrgTlvFull(edited, entry);
    const int length = int(entry.size()) + 2;
    QByteArray request = ipgwRequest({'G', m_type, 0x05, n, (length >> 8) & 0xFF, length & 0xFF, 0x00, b + 1});
    request.append(entry);
    // The kept program and the tree change only when the unit echoed the record.
    if (!SendRecord(m_ip, m_port, std::span(reinterpret_cast<const std::uint8_t *>(request.constData()),
                                            std::size_t(request.size()))))
        return;
    record = edited;

    refreshOutputChannel(ChNodeOf(node), n, true);
}

} // namespace orvik
