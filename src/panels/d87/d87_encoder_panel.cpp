/*
 * Connects the shared four-channel encoder panel to the 0x87 channel frames. The device block
 * starts with four records of equal size, and each frame shows and collects its own record
 * together with an optional profile and level pair.
 */
#include "panels/d87/d87_encoder_panel.h"

#include "panels/core/d87_blocks.h"
#include "panels/core/encoder_channel_record.h"
#include "panels/d87/d87_encoder_channel_frame.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/extr_scroll_bar.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using panels::D87Requests;
using panels::EncoderProfileBlock;
using panels::EncoderProfileLevel;
using panels::kD87DeviceType;
using panels::kD87ParamLayout;
using panels::kEncoderRecordSize;

TfmD87::TfmD87(QWidget *owner)
    : TFourChannelEncoderPanel(kD87DeviceType, kD87ParamLayout, D87Requests(),
                               [](QWidget *page) { return new TfmD87Ch(page); }, owner)
{
    setObjectName(QStringLiteral("TfmD87"));
    commonColumn()->addStretch();
}

TfmD87Ch *TfmD87::channelFrame(int index) const
{
    // The cast is unchecked; it holds because the factory passed to the base constructor makes
    // every channel page a TfmD87Ch.
    return static_cast<TfmD87Ch *>(frame(index));
}

void TfmD87::InitUI()
{
    TFourChannelEncoderPanel::InitUI();
    for (int k = 0; k < 4; ++k)
        channelFrame(k)->InitFrame();
    pgc->setCurrentWidget(tabCommon);
    pgc->setTabText(pgc->indexOf(tabMul), QStringLiteral("Mux"));
    lblIp->setText(Text(TextId::OutputIpAddress));
    scbOutput_stream->SetMin(0);
    scbOutput_stream->SetMax(99999);
}

void TfmD87::SetActive(bool active)
{
    // The base call comes first, so the test below sees the new state.
    TfmDev::SetActive(active);
    if (IsActive() && IsDeviceOnline())
        btnGet->click();
}

void TfmD87::PollStatus()
{
    StartPoll(false);
}

void TfmD87::ShowChannels(const QByteArray &block, const std::optional<EncoderProfileBlock> &profiles)
{
    for (int k = 0; k < 4; ++k) {
        // Without a profile block the pair stays empty, and the frame still gets its record.
        std::optional<EncoderProfileLevel> pair;
        if (profiles)
            pair = profiles->channel[std::size_t(k)];
        channelFrame(k)->ShowRecord(block.sliced(k * kEncoderRecordSize, kEncoderRecordSize), pair);
    }
}

// Each record is copied out, updated and put back at the same size, so offsets do not shift and
// bytes the frame leaves alone survive. If a channel throws ConversionError, the records before it
// have already been replaced in the block.
void TfmD87::CollectChannels(QByteArray &block, EncoderProfileBlock &profiles) const
{
    for (int k = 0; k < 4; ++k) {
        QByteArray record = block.sliced(k * kEncoderRecordSize, kEncoderRecordSize);
        channelFrame(k)->CollectRecord(record, profiles.channel[std::size_t(k)]);
        block.replace(k * kEncoderRecordSize, kEncoderRecordSize, record);
    }
}

TfmDev *CreateTfmD87(QWidget *owner)
{
    return new TfmD87(owner);
}

} // namespace orvik
