/*
 * Builds the scrambler panel's form and moves data between its controls, the copies it keeps of
 * the device's blocks, and the device. A read starts as a plan made here, runs on a worker and
 * ends in showReads, which fills the copies and controls and marks each part as read from that
 * unit. Writes rest on those marks: Confirm lays the controls over the kept configuration, and the
 * AC table goes back from the dialog's rows. The constructor only builds the form; InitUI makes
 * the binder that showConfig and collectConfig use unchecked, so it has to run before a
 * configuration is shown or collected.
 */
#include "panels/d70/d70_scrambler_v2_panel.h"
#include "panels/d70/d70_scrambler_v2_link_poll.h"

#include "panels/core/ac_table.h"
#include "panels/core/d70_reads.h"
#include "panels/core/d70_writes.h"
#include "panels/scrambler/ac_table_dialog.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/lamp_colour.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/transport/field_row.h"
#include "toolbox/widgets/block_binder.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/key_press_value16_limit.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/operator_action.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/yes_no_shape.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtCore/QPointer>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <atomic>
#include <memory>
#include <vector>

namespace orvik {

// Has to match the "20" that buildForm puts in the time-out edit: that text is set before the
// edit's signals are connected, so it does not reach this variable by itself.
int ScramblerV2ParseTimeout = 20000;

using panels::D70Config;
using panels::kD70BlockSize;
using panels::kD70Channels;
using panels::kD70DeviceType;

namespace {

// Reply time-out for the plain program list, which activation and Refresh ask for; the parse has
// its own, set by the operator.
constexpr int kD70ListTimeoutMs = 500;

QLabel *d70Label(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    return label;
}

// A maxLength of 0 means no limit of the panel's own: the edit then keeps Qt's default maximum.
QLineEdit *d70Edit(QWidget *parent, const QString &name, int maxLength)
{
    auto *edit = MakeNamed<QLineEdit>(parent, name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

// Channels count from 0 in the code and from 1 in names and captions: channel 0 with "CH%1
// Property" gives "CH1 Property".
QString d70ChannelName(const char *pattern, int channel)
{
    return QString::fromLatin1(pattern).arg(channel + 1);
}

} // namespace

// ---- Construction and form ------------------------------------------------------------------------

TfmD70::TfmD70(QWidget *owner) : TfmDev(owner)
{
    setObjectName(QStringLiteral("TfmD70"));
    FDevType = kD70DeviceType;
    buildForm();
}

void TfmD70::buildForm()
{
    auto *outer = new QHBoxLayout(this);

    TreeView4 = MakeNamed<QTreeWidget>(this, QStringLiteral("TreeView4"));
    TreeView4->setHeaderHidden(true);
    TreeView4->setColumnCount(1);
    // Passing the tree as parent makes this its top-level item 0, the one root() returns. The
    // reads replace its children but leave the item itself in place.
    auto *rootItem = new QTreeWidgetItem(TreeView4, QStringList{QStringLiteral("ASI IN (0 Mbps)")});
    rootItem->setFlags(rootItem->flags() & ~Qt::ItemIsUserCheckable);
    outer->addWidget(TreeView4, 1);

    auto *right = new QVBoxLayout;
    outer->addLayout(right, 2);

    // Basic properties.
    auto *basic = MakeNamed<QGroupBox>(this, QStringLiteral("GroupBoxBasic"));
    basic->setTitle(QStringLiteral("Basic Property"));
    auto *basicGrid = new QGridLayout(basic);
    Edit38 = d70Edit(basic, QStringLiteral("Edit38"), 0);
    Edit38->setReadOnly(true);
    edtScramblerOutputStream = d70Edit(basic, QStringLiteral("edtScramblerOutputStream"), 6);
    edtScramblerOutputStream->setText(QStringLiteral("50.000"));
    edtCryptoPeriod = d70Edit(basic, QStringLiteral("edtCryptoPeriod"), 20);
    edtScramblerParseTimeout = d70Edit(basic, QStringLiteral("edtScramblerParseTimeout"), 0);
    edtScramblerParseTimeout->setText(QStringLiteral("20"));
    basicGrid->addWidget(d70Label(basic, QStringLiteral("IP Address")), 0, 0);
    basicGrid->addWidget(Edit38, 0, 1);
    basicGrid->addWidget(d70Label(basic, QStringLiteral("Output Bitrate")), 1, 0);
    basicGrid->addWidget(edtScramblerOutputStream, 1, 1);
    basicGrid->addWidget(d70Label(basic, QStringLiteral("Mbps")), 1, 2);
    basicGrid->addWidget(d70Label(basic, QStringLiteral("Crypto Period")), 2, 0);
    basicGrid->addWidget(edtCryptoPeriod, 2, 1);
    basicGrid->addWidget(d70Label(basic, QStringLiteral("Sec")), 2, 2);
    basicGrid->addWidget(d70Label(basic, QStringLiteral("Timeout(Second)")), 3, 0);
    basicGrid->addWidget(edtScramblerParseTimeout, 3, 1);
    right->addWidget(basic);

    // CA channel tabs.
    pgc = MakeNamed<QTabWidget>(this, QStringLiteral("pgc"));
    // Fills the part of ChannelControls that lives on the channel tabs. The AC index, ECM PID and
    // ECM ID pointers stay null until the second channel loop below, so nothing may use them in
    // between.
    for (int c = 0; c < kD70Channels; ++c) {
        ChannelControls &ch = Channels[std::size_t(c)];
        const auto name = [c](const char *pattern) { return d70ChannelName(pattern, c); };
        auto *tab = MakeNamed<QWidget>(pgc, name("tabCH%1Property"));
        pgc->addTab(tab, name("CH%1 Property"));
        auto *form = new QGridLayout(tab);
        ch.ecmgIp = d70Edit(tab, name("edtScramblerCh%1EcmgIp"), 15);
        ch.ecmgPort = d70Edit(tab, name("edtScramblerCh%1EcmgPort"), 5);
        ch.emmgTcpPort = d70Edit(tab, name("edtScramblerCh%1EmmgTcpPort"), 5);
        ch.emmgUdpPort = d70Edit(tab, name("edtScramblerCh%1EmmgUdpPort"), 5);
        ch.emmPid = d70Edit(tab, name("edtScramblerCh%1EmmPid"), 4);
        ch.superCasId = d70Edit(tab, name("edtScramblerCh%1Super_CAS_ID"), 8);
        ch.ecmChId = d70Edit(tab, name("edtScramblerCh%1EcmChId"), 4);
        ch.commType = MakeNamed<QComboBox>(tab, name("cbScramblerCh%1EmmgCommType"));
        ch.enable = MakeNamed<QCheckBox>(tab, name("cbScramblerCh%1Enable"));
        ch.enable->setText(name("CH%1 Activate Setting"));
        ch.protocolVersion = MakeNamed<QComboBox>(tab, name("cbScramblerCh%1Protocol_version"));
        // Editable, so that a version other than the two offered can be typed, or shown by
        // setEditText when the device reports one.
        ch.protocolVersion->setEditable(true);
        ch.protocolVersion->addItems({QStringLiteral("2"), QStringLiteral("3")});
        // The order here is the order on the tab, as each entry takes the next grid row.
        const std::pair<const char *, QWidget *> rows[] = {
            {"ECMG IP Address", ch.ecmgIp},   {"ECMG Port", ch.ecmgPort},
            {"EMMG Port(TCP)", ch.emmgTcpPort}, {"EMMG Port(UDP)", ch.emmgUdpPort},
            {"EMM PID(0x)", ch.emmPid},       {"Super_CAS_ID(0x)", ch.superCasId},
            {"ECM CH ID", ch.ecmChId},        {"EMMG Mode", ch.commType},
            {"Protocol Version", ch.protocolVersion},
        };
        int row = 0;
        for (const auto &[caption, control] : rows) {
            form->addWidget(d70Label(tab, QString::fromLatin1(caption)), row, 0);
            form->addWidget(control, row++, 1);
        }
        // Row 5 is Super_CAS_ID, the sixth entry of rows, whose 8 hex digits make the 4 bytes.
        // Inserting or moving an entry above it means changing this number too. The enable box
        // below uses row, which is 9 after the nine entries, and so follows by itself.
        form->addWidget(d70Label(tab, QStringLiteral("(4Bytes)")), 5, 2);
        form->addWidget(ch.enable, row, 0, 1, 2);
    }
    right->addWidget(pgc);

    // Link lamps and the current program's fields.
    auto *program = MakeNamed<QFrame>(this, QStringLiteral("Panel1"));
    auto *fields = new QGridLayout(program);
    shpEcmg1 = MakeNamed<TYesNoShape>(program, QStringLiteral("shpEcmg1"));
    shpEmmg1 = MakeNamed<TYesNoShape>(program, QStringLiteral("shpEmmg1"));
    for (TYesNoShape *lamp : {shpEcmg1, shpEmmg1})
        lamp->setFixedSize(16, 16);
    Label155 = MakeNamed<QLabel>(program, QStringLiteral("Label155"));
    Label155->setText(QStringLiteral("ECMG"));
    Label258 = MakeNamed<QLabel>(program, QStringLiteral("Label258"));
    Label258->setText(QStringLiteral("EMMG"));
    setLamps(false, false);
    fields->addWidget(shpEcmg1, 0, 0);
    fields->addWidget(Label155, 0, 1);
    fields->addWidget(shpEmmg1, 0, 2);
    fields->addWidget(Label258, 0, 3);
    Edit45 = d70Edit(program, QStringLiteral("Edit45"), 0);
    Edit45->setReadOnly(true);
    fields->addWidget(d70Label(program, QStringLiteral("Program Name")), 1, 0, 1, 2);
    fields->addWidget(Edit45, 1, 2, 1, 3);
    fields->addWidget(d70Label(program, QStringLiteral("AC Index")), 2, 2);
    fields->addWidget(d70Label(program, QStringLiteral("ECM PID")), 2, 3);
    fields->addWidget(d70Label(program, QStringLiteral("ECM ID")), 2, 4);
    // These three controls per channel show the values of the selected program, so they sit beside
    // the program name and not on the channel tabs.
    for (int c = 0; c < kD70Channels; ++c) {
        ChannelControls &ch = Channels[std::size_t(c)];
        const auto name = [c](const char *pattern) { return d70ChannelName(pattern, c); };
        ch.acIndex = MakeNamed<QComboBox>(program, name("cbScramblerCh%1AcIndex"));
        ch.ecmPid = d70Edit(program, name("edtScramblerCh%1EcmPid"), 4);
        ch.ecmId = d70Edit(program, name("edtScramblerCh%1EcmId"), 4);
        fields->addWidget(d70Label(program, name("CH%1")), 3 + c, 0, 1, 2);
        fields->addWidget(ch.acIndex, 3 + c, 2);
        fields->addWidget(ch.ecmPid, 3 + c, 3);
        fields->addWidget(ch.ecmId, 3 + c, 4);
        // As designed, only CH1's ECM PID and ECM ID start enabled; the enable boxes take over.
        ch.acIndex->setEnabled(false);
        ch.ecmPid->setEnabled(c == 0);
        ch.ecmId->setEnabled(c == 0);
        // This signal also comes when code changes the selection, not just the operator. Code that
        // refills the list therefore blocks it, or acIndexChange would write into the
        // configuration.
        connect(ch.acIndex, &QComboBox::currentIndexChanged, this, [this, c] { acIndexChange(c); });
    }
    right->addWidget(program);

    // Buttons; Label49 only marks where the progress form appears.
    auto *buttons = new QHBoxLayout;
    // Takes the member pointer by reference and sets it, so each call both creates the button and
    // stores it. The order of the calls is the order on the form.
    const auto button = [this, buttons](QPushButton *&target, const char *name, const char *text) {
        target = MakeNamed<QPushButton>(this, QLatin1String(name));
        target->setText(QLatin1String(text));
        buttons->addWidget(target);
    };
    button(btnParsePrg, "btnParsePrg", "Parse Prg");
    button(btnTableAC, "btnTableAC", "AC Table");
    button(btnTessaly, "btnTessaly", "PSI/SI Editor");
    button(btnRefresh, "btnRefresh", "Refresh");
    button(btnConfirm, "btnConfirm", "Confirm");
    DeclareControl(btnConfirm, DeviceButtonRole::Writes);
    // Confirm writes the configuration and the four ECM id tables back: only once all of them came
    // from the bound device. The button shows it.
    btnConfirm->setEnabled(false);
    m_configRead = new TKeptItem(this, QStringLiteral("configuration and ECM ids"), [this] { showConfigNotRead(); });
    // AC Table writes the whole table back: only one read from the bound unit. The button shows it.
    btnTableAC->setEnabled(false);
    m_acRead = new TKeptItem(this, QStringLiteral("AC table"), [this] { btnTableAC->setEnabled(false); });
    // The protocol versions are the bound unit's as read, or the operator's choice for it: rebinding
    // shows the start state again, and Confirm holds them back until one of the two.
    m_versionsFrom = new TKeptItem(this, QStringLiteral("protocol versions"), [this] {
        for (const ChannelControls &ch : Channels) {
            const QSignalBlocker quiet(ch.protocolVersion);
            ch.protocolVersion->setCurrentIndex(0);
            ch.protocolVersion->setEditText(ch.protocolVersion->itemText(0));
        }
    });
    for (const ChannelControls &ch : Channels) {
        // Both signals come only from the operator's own choice or typing, so a read or a reset
        // that sets the text does not count as one. One item stands for all four boxes: a choice
        // in one channel makes Confirm send the four versions as they are shown.
        connect(ch.protocolVersion, &QComboBox::activated, this, [this] { m_versionsFrom->Filled(BoundUnit()); });
        // lineEdit() is null for a box that is not editable, so the setEditable call above has to
        // come first.
        connect(ch.protocolVersion->lineEdit(), &QLineEdit::textEdited, this,
                [this] { m_versionsFrom->Filled(BoundUnit()); });
    }
    Label49 = MakeNamed<QLabel>(this, QStringLiteral("Label49"));
    Label49->setVisible(false);
    buttons->addWidget(Label49);
    right->addLayout(buttons);
    right->addStretch();

    connect(btnConfirm, &QPushButton::clicked, this, &TfmD70::btnConfirmClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TfmD70::btnRefreshClick);
    connect(btnTessaly, &QPushButton::clicked, this, &TfmD70::btnTessalyClick);
    connect(btnTableAC, &QPushButton::clicked, this, &TfmD70::btnTableACClick);
    connect(btnParsePrg, &QPushButton::clicked, this, &TfmD70::btnParsePrgClick);
    DeclareControl(btnRefresh, DeviceButtonRole::Reads);
    DeclareControl(btnParsePrg, DeviceButtonRole::Reads);
    DeclareControl(btnConfirm, DeviceButtonRole::Writes);
    DeclareControl(btnTableAC, DeviceButtonRole::Writes);
    // The read of the four channels' protocol versions, and of each channel's ECM id table.
    DeclareReadRequests(this, {{QByteArray("\x47\x70\x0b\x00", 4), 4}, {QByteArray("\x47\x70\x0c\x00", 4), 5}});
    buildTreeMenu();
    connect(edtScramblerParseTimeout, &QLineEdit::textChanged, this, &TfmD70::edtScramblerParseTimeoutChange);
    connect(edtScramblerParseTimeout, &QLineEdit::editingFinished, this, [this] {
        GuardConversion([this] { ScramblerV2ParseTimeout = int(FieldValueFromText(WholeRow("", 0, 4), edtScramblerParseTimeout->text())) * 1000; }, this);
    });
}

// Red stands for "not known to be up" as well as for "down": activation sets both lamps red before
// any status has come.
void TfmD70::setLamps(bool ecmgUp, bool emmgUp)
{
    shpEcmg1->setLamp(ecmgUp ? LampColour::Green : LampColour::Red);
    shpEmmg1->setLamp(emmgUp ? LampColour::Green : LampColour::Red);
}

// Relies on the item made in buildForm. Clearing the whole tree instead of the root's children
// would make this return null, and its callers do not check.
QTreeWidgetItem *TfmD70::root() const
{
    return TreeView4->topLevelItem(0);
}

// ---- Slots ----------------------------------------------------------------------------------------

void TfmD70::InitUI()
{
    // A second run would bind the same controls again and replace the binder, so later calls do
    // nothing.
    if (m_initialised)
        return;
    m_initialised = true;
    pgc->setCurrentIndex(0);
    for (const ChannelControls &ch : Channels)
        TKeyPress_Value16_Limit::instance().Bind(ch.ecmId);
    bindChannelChecks();
    // Called directly because setCurrentIndex(0) emits no change signal when the first tab is
    // already the current one.
    tabShow(0);
    // From here on showConfig and collectConfig can run. Of the code that reaches the binder,
    // showConfigNotRead alone checks for it first.
    m_binder = std::make_unique<TBlockBinder>(this, panels::kD70ConfigLayout);
    m_binder->Bind();
    for (const ChannelControls &ch : Channels) {
        const QSignalBlocker quiet(ch.commType);
        ch.commType->setCurrentIndex(0);
    }
}

void TfmD70::SetDevice(const QString &ip, int port)
{
    // A status reply still on its way belongs to the device left behind (what was read is
    // forgotten with m_configRead).
    if (ip != GetDeviceIp() || port != GetDevicePort())
        endLinkPoll();
    // Comes last because the comparison above needs the address that was bound until now.
    TfmDev::SetDevice(ip, port);
}

void TfmD70::SetActive(bool active)
{
    // The base class goes first, since IsActive() below asks for the state it sets. The poll is
    // dropped and the lamps go red on leaving the panel as well as on entering it.
    TfmDev::SetActive(active);
    endLinkPoll();
    setLamps(false, false);
    Edit38->setText(GetDeviceIp());
    // Asks the base class for the resulting state and does not rely on the argument, so the reads
    // start only when the panel really is active.
    if (!IsActive())
        return;
    root()->setText(0, QStringLiteral("ASI IN (0 Mbps)"));
    TYPE8();
}

void TfmD70::FactorySetting() {}

void TfmD70::SetImageList(TImageList *) {}

// ---- Reset and read -------------------------------------------------------------------------------

void TfmD70::TYPE8()
{
    // What was read is forgotten before the fields are emptied. If the reads below fail or are
    // cancelled, Confirm and AC Table stay off and the blank fields cannot be written back.
    m_configRead->Clear();
    btnConfirm->setEnabled(false);
    m_acRead->Clear();
    btnTableAC->setEnabled(false);
    edtScramblerOutputStream->clear();
    edtCryptoPeriod->clear();
    Edit45->clear();
    for (const ChannelControls &ch : Channels) {
        ch.ecmPid->clear();
        for (QLineEdit *edit : {ch.ecmgIp, ch.ecmgPort, ch.emmgTcpPort, ch.emmgUdpPort, ch.emmPid, ch.superCasId,
                                ch.ecmChId})
            edit->clear();
        ShowNoRow(ch.acIndex);
        ch.commType->setCurrentIndex(0);
    }
    Channels[0].enable->setChecked(false);
    Channels[1].enable->setChecked(false);
    pgc->setCurrentIndex(0);

    // takeChildren hands the items over to the caller, so they have to be deleted here.
    qDeleteAll(root()->takeChildren());
    clearAcSelectors();
    if (AboutBox10)
        AboutBox10->ClearRows();

    panels::D70ReadPlan plan = readPlan();
    // An offline device is not asked for the program list, the configuration or the AC table.
    // Unlike Refresh, activation does not set plan.link, so the lamps stay red until a status is
    // asked for.
    if (IsDeviceOnline()) {
        plan.programCommand = panels::kD70ProgramList;
        plan.programTimeoutMs = kD70ListTimeoutMs;
        plan.config = true;
        plan.ac = true;
    }
    plan.versions = true;
    runReads(plan, QStringLiteral("Reading the scrambler"), QString());
}

// Puts the bound address into the plan itself. The worker then uses a fixed copy, and runReads can
// tell afterwards whether the panel was bound elsewhere in the meantime.
panels::D70ReadPlan TfmD70::readPlan() const
{
    panels::D70ReadPlan plan;
    plan.ip = GetDeviceIp();
    plan.port = GetDevicePort();
    return plan;
}

bool TfmD70::runReads(const panels::D70ReadPlan &plan, const QString &caption, const QString &action)
{
    // The reads run on a worker while the progress form ticks; a Cancel sends nothing more and
    // changes nothing here.
    const std::optional<panels::D70Reads> reads = RunDeviceJob<panels::D70Reads>(
        this, caption, [plan](TDeviceJobState &job) { return panels::ReadD70(plan, &job); });
    // A panel bound to another device meanwhile drops what came from the one it left.
    if (!reads || plan.ip != GetDeviceIp() || plan.port != GetDevicePort())
        return false;
    // Has to come before the notes below: they ask m_configRead and m_acRead, which showReads
    // fills or clears.
    showReads(plan, *reads);
    // A part not read from this unit since it was selected stays in the panel's "not read" line,
    // also when the other parts came.
    if (plan.config)
        orvik::NotePartRead(this, QStringLiteral("configuration and ECM ids"), IsFilledForBound(m_configRead));
    if (plan.ac)
        orvik::NotePartRead(this, QStringLiteral("AC table"), IsFilledForBound(m_acRead));
    // The action goes in front of the part that failed, as in "Refresh: " and then failure.what.
    // Activation passes an empty action, so only the part is named.
    for (const panels::D70ReadFailure &failure : reads->failures)
        ReportExchangeFailure({plan.ip, plan.port, PageCaptionOf(this),
                               action.isEmpty() ? failure.what : action + QStringLiteral(": ") + failure.what,
                               failure.kind});
    return reads->failures.empty();
}

void TfmD70::showReads(const panels::D70ReadPlan &plan, const panels::D70Reads &reads)
{
    // A failed read leaves what it would have replaced, except the program tree, which a failed list
    // leaves with its root alone (the masks of programs it does not list stay as read).
    if (plan.programCommand != 0) {
        qDeleteAll(root()->takeChildren());
        if (reads.programs)
            showPrograms(*reads.programs, plan.programCommand == panels::kD70ProgramParse);
    }
    if (reads.config) {
        m_config.bytes = *reads.config;
        // A table that did not come is replaced by a fresh D70EcmIdTable, so no ids of an earlier
        // read stay beside the new configuration. Confirm is then off, because ecmIdsWhole() is
        // false.
        for (int c = 0; c < kD70Channels; ++c)
            m_ecmIds[std::size_t(c)].bytes = reads.ecmIds[std::size_t(c)].value_or(panels::D70EcmIdTable().bytes);
        showConfig();
        // The masks are copied out of the new block before ApplyComponentMasks uses them. The
        // marks belong to the tree's nodes, which is why the program list is shown earlier in this
        // method.
        for (int p = 0; p < panels::kD70Programs; ++p)
            m_masks[std::size_t(p)] = m_config.mask(p);
        ApplyComponentMasks();
        // Confirm writes the four ECM id tables back: only once all of them came.
        if (reads.ecmIdsWhole())
            m_configRead->Filled({plan.ip, plan.port, {}});
        else
            m_configRead->Clear();
        btnConfirm->setEnabled(reads.ecmIdsWhole());
        NoteDeviceRead();
    }
    // Asked but not answered is passed on as no status, while a plan that did not ask leaves the
    // rate and lamps alone.
    if (reads.linkAsked)
        showLinkStatus(reads.link ? panels::DecodeD70LinkStatus(*reads.link) : std::nullopt);
    if (reads.acImage) {
        showAcTable(*reads.acImage);
        m_acRead->Filled({plan.ip, plan.port, {}});
        btnTableAC->setEnabled(true);
        NoteDeviceRead();
    }
    if (reads.versions) {
        for (int c = 0; c < kD70Channels; ++c)
            Channels[std::size_t(c)].protocolVersion->setEditText(QString::number((*reads.versions)[std::size_t(c)]));
        // setEditText does not emit textEdited, so the item has to be filled here. It takes the
        // plan's address, which runReads has just found to be the bound one.
        m_versionsFrom->Filled({plan.ip, plan.port, {}});
    }
    TreeView4->viewport()->update();
}

void TfmD70::showConfigNotRead()
{
    btnConfirm->setEnabled(false);
    // Before InitUI there is no binder and so nothing to show the configuration with; turning the
    // button off is enough then.
    if (!m_binder)
        return;
    // The copies are reset along with the controls, so no value of the unit left behind can be
    // carried into the next one's configuration.
    m_config = panels::D70Config();
    m_ecmIds.fill(panels::D70EcmIdTable());
    showConfig();
}

void TfmD70::showConfig()
{
    // Comes first because the loop below reads the enable boxes that this sets.
    m_binder->Show(m_config.bytes);
    for (int c = 0; c < kD70Channels; ++c) {
        const ChannelControls &ch = Channels[std::size_t(c)];
        // The block is asked for one EMMG port per channel, and the mode decides which edit shows
        // it: UDP when commType is not 0, TCP when it is 0. collectConfig uses the same rule to
        // read it back, so the two have to change together.
        QLineEdit *port = m_config.commType(c) != 0 ? ch.emmgUdpPort : ch.emmgTcpPort;
        port->setText(QString::number(m_config.emmgPort(c)));
        // The enable boxes show the device's state, and their channel's controls follow, without the
        // operator's one-channel rule.
        enableChange(c, ch.enable->isChecked());
    }
}

std::array<std::uint8_t, 4> TfmD70::collectProtocolVersions() const
{
    std::array<std::uint8_t, 4> versions{};
    const TFieldRow version = WholeRow("", 0, 1);
    for (int c = 0; c < kD70Channels; ++c) {
        QComboBox *box = Channels[std::size_t(c)].protocolVersion;
        try {
            versions[std::size_t(c)] = std::uint8_t(FieldValueFromText(version, box->currentText()));
        } catch (const ConversionError &) {
            // Puts the cursor in the box at fault, then lets the error go on to the
            // GuardConversion in btnConfirmClick, which ends the Confirm before anything is sent.
            box->setFocus();
            throw;
        }
    }
    return versions;
}

// ---- Confirm --------------------------------------------------------------------------------------

D70Config TfmD70::collectConfig()
{
    D70Config next;
    // Collects over the kept block and not over an empty one, and into a separate copy: a field
    // that fails to convert leaves m_config as it was.
    next.bytes = m_binder->Collect(m_config.bytes, m_config.bytes);
    const TFieldRow port = WholeRow("", 0, 2);
    for (int c = 0; c < kD70Channels; ++c) {
        const ChannelControls &ch = Channels[std::size_t(c)];
        // The mode comes from next and not from m_config, since the operator may have changed it
        // on the form since the last read.
        QLineEdit *portEdit = next.commType(c) != 0 ? ch.emmgUdpPort : ch.emmgTcpPort;
        try {
            next.setEmmgPort(c, std::uint16_t(FieldValueFromText(port, portEdit->text())));
        } catch (const ConversionError &) {
            portEdit->setFocus();
            throw;
        }
    }
    // Follows the fields and ports, so a bad entry in one of those throws before m_masks is
    // touched.
    CollectComponentMasks();
    for (int p = 0; p < panels::kD70Programs; ++p)
        next.setMask(p, m_masks[std::size_t(p)]);
    return next;
}

void TfmD70::btnConfirmClick()
{
    panels::D70WritePlan plan;
    plan.ip = GetDeviceIp();
    plan.port = GetDevicePort();
    // Every field is checked before the first datagram.
    D70Config next;
    // The check that the configuration came from the bound unit stands first, so fields of another
    // unit are not even collected. Any failure in here leaves before the job starts.
    if (!GuardConversion(
            [&] {
                RequireFilled({m_configRead}, BoundUnit(), btnConfirm, QStringLiteral("Scrambler"));
                next = collectConfig();
                if (m_versionsFrom->IsFilledFor(BoundUnit()))
                    plan.versions = collectProtocolVersions();
            },
            this))
        return;
    if (!plan.versions)
        ShowMessageBox(this,
                       QStringLiteral("The protocol versions were not read from this device: read the device first "
                                      "(Refresh) or choose them. They were not sent; the configuration and the ECM id "
                                      "tables were."),
                       QString(), QMessageBox::Ok, QMessageBox::Warning);
    plan.config = next.bytes;
    // The ids come from the kept tables, which cover the programs, and not from the edits, which
    // show only the selected one.
    for (int c = 0; c < kD70Channels; ++c)
        plan.ecmIds[std::size_t(c)] = m_ecmIds[std::size_t(c)].bytes;
    // The configuration is the unit's once it went, whatever came after it: a stop, or the
    // operator's Cancel (whose job gives nothing else back).
    const TShownUnit shown = ShownUnit();
    // Set on the worker and read here, hence atomic. It is shared because it has to report that
    // the configuration went even when the job is cancelled and runWrites returns nothing.
    auto configWent = std::make_shared<std::atomic<bool>>(false);
    // The window goes on while the job runs, so the panel may be gone when runWrites returns. self
    // is tested first below, before any member is used.
    const QPointer<TfmD70> self(this);
    runWrites(QStringLiteral("Writing the scrambler"), QStringLiteral("Confirm"),
              QStringLiteral("part of the configuration and the ECM id tables"), [plan, configWent](TDeviceJobState &job) {
                  panels::D70Writes writes = panels::WriteD70(plan, &job);
                  *configWent = writes.turn.went.contains(QStringLiteral("configuration"));
                  return writes;
              });
    // If another unit is shown by now, m_config belongs to that one and must not be overwritten
    // with what was sent to the old one.
    if (self && ShownUnit() == shown && *configWent)
        m_config = next;
}

std::optional<panels::D70Writes> TfmD70::runWrites(const QString &caption, const QString &action,
                                                   const QString &mayHold,
                                                   std::function<panels::D70Writes(TDeviceJobState &job)> write)
{
    // The writes run on a worker while the progress form ticks; a Cancel sends nothing more and says
    // what the unit may hold. A failure is told, naming the page and `action`. Nothing when the job
    // did not end (its runner told why; a cancelled one gives nothing back).
    const QString ip = GetDeviceIp();
    // Address and port are copied before the job, so the messages below name the unit that was
    // written to even if the panel is bound elsewhere meanwhile. Unlike runReads, the result is
    // kept in that case, because the datagrams went out all the same.
    const int port = GetDevicePort();
    const TJobWrites writing{ip, port, action, mayHold};
    std::optional<panels::D70Writes> writes =
        RunDeviceJob<panels::D70Writes>(this, caption, writing, std::move(write));
    if (!writes)
        return writes;
    for (const panels::D70ReadFailure &failure : writes->failures)
        ReportExchangeFailure({ip, port, PageCaptionOf(this), action + QStringLiteral(": ") + failure.what, failure.kind});
    TellWritesInTurn(writes->turn, ip, port, PageCaptionOf(this), action);
    return writes;
}

// ---- Refresh and the table editor -------------------------------------------------------------------

void TfmD70::btnRefreshClick()
{
    // Asks for everything without looking at IsDeviceOnline() and without emptying the controls
    // first, so a configuration or AC table that fails to come leaves the earlier one on show.
    panels::D70ReadPlan plan = readPlan();
    plan.programCommand = panels::kD70ProgramList;
    plan.programTimeoutMs = kD70ListTimeoutMs;
    plan.config = true;
    plan.link = true;
    plan.ac = true;
    plan.versions = true;
    runReads(plan, QStringLiteral("Reading the scrambler"), QStringLiteral("Refresh"));
}

void TfmD70::btnTessalyClick()
{
    ShowTableEditor(GetDeviceIp(), 2);
}

void TfmD70::edtScramblerParseTimeoutChange()
{
    // A text that is not (yet) a number keeps the last time-out; leaving the edit reports it.
    bool ok = false;
    // Runs at each keystroke: typing 30 gives 3000 ms after the "3" and 30000 ms after the "0". An
    // empty text fails toInt and changes nothing.
    const int seconds = edtScramblerParseTimeout->text().trimmed().toInt(&ok);
    // The upper bound keeps the product within an int: 600000 times 1000 is 600,000,000, below the
    // 2,147,483,647 that 32 bits hold.
    if (ok && seconds >= 0 && seconds <= 600000)
        ScramblerV2ParseTimeout = seconds * 1000;
}

// ---- AC table -------------------------------------------------------------------------------------

void TfmD70::clearAcSelectors()
{
    for (const ChannelControls &ch : Channels) {
        // Clearing the box moves its index to -1. Unblocked, that would reach acIndexChange and
        // store kD70NoAcIndex for the current program.
        const QSignalBlocker quiet(ch.acIndex);
        ch.acIndex->clear();
    }
}

void TfmD70::addAcSelectorItem(const QString &name)
{
    for (const ChannelControls &ch : Channels) {
        // Qt selects the first item added to an empty box by itself. Unblocked, that would assign
        // AC entry 0 to the current program.
        const QSignalBlocker quiet(ch.acIndex);
        ch.acIndex->addItem(name);
        ShowNoRow(ch.acIndex);
    }
}

void TfmD70::showAcTable(const QByteArray &image)
{
    clearAcSelectors();
    if (AboutBox10)
        AboutBox10->ClearRows();
    // The selectors and the dialog's list are filled in the table's order. That order matters, as
    // acIndexChange stores the row number itself as the AC index.
    for (const AcTableEntry &entry : panels::ParseD70AcTable(image)) {
        addAcSelectorItem(DecodeDeviceText(entry.name));
        if (AboutBox10)
            AboutBox10->AppendRow(AcTableRowOf(entry));
    }
    // Refilling the selectors lost their selection, so the indexes are shown again once all the
    // names are in.
    showAcIndexesAgain();
}

void TfmD70::DataAC()
{
    const QList<AcTableRow> rows = AboutBox10 ? AboutBox10->Rows() : QList<AcTableRow>();
    // Every row is checked before anything is cleared or sent.
    const AcTableStreamBuild built = BuildAcTableStream(rows, panels::kD70AcStreamLimit - 1);
    if (!built.ok()) {
        ShowMessageBox(this, built.error, QStringLiteral("AC Table"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    // The rows go back only to the unit their table was read from.
    if (!GuardConversion([this] { RequireFilled({m_acRead}, BoundUnit(), btnTableAC, QStringLiteral("AC Table")); },
                         this))
        return;
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    // The datagrams are built before the job starts and copied into it, so the worker needs
    // neither the dialog nor the panel.
    const QList<QByteArray> datagrams = panels::D70AcSetDatagrams(built.stream);
    const std::optional<panels::D70Writes> writes =
        runWrites(QStringLiteral("Writing the AC table"), QStringLiteral("AC Table"), QStringLiteral("part of the AC table"),
                  [ip, port, datagrams](TDeviceJobState &job) { return panels::WriteD70AcTable(ip, port, datagrams, &job); });
    // After a cancel or a failure the selectors keep the old names, since the unit did not confirm
    // the whole new table.
    if (!writes || !writes->ok())
        return;
    // The new names come from the stream just sent; the table is not read back from the device.
    clearAcSelectors();
    for (const QByteArray &name : built.names)
        addAcSelectorItem(DecodeDeviceText(name));
    showAcIndexesAgain();
}

void TfmD70::btnTableACClick()
{
    TAboutBox10 *dialog = AboutBox10.get();
    if (!dialog)
        return;
    // This is the dialog's own Confirm button, not the panel's. DataAC then takes the rows from
    // the dialog, and only if the operator confirmed them.
    dialog->btnConfirm->setVisible(true);
    dialog->ShowModal();
    if (dialog->Confirmed())
        DataAC();
}

void TfmD70::acIndexChange(int channel)
{
    // Without a program that has a place in the configuration there is nowhere to store the index.
    if (!D70Config::HasProgram(m_program))
        return;
    const int index = Channels[std::size_t(channel)].acIndex->currentIndex();
    // Rows 0 to 254 are stored as they are; no selection (-1) and rows from 255 on become
    // kD70NoAcIndex. Only the kept configuration changes here, and it reaches the device with the
    // next Confirm.
    m_config.setAcIndex(channel, m_program, index < 0 || index > 254 ? panels::kD70NoAcIndex : std::uint8_t(index));
}

// Gives a panel with its form built but no binder yet, so InitUI still has to be called on it.
TfmDev *CreateTfmD70(QWidget *owner)
{
    return new TfmD70(owner);
}

} // namespace orvik
