/*
 * Builds and runs the settings panel of an HD encoder, either with an E1 output group or with two
 * IP outputs, as the profile given to the constructor says. The constructor lays out the controls;
 * InitUI() then fills lists, captions and ranges. Get reads the single values in a job and then
 * the parameter block, whose after-show hook puts both on the controls and applies the rules
 * between them. Set goes the other way: it collects and checks the fields, then writes the parts
 * in turn. Both rely on kept values and on items recording which unit those came from.
 */
#include "panels/d61/d61_hd_encoder_panel.h"

#include "panels/base/t_main_interface.h"
#include "panels/core/d61_blocks.h"
#include "toolbox/transport/field_row.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/block_binder.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/control_helpers.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/fault_messages.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/radio_group.h"

#include <QtCore/QtEndian>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <utility>

namespace orvik {

using namespace panels;

namespace {

// The report list's image of a device event that went wrong.

// Rows shown on the video and audio pages; every other row stays on the system page.
const char *const kD61VideoControls[] = {"rgVideoInputMode",  "rgResolution",       "rgVideoFieldMode",
                                         "rgBitrateCtrlMode", "scbVideoBrightness", "scbVideoContrast",
                                         "scbVideoSaturation", "scbVideoHue",       "scbVideo_stream"};
// The order of names is the order of rows on the page, since build() appends one row per name.
const char *const kD61AudioControls[] = {"cbAudioInputPort", "cbAudio_format", "cbAudioBitRate",
                                         "cbAudioSamplingFreq", "cbAudioLayer", "cbAudioESMode"};

// Captions in the current language, by label name (the kit's "lbl" + control).
const std::pair<const char *, TextId> kD61Captions[] = {
    {"lbledtVideoPID", TextId::VideoPidHex},
    {"lbledtAudioPID", TextId::AudioPidHex},
    {"lbledtPCRPID", TextId::PcrPid},
    {"lbledtPMTPID", TextId::PmtPid},
    {"lbledtTrans_stream_id", TextId::TransportStreamIdHex},
    {"lblcbAudioESMode", TextId::AudioEsMode},
    {"lblcbAudioSamplingFreq", TextId::AudioSamplingFrequency},
    {"lblcbAudioBitRate", TextId::AudioBitrate},
    {"lblcbAudioLayer", TextId::AudioLayer},
    {"lblcbAudioInputPort", TextId::AudioInputInterface},
    {"lblscbVideoBrightness", TextId::Brightness},
    {"lblscbVideoContrast", TextId::Contrast},
    {"lblscbVideoSaturation", TextId::Saturation},
    {"lblscbVideoHue", TextId::Hue},
    {"lbledtprovider_name", TextId::ProviderName},
    {"lbledtprogram_name", TextId::ProgramName},
    {"lbledtOrg_network_id", TextId::OriginalNetworkIdHex},
    {"lbledtPrg_number", TextId::ProgramNumber},
    {"lblcbAudio_format", TextId::AudioFormat},
};

// Declared ahead because the constructor below needs d61Profile(), while both definitions stand at
// the end of the file.
const TfmHigh_definition_encoder::Profile &d61Profile();
const TfmHigh_definition_encoder::Profile &d77Profile();

// The PIDs of the block: a value past 0x1FFF is refused.
constexpr int kD61PidMaximum = 0x1FFF;
// Byte offset in the parameter block of a 16-bit little-endian PID, with the name used for it in
// the refusal message of collectOwnFields().
const std::pair<int, const char *> kD61Pids[] = {
    {94, "PMT PID"}, {96, "Video PID"}, {98, "Audio PID"}, {100, "PCR PID"}};

} // namespace

TfmHigh_definition_encoder::TfmHigh_definition_encoder(QWidget *owner)
    : TfmHigh_definition_encoder(owner, d61Profile())
{
    setObjectName(QStringLiteral("TfmHigh_definition_encoder"));
}

// The profile has to be stored before build() runs, because build() takes the layout, the wire
// type and the choice between E1 and IP outputs from it.
TfmHigh_definition_encoder::TfmHigh_definition_encoder(QWidget *owner, const Profile &profile)
    : TfmDev(owner), m_profile(profile)
{
    FDevType = profile.panelType;
    build();
}

TfmHigh_definition_encoder::~TfmHigh_definition_encoder() = default;

// The search by object name goes through nested children too, so a control is found whichever page
// it was moved to. The result is null where the profile has no such control, and callers have to
// test for that.
QWidget *TfmHigh_definition_encoder::named(const QString &name) const
{
    return findChild<QWidget *>(name);
}

// Creates the controls in an order that matters: the bars, groups and E1 boxes exist before the
// binding lays its rows out on the system grid, the moves then take rows off that grid, and the
// extra rows are appended last. Lists and ranges are left to InitUI().
void TfmHigh_definition_encoder::build()
{
    // The address is passed as two functions and not as values, so a request made after the panel
    // is bound elsewhere can ask for the address current at that moment.
    const TAddressGetters address{[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }};
    auto bar = [this](const char *name) { return Named(new TExtrScrollBar(this), QLatin1String(name)); };
    scbVideoBrightness = bar("scbVideoBrightness");
    scbVideoContrast = bar("scbVideoContrast");
    scbVideoSaturation = bar("scbVideoSaturation");
    scbVideoHue = bar("scbVideoHue");
    scbOutput_stream = bar("scbOutput_stream");
    scbVideo_stream = bar("scbVideo_stream");
    auto group = [this](const char *name, const char *title) {
        return Named(new RadioGroup(QLatin1String(title), this), QLatin1String(name));
    };
    rgVideoInputMode = group("rgVideoInputMode", "Video Input Mode");
    rgResolution = group("rgResolution", "Resolution");
    rgVideoFieldMode = group("rgVideoFieldMode", "Video Field Mode");
    rgBitrateCtrlMode = group("rgBitrateCtrlMode", "Bitrate Mode");
    const bool two = m_profile.twoIpOutputs;
    // These stay null in the two-output form, as does e1; the loop that moves the boxes skips null
    // entries and so does not touch e1 there.
    std::array<QCheckBox *, 4> outs{};
    QHBoxLayout *e1 = nullptr;
    if (!two) {
        edtIp = Named(new TIPEdit(this), QStringLiteral("edtIp"));
        gbE1Out = Named(new QGroupBox(QStringLiteral("E1Out"), this), QStringLiteral("gbE1Out"));
        e1 = new QHBoxLayout(gbE1Out);
        for (int i = 0; i < 4; ++i)
            outs[std::size_t(i)] = Named(new QCheckBox(QStringLiteral("Out%1").arg(i + 1), gbE1Out),
                                            QStringLiteral("chkChannel%1Out").arg(i + 1));
    }

    // The kit lays every row out on the system page; the video and audio rows move to their pages.
    m_params = new TBlockBinding(this, *m_profile.layout, HdEncoderRequests(m_profile.wireType), address);
    pgcParam = Named(new QTabWidget(this), QStringLiteral("pgcParam"));
    // Adds a tab whose grid sits above a stretch, which keeps the rows together at the top. The
    // new grid is handed back through the reference parameter.
    auto page = [this](const char *name, const char *caption, QGridLayout *&grid) {
        auto *tab = Named(new QWidget(pgcParam), QLatin1String(name));
        auto *column = new QVBoxLayout(tab);
        grid = new QGridLayout;
        column->addLayout(grid);
        column->addStretch();
        pgcParam->addTab(tab, QLatin1String(caption));
    };
    QGridLayout *videoGrid = nullptr;
    QGridLayout *audioGrid = nullptr;
    QGridLayout *systemGrid = nullptr;
    page("tabVideo", "Video Parameters", videoGrid);
    page("tabAudio", "Audio Parameters", audioGrid);
    page("tabSystem", "System Parameters", systemGrid);
    m_params->binder().LayOut(systemGrid);
    // Moves a control and its "lbl" label to a new row of another grid. The row number is taken
    // once, before either widget is added, so both land on the same line; a missing label leaves
    // column 0 empty and the control still goes to column 1.
    auto move = [this, systemGrid](const char *control, QGridLayout *to) {
        const int line = to->rowCount();
        int column = 0;
        for (const QString &name : {QStringLiteral("lbl") + QLatin1String(control), QString::fromLatin1(control)}) {
            if (QWidget *w = named(name)) {
                systemGrid->removeWidget(w);
                to->addWidget(w, line, column);
            }
            ++column;
        }
    };
    for (const char *control : kD61VideoControls)
        move(control, videoGrid);
    for (const char *control : kD61AudioControls)
        move(control, audioGrid);
    // The output boxes were laid out on the system grid with the other rows, so they are taken off
    // it before they join the layout of the E1 group.
    for (QCheckBox *out : outs) {
        if (!out)
            continue;
        systemGrid->removeWidget(out);
        e1->addWidget(out);
    }
    // Neither list is created in this method, so both are fetched by name after the binding has
    // laid out its rows.
    cbAudioInputPort = findChild<QComboBox *>(QStringLiteral("cbAudioInputPort"));
    cbAudioLayer = findChild<QComboBox *>(QStringLiteral("cbAudioLayer"));

    int line = audioGrid->rowCount();
    scbAudio_gain = bar("scbAudio_gain");
    audioGrid->addWidget(Named(new QLabel(QStringLiteral("Audio Gain"), this), QStringLiteral("lblAudio_gain")), line, 0);
    audioGrid->addWidget(scbAudio_gain, line, 1);

    // The row counter starts below the rows already laid out. addRow captures it by reference, so
    // its rows and those placed directly with line++ follow one another without overlapping.
    line = systemGrid->rowCount();
    auto addRow = [this, systemGrid, &line](const QString &labelName, const QString &caption, QWidget *control) {
        systemGrid->addWidget(Named(new QLabel(caption, this), labelName), line, 0);
        systemGrid->addWidget(control, line++, 1);
    };
    auto *provider = Named(new QLineEdit(this), QStringLiteral("edtprovider_name"));
    auto *program = Named(new QLineEdit(this), QStringLiteral("edtprogram_name"));
    addRow(QStringLiteral("lbledtprovider_name"), QStringLiteral("Provider Name"), provider);
    addRow(QStringLiteral("lbledtprogram_name"), QStringLiteral("Program Name"), program);
    CsedtTTL = Named(new QSpinBox(this), QStringLiteral("CsedtTTL"));
    // The range matches the single byte the TTL is sent as, so the cast in btnSetClick() loses
    // nothing.
    CsedtTTL->setRange(0, 255);
    addRow(QStringLiteral("Label1"), QStringLiteral("IP TTL"), CsedtTTL);
    // The object name differs between the two forms, so code for both should use the member
    // pointer and not a lookup by name.
    chkFilterNullPkt = Named(new QCheckBox(QStringLiteral("Filter Null Pkt"), this),
                                two ? QStringLiteral("chkNullPktFilter") : QStringLiteral("chkFilterNullPkt"));
    systemGrid->addWidget(chkFilterNullPkt, line++, 0, 1, 2);
    if (two) {
        // An address record per IP output, beside the block.
        const TBlockLayout *layouts[] = {&kHdEncoder2Output1Layout, &kHdEncoder2Output2Layout};
        // Object names count from 1 and arrays from 0: for n = 2 the controls are edtIp_2,
        // edtPort_2 and chkEnableOut_2, while the binder, record and kept item sit at index 1.
        for (int n = 1; n <= 2; ++n) {
            auto *holder = Named(new QWidget(this), QStringLiteral("pnlIp_%1").arg(n));
            auto *fill = new QHBoxLayout(holder);
            fill->setContentsMargins(0, 0, 0, 0);
            fill->addWidget(Named(new TIPEdit(holder), QStringLiteral("edtIp_%1").arg(n)));
            addRow(QStringLiteral("lblIp_%1").arg(n), QStringLiteral("IP %1").arg(n), holder);
            addRow(QStringLiteral("lblPort_%1").arg(n), QStringLiteral("Port %1").arg(n),
                   Named(new QLineEdit(this), QStringLiteral("edtPort_%1").arg(n)));
            systemGrid->addWidget(Named(new QCheckBox(QStringLiteral("IP Out"), this),
                                           QStringLiteral("chkEnableOut_%1").arg(n)),
                                  line++, 0, 1, 2);
            const auto index = std::size_t(n - 1);
            m_outputBinders[index] = std::make_unique<TBlockBinder>(this, *layouts[n - 1]);
            // The record starts as zeros at its full size, and the kept item's callback returns it
            // to that state and shows it.
            m_outputs[index] = QByteArray(kHdEncoder2OutputSize, '\0');
            m_outputItems[index] = new TKeptItem(this, QStringLiteral("IP output %1").arg(n), [this, index] {
                m_outputs[index] = QByteArray(kHdEncoder2OutputSize, '\0');
                showOutput(index);
            });
        }
    } else {
        systemGrid->addWidget(gbE1Out, line++, 0, 1, 3);
        btnTessaly = Named(new QPushButton(QStringLiteral("PSI/SI Editor"), this), QStringLiteral("btnTessaly"));
        systemGrid->addWidget(btnTessaly, line++, 0);
    }

    btnGet = Named(new QPushButton(QStringLiteral("Get"), this), QStringLiteral("btnGet"));
    btnSet = Named(new QPushButton(QStringLiteral("Set"), this), QStringLiteral("btnSet"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    auto *form = new QVBoxLayout(this);
    form->addWidget(pgcParam);
    form->addLayout(buttons);

    // Rebinding forgets the single values read from the unit left behind, and shows them gone.
    m_gainItem = new TKeptItem(this, QStringLiteral("audio gain"), [this] {
        m_gain = 0;
        scbAudio_gain->SetPosition(m_gain);
    });
    m_ttlItem = new TKeptItem(this, QStringLiteral("IP TTL"), [this] {
        m_ttl = 0;
        CsedtTTL->setValue(m_ttl);
    });
    m_filterItem = new TKeptItem(this, QStringLiteral("null-packet filter"), [this] {
        m_filter = 0;
        chkFilterNullPkt->setChecked(false);
    });

    // The two names, gain, TTL and null-packet filter are handled by this panel and not by the
    // block's own rows. The hooks add them: after the block is shown, and after its fields are
    // collected for Set.
    m_params->afterShow = [this](const QByteArray &block) { showOwnFields(block); };
    m_params->afterCollect = [this](QByteArray &block) { collectOwnFields(block); };
    connect(btnGet, &QPushButton::clicked, this, &TfmHigh_definition_encoder::btnGetClick);
    connect(btnSet, &QPushButton::clicked, this, &TfmHigh_definition_encoder::btnSetClick);
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    DeclareControl(btnSet, DeviceButtonRole::Writes);
    if (m_profile.twoIpOutputs) // the read of one IP output's record
        DeclareReadRequests(this, {{QByteArray("\x47\x77\x0a", 3), 4}});
    // The editor button exists only in the form with the E1 group, so the pointer is null for two
    // IP outputs.
    if (btnTessaly)
        connect(btnTessaly, &QPushButton::clicked, this, [this] { ShowTableEditor(GetDeviceIp(), 2); });
    // The video input has its own handler, which calls ApplyInputMode() and then also corrects the
    // resolution or the audio input. The other two choices need the enabling rules alone.
    connect(rgVideoInputMode, &RadioGroup::clicked, this, &TfmHigh_definition_encoder::rgVideoInputModeClick);
    connect(rgResolution, &RadioGroup::clicked, this, &TfmHigh_definition_encoder::ApplyInputMode);
    // QComboBox emits activated for a choice by the operator and not for a change made in code, so
    // refilling this list inside ApplyInputMode() does not start that method again.
    connect(cbAudioInputPort, &QComboBox::activated, this, &TfmHigh_definition_encoder::ApplyInputMode);
}

// Runs its body once; later calls return at the flag, so lists are not refilled over what the
// operator sees. The binder has to fill the groups before the radio buttons are declared, since
// findChildren() returns just the buttons that exist at that moment.
void TfmHigh_definition_encoder::InitUI()
{
    if (m_uiReady)
        return;
    m_uiReady = true;
    // The indices follow the order in which build() added the pages: video 0, audio 1, system 2.
    pgcParam->setTabText(0, Text(TextId::VideoParameters));
    pgcParam->setTabText(1, Text(TextId::AudioParameters));
    pgcParam->setTabText(2, Text(TextId::SystemParameters));
    pgcParam->setCurrentIndex(0);
    btnGet->setText(Text(TextId::Get));
    btnSet->setText(Text(TextId::Set));
    if (btnTessaly)
        btnTessaly->setText(Text(TextId::PsiSiEditor));
    // One caption table serves both forms of the panel; a label that a form lacks is skipped.
    for (const auto &[name, id] : kD61Captions) {
        if (auto *label = findChild<QLabel *>(QLatin1String(name)))
            label->setText(Text(id));
    }
    const QString kbps = Text(TextId::Kbps);
    if (auto *label = findChild<QLabel *>(QStringLiteral("lblscbOutput_stream")))
        label->setText(Text(TextId::OutputBitrate).trimmed() + kbps);
    if (auto *label = findChild<QLabel *>(QStringLiteral("lblscbVideo_stream")))
        label->setText(Text(TextId::VideoBitrate).trimmed() + kbps);
    rgVideoFieldMode->setTitle(Text(TextId::VideoFieldMode));
    rgResolution->setTitle(Text(TextId::Resolution));
    rgVideoInputMode->setTitle(Text(TextId::VideoInputMode));
    rgBitrateCtrlMode->setTitle(Text(TextId::BitrateMode));
    if (auto *box = findChild<QCheckBox *>(QStringLiteral("chkBroadcast")))
        box->setText(QStringLiteral("Video Multiplexing Availability"));
    if (auto *box = findChild<QCheckBox *>(QStringLiteral("chkOut_Enable")))
        box->setText(QStringLiteral("IP Out"));
    if (m_profile.twoIpOutputs) {
        const std::pair<const char *, QString> captions[] = {
            {"lblPort_1", QString::fromUtf8(LangText("端口1", "Port 1"))},
            {"lblPort_2", QString::fromUtf8(LangText("端口2", "Port 2"))},
            {"lblAudio_gain", QString::fromUtf8(LangText("音频增益", "Audio Gain"))},
        };
        for (const auto &[name, caption] : captions)
            if (auto *label = findChild<QLabel *>(QLatin1String(name)))
                label->setText(caption);
        chkFilterNullPkt->setText(QString::fromUtf8(LangText("空包过滤", "Null Pkt Filter")));
        // build() creates both boxes whenever twoIpOutputs is set, the same condition as here, so
        // the lookups find them.
        findChild<QCheckBox *>(QStringLiteral("chkEnableOut_1"))->setText(QString::fromUtf8(LangText("IP1 输出", "IP Out")));
        findChild<QCheckBox *>(QStringLiteral("chkEnableOut_2"))->setText(QString::fromUtf8(LangText("IP2 输出", "IP Out")));
    }
    // Fills every list (first item selected, no handler run) and binds the edits' checks.
    m_params->binder().Bind();
    // Choosing an input or a resolution reads the hardware variant, which decides what it enables.
    for (RadioGroup *group : {rgVideoInputMode, rgResolution})
        for (QRadioButton *radio : group->findChildren<QRadioButton *>())
            DeclareControl(radio, DeviceButtonRole::Reads);
    // The entries are null in the form without IP outputs.
    for (const auto &output : m_outputBinders)
        if (output)
            output->Bind();
    for (TExtrScrollBar *level : {scbVideoBrightness, scbVideoContrast, scbVideoSaturation}) {
        level->SetMin(0);
        level->SetMax(254);
    }
    // The hue bar covers the range of a signed byte, with negative positions, unlike the three
    // picture bars above.
    scbVideoHue->SetMin(-128);
    scbVideoHue->SetMax(127);
    // This is the starting range. In the form with the E1 group, ApplyInputMode() sets it again
    // from the hardware variant, to 0 to 16 for variant 2.
    scbAudio_gain->SetMin(-11);
    scbAudio_gain->SetMax(11);
    scbOutput_stream->SetMin(0);
    scbOutput_stream->SetMax(m_profile.twoIpOutputs ? 99999 : 65535);
    scbVideo_stream->SetMin(0);
    scbVideo_stream->SetMax(20000);
}

// The base is told first, because IsActive() is asked straight afterwards. Reading goes through
// the button, so it takes the same path as a click by the operator, and a disabled button starts
// nothing.
void TfmHigh_definition_encoder::SetActive(bool active)
{
    TfmDev::SetActive(active);
    if (IsActive() && IsDeviceOnline())
        btnGet->click();
}

// Sends no settings: it reads the unit again, so that the panel shows what the unit now holds.
void TfmHigh_definition_encoder::FactorySetting()
{
    btnGet->click();
}

// The probe holds a copy of the wire type and no pointer to the panel, so it does not depend on
// the panel's lifetime. A query that fails counts as no match, whatever type value it returned.
TfmDev::DeviceProbe TfmHigh_definition_encoder::IdentityProbe() const
{
    return [wireType = m_profile.wireType](const QString &ip, int port) {
        bool ok = false;
        const std::uint16_t type = QueryDeviceType(ip, port, &ok);
        return ok && type == wireType;
    };
}

// Labels and controls are listed by name so that a caption is greyed along with its control. Names
// that the current form lacks are skipped, which lets both forms share the same sets.
void TfmHigh_definition_encoder::enable(std::initializer_list<const char *> names, bool on)
{
    for (const char *name : names) {
        if (QWidget *w = named(QLatin1String(name)))
            w->setEnabled(on);
    }
}

// Derives the enabled state, captions and audio input list from the choices on show. It starts by
// switching controls on and then narrows, with later steps overriding earlier ones, so the steps
// cannot be reordered: SDI turns the audio bit rate off in step 3, and step 4 turns it on again.
// It runs on clicks and after each block shown, and without IP outputs it also asks the device for
// its hardware variant.
void TfmHigh_definition_encoder::ApplyInputMode()
{
    static constexpr std::initializer_list<const char *> kPicture = {
        "lblscbVideoBrightness", "scbVideoBrightness", "lblscbVideoContrast", "scbVideoContrast",
        "lblscbVideoSaturation", "scbVideoSaturation", "lblscbVideoHue",      "scbVideoHue"};
    static constexpr std::initializer_list<const char *> kSampling = {"lblcbAudioSamplingFreq", "cbAudioSamplingFreq"};
    static constexpr std::initializer_list<const char *> kRate = {"lblcbAudioBitRate", "cbAudioBitRate"};
    static constexpr std::initializer_list<const char *> kPort = {"lblcbAudioInputPort", "cbAudioInputPort"};
    static constexpr std::initializer_list<const char *> kEs = {"lblcbAudioESMode", "cbAudioESMode"};
    static constexpr std::initializer_list<const char *> kLayer = {"lblcbAudioLayer", "cbAudioLayer"};
    static constexpr std::initializer_list<const char *> kGain = {"lblAudio_gain", "scbAudio_gain"};
    QRadioButton *res576 = FindRadioButtonByValue(rgResolution, kHdRes576I);
    QRadioButton *res480 = FindRadioButtonByValue(rgResolution, kHdRes480I);

    // 1, 2: everything on, field mode as PAL / NTSC.
    for (QRadioButton *b : {res576, res480})
        if (b)
            b->setEnabled(true);
    for (const auto &set : {kPicture, kSampling, kRate, kPort})
        enable(set, true);
    rgResolution->setEnabled(true);
    // Captions the two field mode buttons; the values behind them stay as they are, so PAL and
    // 50Hz are two names for the first choice. The count test covers a group that has not been
    // filled with two buttons yet.
    auto fieldMode = [this](const QString &caption, const char *first, const char *second) {
        rgVideoFieldMode->setTitle(caption);
        if (rgVideoFieldMode->count() >= 2) {
            rgVideoFieldMode->button(0)->setText(QLatin1String(first));
            rgVideoFieldMode->button(1)->setText(QLatin1String(second));
        }
    };
    fieldMode(Text(TextId::VideoFieldMode), "PAL", "NTSC");
    rgVideoFieldMode->setEnabled(true);
    const bool two = m_profile.twoIpOutputs;
    const QString fieldFrequency =
        two ? QString::fromUtf8(LangText("场频", "field frequency")) : QStringLiteral("field frequency");

    // 3: by the video input.
    const qint64 input = SelectedObject(rgVideoInputMode, -1);
    const qint64 resolution = SelectedObject(rgResolution, -1);
    // With no video input selected the value is -1, which reaches the default branch and leaves
    // everything as the first steps set it.
    switch (input) {
    case kHdInputYPbPr:
        // With this input the 576I and 480I buttons are disabled, though one of them may still be
        // the selected one; rgVideoInputModeClick() then moves the selection to 1080I.
        fieldMode(fieldFrequency, "50Hz", "60Hz");
        for (QRadioButton *b : {res576, res480})
            if (b)
                b->setEnabled(false);
        enable(kPicture, false);
        break;
    case kHdInputSdiHd:
    case kHdInputSdiSd:
        // The frequency captions are used with 1080I or 720P. With another resolution the PAL and
        // NTSC captions set above remain.
        if (resolution == kHdRes1080I || resolution == kHdRes720P)
            fieldMode(fieldFrequency, "50Hz", "60Hz");
        for (const auto &set : {kPicture, kSampling, kRate, kPort})
            enable(set, false);
        rgVideoFieldMode->setEnabled(false);
        rgResolution->setEnabled(false);
        break;
    case kHdInputHdmi:
        fieldMode(fieldFrequency, "50Hz", "60Hz");
        for (const auto &set : {kPicture, kSampling, kPort})
            enable(set, false);
        enable(kRate, true);
        rgVideoFieldMode->setEnabled(false);
        rgResolution->setEnabled(false);
        break;
    case kHdInputCvbs:
    case kHdInputSVideo:
        // The resolution is locked, while the picture bars and the PAL or NTSC choice stay
        // available.
        rgResolution->setEnabled(false);
        break;
    default:
        break;
    }

    // 4: the audio controls the encoder always offers.
    for (const auto &set : {kEs, kSampling, kRate, kLayer, kPort, kGain})
        enable(set, false);
    enable(kRate, true);
    enable(kPort, true);
    enable(kEs, !two); // the two-output encoder's ES mode stays off

    // 5: the audio inputs the video input offers, keeping the selected one where it is offered. A
    // list showing no row stands for the input read, which shows again where the new rows hold it;
    // elsewhere the list shows no row and the input goes back as read.
    const QByteArray &read = m_params->kept();
    // The size is tested before four bytes are read at the offset, so an empty or short block
    // gives -1 and not a read past its end.
    const std::int32_t inputRead = read.size() >= kHdEncoderAudioInputAt + 4
                                       ? qFromLittleEndian<std::int32_t>(read.constData() + kHdEncoderAudioInputAt)
                                       : -1;
    // The current choice has to be taken before the list is refilled, since refilling drops the
    // rows it belongs to.
    const int kept = int(SelectedObject(cbAudioInputPort, inputRead));
    if (const std::optional<TextValueTable> inputs = HdEncoderAudioInputs(int(input))) {
        // Signals are held back while the rows are replaced, so nothing connected to the list sees
        // the states in between. The blocker ends with this scope.
        const QSignalBlocker quiet(cbAudioInputPort);
        FillStringsTable(cbAudioInputPort, *inputs);
        SelectByObject(cbAudioInputPort, kept);
    }

    // 6.
    enable(kGain, true);

    // 7: the hardware variant chooses the layer list and the gain range (0x61 only).
    if (two)
        return;
    // This asks the device on each run, which is why InitUI() declares the radio buttons as
    // reading controls. Without an answer, or with a variant other than 1 or 2, the method stops
    // here: the layer list stays disabled from step 4, and the gain range and E1 group stay as
    // they were.
    bool ok = false;
    const unsigned variant = QueryHardwareVariant(GetDeviceIp(), GetDevicePort(), &ok);
    if (!ok || (variant != 1 && variant != 2))
        return;
    // The layer list keeps the layer it stands for (read or picked) where the variant's rows hold
    // it, else shows no row and the layer goes back as read; the gain bar keeps the gain shown,
    // whatever range the variant gives it (a lost answer leaves the start range).
    RefillKeepingValue(cbAudioLayer, variant == 1 ? kHdEncLayersVariant1 : kHdEncLayersVariant2);
    // Variant 1 has a gain of -11 to 11, a fixed layer list and the E1 group; variant 2 has a gain
    // of 0 to 16, a layer list open to choice and no E1 group.
    scbAudio_gain->SetMin(variant == 1 ? -11 : 0);
    scbAudio_gain->SetMax(variant == 1 ? 11 : 16);
    enable(kLayer, variant == 2);
    gbE1Out->setVisible(variant == 1);
}

// Runs after the operator picks a video input. ApplyInputMode() has to come first, because it
// refills the audio input list and the position chosen below counts rows in the new list.
void TfmHigh_definition_encoder::rgVideoInputModeClick()
{
    ApplyInputMode();
    const qint64 input = SelectedObject(rgVideoInputMode, -1);
    if (input == kHdInputYPbPr) {
        const qint64 resolution = SelectedObject(rgResolution, -1);
        // A selected 576I or 480I is no longer offered with this input, so 1080I takes its place;
        // a resolution that is still offered is kept.
        if (resolution == kHdRes576I || resolution == kHdRes480I)
            rgResolution->setItemIndex(IndexOfObject(rgResolution, kHdRes1080I)); // runs ApplyInputMode again
        return;
    }
    if (m_profile.twoIpOutputs)
        return; // the audio input stays as chosen
    // SDI picks the fifth audio row (position 4) and HDMI the fourth (position 3). Other inputs
    // give -1 and keep the audio input, and the count test below does the same for a list too
    // short to hold the row.
    const int position = input == kHdInputSdiHd || input == kHdInputSdiSd ? 4 : input == kHdInputHdmi ? 3 : -1;
    if (position >= 0 && position < cbAudioInputPort->count()) {
        const QSignalBlocker quiet(cbAudioInputPort);
        cbAudioInputPort->setCurrentIndex(position);
    }
}

// Reads the single values first and the parameter block last, because showing the block also shows
// the kept gain, TTL and filter. Address and unit are taken once at the start, so values from the
// job are recorded against the unit they were requested from.
void TfmHigh_definition_encoder::btnGetClick()
{
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    const TUnitPart unit = BoundUnit();
    // The gain, the filter and TTL bytes and each output's record, each waiting for its answer: a job
    // whose work holds only the address. What it read is taken once it is Done; a Cancel keeps what
    // the panel showed and reads nothing more.
    struct Reads
    {
        std::optional<std::int32_t> gain;
        std::optional<std::uint8_t> filter;
        std::optional<std::uint8_t> ttl;
        std::array<std::optional<QByteArray>, 2> outputs;
    };
    const TDeviceJobResult<Reads> job = RunDeviceJob<Reads>(
        this, QStringLiteral("Reading the encoder"),
        [ip, port, type = m_profile.wireType, two = m_profile.twoIpOutputs](TDeviceJobState &state) {
            Reads got;
            // The count matches the reads below: gain, filter, TTL and two outputs make 5; without
            // IP outputs, gain, TTL and filter make 3.
            const int steps = two ? 5 : 3;
            int step = 0;
            // Reports the step about to start and tells whether to go on. Each read asks it first,
            // so after a Cancel the remaining reads are skipped one by one and their values stay
            // empty.
            const auto next = [&] {
                state.Step(step++, steps);
                return !state.Cancelled();
            };
            const auto readByte = [&](std::uint8_t command, std::optional<std::uint8_t> &value) {
                if (next())
                    value = ReadHdEncoderByte(ip, port, type, command);
            };
            if (next())
                got.gain = ReadHdEncoderGain(ip, port, type);
            if (two) {
                readByte(kHdEncFilterGet, got.filter);
                readByte(kHdEncTtlGet, got.ttl);
                for (std::size_t i = 0; i < got.outputs.size(); ++i)
                    if (next())
                        got.outputs[i] = ReadHdEncoderOutput(ip, port, int(i) + 1);
            } else {
                readByte(kHdEncTtlGet, got.ttl);
                readByte(kHdEncFilterGet, got.filter);
            }
            return got;
        });
    // Without a finished job nothing is taken over, and the block is not read either.
    if (!job)
        return;
    // A value that got no answer changes neither the kept value nor its item. An item not yet
    // filled stays unfilled, so btnSetClick() refuses to write until a later Get fills it.
    const auto take = [&unit](const auto &read, auto &value, TKeptItem *item) {
        if (read) {
            value = *read;
            item->Filled(unit);
        }
    };
    take(job->gain, m_gain, m_gainItem);
    take(job->filter, m_filter, m_filterItem);
    take(job->ttl, m_ttl, m_ttlItem);
    std::array<bool, 2> outputsRead{};
    for (std::size_t i = 0; i < m_outputs.size(); ++i) {
        // Without IP outputs both results are empty, so the null item pointers passed here are not
        // followed.
        take(job->outputs[i], m_outputs[i], m_outputItems[i]);
        outputsRead[i] = job->outputs[i].has_value();
    }
    // Shows the block and the kept values when it came; an output shows only what this Get read.
    if (m_params->Get() != BlockExchangeResult::Ok)
        return;
    // An output whose record did not arrive keeps what its fields show, including edits not yet
    // sent.
    for (std::size_t i = 0; i < outputsRead.size(); ++i)
        if (outputsRead[i])
            showOutput(i);
}

// Does nothing in the form without IP outputs, where the binders are null.
void TfmHigh_definition_encoder::showOutput(std::size_t index)
{
    if (m_outputBinders[index])
        m_outputBinders[index]->Show(m_outputs[index]);
}

// Called once the block's own rows are on show. ApplyInputMode() depends on the video input and
// resolution just shown, and it refills the audio input list, so the audio input has to be
// selected from the block after it.
void TfmHigh_definition_encoder::showOwnFields(const QByteArray &block)
{
    findChild<QLineEdit *>(QStringLiteral("edtprovider_name"))->setText(HdEncoderName(block, kHdEncoderProviderNameAt));
    findChild<QLineEdit *>(QStringLiteral("edtprogram_name"))->setText(HdEncoderName(block, kHdEncoderProgramNameAt));
    ApplyInputMode();
    {
        const QSignalBlocker quiet(cbAudioInputPort);
        SelectByObject(cbAudioInputPort, qFromLittleEndian<std::int32_t>(block.constData() + kHdEncoderAudioInputAt));
    }
    // The gain is set after ApplyInputMode(), which may just have changed the bar's range: a gain
    // of 14 fits 0 to 16 but not -11 to 11.
    scbAudio_gain->SetPosition(m_gain);
    CsedtTTL->setValue(m_ttl);
    // The box shows two states for a whole byte, so a filter byte of 5 appears as checked;
    // m_filter keeps the 5 for btnSetClick().
    chkFilterNullPkt->setChecked(m_filter != 0);
}

// Adds the two names to the collected block and then checks its PIDs. A refusal is thrown as a
// ConversionError, which leaves Collect() and is handled by the guard in btnSetClick() before
// anything is written.
void TfmHigh_definition_encoder::collectOwnFields(QByteArray &block)
{
    SetHdEncoderName(block, kHdEncoderProviderNameAt, findChild<QLineEdit *>(QStringLiteral("edtprovider_name"))->text(),
                     QStringLiteral("Provider Name"));
    SetHdEncoderName(block, kHdEncoderProgramNameAt, findChild<QLineEdit *>(QStringLiteral("edtprogram_name"))->text(),
                     QStringLiteral("Program Name"));
    for (const auto &[at, name] : kD61Pids) {
        const auto pid = qFromLittleEndian<std::uint16_t>(block.constData() + at);
        // The limit itself is accepted: 0x1FFF passes and 0x2000 is refused.
        if (pid > kD61PidMaximum)
            throw ConversionError(QStringLiteral("%1: PID 0x%2 is out of range (0 to 0x1FFF)")
                                      .arg(QLatin1String(name))
                                      .arg(pid, 0, 16)
                                      .toUpper());
    }
}

// Works in three stages: make sure the values came from the unit bound now, collect and check the
// fields, then write the parts in turn. The first two stages send no settings, so a bad field in
// the last output record stops the parameters as well.
void TfmHigh_definition_encoder::btnSetClick()
{
    const bool two = m_profile.twoIpOutputs;
    // Nothing goes out unless the block and every single value were read from the unit bound now.
    if (!GuardConversion([this] { RequireFilled(keptWrites(), btnSet, QStringLiteral("High Definition Encoder")); }, this))
        return;
    // The form without IP outputs asks for confirmation; the other goes straight on.
    if (!two && !ConfirmSend(this))
        return;
    // Every field is checked before the first datagram goes out.
    std::array<QByteArray, 2> outputs = m_outputs;
    QByteArray params;
    const bool collected = GuardConversion(
        [&] {
            // Asked a second time, so that the values are known to belong to the bound unit at the
            // moment they are collected and not just before the confirmation.
            RequireFilled(keptWrites(), btnSet, QStringLiteral("High Definition Encoder"));
            params = m_params->Collect();
            // Collecting works on a copy that replaces outputs only after both records went
            // through; an exception halfway leaves outputs unchanged.
            std::array<QByteArray, 2> next = outputs;
            for (std::size_t i = 0; i < m_outputBinders.size(); ++i)
                if (m_outputBinders[i])
                    next[i] = m_outputBinders[i]->Collect(next[i], m_outputs[i]);
            outputs = next;
        },
        this);
    if (!collected)
        return;
    // In turn, each only once the one before was echoed, each waiting for its echo: a job with the
    // progress form and Cancel, whose work holds only copies. Each value is kept as the unit's only
    // once it went.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    const int type = m_profile.wireType;
    const QByteArray block = params;
    const auto ttl = std::uint8_t(CsedtTTL->value());
    // The box left as the read showed it sends the byte read (5 stays 5).
    const auto filter = std::uint8_t(TwoStateValue(chkFilterNullPkt->isChecked(), m_filter != 0, m_filter));
    // The position is read here on the panel's side and copied into the write step, because the
    // step's work must not touch widgets.
    const std::int32_t gain = scbAudio_gain->GetPosition();
    // A step has a name, the work that sends it and reports success, and an action that then
    // updates the kept value. If the work fails the kept value still holds what was there before,
    // so the panel's record does not run ahead of the unit.
    TWriteStep paramsStep{QStringLiteral("parameters"),
                          [ip, port, requests = m_params->requests(), block] {
                              return WriteDeviceBlock(ip, port, requests, block) == BlockExchangeResult::Ok;
                          },
                          [this, block] { m_params->setKept(block); }};
    TWriteStep ttlStep{QStringLiteral("IP TTL"),
                       [ip, port, type, ttl] { return WriteHdEncoderByte(ip, port, type, kHdEncTtlSet, ttl); },
                       [this, ttl] { m_ttl = ttl; }};
    TWriteStep filterStep{QStringLiteral("null-packet filter"),
                          [ip, port, type, filter] {
                              return WriteHdEncoderByte(ip, port, type, kHdEncFilterSet, filter);
                          },
                          [this, filter] { m_filter = filter; }};
    TWriteStep gainStep{QStringLiteral("audio gain"), [ip, port, type, gain] { return WriteHdEncoderGain(ip, port, type, gain); },
                        [this, gain] { m_gain = gain; }};
    // Both forms begin with parameters and TTL. With two IP outputs, gain, filter, output 1 and
    // output 2 follow; otherwise filter and then gain.
    TWriteSteps steps{paramsStep, ttlStep};
    if (two) {
        steps.push_back(gainStep);
        steps.push_back(filterStep);
        for (int n = 1; n <= 2; ++n) {
            // The record is copied for each turn of the loop, and the lambdas capture that copy
            // and n by value, since they run after the loop has ended.
            const QByteArray record = outputs[std::size_t(n - 1)];
            steps.push_back({QStringLiteral("IP output %1").arg(n),
                             [ip, port, n, record] { return WriteHdEncoderOutput(ip, port, n, record); },
                             [this, n, record] { m_outputs[std::size_t(n - 1)] = record; }});
        }
    } else {
        steps.push_back(filterStep);
        steps.push_back(gainStep);
    }
    RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the settings"),
                              {ip, port, QString(), QStringLiteral("part of the settings")}, steps,
                              QStringLiteral("High Definition Encoder"));
}

// Lists what has to be filled before Set may write, paired with the unit bound at the time of the
// call. An item filled from another unit therefore does not match after the panel is bound
// elsewhere. The output items are null without IP outputs and are left out.
std::vector<TKeptWrite> TfmHigh_definition_encoder::keptWrites() const
{
    std::vector<TKeptWrite> writes{m_params->KeptWrite(), {m_gainItem, BoundUnit()}, {m_ttlItem, BoundUnit()},
                                   {m_filterItem, BoundUnit()}};
    for (const TKeptItem *output : m_outputItems)
        if (output)
            writes.push_back({output, BoundUnit()});
    return writes;
}

namespace {

// A function-local static is built on first use and lasts until the program ends, so the profile
// outlives the panels that use it. The last field, set to true in d77Profile(), is left at its
// default here.
const TfmHigh_definition_encoder::Profile &d61Profile()
{
    static const TfmHigh_definition_encoder::Profile profile{kHdEncoderType, kHdEncoderType, &kHdEncoderLayout};
    return profile;
}

const TfmHigh_definition_encoder::Profile &d77Profile()
{
    static const TfmHigh_definition_encoder::Profile profile{kHdEncoder2Type, kHdEncoder2Type, &kHdEncoder2Layout,
                                                             true};
    return profile;
}

} // namespace

TfmDev *CreateTfmHigh_definition_encoder(QWidget *owner)
{
    return new TfmHigh_definition_encoder(owner);
}

// The same class serves the form with two IP outputs. The constructor taking a profile sets no
// object name, so the name is given here.
TfmDev *CreateTfmD77(QWidget *owner)
{
    auto *panel = new TfmHigh_definition_encoder(owner, d77Profile());
    panel->setObjectName(QStringLiteral("TfmD77"));
    return panel;
}

} // namespace orvik
