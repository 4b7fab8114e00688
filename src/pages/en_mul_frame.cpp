/*
 * Runs the page of an encoder and multiplexer unit: alarm lamps, encoder blocks, program routing,
 * NIT, PID tables, a bitrate monitor and a configuration file. Long exchanges run as device jobs
 * on copies of the address, the port or the link, and the widgets and Link take a result only
 * after the job has ended. What a read filled is marked with the node it came from, and the
 * blocks, Auto flags and program records are written only while that mark fits the bound node. A
 * save reads what it needs and writes no file if a part is missing; a load sends its parts in
 * turn, stops at the first that fails, and then reads the trees and pass-through tables again.
 */
#include "pages/en_mul_frame.h"

#include "editors/frames/rate_chart.h"
#include "editors/nit/dvb_nit_frame.h"
#include "editors/nit/tfrm_prg_editing.h"
#include "editors/nit/typed_nit.h"
#include "editors/core/backup_transfer.h"
#include "editors/programs/transparent_transmit_dialogs.h"
#include "pages/core/en_mul_config_file.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/texts/device_text.h"
#include "editors/programs/fr_pid_filter.h"
#include "editors/programs/program_tree.h"
#include "pages/en_params_frame.h"
#include "pages/page_host.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/field_row.h"
#include "toolbox/transport/hex_text.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/edit_clamps.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/yes_no_shape.h"
#include "toolbox/widgets/list_fillers.h"
#include "editors/programs/transparent_transmit_list.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QSignalBlocker>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

namespace orvik::pages {

namespace {

constexpr int kEnMulTableEditorKind = 2;
// Serves both as the limit for the NIT datagram sent and as the size of the buffer its reply goes
// into.
constexpr int kEnMulNitBuffer = 2048;
// Zero bytes put after the packets. They count towards the limit: 2048 less the 2 leading bytes
// and these 7 leaves 2039 bytes for packets.
constexpr int kEnMulNitTrailer = 7;
constexpr int kEnMulNitTimeoutMs = 500;
constexpr int kEnMulChannelImage = 3;
// Both program trees get nodes CH1 to CH5. The last of these is also the input channel that a
// configuration load reads before its first write.
constexpr int kEnMulInputChannels = 5;
constexpr unsigned kEnMulTransferVariant = 256;
constexpr int kEnMulRoutedScan = 32;

// The monitor's maximum lasts for the run of the program.
int g_enMulMaxRate = 0;

// The value travels as the item's data, and it is the value that is looked up and sent, not the
// row. Items may be reordered without changing what the unit receives.
struct EnMulChoice {
    const char *text;
    int value;
};
constexpr EnMulChoice kEnMulIpModes[] = {{"1IP", 0}, {"4IP", 1}, {"5IP", 2}};
constexpr EnMulChoice kEnMulAsiChannels[] = {
    {"MPTS", 0}, {"Channel 1", 1}, {"Channel 2", 2}, {"Channel 3", 3}, {"Channel 4", 4}};

QPushButton *enMulButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = Named(new QPushButton(caption, parent), name);
    // In a dialog, Return in a text field presses an auto-default button; here that could start a
    // read or a write nobody clicked.
    button->setAutoDefault(false);
    return button;
}

// Emptied first, so that a second Init does not double the items. The value stored with each item
// is what enMulSelect searches for and BuildBlocks reads back.
template <std::size_t N>
void enMulFill(QComboBox *box, const EnMulChoice (&choices)[N])
{
    box->clear();
    for (const EnMulChoice &c : choices)
        box->addItem(QString::fromLatin1(c.text), c.value);
}

// Selects the item carrying the value, no change event meanwhile; none when no item carries it (the
// value read then goes back as read).
void enMulSelect(QComboBox *box, int value)
{
    const QSignalBlocker quiet(box);
    // findData gives -1 when no item carries the value, a device mode of 3 for example, and index
    // -1 shows the box empty. BuildBlocks then falls back to the value kept from the read.
    box->setCurrentIndex(box->findData(value));
    NoteUnlistedValue(box, value);
}

// Pads to four digits, so 0x1F shows as 001F. The width is a minimum: a larger value would show
// all its digits and is not cut.
QString enMulHex4(unsigned value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// A 16-bit hexadecimal field; raises ConversionError for a text past it.
std::uint16_t enMulHex16(const QString &text, const QString &what)
{
    const int value = HexTextToInt(text);
    // Checked on the int before the cast, since the cast would wrap: 0x10001 would go out as 1.
    // The field's name is put into the message so that the operator can find it.
    if (value < 0 || value > 0xFFFF)
        throw ConversionError(QStringLiteral("%1: '%2' is past 0xFFFF.").arg(what, text));
    return std::uint16_t(value);
}

// Takes decimal digits with blanks around them. An empty field, 12a, -1 and 65536 all raise
// ConversionError; 0 passes.
std::uint32_t enMulPort(const QString &text, const QString &what)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 0 || value > 65535)
        throw ConversionError(QStringLiteral("%1: '%2' is not a port from 0 to 65535.").arg(what, text));
    return std::uint32_t(value);
}

// A view onto the array's own bytes, not a copy: the array must live, unchanged, for as long as
// the span is used.
std::span<const std::uint8_t> enMulFrameBytes(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

} // namespace

// Builds and wires the widgets; the tree nodes, the box items and several captions come later from
// Init. The kept items follow the widgets because their clearing functions write into them, and
// declareControls comes last because it searches for every button that exists by then.
TfmEn_Mul::TfmEn_Mul(TPageHost &host, QWidget *parent)
    : QWidget(parent), Link(TheSuperEncoderLink()), m_host(host)
{
    setObjectName(QStringLiteral("fmEn_Mul"));
    pgcEnMul = Named(new QTabWidget(this), "pgcEnMul");
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // Alarm lamps of the four channels.
    auto *lampBox = Named(new QGroupBox(QStringLiteral("Alarm Status of Each Channel"), this), "gbAlarm");
    auto *lampLine = new QHBoxLayout(lampBox);
    for (int i = 0; i < kEnChannels; ++i) {
        lampLine->addWidget(new QLabel(QStringLiteral("Channel %1").arg(i + 1), lampBox));
        Lamps[std::size_t(i)] = new TYesNoShape(lampBox);
        // The names start at 3, so the lamp of channel 1 is Shape3. They start red, the same as
        // for a unit that went offline, until an alarm reply paints them.
        Lamps[std::size_t(i)]->setObjectName(QStringLiteral("Shape%1").arg(i + 3));
        Lamps[std::size_t(i)]->setLamp(LampColour::Red);
        lampLine->addWidget(Lamps[std::size_t(i)]);
    }
    lampLine->addStretch();
    outer->addWidget(lampBox);
    outer->addWidget(pgcEnMul, 1);

    tabEn = Named(new QWidget(pgcEnMul), "tabEn");
    PageControl3 = Named(new QTabWidget(tabEn), "PageControl3");
    for (int i = 0; i < kEnChannels; ++i) {
        fmEnParams[std::size_t(i)] = new TfmEnParams(PageControl3);
        fmEnParams[std::size_t(i)]->setObjectName(QStringLiteral("fmEnParams%1").arg(i + 1));
        PageControl3->addTab(fmEnParams[std::size_t(i)], QStringLiteral("Encode Channel%1").arg(i + 1));
        // clicked is not emitted by setChecked, so filling the box from a read starts no write.
        connect(fmEnParams[std::size_t(i)]->autoCheck(), &QCheckBox::clicked, this, &TfmEn_Mul::autoClicked);
    }
    tabGeneralParams = buildGeneralPage();
    PageControl3->addTab(tabGeneralParams, QStringLiteral("General Parameters"));
    btnGet = enMulButton(tabEn, "btnGet", QStringLiteral("Get"));
    btnSet = enMulButton(tabEn, "btnSet", QStringLiteral("Confirm"));
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    DeclareControl(btnSet, DeviceButtonRole::Writes);
    auto *enButtons = new QHBoxLayout;
    enButtons->addStretch();
    enButtons->addWidget(btnGet);
    enButtons->addWidget(btnSet);
    auto *enLayout = new QVBoxLayout(tabEn);
    enLayout->addWidget(PageControl3, 1);
    enLayout->addLayout(enButtons);
    pgcEnMul->addTab(tabEn, QStringLiteral("Encoder Part"));
    connect(btnGet, &QPushButton::clicked, this, &TfmEn_Mul::btnGetClick);
    connect(btnSet, &QPushButton::clicked, this, &TfmEn_Mul::btnSetClick);

    TabSheet2 = Named(new QWidget(pgcEnMul), "TabSheet2");
    pgcMul = Named(new QTabWidget(TabSheet2), "pgcMul");
    (new QVBoxLayout(TabSheet2))->addWidget(pgcMul);
    TabSheet31 = buildProgramControl();
    pgcMul->addTab(TabSheet31, QStringLiteral("Program Control"));
    tabMonitor = buildMonitor();
    pgcMul->addTab(tabMonitor, QStringLiteral("Realtime Monitor"));
    pgcMul->setTabEnabled(pgcMul->indexOf(tabMonitor), false);
    TabSheet52 = Named(new QWidget(pgcMul), "TabSheet52");
    frPidFilter1 = new TfrPidFilter(TabSheet52);
    frPidFilter1->setObjectName(QStringLiteral("frPidFilter1"));
    // The address and port are handed over as functions and asked for at use: m_deviceIp is still
    // empty here, and SetDeviceIp changes it later.
    frPidFilter1->bindExchange(PidFilterRequest{'H', std::nullopt},
                               {[this] { return m_deviceIp; }, [this] { return port(); }});
    (new QVBoxLayout(TabSheet52))->addWidget(frPidFilter1);
    pgcMul->addTab(TabSheet52, QStringLiteral("PID Filter Table"));
    TabSheet35 = buildPidPass();
    pgcMul->addTab(TabSheet35, QStringLiteral("PID Pass"));
    TabSheet34 = Named(new QWidget(pgcMul), "TabSheet34");
    fmNIT1 = new TfmNIT(TabSheet34);
    fmNIT1->setObjectName(QStringLiteral("fmNIT1"));
    // Both buttons are hidden because sendNit makes one datagram for the bound node and reads
    // neither.
    fmNIT1->rbToCh1->setVisible(false);
    fmNIT1->rbToCh2->setVisible(false);
    fmNIT1->setSendHandler([this] { sendNit(); });
    new TTypedNit(this, fmNIT1, [this] { return boundNode(); }, QStringLiteral("NIT"));
    (new QVBoxLayout(TabSheet34))->addWidget(fmNIT1);
    pgcMul->addTab(TabSheet34, QStringLiteral("NIT Parameters"));
    pgcEnMul->addTab(TabSheet2, QStringLiteral("Multiplex Part"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfmEn_Mul::Timer1Timer);
    // Connected only now: adding the first tab to pgcMul already emits currentChanged, and
    // pageChanged uses Chart1 and Timer1, which both exist by this point.
    connect(pgcMul, &QTabWidget::currentChanged, this, &TfmEn_Mul::pageChanged);

    // What the frame read belongs to the node it was read from: another node's selection shows
    // none of it, and writes wait for a read of that node.
    m_generalFrom = new TKeptItem(this, QStringLiteral("general parameters"), [this] {
        // A default block resets the general fields through the same function a read uses. The raw
        // bytes go as well, so that BuildBlocks cannot carry values of the last node into a block
        // for the next one.
        FillFromGeneralBlock(EncGeneralBlock{});
        m_generalBytes.clear();
    });
    m_ipOutFrom = new TKeptItem(this, QStringLiteral("IP output parameters"), [this] {
        m_ipOutBytes.clear();
        for (TfmEnParams *channel : fmEnParams) {
            channel->originalNetworkId()->clear();
            channel->transportStreamId()->clear();
            channel->ipOutPort()->clear();
            channel->outEnable()->setChecked(false);
        }
        ShowNoRow(cbIp_out_mode);
        ShowNoRow(cbAsi_out_channel);
        // With no row shown BuildBlocks falls back on these two members. 255 belongs to no item of
        // either box, and the IP output block is not sent before a read has replaced it.
        m_ipOutModeRead = 255;
        m_asiChannelRead = 255;
    });
    // This one has no clearing function: the Auto boxes keep their ticks on another node, but
    // autoClicked undoes a click there until that node's flags have been read.
    m_autoFrom = new TKeptItem(this, QStringLiteral("auto flags"));
    // Bound to another node: the programs listed for the one left behind go, and so does the row
    // current in each tree (Refresh Input acts on a channel the operator picks for this node).
    new TKeptState(this, [this] {
        for (QTreeWidget *tree : {tvInputProgram, tvOut1Program}) {
            tree->setCurrentItem(nullptr);
            // Before Init the trees have no root. The channel nodes themselves stay; only the
            // program rows under them go.
            if (QTreeWidgetItem *root = tree->topLevelItem(0))
                for (int i = 0; i < root->childCount(); ++i)
                    ClearNodeChildren(root->child(i));
        }
        lvTransparentTransmit->clear();
        // Dropped together with the rows, because Modify Program starts its record from these
        // lists and a save or a Get starts from a copy of the link.
        Link.OutputLists = {};
        Link.PassTables = {};
    });
    declareControls();
}

TShownUnit TfmEn_Mul::ShownUnit() const
{
    return TShownUnit{m_deviceIp, port(), 0};
}

TUnitPart TfmEn_Mul::boundNode() const
{
    return {m_deviceIp, port(), {}};
}

// The buttons that read or write are named first, and whatever button is left without a role is
// then declared as None. A new button that talks to the unit must therefore be added to one of the
// two lists, or be declared where it is built, or it counts as sending nothing.
void TfmEn_Mul::declareControls()
{
    QList<QAbstractButton *> readers{btnGet, btnRefreshInput, btnRefreshOut, btnGetTransparentTransmitTable,
                                     frPidFilter1->btnGetPidFilterTable};
    QList<QAbstractButton *> writers{btnSet, btnSelectPrg, btnUnSelect, btnModifPrg, btnSetTransparentTransmitTable,
                                     frPidFilter1->btnWritePidFilterTable, fmNIT1->btnSend};
    for (TfmEnParams *channel : fmEnParams)
        writers << channel->autoCheck();
    for (QAbstractButton *reader : readers)
        DeclareControl(reader, DeviceButtonRole::Reads);
    for (QAbstractButton *writer : writers)
        DeclareControl(writer, DeviceButtonRole::Writes);
    // The rest change what the frame shows (or a file of the NIT page), and send nothing.
    for (QAbstractButton *button : findChildren<QAbstractButton *>())
        if (!DeclaredRoleOf(button))
            DeclareControl(button, DeviceButtonRole::None);
    // The reads that carry a channel, and the program on/off table's and PID filter's reads.
    DeclareReadRequests(this, {{QByteArray("\x47\x48\x03", 3), 4},
                               {QByteArray("\x47\x48\x08", 3), 5},
                               {QByteArray("\x47\x48\x13", 3), 4},
                               {QByteArray("\x47\x48\x01\x02\x00", 5), 0},
                               {QByteArray("\x47\x48\x11\x00", 4), 0}});
}

TfmEn_Mul::~TfmEn_Mul() = default;

// Asked of the host at every call, while the address is kept here. A job copies both before it
// starts, so that all its steps go to one unit.
int TfmEn_Mul::port() const
{
    return m_host.SelectedPort();
}

QWidget *TfmEn_Mul::buildGeneralPage()
{
    auto *page = Named(new QWidget(PageControl3), "tabGeneralParams");
    edtbOutput_stream = Named(new QLineEdit(page), "edtbOutput_stream");
    edtOrgNetworkId = Named(new QLineEdit(page), "edtOrgNetworkId");
    edtStreamId = Named(new QLineEdit(page), "edtStreamId");
    auto *nitBox = Named(new QGroupBox(QStringLiteral("NIT Insertion"), page), "rgNitInsert");
    rbNitEnable = Named(new QRadioButton(QStringLiteral("Enable"), nitBox), "rbNitEnable");
    rbNitDisable = Named(new QRadioButton(QStringLiteral("Disable"), nitBox), "rbNitDisable");
    auto *nitLine = new QHBoxLayout(nitBox);
    nitLine->addWidget(rbNitEnable);
    nitLine->addWidget(rbNitDisable);
    auto *servicePanel = Named(new QWidget(page), "pnlServiceIp");
    ServiceAddress = new TIPEdit(servicePanel);
    ServiceAddress->setObjectName(QStringLiteral("ServiceAddress"));
    (new QHBoxLayout(servicePanel))->addWidget(ServiceAddress);
    auto *outPanel = Named(new QWidget(page), "pnlOutAddress");
    OutAddress = new TIPEdit(outPanel);
    OutAddress->setObjectName(QStringLiteral("OutAddress"));
    (new QHBoxLayout(outPanel))->addWidget(OutAddress);
    // Each of the four parts of both addresses is held to one byte, 0 to 255.
    for (TIPEdit *edit : {ServiceAddress, OutAddress})
        for (int f = 0; f < 4; ++f)
            edit->SetFieldRange(f, FieldRange(0, 255));
    edtIpOutPort = Named(new QLineEdit(page), "edtIpOutPort");
    // The range is applied on leaving the field. BuildBlocks does not count on it and converts the
    // text again with enMulPort.
    BindEditExit(edtIpOutPort, ExitPortRange);
    chkOutEnable = Named(new QCheckBox(QStringLiteral("IP Output Enable"), page), "chkOutEnable");
    chkFilterNullPkt = Named(new QCheckBox(QStringLiteral("MPTS Filter Null Pkt"), page), "chkFilterNullPkt");
    cbIp_out_mode = Named(new QComboBox(page), "cbIp_out_mode");
    cbAsi_out_channel = Named(new QComboBox(page), "cbAsi_out_channel");
    btnTableEditor = enMulButton(page, "btnTableEditor", QStringLiteral("PSI/SI Editor"));
    // The address is read at the click, not when the page is built, so the editor opens for the
    // node bound at that moment.
    connect(btnTableEditor, &QPushButton::clicked, this, [this] { ShowTableEditor(m_deviceIp, kEnMulTableEditorKind); });

    auto *grid = new QGridLayout(page);
    int row = 0;
    // All rows draw on the one counter, here and in the direct addWidget calls with row++, so the
    // order of the calls is the order on the page.
    auto add = [&](const QString &label, QWidget *w, const QString &unit = QString()) {
        grid->addWidget(new QLabel(label, page), row, 0);
        grid->addWidget(w, row, 1);
        if (!unit.isEmpty())
            grid->addWidget(new QLabel(unit, page), row, 2);
        ++row;
    };
    add(QStringLiteral("Output Bitrate"), edtbOutput_stream, QStringLiteral("Mbps"));
    add(QStringLiteral("Original Network ID"), edtOrgNetworkId);
    add(QStringLiteral("TS ID"), edtStreamId);
    grid->addWidget(nitBox, row++, 0, 1, 3);
    add(QStringLiteral("Service IP"), servicePanel);
    add(QStringLiteral("Output IP"), outPanel);
    add(QStringLiteral("Port"), edtIpOutPort);
    grid->addWidget(chkOutEnable, row++, 0, 1, 3);
    grid->addWidget(chkFilterNullPkt, row++, 0, 1, 3);
    add(QStringLiteral("Device Mode"), cbIp_out_mode);
    add(QStringLiteral("Asi Out Channel"), cbAsi_out_channel);
    grid->addWidget(btnTableEditor, row++, 0);
    // The counter now stands one past the last row used; that empty row takes all spare height and
    // keeps the fields at the top.
    grid->setRowStretch(row, 1);
    return page;
}

QWidget *TfmEn_Mul::buildProgramControl()
{
    auto *page = Named(new QWidget(pgcMul), "TabSheet31");
    tvInputProgram = Named(new QTreeWidget(page), "tvInputProgram");
    tvOut1Program = Named(new QTreeWidget(page), "tvOut1Program");
    for (QTreeWidget *tree : {tvInputProgram, tvOut1Program})
        tree->setHeaderHidden(true);
    lblTimeout = Named(new QLabel(QStringLiteral("Timeout(sec)"), page), "lblTimeout");
    // Seconds, used for reads of the input programs only. The text is converted anew at each read,
    // where 60 becomes 60000 ms.
    edtTimeout = Named(new QLineEdit(QStringLiteral("60"), page), "edtTimeout");
    btnRefreshInput = enMulButton(page, "btnRefreshInput", QStringLiteral("Refresh Input"));
    btnSelectPrg = enMulButton(page, "btnSelectPrg", QStringLiteral("Select Program >"));
    btnUnSelect = enMulButton(page, "btnUnSelect", QStringLiteral("< Cancel Program"));
    btnModifPrg = enMulButton(page, "btnModifPrg", QStringLiteral("Modify Program"));
    btnRefreshOut = enMulButton(page, "btnRefreshOut", QStringLiteral("Refresh Output"));
    auto *middle = new QVBoxLayout;
    for (QPushButton *b : {btnRefreshInput, btnSelectPrg, btnUnSelect, btnModifPrg, btnRefreshOut})
        middle->addWidget(b);
    // The row is looked up at the click. RefreshInputChannel itself turns away anything that is
    // not a channel row.
    connect(btnRefreshInput, &QPushButton::clicked, this,
            [this] { RefreshInputChannel(tvInputProgram->currentItem()); });
    connect(btnRefreshOut, &QPushButton::clicked, this, &TfmEn_Mul::btnRefreshOutClick);
    connect(btnSelectPrg, &QPushButton::clicked, this, &TfmEn_Mul::btnSelectPrgClick);
    connect(btnUnSelect, &QPushButton::clicked, this, &TfmEn_Mul::btnUnSelectClick);
    connect(btnModifPrg, &QPushButton::clicked, this, &TfmEn_Mul::btnModifPrgClick);
    middle->addWidget(lblTimeout);
    middle->addWidget(edtTimeout);
    middle->addStretch();
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(tvInputProgram, 1);
    layout->addLayout(middle);
    layout->addWidget(tvOut1Program, 1);
    return page;
}

QWidget *TfmEn_Mul::buildMonitor()
{
    auto *page = Named(new QWidget(pgcMul), "tabMonitor");
    edtCurPrgCount = Named(new QLineEdit(page), "edtCurPrgCount");
    edtCurStream = Named(new QLineEdit(page), "edtCurStream");
    edtMaxStream = Named(new QLineEdit(page), "edtMaxStream");
    TRateChart::Options options;
    options.colours = {QColor(Qt::yellow)};
    options.window = 25;
    options.emptyValue = -100;
    Chart1 = new TRateChart(options, page);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    auto *layout = new QVBoxLayout(page);
    for (QLineEdit *edit : {edtCurPrgCount, edtCurStream, edtMaxStream}) {
        edit->setReadOnly(true);
        layout->addWidget(edit);
    }
    layout->addWidget(Chart1, 1);
    return page;
}

// Brings the frame to its starting state and can run more than once, since the trees and boxes are
// emptied before they are filled. The trees must have been built here before programs can be
// listed, because every refresh hangs its rows under these channel nodes.
void TfmEn_Mul::Init()
{
    for (TfmEnParams *channel : fmEnParams)
        channel->Init();
    auto buildTree = [](QTreeWidget *tree, const QString &rootText) {
        // The data attached to the nodes is freed by walking the items, so this has to happen
        // before clear destroys them.
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            FreeNodeData(tree->topLevelItem(i));
        tree->clear();
        ProgramTreeNode *root = AddTreeChild(tree, nullptr, rootText, 0);
        for (int c = 1; c <= kEnMulInputChannels; ++c)
            AddTreeChild(tree, root, QStringLiteral("CH%1").arg(c), kEnMulChannelImage);
        root->setExpanded(true);
    };
    // Both trees get the same channel nodes, which lets SetRouting find a program's channel in
    // either tree by its number alone.
    buildTree(tvInputProgram, QStringLiteral("Input Program Information"));
    buildTree(tvOut1Program, QStringLiteral("Output"));
    fmNIT1->InitTexts();
    frPidFilter1->lblTitle->setText(QStringLiteral("PID Filter Table"));
    frPidFilter1->btnWritePidFilterTable->setText(QStringLiteral("Setting"));
    frPidFilter1->btnGetPidFilterTable->setText(QStringLiteral("Refresh"));
    Chart1->setTitle(QStringLiteral("Realtime Monitor"));
    enMulFill(cbIp_out_mode, kEnMulIpModes);
    enMulFill(cbAsi_out_channel, kEnMulAsiChannels);
    pgcMul->setCurrentIndex(0);
    pgcEnMul->setCurrentIndex(0);
    PageControl3->setCurrentIndex(0);
}

void TfmEn_Mul::SetDeviceIp(const QString &ip)
{
    // Cut to 16 characters; a dotted IPv4 address has at most 15, as in 255.255.255.255. Link.Ip
    // is kept the same because the reads that work on the link take their address from it.
    m_deviceIp = ip.left(16);
    Link.Ip = m_deviceIp;
}

// ---- Online, alarms -----------------------------------------------------------------------------

void TfmEn_Mul::DevOnline(const QString &ip, int)
{
    // Coming online does not change the lamps; they turn green only with the next alarm reply.
    if (ip == m_deviceIp)
        m_online = true;
}

void TfmEn_Mul::DevOffline(const QString &ip, int)
{
    if (ip != m_deviceIp)
        return;
    // Every lamp goes red for the unit that left. Clearing m_online makes the next monitor tick
    // show empty counters instead of asking the unit.
    paintLamps({true, true, true, true});
    m_online = false;
}

void TfmEn_Mul::paintLamps(const std::array<bool, kEnChannels> &red)
{
    for (int i = 0; i < kEnChannels; ++i)
        Lamps[std::size_t(i)]->setLamp(red[std::size_t(i)] ? LampColour::Red : LampColour::Green);
}

void TfmEn_Mul::ShowAlarms(const QByteArray &reply, const QString &ip)
{
    // A reply that came from another address leaves the lamps alone.
    if (ip == m_deviceIp)
        paintLamps(EncAlarmLamps(reply));
}

// ---- Get and Set --------------------------------------------------------------------------------

void TfmEn_Mul::FillFromGeneralBlock(const EncGeneralBlock &block)
{
    // Used for a read, for a loaded file and for clearing on a change of node. It fills the fields
    // only; m_generalBytes and the mark of the node are set by the caller, and must match what is
    // shown here.
    for (int i = 0; i < kEnChannels; ++i)
        fmEnParams[std::size_t(i)]->FillFromRecords(block.channels[std::size_t(i)], block.pictures[std::size_t(i)]);
    // The block counts in thousandths of a Mbps, so 38014 shows as 38.014. BuildBlocks turns the
    // text back with the same three places.
    edtbOutput_stream->setText(UnitsToDecimal(block.outputBitrate, 3));
    edtOrgNetworkId->setText(enMulHex4(block.orgNetworkId));
    edtStreamId->setText(enMulHex4(block.tsId));
    (block.nitInsert ? rbNitEnable : rbNitDisable)->setChecked(true);
    ServiceAddress->SetIP(block.serviceIp);
    OutAddress->SetIP(block.outputIp);
    edtIpOutPort->setText(QString::number(block.outputPort));
    // Whatever byte is not 0 shows as ticked. The exact byte is not lost, since the caller keeps
    // the raw block beside the fields.
    chkOutEnable->setChecked(block.ipOutEnable != 0);
    chkFilterNullPkt->setChecked(block.filterNullPkt != 0);
}

bool TfmEn_Mul::btnGetClick()
{
    // The variant and the three blocks each wait for their answer: one job with the progress form,
    // whose work holds only the address. What it read is shown only once the job is Done for the node
    // it began with; each part only from a reply that holds it whole (the controls are what Set sends).
    struct GetReads {
        // Set by the query itself. The number alone would not tell an answer from silence, and
        // silence must not switch the channels' options.
        bool variantRead = false;
        unsigned variant = 0;
        std::optional<EncGeneralBlock> general;
        QByteArray generalBytes;
        std::optional<std::array<bool, kEnChannels>> flags;
        std::optional<IpOutBlock> ipOut;
        QByteArray ipOutBytes;
    };
    const TDeviceJobResult<GetReads> read = RunDeviceJob<GetReads>(
        this, QStringLiteral("Reading the encoder blocks"), [ip = m_deviceIp, toPort = port()](TDeviceJobState &job) {
            GetReads got;
            // Each part is a step of its own so the progress form can count them: with four reads
            // the steps run from 0 of 4 to 3 of 4. The steps write into got by reference, which
            // holds because they run before it is returned.
            const std::vector<std::function<void()>> reads{
                [&] { got.variant = QueryHardwareVariant(ip, toPort, &got.variantRead); },
                [&] { got.general = ReadEncGeneralBlock(ip, toPort, &got.generalBytes); },
                [&] { got.flags = ReadEncAutoFlags(ip, toPort); },
                [&] { got.ipOut = ReadEncIpOutBlock(ip, toPort, &got.ipOutBytes); }};
            const int total = int(reads.size());
            // Cancel is looked at between two reads; one already under way runs to its answer or
            // its time-out.
            for (int i = 0; i < total && !job.Cancelled(); ++i) {
                job.Step(i, total);
                reads[std::size_t(i)]();
            }
            return got;
        });
    if (!read)
        return false; // the runner told how it ended; the page keeps what it showed
    // Acts only on an answered variant that differs from the known one, so repeated Gets leave the
    // channels' options alone.
    if (read->variantRead && read->variant != HardwareVariant) {
        HardwareVariant = std::uint16_t(read->variant);
        for (TfmEnParams *channel : fmEnParams)
            channel->EnableMpeg4Options();
    }
    if (read->general) {
        FillFromGeneralBlock(*read->general);
        // The raw reply is kept beside the fields: BuildBlocks compares the switches with it, and
        // Confirm hands it to the write as the bytes to write over.
        m_generalBytes = read->generalBytes;
        m_generalFrom->Filled({m_deviceIp, port(), {}});
    }
    if (const auto &flags = read->flags) {
        m_autoFrom->Filled(boundNode());
        for (int i = 0; i < kEnChannels; ++i) {
            QCheckBox *box = fmEnParams[std::size_t(i)]->autoCheck();
            // Signals are held back so that a value read does not look like a change made by hand.
            const QSignalBlocker quiet(box);
            box->setChecked((*flags)[std::size_t(i)]);
        }
    }
    if (const auto &ipOut = read->ipOut) {
        m_ipOutFrom->Filled(boundNode());
        m_ipOutBytes = read->ipOutBytes;
        for (int i = 0; i < kEnChannels; ++i) {
            TfmEnParams *channel = fmEnParams[std::size_t(i)];
            const IpOutRecord &r = ipOut->records[std::size_t(i)];
            // These two show without padding, 0x1F as 1F, unlike the general fields with their
            // four digits. Both forms convert back through enMulHex16.
            channel->originalNetworkId()->setText(QString::number(r.orgNetworkId, 16).toUpper());
            channel->transportStreamId()->setText(QString::number(r.tsId, 16).toUpper());
            channel->outAddress()->SetIP(r.ip);
            channel->outEnable()->setChecked(r.enable != 0);
            channel->ipOutPort()->setText(QString::number(r.port));
        }
        enMulSelect(cbIp_out_mode, ipOut->mode);
        enMulSelect(cbAsi_out_channel, ipOut->asiChannel);
        // Kept apart from the boxes, because a box without a matching item cannot give the number
        // back.
        m_ipOutModeRead = ipOut->mode;
        m_asiChannelRead = ipOut->asiChannel;
    }
    // True says only that the job ran to its end. A part that got no usable reply has left its
    // fields and its mark as they were.
    return true;
}

// Fills local blocks and copies them out at the very end, so on false the caller's two blocks are
// unchanged. Both blocks are always converted together: a bad text in an IP output field also
// stops a save, which uses only the general block.
bool TfmEn_Mul::BuildBlocks(EncGeneralBlock &general, IpOutBlock &ipOut)
{
    EncGeneralBlock g;
    for (int i = 0; i < kEnChannels; ++i) {
        QString error;
        if (!fmEnParams[std::size_t(i)]->BuildRecords(g.channels[std::size_t(i)], g.pictures[std::size_t(i)], &error)) {
            ShowMessageBox(this, QStringLiteral("Encode Channel%1: %2").arg(i + 1).arg(error),
                           QStringLiteral("Super Encoder"), QMessageBox::Ok, QMessageBox::Warning);
            return false;
        }
    }
    IpOutBlock o;
    // A switch or box left as the read showed it keeps the byte read (5 stays 5); the bytes no control
    // holds go back as read when the block is written over them.
    EncGeneralBlock gRead;
    gRead.decode(m_generalBytes);
    IpOutBlock oRead;
    oRead.decode(m_ipOutBytes);
    const auto asRead = [](bool on, std::uint8_t read) { return std::uint8_t(TwoStateValue(on, read != 0, read)); };
    const bool converted = GuardConversion(
        [&] {
            // Digits past the third place are dropped, so 38.0149 gives 38014. The result is held
            // in 64 bits and checked before the cast; the upper limit 4294967.295 is the largest
            // 32-bit number, 4294967295, in thousandths.
            const std::int64_t kbits = DecimalToUnits(edtbOutput_stream->text().trimmed(), 3, FinerDigits::Drop);
            if (kbits < 0 || kbits > std::numeric_limits<std::uint32_t>::max())
                throw ConversionError(
                    QStringLiteral("Output Bitrate: '%1' is not from 0 to 4294967.295 Mbps.").arg(edtbOutput_stream->text()));
            g.outputBitrate = std::uint32_t(kbits);
            g.orgNetworkId = enMulHex16(edtOrgNetworkId->text(), QStringLiteral("Original Network ID"));
            g.tsId = enMulHex16(edtStreamId->text(), QStringLiteral("TS ID"));
            g.nitInsert = asRead(rbNitEnable->isChecked(), gRead.nitInsert);
            g.serviceIp = ServiceAddress->GetIP();
            g.outputIp = OutAddress->GetIP();
            g.outputPort = enMulPort(edtIpOutPort->text(), QStringLiteral("Port"));
            g.ipOutEnable = asRead(chkOutEnable->isChecked(), gRead.ipOutEnable);
            g.filterNullPkt = asRead(chkFilterNullPkt->isChecked(), gRead.filterNullPkt);
            for (int i = 0; i < kEnChannels; ++i) {
                TfmEnParams *channel = fmEnParams[std::size_t(i)];
                // Named once for all conversions of this channel, so an error message says which
                // channel's tab to open.
                const QString where = QStringLiteral("Encode Channel%1").arg(i + 1);
                IpOutRecord &r = o.records[std::size_t(i)];
                r.orgNetworkId = enMulHex16(channel->originalNetworkId()->text(), where);
                r.tsId = enMulHex16(channel->transportStreamId()->text(), where);
                r.ip = channel->outAddress()->GetIP();
                r.port = enMulPort(channel->ipOutPort()->text(), where);
                r.enable = asRead(channel->outEnable()->isChecked(), oRead.records[std::size_t(i)].enable);
            }
            // An empty box sends the value read, 7 for example, while a chosen item sends its data
            // and not its row. Both fallbacks are the members btnGetClick fills.
            o.mode = cbIp_out_mode->currentIndex() < 0 ? m_ipOutModeRead
                                                       : std::uint8_t(cbIp_out_mode->currentData().toInt());
            o.asiChannel = cbAsi_out_channel->currentIndex() < 0
                               ? m_asiChannelRead
                               : std::uint8_t(cbAsi_out_channel->currentData().toInt());
        },
        this);
    if (!converted)
        return false;
    general = g;
    ipOut = o;
    return true;
}

// Both marks are required because the two blocks go out as one action: a Get that brought only the
// general block is not enough for it.
void TfmEn_Mul::btnSetClick()
{
    // Both blocks go back only as read from this node; every field is checked before the first
    // datagram.
    if (!GuardConversion(
            [this] { RequireFilled({m_generalFrom, m_ipOutFrom}, boundNode(), btnSet, QStringLiteral("Encoder Part")); },
            this))
        return;
    EncGeneralBlock general;
    IpOutBlock ipOut;
    if (!BuildBlocks(general, ipOut))
        return;
    // The IP output block goes only once the unit answered the general block, each waiting for its
    // answer: a job with the progress form and Cancel, whose steps hold only copies.
    const QString ip = m_deviceIp;
    const int toPort = port();
    // Copies of what the last Get or Load left. A Set does not replace m_generalBytes or
    // m_ipOutBytes; the next read does.
    const QByteArray generalRead = m_generalBytes;
    const QByteArray ipOutRead = m_ipOutBytes;
    RunWritesInTurnJobAndTell(
        this, QStringLiteral("Writing the encoder blocks"), {ip, toPort, QString(), QStringLiteral("part of the blocks")},
        {{QStringLiteral("general block"),
          [ip, toPort, general, generalRead] { return WriteEncGeneralBlock(ip, toPort, general, generalRead); }},
         {QStringLiteral("IP output block"),
          [ip, toPort, ipOut, ipOutRead] { return WriteEncIpOutBlock(ip, toPort, ipOut, ipOutRead); }}},
        QStringLiteral("Encoder Part"));
}

// Runs on a click of any channel's Auto box, after Qt has already changed the box. The write
// carries the flags of all channels, not just the one clicked.
void TfmEn_Mul::autoClicked()
{
    // The four flags go out together: the other channels' only as read from this node.
    if (!GuardConversion([this] { RequireFilled({m_autoFrom}, boundNode(), this, QStringLiteral("Encoder Part")); },
                         this)) {
        // The click has already flipped the box, so a refusal flips it back: an empty box clicked
        // became ticked and is emptied again. The blocker keeps this from passing as another
        // change.
        if (auto *box = qobject_cast<QCheckBox *>(sender())) {
            const QSignalBlocker quiet(box);
            box->setChecked(!box->isChecked());
        }
        return;
    }
    std::array<bool, kEnChannels> flags{};
    // The clicked box already holds its new state here; the others still hold what the last read
    // or an earlier click gave them.
    for (int i = 0; i < kEnChannels; ++i)
        flags[std::size_t(i)] = fmEnParams[std::size_t(i)]->autoCheck()->isChecked();
    // The write waits for its answer for seconds: a job that writes, on copies; after a Cancel the
    // flags are not read back (the runner says the unit may hold them).
    const QString ip = m_deviceIp;
    const int toPort = port();
    const TDeviceJobResult<bool> written = RunDeviceJob<bool>(
        this, QStringLiteral("Writing the Auto flags"),
        TJobWrites{ip, toPort, QStringLiteral("Auto"), QStringLiteral("the new Auto flags")},
        [ip, toPort, flags](TDeviceJobState &) {
            // The job reports only that it ran. Whether the unit took the flags is seen from the
            // Get that follows.
            WriteEncAutoFlags(ip, toPort, flags);
            return true;
        });
    if (!written)
        return;
    // The boxes end up showing what the unit holds, not what was asked of it. This is a full Get,
    // so fields edited but not yet confirmed are replaced as well.
    btnGet->click();
}

// ---- NIT ----------------------------------------------------------------------------------------

void TfmEn_Mul::sendNit()
{
    const QByteArray packets = fmNIT1->BuildNitPackets();
    if (packets.isEmpty())
        return; // the frame has said why
    // The two leading bytes, then the packets, then the zero trailer. The size check comes after
    // joining, so it covers all three.
    const QByteArray datagram = QByteArray("\x47\x04", 2) + packets + QByteArray(kEnMulNitTrailer, '\0');
    if (datagram.size() > kEnMulNitBuffer) {
        ShowMessageBox(this,
                       QStringLiteral("The NIT is too long to be sent: %1 bytes, at most %2.")
                           .arg(datagram.size())
                           .arg(kEnMulNitBuffer),
                       QStringLiteral("Super Encoder"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    // Receives the reply, which is not examined afterwards. The exchange runs right here instead
    // of as a job, with a wait of at most 500 ms.
    std::vector<std::uint8_t> reply(kEnMulNitBuffer, 0);
    SendRequestEx(m_deviceIp, port(), enMulFrameBytes(datagram), reply, kEnMulNitTimeoutMs);
}

// ---- Monitor ------------------------------------------------------------------------------------

int TfmEn_Mul::MaxRate()
{
    return g_enMulMaxRate;
}

void TfmEn_Mul::ResetMaxRateForTest()
{
    g_enMulMaxRate = 0;
}

void TfmEn_Mul::pageChanged()
{
    // The curve starts afresh at every change of page, while the maximum carries on. Leaving the
    // monitor page stops the poll, so the counters are asked for only while that page is current.
    Chart1->Reset();
    if (pgcMul->currentWidget() == tabMonitor)
        Timer1->start();
    else
        Timer1->stop();
}

void TfmEn_Mul::Timer1Timer()
{
    if (!m_online) {
        // The maximum is zeroed first because ShowCounters compares with it: the other way round,
        // the fields would still show the old maximum for this tick.
        g_enMulMaxRate = 0;
        ShowCounters({});
        return;
    }
    // Copies for the worker, which touches no widget or member of the frame; only the second
    // function, given the result, shows it.
    const QString toIp = m_deviceIp;
    const int toPort = port();
    PollOffGuiThread<EncCounters>(
        this, m_pollBusy, [toIp, toPort] { return ReadEncCounters(toIp, toPort); },
        [this](const EncCounters &counters) { ShowCounters(counters); });
}

void TfmEn_Mul::ShowCounters(const EncCounters &counters)
{
    // The maximum is raised before the texts are made, so a new peak shows in both fields at once.
    // It belongs to the program and not to one frame, so frames of the same kind share it.
    g_enMulMaxRate = std::max(g_enMulMaxRate, counters.rate);
    edtCurPrgCount->setText(QString::asprintf(" Current Program Count: %d", counters.programs));
    // The rate is in thousandths of a Mbps: 38014 shows as 38.014.
    edtCurStream->setText(QString::asprintf(" Current Bitrate: %4.3fMbps", counters.rate * 0.001));
    edtMaxStream->setText(QString::asprintf(" Max Bitrate: %4.3fMbps", g_enMulMaxRate * 0.001));
    // A division of whole numbers, so the curve moves in steps of 1 Mbps: 38999 is plotted as 38.
    Chart1->AddSample({double(counters.rate / 1000)});
}

// ---- Program multiplexing -----------------------------------------------------------------------

int TfmEn_Mul::inputTimeoutMs()
{
    bool ok = false;
    const int seconds = edtTimeout->text().trimmed().toInt(&ok);
    // The upper bound keeps the product in an int: 2147483 seconds gives 2147483000 ms, while
    // 2147484 would overflow. Zero is allowed. A refused text is told here and returned as -1, so
    // callers only test for a negative value and stop.
    if (!ok || seconds < 0 || seconds > std::numeric_limits<int>::max() / 1000) {
        ShowMessageBox(this, QStringLiteral("'%1' is not a time-out in seconds.").arg(edtTimeout->text()),
                       QStringLiteral("Super Encoder"), QMessageBox::Ok, QMessageBox::Warning);
        return -1;
    }
    return seconds * 1000;
}

void TfmEn_Mul::RefreshInputChannel(QTreeWidgetItem *node)
{
    // Only channel rows of the input tree count here; the root, a program row or a node of the
    // output tree does nothing.
    if (!IsChNode(node) || node->treeWidget() != tvInputProgram)
        return;
    const int timeoutMs = inputTimeoutMs();
    if (timeoutMs < 0)
        return;
    const int channel = ChNodeNumber(node);
    // The table may take the typed time-out (minutes): a device job on copies, taken only once it is
    // Done for the unit it began with. A Cancel, a channel that does not answer, or a table not read
    // whole keeps the channel's rows.
    struct Read
    {
        // Three outcomes: no value when the channel did not answer, None for a table read whole,
        // and any other fault for an answer that cannot be used.
        std::optional<PrgTableFault> fault;
        TPrgInfoList list;
    };
    const TDeviceJobResult<std::shared_ptr<Read>> read = RunDeviceJob<std::shared_ptr<Read>>(
        this, QStringLiteral("Reading the input programs of CH%1").arg(channel),
        [ip = m_deviceIp, port = port(), channel, timeoutMs](TDeviceJobState &) {
            // The result is handed over as a pointer, so the large program list is neither kept on
            // the worker's stack nor copied on the way back.
            auto got = std::make_shared<Read>();
            got->fault = ReadEncInputList(ip, port, channel, timeoutMs, got->list);
            return got;
        });
    // The node is looked up again by its number: the tree may have been rebuilt while the job was
    // waiting, and the old pointer would then be dangling.
    if (!read || !(node = ChNodeByNumber(tvInputProgram, channel)))
        return;
    const std::optional<PrgTableFault> &fault = (*read)->fault;
    const TPrgInfoList *list = &(*read)->list;
    // An empty optional also differs from None, so silence ends here too. Only an answered but
    // unusable table is told by this block.
    if (fault != PrgTableFault::None) {
        if (fault) {
            TPrgTablesNotTaken notTaken = tablesNotTaken(btnRefreshInput->text(), QStringLiteral("input programs"));
            notTaken.add(channel, *fault);
            notTaken.tell();
        }
        return;
    }
    // The old rows go only now, when a whole list is in hand to replace them.
    ClearNodeChildren(node);
    ListChannelProgramsAll(*list, node, channel);
    node->setExpanded(true);
}

// Gives a collector for one action: callers add the outcome of each channel and tell once at the
// end, so several bad tables make one report under the name of the button pressed.
TPrgTablesNotTaken TfmEn_Mul::tablesNotTaken(const QString &action, const QString &what) const
{
    return TPrgTablesNotTaken({m_deviceIp, port(), QStringLiteral("Program Control"), action}, what);
}

// Records how a channel's output read went and says whether its list may be shown. Without an
// answer nothing is recorded and an earlier mark stands. An answer is recorded either way, but
// only a whole table counts as a read that Modify Program can build on.
bool TfmEn_Mul::takeOutputRead(int channel, const std::optional<PrgTableFault> &fault, TPrgTablesNotTaken &notTaken)
{
    if (!fault)
        return false;
    m_outputReads.Take(boundNode(), channel, *fault == PrgTableFault::None);
    notTaken.add(channel, *fault);
    return *fault == PrgTableFault::None;
}

void TfmEn_Mul::RefreshInputTree()
{
    if (!tvInputProgram->topLevelItem(0))
        return;
    const int timeoutMs = inputTimeoutMs();
    if (timeoutMs < 0)
        return;
    // The outputs are not asked for, so showTrees returns before it would need the second action
    // name.
    if (const std::optional<TreeReads> read = readTreesAsJob(timeoutMs, false))
        showTrees(*read, btnRefreshInput->text(), QString());
}

void TfmEn_Mul::btnRefreshOutClick()
{
    if (!tvOut1Program->topLevelItem(0))
        return;
    // A negative time-out makes readTreesAsJob leave the input tree out, which is how this button
    // reads the outputs alone. The typed time-out is not looked at.
    if (const std::optional<TreeReads> read = readTreesAsJob(-1, true))
        showTrees(*read, QString(), btnRefreshOut->text());
}

void TfmEn_Mul::RefreshTrees()
{
    // A time-out that does not convert is told, and the output tree is still read.
    const int timeoutMs = tvInputProgram->topLevelItem(0) ? inputTimeoutMs() : -1;
    // A time-out of -1 reaches this call as well and simply drops the inputs from the job.
    if (const std::optional<TreeReads> read = readTreesAsJob(timeoutMs, true))
        showTrees(*read, btnRefreshInput->text(), btnRefreshOut->text());
}

// Switches one program of a channel on or off and brings both trees in line with it. The node may
// come from either tree: Select hands over an input row, Cancel an output row. True means the
// unit's table was written, even when reading the output list back failed.
bool TfmEn_Mul::SetRouting(QTreeWidgetItem *programNode, bool on)
{
    if (!IsPrgNode(programNode))
        return false;
    // Channel and program index are taken from the node now, because refreshing the output rows
    // further down may remove it. The nodes count channels from 1 and the table from 0, so CH3
    // goes out as 2.
    const int channel = ChNodeNumber(programNode->parent());
    const int index = PrgNodeData(programNode);
    // A table that could not be read is not written, and nothing shows a change that did not happen.
    if (!SetPrgOnOff(m_deviceIp, port(), channel - 1, index, on))
        return false;
    // Found by channel and index rather than through programNode, which on a cancel is a row of
    // the other tree. If the inputs were never listed there is no such row and no icon to change.
    if (ProgramTreeNode *input = ProgramTreeNode::from(PrgNodeAt(tvInputProgram, channel, index)))
        input->setImage(on ? kImageRouted : kImageNotRouted);
    QTreeWidgetItem *output = ChNodeByNumber(tvOut1Program, channel);
    TPrgTablesNotTaken notTaken =
        tablesNotTaken((on ? btnSelectPrg : btnUnSelect)->text(), QStringLiteral("output programs"));
    auto list = std::make_unique<TPrgInfoList>();
    // The 1 makes this the read upon which the unit applies a changed table, as in LoadConfigFile;
    // plain reads of the list pass 0. The rows are redrawn only from a list read whole.
    if (takeOutputRead(channel, ReadEncOutputList(Link, port(), channel, 1, *list), notTaken))
        RefreshChannelProgramsRouted(*list, output, channel);
    notTaken.tell();
    if (output)
        output->setExpanded(true);
    return true;
}

void TfmEn_Mul::btnSelectPrgClick()
{
    QTreeWidgetItem *node = tvInputProgram->currentItem();
    if (!IsPrgNode(node))
        return;
    QTreeWidgetItem *parent = node->parent();
    // Once the program is routed the next row becomes current, so repeated clicks walk down the
    // channel. On the last row the selection stays. The input rows survive SetRouting, which
    // changes only their icon, so parent stays usable.
    const int position = parent->indexOfChild(node);
    if (SetRouting(node, true))
        if (QTreeWidgetItem *next = parent->child(position + 1))
            tvInputProgram->setCurrentItem(next);
}

void TfmEn_Mul::btnUnSelectClick()
{
    QTreeWidgetItem *node = tvOut1Program->currentItem();
    if (!IsPrgNode(node))
        return;
    QTreeWidgetItem *parent = node->parent();
    const int position = parent->indexOfChild(node);
    // The row to land on is the one below, or the one above when the last is cancelled: of
    // programs 4, 7 and 9, cancelling 7 goes to 9 and cancelling 9 goes to 7.
    QTreeWidgetItem *neighbour = parent->child(position + 1);
    if (!neighbour && position > 0)
        neighbour = parent->child(position - 1);
    // Remembered as a program index, since the refresh inside SetRouting can replace the rows and
    // leave the pointer dangling. A lone row has no neighbour and gives -1, which ends the handler
    // after the cancel.
    const int neighbourIndex = neighbour ? PrgNodeData(neighbour) : -1;
    const int channel = ChNodeNumber(parent);
    if (!SetRouting(node, false) || neighbourIndex < 0)
        return;
    // Looked up again for the same reason. If the neighbour is no longer listed, the selection is
    // left as the refresh made it.
    QTreeWidgetItem *channelNode = ChNodeByNumber(tvOut1Program, channel);
    for (int i = 0; channelNode && i < channelNode->childCount(); ++i) {
        if (PrgNodeData(channelNode->child(i)) == neighbourIndex) {
            tvOut1Program->setCurrentItem(channelNode->child(i));
            break;
        }
    }
}

void TfmEn_Mul::btnModifPrgClick()
{
    QTreeWidgetItem *node = tvOut1Program->currentItem();
    if (!IsPrgNode(node))
        return;
    QTreeWidgetItem *parent = node->parent();
    const int channel = ChNodeNumber(parent);
    const int index = PrgNodeData(node);
    // The index picks an element of a fixed array just below, so one outside it must end here.
    if (index < 0 || index >= TPrgInfoList::kMaxPrograms)
        return;
    // The record starts from the program as the channel's last whole read of this node gave it.
    if (!GuardConversion(
            [&] {
                RequireFilled({m_outputReads.item(channel)}, {m_deviceIp, port(), TKeptChannels::Part(channel)},
                              btnModifPrg, QStringLiteral("Program Control"));
            },
            this))
        return;
    TPrgInfo record = Link.output(channel).prg[std::size_t(index)];
    // ProgramDialog can supply the dialog from outside. Otherwise the frame makes its own on first
    // use and keeps it, which is why every field is filled anew before each showing.
    TfrmPrgEditing *dialog = ProgramDialog ? ProgramDialog() : nullptr;
    if (!dialog) {
        if (!m_ownProgramDialog)
            m_ownProgramDialog = std::make_unique<TfrmPrgEditing>(this);
        dialog = m_ownProgramDialog.get();
    }
    auto hex = [](unsigned v) { return QString::number(v, 16).toUpper(); };
    dialog->edtPcr_Pid->setText(hex(record.pcrPid));
    dialog->edtPmtPid->setText(hex(record.pmtPid));
    dialog->edtPrgName->setText(DecodeDeviceText(record.nameText()));
    dialog->edtPrgNum->setText(hex(record.programNumber));
    // The count comes from the unit's table and may exceed the array, so it is capped. The same
    // number limits the loop that reads the fields back.
    const int streams = std::min<int>(record.esCount, TPrgInfo::kMaxStreams);
    dialog->sgPids->clearContents();
    dialog->sgPids->setColumnCount(2);
    dialog->sgPids->setRowCount(streams);
    for (int s = 0; s < streams; ++s) {
        const int type = record.esTypes[std::size_t(s)];
        QString kind;
        switch (type) {
        case 1:
        case 2: kind = QStringLiteral("VideoPid"); break;
        case 3:
        case 4: kind = QStringLiteral("AudioPid"); break;
        case 5: kind = QStringLiteral("private sections"); break;
        case 6: kind = QStringLiteral("pes private"); break;
        // Types without a name of their own show as two hex digits: 27 gives type:0x1B.
        default: kind = QString::asprintf("type:0x%2.2X", unsigned(type)); break;
        }
        dialog->sgPids->setItem(s, 0, new QTableWidgetItem(kind));
        dialog->sgPids->setItem(s, 1, new QTableWidgetItem(hex(record.esPids[std::size_t(s)])));
    }
    // 1 is QDialog::Accepted; leaving the dialog in another way changes nothing.
    if (dialog->exec() != 1)
        return;
    // Every field is read before the record changes.
    TPrgInfo edited = record;
    const bool converted = GuardConversion(
        [&] {
            // The limit is passed in because the fields differ: a PID has 13 bits, up to 0x1FFF,
            // and a program number 16. A throw leaves the whole edit unsent, since edited is a
            // local copy.
            auto pid = [](const QString &text, unsigned maximum) {
                const int value = HexTextToInt(text);
                if (value < 0 || unsigned(value) > maximum)
                    throw ConversionError(QStringLiteral("'%1' is past 0x%2.").arg(text).arg(maximum, 0, 16));
                return unsigned(value);
            };
            edited.pcrPid = quint16(pid(dialog->edtPcr_Pid->text(), 0x1FFF));
            edited.pmtPid = quint16(pid(dialog->edtPmtPid->text(), 0x1FFF));
            edited.programNumber = pid(dialog->edtPrgNum->text(), 0xFFFF);
            // Only the PIDs are read back. The kinds in the first column are there to be seen, and
            // a change to them has no effect.
            for (int s = 0; s < streams; ++s) {
                const QTableWidgetItem *cell = dialog->sgPids->item(s, 1);
                edited.esPids[std::size_t(s)] = quint16(pid(cell ? cell->text() : QString(), 0x1FFF));
            }
            // The name field holds 32 bytes: a longer name is cut, as it always was.
            const DeviceTextBytes name = EncodeDeviceText(dialog->edtPrgName->text(), 32);
            if (!name.ok())
                throw ConversionError(name.error);
            edited.setName(name.bytes);
        },
        this);
    if (!converted)
        return;
    // A record the unit did not echo changes nothing the tree shows.
    if (!SendEncPrgRecord(m_deviceIp, port(), edited))
        return;
    TPrgTablesNotTaken notTaken = tablesNotTaken(btnModifPrg->text(), QStringLiteral("output programs"));
    // The rows are redrawn from a list read back from the unit, not from the edited record, so the
    // tree shows what the unit now holds.
    auto list = std::make_unique<TPrgInfoList>();
    if (takeOutputRead(channel, ReadEncOutputList(Link, port(), int(edited.channel), 0, *list), notTaken))
        RefreshChannelProgramsRouted(*list, parent, channel);
    notTaken.tell();
    parent->setExpanded(true);
}

// ---- Configuration file -------------------------------------------------------------------------

std::optional<bool> TfmEn_Mul::runTransferVariant(bool save, const QString &fileName)
{
    // The hardware variant 256 keeps its configuration with the device's own backup transfer; the
    // question and the transfer wait on the unit, so both run as one job.
    struct Variant {
        // The first flag says that the unit is of this variant, the second that its transfer
        // succeeded. They are kept apart so that a failed transfer ends as false and does not fall
        // through to the ordinary file.
        bool transfer = false;
        bool done = false;
    };
    const QString ip = m_deviceIp;
    const int toPort = port();
    auto work = [ip, toPort, save, fileName](TDeviceJobState &job) {
        Variant out;
        bool ok = false;
        // The query must stand left of ok, because it is the call that sets it. A unit that does
        // not answer counts as an ordinary one, and the caller goes on with its own file format.
        out.transfer = QueryHardwareVariant(ip, toPort, &ok) == kEnMulTransferVariant && ok;
        if (out.transfer && !job.Cancelled())
            out.done = TransferConfigFile(save, fileName, ip, toPort);
        return out;
    };
    // Only the load is declared as a job that writes, since a save changes nothing in the unit.
    // Just one branch runs, so work is moved once.
    const std::optional<Variant> variant =
        save ? RunDeviceJob<Variant>(this, ConfigTransferCaption(save), std::move(work))
             : RunDeviceJob<Variant>(this, ConfigTransferCaption(save),
                                     TJobWrites{ip, toPort, QString(), QStringLiteral("part of the file")}, std::move(work));
    if (!variant)
        return false; // the runner told how the job ended
    if (variant->transfer)
        return variant->done;
    // No value tells the caller to carry on by itself; true or false means that everything is
    // already done or has already been told.
    return std::nullopt;
}

bool TfmEn_Mul::SaveConfigFile(const QString &fileName)
{
    if (const std::optional<bool> transferred = runTransferVariant(true, fileName))
        return *transferred;
    // Gathers the general fields, the output lists, the on/off table and the pass-through tables,
    // and notes each part that could not be read. The file is written only when that list of gaps
    // is empty.
    auto file = std::make_unique<SuperEncoderFile>();
    IpOutBlock unused;
    // The general block is built from the fields as they stand, edits not yet confirmed included.
    // The IP output block is only a by-product of the call and does not go into the file.
    if (!BuildBlocks(file->general, unused))
        return false;
    // Only what was read goes into the file: a part stored empty would be written back by a Load.
    QStringList unread;
    if (!m_generalFrom->IsFilledFor({m_deviceIp, port(), {}}))
        unread << QStringLiteral("the general parameters (Get)");
    // The lists, the on/off table and the pass-through lists: one read each, as a job on a copy of
    // the link; the link takes what was read once the job is over.
    struct Reads {
        SuperEncoderLink link;
        std::array<TPrgInfoList, kEnMulPrgChannels> lists{};
        std::vector<int> unreadLists;
        std::array<std::optional<PrgTableFault>, kEnMulPrgChannels> listFaults{};
        std::optional<EncOnOffTable> onOff;
        std::vector<bool> answered;
    };
    const int toPort = port();
    // Held on the heap: the lists are far too large for a worker's stack.
    auto kept = std::make_shared<Reads>();
    kept->link = Link;
    const std::optional<std::shared_ptr<Reads>> reads = RunDeviceJob<std::shared_ptr<Reads>>(
        this, QStringLiteral("Reading the configuration"), [kept, toPort](TDeviceJobState &job) {
            Reads &out = *kept;
            // One step for each channel's list, then one for the on/off table and one for all
            // pass-through tables together.
            const int total = kEnMulPrgChannels + 2;
            for (int c = 1; c <= kEnMulPrgChannels && !job.Cancelled(); ++c) {
                job.Step(c - 1, total);
                // Only a list read whole goes into the file.
                out.listFaults[std::size_t(c - 1)] = ReadEncOutputList(out.link, toPort, c, 0, out.lists[std::size_t(c - 1)]);
                // Silence differs from None as well, so a channel that did not answer is counted
                // as unread along with one whose table was not whole.
                if (out.listFaults[std::size_t(c - 1)] != PrgTableFault::None)
                    out.unreadLists.push_back(c);
            }
            job.Step(kEnMulPrgChannels, total);
            out.onOff = ReadPrgOnOffTable(out.link.Ip, toPort);
            job.Step(kEnMulPrgChannels + 1, total);
            ReadEncPidPassTables(out.link, toPort, &out.answered);
            return kept;
        });
    if (!reads)
        return false; // the runner told how the job ended
    const Reads &read = **reads;
    // Link takes the lists here, just before the loop marks the channels: Modify Program reads
    // Link.output as soon as a channel is marked, so both must come from the same read. This holds
    // even if the save is refused below.
    Link.OutputLists = read.link.OutputLists;
    TPrgTablesNotTaken notTaken = tablesNotTaken(QStringLiteral("Local Save"), QStringLiteral("output programs"));
    for (int c = 1; c <= kEnMulPrgChannels; ++c)
        takeOutputRead(c, read.listFaults[std::size_t(c - 1)], notTaken);
    notTaken.tell();
    Link.PassTables = read.link.PassTables;
    std::copy(read.lists.begin(), read.lists.end(), file->lists.begin());
    if (!read.unreadLists.empty())
        unread << QStringLiteral("the output programs of channel %1").arg(ChannelNumbersText(read.unreadLists));
    if (read.onOff)
        file->onOff = *read.onOff;
    else
        unread << QStringLiteral("the program on/off table");
    std::vector<int> silent;
    // answered can be shorter than the number of channels; a channel without an entry counts as
    // silent.
    for (int c = 1; c <= kEnMulPrgChannels; ++c)
        if (std::size_t(c) > read.answered.size() || !read.answered[std::size_t(c - 1)])
            silent.push_back(c);
    if (!silent.empty())
        unread << QStringLiteral("the PID pass-through list of channel %1").arg(ChannelNumbersText(silent));
    // All gaps are told in one message, and the file on disk has not been touched yet.
    if (!unread.isEmpty()) {
        ShowMessageBox(this, NotSavedText(QStringLiteral("configuration"), unread), QStringLiteral("Super Encoder"),
                       QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    file->pass = Link.PassTables;
    // Written whole to a temporary file and renamed: a failed save keeps the old file.
    QSaveFile out(fileName);
    // The three steps run in this order and stop at the first failure. A short write never reaches
    // commit, and a QSaveFile that is not committed drops its temporary file.
    if (!out.open(QIODevice::WriteOnly) || out.write(EncodeSuperEncoderFile(*file)) != kEnConfigFileSize
        || !out.commit()) {
        ShowMessageBox(this, QStringLiteral("The file %1 could not be written.").arg(fileName),
                       QStringLiteral("Super Encoder"), QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    return true;
}

bool TfmEn_Mul::LoadConfigFile(const QString &fileName)
{
    if (const std::optional<bool> transferred = runTransferVariant(false, fileName))
        return *transferred;
    QFile in(fileName);
    QString error;
    std::unique_ptr<SuperEncoderFile> file;
    // The read asks for one byte more than a proper file has, so a longer file can be told from
    // one of the right size without loading all of it.
    if (!in.open(QIODevice::ReadOnly))
        error = QStringLiteral("The file %1 could not be read.").arg(fileName);
    else
        file = DecodeSuperEncoderFile(in.read(kEnConfigFileSize + 1), &error);
    // A file that fails is refused before anything is sent.
    if (!file) {
        ShowMessageBox(this, error, QStringLiteral("Super Encoder"), QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    // Converted before the page changes: a bad time-out ends the load with the old fields still in
    // place.
    const int timeoutMs = inputTimeoutMs();
    if (timeoutMs < 0)
        return false;
    FillFromGeneralBlock(file->general);
    // The bytes kept are now those of the file, so the switches in BuildBlocks are compared with
    // the file's values and not with what the node last gave.
    m_generalBytes = file->general.encode();
    m_generalFrom->FilledFromFile();
    // The file's general block goes out; the IP output block only as read from this node.
    EncGeneralBlock general;
    IpOutBlock ipOut;
    // False does not end the load: the tables and records still go, only without the general and
    // the IP output block.
    const bool blocks = BuildBlocks(general, ipOut);
    const bool ipOutRead = m_ipOutFrom->IsFilledFor(boundNode());
    const QByteArray generalBytes = m_generalBytes;
    const QByteArray ipOutBytes = m_ipOutBytes;
    // Every datagram of the load waits on the unit: one job, which a Cancel stops before its next
    // datagram. It works on a copy of the link; the link takes the file's lists once the whole load
    // went. The writes go in turn and stop at the first the unit does not echo.
    struct Loaded
    {
        std::shared_ptr<SuperEncoderLink> link;
        TWritesInTurn turn;
    };
    const int toPort = port();
    // The job works on this copy, so the frame's own link is unchanged if the load stops halfway.
    // It is shared because the result hands it back.
    auto kept = std::make_shared<SuperEncoderLink>(Link);
    const TJobWrites loading{m_deviceIp, toPort, QString(), QStringLiteral("part of the file")};
    const std::optional<Loaded> sent = RunDeviceJob<Loaded>(
        this, QStringLiteral("Sending the configuration file"), loading,
        [kept, toPort, timeoutMs, loaded = std::shared_ptr<const SuperEncoderFile>(std::move(file)), blocks, general,
         ipOut, ipOutRead, generalBytes, ipOutBytes](TDeviceJobState &job) {
            SuperEncoderLink &link = *kept;
            link.PassTables = loaded->pass;
            // The total is the input read, the on/off table, every record, one pass-through table
            // for each channel and two blocks; 10 records thus make 14 steps plus the channels.
            // Both blocks are counted even if they are left out, so the display may end short of
            // the total.
            int records = 0;
            // The count is capped at the size of the array, here and where the records are queued,
            // so that the two agree.
            for (const TPrgInfoList &list : loaded->lists)
                records += int(std::min<std::uint32_t>(list.count, TPrgInfoList::kMaxPrograms));
            // The input list read, then every write.
            const int total = 1 + 1 + records + kEnMulPrgChannels + 2;
            int done = 0;
            // Moves the progress on and then says whether to continue. It is called right before
            // each datagram, which makes that the point where a Cancel takes effect.
            auto step = [&] {
                job.Step(done++, total);
                return !job.Cancelled();
            };
            Loaded out{kept, {}};
            // A Cancel this early ends the job before anything was sent.
            if (!step()) {
                out.turn.cancelled = true;
                return out;
            }
            // Only a place for lists that nobody looks at: this read and the ones that apply the
            // table are made for their effect on the unit.
            auto scratch = std::make_unique<TPrgInfoList>();
            ReadEncInputList(link.Ip, toPort, kEnMulInputChannels, timeoutMs, *scratch); // the device wants it read
            // The writes go in turn, each only once the unit answered the one before: the load
            // stops at the first it does not answer (or at a Cancel) and says what went.
            TWriteSteps steps;
            // Wraps each send so that the step is counted first and a Cancel skips the send. The
            // step function is captured by reference, which holds because WriteInTurn runs the
            // queue before this job returns.
            const auto add = [&](const QString &name, std::function<bool()> send) {
                steps.push_back({name, [&step, send = std::move(send)] { return step() && send(); }});
            };
            // Nothing is sent at this point: this and the following calls only queue steps, in the
            // order the unit is to receive them.
            add(QStringLiteral("program on/off table"), [&] {
                if (!WritePrgOnOffTable(link.Ip, toPort, loaded->onOff))
                    return false;
                // The device applies the table once it is asked for an output list it routes to.
                for (const char routed : {char(1), char(2)}) {
                    // For each of the two values, the first channel with that value among its
                    // first 32 bytes is read, and the break ends the search. If channel 3 is the
                    // first to hold a 1 and channel 1 the first to hold a 2, the reads go to 3 and
                    // then to 1. A value found nowhere causes no read.
                    for (int c = 1; c <= kEnMulPrgChannels; ++c) {
                        if (loaded->onOff.bytes.mid((c - 1) * kEnMulPrgPerChannel, kEnMulRoutedScan).contains(routed)) {
                            // The table went; a read that applies it and goes unanswered is told,
                            // naming it (its list is not used).
                            if (!ReadEncOutputList(link, toPort, c, 1, *scratch))
                                ReportExchangeFailure({link.Ip, toPort, QString(), QString(), ExchangeFailureKind::NoReply,
                                                       QString(), QStringLiteral("output list of channel %1").arg(c)});
                            break;
                        }
                    }
                }
                // The step counts as done once the table was written; an apply read without an
                // answer has been reported but does not stop the load.
                return true;
            });
            // One step for each record, so a failure can be named by program and channel, both
            // counted from 1. The steps refer to records inside loaded, which the job's function
            // keeps alive until they have run.
            for (int c = 1; c <= kEnMulPrgChannels; ++c) {
                const TPrgInfoList &list = loaded->lists[std::size_t(c - 1)];
                for (std::uint32_t i = 0; i < std::min<std::uint32_t>(list.count, TPrgInfoList::kMaxPrograms); ++i)
                    add(QStringLiteral("program %1 of channel %2").arg(i + 1).arg(c),
                        [&link, toPort, &record = list.prg[i]] { return SendEncPrgRecord(link.Ip, toPort, record); });
            }
            // Made from the job's link, whose pass-through tables were replaced with the file's at
            // the start of the job.
            for (TWriteStep &table : EncPidPassTableSteps(link, toPort))
                add(table.name, std::move(table.send));
            if (blocks) {
                add(QStringLiteral("general block"), [&] { return WriteEncGeneralBlock(link.Ip, toPort, general, generalBytes); });
                if (ipOutRead)
                    add(QStringLiteral("IP output block"), [&] { return WriteEncIpOutBlock(link.Ip, toPort, ipOut, ipOutBytes); });
            }
            // Everything queued above is sent here, one after the other.
            out.turn = WriteInTurn(steps);
            return out;
        });
    if (!sent)
        return false; // the runner told how the job ended (a cancelled one gives nothing back)
    // The unit may hold part of the file now. Link stays as it was before the load, and the
    // message names how far the writes went.
    if (!sent->turn.complete()) {
        TellWritesInTurn(sent->turn, m_deviceIp, toPort, QStringLiteral("Super Encoder"), QStringLiteral("Local Load"));
        return false;
    }
    Link = *sent->link;
    // The reads after the writes are one request: a Cancel of the trees' read reads no tables.
    RunStepsAsOneRequest({[this, timeoutMs] { refreshTreesAsJob(timeoutMs); },
                          [this] { btnGetTransparentTransmitTable->click(); }});
    return true;
}

void TfmEn_Mul::refreshTreesAsJob(int timeoutMs)
{
    if (const std::optional<TreeReads> read = readTreesAsJob(timeoutMs, true))
        showTrees(*read, QStringLiteral("Local Load"), QStringLiteral("Local Load"));
}

std::optional<TfmEn_Mul::TreeReads> TfmEn_Mul::readTreesAsJob(int inputTimeoutMs, bool outputs)
{
    // A tree is left out by a negative time-out, by outputs being false, or when it has no root
    // yet. The null pointer then becomes the asked flag, which tells showTrees to leave that tree
    // alone.
    QTreeWidgetItem *inputRoot = inputTimeoutMs >= 0 ? tvInputProgram->topLevelItem(0) : nullptr;
    QTreeWidgetItem *outputRoot = outputs ? tvOut1Program->topLevelItem(0) : nullptr;
    std::vector<int> inputChannels;
    for (int i = 0; inputRoot && i < inputRoot->childCount(); ++i)
        if (IsChNode(inputRoot->child(i)))
            inputChannels.push_back(ChNodeNumber(inputRoot->child(i)));
    // The output channels are simply counted: the first child is channel 1. The worker must not
    // touch the tree, so the numbers are gathered here.
    const int outputChannels = outputRoot ? outputRoot->childCount() : 0;
    // The output reads keep their lists in the link: the work has a copy of it, taken when Done.
    auto link = std::make_shared<SuperEncoderLink>(Link);
    // The window goes on handling events while the job runs, so the frame may be gone when it
    // ends. After the job self has to be tested before a member is used.
    const QPointer<TfmEn_Mul> self(this);
    TDeviceJobResult<TreeReads> read = RunDeviceJob<TreeReads>(
        TabSheet31, QStringLiteral("Reading the program trees"),
        [link, toPort = port(), inputTimeoutMs, inputChannels, outputChannels, inputsAsked = inputRoot != nullptr,
         outputsAsked = outputRoot != nullptr](TDeviceJobState &job) {
            TreeReads trees;
            trees.inputsAsked = inputsAsked;
            trees.outputsAsked = outputsAsked;
            trees.inputChannels = inputChannels;
            trees.link = link;
            const int total = int(inputChannels.size()) + outputChannels;
            int done = 0;
            for (const int channel : inputChannels) {
                if (job.Cancelled())
                    return trees;
                job.Step(done++, total);
                // Added before the read, so the reply goes straight into its place in the vector.
                // Entry k belongs to entry k of inputChannels; after a Cancel the vector is simply
                // shorter.
                ChannelListRead &in = trees.inputs.emplace_back();
                in.fault = ReadEncInputList(link->Ip, toPort, channel, inputTimeoutMs, in.list);
            }
            for (int channel = 1; channel <= outputChannels; ++channel) {
                if (job.Cancelled())
                    return trees;
                job.Step(done++, total);
                // One entry for each channel in order, so entry 0 is channel 1. showTrees depends
                // on that.
                ChannelListRead &out = trees.outputs.emplace_back();
                out.fault = ReadEncOutputList(*link, toPort, channel, 0, out.list);
            }
            return trees;
        });
    if (!self || !read)
        return std::nullopt;
    // Moved, because the lists of all channels are large.
    return std::move(*read);
}

void TfmEn_Mul::showTrees(const TreeReads &read, const QString &inputAction, const QString &outputAction)
{
    // Only the output lists go back into Link. The address and pass-through tables of the job's
    // copy are left where they are.
    if (read.outputsAsked)
        Link.OutputLists = read.link->OutputLists;
    // A channel that does not answer, or whose table is not read whole, keeps its rows.
    if (read.inputsAsked) {
        TPrgTablesNotTaken inputsNotTaken = tablesNotTaken(inputAction, QStringLiteral("input programs"));
        // Bounded by both vectors, since there may be fewer reads than channels asked for.
        for (std::size_t k = 0; k < read.inputs.size() && k < read.inputChannels.size(); ++k) {
            const ChannelListRead &in = read.inputs[k];
            const int channel = read.inputChannels[k];
            if (in.fault)
                inputsNotTaken.add(channel, *in.fault);
            QTreeWidgetItem *node = ChNodeByNumber(tvInputProgram, channel);
            // Silence is passed over without a word here; only an answer that was not whole was
            // added to the report above.
            if (!node || in.fault != PrgTableFault::None)
                continue;
            ClearNodeChildren(node);
            ListChannelProgramsAll(in.list, node, channel);
            node->setExpanded(true);
        }
        inputsNotTaken.tell();
        if (QTreeWidgetItem *inputs = tvInputProgram->topLevelItem(0))
            inputs->setExpanded(true);
    }
    QTreeWidgetItem *outputs = tvOut1Program->topLevelItem(0);
    if (!read.outputsAsked || !outputs)
        return;
    TPrgTablesNotTaken outputsNotTaken = tablesNotTaken(outputAction, QStringLiteral("output programs"));
    // The number of children is checked again because the tree may have changed since the channels
    // were counted.
    for (std::size_t k = 0; k < read.outputs.size() && int(k) < outputs->childCount(); ++k) {
        const int channel = int(k) + 1;
        // Also marks the channel as read or not, so Modify Program knows which lists it may start
        // from.
        if (!takeOutputRead(channel, read.outputs[k].fault, outputsNotTaken))
            continue;
        QTreeWidgetItem *node = outputs->child(int(k));
        ClearNodeChildren(node);
        ListChannelProgramsRouted(read.outputs[k].list, node, channel);
    }
    outputsNotTaken.tell();
    outputs->setExpanded(true);
}

// ---- PID pass-through ---------------------------------------------------------------------------

QWidget *TfmEn_Mul::buildPidPass()
{
    auto *page = Named(new QWidget(pgcMul), "TabSheet35");
    lvTransparentTransmit = Named(new QTreeWidget(page), "lvTransparentTransmit");
    // A flat list, one row for each pair of PIDs, with the channel as a column.
    lvTransparentTransmit->setRootIsDecorated(false);
    lvTransparentTransmit->setHeaderLabels(
        {QStringLiteral("Ch Number"), QStringLiteral("Input PID(0x)"), QStringLiteral("Output PID(0x)")});
    btnGetTransparentTransmitTable = enMulButton(page, "btnGetTransparentTransmitTable", QStringLiteral("Get"));
    btnAdd = enMulButton(page, "btnAdd", QStringLiteral("Add"));
    btnModify = enMulButton(page, "btnModify", QStringLiteral("Modify"));
    btnDel = enMulButton(page, "btnDel", QStringLiteral("Delete"));
    btnClear = enMulButton(page, "btnClear", QStringLiteral("Clear"));
    btnSetTransparentTransmitTable = enMulButton(page, "btnSetTransparentTransmitTable", QStringLiteral("Transparent"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnGetTransparentTransmitTable, btnAdd, btnModify, btnDel, btnClear,
                           btnSetTransparentTransmitTable})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(lvTransparentTransmit);
    layout->addLayout(buttons);
    DeclareControl(btnGetTransparentTransmitTable, DeviceButtonRole::Reads);
    DeclareControl(btnSetTransparentTransmitTable, DeviceButtonRole::Writes);
    connect(btnGetTransparentTransmitTable, &QPushButton::clicked, this,
            &TfmEn_Mul::btnGetTransparentTransmitTableClick);
    connect(btnSetTransparentTransmitTable, &QPushButton::clicked, this,
            &TfmEn_Mul::btnSetTransparentTransmitTableClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfmEn_Mul::btnAddClick);
    connect(btnModify, &QPushButton::clicked, this, &TfmEn_Mul::btnModifyClick);
    // Deleting the item takes it out of the list, and with no current row deleting a null pointer
    // does nothing. Like Add, Modify and Clear it changes the list only; the unit learns of it
    // when the rows are sent.
    connect(btnDel, &QPushButton::clicked, this, [this] { delete lvTransparentTransmit->currentItem(); });
    connect(btnClear, &QPushButton::clicked, lvTransparentTransmit, &QTreeWidget::clear);
    return page;
}

void TfmEn_Mul::btnGetTransparentTransmitTableClick()
{
    // A channel that does not answer keeps its rows; Set leaves it out until a Get reads it.
    std::array<std::vector<TTransparentTransmitItem>, kEnPassChannels> shown;
    // The rows are sorted by channel before the list is cleared, so those of a silent channel can
    // be put back. A row whose channel is out of range is not carried over.
    for (int i = 0; i < lvTransparentTransmit->topLevelItemCount(); ++i) {
        const TTransparentTransmitItem item = KeptPidPassItem(lvTransparentTransmit->topLevelItem(i));
        if (item.inputChannel >= 1 && item.inputChannel <= kEnPassChannels)
            shown[std::size_t(item.inputChannel - 1)].push_back(item);
    }
    // The channels are asked one after the other, each waiting for its answer: a job whose work has
    // a copy of the tables; a channel's table is taken once the job is Done (a Cancel keeps every row).
    auto tables = std::make_shared<SuperEncoderLink>();
    // The job gets a link holding just the address and the pass-through tables; the large program
    // lists are not copied for it.
    tables->Ip = Link.Ip;
    tables->PassTables = Link.PassTables;
    const QPointer<TfmEn_Mul> self(this);
    const TDeviceJobResult<std::vector<bool>> read = RunDeviceJob<std::vector<bool>>(
        TabSheet35, QStringLiteral("Reading the PID pass-through tables"), [tables, toPort = port()](TDeviceJobState &) {
            std::vector<bool> got;
            ReadEncPidPassTables(*tables, toPort, &got);
            return got;
        });
    if (!self || !read)
        return;
    const std::vector<bool> &answered = *read;
    // Tables are taken one channel at a time, so a silent channel keeps the table Link already
    // had.
    for (int c = 1; c <= kEnMulPrgChannels && std::size_t(c) <= answered.size(); ++c)
        if (answered[std::size_t(c - 1)])
            Link.pass(c) = tables->pass(c);
    // Remembers for this node which channels answered, which decides what a later Set may send,
    // and gives back the silent ones for the message at the end.
    const std::vector<int> silent = m_passReads.Record({m_deviceIp, port(), {}}, answered);
    lvTransparentTransmit->clear();
    for (int c = 1; c <= kEnMulPrgChannels; ++c) {
        if (!answered[std::size_t(c - 1)]) {
            for (const TTransparentTransmitItem &item : shown[std::size_t(c - 1)])
                ShowKeptPidPassRow(new QTreeWidgetItem(lvTransparentTransmit), item);
            continue;
        }
        const TPidPairList &list = Link.pass(c);
        // The count came from the unit and is capped at what the array holds.
        for (std::uint32_t i = 0; i < std::min<std::uint32_t>(list.count, TPidPairList::kMaxEntries); ++i) {
            const TPidPair &pair = list.entries[i];
            TTransparentTransmitItem item;
            // A pair with tag 3, first 0x100 and second 0x200 in the table of channel 2 becomes a
            // row from channel 2 to 3 and from PID 0x100 to 0x200. Set packs the rows the opposite
            // way, so both mappings must change together.
            item.inputChannel = std::uint8_t(c);
            item.outputChannel = pair.tag;
            item.oldPid = pair.first;
            item.newPid = pair.second;
            ShowKeptPidPassRow(new QTreeWidgetItem(lvTransparentTransmit), item);
        }
    }
    if (!silent.empty())
        ShowMessageBox(this, KeptChannelsText(QStringLiteral("PID pass-through"), silent),
                       QStringLiteral("Super Encoder"), QMessageBox::Ok, QMessageBox::Warning);
}

void TfmEn_Mul::btnSetTransparentTransmitTableClick()
{
    // The tables are emptied and rebuilt from the rows, so a pair deleted from the list is gone
    // from the table as well. This covers all channels; which of them are sent is decided further
    // down.
    Link.PassTables = {};
    for (int i = 0; i < lvTransparentTransmit->topLevelItemCount(); ++i) {
        const TTransparentTransmitItem item = KeptPidPassItem(lvTransparentTransmit->topLevelItem(i));
        if (item.inputChannel < 1 || item.inputChannel > kEnPassChannels)
            continue;
        TPidPairList &list = Link.pass(item.inputChannel);
        // A table holds kMaxEntries pairs; further rows of that channel stay in the list but do
        // not go into the table.
        if (list.count >= std::uint32_t(TPidPairList::kMaxEntries))
            continue;
        // The output channel is stored as one byte: -1, which a new row starts with, becomes 0xFF.
        list.entries[list.count++] = {std::uint8_t(item.outputChannel & 0xFF), item.oldPid, item.newPid};
    }
    // Channels not read from this node are named to the operator and left out through the mask, so
    // their tables in the unit stay as they are. If no channel was read, the message is all that
    // happens.
    const std::vector<int> unread = m_passReads.Unread({m_deviceIp, port(), {}});
    if (!unread.empty())
        ShowMessageBox(this, NotSentChannelsText(QStringLiteral("PID pass-through"), unread, kEnMulPrgChannels),
                       QStringLiteral("Super Encoder"), QMessageBox::Ok, QMessageBox::Warning);
    if (int(unread.size()) < kEnMulPrgChannels)
        // A table a channel, each waiting for its echo: a job with the progress form and Cancel.
        RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the PID pass-through tables"),
                                  {m_deviceIp, port(), QString(), QStringLiteral("part of the tables")},
                                  EncPidPassTableSteps(Link, port(), m_passReads.Mask({m_deviceIp, port(), {}})),
                                  QStringLiteral("PID pass-through"));
}

// A row is added or changed only after every field has converted.
bool TfmEn_Mul::editPassRow(QTreeWidgetItem *row)
{
    // As with the program dialog, one may be supplied from outside; otherwise the frame's own is
    // made on first use and kept.
    TfrmTransparentTransmit2 *dialog = PassDialog ? PassDialog() : nullptr;
    if (!dialog) {
        if (!m_ownPassDialog)
            m_ownPassDialog = std::make_unique<TfrmTransparentTransmit2>(this);
        dialog = m_ownPassDialog.get();
    }
    dialog->SetInputChannelLimits(1, kEnMulPrgChannels);
    TTransparentTransmitItem item;
    if (row) {
        item = KeptPidPassItem(row);
    } else {
        // A new row starts on the last channel, with no output channel chosen (-1) and both PIDs
        // at 1.
        item.inputChannel = kEnMulPrgChannels;
        item.outputChannel = -1;
        item.oldPid = 1;
        item.newPid = 1;
    }
    // The dialog works on the copy in item. If it is not accepted, the row keeps its values and no
    // new row appears.
    if (!dialog->Execute(item))
        return false;
    ShowKeptPidPassRow(row ? row : new QTreeWidgetItem(lvTransparentTransmit), item);
    return true;
}

void TfmEn_Mul::btnAddClick()
{
    editPassRow(nullptr);
}

void TfmEn_Mul::btnModifyClick()
{
    if (QTreeWidgetItem *row = lvTransparentTransmit->currentItem())
        editPassRow(row);
}

} // namespace orvik::pages
