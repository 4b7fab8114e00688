#include "panels/d78/d78_isdb_mul.h"

#include "editors/programs/program_info_edit.h"
#include "editors/programs/program_tree.h"
#include "panels/core/d78_blocks.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/psi/prg_info.h"
#include "toolbox/psi/prg_table_take.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/texts/text_id.h"
#include "toolbox/transport/table_datagrams.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_channels.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/read_requests.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

namespace orvik {

using namespace panels;

namespace {

constexpr int kD78IsdbParse = 0x4E;
constexpr int kD78IsdbToLayer = 0x4F;
constexpr int kD78IsdbRecord = 0x50;
constexpr int kD78IsdbReadLayer = 0x51;
constexpr int kD78IsdbReadInput = 0x52;
constexpr int kD78IsdbRemove = 0x57;

constexpr int kD78IsdbChannelImage = 3;
constexpr int kD78IsdbInputListenMs = 60000;
constexpr int kD78IsdbShortMs = 1000;
// The 64 KB reply buffer holds the header and at most 65 parts of 1000 bytes.
constexpr int kD78IsdbRoomParts = 65;
// The program entry of a record request has a 1024-byte area; the request a 8192-byte one.
constexpr int kD78IsdbEntryRoom = 1024;
constexpr int kD78IsdbRequestRoom = 8192;

const char *const kD78IsdbLayerNames[] = {"Layer A", "Layer B", "Layer C"};

// 0x52: 8-byte header (channel at 3, program count at 7); a reply in parts is flagged at byte 6,
// counts its parts at byte 10 and carries 1000 data bytes from byte 11 of every part.
TTableDatagramShape D78IsdbInputShape()
{
    TTableDatagramShape shape;
    shape.echoLength = 3;
    shape.headerLength = 8;
    shape.flagOffset = 6;
    shape.countOffset = 10;
    shape.dataOffset = 11;
    shape.singleWithoutFlag = true;
    return shape;
}

// 0x51: 9 bytes before the data (the program count at 8); flag at 7, part count at 11, data from 12.
TTableDatagramShape D78IsdbLayerShape()
{
    TTableDatagramShape shape;
    shape.echoLength = 3;
    shape.headerLength = 9;
    shape.flagOffset = 7;
    shape.countOffset = 11;
    shape.dataOffset = 12;
    shape.singleWithoutFlag = true;
    return shape;
}

QString D78IsdbTrimmedName(const TPrgInfo &program)
{
    return DecodeDeviceText(program.nameText()).trimmed();
}

} // namespace

TfmD78IsdbMul::TfmD78IsdbMul(QWidget *parent)
    : TIsdbLayerMulPage(parent, QStringLiteral("fmD78IsdbMul1"),
                        {QStringLiteral("Parse"),
                         {QStringLiteral("A >>"), QStringLiteral("B >>"), QStringLiteral("C >>")},
                         QStringLiteral("<<"),
                         QStringLiteral("Second")})
{
    tvOut2Program->hide();
    for (QPushButton *get : {btnParseIn, btnRefreshInput, btnRefreshOut})
        DeclareControl(get, DeviceButtonRole::Reads);
    for (QPushButton *set : {btnToA, btnToB, btnToC, btnUnSelect, btnModifPrg})
        DeclareControl(set, DeviceButtonRole::Writes);
    m_layerReads = std::make_unique<TKeptChannels>(this, 3, QStringLiteral("layer programs"));
    // An output layer is read with its number: 47 78 51 01 <layer>; an input channel's programs with
    // the channel's: 47 78 52 <channel>.
    DeclareReadRequests(this, {{QByteArray("\x47\x78\x51\x01", 4), 5}, {QByteArray("\x47\x78\x52", 3), 4}});
}

TfmD78IsdbMul::~TfmD78IsdbMul() = default;

void TfmD78IsdbMul::Init()
{
    tvInputProgram->clear();
    QTreeWidgetItem *root =
        AddTreeChild(tvInputProgram, nullptr, QStringLiteral("Input Program Information"), 0);
    AddTreeChild(tvInputProgram, root, QStringLiteral("CH01"), kD78IsdbChannelImage, 1);
    root->setExpanded(true);
    btnRefreshInput->setText(Text(TextId::RefreshInput));
    btnRefreshOut->setText(Text(TextId::RefreshOutput));
    btnModifPrg->setText(Text(TextId::ModifyProgram));
    btnParseIn->setText(Text(TextId::Parse));
    lblTimeout->setText(Text(TextId::Timeout));
    lblSecond->setText(Text(TextId::Second));
}

void TfmD78IsdbMul::report(const QString &message) const
{
    if (m_report)
        m_report(message);
}

bool TfmD78IsdbMul::parseChannel(const QString &ip, int port, int channel, int timeoutMs)
{
    return D78Send(ip, port, D78Request(kD78IsdbParse, QByteArray(1, char(channel))), timeoutMs);
}

void TfmD78IsdbMul::reportParseUnanswered(int channel) const
{
    report(QStringLiteral("ISDB input channel %1: the device did not answer the parse").arg(channel));
}

std::optional<TGatheredTable> TfmD78IsdbMul::fetchChannel(const QString &ip, int port, int channel)
{
    const QByteArray request = D78Request(kD78IsdbReadInput, QByteArray(1, char(channel)));
    return GatherTableDatagrams(ip, port, request, D78IsdbInputShape(), kD78IsdbRoomParts, kD78IsdbInputListenMs);
}

bool TfmD78IsdbMul::emptyWhole(const std::optional<TGatheredTable> &table)
{
    if (!table || !table->complete)
        return false;
    auto list = std::make_unique<TPrgInfoList>();
    return TakeWholePrgTable(table->table, PrgTableForm::TlvV4, *list, nullptr, 0, table->cut) == PrgTableFault::None
           && list->count == 0;
}

std::unique_ptr<TPrgInfoList> TfmD78IsdbMul::takeChannel(int channel, const std::optional<TGatheredTable> &table)
{
    if (!table || !table->complete) {
        report(QStringLiteral("ISDB input channel %1: no complete program information from the device").arg(channel));
        return nullptr;
    }
    // Taken only whole: a table cut to the parts the buffer holds, or one that does not meet its own
    // counts, leaves the channel as it was and is told.
    auto list = std::make_unique<TPrgInfoList>();
    TPrgTablesNotTaken notTaken = tablesNotTaken(QStringLiteral("input programs"));
    notTaken.add(channel, TakeWholePrgTable(table->table, PrgTableForm::TlvV4, *list, nullptr, 0, table->cut));
    if (!notTaken.empty()) {
        notTaken.tell();
        return nullptr;
    }
    return list;
}

TPrgTablesNotTaken TfmD78IsdbMul::tablesNotTaken(const QString &what) const
{
    // The action is the press's.
    return TPrgTablesNotTaken({ip(), port(), QStringLiteral("ISDB-T Mux"), QString()}, what);
}

std::optional<TGatheredTable> TfmD78IsdbMul::fetchLayer(const QString &ip, int port, int layer)
{
    const QByteArray request = D78Request(kD78IsdbReadLayer, QByteArray("\x01", 1) + char(layer));
    return GatherTableDatagrams(ip, port, request, D78IsdbLayerShape(), kD78IsdbRoomParts, kD78IsdbShortMs);
}

std::unique_ptr<TPrgInfoList> TfmD78IsdbMul::readLayer(int layer)
{
    return takeLayer(layer, fetchLayer(ip(), port(), layer));
}

std::unique_ptr<TPrgInfoList> TfmD78IsdbMul::takeLayer(int layer, const std::optional<TGatheredTable> &table)
{
    if (!table || !table->complete) {
        report(QStringLiteral("%1: no complete program information from the device")
                   .arg(QLatin1String(kD78IsdbLayerNames[layer - 1])));
        return nullptr;
    }
    // Taken only whole; a layer not read whole keeps its programs and counts as not read, so
    // Modify Program and "<<" refuse its programs until a read brings it whole.
    auto list = std::make_unique<TPrgInfoList>();
    // The 4-byte table header from byte 5 (a reply of the echo alone holds none).
    const QByteArrayView body = table->table.size() > 5 ? QByteArrayView(table->table).sliced(5) : QByteArrayView();
    const PrgTableFault fault = TakeWholePrgTable(body, PrgTableForm::TlvV5, *list, nullptr, 1, table->cut);
    m_layerReads->Take({ip(), port(), {}}, layer, fault == PrgTableFault::None);
    if (fault != PrgTableFault::None) {
        TellPrgTableNotTaken({ip(), port(), QStringLiteral("ISDB-T Mux"), QString(),
                              QStringLiteral("programs of %1").arg(QLatin1String(kD78IsdbLayerNames[layer - 1]))},
                             fault);
        return nullptr;
    }
    return list;
}

bool TfmD78IsdbMul::layerReadWhole(QTreeWidgetItem *programNode, QWidget *control)
{
    QTreeWidgetItem *layerNode = programNode && programNode->parent() ? programNode->parent()->parent() : nullptr;
    QTreeWidgetItem *root = layerNode ? layerNode->parent() : nullptr;
    const int layer = root ? root->indexOfChild(layerNode) + 1 : 0;
    return GuardConversion(
        [&] {
            RequireFilled({m_layerReads->item(layer)}, {ip(), port(), TKeptChannels::Part(layer)}, control,
                          QStringLiteral("ISDB-T Mux"));
        },
        this);
}

void TfmD78IsdbMul::showInputList(const TPrgInfoList &list, QTreeWidgetItem *channelNode, int channel)
{
    const int count = int(qMin<quint32>(list.count, TPrgInfoList::kMaxPrograms));
    for (int i = 0; i < count; ++i) {
        const TPrgInfo &program = list.prg[size_t(i)];
        AddProgramNode(channelNode, program.routing != 0 ? kImageRouted : kImageNotRouted, program,
                       D78IsdbTrimmedName(program), i + 1);
    }
    channelNode->setText(0, QStringLiteral("CH%1 ").arg(channel, 2, 10, QLatin1Char('0')) + Text(TextId::ProgramCount)
                                + QString::number(count));
}

int TfmD78IsdbMul::showLayerList(const TPrgInfoList &list, QTreeWidgetItem *channelNode)
{
    const int count = int(qMin<quint32>(list.count, TPrgInfoList::kMaxPrograms));
    int added = 0;
    for (int i = 0; i < count; ++i) {
        const TPrgInfo &program = list.prg[size_t(i)];
        if (program.routing == 0)
            continue;
        ProgramTreeNode *node =
            AddProgramNode(channelNode, kImagePlain, program, D78IsdbTrimmedName(program), ++added);
        node->setCopy(std::make_unique<TPrgInfo>(program));
    }
    channelNode->setText(0, QStringLiteral("CH1 ") + Text(TextId::ProgramCount) + QString::number(added));
    return added;
}

void TfmD78IsdbMul::btnParseInClick()
{
    const auto timeout = timeoutMs();
    if (!timeout)
        return;
    QTreeWidgetItem *node = tvInputProgram->currentItem();
    if (!IsChNode(node))
        return;
    // The parse waits up to the typed time-out: a job whose work holds only copies (a Cancel is told
    // by the runner).
    const int channel = ChNodeNumber(node);
    const TDeviceJobResult<bool> parsed = RunDeviceJob<bool>(
        this, QStringLiteral("Parsing the input"), [ip = ip(), port = port(), channel, timeoutMs = *timeout](TDeviceJobState &) {
            return parseChannel(ip, port, channel, timeoutMs);
        });
    if (parsed && !*parsed)
        reportParseUnanswered(channel);
}

void TfmD78IsdbMul::btnRefreshInputClick()
{
    const auto timeout = timeoutMs();
    if (!timeout)
        return;
    RefreshInputNode(tvInputProgram->currentItem(), *timeout);
}

bool TfmD78IsdbMul::RefreshInputNode(QTreeWidgetItem *channelNode, int timeoutMs)
{
    if (!IsChNode(channelNode))
        return true;
    const int remembered = TreeAbsoluteIndex(tvInputProgram, tvInputProgram->currentItem());
    const int n = ChNodeNumber(channelNode);
    // The channel's read (up to a minute), and for an empty channel the parse (up to the typed
    // time-out) and a second read: a job whose work holds only copies. What it read is taken on this
    // thread once it is Done; a Cancel (told by the runner) keeps what the channel shows.
    struct InputReads
    {
        std::optional<TGatheredTable> first;
        std::optional<bool> parsed; // the parse of an empty channel: whether the unit answered it
        std::optional<TGatheredTable> second;
    };
    const TDeviceJobResult<InputReads> reads = RunDeviceJob<InputReads>(
        this, QStringLiteral("Reading the input programs"),
        [ip = ip(), port = port(), n, timeoutMs](TDeviceJobState &job) {
            InputReads got;
            job.Step(0, 3);
            got.first = fetchChannel(ip, port, n);
            // An empty channel is parsed once and read again.
            if (!emptyWhole(got.first) || job.Cancelled())
                return got;
            job.Step(1, 3);
            got.parsed = parseChannel(ip, port, n, timeoutMs);
            if (!*got.parsed || job.Cancelled())
                return got;
            job.Step(2, 3);
            got.second = fetchChannel(ip, port, n);
            return got;
        });
    if (!reads)
        return false;
    std::unique_ptr<TPrgInfoList> list = takeChannel(n, reads->first);
    if (list && list->count == 0 && reads->parsed) {
        if (*reads->parsed)
            list = takeChannel(n, reads->second);
        else
            reportParseUnanswered(n);
    }
    channelNode = ChNodeByNumber(tvInputProgram, n);
    if (!list || !channelNode)
        return true; // the channel keeps what it showed
    ClearForRelist(channelNode);
    showInputList(*list, channelNode, n);
    channelNode->setExpanded(true);
    if (QTreeWidgetItem *again = TreeNodeAtAbsolute(tvInputProgram, remembered))
        tvInputProgram->setCurrentItem(again);
    return true;
}

void TfmD78IsdbMul::btnRefreshOutClick()
{
    int rememberedLayer = -1;
    int rememberedIndex = -1;
    QTreeWidgetItem *selected = tvOut1Program->currentItem();
    if (selected && NodeLevel(selected) == 3) {
        rememberedLayer = tvOut1Program->topLevelItem(0)->indexOfChild(selected->parent()->parent());
        rememberedIndex = selected->parent()->indexOfChild(selected);
    }
    // Three layers, each waiting for its table: a job with a step a layer, whose work holds only the
    // address. Every layer is read whatever the one before gave; the tables are taken on this thread
    // once the job is Done (a Cancel, told by the runner, keeps what the tree shows). A layer whose
    // read does not complete keeps its programs.
    const TDeviceJobResult<std::vector<std::optional<TGatheredTable>>> tables =
        RunDeviceJob<std::vector<std::optional<TGatheredTable>>>(
            this, QStringLiteral("Reading the layer programs"), [ip = ip(), port = port()](TDeviceJobState &job) {
                std::vector<std::optional<TGatheredTable>> got;
                for (int j = 1; j <= 3 && !job.Cancelled(); ++j) {
                    job.Step(j - 1, 3);
                    got.push_back(fetchLayer(ip, port, j));
                }
                return got;
            });
    if (!tables)
        return;
    QTreeWidgetItem *root = OutputFrame(tvOut1Program, 1);
    for (int j = 1; j <= 3 && std::size_t(j) <= tables->size(); ++j) {
        QTreeWidgetItem *channel = root->child(j - 1)->child(0);
        if (std::unique_ptr<TPrgInfoList> list = takeLayer(j, (*tables)[std::size_t(j - 1)])) {
            ClearForRelist(channel);
            showLayerList(*list, channel);
        }
    }
    if (rememberedLayer < 0)
        return;
    QTreeWidgetItem *layer = root->child(rememberedLayer);
    if (!layer)
        return;
    QTreeWidgetItem *channel = layer->child(0);
    layer->setExpanded(true);
    channel->setExpanded(true);
    tvOut1Program->setCurrentItem(channel->childCount() > 0
                                      ? channel->child(qMin(rememberedIndex, channel->childCount() - 1))
                                      : nullptr);
}

void TfmD78IsdbMul::btnToAClick(int layer)
{
    QTreeWidgetItem *node = tvInputProgram->currentItem();
    if (!IsPrgNode(node))
        return;
    const auto timeout = timeoutMs();
    if (!timeout)
        return;
    QTreeWidgetItem *channelNode = node->parent();
    const int channel = ChNodeNumber(channelNode);
    const int own = channelNode->indexOfChild(node) + 1;
    const QByteArray request =
        D78Request(kD78IsdbToLayer, QByteArray(1, char(channel)) + char(own) + char(0x01) + char(layer + 1));
    if (!D78Send(ip(), port(), request, kD78IsdbShortMs))
        report(QStringLiteral("Program %1: the device did not answer the move to %2")
                   .arg(own)
                   .arg(QLatin1String(kD78IsdbLayerNames[layer])));
    // Each read is a job: one not Done (told by the runner) reads nothing more.
    if (!RefreshInputNode(channelNode, *timeout))
        return;
    btnRefreshOut->click();
    selectNextInputProgram();
}

QTreeWidgetItem *TfmD78IsdbMul::pickedOutputProgram(int &output) const
{
    QTreeWidget *tree = pickedOutputTree(output);
    QTreeWidgetItem *node = tree ? tree->currentItem() : nullptr;
    ProgramTreeNode *program = ProgramTreeNode::from(node);
    if (!node || NodeLevel(node) != 3 || !program || !program->copy())
        return nullptr;
    return node;
}

void TfmD78IsdbMul::btnUnSelectClick()
{
    int output = 0;
    QTreeWidgetItem *node = pickedOutputProgram(output);
    if (!node || !layerReadWhole(node, btnUnSelect))
        return;
    const TPrgInfo &record = *ProgramTreeNode::from(node)->copy();
    const QByteArray request = D78Request(kD78IsdbRemove, QByteArray(1, char(record.channel & 0xFF))
                                                              + char(record.index + 1) + char(output + 1));
    if (!D78Send(ip(), port(), request, kD78IsdbShortMs))
        report(QStringLiteral("Program %1: the device did not answer the removal from its layer").arg(record.index + 1));
    if (QTreeWidgetItem *first = ChNodeByNumber(tvInputProgram, 1))
        tvInputProgram->setCurrentItem(first);
    RunStepsAsOneRequest({[this] { btnRefreshInput->click(); }, [this] { btnRefreshOut->click(); }});
}

void TfmD78IsdbMul::btnModifPrgClick()
{
    int output = 0;
    QTreeWidgetItem *node = pickedOutputProgram(output);
    if (!node || !m_edit || !layerReadWhole(node, btnModifPrg))
        return;
    TPrgInfo *copy = ProgramTreeNode::from(node)->copy();
    QByteArray record(kD78PrgSize, '\0');
    CopyPrgInfoToD78Layout(reinterpret_cast<quint8 *>(record.data()), *copy);
    if (!m_edit(record))
        return;
    TPrgInfo edited;
    if (!CopyPrgInfoFromD78Layout(edited, record))
        return;
    QByteArray entry;
    const int length = WritePrgTlvFull(edited, entry);
    if (length > kD78IsdbEntryRoom) {
        ShowMessageBox(this, QStringLiteral("The program record is too long to send (%1 bytes)").arg(length),
                       QStringLiteral("Modify Program"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    *copy = edited;
    QByteArray request(kD78IsdbRequestRoom, char(0xFF));
    request[0] = 0x47;
    request[1] = char(kD78DeviceType);
    request[2] = char(kD78IsdbRecord);
    request[3] = char(edited.channel & 0xFF);
    request[4] = char(output + 1);
    request[5] = char((length >> 8) & 0xFF);
    request[6] = char(length & 0xFF);
    request[7] = 0x01;
    request[8] = char(edited.index + 1);
    request.replace(9, length, entry.left(length));
    D78Send(ip(), port(), request.left(length + 10), 0, false);
    btnRefreshOut->click();
}

} // namespace orvik
