#pragma once

#include "panels/encoder4/four_channel_encoder_panel.h"

namespace orvik {

class TfmD87Ch;

// The four-channel H.264 encoder panel with IP output (device type 0x87): the shared four-channel
// encoder pages with the 0x87 channel frames; no service IP and no hardware-variant switching.
class TfmD87 : public TFourChannelEncoderPanel
{
    Q_OBJECT

public:
    explicit TfmD87(QWidget *owner = nullptr);

    void SetActive(bool active) override;
    void InitUI() override;
    void PollStatus() override;

    TfmD87Ch *channelFrame(int index) const;

protected:
    void ShowChannels(const QByteArray &block, const std::optional<panels::EncoderProfileBlock> &profiles) override;
    void CollectChannels(QByteArray &block, panels::EncoderProfileBlock &profiles) const override;
};

TfmDev *CreateTfmD87(QWidget *owner);

} // namespace orvik
