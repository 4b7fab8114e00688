#pragma once

#include "panels/encoder4/four_channel_encoder_panel.h"

namespace orvik {

class TfmD66EncoderCh;

// The four-channel H.264 encoder panel (device type 0x66): the shared four-channel encoder pages
// with the channels' output resolutions, the service IP, and the device's hardware variant and
// status, which switch the frames' lists, the multiplexer tab and the output bit-rate control. The
// 20-byte service-address block is a kept item of the bound unit: Set sends it only as read from
// the unit bound now, with the edit's address in its first four bytes.
class TfmD66Encoder : public TFourChannelEncoderPanel
{
    Q_OBJECT

public:
    explicit TfmD66Encoder(QWidget *owner = nullptr);

    void SetActive(bool active) override;
    void InitUI() override;
    void PollStatus() override;

    // Status words 6/7 and the variant word, queried from the device.
    void ApplyHardwareVariant();
    // What the two words switch: the multiplexer tab, the output bit-rate control, the frames.
    void ApplyStatusWords(const TDevStatusReply &status, unsigned variant);

    TfmD66EncoderCh *channelFrame(int index) const;
    const QByteArray &serviceIpBlock() const { return m_serviceIp; }

    QLabel *lblService_ip = nullptr;
    QWidget *pnlService_ip = nullptr;
    TIPEdit *ipService = nullptr;

protected:
    void ShowChannels(const QByteArray &block, const std::optional<panels::EncoderProfileBlock> &profiles) override;
    void CollectChannels(QByteArray &block, panels::EncoderProfileBlock &profiles) const override;
    OwnReader OwnRead() const override;
    void TakeOwnRead(const std::optional<QByteArray> &block) override;
    std::vector<const TKeptItem *> OwnKeptItems() const override;
    void CollectOwn() override;
    TWriteSteps OwnWrites() override;
    void btnModifPrgClick() override;
    void ApplyPoll(const PollResult &result) override;

private:
    QByteArray m_serviceIp = QByteArray(20, '\0'); // as last read; bytes 0-3 from the edit on Set
    TKeptItem *m_serviceIpItem = nullptr;
    QByteArray m_serviceIpToSend;
};

TfmDev *CreateTfmD66Encoder(QWidget *owner);

} // namespace orvik
