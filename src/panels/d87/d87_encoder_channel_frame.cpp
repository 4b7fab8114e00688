/*
 * Adapts the shared encoder channel frame to the 0x87 layout by hiding or disabling controls and
 * setting the captions. Records pass through the base class's field methods in both directions.
 * After a record is shown, and after each click on the resolution group, ApplyResolution() sets
 * the enabled states again.
 */
#include "panels/d87/d87_encoder_channel_frame.h"

#include "panels/core/encoder_channel_record.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/radio_group.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabWidget>

namespace orvik {

using panels::EncoderProfileLevel;
using panels::kD87ChannelLayout;

TfmD87Ch::TfmD87Ch(QWidget *parent)
    : TEncoderChannelFrame(kD87ChannelLayout, Shape{false, false}, parent)
{
    setObjectName(QStringLiteral("TfmD87Ch"));
    connect(rgResolution, &RadioGroup::clicked, this, [this] { ApplyResolution(); });
    // These controls belong to the shared frame, so they are hidden rather than deleted and the
    // base class's pointers to them stay valid.
    for (QWidget *w : std::initializer_list<QWidget *>{lblVideoBrightness, pnlVideoBrightness, lblVideoContrast,
                                                       pnlVideoContrast, lblVideoSaturation, pnlVideoSaturation,
                                                       lblVideoHue, pnlVideoHue, lblAudioInputPort, cbAudioInputPort})
        w->hide();
    // Disabling stops only the operator; code can still set the selection from a record.
    for (QWidget *w : std::initializer_list<QWidget *>{rgVideoInputMode, rgVideoFieldMode})
        w->setEnabled(false);
}

void TfmD87Ch::InitFrame()
{
    pgcParam->setCurrentWidget(tabVideo);
    // Tabs are looked up by page, so the captions stay right if the tab order changes.
    pgcParam->setTabText(pgcParam->indexOf(tabVideo), Text(TextId::VideoParameters));
    pgcParam->setTabText(pgcParam->indexOf(tabAudio), Text(TextId::AudioParameters));
    pgcParam->setTabText(pgcParam->indexOf(tabSystem), Text(TextId::SystemParameters));
    lblVideoPID->setText(Text(TextId::VideoPidHex));
    lblAudioPID->setText(Text(TextId::AudioPidHex));
    lblPCRPID->setText(Text(TextId::PcrPidHex));
    lblPMTPID->setText(Text(TextId::PmtPidHex));
    // Trimming removes blanks around the translated text, so the unit follows the last word
    // directly.
    lblVideo_stream->setText(Text(TextId::VideoBitrate).trimmed() + QStringLiteral("(Kbps)  "));
    rgVideoFieldMode->setTitle(QStringLiteral("Video Field Mode"));
    lblAudioESMode->setText(Text(TextId::AudioEsMode));
    lblAudioSamplingFreq->setText(Text(TextId::AudioSamplingFrequency));
    lblAudioBitRate->setText(Text(TextId::AudioBitrate));
    lblAudioLayer->setText(Text(TextId::AudioLayer));
    rgResolution->setTitle(Text(TextId::Resolution));
    lblAudioInputPort->setText(Text(TextId::AudioInputInterface));
    rgVideoInputMode->setTitle(Text(TextId::VideoInputMode));
    rgBitrateCtrlMode->setTitle(Text(TextId::EncoderBitrateMode));
    lblprovider_name->setText(Text(TextId::ProviderName));
    lblprogram_name->setText(Text(TextId::ProgramName));
    lblPrg_number->setText(Text(TextId::ProgramNumber));
    chkMux_flag->setText(Text(TextId::ChannelMultiplexingEnable));
    lblAudio_format->setText(Text(TextId::AudioFormat));
    BuildChoices();
}

// The result does not depend on which resolution is picked: audio bitrate is enabled and field
// mode disabled every time, so repeated calls are harmless.
void TfmD87Ch::ApplyResolution()
{
    cbAudioBitRate->setEnabled(true);
    lblAudioBitRate->setEnabled(true);
    rgVideoFieldMode->setEnabled(false);
}

void TfmD87Ch::ShowRecord(const QByteArray &record, const std::optional<EncoderProfileLevel> &pair)
{
    ShowRecordFields(record, pair);
    // Comes after the fields are filled, so these enabled states win over any the base class has
    // set.
    ApplyResolution();
}

void TfmD87Ch::CollectRecord(QByteArray &record, EncoderProfileLevel &pair) const
{
    CollectRecordFields(record, pair);
}

} // namespace orvik
