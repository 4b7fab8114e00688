/*
 * Builds the three-tab form for one encoder channel and moves its values between the controls and
 * a fixed-length record. The constructor makes the named controls, Init then writes captions,
 * fills lists and sets ranges, and after that SetParams and GetParams carry records in and out. A
 * binder driven by kD57ChannelLayout handles the declared fields, while the two names, the bitrate
 * mode, the hue and the aspect ratio are moved by hand around it. GetParams works against the
 * record it is given, so a byte the controls cannot express, such as a mode byte of 5, survives
 * being shown and collected again.
 */
#include "panels/d57/new4in1_channel_frame.h"

#include "panels/core/d57_blocks.h"
#include "panels/core/encoder_channel_record.h"
#include "toolbox/tables/hue_byte.h"
#include "toolbox/widgets/exit_value16_limit.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/named_widget.h"

#include <QtCore/QSignalBlocker>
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

using panels::D57AspectRatios;
using panels::EncoderPidCheck;
using panels::EncoderRecordName;
using panels::SetEncoderRecordName;
using panels::kD57BitrateModeAt;
using panels::kD57ChannelLayout;
using panels::kD57HueAt;
using panels::kD57ProgramNameAt;
using panels::kD57ProviderNameAt;
using panels::kD57RecordSize;

namespace {

// The PID edits of every channel frame share one check.
constexpr TExit_Value16_Limit kD57PidLimit{0, 0x1FFF};
// Hue has 255 positions, -127 to 127, while a byte has 256 values, so one byte value is left
// without a position of its own; GetParams takes care of that byte.
constexpr int kD57HueLowest = -127;
constexpr int kD57HueHighest = 127;

QComboBox *d57Combo(QWidget *page, const char *name)
{
    auto *combo = Named(new QComboBox(page), name);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

void d57BarRange(TExtrScrollBar *bar, int minimum, int maximum)
{
    // Both ends are set with the bar's signals blocked, so a range change cannot reach a change
    // handler as if the user had moved the bar.
    const QSignalBlocker quiet(bar);
    bar->SetMin(minimum);
    bar->SetMax(maximum);
}

} // namespace

// The binder is created before any control exists; its Bind waits for Init, by which time all the
// controls are there.
TfmNew4In1ChParam::TfmNew4In1ChParam(QWidget *parent)
    : QFrame(parent)
    , m_binder(std::make_unique<TBlockBinder>(this, kD57ChannelLayout))
{
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    pgcParam = Named(new QTabWidget(this), "pgcParam");
    fill->addWidget(pgcParam);
    tabVideo = Named(new QWidget(pgcParam), "tabVideo");
    tabAudio = Named(new QWidget(pgcParam), "tabAudio");
    tabSystem = Named(new QWidget(pgcParam), "tabSystem");
    pgcParam->addTab(tabVideo, QString());
    pgcParam->addTab(tabAudio, QString());
    pgcParam->addTab(tabSystem, QString());

    // Video page.
    auto *video = new QFormLayout(tabVideo);
    // Label and combo come in as references to pointers, so one call fills the frame's own members
    // and adds the row; rows appear in the order of the calls.
    const auto comboRow = [](QFormLayout *form, QWidget *page, QLabel *&label, QComboBox *&combo,
                             const char *labelName, const char *comboName) {
        label = Named(new QLabel(page), labelName);
        combo = d57Combo(page, comboName);
        form->addRow(label, combo);
    };
    comboRow(video, tabVideo, lblVideoFieldMode, cbVideoFieldMode, "lblVideoFieldMode", "cbVideoFieldMode");
    comboRow(video, tabVideo, lblResolution, cbResolution, "lblResolution", "cbResolution");
    comboRow(video, tabVideo, lblAspect_ratio, cbAspect_ratio, "lblAspect_ratio", "cbAspect_ratio");
    lblBitrateMode = Named(new QLabel(tabVideo), "lblBitrateMode");
    // The two radio buttons get a parent of their own: Qt makes radio buttons under the same
    // parent exclusive, so checking one unchecks the other.
    auto *modes = new QWidget(tabVideo);
    auto *modesRow = new QHBoxLayout(modes);
    modesRow->setContentsMargins(0, 0, 0, 0);
    rbCBR = Named(new QRadioButton(QStringLiteral("CBR"), modes), "rbCBR");
    rbVBR = Named(new QRadioButton(QStringLiteral("VBR"), modes), "rbVBR");
    // One of the pair is checked from the start, which lets GetParams read the mode from rbVBR
    // alone.
    rbCBR->setChecked(true);
    modesRow->addWidget(rbCBR);
    modesRow->addWidget(rbVBR);
    video->addRow(lblBitrateMode, modes);
    // makeLevel fills the label and panel members but adds no form row. The loop below copies
    // those pointers, so it has to come after all four calls.
    scbVideoBrightness = makeLevel(tabVideo, lblVideoBrightness, pnlVideoBrightness, "VideoBrightness");
    scbVideoContrast = makeLevel(tabVideo, lblVideoContrast, pnlVideoContrast, "VideoContrast");
    scbVideoSaturation = makeLevel(tabVideo, lblVideoSaturation, pnlVideoSaturation, "VideoSaturation");
    scbVideoHue = makeLevel(tabVideo, lblVideoHue, pnlVideoHue, "VideoHue");
    for (auto [label, panel] : {std::pair{lblVideoBrightness, pnlVideoBrightness}, {lblVideoContrast, pnlVideoContrast},
                                {lblVideoSaturation, pnlVideoSaturation}, {lblVideoHue, pnlVideoHue}})
        video->addRow(label, panel);

    // Audio page.
    auto *audio = new QFormLayout(tabAudio);
    comboRow(audio, tabAudio, lblAudioESMode, cbAudioESMode, "lblAudioESMode", "cbAudioESMode");
    comboRow(audio, tabAudio, lblAudioSamplingFreq, cbAudioSamplingFreq, "lblAudioSamplingFreq",
             "cbAudioSamplingFreq");
    comboRow(audio, tabAudio, lblAudioBitRate, cbAudioBitRate, "lblAudioBitRate", "cbAudioBitRate");
    comboRow(audio, tabAudio, lblAudioLayer, cbAudioLayer, "lblAudioLayer", "cbAudioLayer");
    scbAudio_gain = makeLevel(tabAudio, lblAudio_gain, pnlAudio_gain, "Audio_gain");
    audio->addRow(lblAudio_gain, pnlAudio_gain);
    // The gain row is built and given a range like the other levels but stays out of sight. Label
    // and panel are separate widgets in the form, so each is hidden by itself.
    lblAudio_gain->setVisible(false);
    pnlAudio_gain->setVisible(false);

    // System page.
    auto *system = new QFormLayout(tabSystem);
    const auto editRow = [&](QLabel *&label, QLineEdit *&edit, const char *labelName, const char *editName) {
        label = Named(new QLabel(tabSystem), labelName);
        edit = Named(new QLineEdit(tabSystem), editName);
        system->addRow(label, edit);
    };
    editRow(lblSystemBitRate, edtSystemBitRate, "lblSystemBitRate", "edtSystemBitRate");
    editRow(lblVideoPID, edtVideoPID, "lblVideoPID", "edtVideoPID");
    editRow(lblAudioPID, edtAudioPID, "lblAudioPID", "edtAudioPID");
    editRow(lblPMTPID, edtPMTPID, "lblPMTPID", "edtPMTPID");
    editRow(lblPCRPID, edtPCRPID, "lblPCRPID", "edtPCRPID");
    editRow(lblprovider_name, edtprovider_name, "lblprovider_name", "edtprovider_name");
    editRow(lblprogram_name, edtprogram_name, "lblprogram_name", "edtprogram_name");
    chkMuxer = Named(new QCheckBox(tabSystem), "chkMuxer");
    chkBroadcast = Named(new QCheckBox(tabSystem), "chkBroadcast");
    system->addRow(chkMuxer);
    system->addRow(chkBroadcast);
}

TfmNew4In1ChParam::~TfmNew4In1ChParam() = default;

// Names the three widgets from one stem: "VideoHue" gives lblVideoHue, pnlVideoHue and
// scbVideoHue. Label and panel go back through the references and the bar as the result; the
// caller adds the row.
TExtrScrollBar *TfmNew4In1ChParam::makeLevel(QWidget *page, QLabel *&label, QWidget *&panel, const char *name)
{
    label = Named(new QLabel(page), QByteArray("lbl").append(name).constData());
    panel = Named(new QWidget(page), QByteArray("pnl").append(name).constData());
    panel->setMinimumSize(260, 24);
    auto *bar = Named(new TExtrScrollBar(panel), QByteArray("scb").append(name).constData());
    auto *fill = new QVBoxLayout(panel);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(bar);
    return bar;
}

void TfmNew4In1ChParam::Init()
{
    // Indexes 0 to 2 follow the order of the addTab calls in the constructor; a page inserted
    // there would shift these captions.
    pgcParam->setTabText(0, QStringLiteral("Video Parameters"));
    pgcParam->setTabText(1, QStringLiteral("Audio Parameters"));
    pgcParam->setTabText(2, QStringLiteral("System Parameters"));
    pgcParam->setCurrentIndex(0);
    const std::pair<QLabel *, const char *> captions[] = {
        {lblVideoPID, "Video PID(0x)"},
        {lblAudioPID, "Audio PID(0x)"},
        {lblPCRPID, "PCR PID"},
        {lblPMTPID, "PMT PID"},
        {lblVideoFieldMode, "Video Field Mode"},
        {lblAudioESMode, "Audio ES Mode"},
        {lblAudioSamplingFreq, "Audio Sampling Frequency"},
        {lblAudioBitRate, "Audio Bitrate"},
        {lblAudioLayer, "Audio Layer"},
        {lblResolution, "Resolution"},
        {lblAspect_ratio, "Aspect Ratio"},
        {lblVideoBrightness, "Brightness"},
        {lblVideoContrast, "Contrast"},
        {lblVideoSaturation, "Saturation"},
        {lblVideoHue, "Hue"},
        {lblBitrateMode, "Bitrate Mode"},
        {lblprovider_name, "Provider Name"},
        {lblprogram_name, "Program Name"},
        {lblAudio_gain, "Audio Gain"},
        {lblSystemBitRate, "Bit Rate(Kbps)    "},
    };
    for (const auto &[label, text] : captions)
        label->setText(QString::fromUtf8(text));
    chkMuxer->setText(QStringLiteral("Mux"));
    chkBroadcast->setText(QStringLiteral("Video Multiplexing Availability"));

    // The declared rows: lists filled with their first items selected, the bit-rate clamp.
    m_binder->Bind();
    {
        // The aspect byte lies outside the record, so this list is filled here by hand, with
        // signals blocked while the items go in and the first one is selected.
        const QSignalBlocker quiet(cbAspect_ratio);
        FillStringsTable(cbAspect_ratio, D57AspectRatios());
        cbAspect_ratio->setCurrentIndex(0);
    }
    d57BarRange(scbVideoBrightness, 0, 255);
    d57BarRange(scbVideoContrast, 0, 255);
    d57BarRange(scbVideoSaturation, 0, 255);
    d57BarRange(scbVideoHue, kD57HueLowest, kD57HueHighest);
    d57BarRange(scbAudio_gain, -11, 11);
    for (QLineEdit *pid : {edtVideoPID, edtAudioPID, edtPMTPID, edtPCRPID})
        kD57PidLimit.Bind(pid);
}

void TfmNew4In1ChParam::SetParams(const QByteArray &record, std::uint8_t aspect)
{
    if (record.size() != kD57RecordSize)
        return;
    // Shows the fields declared in the layout; the names, mode, hue and aspect follow by hand,
    // each with its control's signals blocked.
    m_binder->Show(record);
    {
        const QSignalBlocker quietProvider(edtprovider_name);
        const QSignalBlocker quietProgram(edtprogram_name);
        edtprovider_name->setText(EncoderRecordName(record, kD57ProviderNameAt));
        edtprogram_name->setText(EncoderRecordName(record, kD57ProgramNameAt));
    }
    {
        // Both buttons are silenced because checking one also unchecks the other, and each would
        // signal its own change.
        const QSignalBlocker quietCbr(rbCBR);
        const QSignalBlocker quietVbr(rbVBR);
        // Any non-zero byte shows as VBR, so 1 and 5 look alike on the form; GetParams keeps the
        // difference.
        const bool vbr = record.at(kD57BitrateModeAt) != 0;
        (vbr ? rbVBR : rbCBR)->setChecked(true);
    }
    {
        const QSignalBlocker quietHue(scbVideoHue);
        scbVideoHue->SetPosition(DecodeHueByte(std::uint8_t(record.at(kD57HueAt))));
    }
    {
        const QSignalBlocker quietAspect(cbAspect_ratio);
        SelectByObject(cbAspect_ratio, aspect);
    }
}

void TfmNew4In1ChParam::GetParams(QByteArray &record, std::uint8_t &aspect) const
{
    // Everything is built in `collected`, while `record` stays untouched as the reference for the
    // comparisons below. `record` must have its full length, since fixed offsets are read from it.
    QByteArray collected = m_binder->Collect(record, record);
    EncoderPidCheck(kD57ChannelLayout, collected);
    SetEncoderRecordName(collected, kD57ProviderNameAt, edtprovider_name->text());
    SetEncoderRecordName(collected, kD57ProgramNameAt, edtprogram_name->text());
    // The mode pair left as the read showed it, and a hue byte no position makes (0x80) while the bar
    // shows it, go back as read.
    const auto mode = std::uint8_t(record.at(kD57BitrateModeAt));
    // For a byte of 5, `mode != 0` is true; with rbVBR still checked the two states agree and 5 is
    // stored again.
    collected[kD57BitrateModeAt] = char(TwoStateValue(rbVBR->isChecked(), mode != 0, mode));
    const auto hue = std::uint8_t(record.at(kD57HueAt));
    // Positions are compared, not bytes: a bar still standing where the read byte put it leaves
    // the byte as it is, and only a moved bar is encoded afresh.
    if (scbVideoHue->GetPosition() != DecodeHueByte(hue))
        collected[kD57HueAt] = char(EncodeHueByte(scbVideoHue->GetPosition()));
    aspect = std::uint8_t(SelectedObject(cbAspect_ratio, aspect)); // no row shown: as read
    // Handing the copy over comes last, so an exception from any step above leaves the caller's
    // record as it was.
    record = collected;
}

} // namespace orvik
