/*
 * Builds the page for a two-output multiplexer: five tabs for the program trees, the output
 * parameters, the PID pass-through list, the rate monitor and the NIT editor. ShowNode points the
 * page at a device: it rebuilds the tree engine, notes the address and port, and refreshes the
 * outputs when the device is online. Output parameters are driven by one table of rows, from which
 * the boxes, the Get and Set buttons and the reads on show are all made. Values read or typed are
 * marked as belonging to the current unit, and a Set is refused while that mark is missing. A
 * one-second timer feeds the monitor and the captions of the output trees while one of those two
 * tabs is open.
 */
#include "pages/mux4_out_frame.h"

#include "editors/frames/rate_chart.h"
#include "editors/nit/dvb_nit_frame.h"
#include "editors/nit/typed_nit.h"
#include "editors/programs/about_box13.h"
#include "editors/programs/program_info_edit.h"
#include "editors/programs/transparent_transmit_dialogs.h"
#include "pages/mux4_trees.h"
#include "pages/page_host.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/settings/shared_timeouts.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/hex_text.h"
#include "toolbox/widgets/control_helpers.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/fault_messages.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/poll_off_gui_thread.h"

#include <QtCore/QTimer>
#include <QtGui/QIntValidator>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <array>
#include <limits>

namespace orvik::pages {

namespace {

constexpr int kMux4TableEditorKind = 1;
constexpr int kMux4MonitorTimeoutMs = 200;
constexpr int kMux4PidMapTimeoutMs = 200;
// With the timer's 1000 ms step, 25 points cover about 25 seconds.
constexpr int kMux4MonitorPoints = 25;
// In Mbit/s. The largest rate ParseMux4Counters can return is 96254 kbit/s, drawn as 96.254, so a
// sample stays inside the axis.
constexpr double kMux4AxisMaximum = 160;
// Each column of a pass-through row keeps its own number under this one role: 0 the input channel,
// 1 the routing, 2 the old PID, 3 the new PID. PassRows() and editPassRow() read these numbers
// back, not the cell texts.
constexpr int kMux4RowRole = Qt::UserRole;

// The monitor's maxima last for the run of the program, whichever frame shows them.
int g_mux4MaxRateA = 0;
int g_mux4MaxRateB = 0;

// How an output parameter is shown and read back.
enum class Mux4Conv : std::uint8_t {
    Mbps,    // kbit/s on the device, Mbit/s in the edit, converted exactly
    Decimal, // a 32-bit signed number
    Hex,     // "%X", read back with up to 8 hexadecimal digits
    Flag,    // an enable and a disable radio
};

// One output parameter: the same row builds its box, names the controls that Get and Set look up,
// chooses the conversion and tells forgetReadValues() what to empty. The names are Qt object
// names, so a changed string must also be changed where the page is searched for it.
struct Mux4ParamRow {
    Mux4Item item;
    Mux4Conv conv;
    const char *title;
    const char *control;    // the edit, or the enable radio
    const char *offRadio;   // Flag rows: the disable radio
    const char *getButton;
    const char *setButton;
    bool readOnShow;        // read when the page shows an online device, in row order
    const char *what;       // what a Set refused for want of a value names
};

// The order matters twice: it is the order of the reads when the page is shown, and a row's index
// decides its cell in the grid of buildRemoteParameters(). The first four rows are output A and
// the next four the same parameters of output B, so a row inserted among them moves the boxes
// behind it.
constexpr std::array kMux4ParamRows{
    Mux4ParamRow{Mux4Item::OutputRateA, Mux4Conv::Mbps, "Bit Rate ", "edtbOutput_stream_A", nullptr,
                 "btnGetOutput_stream_A", "btnSetOutput_stream_A", true,
                 "bit rate of output A"},
    Mux4ParamRow{Mux4Item::StreamIdA, Mux4Conv::Decimal, "TS ID", "edtStreamId_A", nullptr, "btnGetStreamId_A",
                 "btnSetStreamId_A", true,
                 "TS ID of output A"},
    Mux4ParamRow{Mux4Item::SdtInsertA, Mux4Conv::Flag, "SDT Insertion", "rbSDT_InsertA", "rbSDT_InsertADisable",
                 "btnGetSDT_InsertA", "btnSetSDT_InsertA", true,
                 "SDT insertion of output A"},
    Mux4ParamRow{Mux4Item::NitInsertA, Mux4Conv::Flag, "NIT Insertion", "rbChA_NitInsertEn", "rbChA_NitInsertDi",
                 "btnChANitInsertGet", "btnChANitInsertSet", true,
                 "NIT insertion of output A"},
    Mux4ParamRow{Mux4Item::OutputRateB, Mux4Conv::Mbps, "Bit Rate ", "edtbOutput_stream_B", nullptr,
                 "btnGetOutput_stream_B", "btnSetOutput_stream_B", true,
                 "bit rate of output B"},
    Mux4ParamRow{Mux4Item::StreamIdB, Mux4Conv::Decimal, "TS ID", "edtStreamId_B", nullptr, "btnGetStreamId_B",
                 "btnSetStreamId_B", true,
                 "TS ID of output B"},
    Mux4ParamRow{Mux4Item::SdtInsertB, Mux4Conv::Flag, "SDT Insertion", "rbSDT_InsertB", "rbSDT_InsertBDisable",
                 "btnGetSDT_InsertB", "btnSetSDT_InsertB", true,
                 "SDT insertion of output B"},
    Mux4ParamRow{Mux4Item::NitInsertB, Mux4Conv::Flag, "NIT Insertion", "rbChB_NitInsertEn", "rbChB_NitInsertDi",
                 "btnChBNitInsertGet", "btnChBNitInsertSet", true,
                 "NIT insertion of output B"},
    Mux4ParamRow{Mux4Item::OrgNetIdA, Mux4Conv::Hex, "Original Network ID(A Channel)", "edtOrg_net_id_a", nullptr,
                 "btnGetOrg_net_id_a", "btnSetOrg_net_id_a", true,
                 "original network ID of output A"},
    Mux4ParamRow{Mux4Item::OrgNetIdB, Mux4Conv::Hex, "Original Network ID(B Channel)", "edtOrg_net_id_b", nullptr,
                 "btnGetOrg_net_id_b", "btnSetOrg_net_id_b", true,
                 "original network ID of output B"},
    Mux4ParamRow{Mux4Item::TableInterval, Mux4Conv::Decimal, "Table Send", "edtTableSendInterval", nullptr,
                 "btnGetTableSendInterval", "btnSetTableSendInterval", false,
                 "table send interval"},
};

// Returns a pointer into the constant table, valid for the whole run, or null for an item without
// a row. Callers test for null before they touch controls or m_params.
const Mux4ParamRow *mux4RowOf(Mux4Item item)
{
    for (const Mux4ParamRow &row : kMux4ParamRows)
        if (row.item == item)
            return &row;
    return nullptr;
}

QPushButton *mux4Button(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // Without this, a push button inside a dialog can become the one Enter presses, and Enter in
    // an edit could then start a device request.
    button->setAutoDefault(false);
    // The tree operations act on the tree the operator worked in; a button keeps it that way.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QLineEdit *mux4Edit(QWidget *parent, const char *name, bool readOnly = false)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(readOnly);
    return edit;
}

// A tree without a header, as the program trees need; the pass-through list turns its header on
// again after this call.
QTreeWidget *mux4Tree(QWidget *parent, const char *name)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(QLatin1String(name));
    tree->setHeaderHidden(true);
    return tree;
}

// A view, not a copy: the byte array must outlive the span. Callers keep the request in a named
// local until the exchange has returned.
std::span<const std::uint8_t> mux4FrameBytes(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

// Four upper-case digits padded with zeros, so 31 becomes "001F". The "0x" is added by the caller
// after this, since toUpper() would turn it into "0X".
QString mux4Hex4(unsigned value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

QString mux4RoutingText(int routing)
{
    // Bit 0 stands for output A and bit 1 for output B, so 3 is both. Another value gives an empty
    // text, but the row's data still holds the number and it is sent back unchanged.
    switch (routing) {
    case 1: return QStringLiteral("A");
    case 2: return QStringLiteral("B");
    case 3: return QStringLiteral("A,B");
    default: return QString();
    }
}

// A pass-through row: its record in the row's data, its texts from the record.
void mux4ShowPassRow(QTreeWidgetItem *row, int channel, const Mux4PidPass &entry)
{
    row->setData(0, kMux4RowRole, channel);
    row->setData(1, kMux4RowRole, entry.routing);
    row->setData(2, kMux4RowRole, entry.oldPid);
    row->setData(3, kMux4RowRole, entry.newPid);
    row->setText(0, QStringLiteral("0x") + mux4Hex4(unsigned(channel)));
    row->setText(1, mux4RoutingText(entry.routing));
    row->setText(2, QStringLiteral("0x") + mux4Hex4(entry.oldPid));
    row->setText(3, QStringLiteral("0x") + mux4Hex4(entry.newPid));
}

void mux4Warn(QWidget *parent, const QString &text)
{
    ShowMessageBox(parent, text, QString(), QMessageBox::Ok, QMessageBox::Warning);
}

// Takes 64 bits so that a rate using the full unsigned 32-bit range stays positive. Three decimals
// are moved, so 12032 kbit/s reads as 12.032.
QString mux4Mbps(std::int64_t kbits)
{
    return UnitsToDecimal(kbits, 3);
}

} // namespace

// Takes the monitor's reply apart: bytes 2 and 3 are the program counts of A and B, bytes 4-5 and
// 6-7 their raw rates with the high byte first. A reply of fewer than 8 bytes gives the default
// counters, so no byte past the end is read.
Mux4Counters ParseMux4Counters(QByteArrayView reply)
{
    Mux4Counters out;
    if (reply.size() < 8)
        return out;
    // The cast to unsigned comes first because char may be signed: 0xF0 must count as 240, not
    // -16.
    auto byte = [&](int i) { return int(std::uint8_t(reply[i])); };
    out.programsA = byte(2);
    out.programsB = byte(3);
    // Multiplying before dividing keeps the precision, since 188 / 128 alone would be 1 in
    // integers. Bytes 20 00 hex are 8192, and 8192 * 188 / 128 = 12032 kbit/s. The largest
    // product, 65535 * 188 = 12320580, fits an int.
    out.rateA = (byte(4) * 256 + byte(5)) * 188 / 128;
    out.rateB = (byte(6) * 256 + byte(7)) * 188 / 128;
    return out;
}

TfmMux_4Out::TfmMux_4Out(TPageHost &host, QWidget *parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("fmMux_4Out"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(PageControl1);

    tbsChunnelData = buildChannelData();
    PageControl1->addTab(tbsChunnelData, QStringLiteral("Channel Data"));
    tbsRemoteParameters = buildRemoteParameters();
    PageControl1->addTab(tbsRemoteParameters, QStringLiteral("Output Parameters"));
    tbsPidTransparentTransport = buildPidPass();
    PageControl1->addTab(tbsPidTransparentTransport, QStringLiteral("PID Pass"));
    tbsRealTimeData = buildMonitor();
    PageControl1->addTab(tbsRealTimeData, QStringLiteral("Realtime Monitor"));
    tbsNitTable = new QWidget(PageControl1);
    tbsNitTable->setObjectName(QStringLiteral("tbsNitTable"));
    fmNIT1 = new TfmNIT(tbsNitTable);
    fmNIT1->setObjectName(QStringLiteral("fmNIT1"));
    (new QVBoxLayout(tbsNitTable))->addWidget(fmNIT1);
    // The unit is handed over as a function, so the NIT editor asks for the current address and
    // port when it needs them and does not keep those of the moment of construction.
    new TTypedNit(this, fmNIT1, [this] { return unit(); }, QStringLiteral("NIT Table"));
    PageControl1->addTab(tbsNitTable, QStringLiteral("NIT Table"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfmMux_4Out::Timer1Timer);
    // Connected only after the tabs are in place: adding the first tab already emits
    // currentChanged, and pageChanged() uses Chart1 and Timer1, which must exist by then.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        pageChanged();
        if (PageControl1->currentWidget() == tbsRemoteParameters)
            tbsRemoteParametersShow();
    });
    // Must follow buildChannelData(), which makes the three trees and the time-out label used
    // here. It runs again for each node shown.
    InitTrees();
    // The output settings and the pass-through rows belong to the node they were read from.
    new TKeptState(this, [this] { forgetReadValues(); });
    // The controls are looked up by name, so the parameter page has to be built before this loop.
    // Every table row gets its entry in m_params here, which is what lets showParam() and
    // SetParam() use at() without a test once the row is known.
    for (const Mux4ParamRow &row : kMux4ParamRows) {
        TKeptItem *kept = new TKeptItem(this, QString::fromLatin1(row.what));
        m_params[row.item] = kept;
        // A typed value or a clicked radio is the operator's for this node, read or not (a flag's
        // Set carries nothing but the choice).
        if (row.conv != Mux4Conv::Flag)
            connect(tbsRemoteParameters->findChild<QLineEdit *>(QLatin1String(row.control)), &QLineEdit::textEdited,
                    this, [this, kept] { kept->Filled(unit()); });
        else
            for (const char *radio : {row.control, row.offRadio})
                connect(tbsRemoteParameters->findChild<QRadioButton *>(QLatin1String(radio)), &QRadioButton::clicked,
                        this, [this, kept] { kept->Filled(unit()); });
        DeclareControl(GetButton(row.item), DeviceButtonRole::Reads);
        DeclareControl(SetButton(row.item), DeviceButtonRole::Writes);
    }
    // The remapping flag has no row in the parameter table, so its mark, its radios and its two
    // buttons are wired by hand here and below.
    m_pidMapping = new TKeptItem(this, QStringLiteral("PID remapping"));
    for (QRadioButton *radio : {rbPidMap, rbPidNotMap})
        connect(radio, &QRadioButton::clicked, this, [this] { m_pidMapping->Filled(unit()); });
    for (QPushButton *reader : {btnRefreshInput, btnRefreshOutput, btnRefreshCha, btnRefreshChb})
        DeclareControl(reader, DeviceButtonRole::Reads);
    for (QPushButton *writer : {btnSelectChaPrg, btnSelectChbPrg, btnUnSelect, btnModifPrg})
        DeclareControl(writer, DeviceButtonRole::Writes);
    // The hand-sent reads: an item (47 47 01 item 00), the PID remapping flag, a channel's pass-through
    // list (47 47 13 c), a channel's input and output lists (47 47 03 c, 47 47 08 c apply), the monitor,
    // and the configuration backup Local Save reads (47 b0 00 00).
    DeclareReadRequests(this, {{QByteArray("\x47\x47\x01", 3), 5}, {QByteArray("\x47\x47\x0a\x00", 4), 0},
                               {QByteArray("\x47\x47\x13", 3), 4}, {QByteArray("\x47\x47\x03", 3), 4},
                               {QByteArray("\x47\x47\x08", 3), 5}, {QByteArray("\x47\x10\x00\x00", 4), 0},
                               ConfigBackupReadRequest()});
    DeclareControl(btnPidMappingGet, DeviceButtonRole::Reads);
    DeclareControl(btnPidMappingSet, DeviceButtonRole::Writes);
}

// Empties what was read from the former node. Clearing an edit from code emits no textEdited, so
// it does not mark the value as filled; an empty edit or a pair with no choice then stops
// SetParam() until the value is read or entered again. The program trees are not touched here, as
// InitTrees() takes care of them.
void TfmMux_4Out::forgetReadValues()
{
    for (const Mux4ParamRow &row : kMux4ParamRows) {
        if (row.conv == Mux4Conv::Flag)
            ClearRadioPair(tbsRemoteParameters->findChild<QRadioButton *>(QLatin1String(row.control)),
                           tbsRemoteParameters->findChild<QRadioButton *>(QLatin1String(row.offRadio)));
        else
            tbsRemoteParameters->findChild<QLineEdit *>(QLatin1String(row.control))->clear();
    }
    ClearRadioPair(rbPidMap, rbPidNotMap);
    lvTransparentTransmit->clear();
}

// Defined here because the owned dialogs are held in unique_ptr members, whose deletion needs the
// complete dialog types this file includes.
TfmMux_4Out::~TfmMux_4Out() = default;

TShownUnit TfmMux_4Out::ShownUnit() const
{
    return TShownUnit{m_deviceIp, port(), 0};
}

QString TfmMux_4Out::ip() const
{
    return m_deviceIp;
}

// Asks the host on each call, so the answer follows the host's selection. m_devicePort is the port
// noted when SetDeviceIp() last ran.
int TfmMux_4Out::port() const
{
    return m_host.SelectedPort();
}

// The identity that read values are marked with and compared against before a Set. It is made of
// the address and port noted by SetDeviceIp(), so it changes only when a device is set.
TUnitPart TfmMux_4Out::unit() const
{
    return {m_deviceIp, m_devicePort, {}};
}

// ---- Channel data -------------------------------------------------------------------------------

QWidget *TfmMux_4Out::buildChannelData()
{
    auto *page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("tbsChunnelData"));
    tvInputProgram = mux4Tree(page, "tvInputProgram");
    tvOut1Program = mux4Tree(page, "tvOut1Program");
    tvOut2Program = mux4Tree(page, "tvOut2Program");
    btnRefreshInput = mux4Button(page, "btnRefreshInput", QStringLiteral("Refresh Input"));
    btnRefreshOutput = mux4Button(page, "btnRefreshOutput", QStringLiteral("Refresh Output"));
    btnRefreshCha = mux4Button(page, "btnRefreshCha", QStringLiteral("Refresh A"));
    btnRefreshChb = mux4Button(page, "btnRefreshChb", QStringLiteral("Refresh B"));
    btnSelectChaPrg = mux4Button(page, "btnSelectChaPrg", QStringLiteral("Select A Channel"));
    btnSelectChbPrg = mux4Button(page, "btnSelectChbPrg", QStringLiteral("Select B Channel"));
    btnUnSelect = mux4Button(page, "btnUnSelect", QStringLiteral("< Cancel Program"));
    btnModifPrg = mux4Button(page, "btnModifPrg", QStringLiteral("Modify Program"));
    lblTimeOut = new QLabel(page);
    lblTimeOut->setObjectName(QStringLiteral("lblTimeOut"));
    edtMuxTimeout = mux4Edit(page, "edtMuxTimeout");
    // The limit is 2147483 seconds, the largest number that still fits an int once multiplied by
    // 1000 for milliseconds.
    edtMuxTimeout->setValidator(new QIntValidator(0, std::numeric_limits<int>::max() / 1000, edtMuxTimeout));
    // Changes the list reads' time-out in memory only; the stored setting keeps its value.
    connect(edtMuxTimeout, &QLineEdit::textChanged, this, [](const QString &text) {
        // The validator still lets unfinished text such as an empty edit through, and textChanged
        // also fires for text set from code, so the number is checked again. Text that is no
        // number leaves the time-out at its last value: "15" sets 15000 ms, and deleting it
        // afterwards keeps 15000.
        bool ok = false;
        const int seconds = text.toInt(&ok);
        if (ok && seconds >= 0 && seconds <= std::numeric_limits<int>::max() / 1000)
            g_4outmux_timeout = seconds * 1000;
    });

    auto *middle = new QVBoxLayout;
    for (QPushButton *b : {btnRefreshInput, btnSelectChaPrg, btnSelectChbPrg, btnUnSelect, btnModifPrg,
                           btnRefreshOutput, btnRefreshCha, btnRefreshChb})
        middle->addWidget(b);
    middle->addWidget(lblTimeOut);
    middle->addWidget(edtMuxTimeout);
    middle->addStretch();
    auto *outputs = new QVBoxLayout;
    outputs->addWidget(tvOut1Program);
    outputs->addWidget(tvOut2Program);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(tvInputProgram, 1);
    layout->addLayout(middle);
    layout->addLayout(outputs, 1);

    // Turns an engine method into a slot. m_engine is read at the moment of the click, not when
    // the button is connected, so the buttons go on working after InitTrees() has replaced the
    // engine.
    auto engineCall = [this](void (TwoOutMuxEngine::*op)()) {
        return [this, op] {
            if (m_engine)
                (m_engine->*op)();
        };
    };
    connect(btnRefreshInput, &QPushButton::clicked, this, engineCall(&TwoOutMuxEngine::RefreshInput));
    connect(btnSelectChaPrg, &QPushButton::clicked, this, engineCall(&TwoOutMuxEngine::SelectToA));
    connect(btnSelectChbPrg, &QPushButton::clicked, this, engineCall(&TwoOutMuxEngine::SelectToB));
    connect(btnUnSelect, &QPushButton::clicked, this, engineCall(&TwoOutMuxEngine::Unselect));
    connect(btnRefreshCha, &QPushButton::clicked, this, engineCall(&TwoOutMuxEngine::RefreshOutputA));
    connect(btnRefreshChb, &QPushButton::clicked, this, engineCall(&TwoOutMuxEngine::RefreshOutputB));
    connect(btnModifPrg, &QPushButton::clicked, this, engineCall(&TwoOutMuxEngine::ModifyProgram));
    connect(btnRefreshOutput, &QPushButton::clicked, this, engineCall(&TwoOutMuxEngine::RefreshOutputChannel));
    return page;
}

// Starts the three trees and their engine afresh. The old engine is deleted first, because it
// works on the same trees that are about to be reset; nothing may keep a pointer to it across this
// call.
void TfmMux_4Out::InitTrees()
{
    delete m_engine;
    TwoOutMuxEngine::InitTree(tvInputProgram, QStringLiteral("Input Program Information"));
    TwoOutMuxEngine::InitTree(tvOut1Program, QStringLiteral("Output A"));
    TwoOutMuxEngine::InitTree(tvOut2Program, QStringLiteral("Output B"));
    m_engine = new TwoOutMuxEngine(tvInputProgram, tvOut1Program, tvOut2Program, this);
    // The new engine starts without an address, so it gets the one noted last. ShowNode() calls
    // SetDeviceIp() afterwards, which passes on the address of the new node.
    m_engine->Programs.setDevice(m_deviceIp, m_devicePort);
    m_engine->CurrentPort = [this] { return port(); };
    // The engine's way to the program dialog. False means that nothing was edited, and it is also
    // the answer when no dialog is available.
    m_engine->EditProgram = [this](TPrgInfo &record) {
        TAboutBox13 *dialog = programDialog();
        return dialog && EditProgramInfo(*dialog, record);
    };
    lblTimeOut->setText(QStringLiteral("Time Out(Second)"));
}

// Finds each tab by its widget, not by a fixed index, so the captions stay right if the tabs are
// reordered.
void TfmMux_4Out::SetCaptions()
{
    fmNIT1->InitTexts();
    PageControl1->setTabText(PageControl1->indexOf(tbsChunnelData), QStringLiteral("Channel Data"));
    PageControl1->setTabText(PageControl1->indexOf(tbsRemoteParameters), QStringLiteral("Output Parameters"));
    PageControl1->setTabText(PageControl1->indexOf(tbsPidTransparentTransport), QStringLiteral("PID Pass"));
    PageControl1->setTabText(PageControl1->indexOf(tbsRealTimeData), QStringLiteral("Realtime Monitor"));
    PageControl1->setTabText(PageControl1->indexOf(tbsNitTable), QStringLiteral("NIT Table"));
    Chart1->setTitle(QStringLiteral("Realtime Monitor"));
}

// Notes the address and the host's present port together, since unit() combines them, and passes
// them on to the engine. The address is cut to 16 characters; a dotted IPv4 address needs at most
// 15.
void TfmMux_4Out::SetDeviceIp(const QString &ipText)
{
    m_deviceIp = ipText.left(16);
    m_devicePort = m_host.SelectedPort();
    if (m_engine)
        m_engine->Programs.setDevice(m_deviceIp, m_devicePort);
    fmNIT1->setDeviceIp(m_deviceIp);
}

// The order matters. The trees come first, because SetDeviceIp() must reach the new engine and not
// the deleted one; the address and the online flag come before the pages that use them. The page
// always ends on the channel data, so the output parameters of the new node are read only when
// their tab is opened.
void TfmMux_4Out::ShowNode(const QString &ip, bool online)
{
    InitTrees();
    SetCaptions();
    SetDeviceIp(ip);
    DeviceOnline = online;
    ShowChannelData();
    if (online)
        RefreshOutputTrees();
}

void TfmMux_4Out::ShowChannelData()
{
    // Called directly because setCurrentWidget() emits nothing if the channel page is already
    // open, and the chart and timer must start anew for the new node in that case too.
    pageChanged();
    PageControl1->setCurrentWidget(tbsChunnelData);
    if (m_engine)
        m_engine->Programs.queryFormat();
}

void TfmMux_4Out::RefreshOutputTrees()
{
    // Both trees in one job: a Cancel ends the selection's reads at once.
    if (m_engine)
        m_engine->RefreshOutputs();
    // The root of each output tree is opened so that its programs are visible at once. An empty
    // tree has no item 0, hence the count test.
    for (QTreeWidget *tree : {tvOut1Program, tvOut2Program})
        if (tree->topLevelItemCount() > 0)
            tree->topLevelItem(0)->setExpanded(true);
}

// Stops the polling until the next page change or ShowChannelData(), since pageChanged() starts
// the timer again on the two tabs that need it.
void TfmMux_4Out::StopMonitor()
{
    Timer1->stop();
}

// A dialog supplied through the ProgramDialog hook is used first, and its null is passed on to the
// caller. Otherwise one dialog is made on first use and kept.
TAboutBox13 *TfmMux_4Out::programDialog()
{
    if (ProgramDialog)
        return ProgramDialog();
    if (!m_ownProgramDialog)
        m_ownProgramDialog = std::make_unique<TAboutBox13>(this);
    // The dialog has both a Qt parent and a unique_ptr. That does not delete it twice: members are
    // destroyed before the QWidget base, and the dying dialog takes itself off the parent's list
    // of children.
    return m_ownProgramDialog.get();
}

// ---- Output parameters --------------------------------------------------------------------------

QWidget *TfmMux_4Out::buildRemoteParameters()
{
    auto *page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("tbsRemoteParameters"));
    auto *grid = new QGridLayout;
    int at = 0;
    for (const Mux4ParamRow &row : kMux4ParamRows) {
        // Each parameter gets a group box of its own. Radio buttons exclude one another among
        // siblings of one parent, so the box is also what keeps the Enable and Disable pair apart
        // from the other pairs.
        auto *box = new QGroupBox(QString::fromLatin1(row.title), page);
        auto *line = new QHBoxLayout(box);
        if (row.conv == Mux4Conv::Flag) {
            auto *on = new QRadioButton(QStringLiteral("Enable"), box);
            on->setObjectName(QLatin1String(row.control));
            auto *off = new QRadioButton(QStringLiteral("Disable"), box);
            off->setObjectName(QLatin1String(row.offRadio));
            line->addWidget(on);
            line->addWidget(off);
        } else {
            line->addWidget(mux4Edit(box, row.control));
            if (row.conv == Mux4Conv::Mbps)
                line->addWidget(new QLabel(QStringLiteral("Mbps"), box));
        }
        QPushButton *get = mux4Button(box, row.getButton, QStringLiteral("Get"));
        QPushButton *set = mux4Button(box, row.setButton, QStringLiteral("Set"));
        line->addWidget(get);
        line->addWidget(set);
        const Mux4Item item = row.item;
        connect(get, &QPushButton::clicked, this, [this, item] { GetParam(item); });
        connect(set, &QPushButton::clicked, this, [this, item] { SetParam(item); });
        // Output A on the left, output B on the right, the common rows below.
        const int column = (at >= 4 && at < 8) || at == 9 ? 1 : 0;
        // Worked through for index 6, SDT insertion of output B: column 1 and row 6 - 4 = 2, right
        // beside index 2, the same setting of output A. Indexes 8 and 9 share row 4, and index 10
        // goes to row 5.
        const int gridRow = at < 4 ? at : at < 8 ? at - 4 : at < 10 ? 4 : 5;
        grid->addWidget(box, gridRow, column);
        ++at;
    }
    // The members are fetched by the object names the table gave the controls. A name that differs
    // from the table's leaves the member null.
    edtbOutput_stream_A = page->findChild<QLineEdit *>(QStringLiteral("edtbOutput_stream_A"));
    edtbOutput_stream_B = page->findChild<QLineEdit *>(QStringLiteral("edtbOutput_stream_B"));
    edtStreamId_A = page->findChild<QLineEdit *>(QStringLiteral("edtStreamId_A"));
    edtStreamId_B = page->findChild<QLineEdit *>(QStringLiteral("edtStreamId_B"));
    rbSDT_InsertA = page->findChild<QRadioButton *>(QStringLiteral("rbSDT_InsertA"));
    rbSDT_InsertADisable = page->findChild<QRadioButton *>(QStringLiteral("rbSDT_InsertADisable"));
    rbSDT_InsertB = page->findChild<QRadioButton *>(QStringLiteral("rbSDT_InsertB"));
    rbSDT_InsertBDisable = page->findChild<QRadioButton *>(QStringLiteral("rbSDT_InsertBDisable"));
    rbChA_NitInsertEn = page->findChild<QRadioButton *>(QStringLiteral("rbChA_NitInsertEn"));
    rbChA_NitInsertDi = page->findChild<QRadioButton *>(QStringLiteral("rbChA_NitInsertDi"));
    rbChB_NitInsertEn = page->findChild<QRadioButton *>(QStringLiteral("rbChB_NitInsertEn"));
    rbChB_NitInsertDi = page->findChild<QRadioButton *>(QStringLiteral("rbChB_NitInsertDi"));
    edtTableSendInterval = page->findChild<QLineEdit *>(QStringLiteral("edtTableSendInterval"));
    edtOrg_net_id_a = page->findChild<QLineEdit *>(QStringLiteral("edtOrg_net_id_a"));
    edtOrg_net_id_b = page->findChild<QLineEdit *>(QStringLiteral("edtOrg_net_id_b"));

    auto *mapping = new QGroupBox(QStringLiteral("PID Remapping"), page);
    mapping->setObjectName(QStringLiteral("gbPidMapping"));
    rbPidMap = new QRadioButton(QStringLiteral("Yes"), mapping);
    rbPidMap->setObjectName(QStringLiteral("rbPidMap"));
    rbPidNotMap = new QRadioButton(QStringLiteral("No"), mapping);
    rbPidNotMap->setObjectName(QStringLiteral("rbPidNotMap"));
    btnPidMappingGet = mux4Button(mapping, "btnPidMappingGet", QStringLiteral("Get"));
    btnPidMappingSet = mux4Button(mapping, "btnPidMappingSet", QStringLiteral("Set"));
    auto *mapLine = new QHBoxLayout(mapping);
    for (QWidget *w : std::initializer_list<QWidget *>{rbPidMap, rbPidNotMap, btnPidMappingGet, btnPidMappingSet})
        mapLine->addWidget(w);
    // The free cell beside the table interval, which sits at row 5, column 0. A twelfth parameter
    // row would also land at row 5, column 0, so the placement above needs changing before one is
    // added.
    grid->addWidget(mapping, 5, 1);
    connect(btnPidMappingGet, &QPushButton::clicked, this, &TfmMux_4Out::btnPidMappingGetClick);
    connect(btnPidMappingSet, &QPushButton::clicked, this, &TfmMux_4Out::btnPidMappingSetClick);

    btnTableEditor = mux4Button(page, "btnTableEditor", QStringLiteral("PSI/SI Editor"));
    connect(btnTableEditor, &QPushButton::clicked, this, [this] {
        ShowTableEditor(m_engine ? m_engine->Programs.ip() : m_deviceIp, kMux4TableEditorKind);
    });
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addWidget(btnTableEditor, 0, Qt::AlignLeft);
    layout->addStretch();
    return page;
}

// Looks the button up by name within the parameter page. Returns null for an item that has no
// table row.
QPushButton *TfmMux_4Out::GetButton(Mux4Item item) const
{
    const Mux4ParamRow *row = mux4RowOf(item);
    return row ? tbsRemoteParameters->findChild<QPushButton *>(QLatin1String(row->getButton)) : nullptr;
}

QPushButton *TfmMux_4Out::SetButton(Mux4Item item) const
{
    const Mux4ParamRow *row = mux4RowOf(item);
    return row ? tbsRemoteParameters->findChild<QPushButton *>(QLatin1String(row->setButton)) : nullptr;
}

// Only asks the device and touches no widget, so the job in tbsRemoteParametersShow() can call it
// without the frame. One of the two results is filled, depending on the row's conversion; an empty
// result means that the item has no row or was not read.
TfmMux_4Out::ParamRead TfmMux_4Out::readParam(const QString &ip, int port, Mux4Item item)
{
    ParamRead read{item, {}, {}};
    const Mux4ParamRow *row = mux4RowOf(item);
    if (!row)
        return read;
    if (row->conv == Mux4Conv::Flag)
        read.flag = GetMux4Flag(ip, port, item);
    else
        read.value = GetMux4Item(ip, port, item);
    return read;
}

// Reads one item and waits for it, then shows it through the same path that the reads on show use.
void TfmMux_4Out::GetParam(Mux4Item item)
{
    showParam(readParam(ip(), m_devicePort, item));
}

// Puts one read result into its controls and marks the item as filled for the current unit, which
// is what allows a later Set. A result without a value changes neither the control nor the mark.
void TfmMux_4Out::showParam(const ParamRead &read)
{
    const Mux4Item item = read.item;
    const Mux4ParamRow *row = mux4RowOf(item);
    if (!row)
        return;
    if (row->conv == Mux4Conv::Flag) {
        const std::optional<bool> &on = read.flag;
        // A failed read leaves the radios as they were: a later Set must not send a guess.
        if (!on) {
            ShowServerGetFault(this);
            return;
        }
        auto *radio = tbsRemoteParameters->findChild<QRadioButton *>(QLatin1String(*on ? row->control : row->offRadio));
        radio->setChecked(true);
        // setChecked() emits no clicked signal, so the handlers connected in the constructor do
        // not make this mark. The same holds for setText() and textEdited further down.
        m_params.at(item)->Filled(unit());
        return;
    }
    const std::optional<std::int32_t> &value = read.value;
    if (!value)
        return;
    m_params.at(item)->Filled(unit());
    auto *edit = tbsRemoteParameters->findChild<QLineEdit *>(QLatin1String(row->control));
    switch (row->conv) {
    // The 32 bits are taken as unsigned before they are widened, so a rate above 2147483647 kbit/s
    // does not show as negative.
    case Mux4Conv::Mbps: edit->setText(mux4Mbps(std::uint32_t(*value))); break;
    case Mux4Conv::Decimal: edit->setText(QString::number(*value)); break;
    // Shown without padding or prefix: 255 reads "FF". The unsigned cast keeps a value with the
    // top bit set from getting a minus sign.
    case Mux4Conv::Hex: edit->setText(QString::number(std::uint32_t(*value), 16).toUpper()); break;
    case Mux4Conv::Flag: break;
    }
}

// Sends one parameter in fixed steps: a choice or text must be there, it must belong to the
// current unit, and it must convert. Each step that fails tells the operator and returns before
// anything is sent.
void TfmMux_4Out::SetParam(Mux4Item item)
{
    const Mux4ParamRow *row = mux4RowOf(item);
    if (!row)
        return;
    // A value emptied by selecting another device is not guessed: it is read again or entered.
    const QString what = QString::fromLatin1(row->what);
    // True when the item's mark does not belong to the current unit, for example because the value
    // was neither read nor entered since the device changed. The message comes from the guard, so
    // the callers just return.
    const auto refusedUnread = [&] {
        return !GuardConversion(
            [&] { RequireFilled({m_params.at(item)}, unit(), SetButton(item), QStringLiteral("Output Parameters")); },
            this);
    };
    if (row->conv == Mux4Conv::Flag) {
        // Both radios are looked at because neither is checked after forgetReadValues(). Testing
        // the Enable radio alone would take that state for Disable and send it.
        const bool on = tbsRemoteParameters->findChild<QRadioButton *>(QLatin1String(row->control))->isChecked();
        const bool off = tbsRemoteParameters->findChild<QRadioButton *>(QLatin1String(row->offRadio))->isChecked();
        if (!on && !off) {
            mux4Warn(this, ReadOrEnterFirstMessage(what, QStringLiteral("choose one")));
            return;
        }
        if (refusedUnread())
            return;
        if (!SetMux4Flag(ip(), m_devicePort, item, on))
            ShowServerSetFault(this);
        return;
    }
    const QString text = tbsRemoteParameters->findChild<QLineEdit *>(QLatin1String(row->control))->text().trimmed();
    if (text.isEmpty()) {
        mux4Warn(this, ReadOrEnterFirstMessage(what, QStringLiteral("type one")));
        return;
    }
    if (refusedUnread())
        return;
    std::int64_t value = 0;
    // The conversion runs under the guard, which reports a ConversionError to the operator and
    // returns false. The value is used only after that test, so a half-converted one is never
    // sent.
    const bool converted = GuardConversion(
        [&] {
            switch (row->conv) {
            case Mux4Conv::Mbps:
                // Works in whole kbit/s without floating point: "12.5" becomes 12500. Digits finer
                // than one kbit/s are dropped, so "1.2349" becomes 1234.
                value = DecimalToUnits(text, 3, FinerDigits::Drop);
                if (value < 0 || value > std::numeric_limits<std::uint32_t>::max())
                    throw ConversionError(QStringLiteral("'%1' is not a bit rate from 0 to 4294967.295 Mbps.").arg(text));
                break;
            case Mux4Conv::Decimal: {
                bool ok = false;
                // Read as 64 bits first, so a number just outside the 32-bit range is seen and
                // refused instead of wrapping round.
                value = text.toLongLong(&ok);
                if (!ok || value < std::numeric_limits<std::int32_t>::min()
                    || value > std::numeric_limits<std::int32_t>::max())
                    throw ConversionError(QStringLiteral("'%1' is not a valid integer value.").arg(text));
                break;
            }
            case Mux4Conv::Hex: value = std::uint32_t(HexTextToInt(text)); break;
            case Mux4Conv::Flag: break;
            }
        },
        this);
    if (!converted)
        return;
    // Carries the value as a 32-bit pattern, whatever its conversion. A rate of 4294967295 travels
    // as -1 and showParam() turns it back by its unsigned cast; a decimal -5 comes out of the two
    // casts as -5 again.
    SetMux4Item(ip(), m_devicePort, item, std::int32_t(std::uint32_t(value)));
    // The interval is read back straight after the Set, so the edit shows what the device answers.
    // A disabled Get button ignores click(), and the typed text then stays.
    if (item == Mux4Item::TableInterval)
        GetButton(item)->click();
}

// Runs when the operator opens the parameter tab. For an offline device it does nothing, so the
// boxes keep what they hold.
void TfmMux_4Out::tbsRemoteParametersShow()
{
    if (!DeviceOnline)
        return;
    // The items in row order, each waiting for its answer: a job whose work holds only the address.
    // The boxes are filled once it is Done for this node; a Cancel fills none.
    std::vector<Mux4Item> items;
    for (const Mux4ParamRow &row : kMux4ParamRows)
        if (row.readOnShow)
            items.push_back(row.item);
    // The frame may be destroyed while the job is being waited for; the guarded pointer then turns
    // null, and no member may be used after that.
    const QPointer<TfmMux_4Out> self(this);
    const TDeviceJobResult<std::vector<ParamRead>> reads = RunDeviceJob<std::vector<ParamRead>>(
        tbsRemoteParameters, QStringLiteral("Reading the output parameters"),
        [ip = ip(), port = m_devicePort, items](TDeviceJobState &job) {
            std::vector<ParamRead> got;
            const int total = int(items.size());
            // A Cancel is seen between two items, so a read already under way still finishes or
            // times out before the loop ends.
            for (int i = 0; i < total && !job.Cancelled(); ++i) {
                job.Step(i, total);
                got.push_back(readParam(ip, port, items[std::size_t(i)]));
            }
            return got;
        });
    if (!self || !reads)
        return;
    for (const ParamRead &read : *reads)
        showParam(read);
}

void TfmMux_4Out::btnPidMappingGetClick()
{
    // The length is given because the request ends in a zero byte, at which a plain C string would
    // stop.
    const QByteArray request("\x47\x47\x0A\x00", 4);
    std::vector<std::uint8_t> reply(2048, 0);
    const int length = SendRequestEx(ip(), port(), mux4FrameBytes(request), reply, kMux4PidMapTimeoutMs);
    // The flag is byte 4, so at least 5 bytes are needed. The buffer is filled with zeros
    // beforehand; without this test, a missing answer would read as 0 and select No.
    if (length < 5)
        return;
    if (reply[4] == 1)
        rbPidMap->setChecked(true);
    else if (reply[4] == 0)
        rbPidNotMap->setChecked(true);
    else
        return;
    // Reached only for a flag of 0 or 1. With another value the radios and the mark stay as they
    // were, and a Set remains refused if it was before.
    m_pidMapping->Filled(unit());
}

void TfmMux_4Out::btnPidMappingSetClick()
{
    if (!rbPidMap->isChecked() && !rbPidNotMap->isChecked()) {
        mux4Warn(this, ReadOrEnterFirstMessage(QStringLiteral("PID remapping"), QStringLiteral("choose one")));
        return;
    }
    if (!GuardConversion([&] { RequireFilled({m_pidMapping}, unit(), btnPidMappingSet, QStringLiteral("Output Parameters")); },
                         this))
        return;
    // The fourth byte is 01 for writing where the Get has 00, and a fifth byte carries the choice:
    // 47 47 0A 01 01 for Yes, 47 47 0A 01 00 for No.
    const QByteArray request = QByteArray("\x47\x47\x0A\x01", 4) + char(rbPidMap->isChecked() ? 1 : 0);
    std::vector<std::uint8_t> reply(2048, 0);
    SendRequestEx(ip(), port(), mux4FrameBytes(request), reply, kMux4PidMapTimeoutMs);
}

// ---- PID pass-through ---------------------------------------------------------------------------

QWidget *TfmMux_4Out::buildPidPass()
{
    auto *page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("tbsPidTransparentTransport"));
    lvTransparentTransmit = mux4Tree(page, "lvTransparentTransmit");
    // Unlike the program trees this is a flat list with four columns, so the header comes back and
    // the space for expand marks goes.
    lvTransparentTransmit->setHeaderHidden(false);
    lvTransparentTransmit->setRootIsDecorated(false);
    lvTransparentTransmit->setHeaderLabels({QStringLiteral("Input Channel"), QStringLiteral("Output Channel"),
                                            QStringLiteral("Input PID(0x)"), QStringLiteral("Output PID(0x)")});
    btnGetTransparentTransmitTable = mux4Button(page, "btnGetTransparentTransmitTable", QStringLiteral("Get"));
    btnAdd = mux4Button(page, "btnAdd", QStringLiteral("Add"));
    btnModify_TT_Table = mux4Button(page, "btnModify_TT_Table", QStringLiteral("Modify"));
    btnDelete = mux4Button(page, "btnDelete", QStringLiteral("Delete"));
    btnClear = mux4Button(page, "btnClear", QStringLiteral("Clear"));
    btnSetTransparentTransmitTable = mux4Button(page, "btnSetTransparentTransmitTable", QStringLiteral("Set"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnGetTransparentTransmitTable, btnAdd, btnModify_TT_Table, btnDelete, btnClear,
                           btnSetTransparentTransmitTable})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(lvTransparentTransmit);
    layout->addLayout(buttons);
    DeclareControl(btnGetTransparentTransmitTable, DeviceButtonRole::Reads);
    DeclareControl(btnSetTransparentTransmitTable, DeviceButtonRole::Writes);
    connect(btnGetTransparentTransmitTable, &QPushButton::clicked, this,
            &TfmMux_4Out::btnGetTransparentTransmitTableClick);
    connect(btnSetTransparentTransmitTable, &QPushButton::clicked, this,
            &TfmMux_4Out::btnSetTransparentTransmitTableClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfmMux_4Out::btnAddClick);
    connect(btnModify_TT_Table, &QPushButton::clicked, this, &TfmMux_4Out::btnModify_TT_TableClick);
    DeclareControl(btnModify_TT_Table, DeviceButtonRole::None); // edits a row of the list
    connect(btnDelete, &QPushButton::clicked, this, &TfmMux_4Out::btnDeleteClick);
    connect(btnClear, &QPushButton::clicked, this, &TfmMux_4Out::btnClearClick);
    return page;
}

void TfmMux_4Out::btnGetTransparentTransmitTableClick()
{
    // A channel that does not answer keeps its rows; Set leaves it out until a Get reads it. The
    // channels are asked one after the other, each waiting for its answer: a job whose work holds a
    // copy of the rows; they are taken once it is Done (a Cancel keeps every row).
    struct PassRead {
        // Starts as a copy of the rows on screen, and the read replaces only what it gets. That is
        // how a channel that stays silent keeps its rows.
        Mux4PidPassTable table;
        std::vector<bool> answered;
    };
    const QPointer<TfmMux_4Out> self(this);
    const TDeviceJobResult<PassRead> read = RunDeviceJob<PassRead>(
        tbsPidTransparentTransport, QStringLiteral("Reading the PID pass-through lists"),
        [ip = ip(), port = m_devicePort, shown = PassRows()](TDeviceJobState &) {
            PassRead got{shown, {}};
            ReadMux4PidPassTable(ip, port, got.table, &got.answered);
            return got;
        });
    if (!self || !read)
        return;
    const Mux4PidPassTable &table = read->table;
    const std::vector<bool> &answered = read->answered;
    // Notes for this unit which channels answered and returns those that did not. The Set button
    // later relies on this record, so it must be made for the same address and port.
    const std::vector<int> silent = m_passReads.Record({ip(), m_devicePort, {}}, answered);
    lvTransparentTransmit->clear();
    // The list is rebuilt from the table, so the rows come back ordered by input channel, whatever
    // order they were added in.
    for (int c = 1; c <= kMux4Channels; ++c)
        for (const Mux4PidPass &entry : table.channel(c))
            mux4ShowPassRow(new QTreeWidgetItem(lvTransparentTransmit), c, entry);
    if (!silent.empty())
        ShowMessageBox(this, KeptChannelsText(QStringLiteral("PID Pass"), silent), QString(), QMessageBox::Ok,
                       QMessageBox::Warning);
}

// Collects the list into one table per input channel from the numbers in the rows' data. A row
// whose channel lies outside 1 to kMux4Channels, or whose channel already holds
// kMux4PidPassMaxEntries entries, is left out; the size test runs before each append, so the limit
// is never passed.
Mux4PidPassTable TfmMux_4Out::PassRows() const
{
    Mux4PidPassTable table;
    for (int i = 0; i < lvTransparentTransmit->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = lvTransparentTransmit->topLevelItem(i);
        const int channel = row->data(0, kMux4RowRole).toInt();
        if (channel < 1 || channel > kMux4Channels || table.channel(channel).size() >= kMux4PidPassMaxEntries)
            continue;
        table.channel(channel).push_back({std::uint8_t(row->data(1, kMux4RowRole).toInt()),
                                          std::uint16_t(row->data(2, kMux4RowRole).toInt()),
                                          std::uint16_t(row->data(3, kMux4RowRole).toInt())});
    }
    return table;
}

void TfmMux_4Out::btnSetTransparentTransmitTableClick()
{
    // The channels of this unit that no Get has read. Sending them would replace lists the
    // operator has never seen, so they are named in a warning and masked out of the write.
    const std::vector<int> unread = m_passReads.Unread({ip(), m_devicePort, {}});
    if (!unread.empty())
        ShowMessageBox(this, NotSentChannelsText(QStringLiteral("PID Pass"), unread, kMux4Channels), QString(),
                       QMessageBox::Ok, QMessageBox::Warning);
    // The warning does not end the Set: the channels that were read are still written. Only when
    // all of them are unread is there nothing to send.
    if (int(unread.size()) < kMux4Channels)
        WriteMux4PidPassTable(ip(), m_devicePort, PassRows(), m_passReads.Mask({ip(), m_devicePort, {}}));
}

// Same arrangement as programDialog(): a dialog from the hook if there is one, otherwise one made
// on first use and kept for later rows.
TfrmTransparentTransmit *TfmMux_4Out::passDialog()
{
    if (PidPassDialog)
        return PidPassDialog();
    if (!m_ownPassDialog)
        m_ownPassDialog = std::make_unique<TfrmTransparentTransmit>(this);
    return m_ownPassDialog.get();
}

// Shows the row dialog for a new row (null) or an existing one; the row is written only once every
// field has converted.
bool TfmMux_4Out::editPassRow(QTreeWidgetItem *row)
{
    TfrmTransparentTransmit *dialog = passDialog();
    if (!dialog)
        return false;
    // The dialog is reused, so texts, limits and fields are set again each time; otherwise the
    // values of the row edited before would still be there. The channel limits match the range
    // PassRows() accepts.
    dialog->InitTexts();
    dialog->SetInputChannelLimits(1, kMux4Channels);
    if (row) {
        dialog->edtInChId->setText(QString::number(row->data(0, kMux4RowRole).toInt()));
        // An output no item carries (as the unit gave it) shows no item and stays as it was.
        dialog->edtOutChId->setCurrentIndex(dialog->edtOutChId->findData(row->data(1, kMux4RowRole).toInt()));
        dialog->edtOldPid->setText(mux4Hex4(row->data(2, kMux4RowRole).toUInt()));
        dialog->edtNewPid->setText(mux4Hex4(row->data(3, kMux4RowRole).toUInt()));
        dialog->setWindowTitle(QStringLiteral("Modify"));
    } else {
        dialog->edtInChId->clear();
        dialog->edtOutChId->setCurrentIndex(0);
        dialog->edtOldPid->clear();
        dialog->edtNewPid->clear();
        dialog->setWindowTitle(QStringLiteral("PID Pass"));
    }
    // 1 is QDialog::Accepted. On another result the list has not been touched yet.
    if (dialog->exec() != 1)
        return false;
    const TransparentTransmitValues &values = dialog->values();
    // When no output was chosen, a row being modified keeps the number it already has, even one
    // without a text of its own, and a new row gets 1, output A.
    const int output = values.outputChannel.value_or(row ? row->data(1, kMux4RowRole).toInt() : 1);
    // Made only after the dialog was accepted, so a cancelled Add leaves no blank row. The
    // constructor appends it to the end of the list.
    if (!row)
        row = new QTreeWidgetItem(lvTransparentTransmit);
    mux4ShowPassRow(row, values.inputChannel, {std::uint8_t(output), values.oldPid, values.newPid});
    return true;
}

// Changes the list on screen only, as do Modify, Delete and Clear; the device gets the rows when
// Set is pressed.
void TfmMux_4Out::btnAddClick()
{
    editPassRow(nullptr);
}

void TfmMux_4Out::btnModify_TT_TableClick()
{
    if (QTreeWidgetItem *row = lvTransparentTransmit->currentItem())
        editPassRow(row);
}

void TfmMux_4Out::btnDeleteClick()
{
    // Deleting an item takes it out of its tree. Without a current row the pointer is null, and
    // delete does nothing.
    delete lvTransparentTransmit->currentItem();
}

void TfmMux_4Out::btnClearClick()
{
    lvTransparentTransmit->clear();
}

// ---- Monitor ------------------------------------------------------------------------------------

QWidget *TfmMux_4Out::buildMonitor()
{
    auto *page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("tbsRealTimeData"));
    const QString yellow = QStringLiteral("background-color: yellow;");
    auto edit = [&](const char *name) {
        QLineEdit *e = mux4Edit(page, name, true);
        e->setStyleSheet(yellow);
        return e;
    };
    edtCurPrgCount1 = edit("edtCurPrgCount1");
    edtCurStream1 = edit("edtCurStream1");
    edtMaxStream1 = edit("edtMaxStream1");
    edtCurPrgCount2 = edit("edtCurPrgCount2");
    edtCurStream2 = edit("edtCurStream2");
    edtMaxStream2 = edit("edtMaxStream2");
    TRateChart::Options options;
    // One colour for each rate, in the order in which ShowCounters() adds them: A yellow, B green.
    options.colours = {QColor(Qt::yellow), QColor(0x00, 0xFF, 0x00)};
    options.axisMinimum = 0;
    options.axisMaximum = kMux4AxisMaximum;
    options.window = kMux4MonitorPoints;
    // Lies below the axis minimum of 0, so it cannot be mistaken for a measured rate.
    options.emptyValue = -100;
    Chart1 = new TRateChart(options, page);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setTitle(QStringLiteral("Realtime Monitor"));
    auto *edits = new QGridLayout;
    const std::array<QLineEdit *, 6> all{edtCurPrgCount1, edtCurStream1, edtMaxStream1,
                                         edtCurPrgCount2, edtCurStream2, edtMaxStream2};
    // Fills the grid column by column: index 4, the current rate of output B, goes to row 1,
    // column 1, beside the current rate of output A at index 1.
    for (int i = 0; i < 6; ++i)
        edits->addWidget(all[std::size_t(i)], i % 3, i / 3);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(edits);
    layout->addWidget(Chart1, 1);
    return page;
}

// The highest rate since the program started or the last reset, in kbit/s and shared by all frames
// of this kind.
int TfmMux_4Out::MaxRateA()
{
    return g_mux4MaxRateA;
}

int TfmMux_4Out::MaxRateB()
{
    return g_mux4MaxRateB;
}

void TfmMux_4Out::ResetMaxRatesForTest()
{
    g_mux4MaxRateA = 0;
    g_mux4MaxRateB = 0;
}

// Starts the chart anew on each change of page and decides whether the device is polled. The
// channel page needs polling too, since ShowCounters() writes the rates into the captions of its
// output trees.
void TfmMux_4Out::pageChanged()
{
    Chart1->Reset();
    QWidget *current = PageControl1->currentWidget();
    if (current == tbsChunnelData || current == tbsRealTimeData)
        Timer1->start();
    else
        Timer1->stop();
}

void TfmMux_4Out::Timer1Timer()
{
    // The read runs on a worker; the window never waits on the device.
    const QString toIp = ip();
    const int toPort = port();
    PollOffGuiThread<Mux4Counters>(
        this, m_pollBusy,
        [toIp, toPort] {
            const QByteArray request("\x47\x10\x00\x00", 4);
            std::vector<std::uint8_t> reply(1024, 0);
            const int length = SendRequestEx(toIp, toPort, mux4FrameBytes(request), reply, kMux4MonitorTimeoutMs);
            // A failed exchange gives zero counters, as does a reply that is too short, so the
            // display falls to 0 for that second. The maxima are not lowered by it.
            if (length < 0)
                return Mux4Counters{};
            return ParseMux4Counters(
                QByteArrayView(reinterpret_cast<const char *>(reply.data()), qsizetype(length)));
        },
        [this](const Mux4Counters &counters) { ShowCounters(counters); });
}

// Takes one sample to the edits, the chart and the output trees. The maxima are updated first, so
// a new peak appears as current and maximum rate in the same step.
void TfmMux_4Out::ShowCounters(const Mux4Counters &counters)
{
    g_mux4MaxRateA = std::max(g_mux4MaxRateA, counters.rateA);
    g_mux4MaxRateB = std::max(g_mux4MaxRateB, counters.rateB);
    edtCurPrgCount1->setText(QStringLiteral("Number Of Programs:%1").arg(counters.programsA));
    edtCurStream1->setText(QStringLiteral("Effective Bitrate:%1Mbps").arg(mux4Mbps(counters.rateA)));
    edtMaxStream1->setText(QStringLiteral("Max Bitrate: %1Mbps").arg(mux4Mbps(g_mux4MaxRateA)));
    edtCurPrgCount2->setText(QStringLiteral("Number Of Programs:%1").arg(counters.programsB));
    edtCurStream2->setText(QStringLiteral("Effective Bitrate:%1Mbps").arg(mux4Mbps(counters.rateB)));
    edtMaxStream2->setText(QStringLiteral("Max Bitrate: %1Mbps").arg(mux4Mbps(g_mux4MaxRateB)));
    // The chart works in Mbit/s and the counters in kbit/s: 12032 is added as 12.032. Order A,
    // then B, to match the colours.
    Chart1->AddSample({counters.rateA * 0.001, counters.rateB * 0.001});
    // The root item carries the rate behind the output's name. The tree can be empty, and then
    // there is no item to write to.
    if (tvOut1Program->topLevelItemCount() > 0)
        tvOut1Program->topLevelItem(0)->setText(0, QStringLiteral("Output A %1Mbps").arg(mux4Mbps(counters.rateA)));
    if (tvOut2Program->topLevelItemCount() > 0)
        tvOut2Program->topLevelItem(0)->setText(0, QStringLiteral("Output B %1Mbps").arg(mux4Mbps(counters.rateB)));
}

} // namespace orvik::pages
