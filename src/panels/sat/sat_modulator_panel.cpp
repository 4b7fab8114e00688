/*
 * Builds and runs the settings panel of a satellite modulator for two kinds of profile, split by
 * `dvbS2`. A Get reads the unit's parameter block and shows it through `m_params`, while the hooks
 * add the MODCOD, the adjusters and the BISS words. On a dvbS2 profile the Get also brings the
 * hardware variant, which decides captions, lists and visible controls, and the input address. A
 * Set collects the controls over the block last read, writes it as a job and reads back after a
 * complete write. The SFN block has its own read and write. Controls are found by object name, so
 * the pages must be built before the binding and `InitUI()` use them.
 */
#include "panels/sat/sat_modulator_panel.h"

#include "panels/base/t_main_interface.h"
#include "panels/core/d76_blocks.h"
#include "panels/sat/biss_program_page.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/transport/hex_text.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/edit_clamps.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/poll_off_gui_thread.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cstring>
#include <memory>

namespace orvik {

using namespace panels;

namespace {

// The report list's image of a device event that went wrong.
constexpr int kSatModSideTimeoutMs = 500;

// Labels made without text get their caption later from `InitUI()`, which finds them by this name.
// Text given here is taken as UTF-8.
QLabel *satModLabel(QWidget *parent, const char *name, const char *text = "")
{
    auto *label = MakeNamed<QLabel>(parent, name);
    label->setText(QString::fromUtf8(text));
    return label;
}

QComboBox *satModCombo(QWidget *parent, const char *name)
{
    return MakeNamed<QComboBox>(parent, name);
}

// A request is three bytes: 'G', the device type and the command. The side blocks use commands in
// pairs, the even one reading and the next one writing: 0x36 and 0x37 for the input address, 0x38
// and 0x39 for the SFN block.
QByteArray satModRequest(int type, int command)
{
    QByteArray request(3, '\0');
    request[0] = 'G';
    request[1] = char(type);
    request[2] = char(command);
    return request;
}

// The lowest byte comes first in the block, so the loop runs from the last byte down. With width 2
// and bytes 34 12 the value goes 0x12, then 0x1234. The caller must keep `offset + width` inside
// the block and `width` at 4 or less, or the upper bytes are shifted out.
std::uint32_t satModReadUnsigned(const QByteArray &block, int offset, int width)
{
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | quint8(block[offset + i]);
    return value;
}

// The reverse of `satModReadUnsigned()`: 0x1234 with width 2 is stored as 34 12. Bits above
// `width` bytes are dropped without notice.
void satModWriteUnsigned(QByteArray &block, int offset, int width, std::uint32_t value)
{
    for (int i = 0; i < width; ++i)
        block[offset + i] = char(value >> (8 * i) & 0xFF);
}

// Hands over the array's own pointer and length, so the array must outlive the use of the result.
// A temporary from `satModRequest()` lasts to the end of the full call expression it is written
// in, which is why the two are nested inside the exchange calls.
ConstBytes satModBytes(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

} // namespace

// The order matters: the pages create the buttons and edits, then the binding and its hooks are
// set up, then the clicks are connected. `m_variantBusy` is a shared flag so that a running
// variant query can hold it as well as the panel.
TSatModulatorPanel::TSatModulatorPanel(const TSatModProfile &profile, QWidget *owner)
    : TfmDev(owner), m_profile(profile), m_variantBusy(std::make_shared<bool>(false))
{
    // The requests for the input address and the SFN block take their type byte from this field.
    FDevType = profile.deviceType;

    PageControl1 = MakeNamed<QTabWidget>(this, "PageControl1");
    tabParam = MakeNamed<QWidget>(PageControl1, "tabParam");
    PageControl1->addTab(tabParam, Text(TextId::Parameters));
    buildParamPage();
    // The SFN page and its buttons exist on a dvbS2 profile only, so code that uses them tests the
    // profile or the pointer first.
    if (m_profile.dvbS2) {
        tabFSN = MakeNamed<QWidget>(PageControl1, "tabFSN");
        PageControl1->addTab(tabFSN, QStringLiteral("SFN"));
        buildSfnPage();
    }
    tabBiss = MakeNamed<QWidget>(PageControl1, "tabBiss");
    PageControl1->addTab(tabBiss, QStringLiteral("Biss"));
    buildBissPage();
    tabBissPrgSel = MakeNamed<QWidget>(PageControl1, "tabBissPrgSel");
    PageControl1->addTab(tabBissPrgSel, QStringLiteral("Biss Program Select"));
    if (m_profile.dvbS2) {
        // The program selection page is made when it is first shown.
        new QVBoxLayout(tabBissPrgSel);
        // The signal comes on each tab change, but `programPage()` creates the page once and
        // afterwards just returns it. The layout set above has to be in place by then, because the
        // page is added to it.
        connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
            if (PageControl1->widget(index) == tabBissPrgSel)
                programPage();
        });
    }
    // The two BISS tabs are hidden here, not left out: `m_words`, the word mode lists and the
    // second pair of buttons are used on both kinds of profile without a null test.
    if (!m_profile.dvbS2) {
        PageControl1->setTabVisible(PageControl1->indexOf(tabBiss), false);
        PageControl1->setTabVisible(PageControl1->indexOf(tabBissPrgSel), false);
    }

    auto *page = new QVBoxLayout(this);
    page->addWidget(PageControl1);

    // The address is passed as functions, not as values, because the panel may be bound to another
    // unit after construction.
    m_params = new TBlockBinding(this, *m_profile.layout, SatModRequests(m_profile.deviceType),
                                 {[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
    // These hooks cover what depends on more than one control or on the value last shown: the
    // MODCOD list follows the mode, and the adjusters and BISS words go back only if changed.
    m_params->afterShow = [this](const QByteArray &block) { showBlockExtras(block); };
    m_params->afterCollect = [this](QByteArray &block) { collectBlockExtras(block); };

    // Both blocks start at full size, filled with zeros, so that decoding them has enough bytes
    // even before a first read.
    m_inputIp = QByteArray(kD76InputIpSize, '\0');
    m_sfn = QByteArray(kD76SfnSize, '\0');

    // Both button pairs do the same work: the BISS words lie in the parameter block, so a Get or
    // Set on the BISS page moves the whole block.
    connect(btnGet, &QPushButton::clicked, this, [this] { onGet(); });
    connect(btnSet, &QPushButton::clicked, this, [this] { onSet(); });
    connect(Button1, &QPushButton::clicked, this, [this] { onGet(); });
    connect(Button2, &QPushButton::clicked, this, [this] { onSet(); });
    // An arrow does not step the value. Down puts in 0 and Up 31.5, the two ends of the range,
    // whatever the edit showed before.
    connect(sbtnRF_ATTDown, &QToolButton::clicked, this, [this] { onAttenuation("0"); });
    connect(sbtnRF_ATTUp, &QToolButton::clicked, this, [this] { onAttenuation("31.5"); });
    for (QPushButton *get : {btnGet, Button1})
        DeclareControl(get, DeviceButtonRole::Reads);
    // The arrows set the attenuation and write it at once.
    for (QObject *set : std::initializer_list<QObject *>{btnSet, Button2, sbtnRF_ATTUp, sbtnRF_ATTDown})
        DeclareControl(set, DeviceButtonRole::Writes);
    // The side blocks go back only as they were read from the bound unit.
    m_inputIpItem = new TKeptItem(this, QStringLiteral("Input IP"),
                                  [this] { m_inputIp = QByteArray(kD76InputIpSize, '\0'); });
    m_sfnItem = new TKeptItem(this, QStringLiteral("SFN"), [this] { m_sfn = QByteArray(kD76SfnSize, '\0'); });
    if (btnFsnGet)
        DeclareControl(btnFsnGet, DeviceButtonRole::Reads);
    if (btnFsnSet)
        DeclareControl(btnFsnSet, DeviceButtonRole::Writes);
}

TSatModulatorPanel::~TSatModulatorPanel() = default;

// Returns null on a profile without dvbS2. Otherwise the first call creates the page, with the tab
// as its parent, and later calls return the same one.
TBissProgramPage *TSatModulatorPanel::programPage()
{
    if (!m_programs && m_profile.dvbS2) {
        m_programs = new TBissProgramPage(tabBissPrgSel, {[this] { return GetDeviceIp(); },
                                                          [this] { return GetDevicePort(); }});
        // Messages from the page go the same way as the panel's own failures. The callback is set
        // before the page is put in the layout, so it is there before the operator can press
        // anything.
        m_programs->report = [this](const QString &message) { report(message); };
        m_programs->InitUI();
        tabBissPrgSel->layout()->addWidget(m_programs);
    }
    return m_programs;
}

// The object names are part of the contract: other methods look the controls up with `findChild()`
// and often use the result without a null test, so a renamed control has to be renamed there too.
void TSatModulatorPanel::buildParamPage()
{
    auto *grid = new QGridLayout;
    int row = 0;
    // `row` is shared with the direct `grid` calls further down, which advance it themselves; a
    // new row must do the same or it lands on top of another.
    auto addRow = [&](QWidget *label, QWidget *control, QWidget *after = nullptr) {
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        if (after)
            grid->addWidget(after, row, 2);
        ++row;
    };
    QWidget *p = tabParam;
    addRow(satModLabel(p, "lblModulateState"), satModCombo(p, "cbModulateState"));
    addRow(satModLabel(p, "lblRefenceClock"), satModCombo(p, "cbRefenceClock"));
    addRow(satModLabel(p, "lblInputSelect"), satModCombo(p, "cbInputSelect"));
    addRow(satModLabel(p, "lblRollOff"), satModCombo(p, "cbRollOff"));
    addRow(satModLabel(p, "lblConvRate"), satModCombo(p, "cbConvRate"));
    lblModuCodeSel = satModLabel(p, "lblModuCodeSel");
    addRow(lblModuCodeSel, satModCombo(p, "cbModuCodeSel"));
    addRow(satModLabel(p, "lblModulateOn"), satModCombo(p, "cbModulateOn"));
    addRow(satModLabel(p, "lblSymbolRate"), MakeNamed<QLineEdit>(p, "edtSymbolRate"), satModLabel(p, "Label1", "Mbaud"));
    lblRF = satModLabel(p, "lblRF");
    addRow(lblRF, MakeNamed<QLineEdit>(p, "edtRF"));

    lblRF_ATT = satModLabel(p, "lblRF_ATT");
    auto *attenuation = MakeNamed<QLineEdit>(p, "edtRF_ATT");
    // The operator cannot type here; the value comes from a read or from the two arrows.
    attenuation->setEnabled(false);
    auto *spin = MakeNamed<QWidget>(p, "sbtnRF_ATT");
    auto *arrows = new QVBoxLayout(spin);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    sbtnRF_ATTUp = MakeNamed<QToolButton>(spin, "sbtnRF_ATTUp");
    sbtnRF_ATTUp->setArrowType(Qt::UpArrow);
    sbtnRF_ATTDown = MakeNamed<QToolButton>(spin, "sbtnRF_ATTDown");
    sbtnRF_ATTDown->setArrowType(Qt::DownArrow);
    arrows->addWidget(sbtnRF_ATTUp);
    arrows->addWidget(sbtnRF_ATTDown);
    addRow(lblRF_ATT, attenuation, spin);

    auto *checks = new QHBoxLayout;
    checks->addWidget(MakeNamed<QCheckBox>(p, "chkPilotInsert"));
    checks->addWidget(MakeNamed<QCheckBox>(p, "chkSpecInvert"));
    // These two check boxes exist on a dvbS2 profile only, and `applyVariant()` returns before
    // touching them on the other kind.
    if (m_profile.dvbS2) {
        chkRF_10MCLK = MakeNamed<QCheckBox>(p, "chkRF_10MCLK");
        chkRF_24V = MakeNamed<QCheckBox>(p, "chkRF_24V");
        checks->addWidget(chkRF_10MCLK);
        checks->addWidget(chkRF_24V);
    }
    checks->addStretch();
    grid->addLayout(checks, row++, 0, 1, 3);

    if (m_profile.dvbS2) {
        auto *pnlInip = MakeNamed<QWidget>(p, "pnlInip");
        auto *inip = new QHBoxLayout(pnlInip);
        inip->setContentsMargins(0, 0, 0, 0);
        ipInput = MakeNamed<TIPEdit>(pnlInip, "ipInput");
        inip->addWidget(ipInput);
        addRow(satModLabel(p, "lblInIp"), pnlInip);
        lblIpInPort = satModLabel(p, "lblIpInPort");
        edtIpInPort = MakeNamed<QLineEdit>(p, "edtIpInPort");
        addRow(lblIpInPort, edtIpInPort);
    }

    // The factory adjustment group stays hidden; it carries its bytes.
    auto *gbInner = MakeNamed<QGroupBox>(p, "gbInner");
    auto *inner = new QGridLayout(gbInner);
    for (std::size_t i = 0; i < m_adjusters.size(); ++i) {
        // `m_adjusters`, `kSatModAdjusters` and `m_shownAdjusters` are matched by index
        // throughout, so an adjuster added to one needs its place in the others.
        const TSatModAdjuster &a = kSatModAdjusters[i];
        auto *panel = new QWidget(gbInner); // "scbI_FineAdj" sits in "pnlI_FineAdj"
        panel->setObjectName(QStringLiteral("pnl") + QLatin1String(a.name + 3));
        auto *holder = new QHBoxLayout(panel);
        m_adjusters[i] = MakeNamed<TExtrScrollBar>(panel, a.name);
        holder->addWidget(m_adjusters[i]);
        inner->addWidget(panel, int(i), 0);
    }
    // The adjusters take the rows from 0 up, while these two lists have the fixed rows 6 and 7.
    // More than six adjusters would share cells with them.
    inner->addWidget(satModCombo(gbInner, "cbI_SelAB"), 6, 0);
    inner->addWidget(satModCombo(gbInner, "cbQ_SelAB"), 7, 0);
    gbInner->setVisible(false);
    grid->addWidget(gbInner, row++, 0, 1, 3);

    btnGet = MakeNamed<QPushButton>(p, "btnGet");
    btnSet = MakeNamed<QPushButton>(p, "btnSet");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    buttons->addStretch();

    auto *page = new QVBoxLayout(tabParam);
    page->addLayout(grid);
    page->addLayout(buttons);
    page->addStretch();

    // These controls are hidden rather than not created, since `ApplyModulationMode()` and
    // `showBlockExtras()` look up the mode and MODCOD lists on either profile.
    if (!m_profile.dvbS2) {
        for (const char *name : {"cbModulateState", "lblModulateState", "cbModuCodeSel", "lblModuCodeSel",
                                 "chkPilotInsert"})
            tabParam->findChild<QWidget *>(QLatin1String(name))->setVisible(false);
    }
}

// Builds the page for the separate SFN block. Its buttons are connected here, not in the
// constructor, because they exist only when this page does.
void TSatModulatorPanel::buildSfnPage()
{
    auto *grid = new QGridLayout;
    grid->addWidget(satModLabel(tabFSN, "lblChInputMode"), 0, 0);
    grid->addWidget(satModCombo(tabFSN, "cbChInputMode"), 0, 1);
    GroupBox1 = MakeNamed<QGroupBox>(tabFSN, "GroupBox1");
    GroupBox1->setTitle(QStringLiteral("SFN"));
    auto *asi = new QHBoxLayout(GroupBox1);
    for (int i = 1; i <= 4; ++i) {
        // The names run from `chkFsnAsi1` to `chkFsnAsi4` and stand for bits 0 to 3 of the input
        // mask; `onSfnGet()` and `onSfnSet()` rebuild the same names from the bit number plus one.
        auto *check = MakeNamed<QCheckBox>(GroupBox1, QStringLiteral("chkFsnAsi%1").arg(i).toLatin1().constData());
        check->setText(QStringLiteral("ASI%1").arg(i));
        asi->addWidget(check);
    }
    grid->addWidget(GroupBox1, 1, 0, 1, 2);
    btnFsnGet = MakeNamed<QPushButton>(tabFSN, "btnFsnGet");
    btnFsnSet = MakeNamed<QPushButton>(tabFSN, "btnFsnSet");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnFsnGet);
    buttons->addWidget(btnFsnSet);
    buttons->addStretch();
    auto *page = new QVBoxLayout(tabFSN);
    page->addLayout(grid);
    page->addLayout(buttons);
    page->addStretch();
    connect(btnFsnGet, &QPushButton::clicked, this, [this] { onSfnGet(); });
    connect(btnFsnSet, &QPushButton::clicked, this, [this] { onSfnSet(); });
}

void TSatModulatorPanel::buildBissPage()
{
    QWidget *p = tabBiss;
    auto *grid = new QGridLayout;
    int row = 0;
    auto addRow = [&](QWidget *label, QWidget *control) {
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    };
    auto *wordMode = satModCombo(p, "cbucWordMode");
    auto *selectId = satModCombo(p, "cbSelectID");
    addRow(satModLabel(p, "lblucWordMode"), wordMode);
    addRow(satModLabel(p, "lblSelectID"), selectId);
    auto *esw = MakeNamed<QLineEdit>(p, "edtESWData");
    auto *inputId = MakeNamed<QLineEdit>(p, "edtInputID");
    auto *sw = MakeNamed<QLineEdit>(p, "edtSWData");
    // Session words are secrets: typed and shown masked.
    esw->setEchoMode(QLineEdit::Password);
    sw->setEchoMode(QLineEdit::Password);
    addRow(satModLabel(p, "lblESWData"), esw);
    addRow(satModLabel(p, "lblInputID", "Input ID"), inputId);
    addRow(satModLabel(p, "lblSWData"), sw);
    auto *burned = MakeNamed<QCheckBox>(p, "chkucUseBurnedKey");
    burned->setVisible(false);
    grid->addWidget(burned, row++, 0, 1, 2);

    // For each word: its edit, its place in the block, how many of its bytes are shown (8, 7 and
    // 6), the name used in an error message, and the text last shown, empty until a block arrives.
    // A changed word is written over `kSatModWordSize` bytes, whatever number was shown.
    m_words = {BissWord{esw, kSatModEswOffset, 8, "ESW Data", {}},
               BissWord{inputId, kSatModInputIdOffset, 7, "Input ID", {}},
               BissWord{sw, kSatModSwOffset, 6, "SW Data", {}}};

    Button1 = MakeNamed<QPushButton>(p, "Button1");
    Button2 = MakeNamed<QPushButton>(p, "Button2");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    auto *page = new QVBoxLayout(tabBiss);
    page->addLayout(grid);
    page->addLayout(buttons);
    page->addStretch();

    // Which fields are enabled depends on both lists, so a change of either runs the same rule,
    // whether it came from the operator or from code.
    connect(wordMode, &QComboBox::currentIndexChanged, this, [this] { applyWordModeRule(); });
    connect(selectId, &QComboBox::currentIndexChanged, this, [this] { applyWordModeRule(); });
    connect(burned, &QCheckBox::clicked, this, [this] { applyWordModeRule(); });
}

// Needs the finished pages. It connects signals as well as setting captions, so a second call
// would connect the mode list twice.
void TSatModulatorPanel::InitUI()
{
    // Looks for a label first, then for any button, which includes check boxes. A name found as
    // neither is passed over silently, so a mistyped name shows up only as a missing caption.
    auto setText = [this](const char *name, const QString &text) {
        if (auto *label = findChild<QLabel *>(QLatin1String(name)))
            label->setText(text);
        else if (auto *button = findChild<QAbstractButton *>(QLatin1String(name)))
            button->setText(text);
    };
    auto fixed = [&](const char *name, const char *text) { setText(name, QString::fromUtf8(text)); };
    fixed("lblModulateState", "Modulate Mode");
    fixed("lblRefenceClock", "Refence Clock");
    fixed("lblInputSelect", "Input Select");
    setText("lblRollOff", Text(TextId::RollOffFactor));
    fixed("lblConvRate", "Conv Code Rate");
    fixed("chkPilotInsert", "Pilot Insert");
    fixed("lblModuCodeSel", "FEC Rate");
    fixed("lblModulateOn", m_profile.outputCaption);
    setText("lblSymbolRate", Text(TextId::SymbolRate));
    fixed("lblRF", "RF");
    fixed("lblRF_ATT", "RF Level ATT");
    setText("chkSpecInvert", Text(TextId::SpectrumInvert));
    PageControl1->setTabText(PageControl1->indexOf(tabParam), Text(TextId::Parameters));
    PageControl1->setTabText(PageControl1->indexOf(tabBissPrgSel), QStringLiteral("Biss Program Select"));
    for (QPushButton *get : {btnGet, Button1})
        get->setText(Text(TextId::Get));
    for (QPushButton *set : {btnSet, Button2})
        set->setText(Text(TextId::Set));
    fixed("lblESWData", "ESW Data(0x)");
    fixed("lblSWData", "SW Data(0x)");
    fixed("chkucUseBurnedKey", "Burned Key(0x)");
    fixed("lblucWordMode", "Word Mode(0x)");
    fixed("lblSelectID", "Select ID");
    if (m_profile.dvbS2) {
        fixed("lblInIp", "Input IP");
        setText("lblIpInPort", Text(TextId::Port));
        fixed("lblChInputMode", "Input Mode");
        fixed("chkRF_10MCLK", "10M Clock");
        fixed("chkRF_24V", "24V RF");
        btnFsnGet->setText(Text(TextId::Get));
        btnFsnSet->setText(Text(TextId::Set));
        BindEditExit(edtIpInPort, ExitPortRange);
        auto *modes = findChild<QComboBox *>(QStringLiteral("cbChInputMode"));
        FillStringsTable(modes, kD76InputModes);
        SelectByObject(modes, 0);
    }

    // Every declared list filled, first item selected; the MODCOD list stays empty until a mode
    // is applied.
    m_params->binder().Bind();
    for (std::size_t i = 0; i < m_adjusters.size(); ++i) {
        // The same maximum caps the value in `showBlockExtras()`, so a position set there stays
        // within the bar's range.
        m_adjusters[i]->SetMin(0);
        m_adjusters[i]->SetMax(kSatModAdjusters[i].maximum);
    }
    auto *mode = findChild<QComboBox *>(QStringLiteral("cbModulateState"));
    // Connected after `Bind()`, so filling the mode list does not yet apply a mode. With no row
    // selected the mode passed is -1, which leaves the MODCOD rows alone.
    connect(mode, &QComboBox::currentIndexChanged, this,
            [this, mode] { ApplyModulationMode(int(SelectedObject(mode, -1))); });
    BindEditExit(findChild<QLineEdit *>(QStringLiteral("edtSymbolRate")),
                 [this](QLineEdit *edit) { onSymbolRateExit(edit); });
    PageControl1->setCurrentIndex(0);
}

// Forgetting the variant first makes `applyVariant()` do its work again even if the next answer is
// the same number. The read goes through the button's click, so a disabled Get reads nothing.
void TSatModulatorPanel::SetActive(bool active)
{
    m_variant.reset();
    TfmDev::SetActive(active);
    if (IsActive() && IsDeviceOnline())
        btnGet->click(); // checks the variant first
}

// Writes nothing: it reads the unit again, so that the controls show what it now holds.
void TSatModulatorPanel::FactorySetting()
{
    btnGet->click();
}

void TSatModulatorPanel::PollStatus()
{
    // The variant is asked off the GUI thread and applied on it; one question at a time.
    if (GetDeviceIp().isEmpty())
        return;
    // The address is copied here because the query runs on another thread and must not touch the
    // panel. The answer is applied by the second function, on the GUI thread.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    PollOffGuiThread<unsigned>(
        this, m_variantBusy, [ip, port] { return QueryHardwareVariant(ip, port); },
        [this](const unsigned &variant) { applyVariant(variant); });
}

// Asks on the calling thread and returns once the answer has been applied, unlike `PollStatus()`.
void TSatModulatorPanel::ApplyHardwareVariant()
{
    applyVariant(QueryHardwareVariant(GetDeviceIp(), GetDevicePort()));
}

// A repeated variant returns at once, so polling does not refill lists. A number without a branch
// of its own leaves captions and lists as they are, but it is still remembered, and on a dvbS2
// profile it still decides what is visible.
void TSatModulatorPanel::applyVariant(unsigned variant)
{
    if (m_variant == variant)
        return;
    m_variant = variant;

    // A variant may come after the block was shown (a poll): the lists keep the rows shown.
    auto fillList = [this](const char *name, TextValueTable rows) {
        RefillKeepingValue(findChild<QComboBox *>(QLatin1String(name)), rows);
    };
    const QString rangeRf = QStringLiteral("(950M - 2150M)");
    const QString rangeAtt = QStringLiteral("(0.0db - 31.5db)");
    // Variants 3 and 0x103 are handled on both kinds of profile and refill the output list; the
    // 0x123x ones need dvbS2 and refill the input list with the IP rows. For 0x1234 and 0x1235 the
    // attenuation caption runs from -10.0 to -41.5, still a span of 31.5 dB.
    if (variant == 3) {
        lblRF->setText(Text(TextId::Rf) + rangeRf);
        lblRF_ATT->setText(Text(TextId::Att) + rangeAtt);
        fillList("cbModulateOn", kSatModOutputModes);
    } else if (variant == 0x103) {
        lblRF->setText(QStringLiteral("IF Frequency(50M - 100M)"));
        lblRF_ATT->setText(QStringLiteral("IF Level ATT") + rangeAtt);
        fillList("cbModulateOn", kSatModOutputModes);
    } else if (m_profile.dvbS2 && (variant == 0x1234 || variant == 0x1235)) {
        lblRF->setText(Text(TextId::Rf) + rangeRf);
        lblRF_ATT->setText(Text(TextId::Att) + QStringLiteral("(-10.0db ~ -41.5db)"));
        fillList("cbInputSelect", kSatModInputsWithIp);
    } else if (m_profile.dvbS2 && variant == 0x1236) {
        lblRF->setText(Text(TextId::If) + QStringLiteral("(50M - 960M)"));
        lblRF_ATT->setText(Text(TextId::Att) + rangeAtt);
        fillList("cbInputSelect", kSatModInputsWithIp);
    }
    if (!m_profile.dvbS2)
        return;
    // Worked through: 0x1234 shows the port, 10M clock and 24V; 0x1235 shows those and the SFN
    // tab; 0x1236 shows the port and the SFN tab but neither check box; 3 shows the 10M clock
    // alone.
    const bool ipVariant = variant == 0x1234 || variant == 0x1235 || variant == 0x1236;
    lblIpInPort->setVisible(ipVariant);
    edtIpInPort->setVisible(ipVariant);
    chkRF_10MCLK->setVisible(variant != 0x1236);
    chkRF_24V->setVisible(variant == 0x1234 || variant == 0x1235);
    PageControl1->setTabVisible(PageControl1->indexOf(tabFSN), variant == 0x1235 || variant == 0x1236);
}

// Mode 0 enables the convolutional rate and disables the MODCOD list; other values do the
// opposite. Modes 1 and 2 also refill the MODCOD list and select its first row, so a MODCOD that
// should survive must be selected after this call.
void TSatModulatorPanel::ApplyModulationMode(int mode)
{
    auto *modcods = findChild<QComboBox *>(QStringLiteral("cbModuCodeSel"));
    auto *convRate = findChild<QComboBox *>(QStringLiteral("cbConvRate"));
    const bool ownLabel = m_profile.dvbS2;
    modcods->setEnabled(true);
    if (ownLabel)
        lblModuCodeSel->setEnabled(true);
    convRate->setEnabled(false);
    if (mode == 0) {
        modcods->setEnabled(false);
        if (ownLabel)
            lblModuCodeSel->setEnabled(false);
        convRate->setEnabled(true);
    } else if (mode == 1 || mode == 2) {
        // Clearing and refilling would send index changes for rows that are only passing through;
        // they are held back until the block ends.
        const QSignalBlocker quiet(modcods);
        FillStringsTable(modcods, mode == 1 ? kSatModQpskModcods : kSatMod8pskModcods);
        modcods->setCurrentIndex(0);
    }
}

// The upper limit follows the mode: 30 for mode 2, otherwise 45. The lower one comes from the
// profile. With no mode selected the text stays as typed, since there is no limit to choose.
void TSatModulatorPanel::onSymbolRateExit(QLineEdit *edit)
{
    auto *mode = findChild<QComboBox *>(QStringLiteral("cbModulateState"));
    const qint64 value = SelectedObject(mode, -1);
    if (value < 0)
        return;
    ClampFloatEdit(edit, m_profile.symbolRateMinimum, value == 2 ? 30 : 45, 0.001);
}

// Mode 1 opens the SW word. Mode 2 opens the ID selection and the ESW word, and with selection 1
// also the Input ID. Other modes close all of these. Fields are only enabled or disabled, not
// cleared, so a changed text in a disabled field is still collected.
void TSatModulatorPanel::applyWordModeRule()
{
    const qint64 mode = SelectedObject(findChild<QComboBox *>(QStringLiteral("cbucWordMode")), -1);
    if (mode < 0)
        return;
    const qint64 select = SelectedObject(findChild<QComboBox *>(QStringLiteral("cbSelectID")), -1);
    const bool selectOn = mode == 2;
    const bool eswOn = mode == 2;
    const bool inputOn = mode == 2 && select == 1;
    const bool swOn = mode == 1;
    auto enable = [this](std::initializer_list<const char *> names, bool on) {
        for (const char *name : names)
            findChild<QWidget *>(QLatin1String(name))->setEnabled(on);
    };
    enable({"cbSelectID", "lblSelectID"}, selectOn);
    enable({"edtESWData"}, eswOn);
    enable({"lblESWData"}, eswOn || swOn); // mode 1 enables the ESW label with the SW word
    enable({"edtInputID", "lblInputID"}, inputOn);
    enable({"edtSWData", "lblSWData"}, swOn);
}

void TSatModulatorPanel::showBlockExtras(const QByteArray &block)
{
    // This must come before the MODCOD is selected: it loads the rows that belong to the mode and
    // resets the list to its first row.
    ApplyModulationMode(quint8(block[kSatModModeOffset]));
    SelectByObject(findChild<QComboBox *>(QStringLiteral("cbModuCodeSel")), quint8(block[kSatModModcodOffset]));
    for (std::size_t i = 0; i < m_adjusters.size(); ++i) {
        const TSatModAdjuster &a = kSatModAdjusters[i];
        const QSignalBlocker quiet(m_adjusters[i]);
        // The cap is taken while the value is still unsigned, so a large one cannot turn negative
        // in the conversion to int. With a maximum of 255, say, a stored 300 is shown as 255.
        m_adjusters[i]->SetPosition(int(std::min<std::uint32_t>(satModReadUnsigned(block, a.offset, a.width),
                                                                std::uint32_t(a.maximum))));
        // Keeps the position as the bar reports it, not the raw value, because
        // `collectBlockExtras()` compares positions to tell whether the bar was moved.
        m_shownAdjusters[i] = m_adjusters[i]->GetPosition();
    }
    for (BissWord &word : m_words) {
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(block.constData()) + word.offset;
        // The text is remembered exactly as shown; a later Set treats a word as changed only when
        // its edit differs from this.
        word.shown = BytesToHex({bytes, std::size_t(word.shownBytes)});
        word.edit->setText(word.shown);
    }
    // Called directly because the lists send no signal when the new block holds the same mode and
    // selection as before.
    applyWordModeRule();
}

// Runs in two passes: the first checks and converts every changed word, the second copies them in.
// A bad word therefore throws while the block still has its old bytes. `onSet()` catches the
// exception, and nothing is sent.
void TSatModulatorPanel::collectBlockExtras(QByteArray &block)
{
    // Every BISS word is checked before anything else changes.
    std::array<std::array<std::uint8_t, kSatModWordSize>, 3> typed{};
    for (std::size_t i = 0; i < m_words.size(); ++i) {
        const BissWord &word = m_words[i];
        const QString text = word.edit->text();
        // An untouched word is left out of both passes, so its bytes go back as read, including
        // those that are not shown.
        if (text == word.shown)
            continue;
        // The length limit keeps the result inside the fixed array. A 17-digit text fails, and so
        // does "0x12" because of the x; an emptied field passes.
        bool hex = text.size() <= 2 * kSatModWordSize;
        for (QChar c : text)
            hex = hex && ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
        if (!hex) {
            word.edit->setFocus();
            // The message never repeats the typed word.
            throw ConversionError(QStringLiteral("%1: at most 16 hexadecimal digits (0-9, A-F)")
                                      .arg(QLatin1String(word.name)));
        }
        HexToBytes(typed[i], text);
    }
    for (std::size_t i = 0; i < m_words.size(); ++i) {
        if (m_words[i].edit->text() != m_words[i].shown)
            std::memcpy(block.data() + m_words[i].offset, typed[i].data(), kSatModWordSize);
    }
    typed.fill({});

    // A MODCOD list showing no row (the unit's MODCOD is none of its rows) leaves the byte as read.
    const int mode = quint8(block[kSatModModeOffset]);
    // In mode 0 the MODCOD list is disabled, so its byte stays as read. The mode is taken from the
    // block and not from the list, so it is the one about to be sent.
    if (mode != 0)
        block[kSatModModcodOffset] = char(SelectedObject(findChild<QComboBox *>(QStringLiteral("cbModuCodeSel")),
                                                         quint8(block[kSatModModcodOffset])));
    // An adjuster the operator did not move sends its bytes back as read (also past its range).
    for (std::size_t i = 0; i < m_adjusters.size(); ++i) {
        // A stored 300 shown as 255 and not moved stays 300 in the block; moved to 200, it is
        // written as 200.
        if (m_adjusters[i]->GetPosition() != m_shownAdjusters[i])
            satModWriteUnsigned(block, kSatModAdjusters[i].offset, kSatModAdjusters[i].width,
                                std::uint32_t(m_adjusters[i]->GetPosition()));
    }
}

void TSatModulatorPanel::onGet()
{
    if (!m_profile.dvbS2) {
        m_params->Get(); // the DVB-S modulator's Get checks no variant
        return;
    }
    // The hardware variant, the parameters and the input address, each waiting for its answer: one
    // job on copies of the address and requests, whose reads are taken only once it is Done for the
    // unit it began with. A Cancel keeps every control as it was.
    const auto read = ReadVariantBlockAndMore<std::optional<QByteArray>>(
        this, QStringLiteral("Reading the parameters"), GetDeviceIp(), GetDevicePort(), *m_params,
        [type = FDevType](const QString &ip, int port) -> std::optional<QByteArray> {
            // A missing answer gives no value instead of zeros. The parameters are then still
            // shown, while the input address and its kept state stay as they were.
            QByteArray inputIp(kD76InputIpSize, '\0');
            if (ReadDeviceBlock(ip, port, satModBytes(satModRequest(type, 0x36)),
                                {reinterpret_cast<std::uint8_t *>(inputIp.data()), std::size_t(inputIp.size())},
                                kSatModSideTimeoutMs) != BlockExchangeResult::Ok)
                return std::nullopt;
            return inputIp;
        });
    if (!read)
        return;
    // The variant goes first because it can refill the input and output lists; the block's values
    // need those rows to be selected.
    applyVariant(read->variant);
    m_params->TakeRead(read->params, read->block);
    if (read->more) {
        m_inputIp = *read->more;
        // Records which unit the address was read from; `onSet()` checks this before it sends the
        // address back.
        m_inputIpItem->Filled({GetDeviceIp(), GetDevicePort(), {}});
        showInputIp();
    }
}

void TSatModulatorPanel::showInputIp()
{
    const D76InputIpBlock ip = D76InputIpBlock::decode(satModBytes(m_inputIp));
    ipInput->SetIP(ip.address);
    edtIpInPort->setText(QString::number(ip.port));
}

// Starts from the block last read and replaces the address and port, so anything else it holds
// goes back unchanged.
QByteArray TSatModulatorPanel::collectInputIp() const
{
    D76InputIpBlock ip = D76InputIpBlock::decode(satModBytes(m_inputIp));
    ip.address = ipInput->GetIP();
    bool ok = false;
    // Surrounding blanks are accepted, as in " 8080 ", and 0 is allowed. An empty text, "70000"
    // and "-1" are refused, with the focus moved to the field.
    const uint port = edtIpInPort->text().trimmed().toUInt(&ok, 10);
    if (!ok || port > 65535) {
        edtIpInPort->setFocus();
        throw ConversionError(QStringLiteral("Port: '%1' is not a port (0 to 65535)").arg(edtIpInPort->text()));
    }
    ip.port = quint16(port);
    const auto bytes = ip.encode();
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// Returns false only when the job gave no result, as after a Cancel. A refused input and a failed
// write both return true, so the result does not mean that the settings were written.
bool TSatModulatorPanel::onSet()
{
    QByteArray params;
    QByteArray inputIp;
    // Everything that can be refused is collected here, before the first write, so a wrong port
    // cannot leave the unit with new parameters and an old address.
    const bool collected = GuardConversion(
        [&] {
            params = m_params->Collect();
            if (m_profile.dvbS2) {
                RequireFilled({m_inputIpItem}, {GetDeviceIp(), GetDevicePort(), {}}, btnSet, QStringLiteral("Parameters"));
                inputIp = collectInputIp();
            }
        },
        this);
    if (!collected)
        return true;

    // The parameters, then the input address once they were echoed, each waiting for its echo: a job
    // with the progress form and Cancel, whose work holds only copies. Each is kept as the unit's only
    // once it went, and only a write that went whole is read back (never after a Cancel).
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    const int type = FDevType;
    // The parameters hold the BISS words: the job's copy is cleared once the job is over.
    const auto secret = std::make_shared<QByteArray>(params);
    // Copies of a QByteArray share their data until one is changed. `fill()` detaches `params`
    // first, so it alone becomes zeros and `*secret` keeps the words for the job.
    params.fill('\0');
    // Each step has a name, the work that sends it, and what to do once it went. The steps share
    // one buffer through `secret`, so clearing that buffer reaches them all.
    TWriteSteps steps{{QStringLiteral("parameters"),
                       [ip, port, requests = m_params->requests(), secret] {
                           return WriteDeviceBlock(ip, port, requests, *secret) == BlockExchangeResult::Ok;
                       },
                       [this, secret] { m_params->setKept(*secret); }}};
    if (m_profile.dvbS2)
        steps.push_back({QStringLiteral("input address"),
                         [ip, port, type, inputIp] {
                             return WriteDeviceBlock(ip, port, satModBytes(satModRequest(type, 0x37)),
                                                     satModBytes(inputIp), WriteReply::EchoHeader, kSatModSideTimeoutMs)
                                    == BlockExchangeResult::Ok;
                         },
                         [this, inputIp] { m_inputIp = inputIp; }});
    const TJobWrites writes{ip, port, QString(), QStringLiteral("part of the parameters")};
    const TDeviceJobResult<TWritesInTurn> job =
        RunWritesInTurnJob(this, QStringLiteral("Writing the parameters"), writes, steps);
    // Placed after the job, which still reads the buffer, and before the test for a result, so a
    // cancelled job clears it too.
    secret->fill('\0');
    if (!job)
        return false;
    TellWritesInTurn(*job, ip, port, QStringLiteral("Parameters"));
    // Reading back after a partial write would replace what the operator entered with the unit's
    // values.
    if (job->complete())
        btnGet->click();
    return true;
}

// Sends the whole parameter block, not just the attenuation, so other edits not yet set go with
// it. When the input was refused, the following read puts the unit's own attenuation back in the
// edit.
void TSatModulatorPanel::onAttenuation(const char *text)
{
    findChild<QLineEdit *>(QStringLiteral("edtRF_ATT"))->setText(QString::fromLatin1(text));
    // Nothing is read after a Set whose job was cancelled.
    if (onSet())
        btnGet->click();
}

// Reads into a local block first, so a failed read leaves `m_sfn` and the controls untouched. The
// call waits on the calling thread, for up to the side timeout.
void TSatModulatorPanel::onSfnGet()
{
    QByteArray block(kD76SfnSize, '\0');
    if (ReadDeviceBlock(GetDeviceIp(), GetDevicePort(), satModBytes(satModRequest(FDevType, 0x38)),
                        {reinterpret_cast<std::uint8_t *>(block.data()), std::size_t(block.size())},
                        kSatModSideTimeoutMs) != BlockExchangeResult::Ok)
        return; // nothing read, nothing changes
    m_sfn = block;
    m_sfnItem->Filled({GetDeviceIp(), GetDevicePort(), {}});
    const D76SfnBlock sfn = D76SfnBlock::decode(satModBytes(m_sfn));
    SelectByObject(findChild<QComboBox *>(QStringLiteral("cbChInputMode")), sfn.inputMode);
    // Input mode 0 hides the ASI boxes. They are still updated below, so they are right when the
    // group is shown again.
    GroupBox1->setVisible(sfn.inputMode != 0);
    // Bit 0 is ASI1: a mask of 0x05 ticks ASI1 and ASI3.
    for (int i = 0; i < 4; ++i)
        findChild<QCheckBox *>(QStringLiteral("chkFsnAsi%1").arg(i + 1))->setChecked(sfn.asiInputs >> i & 1);
}

// Starts from the block last read, so a Set needs an earlier successful Get from the same unit;
// without it the guard stops before anything is sent.
void TSatModulatorPanel::onSfnSet()
{
    const bool filled = GuardConversion(
        [this] { RequireFilled({m_sfnItem}, {GetDeviceIp(), GetDevicePort(), {}}, btnFsnSet, QStringLiteral("SFN")); },
        this);
    if (!filled)
        return;
    D76SfnBlock sfn = D76SfnBlock::decode(satModBytes(m_sfn));
    // An input mode no row holds goes back as read.
    sfn.inputMode = std::uint8_t(SelectedObject(findChild<QComboBox *>(QStringLiteral("cbChInputMode")), sfn.inputMode));
    // The upper four bits have no check box and are kept. A mask read as 0xA3 with only ASI3
    // ticked becomes 0xA0 | 0x04 = 0xA4.
    std::uint8_t inputs = sfn.asiInputs & 0xF0;
    for (int i = 0; i < 4; ++i)
        if (findChild<QCheckBox *>(QStringLiteral("chkFsnAsi%1").arg(i + 1))->isChecked())
            inputs |= std::uint8_t(1 << i);
    sfn.asiInputs = inputs;
    const auto bytes = sfn.encode();
    // Success is silent; a message appears only when the unit does not echo the request header in
    // time. The controls keep the operator's values in both cases.
    if (WriteDeviceBlock(GetDeviceIp(), GetDevicePort(), satModBytes(satModRequest(FDevType, 0x39)),
                         ConstBytes(bytes), WriteReply::EchoHeader, kSatModSideTimeoutMs) != BlockExchangeResult::Ok)
        report(QStringLiteral("SFN Set: the device did not confirm the settings"));
}

// The common way out for failures of the SFN write and of the program selection page, which calls
// it through its `report` callback.
void TSatModulatorPanel::report(const QString &message)
{
    ReportDeviceFailure(message);
}

} // namespace orvik
