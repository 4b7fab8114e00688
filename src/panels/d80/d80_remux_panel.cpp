/*
 * Builds the tabbed panel for one device type, connects its multiplexing page and manages its life
 * from construction to activation. The constructor creates the tabs, then fills each page, then
 * binds the settings; InitUI later sets the translated texts and the starting rows of the program
 * trees, so it needs all pages in place. Showing the multiplexing tab, or activating the panel
 * while the device is online, reads the multiplexing configuration by clicking its Get button. Set
 * buttons are turned off again when the kept configuration is dropped, so values read from one
 * unit are not written to another.
 */
#include "panels/d80/d80_remux_panel.h"

#include "editors/frames/rate_chart.h"
#include "editors/programs/frm_prg_editing_v2.h"
#include "toolbox/widgets/block_binder.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/control_helpers.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/read_requests.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

namespace {

// The name becomes the Qt object name, while the caption is what the user sees. Callers keep the
// returned page and put their controls on it.
QWidget *D80Tab(QTabWidget *tabs, const char *name, const QString &caption)
{
    auto *tab = MakeNamed<QWidget>(tabs, QLatin1String(name));
    tabs->addTab(tab, caption);
    return tab;
}

} // namespace

TfmD80::TfmD80(QWidget *owner) : TfmDev(owner)
{
    FDevType = panels::kD80DeviceType;
    setObjectName(QStringLiteral("TfmD80"));
    auto *layout = new QVBoxLayout(this);
    pgcEnMul = MakeNamed<QTabWidget>(this, "pgcEnMul");
    layout->addWidget(pgcEnMul);
    tabStatus = D80Tab(pgcEnMul, "tabStatus", QStringLiteral("Status"));
    tabTSConfiguration = D80Tab(pgcEnMul, "tabTSConfiguration", QStringLiteral("TS Configuration"));
    tabMul = D80Tab(pgcEnMul, "tabMul", QStringLiteral("Multiplexing"));
    tabPass = D80Tab(pgcEnMul, "tabPass", QStringLiteral("PID Transparent Transport"));
    tabNit = D80Tab(pgcEnMul, "tabNit", QStringLiteral("NIT"));
    TabSheet4 = D80Tab(pgcEnMul, "TabSheet4", QStringLiteral("IP Stream"));
    TabSheet5 = D80Tab(pgcEnMul, "TabSheet5", QStringLiteral("Network"));
    tabMonitor = D80Tab(pgcEnMul, "tabMonitor", QStringLiteral("Realtime Monitor"));
    // The pages need the tabs created above, and bindSettings follows once all of them are filled.
    buildStatusPage();
    buildTsConfigPage();
    buildMulPage();
    buildPassPage();
    buildNitPage();
    buildIpStreamPage();
    buildNetworkPage();
    buildMonitorPage();
    bindSettings();
    // Connected last: QTabWidget emits currentChanged when its first tab is added, which would
    // otherwise run tabChange on a half-built panel.
    connect(pgcEnMul, &QTabWidget::currentChanged, this, &TfmD80::tabChange);
}

// Defined here, where the program dialog's full type is included, because destroying the
// unique_ptr that holds the dialog requires a complete type.
TfmD80::~TfmD80() = default;

void TfmD80::buildMulPage()
{
    auto *page = new QHBoxLayout(tabMul);
    tvInputProgram = MakeNamed<QTreeWidget>(tabMul, "tvInputProgram");
    tvOut1Program = MakeNamed<QTreeWidget>(tabMul, "tvOut1Program");
    for (QTreeWidget *tree : {tvInputProgram, tvOut1Program})
        tree->setHeaderHidden(true);

    auto *middle = new QVBoxLayout;
    btnRefreshInput = Named(new QPushButton(QStringLiteral("Refresh Input"), tabMul), "btnRefreshInput");
    btnRefreshInputAll = Named(new QPushButton(QStringLiteral("Refresh Input All"), tabMul), "btnRefreshInputAll");
    btnParse = Named(new QPushButton(QStringLiteral("Parse Input"), tabMul), "btnParse");
    btnSelectPrg = Named(new QPushButton(QStringLiteral("Select Program >"), tabMul), "btnSelectPrg");
    btnUnSelect = Named(new QPushButton(QStringLiteral("< Cancel Program"), tabMul), "btnUnSelect");
    btnModifPrg = Named(new QPushButton(QStringLiteral("Modify Program"), tabMul), "btnModifPrg");
    btnRefreshOut = Named(new QPushButton(QStringLiteral("Refresh Output"), tabMul), "btnRefreshOut");
    btnGetMux_config = Named(new QPushButton(QStringLiteral("GetMux_config"), tabMul), "btnGetMux_config");
    btnSetMux_config = Named(new QPushButton(QStringLiteral("SetMux_config"), tabMul), "btnSetMux_config");
    DeclareControl(btnGetMux_config, DeviceButtonRole::Reads);
    DeclareControl(btnSetMux_config, DeviceButtonRole::Writes);
    lblTimeout = Named(new QLabel(QStringLiteral("Timeout(sec)"), tabMul), "lblTimeout");
    edtTimeout = MakeNamed<QLineEdit>(tabMul, "edtTimeout");
    // Only a starting display value; the first successful Get replaces it with the unit's own
    // timeout.
    edtTimeout->setText(QStringLiteral("60"));
    chkPIDMap = Named(new QCheckBox(QStringLiteral("PID Map"), tabMul), "chkPIDMap");
    for (QWidget *w : std::initializer_list<QWidget *>{btnRefreshInput, btnRefreshInputAll, btnParse, btnSelectPrg,
                                                       btnUnSelect, btnModifPrg, btnRefreshOut})
        middle->addWidget(w);
    middle->addStretch(1);
    middle->addWidget(lblTimeout);
    middle->addWidget(edtTimeout);
    middle->addWidget(chkPIDMap);
    middle->addWidget(btnGetMux_config);
    middle->addWidget(btnSetMux_config);
    page->addWidget(tvInputProgram, 1);
    page->addLayout(middle);
    page->addWidget(tvOut1Program, 1);

    // Nothing of the configuration can be written before it was read from the bound device.
    btnSetMux_config->setEnabled(false);
    // What was read belongs to the bound device: rebinding turns every Set off until its Get.
    m_muxConfigRead = new TKeptItem(this, QStringLiteral("multiplex configuration"), [this] {
        // The buttons are read from the members when the callback runs, not when it is created.
        // The IP stream and network pages are built after this one, so the null test skips a
        // button that does not exist yet.
        for (QPushButton *set : {btnSetMux_config, btnTSConfigSet, btnIPStreamSet, btnNetWorkSet})
            if (set)
                set->setEnabled(false);
    });

    // The program trees read from the unit left behind go with it (a program of it is never
    // selected, cancelled or modified on the unit bound now).
    new TKeptState(this, [this] { buildTrees(); });

    // These connections also serve the code: the handlers chain work by calling click() on one
    // another's buttons, so a missing connection would silently drop a step such as the refresh
    // after a selection.
    connect(btnRefreshInput, &QPushButton::clicked, this, &TfmD80::btnRefreshInputClick);
    connect(btnRefreshInputAll, &QPushButton::clicked, this, &TfmD80::btnRefreshInputAllClick);
    connect(btnRefreshOut, &QPushButton::clicked, this, &TfmD80::btnRefreshOutClick);
    connect(btnSelectPrg, &QPushButton::clicked, this, &TfmD80::btnSelectPrgClick);
    connect(btnUnSelect, &QPushButton::clicked, this, &TfmD80::btnUnSelectClick);
    connect(btnModifPrg, &QPushButton::clicked, this, &TfmD80::btnModifPrgClick);
    connect(btnParse, &QPushButton::clicked, this, &TfmD80::btnParseClick);
    connect(btnGetMux_config, &QPushButton::clicked, this, &TfmD80::btnGetMux_configClick);
    connect(btnSetMux_config, &QPushButton::clicked, this, &TfmD80::btnSetMux_configClick);
    // Uses clicked because setChecked does not emit it. Filling the box from a Get therefore does
    // not start a write.
    connect(chkPIDMap, &QCheckBox::clicked, this, &TfmD80::chkPIDMapClick);
    // Uses textEdited for the same reason: setText does not emit it, so only typing by the user
    // leads to a write.
    connect(edtTimeout, &QLineEdit::textEdited, this, &TfmD80::edtTimeoutChange);
    for (QAbstractButton *reader : std::initializer_list<QAbstractButton *>{
             btnRefreshInput, btnRefreshInputAll, btnRefreshOut, btnParse, btnGetMux_config})
        DeclareControl(reader, DeviceButtonRole::Reads);
    // The check box counts as a writer too, since a click on it leads straight to the Set button.
    for (QAbstractButton *writer : std::initializer_list<QAbstractButton *>{btnSelectPrg, btnUnSelect, btnModifPrg,
                                                                           btnSetMux_config, chkPIDMap})
        DeclareControl(writer, DeviceButtonRole::Writes);
    // The program list of one input channel, and the output's; the parse of one input channel.
    DeclareReadRequests(this, {{QByteArray("\x47\x80\x06", 3), 6},
                               {QByteArray("\x47\x80\x07\x00\x00", 5), 0},
                               {QByteArray("\x47\x80\x0c", 3), 4}});
}

void TfmD80::InitUI()
{
    btnRefreshOut->setText(Text(TextId::RefreshOutput));
    btnModifPrg->setText(Text(TextId::ModifyProgram));
    btnRefreshInput->setText(Text(TextId::RefreshInput));
    btnUnSelect->setText(Text(TextId::CancelProgram));
    btnSelectPrg->setText(Text(TextId::SelectProgram));
    lblTimeout->setText(QStringLiteral("Timeout(sec)"));
    chkPIDMap->setText(QStringLiteral("PID Map"));
    pgcEnMul->setTabText(pgcEnMul->indexOf(tabMonitor), Text(TextId::RealtimeMonitor));
    SetEditNumeric(edtTimeout);
    // Done here so that the root captions are in the interface language. Calling it again discards
    // any programs already listed.
    buildTrees();

    lblOut_bitrate_overflow->setText(Text(TextId::Overflow));
    btnTSConfigGet->setText(Text(TextId::Get));
    btnTSConfigSet->setText(Text(TextId::Set));
    // Looked up by object name and used without a null test, so these names must match the ones
    // given where the pages are built. Renaming a label there without changing it here would crash
    // at start-up.
    findChild<QLabel *>(QStringLiteral("lblOriginal_network_id"))->setText(Text(TextId::OriginalNetworkIdHex));
    findChild<QLabel *>(QStringLiteral("lblTransport_stream_id"))->setText(Text(TextId::TransportStreamIdHex));
    findChild<QCheckBox *>(QStringLiteral("chkNit_enable"))->setText(Text(TextId::NitInsertion));
    findChild<QLabel *>(QStringLiteral("lbloutput_port"))->setText(Text(TextId::Port));
    findChild<QLabel *>(QStringLiteral("lblNetworkconfigMask"))->setText(Text(TextId::Mask));
    Chart1->setTitle(Text(TextId::RealtimeMonitor));
    initPassAndNitTexts();
    // Fills the lists (first item selected) and binds the exit clamps and the MAC key filter.
    for (TBlockBinding *binding : {m_tsConfig, m_ipStream, m_network})
        binding->binder().Bind();
    pgcEnMul->setCurrentIndex(0);
}

void TfmD80::SetActive(bool active)
{
    TfmDev::SetActive(active);
    // Only an online device is asked. The program trees are not read here; they fill when the user
    // refreshes them.
    if (active && IsDeviceOnline())
        btnGetMux_config->click();
}

void TfmD80::FactorySetting()
{
}

void TfmD80::tabChange(int index)
{
    QWidget *page = pgcEnMul->widget(index);
    // The multiplexing page has its own read through the Get button, and the other pages are
    // handed to settingsPageShown.
    if (page == tabMul)
        btnGetMux_config->click();
    else
        settingsPageShown(page);
}

// Prefers the dialog supplied through the ProgramDialog callback and otherwise creates one on
// first use and keeps it. Callers must not delete the result, and must refill its fields each time
// because the same dialog comes back with its old contents.
TfrmPrgEditingV2 *TfmD80::programDialog()
{
    if (TfrmPrgEditingV2 *given = ProgramDialog ? ProgramDialog() : nullptr)
        return given;
    if (!m_ownProgramDialog)
        m_ownProgramDialog = std::make_unique<TfrmPrgEditingV2>(this);
    return m_ownProgramDialog.get();
}

TfmDev *CreateTfmD80(QWidget *owner)
{
    return new TfmD80(owner);
}

} // namespace orvik
