/*
 * Fits a shared channel frame to an encoder whose record layout, lists and value ranges depend on
 * the hardware variant. InitFrame sets the captions, builds the first lists and forgets the
 * variant; SetHardwareVariant then switches layout, lists and ranges. ShowRecord fills the
 * controls from a channel record, and CollectRecord turns them back into one. On activation the
 * variant should be applied before a record is shown, so that the record meets the rows and layout
 * that belong to it.
 */
#include "panels/d66/d66_encoder_channel_frame.h"

#include "panels/core/d66_blocks.h"
#include "panels/core/encoder_channel_record.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/radio_group.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>

namespace orvik {

using panels::D66OutputResolutions;
using panels::EncoderProfileLevel;
using panels::kD66ChannelHdLayout;
using panels::kD66ChannelSdLayout;
using panels::kD66VariantHd;
using panels::kD66VariantSd;

namespace {

// Each row pairs a label with the value it stands for; ApplyInputMode puts these rows in again on
// every run.
constexpr TTextValue kD66ChFieldModes[] = {{"AUTO", 0}, {"PAL", 1}, {"NTSC", 2}};
// The rows of the standard-definition variant. Their values, 2 and 3, are the same two that
// ApplyInputMode enables one by one.
constexpr TTextValue kD66ChSdResolutions[] = {{"576I", 2}, {"480I", 3}};

} // namespace

// Starts on the standard-definition layout until a variant is known. A click in either group runs
// ApplyInputMode, which also refills the field mode.
TfmD66EncoderCh::TfmD66EncoderCh(QWidget *parent)
    : TEncoderChannelFrame(kD66ChannelSdLayout, Shape{true, true}, parent)
{
    setObjectName(QStringLiteral("TfmD66EncoderCh"));
    connect(rgVideoInputMode, &RadioGroup::clicked, this, [this] { ApplyInputMode(); });
    connect(rgResolution, &RadioGroup::clicked, this, [this] { ApplyInputMode(); });
}

void TfmD66EncoderCh::InitFrame()
{
    pgcParam->setCurrentWidget(tabVideo);
    pgcParam->setTabText(pgcParam->indexOf(tabVideo), Text(TextId::VideoParameters));
    pgcParam->setTabText(pgcParam->indexOf(tabAudio), Text(TextId::AudioParameters));
    pgcParam->setTabText(pgcParam->indexOf(tabSystem), Text(TextId::SystemParameters));
    lblVideoPID->setText(Text(TextId::VideoPidHex));
    lblAudioPID->setText(Text(TextId::AudioPidHex));
    lblPCRPID->setText(Text(TextId::PcrPidHex));
    lblPMTPID->setText(Text(TextId::PmtPidHex));
    // Trimmed so that the unit follows the words directly, whatever blanks the translated text
    // ends with.
    lblVideo_stream->setText(Text(TextId::VideoBitrate).trimmed() + QStringLiteral("(Kbps)  "));
    rgVideoFieldMode->setTitle(Text(TextId::VideoFieldMode));
    lblAudioESMode->setText(Text(TextId::AudioEsMode));
    lblAudioSamplingFreq->setText(Text(TextId::AudioSamplingFrequency));
    lblAudioBitRate->setText(Text(TextId::AudioBitrate));
    lblAudioLayer->setText(Text(TextId::AudioLayer));
    rgResolution->setTitle(Text(TextId::Resolution));
    lblAudioInputPort->setText(Text(TextId::AudioInputInterface));
    rgVideoInputMode->setTitle(Text(TextId::VideoInputMode));
    lblVideoBrightness->setText(Text(TextId::Brightness));
    lblVideoContrast->setText(Text(TextId::Contrast));
    lblVideoSaturation->setText(Text(TextId::Saturation));
    lblVideoHue->setText(Text(TextId::Hue));
    rgBitrateCtrlMode->setTitle(Text(TextId::EncoderBitrateMode));
    lblprovider_name->setText(Text(TextId::ProviderName));
    lblprogram_name->setText(Text(TextId::ProgramName));
    lblPrg_number->setText(Text(TextId::ProgramNumber));
    chkMux_flag->setText(Text(TextId::ChannelMultiplexingEnable));
    lblAudio_gain->setText(QStringLiteral("Audio Gain"));
    lblAudio_format->setText(Text(TextId::AudioFormat));

    BuildChoices();
    // The low 16 bits of a variant word lie between 0 and 65535, so -1000 matches none of them:
    // the next SetHardwareVariant goes past its early return and adapts the lists just built.
    m_variant = -1000;
}

// Works by enabling everything first and then locking the resolution group again if the input mode
// has rows. The order matters, because rgResolution is also in the list of widgets being enabled.
void TfmD66EncoderCh::ApplyInputMode()
{
    for (int i = 0; i < rgResolution->count(); ++i) {
        const int value = rgResolution->itemValue(i);
        if (value == 2 || value == 3)
            rgResolution->button(i)->setEnabled(true);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{
             lblVideoBrightness, pnlVideoBrightness, lblVideoContrast, pnlVideoContrast, lblVideoSaturation,
             pnlVideoSaturation, lblVideoHue, pnlVideoHue, lblAudioSamplingFreq, lblAudioBitRate, lblAudioInputPort,
             cbAudioSamplingFreq, cbAudioBitRate, cbAudioInputPort, rgResolution})
        w->setEnabled(true);
    rgVideoFieldMode->setTitle(Text(TextId::VideoFieldMode));
    // Refilling resets the choice, on a click as well as before a record is shown.
    RefillGroup(rgVideoFieldMode, kD66ChFieldModes);
    rgVideoFieldMode->setEnabled(true);
    // Once the frame is built the input mode holds a value (a row, or a value read that no row
    // holds) and the resolution is shown only.
    if (rgVideoInputMode->count() > 0)
        rgResolution->setEnabled(false);
}

void TfmD66EncoderCh::ShowRecord(const QByteArray &record, std::int32_t outResolution,
                                 const std::optional<EncoderProfileLevel> &pair)
{
    ApplyInputMode(); // resets the field mode, which the record then shows
    ShowRecordFields(record, pair);
    // Selecting a row from a record is not a user's choice, so the list emits no signals for it.
    const QSignalBlocker quiet(cbOUTresolution);
    SelectByObject(cbOUTresolution, outResolution);
}

void TfmD66EncoderCh::CollectRecord(QByteArray &record, std::int32_t &outResolution, EncoderProfileLevel &pair) const
{
    // Works on copies and assigns the results at the end. CollectRecordFields may raise
    // ConversionError, and the caller's record, resolution and pair are then still as they came
    // in.
    EncoderProfileLevel collectedPair = pair;
    QByteArray collected = record;
    CollectRecordFields(collected, collectedPair);
    // An output resolution no row holds (or an empty list) goes back as read.
    outResolution = std::int32_t(SelectedObject(cbOUTresolution, outResolution));
    record = collected;
    pair = collectedPair;
}

void TfmD66EncoderCh::SetHardwareVariant(unsigned word)
{
    // Bits above the low 16 are ignored: 0x12001 and 0x2001 both give 0x2001 and count as the same
    // variant.
    const int low = int(word & 0xFFFF);
    // Polls pass the variant in again and again; without this return the lists would be refilled
    // and the ranges set while someone is editing.
    if (low == m_variant)
        return;
    // Remembered even if neither branch below knows it; the frame then keeps the layout, lists and
    // ranges it had.
    m_variant = low;
    // A variant that changes after a read refills the resolution lists: each keeps the value it
    // showed where the new rows hold it, else shows no row (and the value read goes back).
    if (unsigned(low) == kD66VariantSd) {
        UseLayout(kD66ChannelSdLayout);
        RefillKeepingValue(rgResolution, kD66ChSdResolutions);
        SetBarRange(scbAudio_gain, 0, 16);
        SetBarRange(scbVideo_stream, 0, 20000);
        // The list is disabled but keeps its rows, so CollectRecord still takes the row it shows,
        // or the value read if it shows none.
        cbOUTresolution->setEnabled(false);
    } else if (unsigned(low) == kD66VariantHd) {
        UseLayout(kD66ChannelHdLayout);
        RefillKeepingValue(rgResolution, D66OutputResolutions());
        SetBarRange(scbAudio_gain, 0, 31);
        SetBarRange(scbVideo_stream, 800, 40000);
        cbOUTresolution->setEnabled(true);
        // The channel resolution and the output resolution share one set of rows here, but each
        // list keeps its own value.
        RefillKeepingValue(cbOUTresolution, D66OutputResolutions());
    }
}

} // namespace orvik
