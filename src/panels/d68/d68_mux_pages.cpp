/*
 * Holds two pages of the modulator panel: one lists, selects and edits programs and the multiplex
 * settings, the other edits the PID pass-through table. Both build datagrams with d68pHeader, send
 * them through d68pExchange and report missing answers through the callback they were given.
 * Program lists come in parts through a cancellable job, are checked by takeList and then replace
 * the children of a channel node. Kept items record that settings, port mode and table were read
 * from the device now addressed, and the writes that build on them are refused until then.
 */
#include "panels/d68/d68_mux_pages.h"

#include "editors/programs/about_box13.h"
#include "editors/programs/program_info_edit.h"
#include "editors/programs/program_tree.h"
#include "editors/programs/transparent_transmit_dialogs.h"
#include "editors/programs/transparent_transmit_list.h"
#include "panels/core/d68_blocks.h"
#include "panels/core/d68_mux_blocks.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/param_exchange.h"
#include "toolbox/transport/field_row.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/read_requests.h"

#include <QtCore/QtEndian>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <limits>
#include <vector>

namespace orvik {

using namespace panels;

namespace {

constexpr int kD68pChannelImage = 3;
constexpr int kD68pShortTimeoutMs = 500;
constexpr int kD68pPassTimeoutMs = 1000;
// The reply buffer for the whole pass-through table, which is read in one exchange, unlike the
// program lists.
constexpr int kD68pPassBuffer = 32768;
// The command byte after 0x50 that asks for a part of the input list; the next one asks for the
// output list. readListsJob also picks the title of its progress form by it.
constexpr std::uint8_t kD68pInputPart = 0x01;
constexpr std::uint8_t kD68pOutputPart = 0x05;

// Puts the given bytes behind the two common ones. The result often serves twice: as the request
// and, with startsWith, as the mark by which the reply is recognised.
QByteArray d68pHeader(std::initializer_list<std::uint8_t> bytes)
{
    QByteArray h("\x47\x68", 2);
    for (std::uint8_t b : bytes)
        h.append(char(b));
    return h;
}

// Sends the datagram from a zeroed buffer; the reply (empty when none came).
QByteArray d68pExchange(const QString &ip, int port, const QByteArray &datagram, int bufferSize, int timeoutMs)
{
    std::vector<std::uint8_t> buffer(std::size_t(std::max<qsizetype>(bufferSize, datagram.size())), 0);
    std::copy(datagram.begin(), datagram.end(), buffer.begin());
    const int got = SendRequest(ip, port, buffer, int(datagram.size()), timeoutMs);
    // A failed exchange gives an empty array, and so does a reply of zero bytes; callers treat the
    // two alike.
    if (got < 0)
        return {};
    return QByteArray(reinterpret_cast<const char *>(buffer.data()), got);
}

// Asks the getters for the address at the moment of sending, which reaches back into the panel.
// Work that runs in a job uses the other overload with an address copied beforehand.
QByteArray d68pExchange(const TAddressGetters &address, const QByteArray &datagram, int bufferSize, int timeoutMs)
{
    return d68pExchange(address.ip(), address.port(), datagram, bufferSize, timeoutMs);
}

// Little-endian whatever the host's byte order: 1 becomes 01 00 00 00.
QByteArray d68pWord(quint32 value)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(value, b.data());
    return b;
}

} // namespace

// ---- Multiplexing page ----------------------------------------------------------------------------

TD68MulPage::TD68MulPage(TAddressGetters address, TD68Report report, QWidget *parent)
    : QWidget(parent), m_address(std::move(address)), m_report(std::move(report))
{
    setObjectName(QStringLiteral("D68MulPage"));
    tvInputProgram = MakeNamed<QTreeWidget>(this, "tvInputProgram");
    tvOut1Program = MakeNamed<QTreeWidget>(this, "tvOut1Program");
    for (QTreeWidget *tree : {tvInputProgram, tvOut1Program})
        tree->setHeaderHidden(true);
    btnRefreshInput = MakeNamed<QPushButton>(this, "btnRefreshInput");
    btnRefreshOut = MakeNamed<QPushButton>(this, "btnRefreshOut");
    btnSelectPrg = MakeNamed<QPushButton>(this, "btnSelectPrg");
    btnUnSelect = MakeNamed<QPushButton>(this, "btnUnSelect");
    btnModifPrg = MakeNamed<QPushButton>(this, "btnModifPrg");
    auto *lblTimeout = MakeNamed<QLabel>(this, "lblTimeout");
    edtTimeout = MakeNamed<QLineEdit>(this, "edtTimeout");
    // In seconds; btnRefreshInputClick turns it into 60000 ms for the input parse.
    edtTimeout->setText(QStringLiteral("60"));

    auto *middle = new QVBoxLayout;
    middle->addStretch();
    for (QWidget *w : {static_cast<QWidget *>(btnRefreshInput), static_cast<QWidget *>(lblTimeout),
                       static_cast<QWidget *>(edtTimeout), static_cast<QWidget *>(btnSelectPrg),
                       static_cast<QWidget *>(btnUnSelect), static_cast<QWidget *>(btnModifPrg),
                       static_cast<QWidget *>(btnRefreshOut)})
        middle->addWidget(w);
    middle->addStretch();
    auto *trees = new QHBoxLayout;
    trees->addWidget(tvInputProgram, 1);
    trees->addLayout(middle);
    trees->addWidget(tvOut1Program, 1);

    auto *settings = new QGridLayout;
    auto *lblTs = MakeNamed<QLabel>(this, "lblTransport_stream_id");
    auto *lblOn = MakeNamed<QLabel>(this, "lblOriginal_network_id");
    edtTransport_stream_id = MakeNamed<QLineEdit>(this, "edtTransport_stream_id");
    edtOriginal_network_id = MakeNamed<QLineEdit>(this, "edtOriginal_network_id");
    auto *gbPidMapping = MakeNamed<QGroupBox>(this, "gbPidMapping");
    rbPidMap = MakeNamed<QRadioButton>(gbPidMapping, "rbPidMap");
    rbPidNotMap = MakeNamed<QRadioButton>(gbPidMapping, "rbPidNotMap");
    auto *mapping = new QHBoxLayout(gbPidMapping);
    mapping->addWidget(rbPidMap);
    mapping->addWidget(rbPidNotMap);
    rbPidNotMap->setChecked(true);
    auto *gbPortMode = MakeNamed<QGroupBox>(this, "gbPortMode");
    rbPortModePass = MakeNamed<QRadioButton>(gbPortMode, "rbPortModePass");
    rbPortModeMux = MakeNamed<QRadioButton>(gbPortMode, "rbPortModeMux");
    auto *portMode = new QHBoxLayout(gbPortMode);
    portMode->addWidget(rbPortModePass);
    portMode->addWidget(rbPortModeMux);
    rbPortModeMux->setChecked(true);
    btnMulGet = MakeNamed<QPushButton>(this, "btnMulGet");
    btnMulSet = MakeNamed<QPushButton>(this, "btnMulSet");
    btnTessaly = MakeNamed<QPushButton>(this, "btnTessaly");
    settings->addWidget(lblTs, 0, 0);
    settings->addWidget(edtTransport_stream_id, 0, 1);
    settings->addWidget(lblOn, 1, 0);
    settings->addWidget(edtOriginal_network_id, 1, 1);
    settings->addWidget(gbPidMapping, 0, 2, 2, 1);
    settings->addWidget(gbPortMode, 0, 3, 2, 1);
    settings->addWidget(btnMulGet, 0, 4);
    settings->addWidget(btnMulSet, 1, 4);
    settings->addWidget(btnTessaly, 0, 5);

    auto *page = new QVBoxLayout(this);
    page->addLayout(trees, 1);
    page->addLayout(settings);

    connect(btnRefreshInput, &QPushButton::clicked, this, [this] { btnRefreshInputClick(); });
    connect(btnRefreshOut, &QPushButton::clicked, this, [this] { btnRefreshOutClick(); });
    connect(btnSelectPrg, &QPushButton::clicked, this, [this] { btnSelectPrgClick(); });
    connect(btnUnSelect, &QPushButton::clicked, this, [this] { btnUnSelectClick(); });
    connect(btnModifPrg, &QPushButton::clicked, this, [this] { btnModifPrgClick(); });
    connect(btnMulGet, &QPushButton::clicked, this, [this] { btnMulGetClick(); });
    connect(btnMulSet, &QPushButton::clicked, this, [this] { btnMulSetClick(); });
    connect(btnTessaly, &QPushButton::clicked, this, [this] { ShowIsdbTableEditor(m_address.ip(), 1); });
    for (QPushButton *reader : {btnRefreshInput, btnRefreshOut, btnMulGet})
        DeclareControl(reader, DeviceButtonRole::Reads);
    for (QPushButton *writer : {btnSelectPrg, btnUnSelect, btnModifPrg, btnMulSet})
        DeclareControl(writer, DeviceButtonRole::Writes);
    // The input parse before its list's read, the parts of an input or output program list, the
    // multiplex settings and the port mode.
    DeclareReadRequests(this, {{QByteArray("\x47\x68\x50\x02", 4), 5},
                               {QByteArray("\x47\x68\x50\x01", 4), 6},
                               {QByteArray("\x47\x68\x50\x05", 4), 6},
                               {QByteArray("\x47\x68\x50\x10\x00", 5), 0},
                               {QByteArray("\x47\x68\x51", 3), 0}});

    // Held as a replaceable function. It edits the program passed in and returns whether the edit
    // was accepted; btnModifPrgClick hands it a copy and does nothing when no function is set.
    programEditor = [this](TPrgInfo &program) {
        TAboutBox13 dialog(window());
        return EditProgramInfo(dialog, program);
    };
    buildTrees();
    // Bound to another device: the program lists and the multiplex settings read from the one left
    // behind go, and Set waits for a Get of the new one.
    m_settingsRead = new TKeptItem(this, QStringLiteral("multiplex settings"), [this] {
        buildTrees();
        edtTransport_stream_id->clear();
        edtOriginal_network_id->clear();
        rbPidNotMap->setChecked(true);
        m_settings.clear();
    });
    // Kept apart from the settings because the port mode has its own request: either read can fail
    // alone, and Set requires both.
    m_modeRead = new TKeptItem(this, QStringLiteral("port mode"), [this] {
        rbPortModeMux->setChecked(true);
        m_portMode = 0;
    });
    DeclareControl(btnMulGet, DeviceButtonRole::Reads);
    DeclareControl(btnMulSet, DeviceButtonRole::Writes);
}

void TD68MulPage::InitTexts()
{
    btnRefreshOut->setText(Text(TextId::RefreshOutput));
    btnModifPrg->setText(Text(TextId::ModifyProgram));
    btnRefreshInput->setText(Text(TextId::RefreshInput));
    btnUnSelect->setText(Text(TextId::CancelProgram));
    btnSelectPrg->setText(Text(TextId::SelectProgram));
    findChild<QLabel *>(QStringLiteral("lblTimeout"))->setText(Text(TextId::TimeoutSec));
    findChild<QLabel *>(QStringLiteral("lblTransport_stream_id"))->setText(Text(TextId::TransportStreamIdHex));
    findChild<QLabel *>(QStringLiteral("lblOriginal_network_id"))->setText(Text(TextId::OriginalNetworkIdHex));
    findChild<QGroupBox *>(QStringLiteral("gbPidMapping"))->setTitle(Text(TextId::PidRemapping));
    rbPidMap->setText(Text(TextId::Yes));
    rbPidNotMap->setText(Text(TextId::No));
    btnMulGet->setText(Text(TextId::Get));
    btnMulSet->setText(Text(TextId::Set));
    btnTessaly->setText(Text(TextId::PsiSiEditor));
    findChild<QGroupBox *>(QStringLiteral("gbPortMode"))->setTitle(QStringLiteral("PortMode"));
    rbPortModePass->setText(QStringLiteral("Pass"));
    rbPortModeMux->setText(QStringLiteral("Mux"));
}

// Leaves each tree with one root and an empty CH1 node. The handlers build on this shape:
// top-level item 0 is the root, and the child at index i is channel i + 1.
void TD68MulPage::buildTrees()
{
    tvInputProgram->clear();
    QTreeWidgetItem *in = AddTreeChild(tvInputProgram, nullptr, QStringLiteral("Input Program Information"), 0);
    AddTreeChild(tvInputProgram, in, QStringLiteral("CH1"), kD68pChannelImage, 1);
    in->setExpanded(true);
    tvOut1Program->clear();
    QTreeWidgetItem *out = AddTreeChild(tvOut1Program, nullptr, QStringLiteral("Output"), 0);
    AddTreeChild(tvOut1Program, out, QStringLiteral("CH1"), kD68pChannelImage, 1);
    out->setExpanded(true);
}

// Any reply that is not empty counts as an answer; its content is not compared with the request.
// Silence is reported under the given name.
bool TD68MulPage::send(const QByteArray &datagram, int timeoutMs, const QString &what)
{
    if (!d68pExchange(m_address, datagram, 1024, timeoutMs).isEmpty())
        return true;
    m_report(what + QStringLiteral(": the device did not answer"));
    return false;
}

// Reads the lists of the given channels in a job with progress and Cancel, and gives one ListParts
// per channel in the order asked. An empty optional means the job was cancelled. The work holds
// copies of address and arguments and touches no widget; checking and showing are left to takeList
// and the relist methods.
std::optional<std::vector<TD68MulPage::ListParts>> TD68MulPage::readListsJob(int partCommand,
                                                                              const std::vector<int> &channels,
                                                                              int parseMs)
{
    return RunDeviceJob<std::vector<ListParts>>(
        this,
        partCommand == kD68pInputPart ? QStringLiteral("Reading the input programs")
                                      : QStringLiteral("Reading the output programs"),
        [ip = m_address.ip(), port = m_address.port(), partCommand, channels, parseMs](TDeviceJobState &job) {
            std::vector<ListParts> reads;
            // The parse counts as a step of its own: one channel with a parse makes 2 steps, one
            // without makes 1.
            const int steps = int(channels.size()) + (parseMs > 0 ? 1 : 0);
            int step = 0;
            if (parseMs > 0 && !channels.empty()) {
                job.Step(step++, steps);
                std::uint8_t parsed = 0;
                // Asks the unit to parse the input before its list is read, and waits up to
                // parseMs. Only the first channel given is parsed, and it goes out zero-based, so
                // CH1 is 0. The list is read afterwards whether or not this was answered.
                GetByteParam5(ip, port, 0x47, 0x68, 0x50, 0x02, std::uint8_t(channels.front() - 1), parsed, parseMs);
            }
            for (const int channel : channels) {
                if (job.Cancelled())
                    break;
                job.Step(step++, steps);
                ListParts read;
                bool shortPart = false;
                // Each round adds exactly kD68ListPartSize bytes, short parts being padded, so
                // part n starts at n * kD68ListPartSize and the loop is sure to reach kD68ListUsed
                // unless a part fails or the job is cancelled.
                for (int part = 0; read.data.size() < kD68ListUsed; ++part) {
                    if (job.Cancelled())
                        break;
                    const QByteArray request = d68pHeader(
                        {0x50, std::uint8_t(partCommand), std::uint8_t(channel - 1), std::uint8_t(part)});
                    const QByteArray reply = d68pExchange(ip, port, request, kFixedHeaderBufferSize, kFixedHeaderTimeoutMs);
                    // The reply must repeat all six request bytes, channel and part number
                    // included, so a late answer to an earlier part is not taken for this one. An
                    // empty reply fails here too and is noted as silence.
                    if (!reply.startsWith(request)) {
                        // Zero-based; takeList adds 1 for its message. The remaining parts are not
                        // asked for, since a list with a hole can't be parsed.
                        read.stoppedAt = part;
                        read.stoppedSilent = reply.isEmpty();
                        break;
                    }
                    // Takes at most one part's worth of data; anything longer is cut.
                    const QByteArray partData = reply.mid(request.size(), kD68ListPartSize);
                    // Bytes after a short part are not the device's: programs beyond them are left out.
                    if (!shortPart)
                        read.received += int(partData.size());
                    // Set after the count, so the short part's own bytes still count but later
                    // parts do not. A full part, one of 100 bytes and another full one give
                    // received = kD68ListPartSize + 100, while data holds three parts.
                    shortPart = shortPart || partData.size() < kD68ListPartSize;
                    // The padding keeps later parts at their proper offset; for a full part it is
                    // empty.
                    read.data += partData + QByteArray(kD68ListPartSize - partData.size(), '\0');
                }
                reads.push_back(std::move(read));
            }
            return reads;
        });
}

// Turns the raw parts into a program list, or into nothing when a part failed. The relist methods
// take that as a sign to leave the node alone. Lists that are cut but readable are still returned,
// with a report of what was left out.
std::optional<TPrgInfoList> TD68MulPage::takeList(const ListParts &parts, int channel)
{
    if (parts.stoppedAt >= 0) {
        m_report(QStringLiteral("Program list of channel %1: part %2 %3; no programs shown")
                     .arg(channel)
                     .arg(parts.stoppedAt + 1)
                     .arg(parts.stoppedSilent ? QStringLiteral("did not come") : QStringLiteral("was not the one asked for")));
        return std::nullopt;
    }
    // The count of bytes really received goes along, so the parser can tell device data from
    // padding.
    TD68ProgramListRead read = D68ParseProgramList(parts.data, parts.received);
    if (read.cut > 0)
        m_report(QStringLiteral("Program list of channel %1: %2 programs announced, %3 listed")
                     .arg(channel)
                     .arg(read.announced)
                     .arg(read.list.count));
    // The positions are zero-based, hence the + 1 for the operator.
    for (int at : read.streamsCut)
        m_report(QStringLiteral("Program %1 of channel %2: streams beyond %3 left out").arg(at + 1).arg(channel).arg(kD68MaxStreams));
    return read.list;
}

// Replaces the programs below one input channel; without a list the old ones stay. Callers take a
// program's position before they come here, because the program nodes are exchanged while the
// channel node stays.
void TD68MulPage::relistInput(QTreeWidgetItem *channelNode, int channel, const std::optional<TPrgInfoList> &list)
{
    if (!list)
        return;
    ClearNodeChildren(channelNode);
    ListChannelProgramsAll(*list, channelNode, channel);
    channelNode->setExpanded(true);
    NoteDeviceRead(this);
}

// The counterpart for the output tree. Its nodes are made by another lister; btnModifPrgClick
// later edits the program copy it finds on them.
void TD68MulPage::relistOutput(QTreeWidgetItem *channelNode, int channel, const std::optional<TPrgInfoList> &list)
{
    if (!list)
        return;
    ClearNodeChildren(channelNode);
    ListChannelProgramsRoutedCopy(*list, channelNode, channel);
    channelNode->setExpanded(true);
    NoteDeviceRead(this);
}

// Works only with a channel node selected; on the root, a program or nothing it returns without a
// word.
void TD68MulPage::btnRefreshInputClick()
{
    QTreeWidgetItem *channelNode = tvInputProgram->currentItem();
    if (!IsChNode(channelNode))
        return;
    int seconds = 0;
    if (!GuardConversion(
            [&] {
                bool ok = false;
                seconds = edtTimeout->text().trimmed().toInt(&ok);
                // The upper limit keeps the later * 1000 within an int: 2147483 seconds gives
                // 2147483000, just below the 32-bit maximum of 2147483647. Negative numbers are
                // refused with the same error as text that is no number.
                if (!ok || seconds < 0 || seconds > std::numeric_limits<int>::max() / 1000)
                    throw ConversionError::notInteger(edtTimeout->text());
            },
            this))
        return;
    const int channel = ChNodeNumber(channelNode);
    // The parse and then the list's parts, each waiting for its answer: a job (a Cancel keeps the
    // programs shown).
    const auto reads = readListsJob(kD68pInputPart, {channel}, std::max(1, seconds * 1000));
    if (!reads || reads->empty())
        return;
    relistInput(channelNode, channel, takeList(reads->front(), channel));
}

void TD68MulPage::btnRefreshOutClick()
{
    QTreeWidgetItem *root = tvOut1Program->topLevelItem(0);
    if (!root)
        return;
    std::vector<int> channels;
    for (int i = 0; i < root->childCount(); ++i)
        channels.push_back(i + 1);
    const auto reads = readListsJob(kD68pOutputPart, channels);
    if (!reads)
        return; // cancelled: every channel keeps the programs it showed
    // Checked against both the reads and the tree as it stands after the job, so neither index can
    // run past its end.
    for (std::size_t i = 0; i < reads->size() && int(i) < root->childCount(); ++i)
        relistOutput(root->child(int(i)), int(i) + 1, takeList((*reads)[i], int(i) + 1));
    root->setExpanded(true);
}

// Routes the selected input program to the output, reads the channel's output list again and moves
// the selection on, so repeated clicks take one program after another.
void TD68MulPage::btnSelectPrgClick()
{
    QTreeWidgetItem *node = tvInputProgram->currentItem();
    if (!IsPrgNode(node))
        return;
    QTreeWidgetItem *channelNode = ChNodeOf(node);
    const int channel = ChNodeNumber(channelNode);
    const int position = channelNode->indexOfChild(node);
    // Channel and program go out zero-based: the third program of CH1 is sent as 50 03 00 02 00
    // after the two common bytes.
    send(d68pHeader({0x50, 0x03, std::uint8_t(channel - 1), std::uint8_t(position), 0}), kD68pShortTimeoutMs,
         QStringLiteral("Select program %1").arg(position + 1));
    // Marks the program in the input tree at once, because the input list is not read again here.
    if (auto *program = ProgramTreeNode::from(node))
        program->setImage(kImageRouted);
    if (QTreeWidgetItem *outChannel = ChNodeByNumber(tvOut1Program, channel)) {
        const auto reads = readListsJob(kD68pOutputPart, {channel});
        if (!reads || reads->empty())
            return; // cancelled: nothing more is asked
        relistOutput(outChannel, channel, takeList(reads->front(), channel));
    }
    // On the last program there is no next one, and the selection stays where it is.
    if (position + 1 < channelNode->childCount())
        tvInputProgram->setCurrentItem(channelNode->child(position + 1));
    btnRefreshOut->click();
}

// Takes a program off the output. The output list is read again first, to show the new order, and
// then the input lists, since their programs are drawn from the device's list as well.
void TD68MulPage::btnUnSelectClick()
{
    QTreeWidgetItem *node = tvOut1Program->currentItem();
    if (!IsPrgNode(node))
        return;
    QTreeWidgetItem *channelNode = ChNodeOf(node);
    const int channel = ChNodeNumber(channelNode);
    // Taken before the list is replaced; afterwards node no longer stands for a program shown.
    const int position = channelNode->indexOfChild(node);
    send(d68pHeader({0x50, 0x04, std::uint8_t(channel - 1), std::uint8_t(position), 0}), kD68pShortTimeoutMs,
         QStringLiteral("Cancel program %1").arg(position + 1));
    const auto output = readListsJob(kD68pOutputPart, {channel});
    if (!output || output->empty())
        return; // cancelled: nothing more is asked
    relistOutput(channelNode, channel, takeList(output->front(), channel));
    const int count = channelNode->childCount();
    // Keeps the selection at the same place, or at the new last row: cancelling position 4 of five
    // programs leaves four, and min(4, 3) selects position 3.
    if (count > 0)
        tvOut1Program->setCurrentItem(channelNode->child(std::min(position, count - 1)));
    else
        tvOut1Program->setCurrentItem(nullptr);
    if (QTreeWidgetItem *root = tvInputProgram->topLevelItem(0)) {
        std::vector<int> channels;
        for (int i = 0; i < root->childCount(); ++i)
            channels.push_back(i + 1);
        const auto inputs = readListsJob(kD68pInputPart, channels);
        // After a Cancel, inputs is empty and the loop makes no round, so the input tree keeps
        // what it showed.
        for (std::size_t i = 0; inputs && i < inputs->size() && int(i) < root->childCount(); ++i)
            relistInput(root->child(int(i)), int(i) + 1, takeList((*inputs)[i], int(i) + 1));
    }
}

void TD68MulPage::btnModifPrgClick()
{
    QTreeWidgetItem *node = tvOut1Program->currentItem();
    auto *program = ProgramTreeNode::from(node);
    if (!IsPrgNode(node) || !program || !program->copy() || !programEditor)
        return;
    // The editor works on a copy, so a cancelled edit leaves the program held by the node as it
    // was.
    TPrgInfo edited = *program->copy();
    if (!programEditor(edited))
        return;
    QByteArray record;
    // The record is built before the node's copy is replaced, so a program with too many streams
    // changes neither the tree nor the device.
    if (!D68RecordFromProgram(edited, record)) {
        ShowMessageBox(this,
                       QStringLiteral("The program has %1 streams; the device takes at most %2. Nothing was sent.")
                           .arg(edited.esCount)
                           .arg(kD68MaxStreams),
                       QStringLiteral("Modify Program"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    *program->copy() = edited;
    QTreeWidgetItem *channelNode = ChNodeOf(node);
    const int channel = ChNodeNumber(channelNode);
    const int position = channelNode->indexOfChild(node);
    // The layout differs from select and cancel: a zero byte comes before the channel. The second
    // program of CH1 starts with 50 07 00 00 01, and the record follows.
    send(d68pHeader({0x50, 0x07, 0, std::uint8_t(channel - 1), std::uint8_t(position)}) + record, kD68pShortTimeoutMs,
         QStringLiteral("Modify program %1").arg(position + 1));
    // Shows what the device made of the change. The refresh replaces the program nodes, so node
    // and program must not be used after it.
    btnRefreshOut->click();
}

// Makes two independent reads, the settings and the port mode. Each marks its own kept item, so
// when one fails the other still counts, but Set stays refused until both were filled.
void TD68MulPage::btnMulGetClick()
{
    const QByteArray request = d68pHeader({0x50, 0x10, 0});
    const QByteArray reply = d68pExchange(m_address, request, 1024, kD68pShortTimeoutMs);
    // Four 0xFF bytes are the device's refusal. They can't be mistaken for a settings reply, which
    // starts with 47 68 50 10.
    if (reply.startsWith(QByteArray(4, '\xFF'))) {
        m_report(QStringLiteral("Multiplex settings: the device refused the request"));
    } else if (reply.size() >= request.size() + kD68MuxSize && reply.startsWith(request.left(4))) {
        // The block starts after the five request bytes, of which only the first four are compared
        // with the reply. The size check before it makes sure the whole block is there.
        const auto block = std::span(reinterpret_cast<const std::uint8_t *>(reply.constData()) + request.size(),
                                     std::size_t(kD68MuxSize));
        edtTransport_stream_id->setText(FieldText(kD68TsIdRow, ReadFieldValue(block, kD68TsIdRow)));
        edtOriginal_network_id->setText(FieldText(kD68NetworkIdRow, ReadFieldValue(block, kD68NetworkIdRow)));
        (ReadFieldValue(block, kD68RemapRow) == 1 ? rbPidMap : rbPidNotMap)->setChecked(true);
        // The raw block is kept, so that Set can send back unchanged the bytes that no control
        // shows.
        m_settings = reply.mid(request.size(), kD68MuxSize);
        // The address is stored with the mark; Set compares it with the address it is about to
        // write to.
        m_settingsRead->Filled({m_address.ip(), m_address.port(), {}});
        NoteDeviceRead(this);
    } else {
        m_report(QStringLiteral("Multiplex settings: no usable answer from the device"));
    }
    const QByteArray modeRequest = d68pHeader({0x51});
    const QByteArray mode = d68pExchange(m_address, modeRequest, 1024, kD68pShortTimeoutMs);
    // Three header bytes and a 4-byte value make the 7.
    if (mode.size() >= 7 && mode.startsWith(modeRequest)) {
        // The number itself is kept because the two buttons can't show every value: 1 shows as
        // Pass, anything else as Mux.
        m_portMode = qFromLittleEndian<quint32>(mode.constData() + 3);
        (m_portMode == 1 ? rbPortModePass : rbPortModeMux)->setChecked(true);
        m_modeRead->Filled({m_address.ip(), m_address.port(), {}});
        NoteDeviceRead(this);
    } else
        m_report(QStringLiteral("Port mode: no usable answer from the device"));
}

void TD68MulPage::btnMulSetClick()
{
    // The block as read, with only what the operator changed put over it: an edit still showing the
    // text read and the remap pair left as the read showed it keep the values read.
    QByteArray block = m_settings.size() == kD68MuxSize ? m_settings : QByteArray(kD68MuxSize, '\0');
    const bool ok = GuardConversion(
        [&] {
            RequireFilled({m_settingsRead, m_modeRead}, {m_address.ip(), m_address.port(), {}}, this,
                          QStringLiteral("Multiplexing"));
            // A view on block, so the writes below change the bytes that are sent. The block must
            // not be resized while it is in use.
            auto bytes = std::span(reinterpret_cast<std::uint8_t *>(block.data()), std::size_t(block.size()));
            for (auto [row, edit] : {std::pair{kD68TsIdRow, edtTransport_stream_id},
                                     std::pair{kD68NetworkIdRow, edtOriginal_network_id}}) {
                if (edit->text() == FieldText(row, ReadFieldValue(bytes, row)))
                    continue;
                // An edit that was cleared writes 0; other text must convert, or the edit gets the
                // focus and nothing is sent.
                const QString text = edit->text().trimmed();
                try {
                    WriteFieldValue(bytes, row, text.isEmpty() ? 0 : FieldValueFromText(row, text));
                } catch (const ConversionError &) {
                    edit->setFocus();
                    throw;
                }
            }
            const std::int64_t remap = ReadFieldValue(bytes, kD68RemapRow);
            // A value read as 2 shows as No. If the operator leaves it so, the button still
            // matches what was shown and 2 goes back, not 0.
            WriteFieldValue(bytes, kD68RemapRow, TwoStateValue(rbPidMap->isChecked(), remap == 1, remap));
        },
        this);
    if (!ok)
        return;
    // Both writes are sent in any case, and each reports its own silence, so a missing answer to
    // the settings does not hold back the port mode.
    send(d68pHeader({0x50, 0x11, 0}) + block, kD68pShortTimeoutMs, QStringLiteral("Multiplex settings"));
    send(d68pHeader({0x52}) + d68pWord(quint32(TwoStateValue(rbPortModePass->isChecked(), m_portMode == 1, m_portMode))),
         kD68pShortTimeoutMs,
         QStringLiteral("Port mode"));
}

// ---- PID pass-through page ------------------------------------------------------------------------

TD68PassPage::TD68PassPage(TAddressGetters address, TD68Report report, QWidget *parent)
    : QWidget(parent), m_address(std::move(address)), m_report(std::move(report))
{
    setObjectName(QStringLiteral("D68PassPage"));
    fmTransparentTransmit1 = new TfmTransparentTransmit(this);
    fmTransparentTransmit1->setObjectName(QStringLiteral("fmTransparentTransmit1"));
    // This page has no write of the whole table, so the frame's button for it is hidden.
    fmTransparentTransmit1->btnSetTransparentTransmitTable->setVisible(false);
    (new QVBoxLayout(this))->addWidget(fmTransparentTransmit1);

    // Add, Delete and Clear are this page's own (each change goes to the device at once); the
    // frame's Modify runs first and the page then sends the row.
    auto *frame = fmTransparentTransmit1;
    // A null slot removes every connection from that signal to the frame. Modify is left connected
    // on purpose: Qt calls slots in the order they were connected, so the frame edits the row
    // before this page sends it.
    disconnect(frame->btnAdd, &QPushButton::clicked, frame, nullptr);
    disconnect(frame->btnDel, &QPushButton::clicked, frame, nullptr);
    disconnect(frame->btnClear, &QPushButton::clicked, frame, nullptr);
    connect(frame->btnGetTransparentTransmitTable, &QPushButton::clicked, this, [this] { btnGetClick(); });
    connect(frame->btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(frame->btnModify, &QPushButton::clicked, this, [this] { btnModifyClick(); });
    connect(frame->btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
    connect(frame->btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    frame->OnEditItem = [this](TTransparentTransmitItem &item) { return EditPassItem(item); };

    passEntryDialog = [this](TTransparentTransmitItem &item) {
        // Created at first use and then kept, with the page as its parent. The page's own labels
        // are set again after InitTexts each time, so that the common texts do not win.
        if (!m_dialog)
            m_dialog = new TfrmTransparentTransmitTpl(this);
        m_dialog->InitTexts();
        m_dialog->setWindowTitle(QStringLiteral("Transparent Transport Pass"));
        m_dialog->lblInput->setText(QStringLiteral("Source"));
        m_dialog->lblOutput->setEnabled(false);
        // The channels can be seen but not edited: EditPassItem takes only the two PIDs from the
        // dialog.
        m_dialog->edtOutChId->setEnabled(false);
        m_dialog->lblInput->setEnabled(false);
        m_dialog->edtInChId->setEnabled(false);
        m_dialog->lblInputRange->setText(QStringLiteral("1"));
        m_dialog->lblInputRange->setVisible(false);
        return m_dialog->Execute(item);
    };
    // When the page is bound to another device, the list of the old one is cleared and changes
    // wait for a new read.
    m_tableRead = new TKeptItem(this, QStringLiteral("the PID pass-through table"),
                                [this] { fmTransparentTransmit1->lvTransparentTransmit->clear(); });
    DeclareControl(frame->btnGetTransparentTransmitTable, DeviceButtonRole::Reads);
    for (QPushButton *writer : {frame->btnAdd, frame->btnModify, frame->btnDel, frame->btnClear})
        DeclareControl(writer, DeviceButtonRole::Writes);
    DeclareReadRequests(this, {{QByteArray("\x47\x68\x50\x12", 4), 0}});
}

// Throws when the table was not read from the address now in use, so it has to be called inside
// GuardConversion.
void TD68PassPage::requireTableRead() const
{
    RequireFilled({m_tableRead}, {m_address.ip(), m_address.port(), {}}, fmTransparentTransmit1,
                  QStringLiteral("Transparent Transport"));
}

void TD68PassPage::InitTexts()
{
    fmTransparentTransmit1->InitTexts();
}

bool TD68PassPage::EditPassItem(TTransparentTransmitItem &item)
{
    // Only the PIDs are the operator's: the channels stay 1.
    TTransparentTransmitItem edited = item;
    // The dialog fills a copy; on Cancel, or with no dialog function set, item stays as it was.
    if (!passEntryDialog || !passEntryDialog(edited))
        return false;
    item.oldPid = edited.oldPid;
    item.newPid = edited.newPid;
    return true;
}

// Sends one row as a table with a single entry. Command 0x13 serves for both adding and changing,
// 0x14 for deleting.
void TD68PassPage::sendEntry(int command, const TTransparentTransmitItem &item, const QString &what)
{
    const QByteArray datagram = d68pHeader({0x50, std::uint8_t(command)}) + D68PassTableOfOne({item.oldPid, item.newPid});
    if (d68pExchange(m_address, datagram, 1024, kD68pPassTimeoutMs).isEmpty())
        m_report(what + QStringLiteral(": the device did not answer"));
}

void TD68PassPage::btnGetClick()
{
    QTreeWidget *list = fmTransparentTransmit1->lvTransparentTransmit;
    const QByteArray request = d68pHeader({0x50, 0x12});
    const QByteArray reply = d68pExchange(m_address, request, kD68pPassBuffer, kD68pPassTimeoutMs);
    // The reply must repeat the request and carry at least one byte more. Until that is certain
    // the list is not cleared, so a lost answer costs the operator nothing.
    if (reply.size() <= request.size() || !reply.startsWith(request)) {
        m_report(QStringLiteral("PID pass-through table: no usable answer from the device; the list is as it was"));
        return;
    }
    list->clear();
    NoteDeviceRead(this);
    m_tableRead->Filled({m_address.ip(), m_address.port(), {}});
    for (const TD68PassEntry &entry : D68PassEntries(QByteArrayView(reply).sliced(request.size()))) {
        // Only the two PIDs come from the device; the channels are filled in as 1, as for rows
        // added by hand.
        const TTransparentTransmitItem item{1, 0, 1, entry.oldPid, entry.newPid};
        fmTransparentTransmit1->AddItem(item);
        // AddItem puts the new row last, so the last row is the one whose texts are replaced by
        // the decimal form.
        QTreeWidgetItem *row = list->topLevelItem(list->topLevelItemCount() - 1);
        const QStringList texts = ShowPidPassItemDec(item);
        for (int column = 0; column < texts.size(); ++column)
            row->setText(column, texts[column]);
    }
}

void TD68PassPage::btnAddClick()
{
    if (!GuardConversion([this] { requireTableRead(); }, this))
        return;
    // The dialog opens with PID 1 mapped to PID 1, and both channels at 1.
    TTransparentTransmitItem item{1, 0, 1, 1, 1};
    if (!EditPassItem(item))
        return;
    fmTransparentTransmit1->AddItem(item);
    sendEntry(0x13, item, QStringLiteral("PID pass-through add"));
}

void TD68PassPage::btnModifyClick()
{
    // The frame has edited the row (or the operator cancelled): the row goes to the device either way.
    const QList<TTransparentTransmitItem> items = fmTransparentTransmit1->Items();
    QTreeWidgetItem *row = fmTransparentTransmit1->selectedRow();
    // Without a selected row this is -1 and nothing is sent. The position in the list is also the
    // index into Items(), so both must keep the same order.
    const int at = row ? fmTransparentTransmit1->lvTransparentTransmit->indexOfTopLevelItem(row) : -1;
    if (at < 0 || at >= items.size())
        return;
    if (!GuardConversion([this] { requireTableRead(); }, this))
        return;
    sendEntry(0x13, items[at], QStringLiteral("PID pass-through change"));
}

void TD68PassPage::btnDelClick()
{
    QTreeWidgetItem *row = fmTransparentTransmit1->selectedRow();
    if (!row)
        return;
    if (!GuardConversion([this] { requireTableRead(); }, this))
        return;
    // Position and items are taken while the row still exists; the delete request needs its PIDs.
    const int at = fmTransparentTransmit1->lvTransparentTransmit->indexOfTopLevelItem(row);
    const QList<TTransparentTransmitItem> items = fmTransparentTransmit1->Items();
    if (at >= 0 && at < items.size())
        sendEntry(0x14, items[at], QStringLiteral("PID pass-through delete"));
    // Deleting a QTreeWidgetItem also takes it out of its tree, so no separate removal is needed.
    delete row;
}

void TD68PassPage::btnClearClick()
{
    QTreeWidget *list = fmTransparentTransmit1->lvTransparentTransmit;
    // An empty list passes without the check: it makes no steps, so nothing would be sent.
    if (list->topLevelItemCount() > 0 && !GuardConversion([this] { requireTableRead(); }, this))
        return;
    // A delete a row, last row first, each waiting for its answer: a job with the progress form and
    // Cancel, whose work holds only the address and the datagrams. The write stops at the first
    // delete the unit does not answer; a row leaves the list once its delete went.
    const QList<TTransparentTransmitItem> items = fmTransparentTransmit1->Items();
    const QString ip = m_address.ip();
    const int port = m_address.port();
    TWriteSteps steps;
    // From the end, so that removing a row does not shift those still to come: three rows go as 2,
    // 1, 0. Going forwards, row 1 would have become row 0 after the first delete. The smaller of
    // the two counts keeps both indexes valid.
    for (int at = std::min<int>(list->topLevelItemCount(), int(items.size())) - 1; at >= 0; --at) {
        const TTransparentTransmitItem &item = items[at];
        // A step has a name for the report, the exchange itself and what follows its success. The
        // exchange holds copies only; the list is touched in the last part alone.
        steps.push_back({QStringLiteral("delete of PID %1").arg(item.oldPid),
                         [ip, port, datagram = d68pHeader({0x50, 0x14}) + D68PassTableOfOne({item.oldPid, item.newPid})] {
                             return !d68pExchange(ip, port, datagram, 1024, kD68pPassTimeoutMs).isEmpty();
                         },
                         [list, at] { delete list->topLevelItem(at); }});
    }
    if (!steps.empty())
        RunWritesInTurnJobAndTell(this, QStringLiteral("Clearing the PID pass-through table"),
                                  {ip, port, QString(), QStringLiteral("part of the PID pass-through table")}, steps,
                                  QStringLiteral("Transparent Transport"));
}

} // namespace orvik
