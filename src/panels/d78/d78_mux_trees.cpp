#include "panels/d78/d78_mux_trees.h"

#include "editors/programs/about_box13.h"
#include "editors/programs/program_info_edit.h"
#include "editors/programs/program_tree.h"
#include "panels/core/d78_blocks.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_channels.h"
#include "toolbox/transport/multi_datagram.h"

#include <QtWidgets/QTreeWidget>

#include <vector>

namespace orvik {

using namespace panels;

namespace {

constexpr int kD78MuxChannels = 3;
constexpr int kD78ChannelImage = 3;
constexpr int kD78ListenMs = 60000;
constexpr int kD78SelectTimeoutMs = 1000;
constexpr int kD78OutputRoom = 65536;
constexpr int kD78RecordRoom = 8192;

const char *const kD78InputNames[] = {"Tuner", "ASI", "IP"};

int D78OutputTable(int channel, int output)
{
    return (output == 2 ? D78MuxTrees::kOutputBTable : D78MuxTrees::kOutputATable) + channel - 1;
}

} // namespace

D78MuxTrees::D78MuxTrees(Address ip, Port port, QTreeWidget *input, QTreeWidget *outputA, QTreeWidget *outputB)
    : m_ip(std::move(ip)), m_port(std::move(port)), m_input(input), m_outputA(outputA), m_outputB(outputB)
{
    m_edit = [this](TPrgInfo &program) {
        TAboutBox13 dialog(m_outputA ? m_outputA->window() : nullptr);
        return EditProgramInfo(dialog, program);
    };
    // Held by the output tree, inside the panel: binding the panel to another unit forgets them.
    m_outputReads = std::make_unique<TKeptChannels>(m_outputA, 2 * kD78MuxChannels, QStringLiteral("output programs"));
}

D78MuxTrees::~D78MuxTrees() = default;

void D78MuxTrees::BuildTrees()
{
    m_input->clear();
    QTreeWidgetItem *in = AddTreeChild(m_input, nullptr, QStringLiteral("Input Program Information"), 0);
    for (int n = 1; n <= kD78MuxChannels; ++n)
        AddTreeChild(m_input, in, QString::fromLatin1(kD78InputNames[n - 1]), kD78ChannelImage, quint32(n));
    in->setExpanded(true);
    m_outputA->clear();
    QTreeWidgetItem *a = AddTreeChild(m_outputA, nullptr, QStringLiteral("Output A"), 0);
    for (int n = 1; n <= kD78MuxChannels; ++n)
        AddTreeChild(m_outputA, a, QStringLiteral("From ") + QLatin1String(kD78InputNames[n - 1]), kD78ChannelImage,
                     quint32(n));
    a->setExpanded(true);
    m_outputB->clear();
    QTreeWidgetItem *b = AddTreeChild(m_outputB, nullptr, QStringLiteral("Output B"), 0);
    for (int n = 1; n <= kD78MuxChannels; ++n)
        AddTreeChild(m_outputB, b, QStringLiteral("CH%1").arg(n), kD78ChannelImage, quint32(n));
}

void D78MuxTrees::Forget()
{
    for (auto &table : m_tables)
        table.reset();
    BuildTrees();
}

const TPrgInfoList &D78MuxTrees::table(int index) const
{
    static const TPrgInfoList empty;
    return m_tables.at(size_t(index)) ? *m_tables[size_t(index)] : empty;
}

TPrgInfoList &D78MuxTrees::mutableTable(int index)
{
    auto &slot = m_tables.at(size_t(index));
    if (!slot)
        slot = std::make_unique<TPrgInfoList>();
    return *slot;
}

void D78MuxTrees::report(const QString &message) const
{
    if (m_report)
        m_report(message);
}

void D78MuxTrees::takeInputChannel(QTreeWidgetItem *channelNode, const QByteArray &reply)
{
    const int n = ChNodeNumber(channelNode);
    if (reply.isEmpty()) {
        report(QStringLiteral("Input channel %1: no program information from the device").arg(n));
        return; // the channel keeps what it showed
    }
    // A table not read whole keeps what the channel showed, and is told.
    TPrgInfoList &list = mutableTable(kInputTable + n - 1);
    TPrgTablesNotTaken notTaken = tablesNotTaken(QStringLiteral("input programs"));
    notTaken.add(n, TakeWholePrgTable(reply, PrgTableForm::TlvV4, list));
    if (!notTaken.empty()) {
        notTaken.tell();
        return;
    }
    ClearNodeChildren(channelNode);
    ListChannelProgramsWithRouting(list, channelNode, n);
    channelNode->setExpanded(true);
}

TPrgTablesNotTaken D78MuxTrees::tablesNotTaken(const QString &what) const
{
    // The action is the press's.
    return TPrgTablesNotTaken({m_ip(), m_port(), QStringLiteral("Mux"), QString()}, what);
}

int D78MuxTrees::outputRead(int channel, int output)
{
    return (output == 2 ? kD78MuxChannels : 0) + channel;
}

bool D78MuxTrees::RefreshInputChannel(bool parse, int timeoutMs)
{
    const int n = ChNodeNumber(ChNodeOf(m_input->currentItem()));
    if (n < 1 || n > kD78MuxChannels)
        return true;
    // The channel's programs wait up to the typed time-out: a job whose work holds only the address,
    // the channel and the time-out; the reply is taken on this thread once the job is Done (a Cancel,
    // told by the runner, keeps what the tree shows).
    const TDeviceJobResult<QByteArray> reply = RunDeviceJob<QByteArray>(
        m_input, QStringLiteral("Reading the input programs"),
        [ip = m_ip(), port = m_port(), command = parse ? kD78ParseChannel : kD78ReadChannel, n,
         timeoutMs](TDeviceJobState &) { return ReadD78ChannelPrograms(ip, port, command, n, timeoutMs); });
    if (!reply)
        return false;
    if (QTreeWidgetItem *channel = ChNodeByNumber(m_input, n))
        takeInputChannel(channel, *reply);
    return true;
}

bool D78MuxTrees::RefreshAllInputs()
{
    QTreeWidgetItem *root = m_input->topLevelItem(0);
    if (!root)
        return true;
    std::vector<int> channels;
    for (int i = 0; i < root->childCount(); ++i) {
        const int n = ChNodeNumber(root->child(i));
        if (n >= 1 && n <= kD78MuxChannels)
            channels.push_back(n);
    }
    // Each channel may wait up to a minute: a job with a step a channel, whose work holds only the
    // address and the channel numbers. Every channel is read whatever the one before gave; the
    // replies are taken on this thread once the job is Done (a Cancel keeps what the trees show).
    const TDeviceJobResult<std::vector<QByteArray>> replies = RunDeviceJob<std::vector<QByteArray>>(
        m_input, QStringLiteral("Reading the input programs"),
        [ip = m_ip(), port = m_port(), channels](TDeviceJobState &job) {
            std::vector<QByteArray> got;
            for (std::size_t i = 0; i < channels.size() && !job.Cancelled(); ++i) {
                job.Step(int(i), int(channels.size()));
                got.push_back(ReadD78ChannelPrograms(ip, port, kD78ReadChannel, channels[i], kD78ListenMs));
            }
            return got;
        });
    if (!replies)
        return false;
    for (std::size_t i = 0; i < replies->size() && i < channels.size(); ++i)
        if (QTreeWidgetItem *node = ChNodeByNumber(m_input, channels[i]))
            takeInputChannel(node, (*replies)[i]);
    return true;
}

std::optional<QByteArray> D78MuxTrees::fetchOutputTable(const QString &ip, int port, int channel, int output)
{
    std::vector<std::uint8_t> buffer(kD78OutputRoom, 0);
    const int got = ReadMultiPart5(ip, port, std::uint8_t(kD78DeviceType), std::uint8_t(kD78ReadOutputChannel),
                                   std::uint8_t(channel), std::uint8_t(output), buffer, kD78ListenMs);
    if (got <= 0)
        return std::nullopt;
    // The reply's length, a reply in parts assembled behind its 9 header bytes.
    return QByteArray(reinterpret_cast<const char *>(buffer.data()), got);
}

std::optional<PrgTableFault> D78MuxTrees::takeOutputTable(int channel, int output, const std::optional<QByteArray> &reply)
{
    if (!reply)
        return std::nullopt;
    // Taken only whole: a table not read whole keeps the channel's list, is told, and the channel
    // counts as not read (Modify Program refuses it).
    TPrgInfoList &list = mutableTable(D78OutputTable(channel, output));
    const PrgTableFault fault = TakeWholePrgTable(*reply, PrgTableForm::TlvV4Long, list);
    m_outputReads->Take({m_ip(), m_port(), {}}, outputRead(channel, output), fault == PrgTableFault::None);
    TPrgTablesNotTaken notTaken =
        tablesNotTaken(QStringLiteral("output %1 programs").arg(output == 2 ? QLatin1Char('B') : QLatin1Char('A')));
    notTaken.add(channel, fault);
    notTaken.tell();
    return fault;
}

bool D78MuxTrees::RefreshOutputA()
{
    QTreeWidgetItem *root = m_outputA->topLevelItem(0);
    if (!root)
        return true;
    // Each channel may wait up to a minute: a job with a step a channel, whose work holds only the
    // address. Every channel is read whatever the one before gave; the tables are taken on this
    // thread once the job is Done (a Cancel keeps what the tree shows).
    const TDeviceJobResult<std::vector<std::optional<QByteArray>>> replies = RunDeviceReadsEach(
        m_outputA, QStringLiteral("Reading the output programs"), kD78MuxChannels,
        [ip = m_ip(), port = m_port()](int index) { return fetchOutputTable(ip, port, index + 1, 1); });
    if (!replies)
        return false;
    for (int n = 1; n <= kD78MuxChannels; ++n) {
        QTreeWidgetItem *channel = n <= root->childCount()
                                       ? root->child(n - 1)
                                       : AddTreeChild(m_outputA, root, QString(), kD78ChannelImage, quint32(n));
        channel->setText(0, QStringLiteral("CH%1").arg(n));
        const std::optional<QByteArray> reply =
            std::size_t(n - 1) < replies->size() ? (*replies)[std::size_t(n - 1)] : std::nullopt;
        const std::optional<PrgTableFault> fault = takeOutputTable(n, 1, reply);
        if (fault == PrgTableFault::None) {
            ClearNodeChildren(channel);
            ListRoutedPrograms(table(D78OutputTable(n, 1)), channel, n, 1);
        } else if (!fault) {
            report(QStringLiteral("Output A channel %1: no program information from the device").arg(n));
        }
    }
    root->setExpanded(true);
    return true;
}

bool D78MuxTrees::sendSelection(int command, int channel, int program, int output)
{
    const QByteArray request =
        D78Request(command, QByteArray(1, char(channel)) + char(program) + char(output));
    if (!D78Send(m_ip(), m_port(), request, kD78SelectTimeoutMs)) {
        report(QStringLiteral("Program %1 of channel %2: the device did not answer").arg(program).arg(channel));
        return false;
    }
    return true;
}

bool D78MuxTrees::SelectIntoOutput(int output)
{
    QTreeWidgetItem *node = m_input->currentItem();
    if (!IsPrgNode(node))
        return false;
    sendSelection(kD78SelectProgram, ChNodeNumber(ChNodeOf(node)), PrgNodeData(node) + 1, output);
    QTreeWidgetItem *parent = node->parent();
    const int index = parent->indexOfChild(node);
    if (index + 1 < parent->childCount())
        m_input->setCurrentItem(parent->child(index + 1));
    return true;
}

bool D78MuxTrees::Unselect(int output)
{
    QTreeWidgetItem *node = outputTree(output)->currentItem();
    if (!IsPrgNode(node))
        return false;
    sendSelection(kD78RemoveProgram, ChNodeNumber(ChNodeOf(node)), PrgNodeData(node) + 1, output);
    return true;
}

bool D78MuxTrees::ModifyProgram(int output)
{
    QTreeWidgetItem *node = outputTree(output)->currentItem();
    if (!IsPrgNode(node))
        return false;
    QTreeWidgetItem *channelNode = ChNodeOf(node);
    const int channel = ChNodeNumber(channelNode);
    const int position = PrgNodeData(node);
    if (channel < 1 || channel > kD78MuxChannels || position < 0 || position >= TPrgInfoList::kMaxPrograms)
        return true;
    // The record starts from the program as the channel's last whole read gave it.
    QWidget *window = outputTree(output)->window();
    if (!GuardConversion(
            [&] {
                RequireFilled({m_outputReads->item(outputRead(channel, output))},
                              {m_ip(), m_port(), TKeptChannels::Part(outputRead(channel, output))}, outputTree(output),
                              QStringLiteral("Mux"));
            },
            window))
        return true;
    TPrgInfo &record = mutableTable(D78OutputTable(channel, output)).prg[size_t(position)];
    if (!m_edit || !m_edit(record))
        return true;

    QByteArray entry;
    const int length = WritePrgTlvFull(record, entry);
    QByteArray request(kD78RecordRoom, char(0xFF));
    request[0] = 0x47;
    request[1] = char(kD78DeviceType);
    request[2] = char(kD78ProgramRecord);
    request[3] = char(record.channel & 0xFF);
    request[4] = char(output);
    request[5] = char((length >> 8) & 0xFF);
    request[6] = char(length & 0xFF);
    request[7] = 0x01;
    request[8] = char(position + 1);
    request.replace(9, length, entry.left(length));
    D78Send(m_ip(), m_port(), request.left(length + 9), 0, false);

    // The channel's table is read again, waiting up to a minute: a job whose work holds only copies
    // (a Cancel, told by the runner, keeps what the tree shows).
    const TDeviceJobResult<std::optional<QByteArray>> reply = RunDeviceJob<std::optional<QByteArray>>(
        outputTree(output), QStringLiteral("Reading the output programs"),
        [ip = m_ip(), port = m_port(), channel, output](TDeviceJobState &) {
            return fetchOutputTable(ip, port, channel, output);
        });
    if (!reply)
        return true;
    const std::optional<PrgTableFault> fault = takeOutputTable(channel, output, *reply);
    if (fault == PrgTableFault::None) {
        ClearNodeChildren(channelNode);
        ListRoutedPrograms(table(D78OutputTable(channel, output)), channelNode, channel, output == 2 ? 2 : 1);
    } else if (!fault) {
        report(QStringLiteral("Output channel %1: no program information from the device").arg(channel));
    }
    channelNode->setExpanded(true);
    return true;
}

} // namespace orvik
