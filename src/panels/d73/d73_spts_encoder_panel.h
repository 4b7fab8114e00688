#pragma once

#include "panels/d71/spts_encoder_panel.h"

#include <cstdint>

namespace orvik {

class TExtrScrollBar;
class TKeptItem;
class TfmD73Ch;

// The new four-channel SPTS encoder panel (type 0x73): the 448-byte main block, one network block
// with an entry per channel (service IP, MAC, gateway, mask), and three single values kept in the
// panel: the ASI output, the null-packet filter and one audio gain for the whole device.
//
// Get reads the main block; only a whole echoed block is kept and shown, followed by the network
// block and the three values (a read that does not come whole changes nothing). Set refuses unless
// the main block, the network block and the three values were read from the bound device; it
// collects and checks every field before its first datagram, then sends the network block, the
// three values and the main block; a write the device does not answer adds a report row. Rebinding
// forgets everything read.
class TfmD73 : public TSptsEncoderPanel
{
    Q_OBJECT

public:
    explicit TfmD73(QWidget *owner = nullptr);

    void SetActive(bool active) override;
    void InitUI() override;
    void PollStatus() override;

    TfmD73Ch *channel(int index) const;
    const QByteArray &keptNet() const { return m_net; }
    int keptAsi() const { return m_asi; }
    int keptFilter() const { return m_filter; }
    std::int32_t keptGain() const { return m_gain; }

    TExtrScrollBar *scbAudio_gain = nullptr;

protected:
    void btnGetClick() override;
    void btnSetClick() override;

private:
    QByteArray m_net;
    TKeptItem *m_netRead = nullptr;
    TKeptItem *m_asiRead = nullptr;
    TKeptItem *m_filterRead = nullptr;
    TKeptItem *m_gainRead = nullptr;
    int m_asi = 1;
    int m_filter = 0;
    std::int32_t m_gain = 0;
};

TfmDev *CreateTfmD73(QWidget *owner);

} // namespace orvik
