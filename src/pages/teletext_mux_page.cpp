/*
 * Lets an operator read and change the settings of the teletext multiplexer selected in the host,
 * watch its bit rate and edit its PID remapping table. A successful read shows its value and marks
 * a kept item as filled for that unit; a Setting first asks that item whether the value belongs to
 * the selected unit, then converts the text under a guard, and sends last. The constructor builds
 * the tabs before it wires the kept items to their controls, and InitTeletextMuxPortLists has to
 * fill the drop-down lists before a read can select rows in them. RefreshTeletextMuxTab forgets
 * what was kept and reads the programs of an online unit. The monitor polls on a worker while its
 * tab is shown, and the remapping table is sent just for channels that answered the last Refresh.
 */
#include "pages/teletext_mux_page.h"

#include "editors/frames/rate_chart.h"
#include "editors/nit/tabout_box4.h"
#include "editors/programs/about_box5.h"
#include "editors/programs/fm_spare_prg.h"
#include "editors/programs/program_tree.h"
#include "pages/mux2_out_page.h"
#include "pages/mux_page_parts.h"
#include "toolbox/transport/field_row.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/texts/language.h"
#include "pages/page_host.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/widgets/char_key_filter.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtCharts/QValueAxis>
#include <QtCore/QEvent>
#include <QtCore/QSignalBlocker>
#include <QtCore/QTimer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <array>

namespace orvik::pages {

namespace {

// A remote setting's read waits up to three seconds: a device job on copies of the address, its
// value taken only once the job is Done for the unit it began with (nothing after a Cancel).
template <class Value>
std::optional<Value> teleReadJob(QWidget *owner, const QString &what, const QString &ip, int port,
                                 std::optional<Value> (*read)(const QString &, int))
{
    // The lambda captures the address, port and function pointer by value, so the job touches no
    // widget and no page member while it runs.
    const TDeviceJobResult<std::optional<Value>> got = RunDeviceJob<std::optional<Value>>(
        owner, QStringLiteral("Reading the %1").arg(what), [ip, port, read](TDeviceJobState &) { return read(ip, port); });
    // Two kinds of nothing become one here: a job that did not finish, and a finished read that
    // returned no value. Callers treat both alike and leave their controls as they were.
    return got ? *got : std::nullopt;
}

// Its write, as a job that writes: after a Cancel the runner says the unit may hold the new value.
template <class Value>
void teleWriteJob(QWidget *owner, const QString &what, const QString &action, const QString &ip, int port,
                  void (*write)(const QString &, int, const Value &), const Value &value)
{
    // The action text is the caption of the button pressed, and both names of the value are built
    // from `what`, so the job's messages match what the operator clicked.
    RunDeviceJob<bool>(owner, QStringLiteral("Writing the %1").arg(what),
                       TJobWrites{ip, port, action, QStringLiteral("the new %1").arg(what)},
                       [ip, port, write, value](TDeviceJobState &) {
                           // The write functions return nothing, so the job's true says that the
                           // call was made, not that the unit accepted the value. The result is
                           // not used by this helper.
                           write(ip, port, value);
                           return true;
                       });
}

// teleWriteJob deduces Value from a pointer to a function that takes its value by const reference.
// These two wrappers give the one-byte setters that shape; SetTelePorts is passed to it directly.
void teleSetForceVideo(const QString &ip, int port, const std::uint8_t &value) { SetTeleForceVideo(ip, port, value); }
void teleSetPidMapping(const QString &ip, int port, const std::uint8_t &value) { SetTelePidMapping(ip, port, value); }

// The parent given to these small factories is provisional for a control that later goes through
// teleGroup, which moves it into the group box. The object name is the C++ member's name, so a
// control can be found by it at run time.
QPushButton *teleButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QLineEdit *teleEdit(QWidget *parent, const char *name, bool readOnly = false)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(readOnly);
    return edit;
}

QRadioButton *teleRadio(QWidget *parent, const char *name, const QString &caption)
{
    auto *radio = new QRadioButton(caption, parent);
    radio->setObjectName(QLatin1String(name));
    return radio;
}

QComboBox *teleCombo(QWidget *parent, const char *name)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    return combo;
}

// The order of the teleTab calls is the order of the tabs on screen, since each call appends.
QWidget *teleTab(QTabWidget *tabs, const char *name, const QString &caption)
{
    auto *tab = new QWidget(tabs);
    tab->setObjectName(QLatin1String(name));
    tabs->addTab(tab, caption);
    return tab;
}

// A group with its controls in one row.
QGroupBox *teleGroup(QWidget *parent, const QString &caption, std::initializer_list<QWidget *> controls)
{
    auto *group = new QGroupBox(caption, parent);
    auto *row = new QHBoxLayout(group);
    for (QWidget *control : controls) {
        // Labels are passed in without a parent, and this gives them the group as owner, so they
        // are deleted with it. The order of the list is the order from left to right.
        control->setParent(group);
        row->addWidget(control);
    }
    return group;
}

// The row whose value is `value`; no row when none has it (the value read then goes back as read).
void teleSelectByValue(QComboBox *combo, std::uint8_t value)
{
    // findData gives -1 when no row carries the value, and setCurrentIndex(-1) then shows none. A
    // port byte of 9 does this, as the port rows run from 0 to 8. The cast to int matches the type
    // the rows were filled with.
    combo->setCurrentIndex(combo->findData(int(value)));
    NoteUnlistedValue(combo, int(value));
}

// The cast to one byte loses nothing as long as each row's data stays within 0 to 255;
// InitTeletextMuxPortLists fills 0 to 8 and 1 to 255.
std::uint8_t teleSelectedValue(const QComboBox *combo)
{
    return combo->currentIndex() < 0 ? kTeleNoInterval : std::uint8_t(combo->currentData().toInt());
}

// The four lists' values: a list that shows no row carries the byte read for it.
TeleFourBytes teleSelectedOrRead(const std::array<const QComboBox *, 4> &lists, const TeleFourBytes &read)
{
    // Lists and bytes are matched by position, so the caller must pass the lists in the order the
    // read filled them. With 2, 9, 0, 1 read as ports, the second list shows no row; if the
    // operator picks 5 in the first, the bytes sent are 5, 9, 0, 1, and the 9 survives.
    TeleFourBytes out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = lists[i]->currentIndex() < 0 ? read[i] : teleSelectedValue(lists[i]);
    return out;
}


// A pair of radio buttons with neither checked: the choice was not read.
void teleNoChoice(std::initializer_list<QRadioButton *> radios)
{
    for (QRadioButton *radio : radios) {
        // Qt does not let the checked button of an exclusive group be unchecked, so exclusiveness
        // is lifted around the change. It is restored at once, or later clicks could leave both
        // buttons checked.
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
    }
}

constexpr auto kTeleRemoteSetting = "Remote Setting";

void teleWarn(QWidget *parent, const QString &text)
{
    ShowMessageBox(parent, text, QString(), QMessageBox::Ok, QMessageBox::Warning);
}

} // namespace

// The order of the build calls matters: keepRemoteSetting connects and declares controls made by
// buildRemoteSetting and buildPidPass, so it must follow both.
TTeletextMuxPage::TTeletextMuxPage(TPageHost &host, TMuxSharedState &shared, QWidget *parent)
    : QWidget(parent), Shared(shared), m_host(host)
{
    setObjectName(QStringLiteral("tabTeletextMux"));
    auto *layout = new QVBoxLayout(this);
    PageControl13 = new QTabWidget(this);
    PageControl13->setObjectName(QStringLiteral("PageControl13"));
    layout->addWidget(PageControl13);
    TabSheet47 = teleTab(PageControl13, "TabSheet47", QStringLiteral("CH Parameters "));
    TabSheet48 = teleTab(PageControl13, "TabSheet48", QStringLiteral("Remote Setting"));
    TabSheet49 = teleTab(PageControl13, "TabSheet49", QStringLiteral("Realtime Monitor"));
    TabSheet50 = teleTab(PageControl13, "TabSheet50", QStringLiteral("NITParameters "));
    TabSheet51 = teleTab(PageControl13, "TabSheet51", QStringLiteral("PID Pass"));
    TabSheet1 = teleTab(PageControl13, "TabSheet1", QStringLiteral("Prg Backup"));
    buildRemoteSetting();
    buildMonitor();
    buildPidPass();
    keepRemoteSetting();
    buildNit();
    // The backup-program table: kept, with its exchange bound, but its sheet is not shown.
    fmSparePrg1 = new TfmSparePrg(TabSheet1);
    fmSparePrg1->setObjectName(QStringLiteral("fmSparePrg1"));
    fmSparePrg1->bindTeletextMuxExchange();
    (new QVBoxLayout(TabSheet1))->addWidget(fmSparePrg1);

    buildChannelTrees();
    auto *timeoutRow = new QFormLayout;
    // The cast is unchecked and the result is used at once, so TabSheet47 must already own a box
    // layout here. Keep these lines after the build calls.
    static_cast<QBoxLayout *>(TabSheet47->layout())->addLayout(timeoutRow);
    edtText2OutMuxTimeout = teleEdit(TabSheet47, "edtText2OutMuxTimeout");
    // The time-out is held in milliseconds and shown in whole seconds. The text is set before the
    // signal is connected, so showing it does not round the stored value: 12500 shows as 12 and
    // stays 12500 until someone edits the field.
    edtText2OutMuxTimeout->setText(QString::number(TeletextMuxTimeout / 1000));
    BindKeyFilter(edtText2OutMuxTimeout, KeyFilterKind::Decimal);
    timeoutRow->addRow(QStringLiteral("Time Out(Second)  "), edtText2OutMuxTimeout);
    // A text that does not convert keeps the time-out it had.
    connect(edtText2OutMuxTimeout, &QLineEdit::textChanged, this, [this] {
        // This runs at each change of the text, so typing 30 sets 3000 first and 30000 after the
        // second digit. An empty field does not convert and therefore changes nothing.
        if (const std::optional<int> seconds = TryStrToInt(edtText2OutMuxTimeout->text()); seconds && *seconds >= 0)
            TeletextMuxTimeout = *seconds * 1000;
    });

    // QTabWidget shows and hides its pages as the operator switches tabs, so the Show and Hide
    // events of these two serve as entering and leaving them.
    for (QWidget *tab : {TabSheet48, TabSheet49})
        tab->installEventFilter(this);
    // Registers Timer2Tick as this page's callback under kType. The page does not own a timer for
    // the monitor; it starts and stops the shared one through StartMonitor and StopMonitor.
    Shared.Serve(kType, this, [this] { Timer2Tick(); });
    m_shared = &Shared;
}

TTeletextMuxPage::~TTeletextMuxPage()
{
    // The tabs are children and are deleted by the QWidget base destructor, after this class's own
    // members are gone. With the filters removed first, their last hide events do not come back to
    // a page that is being torn down.
    for (QWidget *tab : {TabSheet48, TabSheet49})
        tab->removeEventFilter(this);
}

// Makes the controls and connects their clicks, but fills none of the drop-down lists. The start
// values in the edits and radios are for display: they do not mark a kept item as filled, so a
// Setting pressed before a read or an edit does not send them.
void TTeletextMuxPage::buildRemoteSetting()
{
    auto *layout = new QVBoxLayout(TabSheet48);
    Edit114 = teleEdit(TabSheet48, "Edit114");
    Edit114->setText(QStringLiteral("0"));
    // Five characters still admit 99999, so the limit of 65535 has to be checked when the value is
    // sent.
    Edit114->setMaxLength(5);
    BitBtn62 = teleButton(TabSheet48, "BitBtn62", QStringLiteral("Read"));
    BitBtn63 = teleButton(TabSheet48, "BitBtn63", QStringLiteral("Setting"));
    layout->addWidget(teleGroup(TabSheet48, QStringLiteral("TS_ID"),
                                {new QLabel(QStringLiteral("TS ID")), Edit114, BitBtn62, BitBtn63}));
    Edit115 = teleEdit(TabSheet48, "Edit115");
    Edit115->setText(QStringLiteral("54.000"));
    Edit115->setMaxLength(7);
    BitBtn64 = teleButton(TabSheet48, "BitBtn64", QStringLiteral("Read"));
    BitBtn65 = teleButton(TabSheet48, "BitBtn65", QStringLiteral("Setting"));
    layout->addWidget(teleGroup(TabSheet48, QStringLiteral("Stream"),
                                {new QLabel(QStringLiteral("Output Bitrate ")), Edit115,
                                 new QLabel(QStringLiteral("Mbps")), BitBtn64, BitBtn65}));
    RadioButton91 = teleRadio(TabSheet48, "RadioButton91", QStringLiteral("Enable "));
    RadioButton91->setChecked(true);
    RadioButton92 = teleRadio(TabSheet48, "RadioButton92", QStringLiteral("Disable"));
    BitBtn66 = teleButton(TabSheet48, "BitBtn66", QStringLiteral("Read"));
    BitBtn67 = teleButton(TabSheet48, "BitBtn67", QStringLiteral("Setting"));
    layout->addWidget(teleGroup(TabSheet48, QStringLiteral("SDT"), {RadioButton91, RadioButton92, BitBtn66, BitBtn67}));
    rbForceVideoOptP1 = teleRadio(TabSheet48, "rbForceVideoOptP1", QStringLiteral("Reserved 1  "));
    rbForceVideoOptP1->setChecked(true);
    rbForceVideoOptP0 = teleRadio(TabSheet48, "rbForceVideoOptP0", QStringLiteral("Reserved 0  "));
    btnForceVideoOptGet = teleButton(TabSheet48, "btnForceVideoOptGet", QStringLiteral("Read"));
    btnForceVideoOptSet = teleButton(TabSheet48, "btnForceVideoOptSet", QStringLiteral("Setting"));
    gbForceVideoOpt = teleGroup(TabSheet48, QStringLiteral("Force Video Optition"),
                                {rbForceVideoOptP1, rbForceVideoOptP0, btnForceVideoOptGet, btnForceVideoOptSet});
    gbForceVideoOpt->setObjectName(QStringLiteral("gbForceVideoOpt"));
    // The group is hidden, yet its buttons and radios exist, because keepRemoteSetting and the
    // handler table below use their pointers without a check.
    gbForceVideoOpt->setVisible(false);
    layout->addWidget(gbForceVideoOpt);
    rbPidMap = teleRadio(TabSheet48, "rbPidMap", QStringLiteral("Yes"));
    rbPidMap->setChecked(true);
    rbPidNotMap = teleRadio(TabSheet48, "rbPidNotMap", QStringLiteral("No"));
    btnPidMappingGet = teleButton(TabSheet48, "btnPidMappingGet", QStringLiteral("Read"));
    btnPidMappingSet = teleButton(TabSheet48, "btnPidMappingSet", QStringLiteral("Setting"));
    layout->addWidget(teleGroup(TabSheet48, QStringLiteral("PID Mapping"),
                                {rbPidMap, rbPidNotMap, btnPidMappingGet, btnPidMappingSet}));
    edtTeleOrgNetworkId = teleEdit(TabSheet48, "edtTeleOrgNetworkId");
    // Seven digits fit an int without overflow, but not the 16-bit id, so
    // btnTeleOrgNetworkIdSetClick checks the range itself.
    edtTeleOrgNetworkId->setMaxLength(7);
    BindKeyFilter(edtTeleOrgNetworkId, KeyFilterKind::Decimal);
    btnTeleOrgNetworkIdGet = teleButton(TabSheet48, "btnTeleOrgNetworkIdGet", QStringLiteral("Read"));
    btnTeleOrgNetworkIdSet = teleButton(TabSheet48, "btnTeleOrgNetworkIdSet", QStringLiteral("Setting"));
    layout->addWidget(teleGroup(TabSheet48, QString(),
                                {new QLabel(QStringLiteral("Org Network id")), edtTeleOrgNetworkId,
                                 btnTeleOrgNetworkIdGet, btnTeleOrgNetworkIdSet}));
    // These four lists stay empty until InitTeletextMuxPortLists is called. A read that arrives
    // before then finds no matching row and shows none.
    cbDataBroadcastPort = teleCombo(TabSheet48, "cbDataBroadcastPort");
    cbEPGPorts = teleCombo(TabSheet48, "cbEPGPorts");
    cbNitSrcPort = teleCombo(TabSheet48, "cbNitSrcPort");
    cbBatPort = teleCombo(TabSheet48, "cbBatPort");
    btnTeleTextDataServicePorts = teleButton(TabSheet48, "btnTeleTextDataServicePorts", QStringLiteral("Read"));
    btnDataServicePorts = teleButton(TabSheet48, "btnDataServicePorts", QStringLiteral("Setting"));
    layout->addWidget(teleGroup(TabSheet48, QStringLiteral("Data  Server"),
                                {new QLabel(QStringLiteral("Broadcast Port")), cbDataBroadcastPort,
                                 new QLabel(QStringLiteral("EPG Port")), cbEPGPorts,
                                 new QLabel(QStringLiteral("Nit Source Port")), cbNitSrcPort,
                                 new QLabel(QStringLiteral("Bat Port")), cbBatPort, btnTeleTextDataServicePorts,
                                 btnDataServicePorts}));
    cbBasicTimeUnit = teleCombo(TabSheet48, "cbBasicTimeUnit");
    cbPatInterval = teleCombo(TabSheet48, "cbPatInterval");
    cbPmtInterval = teleCombo(TabSheet48, "cbPmtInterval");
    cbSdtInterval = teleCombo(TabSheet48, "cbSdtInterval");
    btnTeleMuxIntervalGet = teleButton(TabSheet48, "btnTeleMuxIntervalGet", QStringLiteral("Read"));
    btnTeleMuxIntervalSet = teleButton(TabSheet48, "btnTeleMuxIntervalSet", QStringLiteral("Setting"));
    auto *intervals = teleGroup(TabSheet48, QStringLiteral("Interval"),
                                {new QLabel(QStringLiteral("Unit")), cbBasicTimeUnit,
                                 new QLabel(QStringLiteral("PAT Interval")), cbPatInterval,
                                 new QLabel(QStringLiteral("PMT Interval")), cbPmtInterval,
                                 new QLabel(QStringLiteral("SDT Interval")), cbSdtInterval, btnTeleMuxIntervalGet,
                                 btnTeleMuxIntervalSet});
    intervals->setObjectName(QStringLiteral("gbTeleMuxInterval"));
    layout->addWidget(intervals);
    btnTableEditor = teleButton(TabSheet48, "btnTableEditor", QStringLiteral("PSI/SI Editor"));
    layout->addWidget(btnTableEditor);
    layout->addStretch(1);

    BindKeyFilter(Edit114, KeyFilterKind::Decimal);
    BindKeyFilter(Edit115, KeyFilterKind::Address);
    connect(Edit114, &QLineEdit::editingFinished, this, &TTeletextMuxPage::Edit114Exit);
    connect(Edit115, &QLineEdit::editingFinished, this, &TTeletextMuxPage::Edit115Exit);
    // Each button is paired with its click handler in one table. A new Read or Setting button
    // needs a row here and a place in the role lists at the end of keepRemoteSetting.
    const std::pair<QPushButton *, void (TTeletextMuxPage::*)()> handlers[] = {
        {BitBtn62, &TTeletextMuxPage::BitBtn62Click},
        {BitBtn63, &TTeletextMuxPage::BitBtn63Click},
        {BitBtn64, &TTeletextMuxPage::BitBtn64Click},
        {BitBtn65, &TTeletextMuxPage::BitBtn65Click},
        {BitBtn66, &TTeletextMuxPage::BitBtn66Click},
        {BitBtn67, &TTeletextMuxPage::BitBtn67Click},
        {btnForceVideoOptGet, &TTeletextMuxPage::btnForceVideoOptGetClick},
        {btnForceVideoOptSet, &TTeletextMuxPage::btnForceVideoOptSetClick},
        {btnPidMappingGet, &TTeletextMuxPage::btnPidMappingGetClick},
        {btnPidMappingSet, &TTeletextMuxPage::btnPidMappingSetClick},
        {btnTeleOrgNetworkIdGet, &TTeletextMuxPage::btnTeleOrgNetworkIdGetClick},
        {btnTeleOrgNetworkIdSet, &TTeletextMuxPage::btnTeleOrgNetworkIdSetClick},
        {btnTeleTextDataServicePorts, &TTeletextMuxPage::btnTeleTextDataServicePortsClick},
        {btnDataServicePorts, &TTeletextMuxPage::btnDataServicePortsClick},
        {btnTeleMuxIntervalGet, &TTeletextMuxPage::btnTeleMuxIntervalGetClick},
        {btnTeleMuxIntervalSet, &TTeletextMuxPage::btnTeleMuxIntervalSetClick},
        {btnTableEditor, &TTeletextMuxPage::TableEditorClick},
    };
    for (const auto &[button, handler] : handlers)
        connect(button, &QPushButton::clicked, this, handler);
}

// Every value a Setting sends records where it came from; a Setting of a value that was not read
// from the selected unit, nor typed or chosen for it, sends nothing and says why.
void TTeletextMuxPage::keepRemoteSetting()
{
    // The callback empties the control when the kept value is dropped. clear() emits textChanged
    // but not textEdited, so emptying the field is not mistaken for the operator typing a value
    // for the new unit.
    m_tsId = new TKeptItem(this, QStringLiteral("TS ID"), [this] { Edit114->clear(); });
    m_bitrate = new TKeptItem(this, QStringLiteral("bitrate"), [this] { Edit115->clear(); });
    // A byte read from the unit left behind goes with it: a radio clicked for this one sends its 1 or 0.
    m_sdt = new TKeptItem(this, QStringLiteral("SDT"), [this] {
        teleNoChoice({RadioButton91, RadioButton92});
        m_sdtRead = 0;
    });
    m_forceVideo = new TKeptItem(this, QStringLiteral("force video option"), [this] {
        teleNoChoice({rbForceVideoOptP1, rbForceVideoOptP0});
        m_forceVideoRead = 0;
    });
    m_pidMapping = new TKeptItem(this, QStringLiteral("PID mapping"), [this] {
        teleNoChoice({rbPidMap, rbPidNotMap});
        // Zero makes the next click count as it looks. If a 2 read from the former unit stayed,
        // clicking "No" would match the state that 2 shows, and 2 would be sent instead of 1.
        m_pidMappingRead = 0;
    });
    m_orgNetworkId = new TKeptItem(this, QStringLiteral("original network id"), [this] { edtTeleOrgNetworkId->clear(); });
    m_ports = new TKeptItem(this, QStringLiteral("data service ports"), [this] {
        for (QComboBox *combo : {cbDataBroadcastPort, cbEPGPorts, cbNitSrcPort, cbBatPort}) {
            ShowNoRow(combo);
            // Rows picked for the former unit must not count towards the four picks needed for the
            // next one.
            m_chosenLists.remove(combo);
        }
        m_portsRead = {};
    });
    m_intervals = new TKeptItem(this, QStringLiteral("intervals"), [this] {
        for (QComboBox *combo : {cbBasicTimeUnit, cbPatInterval, cbPmtInterval, cbSdtInterval}) {
            ShowNoRow(combo);
            m_chosenLists.remove(combo);
        }
        // The bytes are zeroed together with the lists, so a list without a row cannot later pass
        // on a byte that came from another unit.
        m_intervalsRead = {};
    });

    const std::pair<QLineEdit *, TKeptItem *> edits[] = {
        {Edit114, m_tsId}, {Edit115, m_bitrate}, {edtTeleOrgNetworkId, m_orgNetworkId}};
    // textEdited fires for the operator's typing and not for setText, so the read handlers have to
    // call Filled themselves. The unit is asked for when the edit happens, not when the signal is
    // connected.
    for (const auto &[edit, item] : edits)
        connect(edit, &QLineEdit::textEdited, this, [this, item] { item->Filled(selectedUnit()); });
    // The SDT, force-video and PID-mapping settings carry the operator's choice alone: a radio
    // clicked is his for the selected unit, read or not. The ports and the intervals go as four
    // bytes, so they are his once he chose a row in each of the four lists (a list he did not choose
    // in shows its start row or none, a value nobody chose for this unit).
    const std::pair<std::array<QRadioButton *, 2>, TKeptItem *> choices[] = {
        {{RadioButton91, RadioButton92}, m_sdt},
        {{rbForceVideoOptP1, rbForceVideoOptP0}, m_forceVideo},
        {{rbPidMap, rbPidNotMap}, m_pidMapping}};
    for (const auto &[radios, item] : choices)
        for (QRadioButton *radio : radios)
            connect(radio, &QRadioButton::clicked, this, [this, item] { item->Filled(selectedUnit()); });
    const std::pair<std::array<QComboBox *, 4>, TKeptItem *> fours[] = {
        {{cbDataBroadcastPort, cbEPGPorts, cbNitSrcPort, cbBatPort}, m_ports},
        {{cbBasicTimeUnit, cbPatInterval, cbPmtInterval, cbSdtInterval}, m_intervals}};
    // `activated` is emitted when the operator picks a row, even the row already shown, and not
    // when code sets the index. Confirming the start row is therefore a valid choice. After a
    // successful read the item is already filled, and changing a single list is then enough.
    for (const auto &[lists, item] : fours)
        for (QComboBox *list : lists)
            connect(list, &QComboBox::activated, this, [this, list, lists, item] {
                // The list just used is recorded before the test, or the fourth pick would not
                // complete the set. With three lists picked and the fourth untouched, the item
                // stays unfilled and Setting refuses.
                m_chosenLists.insert(list);
                if (std::all_of(lists.begin(), lists.end(),
                                [this](const QComboBox *l) { return m_chosenLists.contains(l) && l->currentIndex() >= 0; }))
                    item->Filled(selectedUnit());
            });
    // The pass-through rows shown are the last Refresh's; Send writes only the channels it read from
    // the selected unit. The NIT sheet was typed for the unit selected. Another unit's selection
    // empties both.
    new TKeptState(this, [this] {
        ListView9->clear();
        ResetNitSheet();
    });
    for (int c = 1; c <= kTeleProgramChannels; ++c) {
        // Channels count from 1 while the vector counts from 0, so channel c's item is at index c
        // - 1. Its callback clears the program data and the tree nodes together, which keeps the
        // tree from showing programs that are no longer held.
        m_outputLists.push_back(new TKeptItem(this, QStringLiteral("CH%1 output programs").arg(c), [this, c] {
            m_programs->output(c).clear();
            ClearNodeChildren(ChNodeByNumber(TreeView9, c));
        }));
    }
    // Refresh and Send of the PID Pass tab get their roles here, apart from the setting buttons
    // declared below.
    DeclareControl(BitBtn79, DeviceButtonRole::Reads);
    DeclareControl(BitBtn77, DeviceButtonRole::Writes);
    // The hand-sent reads: a setting's read (47 43 nn 00), a channel's PID list (47 43 13 c), an input
    // channel's and an output channel's programs (47 43 03 c, 47 43 08 c 00), an input channel's whole
    // program table (47 43 23 c 00, on selecting the node), and the configuration backup Local Save
    // reads (47 b0 00 00).
    DeclareReadRequests(this, {{QByteArray("\x47\x43\x09\x00", 4), 0}, {QByteArray("\x47\x43\x0a\x00", 4), 0},
                               {QByteArray("\x47\x43\x0b\x00", 4), 0}, {QByteArray("\x47\x43\x0d\x00", 4), 0},
                               {QByteArray("\x47\x43\x15\x00", 4), 0}, {QByteArray("\x47\x43\x18\x00", 4), 0},
                               {QByteArray("\x47\x43\x13", 3), 4}, {QByteArray("\x47\x43\x03", 3), 4},
                               {QByteArray("\x47\x43\x08", 3), 5}, {QByteArray("\x47\x43\x23", 3), 5},
                               ConfigBackupReadRequest()});
    // These lists must agree with what the handlers do: a button whose handler writes to the unit
    // belongs among the writers, even if it shows a value too.
    for (QPushButton *reader : {BitBtn62, BitBtn64, BitBtn66, btnForceVideoOptGet, btnPidMappingGet,
                                btnTeleOrgNetworkIdGet, btnTeleTextDataServicePorts, btnTeleMuxIntervalGet})
        DeclareControl(reader, DeviceButtonRole::Reads);
    for (QPushButton *writer : {BitBtn63, BitBtn65, BitBtn67, btnForceVideoOptSet, btnPidMappingSet,
                                btnTeleOrgNetworkIdSet, btnDataServicePorts, btnTeleMuxIntervalSet})
        DeclareControl(writer, DeviceButtonRole::Writes);
}

// Built anew at each call, so it names the unit selected at that moment. The last part is left
// empty, as in the {ip, port, {}} keys used with m_pidReads, and keys meant to match must be built
// alike.
TUnitPart TTeletextMuxPage::selectedUnit() const
{
    return {m_host.SelectedIp(), m_host.SelectedPort(), {}};
}

// Makes the read-only texts and the chart that showMonitor fills. The texts set here are
// placeholders until the first poll is shown.
void TTeletextMuxPage::buildMonitor()
{
    auto *layout = new QVBoxLayout(TabSheet49);
    auto *texts = new QHBoxLayout;
    Edit116 = teleEdit(TabSheet49, "Edit116", true);
    Edit116->setText(QStringLiteral("BitRate:"));
    Edit117 = teleEdit(TabSheet49, "Edit117", true);
    Edit117->setText(QStringLiteral("Program Num:"));
    Edit118 = teleEdit(TabSheet49, "Edit118", true);
    Edit118->setText(QStringLiteral("MaxBitRate"));
    for (QLineEdit *edit : {Edit116, Edit117, Edit118})
        texts->addWidget(edit);
    layout->addLayout(texts);
    TRateChart::Options options;
    options.colours = {Qt::red};
    options.axisMinimum = 0;
    // The axis ends at 120, the same upper limit in Mbps that Edit115Exit applies to the output
    // bit rate.
    options.axisMaximum = 120;
    options.window = 25;
    Chart2 = new TRateChart(options, TabSheet49);
    Chart2->setObjectName(QStringLiteral("Chart2"));
    Chart2->setTitle(QStringLiteral("BitRate"));
    layout->addWidget(Chart2, 1);
}

void TTeletextMuxPage::buildPidPass()
{
    auto *layout = new QVBoxLayout(TabSheet51);
    ListView9 = new QTreeWidget(TabSheet51);
    ListView9->setObjectName(QStringLiteral("ListView9"));
    ListView9->setRootIsDecorated(false);
    ListView9->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The column order is relied on elsewhere: channel, old PID, new PID. BitBtn75Click and
    // BitBtn78Click write and read the columns by these positions.
    ListView9->setHeaderLabels({QStringLiteral("     CH"), QStringLiteral("    Old PID"), QStringLiteral("       New PID")});
    layout->addWidget(ListView9, 1);
    auto *buttons = new QHBoxLayout;
    BitBtn75 = teleButton(TabSheet51, "BitBtn75", QStringLiteral("Add"));
    BitBtn76 = teleButton(TabSheet51, "BitBtn76", QStringLiteral("Delete"));
    BitBtn77 = teleButton(TabSheet51, "BitBtn77", QStringLiteral("Send"));
    BitBtn78 = teleButton(TabSheet51, "BitBtn78", QStringLiteral("Edit"));
    BitBtn79 = teleButton(TabSheet51, "BitBtn79", QStringLiteral("Refresh"));
    BitBtn80 = teleButton(TabSheet51, "BitBtn80", QStringLiteral("Clear"));
    for (QPushButton *button : {BitBtn75, BitBtn76, BitBtn77, BitBtn78, BitBtn79, BitBtn80})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    connect(BitBtn75, &QPushButton::clicked, this, &TTeletextMuxPage::BitBtn75Click);
    connect(BitBtn76, &QPushButton::clicked, this, &TTeletextMuxPage::BitBtn76Click);
    connect(BitBtn77, &QPushButton::clicked, this, &TTeletextMuxPage::BitBtn77Click);
    connect(BitBtn78, &QPushButton::clicked, this, &TTeletextMuxPage::BitBtn78Click);
    connect(BitBtn79, &QPushButton::clicked, this, &TTeletextMuxPage::BitBtn79Click);
    connect(BitBtn80, &QPushButton::clicked, this, &TTeletextMuxPage::BitBtn80Click);
}

// Gives the lists their rows, each with its byte value as item data, which teleSelectByValue
// searches and teleSelectedValue returns. Each list is cleared first, so a second call does not
// double the rows.
void TTeletextMuxPage::InitTeletextMuxPortLists()
{
    // The backup sheet is hidden by its looked-up index, which still finds the right one if the
    // tabs are reordered. Its table goes on existing behind it.
    PageControl13->setTabVisible(PageControl13->indexOf(TabSheet1), false);
    const std::pair<QComboBox *, const char *> ports[] = {
        {cbDataBroadcastPort, "Disable"}, {cbEPGPorts, "Disable"}, {cbNitSrcPort, "Manual"}, {cbBatPort, "disable"}};
    for (const auto &[combo, first] : ports) {
        combo->clear();
        // Value 0 has a word instead of a number, and the word differs by list; the byte sent is 0
        // in each case.
        combo->addItem(QLatin1String(first), 0);
        for (int value = 1; value <= 8; ++value)
            combo->addItem(QString::number(value), value);
        // Setting the index from code does not emit `activated`, so this start row does not count
        // as chosen by the operator.
        combo->setCurrentIndex(0);
    }
    cbBasicTimeUnit->clear();
    // The text is ten times the byte: 1 shows as 10ms and 255 as 2550ms. There is no row for 0, so
    // a 0 read from the unit shows no row and is sent back as 0.
    for (int value = 1; value <= 255; ++value)
        cbBasicTimeUnit->addItem(QStringLiteral("%1ms").arg(value * 10), value);
    ShowNoRow(cbBasicTimeUnit);
    for (QComboBox *combo : {cbPatInterval, cbPmtInterval, cbSdtInterval}) {
        combo->clear();
        for (int value = 1; value <= 255; ++value)
            combo->addItem(QString::number(value), value);
        ShowNoRow(combo);
    }
}

// Brings the page to a newly selected unit: the channel nodes are emptied and relabelled, the kept
// values forgotten, and the programs read again if the unit is online.
void TTeletextMuxPage::RefreshTeletextMuxTab()
{
    // The program nodes go; the lists stay until the next read of their channel.
    for (QTreeWidget *tree : {TreeView8, TreeView9}) {
        for (int c = 1; c <= kTeleProgramChannels; ++c) {
            // A tree may lack a node for some channel number; it is skipped and the others are
            // still reset.
            QTreeWidgetItem *node = ChNodeByNumber(tree, c);
            if (!node)
                continue;
            ClearNodeChildren(node);
            node->setText(0, Text(TextId::Ch) + QString::number(c));
            if (ProgramTreeNode *own = ProgramTreeNode::from(node))
                own->setImage(3);
        }
        TMux2OutPage::ShowTreeLayer(tree, 3); // the roots expanded with all their levels
    }
    // Nothing read from the unit selected before stays for a Setting to write to this one.
    ForgetKeptState(this);
    // Reading has to come after the forgetting above, which would otherwise drop what the read has
    // just filled. For an offline unit the trees keep their bare channel nodes.
    if (m_host.SelectedOnline())
        ReadTeletextMuxPrograms();
}

// Turns tab changes into calls to the show and hide handlers. The event is passed on to the base
// class and not swallowed, so the tabs still process it themselves.
bool TTeletextMuxPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        if (watched == TabSheet48)
            TabSheet48Show();
        else if (watched == TabSheet49)
            TabSheet49Show();
    } else if (event->type() == QEvent::Hide && watched == TabSheet49) {
        TabSheet49Hide();
    }
    return QWidget::eventFilter(watched, event);
}

// Entering the tab reads the stream settings and then the SDT state, each time it is shown. A bit
// rate or TS ID typed but not yet sent is replaced by the unit's own value when the reply matches.
void TTeletextMuxPage::TabSheet48Show()
{
    if (!m_host.SelectedOnline())
        return;
    const auto reply = ReadTeleStream(m_host.SelectedIp(), m_host.SelectedPort(), 10, 200);
    // Without any reply the SDT read is skipped too, which spares the operator a second wait on a
    // silent unit.
    if (!reply)
        return;
    // A reply with the wrong head leaves both edits and their kept items alone, but the unit did
    // answer, so the SDT is still asked for below.
    if (reply->headMatched) {
        Edit115->setText(Mux2BitrateText(reply->settings.bitrateKbits));
        Edit114->setText(QString::number(reply->settings.tsId));
        m_bitrate->Filled(selectedUnit());
        m_tsId->Filled(selectedUnit());
    }
    BitBtn66Click();
}

// The reply's settings hold the bit rate as well, but just the TS ID is taken, so a bit rate being
// typed is not overwritten.
void TTeletextMuxPage::BitBtn62Click()
{
    const auto reply = ReadTeleStream(m_host.SelectedIp(), m_host.SelectedPort(), 8, 100);
    if (reply && reply->headMatched) {
        Edit114->setText(QString::number(reply->settings.tsId));
        m_tsId->Filled(selectedUnit());
    }
}

// The checks run from the general to the particular: the value must belong to the selected unit,
// its text must convert, and the number must be in range. Each failure returns before anything is
// sent.
void TTeletextMuxPage::BitBtn63Click()
{
    int tsId = 0;
    if (!GuardConversion(
            [&] {
                // Both steps are inside the guard, which reports a failure of either and returns
                // false. The ownership check comes first, so an empty field after a change of unit
                // is explained as unread and not as bad text.
                RequireFilled({m_tsId}, selectedUnit(), BitBtn63, QLatin1String(kTeleRemoteSetting));
                tsId = StrToInt(Edit114->text());
            },
            this))
        return;
    // Its low 16 bits would name another stream: refused.
    if (tsId < 0 || tsId > kTeleMaxTsId) {
        teleWarn(this, QStringLiteral("Input Value Max=65535,Min=0"));
        return;
    }
    SetTeleTsId(m_host.SelectedIp(), m_host.SelectedPort(), std::uint16_t(tsId));
}

// The counterpart of BitBtn62Click for the bit rate: it leaves the TS ID edit untouched.
void TTeletextMuxPage::BitBtn64Click()
{
    const auto reply = ReadTeleStream(m_host.SelectedIp(), m_host.SelectedPort(), 10, 100);
    if (reply && reply->headMatched) {
        Edit115->setText(Mux2BitrateText(reply->settings.bitrateKbits));
        m_bitrate->Filled(selectedUnit());
    }
}

// The value travels in kbit/s while the field shows Mbps; Mux2BitrateFromText converts one into
// the other and may fail, which is why it is called inside the guard.
void TTeletextMuxPage::BitBtn65Click()
{
    std::uint32_t kbits = 0;
    if (!GuardConversion(
            [&] {
                RequireFilled({m_bitrate}, selectedUnit(), BitBtn65, QLatin1String(kTeleRemoteSetting));
                kbits = Mux2BitrateFromText(Edit115->text());
            },
            this))
        return;
    SetTeleBitrate(m_host.SelectedIp(), m_host.SelectedPort(), kbits);
}

// Warns when the field is left or Enter is pressed, but neither corrects the text nor blocks a
// later click. The refusal itself is in BitBtn63Click. An empty field is accepted in silence,
// since it is the normal state after a change of unit.
void TTeletextMuxPage::Edit114Exit()
{
    const QString text = Edit114->text();
    if (text.isEmpty())
        return;
    const std::optional<int> value = TryStrToInt(text);
    if (!value || *value < 0 || *value > kTeleMaxTsId)
        teleWarn(this, QStringLiteral("Input Value Max=65535,Min=0"));
}

void TTeletextMuxPage::Edit115Exit()
{
    const QString text = Edit115->text();
    if (text.isEmpty())
        return;
    bool ok = false;
    // toFloat reads a decimal point whatever the system's locale is. Text that is not a number
    // gets no message here; BitBtn65Click meets it when converting.
    const float value = text.toFloat(&ok);
    if (ok && (value > 120 || value < 0))
        teleWarn(this, QStringLiteral("Input Value Max=120Mbps,Min=0Mbps"));
}

// Used by the Read button and by TabSheet48Show. Any byte other than 1 shows "Disable", so the
// byte itself is kept beside the radios for BitBtn67Click. Without an answer the radios, the byte
// and the kept item stay as they were.
void TTeletextMuxPage::BitBtn66Click()
{
    if (const auto flag = ReadTeleSdt(m_host.SelectedIp(), m_host.SelectedPort())) {
        m_sdtRead = *flag;
        (*flag == 1 ? RadioButton91 : RadioButton92)->setChecked(true);
        m_sdt->Filled(selectedUnit());
    }
}

// Example: after a read of 3 the pair shows "Disable". Left so, Setting sends 3; moved to "Enable"
// it sends 1. m_sdtRead is not changed by a write, so moving back to "Disable" afterwards sends 3
// again.
void TTeletextMuxPage::BitBtn67Click()
{
    if (!GuardConversion([&] { RequireFilled({m_sdt}, selectedUnit(), BitBtn67, QLatin1String(kTeleRemoteSetting)); }, this))
        return;
    // A pair left as the read showed it sends the byte read (only 1 shows "enabled").
    const auto flag = std::uint8_t(TwoStateValue(RadioButton91->isChecked(), m_sdtRead == 1, m_sdtRead));
    // A failed write is reported and nothing on the page changes, so the operator can press
    // Setting again with the same choice.
    if (!SetTeleSdt(m_host.SelectedIp(), m_host.SelectedPort(), flag))
        ShowMessageBox(this, QStringLiteral("Setting SDT Failed"), QString(), QMessageBox::Ok, QMessageBox::Information);
}

// The sense is the reverse of the captions: a byte of 1 checks "Reserved 0", and any other byte
// checks "Reserved 1". The raw byte is kept, since the two radios cannot tell 0 from 4.
void TTeletextMuxPage::btnForceVideoOptGetClick()
{
    if (const auto value = teleReadJob(this, QStringLiteral("force video option"), m_host.SelectedIp(),
                                       m_host.SelectedPort(), &ReadTeleForceVideo)) {
        m_forceVideoRead = *value;
        (*value == 1 ? rbForceVideoOptP0 : rbForceVideoOptP1)->setChecked(true);
        m_forceVideo->Filled(selectedUnit());
    }
}

// Example: a read of 4 shows "Reserved 1" and goes back as 4 if left alone; clicking "Reserved 0"
// sends 1. The test on rbForceVideoOptP0 must keep matching the one in btnForceVideoOptGetClick.
void TTeletextMuxPage::btnForceVideoOptSetClick()
{
    if (!GuardConversion([&] { RequireFilled({m_forceVideo}, selectedUnit(), btnForceVideoOptSet, QLatin1String(kTeleRemoteSetting)); }, this))
        return;
    // A pair left as the read showed it sends the byte read (only 1 shows "Reserved 0").
    teleWriteJob(this, QStringLiteral("force video option"), btnForceVideoOptSet->text(), m_host.SelectedIp(),
                 m_host.SelectedPort(), &teleSetForceVideo,
                 std::uint8_t(TwoStateValue(rbForceVideoOptP0->isChecked(), m_forceVideoRead == 1, m_forceVideoRead)));
}

// Here 0 is the byte singled out and shows "Yes", while every other value shows "No"; the SDT and
// force-video pairs single out 1 instead.
void TTeletextMuxPage::btnPidMappingGetClick()
{
    if (const auto value = teleReadJob(this, QStringLiteral("PID mapping"), m_host.SelectedIp(), m_host.SelectedPort(),
                                       &ReadTelePidMapping)) {
        m_pidMappingRead = *value;
        (*value == 0 ? rbPidMap : rbPidNotMap)->setChecked(true);
        m_pidMapping->Filled(selectedUnit());
    }
}

// Example: a read of 2 shows "No". Left so, 2 is sent; moved to "Yes", 0 is sent. After a read of
// 0, moving to "No" sends 1.
void TTeletextMuxPage::btnPidMappingSetClick()
{
    if (!GuardConversion([&] { RequireFilled({m_pidMapping}, selectedUnit(), btnPidMappingSet, QLatin1String(kTeleRemoteSetting)); }, this))
        return;
    // A pair left as the read showed it sends the byte read (only 0 shows "mapped"); moved, 0 or 1.
    teleWriteJob(this, QStringLiteral("PID mapping"), btnPidMappingSet->text(), m_host.SelectedIp(),
                 m_host.SelectedPort(), &teleSetPidMapping,
                 std::uint8_t(TwoStateValue(rbPidNotMap->isChecked(), m_pidMappingRead != 0, m_pidMappingRead)));
}

void TTeletextMuxPage::btnTeleOrgNetworkIdGetClick()
{
    // Without a reply the edit keeps its value, so that the next Setting does not write 0.
    if (const auto id = ReadTeleOrgNetworkId(m_host.SelectedIp(), m_host.SelectedPort())) {
        edtTeleOrgNetworkId->setText(QString::number(*id));
        m_orgNetworkId->Filled(selectedUnit());
    }
}

void TTeletextMuxPage::btnTeleOrgNetworkIdSetClick()
{
    int id = 0;
    if (!GuardConversion(
            [&] {
                RequireFilled({m_orgNetworkId}, selectedUnit(), btnTeleOrgNetworkIdSet, QLatin1String(kTeleRemoteSetting));
                id = StrToInt(edtTeleOrgNetworkId->text());
            },
            this))
        return;
    // The field takes seven digits, so a number such as 70000 can arrive here; it is refused
    // before the cast could cut it to 4464.
    if (id < 0 || id > 0xFFFF) {
        teleWarn(this, QStringLiteral("Input Value Max=65535,Min=0"));
        return;
    }
    SetTeleOrgNetworkId(m_host.SelectedIp(), m_host.SelectedPort(), std::uint16_t(id));
}

void TTeletextMuxPage::btnTeleTextDataServicePortsClick()
{
    const auto ports = teleReadJob(this, QStringLiteral("data service ports"), m_host.SelectedIp(),
                                   m_host.SelectedPort(), &ReadTelePorts);
    if (!ports)
        return;
    // The order of the lists is the order of the bytes in the reply. btnDataServicePortsClick
    // names them in the same order, and the two must change together.
    QComboBox *const lists[] = {cbDataBroadcastPort, cbEPGPorts, cbNitSrcPort, cbBatPort};
    for (std::size_t i = 0; i < 4; ++i)
        teleSelectByValue(lists[i], (*ports)[i]);
    // The bytes are kept whole, including any that no row could show, and the item is filled last,
    // once the lists and the bytes agree.
    m_portsRead = *ports;
    m_ports->Filled(selectedUnit());
}

// Sends the four ports as one block, so each byte must have a source: the row shown, or the byte
// last read where no row is shown.
void TTeletextMuxPage::btnDataServicePortsClick()
{
    if (!GuardConversion([&] { RequireFilled({m_ports}, selectedUnit(), btnDataServicePorts, QLatin1String(kTeleRemoteSetting)); }, this))
        return;
    const TeleFourBytes ports = teleSelectedOrRead({cbDataBroadcastPort, cbEPGPorts, cbNitSrcPort, cbBatPort}, m_portsRead);
    teleWriteJob(this, QStringLiteral("data service ports"), btnDataServicePorts->text(), m_host.SelectedIp(),
                 m_host.SelectedPort(), &SetTelePorts, ports);
}

void TTeletextMuxPage::btnTeleMuxIntervalGetClick()
{
    const auto intervals = ReadTeleIntervals(m_host.SelectedIp(), m_host.SelectedPort());
    if (!intervals)
        return;
    QComboBox *const lists[] = {cbBasicTimeUnit, cbPatInterval, cbPmtInterval, cbSdtInterval};
    for (std::size_t i = 0; i < 4; ++i) {
        // Holds back this list's signals while it is set from the reply. The blocker lives for one
        // pass of the loop, so the operator's later picks are signalled as usual.
        const QSignalBlocker quiet(lists[i]);
        teleSelectByValue(lists[i], (*intervals)[i]);
    }
    // Must hold the reply before a Setting runs, as a 0 in it has no row in these lists and can be
    // sent back from here alone.
    m_intervalsRead = *intervals;
    m_intervals->Filled(selectedUnit());
}

void TTeletextMuxPage::btnTeleMuxIntervalSetClick()
{
    if (!GuardConversion([&] { RequireFilled({m_intervals}, selectedUnit(), btnTeleMuxIntervalSet, QLatin1String(kTeleRemoteSetting)); }, this))
        return;
    const TeleFourBytes intervals =
        teleSelectedOrRead({cbBasicTimeUnit, cbPatInterval, cbPmtInterval, cbSdtInterval}, m_intervalsRead);
    SetTeleIntervals(m_host.SelectedIp(), m_host.SelectedPort(), intervals);
}

// A host may supply its own way to open the editor; without one the page opens it directly. Both
// routes get the same arguments and should be changed together.
void TTeletextMuxPage::TableEditorClick()
{
    if (OpenTableEditor)
        OpenTableEditor(m_host.SelectedIp(), 2);
    else
        ShowTableEditor(m_host.SelectedIp(), 2);
}

void TTeletextMuxPage::TabSheet49Show()
{
    if (!m_shared)
        return;
    // Cleared before polling starts, so the maximum shown belongs to this visit and not to an
    // earlier one or another unit.
    m_shared->MonitorMaxRate = 0;
    if (m_host.SelectedOnline())
        m_shared->StartMonitor();
}

// Polling stops before the chart is emptied. A poll still under way then finds the monitor stopped
// in Timer2Tick and draws nothing on the cleared chart.
void TTeletextMuxPage::TabSheet49Hide()
{
    if (m_shared)
        m_shared->StopMonitor();
    Chart2->Reset();
}

void TTeletextMuxPage::Timer2Tick()
{
    // One poll at a time; the exchange runs on a worker and its result comes back to this thread.
    const QString ip = m_host.SelectedIp();
    // Address and port are read on this thread and copied into the worker's lambda, so the worker
    // does not touch m_host.
    const int port = m_host.SelectedPort();
    PollOffGuiThread<std::optional<Mux2Monitor>>(
        this, m_pollBusy, [ip, port] { return ReadTeleMonitor(ip, port); },
        [this](const std::optional<Mux2Monitor> &monitor) {
            // A poll that ends after the monitor stopped shows nothing.
            if (m_shared && m_shared->MonitorRunning())
                showMonitor(monitor);
        });
}

void TTeletextMuxPage::showMonitor(const std::optional<Mux2Monitor> &monitor)
{
    // The texts go in the order program number, bit rate, maximum, which is not the order they
    // stand in on the tab. An empty monitor, from a poll without an answer, is passed on as well.
    TMuxMonitorView{Edit117, Edit116, Edit118, Chart2}.Show(monitor, Shared.MonitorMaxRate);
}

// Reads the rows back from the table's text, which the operator may have typed, so the conversion
// can fail; BitBtn77Click calls it under GuardConversion.
std::vector<Mux2PidRow> TTeletextMuxPage::PidRows() const
{
    return MuxPidRows(ListView9);
}

// Replaces the rows shown without recording any channel as read, so rows put in this way do not by
// themselves make a channel eligible for Send.
void TTeletextMuxPage::SetPidRows(const std::vector<Mux2PidRow> &rows)
{
    ShowMuxPidRows(ListView9, rows);
}

// Rows and answers are handled together: the rows of channels that answered are replaced, and the
// same flags are recorded so that BitBtn77Click knows which channels it may write.
void TTeletextMuxPage::BitBtn79Click()
{
    // A channel that does not answer keeps its rows; Send leaves it out until a Refresh reads it.
    // The lists are asked channel after channel, each waiting for its answer: a job, whose rows are
    // taken once it is Done (a Cancel keeps every row).
    const QString ip = m_host.SelectedIp();
    const int port = m_host.SelectedPort();
    const std::optional<MuxPidListsRead> read = RunMuxPidListsRead(this, [ip, port](std::vector<bool> *answered) {
        return ReadTelePidLists(ip, port, kTelePidListTimeoutMs, answered);
    });
    if (!read)
        return;
    ShowReadMuxPidRows(ListView9, read->rows, read->answered);
    // Recorded under the address and port the job was started with, the same key BitBtn77Click
    // uses. It returns the channels that did not answer, for the warning below.
    const std::vector<int> silent = m_pidReads.Record({ip, port, {}}, read->answered);
    BitBtn76->setEnabled(true);
    if (!silent.empty())
        teleWarn(this, KeptChannelsText(QStringLiteral("PID remapping"), silent));
}

// Returns the dialog the host supplies, or else one made at first use. The page's own dialog also
// has the page as parent, but the unique_ptr deletes it first and it then leaves the parent's
// child list, so it is not deleted twice.
TAboutBox5 *TTeletextMuxPage::pidPassDialog()
{
    if (TAboutBox5 *shared = PidPassDialog ? PidPassDialog() : nullptr)
        return shared;
    if (!m_ownPidPass)
        m_ownPidPass = std::make_unique<TAboutBox5>(this);
    return m_ownPidPass.get();
}

// The outcome is read from BitBtn1 and not from exec(): the button is enabled before the dialog
// opens, and finding it disabled afterwards means the entry was accepted. The dialog must keep to
// this, or its entries are dropped. The texts stay in its edits for the caller to fetch.
bool TTeletextMuxPage::runPidPass(const QString &channel, const QString &oldPid, const QString &newPid)
{
    TAboutBox5 *dialog = pidPassDialog();
    dialog->Edit1->setText(channel);
    dialog->Edit2->setText(oldPid);
    dialog->Edit3->setText(newPid);
    dialog->BitBtn1->setEnabled(true);
    dialog->exec();
    return !dialog->BitBtn1->isEnabled();
}

void TTeletextMuxPage::BitBtn75Click()
{
    // At the limit the click does nothing, so the table cannot grow past kTeleMaxPidRows by hand.
    if (ListView9->topLevelItemCount() >= kTeleMaxPidRows)
        return;
    if (runPidPass(QString(), QString(), QString())) {
        // Must be the same dialog that runPidPass has just shown, since the accepted texts are
        // read from its edits. They carry no prefix: 1FF becomes 0x1FF in the table.
        TAboutBox5 *dialog = pidPassDialog();
        new QTreeWidgetItem(ListView9, {dialog->Edit1->text(), QStringLiteral("0x") + dialog->Edit2->text(),
                                        QStringLiteral("0x") + dialog->Edit3->text()});
    }
    BitBtn76->setEnabled(true);
}

void TTeletextMuxPage::BitBtn78Click()
{
    QTreeWidgetItem *item = ListView9->currentItem();
    // Qt can keep a current item that is no longer selected, so both are tested; otherwise an edit
    // could hit a row that is not highlighted.
    if (!item || !item->isSelected()) {
        teleWarn(this, QStringLiteral("Please Selected Program Number"));
        return;
    }
    // mid(2, 4) drops the 0x and takes up to four digits, so 0x01FF goes to the dialog as 01FF.
    // The prefix is put back after the edit, and a row without it would lose its first two digits
    // here.
    if (!runPidPass(item->text(0), item->text(1).mid(2, 4), item->text(2).mid(2, 4)))
        return;
    TAboutBox5 *dialog = pidPassDialog();
    item->setText(0, dialog->Edit1->text());
    item->setText(1, QStringLiteral("0x") + dialog->Edit2->text());
    item->setText(2, QStringLiteral("0x") + dialog->Edit3->text());
}

void TTeletextMuxPage::BitBtn76Click()
{
    QTreeWidgetItem *item = ListView9->currentItem();
    if (!item || !item->isSelected()) {
        ShowMessageBox(this, QStringLiteral("Please Selected Program Number"), QString(), QMessageBox::Ok,
                       QMessageBox::Information);
        return;
    }
    // Deleting a QTreeWidgetItem also takes it out of its tree. The unit is not told; the change
    // reaches it with the next Send.
    delete item;
    // An empty table leaves nothing to delete. Add and Refresh enable the button again.
    if (ListView9->topLevelItemCount() == 0)
        BitBtn76->setEnabled(false);
}

// Empties the table alone. The record of which channels were read stays, so a Send after it still
// covers those channels.
void TTeletextMuxPage::BitBtn80Click()
{
    ListView9->clear();
}

// Everything that can refuse the whole table comes before the first write: text that does not
// convert, then a channel with too many pairs. After that, unread channels are left out one by
// one.
void TTeletextMuxPage::BitBtn77Click()
{
    std::vector<Mux2PidRow> rows;
    if (!GuardConversion([&] { rows = PidRows(); }, this))
        return;
    const auto channels = GroupTelePidRows(rows);
    // An overfull channel stops the entire Send instead of being cut short, so the unit does not
    // end up with part of a list.
    if (!channels) {
        teleWarn(this, QStringLiteral("A channel holds more than %1 PID pairs.").arg(kTeleMaxPidPairsSent));
        return;
    }
    const QString ip = m_host.SelectedIp();
    const int port = m_host.SelectedPort();
    const std::vector<int> unread = m_pidReads.Unread({ip, port, {}});
    // The warning names the channels left out and the Send goes on for the rest. Rows shown for an
    // unread channel may be stale, and writing them could replace a list nobody has seen.
    if (!unread.empty())
        teleWarn(this, NotSentChannelsText(QStringLiteral("PID remapping"), unread, kTeleChannelCount));
    // If no channel was read, nothing is sent. Otherwise the mask restricts the write to the
    // channels read from this same address and port.
    if (int(unread.size()) < kTeleChannelCount)
        WriteTelePidLists(ip, port, *channels, m_pidReads.Mask({ip, port, {}}));
}

} // namespace orvik::pages
