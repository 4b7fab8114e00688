#pragma once

#include "panels/d71/spts_encoder_panel.h"

#include <array>
#include <cstdint>

namespace orvik {

class TKeptItem;
class TfmD71Ch;

// The four-channel SPTS H.264 encoder panel (type 0x71): the 450-byte main block, five side blocks
// with one entry per channel, and an audio gain per channel whose range follows the device's status
// word (5 or more: 0 to 16, else -11 to 11).
//
// Get reads the four gains, then the main block; only a whole echoed block is kept and shown, with
// the side blocks read after it (a side block that does not come whole changes nothing). Set
// refuses unless the main block, every side block and the four gains were read from the bound
// device; it collects and checks every field of the block and the side blocks before its first
// datagram, then sends the side blocks, the main block and the gains; a write the device does not
// answer adds a report row. Rebinding forgets everything read.
class TfmD71 : public TSptsEncoderPanel
{
    Q_OBJECT

public:
    explicit TfmD71(QWidget *owner = nullptr);
    ~TfmD71() override;

    void SetActive(bool active) override;
    void PollStatus() override;

    TfmD71Ch *channel(int index) const;
    const std::array<QByteArray, 5> &keptSides() const { return m_sides; }
    int cachedStatusWord() const { return m_statusWord; }

    // Reads the status word now and applies it.
    void UpdateGainRange();

protected:
    void btnGetClick() override;
    void btnSetClick() override;
    void ApplyStatusWord(std::uint16_t word) override;

private:
    // Back to zeros, shown: side block i, or the four gains (rebinding).
    void forgetSide(std::size_t i);
    void forgetGains();

    std::array<QByteArray, 5> m_sides;
    std::array<TKeptItem *, 5> m_sidesRead{};
    TKeptItem *m_gainsRead = nullptr;
    int m_statusWord = -1000;
};

TfmDev *CreateTfmD71(QWidget *owner);

} // namespace orvik
