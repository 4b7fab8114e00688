/*
 * Shows the configuration block of a scrambler unit on a form with one tab per CA channel and
 * sends the edited block back whole. Refresh runs ReadConfig, BuildProgramTree and ReadAcTable as
 * one request; Confirm lays the form's values over the last block (m_config) and sends the result.
 * m_configRead remembers which unit, card, output channel, type and byte order that block belongs
 * to, and Confirm is refused when this no longer fits the current selection. InitUI has to run
 * before a read, since it makes the binder that moves values between block and controls. The page
 * classes at the end each hand a different profile to the shared constructor.
 */
#include "panels/scrambler/scrambler_page.h"

#include "panels/base/tfm_dev.h"
#include "panels/core/ac_table.h"
#include "panels/core/scrambler_checks.h"
#include "panels/scrambler/ac_table_dialog.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/si_name_tables.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/hex_text.h"
#include "toolbox/widgets/block_binder.h"
#include "toolbox/widgets/char_key_filter.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/edit_clamps.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/key_press_value16_limit.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/yes_no_shape.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtCore/QScopedValueRollback>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {


namespace {

constexpr int kScramblerPageGetTimeoutMs = 500;
constexpr int kScramblerPageSetTimeoutMs = 1000;
constexpr int kScramblerPageGetBuffer = 8192;
// The set buffer has to hold the 5 header bytes plus kScramblerBlockSize, because btnConfirmClick
// copies both into it.
constexpr int kScramblerPageSetBuffer = 1376;

QLabel *scramblerPageLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = MakeNamed<QLabel>(parent, name);
    label->setText(text);
    return label;
}

// A maxLength of 0 keeps the default limit of QLineEdit; the program name edit is made that way.
QLineEdit *scramblerPageEdit(QWidget *parent, const QString &name, int maxLength)
{
    auto *edit = MakeNamed<QLineEdit>(parent, name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

// Channels count from 0 in the code and from 1 in names and captions: "tabCH%1Property" with
// channel 0 gives "tabCH1Property".
QString scramblerPageChannelName(const char *pattern, int channel)
{
    return QString::fromLatin1(pattern).arg(channel + 1);
}

} // namespace

// ---- Construction and form ------------------------------------------------------------------------

TfmScramblerPage::TfmScramblerPage(const panels::ScramblerProfile &profile, QWidget *parent)
    : QFrame(parent)
    , TypeByte(profile.typeByte)
    , m_profile(profile)
{
    // The object name is the class name from the profile without its first character.
    setObjectName(QLatin1String(profile.className + 1));
    // The form comes first because the callbacks registered below work on its controls, btnConfirm
    // and PrgTree among them.
    buildForm();
    m_configRead = new TKeptItem(this, QStringLiteral("scrambler configuration"), [this] { showConfigNotRead(); });
    m_acRead = new TKeptItem(this, QStringLiteral("AC table"), [this] { m_acRows.clear(); });
    // Bound to another device: the programs and the block read from the one left behind go.
    new TKeptState(this, [this] {
        if (QTreeWidgetItem *rootItem = root()) {
            // Deleting items can change the current item. Signals are blocked and m_updatingTree
            // is set meanwhile, so that PrgTreeChange and PrgTreeItemChanged do not run for
            // programs that are going away.
            const QSignalBlocker quiet(PrgTree);
            const QScopedValueRollback updating(m_updatingTree, true);
            // takeChildren() only detaches the items, so they have to be deleted here. The root
            // item stays, as root() relies on it.
            qDeleteAll(rootItem->takeChildren());
        }
        // The data kept beside the tree goes together with its items, so nothing refers to
        // programs of the unit left behind.
        m_programs.clear();
        m_treeSource.reset();
        m_marksShown.clear();
    });
}

TfmScramblerPage::~TfmScramblerPage() = default;

// Makes the controls of the page except IpEdit, which InitUI puts into pnlIp. Object names matter
// here: applyCaptions looks labels up by name and uses the result directly, so a label renamed
// here has to be renamed there as well.
void TfmScramblerPage::buildForm()
{
    auto *outer = new QVBoxLayout(this);
    PageControl2 = MakeNamed<QTabWidget>(this, QStringLiteral("PageControl2"));
    outer->addWidget(PageControl2);
    auto *program = MakeNamed<QWidget>(PageControl2, QStringLiteral("TabProgram"));
    auto *parameters = MakeNamed<QWidget>(PageControl2, QStringLiteral("tabScramblerParm"));
    PageControl2->addTab(program, QStringLiteral("Program"));
    PageControl2->addTab(parameters, QStringLiteral("Parameters"));
    // The second tab is hidden but not removed, so it keeps index 1, which applyCaptions uses to
    // set its caption.
    PageControl2->setTabVisible(1, false);

    auto *grid = new QGridLayout(program);
    PrgTree = MakeNamed<QTreeWidget>(program, QStringLiteral("PrgTree"));
    PrgTree->setHeaderHidden(true);
    PrgTree->setColumnCount(1);
    // This is top-level item 0, the one root() returns. The user-checkable flag is taken off so
    // that the operator cannot toggle a check mark on the input itself.
    auto *rootItem = new QTreeWidgetItem(PrgTree, QStringList{QStringLiteral("ASI IN (0 Mbps)")});
    rootItem->setFlags(rootItem->flags() & ~Qt::ItemIsUserCheckable);
    grid->addWidget(PrgTree, 0, 0, 3, 1);

    // CA channel tabs.
    pgc = MakeNamed<QTabWidget>(program, QStringLiteral("pgc"));
    // The label numbers follow no regular step, so they are listed with one entry per channel:
    // channel index 0 uses Label194 and Label197, index 3 uses Label216 and Label222. Both tables
    // have four entries, so kScramblerChannels must not exceed 4 without extending them and the
    // lists in applyCaptions.
    static const int kEcmgIpLabels[] = {194, 200, 208, 216};
    static const int kSuperCasLabels[] = {197, 205, 213, 222};
    for (int c = 0; c < panels::kScramblerChannels; ++c) {
        ChannelControls &ch = Channels[std::size_t(c)];
        auto *tab = MakeNamed<QWidget>(pgc, scramblerPageChannelName("tabCH%1Property", c));
        pgc->addTab(tab, scramblerPageChannelName("CH%1 Property", c));
        auto *form = new QGridLayout(tab);
        const auto name = [c](const char *pattern) { return scramblerPageChannelName(pattern, c); };
        ch.ecmgIp = scramblerPageEdit(tab, name("edtScramblerCh%1EcmgIp"), 15);
        ch.ecmgPort = scramblerPageEdit(tab, name("edtScramblerCh%1EcmgPort"), 5);
        ch.emmgTcpPort = scramblerPageEdit(tab, name("edtScramblerCh%1EmmgTcpPort"), 5);
        ch.emmgUdpPort = scramblerPageEdit(tab, name("edtScramblerCh%1EmmgUdpPort"), 5);
        ch.superCasId = scramblerPageEdit(tab, name("edtScramblerCh%1Super_CAS_ID"), 8);
        ch.enable = MakeNamed<QCheckBox>(tab, name("cbScramblerCh%1Enable"));
        ch.enable->setText(name("CH%1 Activate Setting"));
        ch.ecmChId = scramblerPageEdit(tab, name("edtScramblerCh%1EcmChId"), 4);
        ch.emmPid = scramblerPageEdit(tab, name("edtScramblerCh%1EmmPid"), 4);
        ch.emmgMode = MakeNamed<QComboBox>(tab, name("cbScramblerCh%1EmmgCommType"));
        ch.emmgMode->addItems({QStringLiteral("TCP"), QStringLiteral("UDP")});
        ch.protocolVersion = MakeNamed<QComboBox>(tab, name("cbScramblerCh%1ProtocolVersion"));
        // An editable box lets setCurrentText show a version that is not in the list: a 5 read
        // from the unit appears as "5" instead of leaving the selection unchanged.
        ch.protocolVersion->setEditable(true);
        ch.protocolVersion->addItems({QStringLiteral("2"), QStringLiteral("3")});
        // A label uses the current row and the last widget beside it moves on with row++. The
        // Super_CAS_ID line has three widgets, so there the increment sits on the third one.
        int row = 0;
        form->addWidget(scramblerPageLabel(tab, QStringLiteral("Label%1").arg(kEcmgIpLabels[c]),
                                       QStringLiteral("ECMG IP Address")), row, 0);
        form->addWidget(ch.ecmgIp, row++, 1, 1, 2);
        form->addWidget(scramblerPageLabel(tab, name("lblECMGPort%1"), QStringLiteral("ECMG Port")), row, 0);
        form->addWidget(ch.ecmgPort, row++, 1, 1, 2);
        form->addWidget(scramblerPageLabel(tab, name("lblEMMGTCPPort%1"), QStringLiteral("EMMG Port(TCP)")), row, 0);
        form->addWidget(ch.emmgTcpPort, row++, 1, 1, 2);
        form->addWidget(scramblerPageLabel(tab, name("lblEMMGUDPPort%1"), QStringLiteral("EMMG Port(UDP)")), row, 0);
        form->addWidget(ch.emmgUdpPort, row++, 1, 1, 2);
        form->addWidget(scramblerPageLabel(tab, QStringLiteral("Label%1").arg(kSuperCasLabels[c]),
                                       QStringLiteral("Super_CAS_ID")), row, 0);
        form->addWidget(ch.superCasId, row, 1);
        form->addWidget(scramblerPageLabel(tab, name("lbl4Bytes%1"), QStringLiteral("(4Bytes)")), row++, 2);
        form->addWidget(ch.enable, row++, 0, 1, 3);
        form->addWidget(scramblerPageLabel(tab, name("lblECMCHID%1"), QStringLiteral("ECM CH ID")), row, 0);
        form->addWidget(ch.ecmChId, row++, 1, 1, 2);
        form->addWidget(scramblerPageLabel(tab, name("lblEMMPID%1"), QStringLiteral("EMM PID(0x)")), row, 0);
        form->addWidget(ch.emmPid, row++, 1, 1, 2);
        form->addWidget(scramblerPageLabel(tab, name("lblEMMGMode%1"), QStringLiteral("EMMG Mode")), row, 0);
        form->addWidget(ch.emmgMode, row++, 1, 1, 2);
        form->addWidget(scramblerPageLabel(tab, name("lblProtocolVersion%1"), QStringLiteral("Protocol Version")), row, 0);
        form->addWidget(ch.protocolVersion, row++, 1, 1, 2);
    }
    grid->addWidget(pgc, 0, 1);

    // Link lamps and the selected program's fields.
    auto *panel = MakeNamed<QFrame>(program, QStringLiteral("Panel1"));
    auto *fields = new QGridLayout(panel);
    shpEcmg1 = MakeNamed<TYesNoShape>(panel, QStringLiteral("shpEcmg1"));
    shpEmmg1 = MakeNamed<TYesNoShape>(panel, QStringLiteral("shpEmmg1"));
    for (TYesNoShape *lamp : {shpEcmg1, shpEmmg1})
        lamp->setFixedSize(16, 16);
    Label155 = scramblerPageLabel(panel, QStringLiteral("Label155"), QStringLiteral("ECMG1"));
    Label258 = scramblerPageLabel(panel, QStringLiteral("Label258"), QStringLiteral("EMMG1"));
    setLamps(-1, false, false);
    fields->addWidget(shpEcmg1, 0, 0);
    fields->addWidget(Label155, 0, 1);
    fields->addWidget(shpEmmg1, 0, 2);
    fields->addWidget(Label258, 0, 3);
    Edit45 = scramblerPageEdit(panel, QStringLiteral("Edit45"), 0);
    Edit45->setReadOnly(true);
    fields->addWidget(scramblerPageLabel(panel, QStringLiteral("lblProgramName"), QStringLiteral("Program Name")), 1, 0, 1, 2);
    fields->addWidget(Edit45, 1, 2, 1, 5);
    fields->addWidget(scramblerPageLabel(panel, QStringLiteral("lblACIndex"), QStringLiteral("AC Index")), 2, 2);
    fields->addWidget(scramblerPageLabel(panel, QStringLiteral("lblEcmPid"), QStringLiteral("ECM PID")), 2, 4);
    fields->addWidget(scramblerPageLabel(panel, QStringLiteral("lblEcmId"), QStringLiteral("ECM ID")), 2, 6);
    for (int c = 0; c < panels::kScramblerChannels; ++c) {
        ChannelControls &ch = Channels[std::size_t(c)];
        const auto name = [c](const char *pattern) { return scramblerPageChannelName(pattern, c); };
        ch.acIndex = MakeNamed<QComboBox>(panel, name("cbScramblerCh%1AcIndex"));
        // The indexes 2 and 3, shown as CH3 and CH4, get a fixed list here; the boxes of the first
        // two channels start empty.
        if (c >= 2)
            ch.acIndex->addItems({QStringLiteral("1111"), QStringLiteral("2222"), QStringLiteral("3333"),
                                  QStringLiteral("4444"), QStringLiteral("5555")});
        ShowNoRow(ch.acIndex);
        ch.ecmPid = scramblerPageEdit(panel, name("edtScramblerCh%1EcmPid"), 4);
        ch.ecmId = scramblerPageEdit(panel, name("edtScramblerCh%1EcmId"), 4);
        // Rows 0 to 2 hold the lamps, the program name and the column headings, so CH1 is in row 3
        // and CH4 in row 6.
        const int row = 3 + c;
        fields->addWidget(scramblerPageLabel(panel, name("lblCH%1ACIndex"), name("CH%1")), row, 0, 1, 2);
        fields->addWidget(ch.acIndex, row, 2);
        fields->addWidget(scramblerPageLabel(panel, name("lblCH%1EcmPid0x"), QStringLiteral("0x")), row, 3);
        fields->addWidget(ch.ecmPid, row, 4);
        fields->addWidget(scramblerPageLabel(panel, name("lblCH%1EcmId0x"), QStringLiteral("0x")), row, 5);
        fields->addWidget(ch.ecmId, row, 6);
    }
    grid->addWidget(panel, 1, 1);

    // Basic property and buttons.
    auto *basic = MakeNamed<QGroupBox>(program, QStringLiteral("gbBasicProperty"));
    basic->setTitle(QStringLiteral("Basic Property"));
    auto *basicGrid = new QGridLayout(basic);
    pnlIp = MakeNamed<QFrame>(basic, QStringLiteral("pnlIp"));
    // The frame gets an empty layout without margins now; InitUI later adds the address edit to
    // it.
    new QHBoxLayout(pnlIp);
    pnlIp->layout()->setContentsMargins(0, 0, 0, 0);
    edtCryptoPeriod = scramblerPageEdit(basic, QStringLiteral("edtCryptoPeriod"), 20);
    edtScramblerOutputStream = scramblerPageEdit(basic, QStringLiteral("edtScramblerOutputStream"), 6);
    edtScramblerOutputStream->setText(QStringLiteral("50.000"));
    basicGrid->addWidget(scramblerPageLabel(basic, QStringLiteral("lblIPAddress"), QStringLiteral("IP Address")), 0, 0);
    basicGrid->addWidget(pnlIp, 0, 1, 1, 2);
    basicGrid->addWidget(scramblerPageLabel(basic, QStringLiteral("lblCryptoPeriod"), QStringLiteral("Crypto Period")), 1, 0);
    basicGrid->addWidget(edtCryptoPeriod, 1, 1);
    basicGrid->addWidget(scramblerPageLabel(basic, QStringLiteral("lblSec"), QStringLiteral("Sec")), 1, 2);
    basicGrid->addWidget(scramblerPageLabel(basic, QStringLiteral("lblOutputStream"), QStringLiteral("Output Bitrate")), 2, 0);
    basicGrid->addWidget(edtScramblerOutputStream, 2, 1);
    basicGrid->addWidget(scramblerPageLabel(basic, QStringLiteral("lblMbps"), QStringLiteral("Mbps")), 2, 2);
    grid->addWidget(basic, 2, 1);

    auto *buttons = new QHBoxLayout;
    // The target is taken by reference so that the member pointer itself is set. Buttons appear
    // from left to right in the order of the calls, with the stretch between the two groups.
    const auto button = [program, buttons](QPushButton *&target, const char *name, const char *caption) {
        target = MakeNamed<QPushButton>(program, QLatin1String(name));
        target->setText(QLatin1String(caption));
        buttons->addWidget(target);
    };
    button(btnParsePrg, "btnParsePrg", "Parse Prg");
    button(btnTessaly, "btnTessaly", "PSI/SI Editor");
    buttons->addStretch();
    button(btnTableAC, "btnTableAC", "AC Table");
    button(btnRefresh, "btnRefresh", "Refresh");
    button(btnConfirm, "btnConfirm", "Confirm");
    btnParsePrg->hide();
    btnTessaly->setVisible(m_profile.psiSiButton);
    // Confirm stays off until ReadConfig has a whole block, since there is nothing to send back
    // before that.
    btnConfirm->setEnabled(false);
    grid->addLayout(buttons, 3, 0, 1, 2);

    // Signals are connected after the controls have been filled. Adding items to a combo box
    // changes its current index, and the handlers would otherwise run while the form is still half
    // built.
    connect(btnRefresh, &QPushButton::clicked, this, &TfmScramblerPage::btnRefreshClick);
    connect(btnConfirm, &QPushButton::clicked, this, &TfmScramblerPage::btnConfirmClick);
    DeclareControl(btnConfirm, DeviceButtonRole::Writes); // sends the scrambling settings
    DeclareControl(btnTableAC, DeviceButtonRole::Writes); // sends the AC table as confirmed in its dialog
    connect(btnTableAC, &QPushButton::clicked, this, &TfmScramblerPage::btnTableACClick);
    connect(btnTessaly, &QPushButton::clicked, this, &TfmScramblerPage::btnTessalyClick);
    connect(PrgTree, &QTreeWidget::currentItemChanged, this, &TfmScramblerPage::PrgTreeChange);
    connect(PrgTree, &QTreeWidget::itemChanged, this, &TfmScramblerPage::PrgTreeItemChanged);
    connect(pgc, &QTabWidget::currentChanged, this, &TfmScramblerPage::pgcChange);
    for (int c = 0; c < panels::kScramblerChannels; ++c) {
        const ChannelControls &ch = Channels[std::size_t(c)];
        // The channel number is captured by value because the loop variable is gone by the time
        // the signal arrives.
        connect(ch.enable, &QCheckBox::toggled, this, [this, c] { channelEnableClick(c); });
        connect(ch.acIndex, &QComboBox::currentIndexChanged, this, [this, c] { acIndexChange(c); });
        BindEditExit(ch.ecmPid, [this, c](QLineEdit *) { ecmPidExit(c); });
        BindEditExit(ch.ecmId, [this, c](QLineEdit *) { ecmIdExit(c); });
        // toggled is emitted only on a change, so the handler is called once by hand to match the
        // initial state of the box.
        channelEnableClick(c);
    }
}

void TfmScramblerPage::applyCaptions()
{
    btnRefresh->setText(QStringLiteral("Refresh"));
    btnConfirm->setText(QStringLiteral("Confirm"));
    btnParsePrg->setText(QStringLiteral("Parse Prg"));
    btnTableAC->setText(QStringLiteral("AC Table"));
    btnTessaly->setText(Text(TextId::PsiSiEditor));
    // With this profile flag the tab captions from buildForm stay and the labels get fixed texts.
    // The other profiles take tab and label texts from the language table below.
    if (m_profile.keepsFormCaptions) {
        // The 0x91 form's own texts.
        findChild<QLabel *>(QStringLiteral("Label194"))->setText(QStringLiteral("ECMG IP Address   "));
        for (const char *name : {"Label200", "Label208", "Label216"})
            findChild<QLabel *>(QLatin1String(name))->setText(QStringLiteral("ECMG IP Address    "));
        for (const char *name : {"Label197", "Label205", "Label213", "Label222"})
            findChild<QLabel *>(QLatin1String(name))->setText(QStringLiteral("Super_CAS_ID   "));
        return;
    }
    PageControl2->setTabText(0, Text(TextId::ProgramLower));
    PageControl2->setTabText(1, Text(TextId::Parameters));
    for (const char *name : {"Label194", "Label200", "Label208", "Label216"})
        findChild<QLabel *>(QLatin1String(name))->setText(Text(TextId::EcmgIpAddress));
    for (const char *name : {"Label197", "Label205", "Label213", "Label222"})
        findChild<QLabel *>(QLatin1String(name))->setText(Text(TextId::SuperCasId));
}

// Finishes the form once; a second run would put another IpEdit into pnlIp. Until it has run,
// ReadConfig returns false and showConfigNotRead stops after disabling Confirm.
void TfmScramblerPage::InitUI()
{
    if (m_initialised)
        return;
    m_initialised = true;
    pgc->setCurrentIndex(0);
    applyCaptions();
    for (const ChannelControls &ch : Channels)
        TKeyPress_Value16_Limit::instance().Bind(ch.ecmId);
    pgcChange();

    // The cast is valid because buildForm creates pnlIp as a QFrame.
    static_cast<QFrame *>(pnlIp)->setFrameShape(QFrame::NoFrame);
    IpEdit = new TIPEdit(pnlIp);
    IpEdit->setObjectName(QStringLiteral("IpEdit"));
    pnlIp->layout()->addWidget(IpEdit);
    // One range for each of the four parts of an IPv4 address.
    for (int field = 0; field < 4; ++field)
        IpEdit->SetFieldRange(field, FieldRange(0, 255));
    // Binding waits until the form is complete, IpEdit included.
    ensureBinder();
    bindChecks();
}

// Makes the binder for the current byte order and keeps it while the order stays the same. Layouts
// are compared by address, so ScramblerConfigLayout has to return the same long-lived object for
// the same order. A change of SwapBytes can call for the other layout, which is why the methods
// that show a block call this first.
void TfmScramblerPage::ensureBinder()
{
    const TBlockLayout &layout = panels::ScramblerConfigLayout(order());
    if (m_binder && &m_binder->layout() == &layout)
        return;
    m_binder = std::make_unique<TBlockBinder>(this, layout);
    m_binder->Bind();
}

// ---- Owner operations -------------------------------------------------------------------------------

void TfmScramblerPage::Reserved() {}

// Another card or output channel forgets the block read; the same one handed over again (the card
// page does so each time its Mux tab is shown) keeps it.
void TfmScramblerPage::SetCard(std::uint32_t card)
{
    if (card == m_cardNo)
        return;
    m_cardNo = card;
    invalidateConfig();
}

void TfmScramblerPage::SetOutCh(std::uint32_t outCh)
{
    if (outCh == m_outCh)
        return;
    m_outCh = outCh;
    invalidateConfig();
}

void TfmScramblerPage::DeclareReads()
{
    DeclareControl(btnRefresh, DeviceButtonRole::Reads);
    // 'G' type command card output-channel.
    const QByteArray type = QByteArray("\x47", 1) + char(typeByte());
    // Each read is declared by its first three bytes ('G', type, command) and the number 5, the
    // full size of what header() builds. Card and output channel are left out of the prefix, so
    // the declaration does not depend on the current selection.
    DeclareReadRequests(this, {{type + char(panels::kScramblerConfigGet), 5},
                               {type + char(panels::kScramblerAcGet), 5},
                               {type + char(panels::kScramblerLinkStatus), 5}});
}

std::uint8_t TfmScramblerPage::typeByte() const
{
    return std::uint8_t(TypeByte);
}

// The condition groups as (not ownerSetsByteOrder, or SwapBytes). Little endian therefore needs
// both: a profile that leaves the order to the owner, and SwapBytes false.
WireOrder TfmScramblerPage::order() const
{
    return !m_profile.ownerSetsByteOrder || SwapBytes ? WireOrder::BigEndian : WireOrder::LittleEndian;
}

// These five bytes open a Get as well as a Set, and a reply has to begin with the ones that were
// sent. The configuration block therefore starts at offset 5 in both directions.
std::array<std::uint8_t, 5> TfmScramblerPage::header(std::uint8_t command) const
{
    return panels::ScramblerHeader(typeByte(), command, m_cardNo, m_outCh);
}

// Without an owner the address is empty and the port is 0, so configPart() can still be built.
QString TfmScramblerPage::ownerIp() const
{
    return Owner ? Owner->GetDeviceIp() : QString();
}

int TfmScramblerPage::ownerPort() const
{
    return Owner ? Owner->GetDevicePort() : 0;
}

TfmScramblerPage::ConfigSource TfmScramblerPage::currentSource() const
{
    return ConfigSource{ownerIp(), ownerPort(), m_cardNo, m_outCh, typeByte(), order()};
}

// Builds the key that ties a block to its source. Type 0x91, card 1 and output 2 begin as "145 1 2
// ", followed by the byte order. The blanks keep card 1, output 12 apart from card 11, output 2.
// The byte order belongs to the key because the same bytes give other values when read the other
// way round.
TUnitPart TfmScramblerPage::configPart() const
{
    QByteArray part;
    for (std::uint32_t value : {std::uint32_t(typeByte()), m_cardNo, m_outCh, std::uint32_t(order())})
        part.append(QByteArray::number(value)).append(' ');
    return {ownerIp(), ownerPort(), part};
}

// The key is built anew at each call, so a changed owner address, port, type or byte order counts
// here even if invalidateConfig was not called.
bool TfmScramblerPage::configValidForCurrent() const
{
    return m_configRead->IsFilledFor(configPart());
}

// The record is cleared along with the display, so the values on the form and the permission to
// send them go together.
void TfmScramblerPage::invalidateConfig()
{
    m_configRead->Clear();
    showConfigNotRead();
}

void TfmScramblerPage::showConfigNotRead()
{
    btnConfirm->setEnabled(false);
    // Before InitUI there is no binder through which a block could be shown.
    if (!m_initialised)
        return;
    // The block is replaced by zeros in the current byte order, so values of the previous unit
    // remain neither on the form nor in m_config.
    m_config = panels::ScramblerConfig(order());
    m_config.bytes = QByteArray(panels::kScramblerBlockSize, '\0');
    ensureBinder();
    m_binder->Show(m_config.bytes);
    for (int c = 0; c < panels::kScramblerChannels; ++c) {
        const ChannelControls &ch = Channels[std::size_t(c)];
        // ReadConfig fills the two port edits itself, not through the binder, so they are emptied
        // here by hand.
        ch.emmgTcpPort->clear();
        ch.emmgUdpPort->clear();
        channelEnableClick(c);
    }
}

// Null when the tree has no top-level item; the callback in the constructor tests for that.
QTreeWidgetItem *TfmScramblerPage::root() const
{
    return PrgTree->topLevelItem(0);
}

// ---- Refresh and the configuration block ------------------------------------------------------------

void TfmScramblerPage::btnRefreshClick()
{
    // One request: after a Cancel of the program list the AC table is not read.
    RunStepsAsOneRequest({[this] { ReadConfig(); }, [this] { BuildProgramTree(); }, [this] { ReadAcTable(); }});
    // Placed after the steps, because the program tree may have been rebuilt by them and the marks
    // have to be set on its present items.
    checkMarksFromMasks();
    for (const ChannelControls &ch : Channels) {
        // Signals are blocked so that clearing the selection does not reach acIndexChange as if
        // the operator had chosen something.
        const QSignalBlocker quiet(ch.acIndex);
        ShowNoRow(ch.acIndex);
    }
}

// Returns true only when a new block has been taken over and shown. Without an owner, or before
// InitUI, nothing is sent and false comes back without a report.
bool TfmScramblerPage::ReadConfig()
{
    if (!Owner || !m_initialised)
        return false;
    const auto request = header(panels::kScramblerConfigGet);
    std::vector<std::uint8_t> reply(kScramblerPageGetBuffer);
    // Only a whole block that echoes the request is taken. Anything else keeps a block read for this
    // unit, card and output channel, and otherwise leaves the controls in their not-read state
    // (nothing of what they showed before); it is told, and a part not read since the unit was
    // selected stays in the panel's "not read" line.
    const TLinkReply got = ExchangeOnce(ownerIp(), ownerPort(), request, reply, kScramblerPageGetTimeoutMs,
                                        TReplyRule{request, 5 + panels::kScramblerBlockSize});
    const QString part = QStringLiteral("scrambler configuration (card %1, output %2)").arg(m_cardNo).arg(m_outCh);
    if (!got) {
        if (!configValidForCurrent())
            invalidateConfig();
        // A length of 0 or less is told as no reply; any other refused reply is told with its
        // size, which separates a silent unit from an unexpected answer.
        reportFailure(QStringLiteral("scrambler configuration"),
                      got.length <= 0 ? QStringLiteral("the configuration read got no reply.")
                                      : QStringLiteral("the configuration reply is not valid (%1 bytes).").arg(got.length));
        NotePartRead(this, part, configValidForCurrent());
        return false;
    }

    m_config = panels::ScramblerConfig(order());
    // The first five reply bytes are the echoed request, so block byte 0 is reply byte 5.
    m_config.bytes = QByteArray(reinterpret_cast<const char *>(reply.data()) + 5, panels::kScramblerBlockSize);
    ensureBinder();
    m_binder->Show(m_config.bytes);
    for (int c = 0; c < panels::kScramblerChannels; ++c) {
        const ChannelControls &ch = Channels[std::size_t(c)];
        // The block has one EMMG port per channel while the form has two edits. The mode chooses:
        // port 3000 with mode 0 goes to the TCP edit, with another mode to the UDP edit. The edit
        // not chosen keeps its text.
        QLineEdit *port = m_config.emmgMode(c) != 0 ? ch.emmgUdpPort : ch.emmgTcpPort;
        port->setText(QString::number(m_config.emmgPort(c)));
        // The protocol version shows as read where the page shows it; whatever the list shows when
        // the block came is what the operator did not move, and goes back as read.
        if (m_profile.showsProtocolVersions)
            ch.protocolVersion->setCurrentText(QString::number(m_config.protocolVersion(c)));
        m_protocolShown[std::size_t(c)] = ch.protocolVersion->currentText();
        channelEnableClick(c);
    }
    // Recorded after the block has been shown completely. From here on configValidForCurrent()
    // accepts it, and Confirm is switched on to match.
    m_configRead->Filled(configPart());
    NotePartRead(this, part, true);
    btnConfirm->setEnabled(true);
    return true;
}

// Builds the block to send without changing m_config. It starts from the bytes last read or sent,
// so parts without a control go back as they were. A text that cannot be converted leaves as a
// ConversionError, which the GuardConversion around the caller is there to handle.
panels::ScramblerConfig TfmScramblerPage::collectConfig() const
{
    panels::ScramblerConfig next(order());
    next.bytes = m_binder->Collect(m_config.bytes, m_config.bytes);
    TFieldRow port = WholeRow("", 0, 2);
    TFieldRow version = WholeRow("", 0, 1);
    for (int c = 0; c < panels::kScramblerChannels; ++c) {
        const ChannelControls &ch = Channels[std::size_t(c)];
        // The mode comes from the newly collected block, not the one read: if the operator
        // switched from TCP to UDP, it is the UDP edit that has to hold the port.
        QLineEdit *portEdit = next.emmgMode(c) != 0 ? ch.emmgUdpPort : ch.emmgTcpPort;
        try {
            next.setEmmgPort(c, std::uint16_t(FieldValueFromText(port, portEdit->text())));
        } catch (const ConversionError &) {
            // The focus goes to the offending edit before the exception travels on, so the
            // operator sees which channel needs correcting.
            portEdit->setFocus();
            throw;
        }
        // An Enable box left as the read showed it goes back as read (a unit's 0x18 stays 0x18).
        const int enableAt = c * panels::kScramblerRecordSize + panels::kScramblerEnableOffset;
        // The box shows only zero or not zero. If that still agrees with the byte in m_config, the
        // byte is copied over whatever the binder collected; otherwise the collected value stands.
        if (ch.enable->isChecked() == (m_config.bytes.at(enableAt) != 0))
            next.bytes[enableAt] = m_config.bytes.at(enableAt);
        if (ch.protocolVersion->currentText() == m_protocolShown[std::size_t(c)])
            continue; // not moved: the byte as read
        try {
            next.setProtocolVersion(c, std::uint8_t(FieldValueFromText(version, ch.protocolVersion->currentText())));
        } catch (const ConversionError &) {
            ch.protocolVersion->setFocus();
            throw;
        }
    }
    // The program marks are put into the copy last, after the port and version texts have been
    // converted without an error.
    masksFromCheckMarks(next);
    return next;
}

void TfmScramblerPage::btnConfirmClick()
{
    // Only a block read from this unit, card and output goes back; without one the Set is refused
    // and the operator told which block was not read.
    const bool read = configValidForCurrent();
    GuardConversion(
        [this, read] {
            if (!read) {
                // The form is set to its not-read state before the refusal. No return follows, so
                // the refusal depends on RequireFilled leaving by an exception; if it came back,
                // the zero block would be collected and sent.
                invalidateConfig();
                RequireFilled({m_configRead}, configPart(), btnConfirm,
                              QStringLiteral("scrambler configuration (card %1, output %2)").arg(m_cardNo).arg(m_outCh));
            }
            // Conversion errors arise here, before m_config is changed or a byte is sent, so a
            // refused entry leaves both the unit and the kept block alone.
            const panels::ScramblerConfig next = collectConfig();
            const auto head = header(panels::kScramblerConfigSet);
            // The vector starts zero-filled and is larger than the message; SendRequest is given
            // the length of header plus block.
            std::vector<std::uint8_t> buffer(kScramblerPageSetBuffer);
            std::copy(head.begin(), head.end(), buffer.begin());
            std::copy(next.bytes.begin(), next.bytes.end(), buffer.begin() + 5);
            // The block being sent becomes the new base for the next Confirm, and the marks and
            // version texts are noted along with it. If version 2 was changed to 3, the noted text
            // is now "3" and m_config holds 3, so an untouched box keeps 3 next time. Updating
            // only one of them would bring an old value back.
            m_config = next;
            noteMarksShown();
            for (int c = 0; c < panels::kScramblerChannels; ++c)
                m_protocolShown[std::size_t(c)] = Channels[std::size_t(c)].protocolVersion->currentText();
            SendRequest(ownerIp(), ownerPort(), buffer, 5 + panels::kScramblerBlockSize, kScramblerPageSetTimeoutMs);
        },
        this);
}

void TfmScramblerPage::btnTessalyClick()
{
    ShowTableEditor(ownerIp(), 2);
}

// ---- The four page classes ----------------------------------------------------------------------------

TfmD91Scrambler::TfmD91Scrambler(QWidget *parent)
    : TfmScramblerPage(panels::kScramblerProfileD91, parent)
{
}

// Like its neighbours, this constructor adds nothing of its own; captions, the PSI/SI button, the
// version display and the byte order rule follow from the profile passed on.
TfmD4AScrambler::TfmD4AScrambler(QWidget *parent)
    : TfmScramblerPage(panels::kScramblerProfileD4A, parent)
{
}

TfmD4DScrambler::TfmD4DScrambler(QWidget *parent)
    : TfmScramblerPage(panels::kScramblerProfileD4D, parent)
{
}

TfmD4FScrambler::TfmD4FScrambler(QWidget *parent)
    : TfmScramblerPage(panels::kScramblerProfileD4F, parent)
{
}

} // namespace orvik
