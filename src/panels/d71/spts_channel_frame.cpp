/*
 * Builds one channel's page, three tabs of named controls, and moves bytes between them and the
 * channel's data through one binder for the record and one for each side block. The constructor
 * only creates the controls; InitFrame must follow before anything is shown or collected, because
 * it binds the binders and so fills the lists. Showing goes from the record to the side entries
 * and ends in afterShow, while collecting works on copies and changes its outputs last. A click on
 * the input or resolution group leads to ApplyInputMode, which restores a base state and then
 * narrows it for the selected input.
 */
#include "panels/d71/spts_channel_frame.h"

#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/block_binder.h"
#include "toolbox/widgets/control_helpers.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/radio_group.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using namespace panels;

namespace {

// The object name is what sptsSetLabel and enable() search for later, so it must match their
// tables. A caption is passed only for fixed texts that InitFrame does not set, such as "GOP
// Size".
QLabel *sptsLabel(QWidget *page, const char *name, const QString &caption = {})
{
    return Named(new QLabel(caption, page), name);
}

// A level bar inside its panel.
TExtrScrollBar *sptsLevel(QWidget *page, QFormLayout *form, const char *labelName, const char *panelName,
                          const char *barName)
{
    auto *label = sptsLabel(page, labelName);
    auto *panel = Named(new QWidget(page), panelName);
    // The bar sits in a panel with a name of its own because the picture group lists panels, not
    // bars: disabling or hiding a parent widget does the same to the bar inside it.
    panel->setMinimumSize(260, 24);
    auto *bar = Named(new TExtrScrollBar(panel), barName);
    auto *fill = new QHBoxLayout(panel);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(bar);
    form->addRow(label, panel);
    return bar;
}

// Builds the row like sptsLevel, with an address editor filling the named panel.
TIPEdit *sptsIp(QWidget *page, QFormLayout *form, const char *labelName, const char *panelName, const char *editName)
{
    auto *panel = Named(new QWidget(page), panelName);
    auto *edit = Named(new TIPEdit(panel), editName);
    auto *fill = new QHBoxLayout(panel);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(edit);
    form->addRow(sptsLabel(page, labelName), panel);
    return edit;
}

// Moves both limits with the bar's signals blocked, since between the two calls the range is a mix
// of old and new: going from -11..11 to 0..16 passes through 0..11, and no handler should see
// that.
void sptsSetRange(TExtrScrollBar *bar, int minimum, int maximum)
{
    const QSignalBlocker quiet(bar);
    bar->SetMin(minimum);
    bar->SetMax(maximum);
}

// Searches all descendants and passes over a name that is not there. That lets InitFrame use one
// caption table for both types, although "lblAudio_gain", for example, exists only with
// shape.h264.
void sptsSetLabel(const QWidget *root, const char *name, const QString &caption)
{
    if (auto *label = root->findChild<QLabel *>(QLatin1String(name)))
        label->setText(caption);
}

// The picture group: the four level labels and their panels.
constexpr std::initializer_list<const char *> kSptsPicture = {
    "lblVideoBrightness", "pnlVideoBrightness", "lblVideoContrast", "pnlVideoContrast",
    "lblVideoSaturation", "pnlVideoSaturation", "lblVideoHue",      "pnlVideoHue"};
// Kept apart from the audio lists because HDMI switches this pair back on after the whole audio
// group went off.
constexpr std::initializer_list<const char *> kSptsRate = {"lblAudioBitRate", "cbAudioBitRate"};

} // namespace

// The shape holds pointers and a span, not copies, and InitFrame, ShowSides and CollectRecord read
// them again later, so the layout tables and names must outlive the frame. The record's binder is
// made before the frame has any child, so it cannot find its controls until later.
TSptsChannelFrame::TSptsChannelFrame(const Shape &shape, QWidget *parent)
    : QFrame(parent)
    , m_shape(shape)
    , m_record(std::make_unique<TBlockBinder>(this, *shape.record))
{
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    pgcParam = Named(new QTabWidget(this), "pgcParam");
    fill->addWidget(pgcParam);
    auto *tabVideo = Named(new QWidget(pgcParam), "tabVideo");
    auto *tabAudio = Named(new QWidget(pgcParam), "tabAudio");
    auto *tabSystem = Named(new QWidget(pgcParam), "tabSystem");
    // InitFrame captions these pages by index 0, 1 and 2, so the order here must stay video,
    // audio, system.
    pgcParam->addTab(tabVideo, QString());
    pgcParam->addTab(tabAudio, QString());
    pgcParam->addTab(tabSystem, QString());

    // Video page.
    auto *video = new QFormLayout(tabVideo);
    rgVideoInputMode = Named(new RadioGroup(tabVideo), "rgVideoInputMode");
    rgResolution = Named(new RadioGroup(tabVideo), "rgResolution");
    rgVideoFieldMode = Named(new RadioGroup(tabVideo), "rgVideoFieldMode");
    rgBitrateCtrlMode = Named(new RadioGroup(tabVideo), "rgBitrateCtrlMode");
    for (RadioGroup *group : {rgVideoInputMode, rgResolution, rgVideoFieldMode, rgBitrateCtrlMode})
        video->addRow(group);
    scbVideoBrightness = sptsLevel(tabVideo, video, "lblVideoBrightness", "pnlVideoBrightness", "scbVideoBrightness");
    scbVideoContrast = sptsLevel(tabVideo, video, "lblVideoContrast", "pnlVideoContrast", "scbVideoContrast");
    scbVideoSaturation = sptsLevel(tabVideo, video, "lblVideoSaturation", "pnlVideoSaturation", "scbVideoSaturation");
    scbVideoHue = sptsLevel(tabVideo, video, "lblVideoHue", "pnlVideoHue", "scbVideoHue");
    // The two types name this label and bar differently, so both names come from the shape;
    // InitFrame uses the same label name to caption it.
    scbVideoRate = sptsLevel(tabVideo, video, shape.bitrateLabel, "pnlVideo_stream", shape.bitrateBar);
    if (shape.h264) {
        auto *gop = Named(new QLineEdit(QStringLiteral("12"), tabVideo), "edtGopSize");
        gop->setReadOnly(true);
        gop->setEnabled(false);
        video->addRow(sptsLabel(tabVideo, "lblGopSize", QStringLiteral("GOP Size")), gop);
    }

    // Audio page.
    auto *audio = new QFormLayout(tabAudio);
    // The lists start empty; their items come when InitFrame binds the record.
    auto audioRow = [&](const char *labelName, const char *listName) {
        auto *list = Named(new QComboBox(tabAudio), listName);
        audio->addRow(sptsLabel(tabAudio, labelName), list);
        return list;
    };
    cbAudioSamplingFreq = audioRow("lblAudioSamplingFreq", "cbAudioSamplingFreq");
    cbAudioBitRate = audioRow("lblAudioBitRate", "cbAudioBitRate");
    cbAudioInputPort = audioRow("lblAudioInputPort", "cbAudioInputPort");
    cbAudioESMode = audioRow("lblAudioESMode", "cbAudioESMode");
    cbAudioLayer = audioRow("lblAudioLayer", "cbAudioLayer");
    // Without h264 these pointers stay null, so code shared by both types must test them first, as
    // InitFrame does with scbAudio_gain.
    if (shape.h264) {
        cbAudio_format = audioRow("lblAudio_format", "cbAudio_format");
        scbAudio_gain = sptsLevel(tabAudio, audio, "lblAudio_gain", "pnlAudio_gain", "scbAudio_gain");
    }

    // System page.
    auto *system = new QFormLayout(tabSystem);
    auto systemEdit = [&](const char *labelName, const char *editName) {
        auto *edit = Named(new QLineEdit(tabSystem), editName);
        system->addRow(sptsLabel(tabSystem, labelName), edit);
        return edit;
    };
    edtprogram_name = systemEdit("lblprogram_name", "edtprogram_name");
    edtprovider_name = systemEdit("lblprovider_name", "edtprovider_name");
    // Where the returned pointer is dropped, the edit can be reached only by its object name, so
    // renaming one cuts it off without a compile error.
    systemEdit("lblPMTPID", "edtPMTPID");
    systemEdit("lblVideoPID", "edtVideoPID");
    systemEdit("lblAudioPID", "edtAudioPID");
    systemEdit("lblPCRPID", "edtPCRPID");
    systemEdit("lblorg_network_id", "edtorg_network_id");
    systemEdit("lblTrans_stream_id", "edtTrans_stream_id");
    edtProgram_number = systemEdit("lblProgram_number", "edtProgram_number");
    edtIp = sptsIp(tabSystem, system, "lblIp", "pnlIp", "edtIp");
    systemEdit("lblPort", "edtPort");
    chkIp_out_enable = Named(new QCheckBox(QStringLiteral("IP Out"), tabSystem), "chkIp_out_enable");
    system->addRow(chkIp_out_enable);
    if (shape.h264) {
        cbH264_profile = Named(new QComboBox(tabSystem), "cbH264_profile");
        cbH264_level = Named(new QComboBox(tabSystem), "cbH264_level");
        system->addRow(sptsLabel(tabSystem, "lblH264_profile", QStringLiteral("H.264 Profile")), cbH264_profile);
        system->addRow(sptsLabel(tabSystem, "lblH264_level", QStringLiteral("H.264 Level")), cbH264_level);
    }
    edtService_ip = sptsIp(tabSystem, system, "lblService_ip", "pnlService_ip", "edtService_ip");
    auto *macs = new QHBoxLayout;
    for (int i = 0; i < 6; ++i) {
        // The names run from edtMac1 to edtMac6, one above the array index: i = 0 gives '1'. Two
        // characters are enough for one byte in hex.
        edtMac[std::size_t(i)] = Named(new QLineEdit(QStringLiteral("FF"), tabSystem),
                                           QByteArray("edtMac").append(char('1' + i)).constData());
        edtMac[std::size_t(i)]->setMaxLength(2);
        macs->addWidget(edtMac[std::size_t(i)]);
    }
    system->addRow(sptsLabel(tabSystem, "lblMac"), macs);
    edtMask = sptsIp(tabSystem, system, "lblMask", "pnlMask", "edtMask");
    edtGateway = sptsIp(tabSystem, system, "lblGateway", "pnlGateway", "edtGateway");

    // Binder i belongs to shape.sides[i]. ShowSides and CollectRecord rely on this shared index,
    // so both lists must keep the same order.
    for (const SptsSideBlock &side : shape.sides)
        m_sides.push_back(std::make_unique<TBlockBinder>(this, *side.entry));

    // The handlers are virtual and are called through lambdas, so a click reaches the derived
    // type's rules even though the connection is made in the base constructor.
    connect(rgVideoInputMode, &RadioGroup::clicked, this, [this] { rgVideoInputModeClick(); });
    connect(rgResolution, &RadioGroup::clicked, this, [this] { rgResolutionClick(); });
}

// Defined here because the header only declares TBlockBinder, and deleting it through unique_ptr
// needs the complete type.
TSptsChannelFrame::~TSptsChannelFrame() = default;

// Returns null when no descendant has the name. The search starts at this frame because the panel
// holds four frames whose controls carry the same names.
QWidget *TSptsChannelFrame::named(const char *name) const
{
    return findChild<QWidget *>(QLatin1String(name));
}

// Names that the frame does not have are skipped, so a list may mention controls of one type only.
void TSptsChannelFrame::enable(std::initializer_list<const char *> names, bool on) const
{
    for (const char *name : names)
        if (QWidget *w = named(name))
            w->setEnabled(on);
}

// The title is set in any case, the item texts only once the group has two items; before binding
// has filled it there may be no button to caption. Further items are left as they are.
void TSptsChannelFrame::captionFieldMode(const QString &caption, const char *first, const char *second) const
{
    rgVideoFieldMode->setTitle(caption);
    if (rgVideoFieldMode->count() >= 2) {
        rgVideoFieldMode->button(0)->setText(QLatin1String(first));
        rgVideoFieldMode->button(1)->setText(QLatin1String(second));
    }
}

// May be called again: the part above the m_ready test renews the captions each time, while the
// part below runs once, so a later call does not reset ranges or wipe what the controls hold.
void TSptsChannelFrame::InitFrame()
{
    pgcParam->setTabText(0, Text(TextId::VideoParameters));
    pgcParam->setTabText(1, Text(TextId::AudioParameters));
    pgcParam->setTabText(2, Text(TextId::SystemParameters));
    // Pairs of label name and caption for both types. The bit-rate text is trimmed before the unit
    // is joined to it, so blanks around the translation do not pile up.
    const std::pair<const char *, QString> captions[] = {
        {"lblVideoBrightness", Text(TextId::Brightness)},
        {"lblVideoContrast", Text(TextId::Contrast)},
        {"lblVideoSaturation", Text(TextId::Saturation)},
        {"lblVideoHue", Text(TextId::Hue)},
        {m_shape.bitrateLabel, (m_shape.h264 ? Text(TextId::VideoBitrate) : Text(TextId::Bitrate)).trimmed() +
                                   Text(TextId::Kbps) + QStringLiteral("  ")},
        {"lblAudioSamplingFreq", Text(TextId::AudioSamplingFrequency)},
        {"lblAudioBitRate", Text(TextId::AudioBitrate)},
        {"lblAudioInputPort", Text(TextId::AudioInputInterface)},
        {"lblAudioESMode", Text(TextId::AudioEsMode)},
        {"lblAudioLayer", Text(TextId::AudioLayer)},
        {"lblAudio_format", Text(TextId::AudioFormat)},
        {"lblprogram_name", Text(TextId::ProgramName)},
        {"lblprovider_name", Text(TextId::ProviderName)},
        {"lblPMTPID", Text(TextId::PmtPid)},
        {"lblVideoPID", QStringLiteral("Video:")},
        {"lblAudioPID", QStringLiteral("Audio:")},
        {"lblPCRPID", Text(TextId::PcrPid)},
        {"lblorg_network_id", Text(TextId::OriginalNetworkIdHex)},
        {"lblTrans_stream_id", Text(TextId::TransportStreamIdHex)},
        {"lblProgram_number", m_shape.h264 ? Text(TextId::ProgramNumber) : QStringLiteral("Program Number(0x)")},
        {"lblIp", Text(TextId::IpAddress)},
        {"lblPort", Text(TextId::Port)},
        {"lblService_ip", Text(TextId::ServiceIp)},
        {"lblMac", Text(TextId::PhysicalAddress)},
        {"lblMask", Text(TextId::Mask)},
        {"lblGateway", Text(TextId::Gateway)},
        {"lblAudio_gain", QStringLiteral("Audio Gain")},
    };
    for (const auto &[name, caption] : captions)
        sptsSetLabel(this, name, caption);
    rgVideoInputMode->setTitle(Text(TextId::VideoInputMode));
    rgResolution->setTitle(Text(TextId::Resolution));
    rgVideoFieldMode->setTitle(Text(TextId::VideoFieldMode));
    rgBitrateCtrlMode->setTitle(Text(TextId::BitrateMode));
    if (m_ready)
        return;
    m_ready = true;
    // Fills every list with its first item selected (no handler runs) and binds the edits' checks.
    m_record->Bind();
    for (const auto &side : m_sides)
        side->Bind();
    // Three levels run over an unsigned byte's range, the hue over a signed byte's, so hue 0 is
    // the middle and not the lower end.
    sptsSetRange(scbVideoBrightness, 0, 255);
    sptsSetRange(scbVideoContrast, 0, 255);
    sptsSetRange(scbVideoSaturation, 0, 255);
    sptsSetRange(scbVideoHue, -128, 127);
    sptsSetRange(scbVideoRate, 0, 20000);
    // This range holds until SetGainRange replaces it. The row is hidden but stays in use, as
    // shownGain reads the bar. The two lookups need no null test because sptsLevel made both
    // widgets together with the bar.
    if (scbAudio_gain) {
        sptsSetRange(scbAudio_gain, -11, 11);
        for (const char *name : {"lblAudio_gain", "pnlAudio_gain"})
            named(name)->hide();
    }
    // Comes after Bind, so whatever binding left in these edits, the page starts with FF in all
    // six until a side entry is shown.
    for (QLineEdit *mac : edtMac)
        mac->setText(QStringLiteral("FF"));
}

// A record of any other size is ignored and the page keeps what it shows. This covers a short or
// empty main block, from which TSptsEncoderPanel::Record cuts a short or empty slice.
void TSptsChannelFrame::ShowRecord(const QByteArray &record, std::span<const std::optional<QByteArray>> sides)
{
    if (record.size() != kSptsRecordSize)
        return;
    m_record->Show(record);
    {
        // The names are taken from the record directly, not through the binder call above. The
        // blockers end with this scope, so they cover only these two edits' own updates.
        const QSignalBlocker quietProgram(edtprogram_name);
        const QSignalBlocker quietProvider(edtprovider_name);
        edtprogram_name->setText(SptsName(record, kSptsProgramNameAt));
        edtprovider_name->setText(SptsName(record, kSptsProviderNameAt));
    }
    // The panel's main-block callback passes an empty span, so this does nothing there and the
    // side entries' controls keep their values.
    ShowSides(sides);
    // Must stay last: the 0x71 override applies the input-mode rules, which read the groups that
    // were just filled.
    afterShow();
}

void TSptsChannelFrame::ShowSides(std::span<const std::optional<QByteArray>> sides)
{
    const int channel = m_channel;
    // Stops at the shorter of the two lists. Each block holds entries for several channels, and
    // SptsSideEntry cuts out the one for this channel.
    for (std::size_t i = 0; i < m_sides.size() && i < sides.size(); ++i)
        if (sides[i])
            m_sides[i]->Show(SptsSideEntry(*sides[i], m_shape.sides[i], channel));
}

void TSptsChannelFrame::CollectRecord(QByteArray &record, std::span<QByteArray> sides) const
{
    // Works on a copy, so an error raised by any later step leaves record and sides as the caller
    // passed them. The captions handed to SetSptsName let a refusal name its field.
    QByteArray collected = m_record->Collect(record, record);
    SetSptsName(collected, kSptsProviderNameAt, edtprovider_name->text(), Text(TextId::ProviderName).trimmed());
    SetSptsName(collected, kSptsProgramNameAt, edtprogram_name->text(), Text(TextId::ProgramName).trimmed());
    // Checks the whole collected record, so it has to follow the collecting of its fields.
    SptsPidCheck(collected);
    const int channel = m_channel;
    std::vector<QByteArray> entries;
    for (std::size_t i = 0; i < m_sides.size() && i < sides.size(); ++i) {
        // Entries are only gathered here and not yet placed: a failure in the second block must
        // not leave the first one changed.
        const QByteArray entry = SptsSideEntry(sides[i], m_shape.sides[i], channel);
        entries.push_back(m_sides[i]->Collect(entry, entry));
    }
    // Everything converted: now the outputs change.
    record = collected;
    // Places only this channel's entry in each block. The count comes from entries, as fewer
    // blocks than binders may have been passed.
    for (std::size_t i = 0; i < entries.size(); ++i)
        PlaceSptsSideEntry(sides[i], m_shape.sides[i], channel, entries[i]);
}

// ---- 0x71 ----------------------------------------------------------------------------------------

TfmD71Ch::TfmD71Ch(QWidget *parent)
    : TSptsChannelFrame({&kD71RecordLayout, kD71SideBlocks, true, "scbVideo_stream", "lblVideo_stream"}, parent)
{
}

// First puts every control it governs back to a base state, then switches off what the selected
// input does not allow, so the result does not depend on the mode before. Going from HDMI to CVBS,
// for example, brings the picture levels and audio lists back and then locks only the resolution.
void TfmD71Ch::ApplyInputMode()
{
    static constexpr std::initializer_list<const char *> kAudio = {
        "lblAudioSamplingFreq", "cbAudioSamplingFreq", "lblAudioBitRate",
        "cbAudioBitRate",       "lblAudioInputPort",   "cbAudioInputPort"};
    // Buttons are found by value, not position, and either may be missing, hence the null tests in
    // the lambda.
    QRadioButton *res576 = FindRadioButtonByValue(rgResolution, kD71Res576I);
    QRadioButton *res480 = FindRadioButtonByValue(rgResolution, kD71Res480I);
    auto lowResolutions = [&](bool on) {
        for (QRadioButton *b : {res576, res480})
            if (b)
                b->setEnabled(on);
    };
    const QString fieldFrequency = QStringLiteral("field frequency");

    lowResolutions(true);
    enable(kSptsPicture, true);
    enable(kAudio, true);
    // Undoes part of the line above: the input port list stays locked in every mode, and no case
    // below turns it on again.
    cbAudioInputPort->setEnabled(false);
    rgResolution->setEnabled(true);
    captionFieldMode(Text(TextId::VideoFieldMode), "PAL", "NTSC");
    rgVideoFieldMode->setEnabled(true);

    // With nothing selected the fallback -1 matches no input and the base state stands. The
    // resolution matters only to the SDI captions.
    const qint64 resolution = SelectedObject(rgResolution, -1);
    switch (SelectedObject(rgVideoInputMode, -1)) {
    case kSptsInputCvbs:
    case kSptsInputSVideo:
        rgResolution->setEnabled(false);
        break;
    case kSptsInputYPbPr:
        captionFieldMode(fieldFrequency, "50Hz", "60Hz");
        // Only greys the two buttons; if one of them is selected, rgVideoInputModeClick moves the
        // selection.
        lowResolutions(false);
        enable(kSptsPicture, false);
        break;
    case kSptsInputSdi:
        if (resolution == kD71Res1080I || resolution == kD71Res720P)
            captionFieldMode(fieldFrequency, "50Hz", "60Hz");
        enable(kSptsPicture, false);
        enable(kAudio, false);
        rgVideoFieldMode->setEnabled(false);
        rgResolution->setEnabled(false);
        break;
    case kSptsInputHdmi:
        captionFieldMode(fieldFrequency, "50Hz", "60Hz");
        enable(kSptsPicture, false);
        enable(kAudio, false);
        // Must follow the line above, which switched the bit rate off together with the other
        // audio controls.
        enable(kSptsRate, true);
        rgVideoFieldMode->setEnabled(false);
        rgResolution->setEnabled(false);
        break;
    default:
        break;
    }
}

// Applies the rules, then moves a selection that YPbPr does not allow: YPbPr with 576I becomes
// 1080I, while 720P stays. afterShow calls this too, so a record read with such a pair is shown
// with 1080I.
void TfmD71Ch::rgVideoInputModeClick()
{
    ApplyInputMode();
    const qint64 resolution = SelectedObject(rgResolution, -1);
    if (SelectedObject(rgVideoInputMode, -1) == kSptsInputYPbPr &&
        (resolution == kD71Res576I || resolution == kD71Res480I))
        rgResolution->setItemIndex(IndexOfObject(rgResolution, kD71Res1080I)); // reapplies through its handler
}

// Reads the bar and not m_gain; the two can differ after setGain until the next record is shown.
std::int32_t TfmD71Ch::shownGain() const
{
    return scbAudio_gain->GetPosition();
}

// Changes the bar's limits only; m_gain stays as it was set.
void TfmD71Ch::SetGainRange(int minimum, int maximum)
{
    sptsSetRange(scbAudio_gain, minimum, maximum);
}

// This is where m_gain reaches the bar, so setGain has to come before ShowRecord for the new gain
// to be shown. The bar is moved with its signals blocked.
void TfmD71Ch::afterShow()
{
    rgVideoInputModeClick();
    const QSignalBlocker quiet(scbAudio_gain);
    scbAudio_gain->SetPosition(m_gain);
}

// ---- 0x73 ----------------------------------------------------------------------------------------

TfmD73Ch::TfmD73Ch(QWidget *parent)
    : TSptsChannelFrame({&kD73RecordLayout, std::span(&kD73NetBlock, 1), false, "scbChannelBitrate", "lblChannelBitrate"},
                        parent)
{
}

void TfmD73Ch::InitFrame()
{
    TSptsChannelFrame::InitFrame();
    // The operator sees the device's input but cannot change it.
    rgVideoInputMode->setEnabled(false);
    // ApplyInputMode turns the port's label back on but leaves the list and the input group alone,
    // so the lock set here lasts.
    enable({"lblAudioInputPort", "cbAudioInputPort"}, false);
}

// Resets and then narrows like the 0x71 rules, but the resolution group stays enabled in every
// mode.
void TfmD73Ch::ApplyInputMode()
{
    static constexpr std::initializer_list<const char *> kAudio = {
        "lblAudioSamplingFreq", "lblAudioBitRate", "lblAudioInputPort", "cbAudioSamplingFreq", "cbAudioBitRate"};
    QRadioButton *sif = FindRadioButtonByValue(rgResolution, kD73ResSif);
    QRadioButton *twoThirds = FindRadioButtonByValue(rgResolution, kD73ResTwoThirdsD1);
    auto smallPictures = [&](bool on) {
        for (QRadioButton *b : {sif, twoThirds})
            if (b)
                b->setEnabled(on);
    };
    const QString fieldFrequency = QStringLiteral("field frequency");

    smallPictures(true);
    enable(kSptsPicture, true);
    enable(kAudio, true);
    rgResolution->setEnabled(true);
    captionFieldMode(Text(TextId::VideoFieldMode), "AUTO", "PAL");
    // captionFieldMode sets only the first two items, so the third one, where present, is
    // captioned here.
    if (rgVideoFieldMode->count() >= 3)
        rgVideoFieldMode->button(2)->setText(QStringLiteral("NTSC"));
    rgVideoFieldMode->setEnabled(true);

    const qint64 resolution = SelectedObject(rgResolution, -1);
    switch (SelectedObject(rgVideoInputMode, -1)) {
    case kSptsInputYPbPr:
        captionFieldMode(fieldFrequency, "50Hz", "60Hz");
        smallPictures(false);
        enable(kSptsPicture, false);
        break;
    case kSptsInputSdi:
        // Here the resolution decides the captions, which is why a click on the resolution group
        // applies the rules again.
        if (resolution == kD73ResD1 || resolution == kD73ResHD1)
            captionFieldMode(fieldFrequency, "50Hz", "60Hz");
        enable(kSptsPicture, false);
        enable(kAudio, false);
        rgVideoFieldMode->setEnabled(false);
        break;
    case kSptsInputHdmi:
        captionFieldMode(fieldFrequency, "50Hz", "60Hz");
        enable(kSptsPicture, false);
        enable(kAudio, false);
        enable(kSptsRate, true);
        rgVideoFieldMode->setEnabled(false);
        break;
    default: // CVBS, SVideo: nothing more
        break;
    }
}

// For YPbPr only D1 and HD1 may stay selected. Anything else, including no selection (-1), goes to
// D1, whereas the 0x71 handler leaves an empty selection alone.
void TfmD73Ch::rgVideoInputModeClick()
{
    ApplyInputMode();
    const qint64 resolution = SelectedObject(rgResolution, -1);
    if (SelectedObject(rgVideoInputMode, -1) == kSptsInputYPbPr && resolution != kD73ResD1 &&
        resolution != kD73ResHD1)
        rgResolution->setItemIndex(IndexOfObject(rgResolution, kD73ResD1));
}

} // namespace orvik
