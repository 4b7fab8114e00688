// The multiplexer and PID pass-through pages of the H.264-to-MPEG-2 transcoder panel.

#include "editors/programs/program_tree.h"
#include "panels/base/job_progress_seam.h"
#include "panels/core/encoder_mul_exchange.h"
#include "panels/da0/da0_transcoder_panel.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/psi/prg_table_take.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/read_requests.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <array>

namespace orvik {

using namespace panels;

namespace {

// Byte capacities for one channel's table. tableFits turns them into a count of whole datagrams,
// which the datagram limit of the command in use may lower further.
constexpr int kDA0InputCapacity = 65536;
constexpr int kDA0OutputCapacity = 32768;
constexpr int kDA0SelectTimeoutMs = 1000;
constexpr int kDA0NotifyTimeoutMs = 9000;
constexpr int kDA0OnOffReadTimeoutMs = 500;
constexpr int kDA0OnOffWriteTimeoutMs = 9000;
// The bytes that precede the table in an on/off reply. ReadPrgOnOff strips them, so a reply of 9
// bytes or fewer carries no table and counts as a failure.
constexpr int kDA0OnOffHeader = 9;
// Indexed by channel number minus one: channel 3 takes entry 2. The array is sized by
// kDA0MuxChannels, so raising that count without adding a caption leaves a null entry and a
// channel node with empty text.
const char *const kDA0ChannelCaptions[kDA0MuxChannels] = {"ASI1", "ASI2", "EN CODER", "IP IN"};

QPushButton *DA0Button(QWidget *parent, const char *name, const char *text)
{
    auto *b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QTreeWidget *DA0Tree(QWidget *parent, const char *name)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(QLatin1String(name));
    tree->setHeaderHidden(true);
    return tree;
}


} // namespace

// ---- Multiplexer page ------------------------------------------------------------------------------

void TfmDA0::buildMuxPage(QWidget *page)
{
    tvInputProgram = DA0Tree(page, "tvInputProgram");
    tvOut1Program = DA0Tree(page, "tvOut1Program");
    btnRefreshInput = DA0Button(page, "btnRefreshInput", "Refresh Input");
    btnRefreshOut = DA0Button(page, "btnRefreshOut", "Refresh Output");
    btnSelectPrg = DA0Button(page, "btnSelectPrg", "Select Program >");
    btnUnSelect = DA0Button(page, "btnUnSelect", "< Cancel Program");
    btnModifPrg = DA0Button(page, "btnModifPrg", "Modify Program");
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(btnSelectPrg);
    middle->addWidget(btnUnSelect);
    middle->addStretch();
    auto *trees = new QGridLayout;
    trees->addWidget(tvInputProgram, 0, 0);
    trees->addLayout(middle, 0, 1);
    trees->addWidget(tvOut1Program, 0, 2);
    trees->addWidget(btnRefreshInput, 1, 0);
    auto *outButtons = new QHBoxLayout;
    outButtons->addWidget(btnRefreshOut);
    outButtons->addWidget(btnModifPrg);
    trees->addLayout(outButtons, 1, 2);
    // The page must already carry a QVBoxLayout, because the cast gives null otherwise. The
    // constructor installs one with the status group before calling this method, which also puts
    // the lamps above the trees. The stretch of 1 lets the trees take the spare height.
    qobject_cast<QVBoxLayout *>(page->layout())->addLayout(trees, 1);

    connect(btnRefreshInput, &QPushButton::clicked, this, &TfmDA0::btnRefreshInputClick);
    connect(btnRefreshOut, &QPushButton::clicked, this, &TfmDA0::btnRefreshOutClick);
    connect(btnSelectPrg, &QPushButton::clicked, this, &TfmDA0::btnSelectPrgClick);
    connect(btnUnSelect, &QPushButton::clicked, this, &TfmDA0::btnUnSelectClick);
    connect(btnModifPrg, &QPushButton::clicked, this, &TfmDA0::btnModifPrgClick);
    // The two refresh buttons are declared as readers although Refresh Input also starts a parse
    // in the unit. The other three change what the unit puts out or how a program is described, so
    // they are writers.
    DeclareControl(btnRefreshInput, DeviceButtonRole::Reads);
    DeclareControl(btnRefreshOut, DeviceButtonRole::Reads);
    DeclareControl(btnSelectPrg, DeviceButtonRole::Writes);
    DeclareControl(btnUnSelect, DeviceButtonRole::Writes);
    DeclareControl(btnModifPrg, DeviceButtonRole::Writes);
    // One output channel's program table, one input channel's, and the parse of an input channel
    // (47 a0 21 <channel> 00 00 00: it starts the unit's parse job, no setting goes with it).
    DeclareReadRequests(this, {{QByteArray("\x47\xa0\x24", 3), 4},
                               {QByteArray("\x47\xa0\x23", 3), 4},
                               {QByteArray("\x47\xa0\x21", 3), 7}});
}

// Runs from InitUI and again when the panel is bound to another unit. The renaming comes last
// because it looks nodes up by channel number in trees that Init has just been given.
void TfmDA0::InitMux()
{
    m_mul.Init(tvInputProgram, tvOut1Program, kDA0MuxChannels);
    m_mul.SetOwner(this);
    RenameChannelNodes();
}

// Puts the unit's own input names on the channel nodes of both trees. It is repeated after each
// refresh so that the captions hold whatever the refill did to the node, and a channel without a
// node is passed over.
void TfmDA0::RenameChannelNodes()
{
    for (QTreeWidget *tree : {tvInputProgram, tvOut1Program})
        for (int ch = 1; ch <= kDA0MuxChannels; ++ch)
            if (QTreeWidgetItem *node = ChNodeByNumber(tree, ch))
                node->setText(0, QString::fromLatin1(kDA0ChannelCaptions[ch - 1]));
}

// The number of datagrams that may be gathered: what is left after the header, divided by the
// chunk size with any partial chunk dropped, but no more than room. With a 12-byte header and
// 1400-byte chunks, for example, 32768 bytes would hold 23 datagrams. A capacity smaller than the
// header gives 0, not a negative count.
int TfmDA0::tableFits(int capacity, int room)
{
    return std::min(room, std::max(0, (capacity - kDA0TableShape.headerLength) / kDA0TableShape.chunkBytes));
}

// Uses no panel state: the address and the limit come in as arguments. That is what lets the
// worker in readTablesAsJob call it without holding the panel.
std::optional<TGatheredTable> TfmDA0::fetchProgramTable(const QString &ip, int port, int command, std::uint8_t ch,
                                                        int fits)
{
    return GatherTableDatagrams(ip, port, DA0Request(command, {ch}), kDA0TableShape, fits, kDA0TableTimeoutMs);
}

// Judges what fetchProgramTable gathered. The output table is written only on success, so after
// false it still holds what the caller put there. A silent or incomplete read fails without a
// message; a cut one is reported, which is why this belongs on the GUI thread and not in the job.
bool TfmDA0::takeProgramTable(std::uint8_t ch, const std::optional<TGatheredTable> &gathered, int fits,
                              QByteArray &table)
{
    // A datagram missing, one before the last short of its chunk or one over it (noted by the link
    // as a cut reply), gives no table: its bytes would not lie where the table puts them. A table
    // whose count passes the room is not taken either (only whole): the channel keeps what it shows.
    if (!gathered || !gathered->complete)
        return false;
    // Tested apart from completeness, since a read can have every datagram it was allowed and
    // still be cut. With room for 23 and 30 announced, the 23 received are refused too, because
    // programs could be missing from the end.
    if (gathered->cut) {
        report(QStringLiteral("Channel %1: the program table announced %2 datagrams; only %3 fit: not taken")
                   .arg(ch)
                   .arg(gathered->announced)
                   .arg(fits));
        return false;
    }
    table = gathered->table;
    return true;
}

// Reads and judges one table on the calling thread, which waits for the unit. The refresh buttons
// go through readTablesAsJob instead. The same fits value goes to both calls, so a report names
// the limit that was really applied.
bool TfmDA0::readProgramTable(int command, std::uint8_t ch, QByteArray &table, int capacity, int room)
{
    const int fits = tableFits(capacity, room);
    return takeProgramTable(ch, fetchProgramTable(GetDeviceIp(), GetDevicePort(), command, ch, fits), fits, table);
}

// The caller's capacity can only lower the limit. However large the buffer is, no more than
// kDA0InputTableDatagrams are taken.
bool TfmDA0::ReadInputPrgTable(std::uint8_t ch, QByteArray &table, int capacity)
{
    return readProgramTable(kDA0InputTable, ch, table, capacity, kDA0InputTableDatagrams);
}

bool TfmDA0::ReadOutputPrgTable(std::uint8_t ch, QByteArray &table, int capacity)
{
    return readProgramTable(kDA0OutputTable, ch, table, capacity, kDA0OutputTableDatagrams);
}

// Sends a request and waits on the calling thread for its answer. A reply that does not answer
// this very request is treated like silence, and both are reported under the text in what. Callers
// may therefore ignore the result without the failure going untold.
bool TfmDA0::sendAwaited(const QByteArray &request, int timeoutMs, const QString &what)
{
    const QByteArray reply = EncoderExchange(GetDeviceIp(), GetDevicePort(), request, 4096, timeoutMs);
    if (DA0ReplyAnswers(reply, request))
        return true;
    report(QStringLiteral("%1: the device did not answer").arg(what));
    return false;
}

// Turns the yes or no of sendAwaited into 0 or -1. The wait is 9 seconds, against 1 second for
// selecting a single program.
int TfmDA0::NotifyChannelChanged(std::uint8_t ch)
{
    return sendAwaited(DA0Request(kDA0NotifyChannel, {ch, 0x01}), kDA0NotifyTimeoutMs,
                       QStringLiteral("Program selection of channel %1").arg(ch))
               ? 0
               : -1;
}

// Goes through the button, so the refresh does nothing while the button is disabled. The 0
// returned says only that the refresh was asked for, not that the tables were read.
int TfmDA0::RefreshOutput()
{
    btnRefreshOut->click();
    return 0;
}

QTreeWidgetItem *TfmDA0::FindInputPrgNode(int ch, int prg)
{
    return PrgNodeAt(tvInputProgram, ch, prg);
}

// On entry length is how many bytes of the buffer to clear; on success it becomes the number of
// table bytes copied. A reply of 169 bytes, for example, gives a length of 160. After a failure
// length is unchanged and the cleared bytes stay zero.
bool TfmDA0::ReadPrgOnOff(std::span<std::uint8_t> buffer, int &length)
{
    const QByteArray request = DA0Request(kDA0ReadOnOff, {0x02, 0x00});
    const QByteArray reply = EncoderExchange(GetDeviceIp(), GetDevicePort(), request, 2048, kDA0OnOffReadTimeoutMs);
    // Cleared before the reply is judged, so that a failed read cannot leave an earlier table in
    // place. The bounds keep a negative length at 0 and a too large one inside the buffer.
    std::fill_n(buffer.begin(), std::min<std::size_t>(buffer.size(), std::size_t(std::max(0, length))), std::uint8_t(0));
    // A table larger than the buffer is refused whole, not shortened. The size test against the
    // header comes first, which keeps the subtraction after it positive.
    if (!DA0ReplyAnswers(reply, request) || reply.size() <= kDA0OnOffHeader
        || std::size_t(reply.size() - kDA0OnOffHeader) > buffer.size())
        return false;
    length = int(reply.size()) - kDA0OnOffHeader;
    std::copy_n(reinterpret_cast<const std::uint8_t *>(reply.constData()) + kDA0OnOffHeader, length, buffer.begin());
    return true;
}

// The table follows the fixed arguments byte for byte in a single request. True means that the
// unit answered it.
bool TfmDA0::WritePrgOnOff(std::span<const std::uint8_t> table)
{
    QByteArray request = DA0Request(kDA0WriteOnOff, {0x02, 0x00, 0x01, 0x00, 0xA0, 0x00});
    request += QByteArray(reinterpret_cast<const char *>(table.data()), qsizetype(table.size()));
    return sendAwaited(request, kDA0OnOffWriteTimeoutMs, QStringLiteral("Program on/off table"));
}

// Returns the number of bytes sent, or -1 when the datagram could not be sent. A positive result
// says nothing about whether the unit took the record; only reading the output table again shows
// that.
int TfmDA0::SendPrgRecord(const TPrgInfo &program)
{
    // Sent without waiting: the device does not answer it.
    const QByteArray request = DA0RecordRequest(program);
    return SendDatagram(GetDeviceIp(), GetDevicePort(), request) ? int(request.size()) : -1;
}

void TfmDA0::AddPrgNode(QTreeWidgetItem *parent, int image, const TPrgInfo &program, const QString &name, int number)
{
    AddProgramNodeBrief(parent, image, program, name, number);
}

// Reads one input channel again. False means only that the job did not finish, and callers then
// stop. A node without a program list, or a table that could not be taken, still gives true, since
// there is no reason to drop the steps that follow.
bool TfmDA0::RefreshInputNode(QTreeWidgetItem *channelNode)
{
    if (!m_mul.ChannelList(channelNode))
        return true;
    const int ch = ChNodeNumber(channelNode);
    const auto gathered = readTablesAsJob(tvInputProgram, QStringLiteral("Reading the programs of input channel %1").arg(ch),
                                          kDA0InputTable, {ch}, tableFits(kDA0InputCapacity, kDA0InputTableDatagrams));
    if (!gathered)
        return false;
    // One channel was asked for, so there is at most one result. There is none if the job was
    // cancelled before its first read.
    if (!gathered->empty())
        takeInputNode(channelNode, gathered->front());
    return true;
}

// The taking half of an input refresh, shared by the single-channel and the all-channel read. It
// touches the tree and the program list, so it runs on the GUI thread after the job has ended.
void TfmDA0::takeInputNode(QTreeWidgetItem *channelNode, const std::optional<TGatheredTable> &gathered)
{
    TPrgInfoList *list = m_mul.ChannelList(channelNode);
    if (!list)
        return;
    const int ch = ChNodeNumber(channelNode);
    // Taken only whole: a silent unit, or a table not read whole, leaves the channel's programs
    // and rows as they were.
    QByteArray table;
    // The order matters: the table is parsed only if it was taken whole, and the rows are cleared
    // only once the parse has succeeded. Clearing sooner would leave an empty channel after a
    // failed read.
    if (!takeProgramTable(std::uint8_t(ch), gathered, tableFits(kDA0InputCapacity, kDA0InputTableDatagrams), table)
        || TakeWholePrgTable(table, PrgTableForm::TlvV4, *list) != PrgTableFault::None)
        return;
    ClearNodeChildren(channelNode);
    m_mul.FillChannelNode(*list, channelNode, ch, -1);
    channelNode->setExpanded(true);
}

// Results lie in the order of channels and may be fewer after a Cancel. There are two levels of
// absence: no vector at all means the job was not Done, while an empty entry means that this one
// channel gave nothing.
std::optional<std::vector<std::optional<TGatheredTable>>> TfmDA0::readTablesAsJob(
    QWidget *owner, const QString &caption, int command, const std::vector<int> &channels, int fits)
{
    // Each channel's table may wait up to its time-out: a job with a step a channel, whose work
    // holds only the address and the channel numbers. Every channel is read whatever the one before
    // gave; the caller takes the tables on this thread once the job is Done (a Cancel, told by the
    // runner, keeps what the trees show).
    const TDeviceJobResult<std::vector<std::optional<TGatheredTable>>> gathered =
        RunDeviceJob<std::vector<std::optional<TGatheredTable>>>(
            owner, caption,
            [ip = GetDeviceIp(), port = GetDevicePort(), command, channels, fits](TDeviceJobState &job) {
                std::vector<std::optional<TGatheredTable>> got;
                // Cancel is looked at between channels, so a read already waiting runs to its
                // answer or time-out first. With four channels the steps reported are 0 to 3 of 4.
                for (std::size_t i = 0; i < channels.size() && !job.Cancelled(); ++i) {
                    job.Step(int(i), int(channels.size()));
                    got.push_back(fetchProgramTable(ip, port, command, std::uint8_t(channels[i]), fits));
                }
                return got;
            });
    if (!gathered)
        return std::nullopt;
    return *gathered;
}

// Reads every input channel that has a program list in one job. True means the job finished, even
// if some channels kept their old rows.
bool TfmDA0::RefreshAllInputs()
{
    std::vector<int> channels;
    for (int ch = 1; ch <= kDA0MuxChannels; ++ch)
        if (m_mul.ChannelList(ChNodeByNumber(tvInputProgram, ch)))
            channels.push_back(ch);
    const auto gathered = readTablesAsJob(tvInputProgram, QStringLiteral("Reading the input programs"), kDA0InputTable,
                                          channels, tableFits(kDA0InputCapacity, kDA0InputTableDatagrams));
    if (!gathered)
        return false;
    // The position in the results is not the channel number. If channel 2 had no list, channels
    // would hold 1, 3 and 4, and result 1 would belong to channel 3. Both bounds are checked
    // because the job may return fewer results.
    for (std::size_t i = 0; i < gathered->size() && i < channels.size(); ++i)
        if (QTreeWidgetItem *node = ChNodeByNumber(tvInputProgram, channels[i]))
            takeInputNode(node, (*gathered)[i]);
    RenameChannelNodes();
    return true;
}

// Works in two stages: the unit is told to parse the selected input channel, and its table is read
// afterwards. Reading first would show the programs of the earlier parse. Nothing happens unless a
// channel node is selected.
void TfmDA0::btnRefreshInputClick()
{
    QTreeWidgetItem *node = tvInputProgram->currentItem();
    if (!IsChNode(node))
        return;
    const int ch = ChNodeNumber(node);
    const QByteArray request = DA0Request(kDA0InputJob, {ch, 0, 0, 0});
    // The unit's parse starts with an answer that may take up to half a minute: a job on copies of
    // the address. A Cancel (told by the runner) reads nothing after it.
    const TDeviceJobResult<QByteArray> started = RunDeviceJob<QByteArray>(
        this, QStringLiteral("Starting the parse of input channel %1").arg(ch),
        [ip = GetDeviceIp(), port = GetDevicePort(), request](TDeviceJobState &) {
            return EncoderExchange(ip, port, request, 1024, kDA0JobTimeoutMs);
        });
    if (!started)
        return;
    const QByteArray &reply = *started;
    // The job dialog only for the device's answer carrying the job number.
    if (DA0ReplyAnswers(reply, request) && reply.size() >= 8) {
        // The job number is four bytes, lowest first, at offsets 4 to 7, hence the test for at
        // least 8 bytes. Bytes 10 27 00 00 give 0x2710, or 10000. Each goes through uint8_t first,
        // since a signed char above 0x7F would spread ones over the higher bytes.
        const std::uint32_t job = std::uint32_t(std::uint8_t(reply[4])) | std::uint32_t(std::uint8_t(reply[5])) << 8
                                  | std::uint32_t(std::uint8_t(reply[6])) << 16
                                  | std::uint32_t(std::uint8_t(reply[7])) << 24;
        ShowJobProgress(btnRefreshInput, job, GetDeviceIp(), GetDevicePort());
    }
    // The table is read even if no job number came back, so the channel still shows what the unit
    // currently holds.
    if (RefreshInputNode(node))
        RenameChannelNodes();
}

void TfmDA0::btnRefreshOutClick()
{
    refreshOutputs();
}

// Reads all output channels in one job and refills their nodes. The result tells btnUnSelectClick
// whether to go on: false only if the job did not finish, not if a single channel failed.
bool TfmDA0::refreshOutputs()
{
    std::vector<int> channels;
    for (int ch = 1; ch <= kDA0MuxChannels; ++ch)
        if (m_mul.ChannelList(ChNodeByNumber(tvOut1Program, ch)))
            channels.push_back(ch);
    const int fits = tableFits(kDA0OutputCapacity, kDA0OutputTableDatagrams);
    const auto gathered =
        readTablesAsJob(tvOut1Program, QStringLiteral("Reading the output programs"), kDA0OutputTable, channels, fits);
    if (!gathered)
        return false;
    for (std::size_t i = 0; i < gathered->size() && i < channels.size(); ++i) {
        const int ch = channels[i];
        QTreeWidgetItem *node = ChNodeByNumber(tvOut1Program, ch);
        TPrgInfoList *list = m_mul.ChannelList(node);
        if (!list)
            continue;
        // Taken only whole: a silent unit, or a table not read whole, leaves the channel's
        // programs and rows as they were.
        QByteArray table;
        if (!takeProgramTable(std::uint8_t(ch), (*gathered)[i], fits, table))
            continue;
        // Unlike on the input side, the outcome of the parse is also handed to m_mul, good or bad,
        // before a faulty table is skipped. A channel whose table never arrived whole does not get
        // this far, so m_mul hears nothing about it.
        const PrgTableFault fault = TakeWholePrgTable(table, PrgTableForm::TlvV4, *list);
        m_mul.TakeOutputRead(ch, fault);
        if (fault != PrgTableFault::None)
            continue;
        ClearNodeChildren(node);
        m_mul.FillChannelNode(*list, node, ch, 1);
        node->setExpanded(true);
    }
    if (QTreeWidgetItem *root = tvOut1Program->topLevelItem(0))
        root->setExpanded(true);
    RenameChannelNodes();
    return true;
}

// Selects the highlighted input program, then reads the input channel and the outputs again. The
// node data counts from 0 and the unit from 1, so the first program, data 0, is sent as 1.
void TfmDA0::btnSelectPrgClick()
{
    QTreeWidgetItem *node = tvInputProgram->currentItem();
    if (!IsPrgNode(node))
        return;
    QTreeWidgetItem *channelNode = node->parent();
    const int ch = ChNodeNumber(channelNode);
    const int program = PrgNodeData(node) + 1;
    // The result is not used: sendAwaited has already reported a missing answer, and the reads
    // below show what the unit really did.
    sendAwaited(DA0Request(kDA0SelectProgram, {ch, program, 0x01}), kDA0SelectTimeoutMs,
                QStringLiteral("Select program %1 of channel %2").arg(program).arg(ch));
    if (!RefreshInputNode(channelNode))
        return;
    RenameChannelNodes();
    btnRefreshOut->click();
}

// The counterpart of btnSelectPrgClick, starting from an output program. The node gives only its
// output channel and not the input that fed it, so all inputs are read again instead of one.
void TfmDA0::btnUnSelectClick()
{
    QTreeWidgetItem *node = tvOut1Program->currentItem();
    if (!IsPrgNode(node))
        return;
    const int ch = ChNodeNumber(node->parent());
    const int program = PrgNodeData(node) + 1;
    sendAwaited(DA0Request(kDA0CancelProgram, {ch, program, 0x01}), kDA0SelectTimeoutMs,
                QStringLiteral("Cancel program %1 of channel %2").arg(program).arg(ch));
    // Each read is a job: one not Done (told by the runner) reads nothing more.
    if (refreshOutputs())
        RefreshAllInputs();
}

void TfmDA0::btnModifPrgClick()
{
    m_mul.ModifyPrg(tvOut1Program->currentItem());
}

// ---- PID pass-through page -------------------------------------------------------------------------

void TfmDA0::buildPidPassPage(QWidget *page)
{
    TPidPassProfile profile;
    profile.channels = kDA0MuxChannels;
    profile.inputRange = QStringLiteral("1~4");
    // The page is shared code, and these functions carry what is particular to this unit: how a
    // channel's table is asked for, written and decoded. The decoder ignores the request it is
    // offered and needs only the reply and the channel.
    profile.readRequest = [](int ch) { return DA0Request(kDA0ReadPidPass, {ch, 0, 0, 0}); };
    profile.writeRequest = &DA0PidPassRequest;
    profile.decode = [](QByteArrayView reply, const QByteArray &, int ch) { return DecodeDA0PidPass(reply, ch); };
    pidPass = new TPidPassPage(std::move(profile), page);
    pidPass->setObjectName(QStringLiteral("fmPidPass"));
    // The address is given as two functions and not as values, so the page follows the panel when
    // it is bound to another unit.
    pidPass->setAddress({[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
    pidPass->setReport([this](const QString &message) { report(message); });
    // Two layers on purpose: the page calls whatever editPassRow holds at that moment. Assigning
    // another function to it later replaces the dialog without touching the page. By default it
    // opens the page's own dialog.
    editPassRow = [this](const PidPassEntry *current) { return pidPass->EditDialog(current); };
    pidPass->setEditEntry([this](const PidPassEntry *current) { return editPassRow(current); });
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pidPass);
    // These are second pointers to controls that belong to pidPass. They are valid only as long as
    // that page exists and must not be deleted through the panel.
    lvTransparentTransmit = pidPass->lvTransparentTransmit;
    btnAdd = pidPass->btnAdd;
    btnModify_TT_Table = pidPass->btnModify_TT_Table;
    btnDelete = pidPass->btnDelete;
    btnClear = pidPass->btnClear;
    btnGetTransparentTransmitTable = pidPass->btnGetTransparentTransmitTable;
    btnSetTransparentTransmitTable = pidPass->btnSetTransparentTransmitTable;
}

} // namespace orvik
