/*
 * Runs the panel of a transmux unit: a tab widget whose pages each read and write their own part
 * of the device settings. InitUI has to come first, since activation and polling return early
 * while the pages are missing. Reads and operator input mark a kept item with the bound address,
 * and the Set handlers for the IDs, PID mapping, SDT and pass-through tables check that mark
 * before they write. Polling sends its requests off the GUI thread with copied values and applies
 * the answers in a callback.
 */
#include "panels/d4e/d4e_transmux_panel.h"
#include "editors/nit/typed_nit.h"

#include "editors/core/backup_transfer.h"
#include "editors/frames/tfm_monitor1_out.h"
#include "editors/nit/dvb_nit_frame.h"
#include "editors/programs/fm_program_order.h"
#include "editors/programs/fr_pid_filter.h"
#include "editors/programs/transparent_transmit_dialogs.h"
#include "editors/programs/transparent_transmit_list.h"
#include "panels/d4e/d4e_input_frames.h"
#include "panels/transmux/float_data_keys.h"
#include "panels/transmux/transmux_mux_page.h"
#include "panels/transmux/transmux_nit_send.h"
#include "toolbox/transport/field_row.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/transport/hex_text.h"
#include "toolbox/transport/program_order.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/control_helpers.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/yes_no_shape.h"
#include "toolbox/widgets/device_job.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace orvik {

using panels::kD4EChannels;
using panels::kD4EDeviceType;
using panels::kD4EPassReadChannels;

namespace {

constexpr int kD4EIpCopyLength = 16;
// The monitor chart's value axis reaches 70 Mbit/s (higher when a sample needs it).
constexpr double kMonitorAxisMaximum = 70;

// Channels count from 1 and last is included: with last 4, channels 1 and 4 pass while 0 and 5 do
// not. Callers subtract 1 for the array index only after this check.
bool d4eValidChannel(int channel, int last)
{
    return channel >= 1 && channel <= last;
}


// Index of the frames in TfmD4E::inputFrames.
enum D4EFrameIndex { kD4EFrameDvbc = 0, kD4EFrameDvbs = 1, kD4EFrameDvbt = 2, kD4EFrameAsi = 3 };

// The frame an input type shows: -1 for IP and unknown types.
int d4eFrameOfType(int type)
{
    // DVB-S and DVB-S2 share one frame. The result -1 matches no frame index, so showBlock hides
    // all frames of such a channel and collectBlock leaves its record alone.
    switch (type) {
    case int(panels::D4EInputType::Asi):
        return kD4EFrameAsi;
    case int(panels::D4EInputType::DvbC):
        return kD4EFrameDvbc;
    case int(panels::D4EInputType::DvbS):
    case int(panels::D4EInputType::DvbS2):
        return kD4EFrameDvbs;
    case int(panels::D4EInputType::DvbT):
        return kD4EFrameDvbt;
    default:
        return -1;
    }
}

void d4eFillChoices(QComboBox *combo, TextValueTable rows)
{
    // Clearing and refilling would otherwise emit index changes for rows nobody chose. Each row's
    // value is stored as item data, which showBlock searches with findData and collectBlock reads
    // back with currentData.
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const TTextValue &row : rows)
        combo->addItem(QString::fromUtf8(row.text), int(row.value));
}

// A TS id or ONID as typed: hexadecimal ("1A", "0x1A") or, on the satellite unit, decimal; a text
// that does not convert or lies past 32 bits raises ConversionError.
std::uint32_t d4eIdValue(const QString &text, bool decimal)
{
    // The same text means different numbers on the two paths: "10" is 16 here and 10 on the
    // decimal path below. The getters format with the same decimalIds choice, so a text shown by a
    // read converts back to the value read.
    if (!decimal)
        return std::uint32_t(HexTextToInt(text));
    static constexpr TFieldRow kD4EDecimalId = WholeRow("edtId", 0, 4);
    return std::uint32_t(FieldValueFromText(kD4EDecimalId, text.trimmed()));
}

void d4eWarn(QWidget *parent, const QString &text)
{
    ShowMessageBox(parent, text, QStringLiteral("TransMux"), QMessageBox::Ok, QMessageBox::Warning);
}

} // namespace

// The object name is set in this constructor alone; a panel built through the two-argument
// constructor gets none from here.
TfmD4E::TfmD4E(QWidget *owner) : TfmD4E(owner, kD4EDeviceType)
{
    setObjectName(QStringLiteral("TfmD4E"));
}

TfmD4E::TfmD4E(QWidget *owner, int type) : TfmDev(owner)
{
    FDevType = type;
}

TTransmuxProfile TfmD4E::muxProfile() const
{
    // One list serves as all three name lists of the profile, so overriding names in channelNames
    // changes them together.
    const QStringList channels = channelNames();
    return {typeByte(), channels, channels, channels};
}

QStringList TfmD4E::channelNames() const
{
    QStringList channels;
    for (int channel = 1; channel <= kD4EChannels; ++channel)
        channels << QStringLiteral("Channel %1").arg(channel);
    return channels;
}

TfmD4E::~TfmD4E() = default;

void TfmD4E::InitUI()
{
    // A second run would build a second set of pages. The flag is set before the work starts, so a
    // call made while the pages are being built returns as well.
    if (m_uiBuilt)
        return;
    m_uiBuilt = true;

    // These are functions and not values, so a page that calls them gets the address bound at that
    // moment, also after a later SetDevice.
    const TAddressGetters bound{[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }};
    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgcMain);

    tabMux = new TTransmuxMuxPage(muxProfile(), bound, pgcMain);
    tabMux->InitUI();
    // These two pointers are aliases of the mux page's own trees, taken after its InitUI has run.
    // They are not separate widgets.
    tvInputProgram = tabMux->tvInputProgram;
    tvOut1Program = tabMux->tvOut1Program;
    pgcMain->addTab(tabMux, QStringLiteral("Mux "));

    buildQamPage();
    if (hasParametersPage())
        buildSystemPage();
    tabPidFilter = Named(new TfrPidFilter(pgcMain), "tabPidFilter");
    pgcMain->addTab(tabPidFilter, QStringLiteral("Pid Filter"));
    // This page and the monitor page start with nothing but a layout. nitFrame and monitorFrame
    // put the real content in when it is first needed.
    tabNitParameters = Named(new QWidget(pgcMain), "tabNitParameters");
    new QVBoxLayout(tabNitParameters);
    pgcMain->addTab(tabNitParameters, QStringLiteral("Nit Parameters"));
    tabMonitor = Named(new QWidget(pgcMain), "tabMonitor");
    new QVBoxLayout(tabMonitor);
    pgcMain->addTab(tabMonitor, QStringLiteral("Realtime Monitor"));

    if (hasTransparentPage()) {
        fmTransparentTransmit1 = new TfmTransparentTransmit(pgcMain);
        fmTransparentTransmit1->setObjectName(QStringLiteral("fmTransparentTransmit1"));
        fmTransparentTransmit1->InitTexts();
        fmTransparentTransmit1->OnEditItem = [this](TTransparentTransmitItem &item) { return EditPassItem(item); };
        connect(fmTransparentTransmit1->btnGetTransparentTransmitTable, &QPushButton::clicked, this,
                &TfmD4E::PassGetClick);
        connect(fmTransparentTransmit1->btnSetTransparentTransmitTable, &QPushButton::clicked, this,
                &TfmD4E::PassSetClick);
        // A button emits pressed before clicked, so the flag is already right when a click handler
        // opens the editor. EditPassItem uses it to tell a new row from a changed one.
        connect(fmTransparentTransmit1->btnAdd, &QPushButton::pressed, this, [this] { m_passAdding = true; });
        connect(fmTransparentTransmit1->btnModify, &QPushButton::pressed, this, [this] { m_passAdding = false; });
        DeclareControl(fmTransparentTransmit1->btnGetTransparentTransmitTable, DeviceButtonRole::Reads);
        DeclareControl(fmTransparentTransmit1->btnSetTransparentTransmitTable, DeviceButtonRole::Writes);
        // Bound to another device, the tables and rows of the one left behind go.
        m_passKept = new TKeptItem(this, QStringLiteral("the pass-through tables"), [this] {
            m_pass = {};
            fmTransparentTransmit1->lvTransparentTransmit->clear();
        });
        pgcMain->addTab(fmTransparentTransmit1, QStringLiteral("Transparent"));
        // The dialog is created at the first use and kept for later ones; texts and range are set
        // again at each opening. The range label is no check in itself: EditPassItem tests the
        // channel against the same passWriteChannels afterwards.
        passEntryDialog = [this](TTransparentTransmitItem &item) {
            if (!m_passDialog)
                m_passDialog = new TfrmTransparentTransmitTpl(this);
            m_passDialog->InitTexts();
            m_passDialog->lblOutput->setEnabled(false);
            m_passDialog->edtOutChId->setEnabled(false);
            m_passDialog->lblInputRange->setText(QStringLiteral("1..%1").arg(passWriteChannels()));
            return m_passDialog->Execute(item);
        };
    }

    fmProgram_order1 = new TfmProgram_order(pgcMain);
    fmProgram_order1->setObjectName(QStringLiteral("fmProgram_order1"));
    fmProgram_order1->InitTexts();
    fmProgram_order1->bindAddress(bound);
    fmProgram_order1->useDeviceType(typeByte());
    pgcMain->addTab(fmProgram_order1, QStringLiteral("Program Order"));
    DeclareControl(fmProgram_order1->btnGet, DeviceButtonRole::Reads);
    DeclareControl(fmProgram_order1->btnParse, DeviceButtonRole::Reads);
    DeclareControl(fmProgram_order1->btnSet, DeviceButtonRole::Writes);
    // The program order, PID mapping and one channel's pass-through table.
    const char type = char(typeByte());
    // The explicit lengths are needed: without the 2, the request ending in a zero byte would be
    // taken as a C string and lose that byte.
    DeclareReadRequests(this, {{QByteArray("\x47", 1) + type + QByteArray("\x0a\x02", 2), 0},
                               {QByteArray("\x47", 1) + type + QByteArray("\x0a\x00", 2), 0},
                               {QByteArray("\x47", 1) + type + '\x13', 4}});

    pgcMain->setCurrentWidget(tabMux);
    // Connected last because adding the first tab already changes the current page. With the
    // connection made earlier, building the panel would run pageShown before the pages are
    // complete.
    connect(pgcMain, &QTabWidget::currentChanged, this, &TfmD4E::pageShown);
}

// Loads a page when it is brought to the front. The reads go through click() and not through the
// handlers directly, so a disabled button keeps its read from running.
void TfmD4E::pageShown(int index)
{
    QWidget *page = pgcMain->widget(index);
    if (page == fmTransparentTransmit1 && passGetOnShow())
        fmTransparentTransmit1->btnGetTransparentTransmitTable->click();
    else if (page == tabParameters)
        btnGetInput->click();
    else if (page == tabMonitor)
        monitorFrame()->Reset();
    else if (page == tabNitParameters)
        nitFrame();
    else if (page == tabSystem) {
        // The three reads are handed over together, in this order. The SDT Get is not among them,
        // so showing the page leaves the SDT radio pair as it was until its own button is used.
        RunStepsAsOneRequest({[this] { btnGetStreamId->click(); }, [this] { btnPidMappingGet->click(); },
                              [this] { btnOrgNetworkIdGet->click(); }});
    }
}

TfmMonitor1Out *TfmD4E::monitorFrame()
{
    // The frame is made at the first call and returned by later ones. Before InitUI has created
    // tabMonitor the result is null.
    if (!fmMonitor && tabMonitor) {
        fmMonitor = Named(new TfmMonitor1Out(tabMonitor), "fmMonitor");
        tabMonitor->layout()->addWidget(fmMonitor);
        fmMonitor->InitTexts();
        fmMonitor->setAxisMaximum(kMonitorAxisMaximum);
        fmMonitor->Reset();
    }
    return fmMonitor;
}

TfmNIT *TfmD4E::nitFrame()
{
    if (!fmNIT1 && tabNitParameters) {
        fmNIT1 = Named(new TfmNIT(tabNitParameters), "fmNIT1");
        fmNIT1->InitTexts();
        tabNitParameters->layout()->addWidget(fmNIT1);
        // A NIT composed for one unit goes only to it: binding another forgets it.
        auto *typed = new TTypedNit(this, fmNIT1, [this] { return BoundUnit(); }, QStringLiteral("NIT"));
        // The checkbox is created only for a unit with its own NIT section, and it is registered
        // with the typed NIT so that it belongs to the same kept input as the frame.
        if (hasOwnNitSection()) {
            cbPutDescriptorUnderTheFirstTSloop = Named(
                new QCheckBox(QStringLiteral("Put descriptor under the first TS loop"), tabNitParameters),
                "cbPutDescriptorUnderTheFirstTSloop");
            tabNitParameters->layout()->addWidget(cbPutDescriptorUnderTheFirstTSloop);
            typed->AddChoice(cbPutDescriptorUnderTheFirstTSloop);
        }
        fmNIT1->setSendHandler([this] { fmNIT1btnSendClick(); });
    }
    return fmNIT1;
}

void TfmD4E::addQamPageButtons(QWidget *page, QBoxLayout *layout, const QString &getText, const QString &setText)
{
    // The captions come from the caller, so a page with other wording can use the same pair of
    // buttons and the same handlers.
    btnGetInput = Named(new QPushButton(getText, page), "btnGetInput");
    btnSetInput = Named(new QPushButton(setText, page), "btnSetInput");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnGetInput);
    buttons->addWidget(btnSetInput);
    layout->addLayout(buttons);
    DeclareControl(btnGetInput, DeviceButtonRole::Reads);
    DeclareControl(btnSetInput, DeviceButtonRole::Writes);
    connect(btnGetInput, &QPushButton::clicked, this, &TfmD4E::btnGetInputClick);
    connect(btnSetInput, &QPushButton::clicked, this, &TfmD4E::btnSetInputClick);
    DeclareControl(btnGetInput, DeviceButtonRole::Reads);
    DeclareControl(btnSetInput, DeviceButtonRole::Writes);
}

void TfmD4E::buildQamPage()
{
    tabParameters = Named(new QWidget(pgcMain), "tabParameters");
    auto *page = new QVBoxLayout(tabParameters);
    pgcInOut = Named(new QTabWidget(tabParameters), "pgcInOut");
    page->addWidget(pgcInOut);

    // "In": one tab per channel with its four frames, the DVB-C one visible.
    pgcTuner = Named(new QTabWidget(pgcInOut), "pgcTuner");
    pgcInOut->addTab(pgcTuner, QStringLiteral("In"));
    // All four frames of a channel exist side by side for the life of the tab, and showBlock only
    // switches which one is visible. A change of input type therefore needs no rebuilding, and
    // inputFrames keeps valid pointers.
    for (int channel = 0; channel < kD4EChannels; ++channel) {
        auto *tab = Named(new QWidget(pgcTuner), QStringLiteral("tabChannel%1").arg(channel + 1));
        auto *stack = new QVBoxLayout(tab);
        auto &frames = inputFrames[size_t(channel)];
        frames[kD4EFrameDvbc] = new TfmD4EDvbc(tab);
        frames[kD4EFrameDvbs] = new TfmD4EDvbs(tab);
        frames[kD4EFrameDvbt] = new TfmD4EDvbt(tab);
        frames[kD4EFrameAsi] = new TfmD4EAsi(tab);
        for (TD4EInputFrame *frame : frames) {
            stack->addWidget(frame);
            frame->setVisible(frame == frames[kD4EFrameDvbc]);
        }
        stack->addStretch(1);
        pgcTuner->addTab(tab, QStringLiteral("Channel %1").arg(channel + 1));
    }

    // "Out": the QAM output.
    auto *out = Named(new QWidget(pgcInOut), "tabOut");
    auto *grid = new QGridLayout(out);
    cbsrc_interface = Named(new QComboBox(out), "cbsrc_interface");
    // Disabled because the input source is only displayed here; the operator cannot change it.
    cbsrc_interface->setEnabled(false);
    edtFreq = Named(new QLineEdit(out), "edtFreq");
    edtSymbol_rate = Named(new QLineEdit(out), "edtSymbol_rate");
    edtin_attenuation = Named(new QLineEdit(out), "edtin_attenuation");
    cbConstellation = Named(new QComboBox(out), "cbConstellation");
    lblStandard = Named(new QLabel(QStringLiteral("Standard"), out), "lblStandard");
    cbStandard = Named(new QComboBox(out), "cbStandard");
    cbbandwith = Named(new QComboBox(out), "cbbandwith");
    chkEnableInsertNIT = Named(new QCheckBox(QStringLiteral("NIT Insertion"), out), "chkEnableInsertNIT");
    int row = 0;
    // The optional label lets a caller pass a label it keeps. The "Standard" row needs this, since
    // its label has to be hidden and shown together with its combo box.
    const auto addRow = [&](const QString &caption, QWidget *control, QWidget *label = nullptr) {
        grid->addWidget(label ? label : new QLabel(caption, out), row, 0);
        grid->addWidget(control, row++, 1);
    };
    addRow(QStringLiteral("Input"), cbsrc_interface);
    addRow(QStringLiteral("Frequency(MHz)"), edtFreq);
    addRow(QStringLiteral("Symbol Rate(Msps)"), edtSymbol_rate);
    addRow(QStringLiteral("RF Attenuation(dB)"), edtin_attenuation);
    addRow(QString(), cbStandard, lblStandard);
    addRow(QStringLiteral("Constellation"), cbConstellation);
    addRow(QStringLiteral("Bandwidth"), cbbandwith);
    grid->addWidget(chkEnableInsertNIT, row++, 1);
    for (int channel = 0; channel < kD4EChannels; ++channel) {
        chk_output_switch[size_t(channel)] =
            Named(new QCheckBox(QStringLiteral("Output %1").arg(channel + 1), out),
                     QStringLiteral("chk_output_switch_%1").arg(channel + 1));
        grid->addWidget(chk_output_switch[size_t(channel)], row++, 1);
    }
    auto *PnlInStatus = Named(new QWidget(out), "PnlInStatus");
    auto *lampGrid = new QGridLayout(PnlInStatus);
    lampGrid->addWidget(Named(new QLabel(QStringLiteral("Overflow"), PnlInStatus), "lblOverflow"), 1, 0);
    lampGrid->addWidget(Named(new QLabel(QStringLiteral("TS Locked"), PnlInStatus), "lblTs_locked"), 2, 0);
    for (int channel = 0; channel < kD4EChannels; ++channel) {
        lampGrid->addWidget(new QLabel(QStringLiteral("CH%1").arg(channel + 1), PnlInStatus), 0, channel + 1);
        // Lamps are made for every channel because showStatusBlock sets them all without asking
        // which are visible. At the start only the first channel's pair is shown.
        overflowLamps[size_t(channel)] = new TYesNoShape(PnlInStatus);
        tsLockLamps[size_t(channel)] = new TYesNoShape(PnlInStatus);
        lampGrid->addWidget(overflowLamps[size_t(channel)], 1, channel + 1);
        lampGrid->addWidget(tsLockLamps[size_t(channel)], 2, channel + 1);
        overflowLamps[size_t(channel)]->setVisible(channel == 0);
        tsLockLamps[size_t(channel)]->setVisible(channel == 0);
    }
    grid->addWidget(PnlInStatus, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
    pgcInOut->addTab(out, QStringLiteral("Out"));
    // The standard row stays hidden until takeStatus sees a device variant that has it.
    lblStandard->setVisible(false);
    cbStandard->setVisible(false);

    // Inserts without function on this unit, the outside SI editor, Get and Set.
    auto *buttons = new QHBoxLayout;
    cbPatIns = Named(new QCheckBox(QStringLiteral("Pat Insert"), tabParameters), "cbPatIns");
    cbPmtIns = Named(new QCheckBox(QStringLiteral("Pmt Insert"), tabParameters), "cbPmtIns");
    cbSdtIns = Named(new QCheckBox(QStringLiteral("Sdt Insert"), tabParameters), "cbSdtIns");
    btnGetOrgSdt = Named(new QPushButton(QStringLiteral("Get Original SI"), tabParameters), "btnGetOrgSdt");
    btnPsiEdit = Named(new QPushButton(QStringLiteral("SI Edit"), tabParameters), "btnPsiEdit");
    for (QWidget *w : std::initializer_list<QWidget *>{cbPatIns, cbPmtIns, cbSdtIns, btnGetOrgSdt, btnPsiEdit})
        buttons->addWidget(w);
    buttons->addStretch(1);
    page->addLayout(buttons);
    addQamPageButtons(tabParameters, page, QStringLiteral("Get"), QStringLiteral("Set"));
    pgcMain->addTab(tabParameters, QStringLiteral("QAM"));

    // The binding gets its address from m_ipCopy, the shortened copy SetDevice makes, and asks for
    // it through a function, so rebinding the panel needs no new binding.
    m_qam = new TBlockBinding(out, panels::kD4EQamLayout, panels::D4ESettingsRequests(typeByte()),
                              {[this] { return m_ipCopy; }, [this] { return GetDevicePort(); }});
    m_qam->binder().Bind();
    d4eFillChoices(cbConstellation, panels::kD4EQamChoices);
    cbConstellation->setCurrentIndex(0);
    // The two hooks deal with what depends on other bytes of the block: the constellation list
    // follows the standard, and each channel's record belongs to the frame of its input type.
    m_qam->afterShow = [this](const QByteArray &block) { showBlock(block); };
    m_qam->afterCollect = [this](QByteArray &block) { collectBlock(block); };
    BindFloatDataKeys(edtFreq);
    BindFloatDataKeys(edtSymbol_rate);
    // Set starts disabled, as there is no block yet to base a write on. btnGetInputClick enables
    // it after a successful read.
    btnSetInput->setEnabled(false);

    // activated is emitted for a choice made by the operator and not for index changes from code.
    // Showing a block can therefore change both lists without overwriting the symbol rate that was
    // just read.
    connect(cbStandard, &QComboBox::activated, this, &TfmD4E::cbStandardChange);
    connect(cbConstellation, &QComboBox::activated, this, &TfmD4E::cbConstellationChange);
    connect(btnPsiEdit, &QPushButton::clicked, this, [this] { ShowTableEditor(GetDeviceIp(), 2); });
}

void TfmD4E::buildIdControls(QWidget *page)
{
    edtStreamId = Named(new QLineEdit(page), "edtStreamId");
    edtOrgNetworkId = Named(new QLineEdit(page), "edtOrgNetworkId");
    auto *gbPidMapping = Named(new QGroupBox(QStringLiteral("Pid Mapping"), page), "gbPidMapping");
    auto *mapping = new QHBoxLayout(gbPidMapping);
    rbPidMap = Named(new QRadioButton(QStringLiteral("Yes"), gbPidMapping), "rbPidMap");
    rbPidNotMap = Named(new QRadioButton(QStringLiteral("No"), gbPidMapping), "rbPidNotMap");
    mapping->addWidget(rbPidMap);
    mapping->addWidget(rbPidNotMap);
    // "Yes" is only a start value. setChecked emits no clicked signal, so the kept item below
    // stays unfilled and a Set still waits for a read or a click.
    rbPidMap->setChecked(true);
    // The Get button comes first in the pair and the Set button second; the std::tie calls below
    // rely on that order.
    const auto pair = [page](const char *get, const char *set) {
        return std::pair{Named(new QPushButton(QStringLiteral("Get"), page), get),
                         Named(new QPushButton(QStringLiteral("Set"), page), set)};
    };
    std::tie(btnGetStreamId, btnSetStreamId) = pair("btnGetStreamId", "btnSetStreamId");
    std::tie(btnPidMappingGet, btnPidMappingSet) = pair("btnPidMappingGet", "btnPidMappingSet");
    std::tie(btnOrgNetworkIdGet, btnOrgNetworkIdSet) = pair("btnOrgNetworkIdGet", "btnOrgNetworkIdSet");
    connect(btnGetStreamId, &QPushButton::clicked, this, &TfmD4E::btnGetStreamIdClick);
    connect(btnSetStreamId, &QPushButton::clicked, this, &TfmD4E::btnSetStreamIdClick);
    connect(btnPidMappingGet, &QPushButton::clicked, this, &TfmD4E::btnPidMappingGetClick);
    connect(btnPidMappingSet, &QPushButton::clicked, this, &TfmD4E::btnPidMappingSetClick);
    connect(btnOrgNetworkIdGet, &QPushButton::clicked, this, &TfmD4E::btnOrgNetworkIdGetClick);
    connect(btnOrgNetworkIdSet, &QPushButton::clicked, this, &TfmD4E::btnOrgNetworkIdSetClick);
    for (QPushButton *reader : {btnGetStreamId, btnPidMappingGet, btnOrgNetworkIdGet})
        DeclareControl(reader, DeviceButtonRole::Reads);
    for (QPushButton *writer : {btnSetStreamId, btnPidMappingSet, btnOrgNetworkIdSet})
        DeclareControl(writer, DeviceButtonRole::Writes);
    // The function handed over empties the box when the kept item is dropped, so an ID of one unit
    // is not left on display for the next.
    m_tsIdKept = new TKeptItem(this, QStringLiteral("the transport stream ID"), [this] { edtStreamId->clear(); });
    // textEdited reports typing and not setText. A typed ID thus counts for the bound unit at
    // once, while text set by code needs its own Filled call.
    connect(edtStreamId, &QLineEdit::textEdited, this, [this] { m_tsIdKept->Filled(boundUnit()); });
    // The original network ID shown is the bound unit's, read or typed for it: another unit shows none.
    m_onidKept = new TKeptItem(this, QStringLiteral("the original network ID"), [this] { edtOrgNetworkId->clear(); });
    connect(edtOrgNetworkId, &QLineEdit::textEdited, this, [this] { m_onidKept->Filled(boundUnit()); });
    // The PID mapping Set carries the operator's choice alone: a radio clicked is his for the bound
    // unit, read or not.
    m_pidMapKept = new TKeptItem(this, QStringLiteral("the PID mapping"), [this] { m_pidMapByte = 1; });
    // clicked is emitted even when the radio button was already checked, so the operator can
    // confirm the shown start value by clicking it.
    for (QRadioButton *radio : {rbPidMap, rbPidNotMap})
        connect(radio, &QRadioButton::clicked, this, [this] { m_pidMapKept->Filled(boundUnit()); });
    auto *grid = new QGridLayout;
    grid->addWidget(Named(new QLabel(QStringLiteral("Transport Stream ID(0x)"), page), "lblTS_ID"), 0, 0);
    grid->addWidget(edtStreamId, 0, 1);
    grid->addWidget(btnGetStreamId, 0, 2);
    grid->addWidget(btnSetStreamId, 0, 3);
    grid->addWidget(gbPidMapping, 1, 0, 1, 2);
    grid->addWidget(btnPidMappingGet, 1, 2);
    grid->addWidget(btnPidMappingSet, 1, 3);
    grid->addWidget(Named(new QLabel(QStringLiteral("Original Network ID(0x)"), page), "lblTeleOrgNetworkId"), 2, 0);
    grid->addWidget(edtOrgNetworkId, 2, 1);
    grid->addWidget(btnOrgNetworkIdGet, 2, 2);
    grid->addWidget(btnOrgNetworkIdSet, 2, 3);
    // The page handed in must already have a box layout. The cast is unchecked, so another kind of
    // layout or none at all would break here.
    static_cast<QBoxLayout *>(page->layout())->addLayout(grid);
}

void TfmD4E::buildSystemPage()
{
    tabSystem = Named(new QWidget(pgcMain), "tabSystem");
    auto *page = new QVBoxLayout(tabSystem);
    // This has to follow the creation of the page's layout, since buildIdControls adds its grid to
    // page->layout().
    buildIdControls(tabSystem);
    auto *gbSdt = Named(new QGroupBox(QStringLiteral("SDT"), tabSystem), "gbSdt");
    auto *sdt = new QHBoxLayout(gbSdt);
    rbSDT_Send = Named(new QRadioButton(QStringLiteral("Send"), gbSdt), "rbSDT_Send");
    rbSDT_Not_Send = Named(new QRadioButton(QStringLiteral("Not Send"), gbSdt), "rbSDT_Not_Send");
    sdt->addWidget(rbSDT_Send);
    sdt->addWidget(rbSDT_Not_Send);
    btnGetSDT = Named(new QPushButton(QStringLiteral("Get"), tabSystem), "btnGetSDT");
    btnSetSDT = Named(new QPushButton(QStringLiteral("Set"), tabSystem), "btnSetSDT");
    auto *row = new QHBoxLayout;
    row->addWidget(gbSdt);
    row->addWidget(btnGetSDT);
    row->addWidget(btnSetSDT);
    page->addLayout(row);
    page->addStretch(1);
    // The names cross over: tabSystem is the tab captioned "Parameters", while tabParameters is
    // the one captioned "QAM".
    pgcMain->addTab(tabSystem, QStringLiteral("Parameters"));
    connect(btnGetSDT, &QPushButton::clicked, this, &TfmD4E::btnGetSDTClick);
    connect(btnSetSDT, &QPushButton::clicked, this, &TfmD4E::btnSetSDTClick);
    DeclareControl(btnGetSDT, DeviceButtonRole::Reads);
    DeclareControl(btnSetSDT, DeviceButtonRole::Writes);
    // The SDT Set carries the operator's choice alone, as the PID mapping's does. Another unit shows
    // no choice.
    m_sdtKept = new TKeptItem(this, QStringLiteral("the SDT setting"), [this] {
        ClearRadioPair(rbSDT_Send, rbSDT_Not_Send);
        m_sdtByte = 0;
    });
    for (QRadioButton *radio : {rbSDT_Send, rbSDT_Not_Send})
        connect(radio, &QRadioButton::clicked, this, [this] { m_sdtKept->Filled(boundUnit()); });
}

void TfmD4E::fillConstellations(int standard)
{
    // Standard 0 selects the first row of its list, while standard 1 starts without a selection so
    // that a constellation has to be picked. Any other value leaves the list, the selection and
    // the tooltip as they are.
    if (standard == 0) {
        d4eFillChoices(cbConstellation, panels::kD4EJ83aChoices);
        cbConstellation->setCurrentIndex(0);
        edtSymbol_rate->setToolTip(QStringLiteral("5000-9000ksps"));
    } else if (standard == 1) {
        d4eFillChoices(cbConstellation, panels::kD4EJ83bChoices);
        ShowNoRow(cbConstellation);
    }
}

void TfmD4E::cbStandardChange()
{
    const int standard = int(SelectedObject(cbStandard, panels::kD4ENoChoice));
    fillConstellations(standard);
    // Only standard 1 ties the symbol rate to the constellation, so the rate is looked up again
    // for that standard alone.
    if (standard == 1)
        cbConstellationChange();
}

void TfmD4E::cbConstellationChange()
{
    if (SelectedObject(cbStandard, panels::kD4ENoChoice) != 1)
        return;
    const qint64 value = SelectedObject(cbConstellation, panels::kD4ENoChoice);
    // Value 0 fills in 5.057 and value 1 fills in 5.361. Any other value leaves the rate empty,
    // and the return below then keeps whatever is in the box.
    const QString rate = value == 0 ? QStringLiteral("5.057") : value == 1 ? QStringLiteral("5.361") : QString();
    if (rate.isEmpty())
        return;
    edtSymbol_rate->setText(rate);
    edtSymbol_rate->setToolTip(rate + QStringLiteral("Msps"));
}

void TfmD4E::showBlock(const QByteArray &block)
{
    // The cast keeps bytes of 128 and above positive: 0x80 is read as 128 and not as -128 where
    // char is signed. at() does not allow an offset past the end, so the block must have its full
    // length.
    const auto byteAt = [&block](int offset) { return std::uint8_t(block.at(offset)); };
    // The standard decides the constellation list, then the device's constellation is selected;
    // one the list does not hold shows none (and Set sends it back as read).
    fillConstellations(byteAt(panels::kD4EStandardOffset));
    const QSignalBlocker quiet(cbConstellation);
    // findData gives -1 for a value missing from the list, which deselects every row. collectBlock
    // recognises that state by the negative index and keeps the byte that was read.
    cbConstellation->setCurrentIndex(cbConstellation->findData(int(byteAt(panels::kD4EConstellationOffset))));
    NoteUnlistedValue(cbConstellation, int(byteAt(panels::kD4EConstellationOffset)));

    for (int channel = 0; channel < kD4EChannels; ++channel) {
        // The block starts with one input type byte per channel, so the channel index is itself
        // the offset.
        const int shown = d4eFrameOfType(byteAt(channel));
        const QByteArray record =
            block.mid(panels::kD4EInputRecordOffset + channel * panels::kD4EInputRecordSize, panels::kD4EInputRecordSize);
        auto &frames = inputFrames[size_t(channel)];
        for (int f = 0; f < int(frames.size()); ++f) {
            frames[size_t(f)]->setVisible(f == shown);
            frames[size_t(f)]->ShowRecord(record);
        }
    }
}

void TfmD4E::collectBlock(QByteArray &block)
{
    // A constellation showing no row (one the list of the standard read does not hold) goes back as
    // read. Once the operator chose another standard the list is that standard's, and the
    // constellation read belongs to the other one: one must be picked.
    const bool standardAsRead =
        block.at(panels::kD4EStandardOffset) == m_qam->kept().at(panels::kD4EStandardOffset);
    // A missing selection is acceptable only with the standard that was read. Otherwise the old
    // constellation byte would be sent under a standard it was not read with, so the collection
    // stops with an error.
    const bool picked = cbConstellation->currentIndex() >= 0;
    if (!picked && !standardAsRead)
        throw ConversionError(QStringLiteral("Please select a constellation."));
    // Everything is gathered in a copy. CollectRecord can throw for a text that does not convert,
    // even after earlier channels succeeded, and the caller's block must not end up half changed.
    QByteArray collected = block;
    if (picked)
        collected[panels::kD4EConstellationOffset] = char(cbConstellation->currentData().toInt());
    // Only the frame of each channel's input type is written; ASI and IP records go back as read.
    for (int channel = 0; channel < kD4EChannels; ++channel) {
        // The type comes from the block being collected and not from the frame that happens to be
        // visible. It uses the same mapping as showBlock, so the frame read here is the one that
        // was shown for that type.
        const int frame = d4eFrameOfType(std::uint8_t(block.at(channel)));
        if (frame < 0 || frame == kD4EFrameAsi)
            continue;
        // Records lie one after another: with 16-byte records the third channel, index 2, starts
        // 32 bytes after the first record.
        const int offset = panels::kD4EInputRecordOffset + channel * panels::kD4EInputRecordSize;
        const QByteArray record = inputFrames[size_t(channel)][size_t(frame)]->CollectRecord(
            block.mid(offset, panels::kD4EInputRecordSize));
        collected.replace(offset, panels::kD4EInputRecordSize, record);
    }
    block = collected;
}

// A failed read returns before the mark and the button are touched, so the result of an earlier
// successful read for this unit remains usable.
void TfmD4E::btnGetInputClick()
{
    if (m_qam->Get() != BlockExchangeResult::Ok)
        return;
    m_settingsRead->Filled(BoundUnit());
    btnSetInput->setEnabled(true);
}

void TfmD4E::btnSetInputClick()
{
    // Set is off until then (the button shows the record); a call from code does nothing either.
    if (setNeedsRead() && !IsFilledForBound(m_settingsRead))
        return;
    // Set runs collectBlock through the afterCollect hook, and that can throw a ConversionError
    // for a bad text or a missing constellation. The call therefore has to stay inside the guard.
    GuardConversion([this] { m_qam->Set(); }, this);
}

TUnitPart TfmD4E::boundUnit() const
{
    // The address and the port together identify the unit; the third part stays empty. The ID, PID
    // mapping, SDT and pass-through marks are both filled and checked with this value, while the
    // settings block is marked with BoundUnit().
    return {GetDeviceIp(), GetDevicePort(), {}};
}

void TfmD4E::forgetSettings()
{
    m_settingsRead->Clear();
    // The button may not exist yet when this runs. Where setNeedsRead is false the button keeps
    // its state, matching btnSetInputClick, which then sends without asking for a read.
    if (btnSetInput && setNeedsRead())
        btnSetInput->setEnabled(false);
}

void TfmD4E::fmNIT1btnSendClick()
{
    // This runs from the send handler that nitFrame installs, so the frame normally exists by now.
    // The checkbox argument is a real control only where hasOwnNitSection is true.
    SendTransmuxNitPage(nitFrame(), cbPutDescriptorUnderTheFirstTSloop, nitVersion(), GetDeviceIp(), GetDevicePort(),
                        typeByte(), this);
}

void TfmD4E::PollMonitorAndLockFlags(std::uint8_t wireType, int blockSize, int lockFlagsOffset)
{
    // m_qam is created in buildQamPage; a tick that arrives before then has no requests to send.
    if (!m_qam)
        return;
    struct Poll {
        bool monitor = false;
        int programCount = 0;
        int rate = 0;
        std::optional<QByteArray> block;
    };
    // Everything the worker needs is copied here on the GUI thread. Its lambda does not capture
    // the panel, so a rebinding during the poll cannot change the address halfway through.
    const QString ip = m_ipCopy;
    const int port = GetDevicePort();
    // Whether the monitor page is in front is decided once, at the start of the poll. The answer
    // is still added to the chart if the operator has changed the page meanwhile.
    const bool monitor = pgcMain->currentWidget() == tabMonitor;
    const TBlockRequests requests = m_qam->requests();
    PollOffGuiThread<Poll>(
        this, m_pollBusy,
        [ip, port, monitor, requests, wireType, blockSize] {
            Poll poll;
            poll.monitor = monitor;
            // A failed counter read is plotted as a sample of zero, so the chart goes on and shows
            // the gap as a drop. Resetting both values also discards anything a partial read left
            // in them.
            if (monitor && !ReadMonitorCounters(ip, port, wireType, poll.programCount, poll.rate)) {
                poll.programCount = 0;
                poll.rate = 0;
            }
            // The buffer has the size the caller expects before the read. It is handed on only
            // after an Ok result, so a failed exchange leaves poll.block empty and the lock flags
            // as they were.
            QByteArray block(blockSize, '\0');
            if (ReadDeviceBlock(ip, port, requests, block) == BlockExchangeResult::Ok)
                poll.block = block;
            return poll;
        },
        [this, lockFlagsOffset](const Poll &poll) {
            if (poll.monitor)
                MonitorAddSample(monitorFrame(), poll.programCount, poll.rate);
            // The offset comes from the caller independently of the block size, so it is checked
            // here before the byte is taken.
            if (poll.block && lockFlagsOffset < poll.block->size())
                tabMux->ShowLockFlags(std::uint8_t(poll.block->at(lockFlagsOffset)));
        });
}

void TfmD4E::PollStatus()
{
    if (!m_qam)
        return;
    // The two optionals keep the answers independent: if the block read fails, the status can
    // still be applied, and the other way round.
    struct D4EPoll {
        bool monitor = false;
        int programCount = 0;
        std::uint32_t rate = 0;
        std::optional<QByteArray> block;
        std::optional<TDevStatusReply> status;
    };
    const QString ip = m_ipCopy;
    const int port = GetDevicePort();
    const std::uint8_t type = typeByte();
    const bool monitor = pgcMain->currentWidget() == tabMonitor;
    const TBlockRequests requests = m_qam->requests();
    PollOffGuiThread<D4EPoll>(
        this, m_pollBusy,
        [ip, port, type, monitor, requests] {
            D4EPoll poll;
            poll.monitor = monitor;
            // The result of the read is not examined. Count and rate start at zero, and the sample
            // is added whenever the monitor page was in front.
            if (monitor)
                panels::D4EReadMonitor(ip, port, type, poll.programCount, poll.rate);
            QByteArray block(panels::kD4ESettingsSize, '\0');
            if (ReadDeviceBlock(ip, port, requests, block) == BlockExchangeResult::Ok)
                poll.block = block;
            TDevStatusReply status;
            if (QueryDeviceStatus(ip, port, status))
                poll.status = status;
            return poll;
        },
        [this](const D4EPoll &poll) {
            // The device's rate is unsigned but the chart takes a signed number. Without the
            // limit, 3000000000 would turn negative; with it, the sample becomes 2147483647.
            if (poll.monitor)
                MonitorAddSample(monitorFrame(), poll.programCount, std::int32_t(qMin<std::uint32_t>(poll.rate, INT32_MAX)));
            if (poll.block)
                showStatusBlock(*poll.block);
            if (poll.status)
                takeStatus(*poll.status);
        });
}

void TfmD4E::RefreshDeviceStatus()
{
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    // The status query has its own busy flag, separate from the m_pollBusy that the two periodic
    // polls share. An empty optional stands for no answer, and the callback then leaves the
    // display alone.
    PollOffGuiThread<std::optional<TDevStatusReply>>(
        this, m_statusBusy,
        [ip, port]() -> std::optional<TDevStatusReply> {
            TDevStatusReply status;
            if (!QueryDeviceStatus(ip, port, status))
                return std::nullopt;
            return status;
        },
        [this](const std::optional<TDevStatusReply> &status) {
            if (status)
                takeStatus(*status);
        });
}

void TfmD4E::showStatusBlock(const QByteArray &block)
{
    const auto byteAt = [&block](int offset) { return std::uint8_t(block.at(offset)); };
    tabMux->ShowLockFlags(byteAt(panels::kD4ELockFlagsOffset));
    // Overflow and lock each have one byte per channel, and any nonzero value lights the lamp. An
    // overflow is red and a lock is green; silver means off in both rows.
    for (int channel = 0; channel < kD4EChannels; ++channel) {
        overflowLamps[size_t(channel)]->setLamp(byteAt(panels::kD4EOverflowOffset + channel) ? LampColour::Red
                                                                                               : LampColour::Silver);
        tsLockLamps[size_t(channel)]->setLamp(byteAt(panels::kD4ETsLockedOffset + channel) ? LampColour::Green
                                                                                            : LampColour::Silver);
        // The signal values lie four bytes apart, strength first and quality right after it.
        // Channel index 2 therefore reads offsets 8 and 9 from kD4ESignalOffset; the other two
        // bytes are not used here.
        const int strength = byteAt(panels::kD4ESignalOffset + 4 * channel);
        const int quality = byteAt(panels::kD4ESignalOffset + 4 * channel + 1);
        // The hidden frames are updated too, so a change of input type shows current gauges at
        // once. The ASI frame has no gauges, hence the null checks. QProgressBar ignores a value
        // outside its range, so a reading of 130 is cut to 100 instead of leaving the old value
        // standing.
        for (TD4EInputFrame *frame : inputFrames[size_t(channel)]) {
            if (frame->ggeSignalStrenth)
                frame->ggeSignalStrenth->setValue(qMin(strength, 100));
            if (frame->ggeSignalQuality)
                frame->ggeSignalQuality->setValue(qMin(quality, 100));
        }
    }
}

void TfmD4E::takeStatus(const TDevStatusReply &status)
{
    // Repeated polls mostly bring the same answer, and an equal one ends here without touching the
    // controls.
    if (status == m_status)
        return;
    m_status = status;
    // Variant 2 is the one that shows the standard choice. The constellation list is not changed
    // here; it follows from the next block shown or from a choice in cbStandard.
    const bool standard = panels::D4EDeviceVariant(status) == 2;
    lblStandard->setVisible(standard);
    cbStandard->setVisible(standard);
}

void TfmD4E::btnGetStreamIdClick()
{
    bool ok = false;
    const std::uint32_t value = panels::D4EReadTsId(GetDeviceIp(), GetDevicePort(), typeByte(), ok);
    if (ok) {
        // The value 26 is shown as "26" on a unit with decimal IDs and as "1A" otherwise, which is
        // the form d4eIdValue expects back.
        edtStreamId->setText(decimalIds() ? QString::number(value) : QString::number(value, 16).toUpper());
        // setText does not emit textEdited, so the connection in buildIdControls does not see this
        // change and the mark has to be set here.
        m_tsIdKept->Filled(boundUnit());
    }
}

void TfmD4E::btnSetStreamIdClick()
{
    GuardConversion(
        [this] {
            // The kept mark is checked first, then the text is converted, and the write comes
            // last. A failure in either earlier step ends the guarded call before anything is
            // sent.
            RequireFilled({m_tsIdKept}, boundUnit(), btnSetStreamId, QStringLiteral("System"));
            const auto value = d4eIdValue(edtStreamId->text(), decimalIds());
            panels::D4EWriteTsId(GetDeviceIp(), GetDevicePort(), typeByte(), value);
        },
        this);
}

void TfmD4E::btnPidMappingGetClick()
{
    bool ok = false;
    std::uint8_t byte = 0;
    const bool remap = panels::D4EReadPidMapping(GetDeviceIp(), GetDevicePort(), typeByte(), ok, &byte);
    if (ok) {
        // The radio pair has two states but the byte has more. A byte of 5 shows "No" just as 1
        // does, and keeping the raw value lets an untouched pair send 5 back.
        m_pidMapByte = byte;
        (remap ? rbPidMap : rbPidNotMap)->setChecked(true);
        m_pidMapKept->Filled(boundUnit());
    }
}

void TfmD4E::btnPidMappingSetClick()
{
    // A click without a read is enough to pass. The stored byte is then the start value 1, which
    // stands for "No": choosing "Yes" differs from it and sends 0, choosing "No" agrees with it
    // and sends 1.
    if (!GuardConversion(
            [this] { RequireFilled({m_pidMapKept}, boundUnit(), btnPidMappingSet, QStringLiteral("System")); },
            this))
        return;
    // The pair left as the read showed it (only 0 shows "map") sends the byte read.
    panels::D4EWritePidMappingByte(GetDeviceIp(), GetDevicePort(), typeByte(),
                                   std::uint8_t(TwoStateValue(rbPidMap->isChecked(), m_pidMapByte == 0, m_pidMapByte, 0, 1)));
}

void TfmD4E::btnOrgNetworkIdGetClick()
{
    bool ok = false;
    const std::uint32_t value = panels::D4EReadOnid(GetDeviceIp(), GetDevicePort(), typeByte(), ok);
    if (ok) {
        edtOrgNetworkId->setText(decimalIds() ? QString::number(value) : QString::number(value, 16).toUpper());
        // The mark is set only after an answer. A failed read keeps both the text and whatever
        // mark it had.
        m_onidKept->Filled(boundUnit());
    }
}

void TfmD4E::btnOrgNetworkIdSetClick()
{
    // Rebinding empties this box, so an empty text is the normal state for a unit that has not
    // been read. It is caught before the conversion to give a clear message, and a text of blanks
    // counts as empty too.
    if (edtOrgNetworkId->text().trimmed().isEmpty()) {
        d4eWarn(this, QStringLiteral("Read the original network ID first (Get), or type one. Nothing was sent."));
        return;
    }
    GuardConversion(
        [this] {
            RequireFilled({m_onidKept}, boundUnit(), btnOrgNetworkIdSet, QStringLiteral("System"));
            const auto value = d4eIdValue(edtOrgNetworkId->text(), decimalIds());
            panels::D4EWriteOnid(GetDeviceIp(), GetDevicePort(), typeByte(), value);
        },
        this);
}

void TfmD4E::btnGetSDTClick()
{
    bool ok = false;
    std::uint8_t byte = 0;
    const bool on = panels::D4EReadSdtOn(GetDeviceIp(), GetDevicePort(), typeByte(), ok, &byte);
    if (ok) {
        // The byte is kept for the same reason as the PID mapping's: a 3 shows "Not Send", and an
        // untouched pair returns 3 and not 0.
        m_sdtByte = byte;
        (on ? rbSDT_Send : rbSDT_Not_Send)->setChecked(true);
        m_sdtKept->Filled(boundUnit());
    }
}

void TfmD4E::btnSetSDTClick()
{
    // The check has a guard of its own so that the handler can return before the write. With
    // nothing read and neither button clicked for this unit, no request goes out.
    if (!GuardConversion([this] { RequireFilled({m_sdtKept}, boundUnit(), btnSetSDT, QStringLiteral("Parameters")); },
                         this))
        return;
    // The pair left as the read showed it (only 1 shows "send") sends the byte read.
    panels::D4EWriteSdtByte(GetDeviceIp(), GetDevicePort(), typeByte(),
                            std::uint8_t(TwoStateValue(rbSDT_Send->isChecked(), m_sdtByte == 1, m_sdtByte)));
}

void TfmD4E::SetDevice(const QString &ip, int port)
{
    // A settings block or a network ID read from another device is forgotten by rebinding
    // (m_settingsRead).
    TfmDev::SetDevice(ip, port);
    // The copy is cut to 16 characters; a dotted IPv4 address has at most 15 and so passes whole.
    // The settings binding and the periodic polls use this copy, while the other requests call
    // GetDeviceIp.
    m_ipCopy = ip.left(kD4EIpCopyLength);
}

void TfmD4E::SetActive(bool active)
{
    TfmDev::SetActive(active);
    // Nothing below exists before InitUI. The reset that follows runs for activation and
    // deactivation alike; the flag matters only to the base class and to activated.
    if (!tabMux)
        return;
    tabMux->RebuildTrees();
    if (fmTransparentTransmit1)
        fmTransparentTransmit1->btnClear->click();
    // The start values stand for nothing read nor chosen: a Set waits for a read or a choice again.
    edtStreamId->setText(QStringLiteral("0"));
    rbPidMap->setChecked(true);
    // Setting the start values from code does not count as input, but marks from an earlier read
    // may still be there. Clearing them keeps a Set from sending the start values as if they had
    // been read.
    m_tsIdKept->Clear();
    m_pidMapKept->Clear();
    m_pidMapByte = 1;
    if (fmMonitor) {
        fmMonitor->InitTexts();
        fmMonitor->setAxisMaximum(kMonitorAxisMaximum);
        fmMonitor->Reset();
    }
    // This comes last, so the reads it may start fill controls that have already been reset.
    activated(active);
}

void TfmD4E::activated(bool active)
{
    // The fields are emptied and the settings mark is dropped before a new read begins. If that
    // read fails, the previous values are not left looking current, and where a read is required
    // Set stays off.
    edtFreq->clear();
    edtSymbol_rate->clear();
    forgetSettings();
    // takeStatus skips an answer equal to the stored one. Going back to the default value lets the
    // first answer after activation be compared with an empty status and not with the last one
    // seen.
    m_status = TDevStatusReply{};
    // The status query runs in the background, whereas the settings are read through the button. A
    // successful settings read also switches Set back on.
    if (active && deviceOnline()) {
        RefreshDeviceStatus();
        btnGetInput->click();
    }
}

void TfmD4E::SetImageList(TImageList *images)
{
    m_images = images;
}

bool TfmD4E::LoadDevCfg(const QString &fileName)
{
    // The transfer function captures a copy of the file name and gets address and port as
    // arguments, so it does not touch the panel while it runs.
    return RunConfigTransfer(
        QStringLiteral("Sending the configuration file"),
        [fileName](const QString &ip, int port) { return UploadConfigFromFile(fileName, ip, port); },
        QStringLiteral("part of the file"));
}

bool TfmD4E::SaveDevCfg(const QString &fileName)
{
    // The file is replaced only by a complete image; a failed or cancelled transfer keeps the
    // previous file.
    return RunConfigTransfer(QStringLiteral("Reading the configuration"), [fileName](const QString &ip, int port) {
        return DownloadConfigToFile(fileName, ip, port);
    });
}

const TPrgInfoList &TfmD4E::inputPrograms(int channel) const
{
    // A static empty list gives callers a reference that stays valid even before the mux page has
    // been built.
    static const TPrgInfoList none;
    return tabMux ? tabMux->inputPrograms(channel) : none;
}

const TPrgInfoList &TfmD4E::outputPrograms(int channel) const
{
    static const TPrgInfoList none;
    return tabMux ? tabMux->outputPrograms(channel) : none;
}

const TPidPairList &TfmD4E::passTable(int channel) const
{
    static const TPidPairList none;
    // Channel 1 is stored at index 0. A channel outside the readable range gives the shared empty
    // list and no error.
    return d4eValidChannel(channel, kD4EPassReadChannels) ? m_pass[size_t(channel - 1)] : none;
}

void TfmD4E::setPassTable(int channel, const TPidPairList &list)
{
    // A wrong channel or an oversized list is dropped silently and the stored table stays. The
    // count limit matters because later loops index entries by it. Storing a table here does not
    // mark the tables as read, so it does not by itself permit a Set.
    if (d4eValidChannel(channel, kD4EPassReadChannels) && list.count <= TPidPairList::kMaxEntries)
        m_pass[size_t(channel - 1)] = list;
}

bool TfmD4E::RefreshInput(int channel)
{
    // The check makes the call simply fail with false before InitUI, where there is no mux page to
    // read through.
    return tabMux && tabMux->ReadInputPrograms(channel);
}

bool TfmD4E::RefreshOutput(int channel)
{
    return tabMux && tabMux->ReadOutputPrograms(channel);
}

int TfmD4E::ReadPassTables(std::array<bool, kD4EPassReadChannels> *answered)
{
    // A table a channel, each waiting for its answer: a job with a step a channel, whose work holds
    // only copies; every channel is asked whatever the one before gave. The tables are taken once
    // the job is Done: a Cancel keeps every table.
    using Reads = std::array<std::optional<TPidPairList>, kD4EPassReadChannels>;
    // The work function uses only captured copies and collects into its own array; m_pass is
    // written later, back in this method. The channel count is capped at the array size, since
    // passReadChannels is set elsewhere.
    const TDeviceJobResult<Reads> reads = RunDeviceJob<Reads>(
        this, QStringLiteral("Reading the pass-through tables"),
        [ip = GetDeviceIp(), port = GetDevicePort(), type = typeByte(),
         channels = std::min(passReadChannels(), int(kD4EPassReadChannels))](TDeviceJobState &job) {
            Reads got;
            // Cancel is looked at before each channel, so a request already under way is finished
            // first. A channel that fails leaves its entry empty and the loop goes on.
            for (int channel = 1; channel <= channels && !job.Cancelled(); ++channel) {
                job.Step(channel - 1, channels);
                TPidPairList table;
                if (panels::D4EReadPassTable(ip, port, type, channel, table))
                    got[size_t(channel - 1)] = table;
            }
            return got;
        });
    // -1 means the job did not complete, which is different from 0, where it completed but no
    // channel answered. In the first case the array behind answered is not written either.
    if (!reads)
        return -1;
    int count = 0;
    for (int channel = 1; channel <= passReadChannels() && channel <= int(kD4EPassReadChannels); ++channel) {
        const std::optional<TPidPairList> &table = (*reads)[size_t(channel - 1)];
        // A channel without an answer keeps its earlier table in m_pass; the answered array is how
        // the caller can tell old contents from new.
        if (table)
            m_pass[size_t(channel - 1)] = *table;
        if (answered)
            (*answered)[size_t(channel - 1)] = table.has_value();
        count += table ? 1 : 0;
    }
    return count;
}

bool TfmD4E::WritePassTables(const std::array<TPidPairList, panels::kD4EChannels> &tables)
{
    // Channel by channel, each only once the one before was echoed; a table is kept as the unit's
    // only once it went.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    const std::uint8_t type = typeByte();
    // The tables argument has kD4EChannels entries, so passWriteChannels must not exceed that
    // number.
    TWriteSteps steps;
    for (int channel = 1; channel <= passWriteChannels(); ++channel) {
        // Each step takes its own copy of the table, because the steps run after the loop has
        // moved on. The first function only sends and uses nothing of the panel; the second one
        // updates m_pass.
        const TPidPairList table = tables[size_t(channel - 1)];
        steps.push_back({QStringLiteral("pass-through table of input channel %1").arg(channel),
                         [ip, port, type, channel, table] { return panels::D4EWritePassTable(ip, port, type, channel, table); },
                         [this, channel, table] { m_pass[size_t(channel - 1)] = table; }});
    }
    // A table a channel, each waiting for its echo: a job with the progress form and Cancel.
    return RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the pass-through tables"),
                                     {ip, port, QString(), QStringLiteral("part of the tables")}, steps,
                                     QStringLiteral("Transparent"));
}

void TfmD4E::PassGetClick()
{
    std::array<bool, kD4EPassReadChannels> answered{};
    // A cancelled or failed job ends here, before the list is cleared, so the rows on display
    // survive.
    if (ReadPassTables(&answered) < 0)
        return;
    // The tables count as read when every channel a Set writes answered.
    if (std::all_of(answered.begin(), answered.begin() + passWriteChannels(), [](bool ok) { return ok; }))
        m_passKept->Filled(boundUnit());
    // The rows are copied before the list is emptied, since the rows of silent channels are put
    // back from this copy further down.
    const QList<TTransparentTransmitItem> before = fmTransparentTransmit1->Items();
    fmTransparentTransmit1->lvTransparentTransmit->clear();
    QStringList silent;
    for (int channel = 1; channel <= passReadChannels(); ++channel) {
        if (!answered[size_t(channel - 1)]) {
            // The rows of a channel that did not answer stay: a Set would send it empty otherwise.
            silent << QString::number(channel);
            for (const TTransparentTransmitItem &item : before)
                if (item.inputChannel == channel)
                    fmTransparentTransmit1->AddItem(item);
            continue;
        }
        const TPidPairList &table = m_pass[size_t(channel - 1)];
        // The count belongs to data that came from the device, so it is bounded by the array size
        // as well.
        for (std::uint32_t k = 0; k < table.count && k < std::uint32_t(TPidPairList::kMaxEntries); ++k) {
            TTransparentTransmitItem item;
            item.inputChannel = std::uint8_t(channel);
            // An entry's tag is the output channel, first is the old PID and second the new one.
            // PassSetClick builds its entries in the same order.
            item.outputChannel = table.entries[k].tag;
            item.oldPid = table.entries[k].first;
            item.newPid = table.entries[k].second;
            fmTransparentTransmit1->AddItem(item);
        }
    }
    if (!silent.isEmpty())
        d4eWarn(this, QStringLiteral("The pass-through table of channel %1 did not arrive; its rows were left as "
                                     "they were.")
                          .arg(silent.join(QStringLiteral(", "))));
}

void TfmD4E::PassSetClick()
{
    // A Set sends every channel's table, empty ones too: only tables read from this device go.
    if (!GuardConversion(
            [this] {
                RequireFilled({m_passKept}, boundUnit(), fmTransparentTransmit1->btnSetTransparentTransmitTable,
                              QStringLiteral("Transparent"));
            },
            this))
        return;
    // Value initialisation starts each table with a count of zero. A channel that has no rows in
    // the list therefore goes out as an empty table, which clears it on the device.
    std::array<TPidPairList, kD4EChannels> tables{};
    for (const TTransparentTransmitItem &item : fmTransparentTransmit1->Items()) {
        if (!d4eValidChannel(item.inputChannel, passWriteChannels()))
            continue; // stays in the list, never sent
        TPidPairList &table = tables[size_t(item.inputChannel - 1)];
        // The limit is tested before the row is added, so a table may be filled exactly to
        // kMaxEntries. One row more gives up the whole Set, and as sending starts only after this
        // loop, no channel has been written by then.
        if (table.count >= std::uint32_t(TPidPairList::kMaxEntries)) {
            d4eWarn(this, QStringLiteral("Channel %1 has more than %2 pass-through rows; nothing was sent.")
                              .arg(item.inputChannel)
                              .arg(TPidPairList::kMaxEntries));
            return;
        }
        // The output channel travels as one byte, so only its low eight bits are sent: 0x0101
        // would become 1.
        table.entries[table.count++] = {std::uint8_t(item.outputChannel & 0xFF), item.oldPid, item.newPid};
    }
    WritePassTables(tables);
}

bool TfmD4E::EditPassItem(TTransparentTransmitItem &item)
{
    // The dialog works on a copy, so a cancelled dialog or a refused entry leaves the caller's row
    // untouched.
    TTransparentTransmitItem edited = item;
    if (!passEntryDialog || !passEntryDialog(edited))
        return false;
    // A row of any other channel would stay in the list and never reach the device.
    if (!d4eValidChannel(edited.inputChannel, passWriteChannels())) {
        d4eWarn(this, QStringLiteral("The input channel must be 1 to %1.").arg(passWriteChannels()));
        return false;
    }
    // When a row is added there is nothing to replace, even if a row happens to be selected. The
    // index -1 then matches no row in the count below.
    QTreeWidgetItem *replacing = m_passAdding ? nullptr : fmTransparentTransmit1->selectedRow();
    const int replacedRow = replacing ? fmTransparentTransmit1->lvTransparentTransmit->indexOfTopLevelItem(replacing) : -1;
    const QList<TTransparentTransmitItem> items = fmTransparentTransmit1->Items();
    // The row being replaced is left out of the count. A row in a full channel can therefore still
    // be edited in place, while adding one to that channel, or moving one there from another
    // channel, is refused.
    int rows = 0;
    for (int i = 0; i < items.size(); ++i)
        if (i != replacedRow && items[i].inputChannel == edited.inputChannel)
            ++rows;
    if (rows >= TPidPairList::kMaxEntries) {
        d4eWarn(this, QStringLiteral("Channel %1 already has %2 pass-through rows.")
                          .arg(edited.inputChannel)
                          .arg(TPidPairList::kMaxEntries));
        return false;
    }
    item = edited;
    return true;
}

TfmDev *CreateTfmD4E(QWidget *owner)
{
    return new TfmD4E(owner);
}

} // namespace orvik
