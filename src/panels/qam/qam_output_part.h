#pragma once

#include "toolbox/transport/address_getters.h"
#include "toolbox/transport/block_exchange.h"

#include <QtCore/QByteArray>
#include <QtWidgets/QFrame>

#include <array>
#include <cstdint>
#include <span>

class QLabel;

namespace orvik {

class TBlockBinding;
class TYesNoShape;

// Which copy of the small output part a card page carries.
struct TQamOutputPartProfile
{
    int type = 0x91;
    bool block52 = false;            // 0x86: 52-byte block, no all-channel gain
    bool bilingualCaptions = false;  // 0x4D: captions taken from the shared texts at the end of set-up
};

// The small QAM output part: four RF channels sharing constellation, symbol rate, start frequency,
// bandwidth and roll-off, with a switch and a gain per channel and one gain for all four, read with
// 'G' T 0x01 card part and written with 'G' T 0x02 card part. Below the settings, the live
// frequency, overflow lamp and effective rate of each channel (filled by the page's status read).
class TQamOutputPart : public QFrame
{
    Q_OBJECT

public:
    TQamOutputPart(QWidget *parent, const TQamOutputPartProfile &profile);

    // Sets card, part and address, fills the lists and creates the status controls.
    void InitPart(int card, int part, TAddressGetters address);

    // Reads the part's block; a reply that does not echo the request and carry the whole block
    // changes nothing.
    BlockExchangeResult Get();
    // The block a Set sends, from the controls; raises ConversionError (naming the control) and
    // changes nothing when a field does not convert.
    QByteArray Collect() const;

    // Shows channel `channel` (0..3) of an output status record.
    void ShowStatus(int channel, std::span<const std::uint8_t> record);

    TBlockBinding *binding() const { return m_binding; }
    QLabel *frequencyLabel(int channel) const { return m_frequency.at(std::size_t(channel)); }
    QLabel *rateLabel(int channel) const { return m_rate.at(std::size_t(channel)); }
    TYesNoShape *overflowLamp(int channel) const { return m_overflow.at(std::size_t(channel)); }

private:
    TQamOutputPartProfile m_profile;
    TBlockBinding *m_binding = nullptr;
    TAddressGetters m_address;
    std::array<QLabel *, 4> m_frequency{};
    std::array<QLabel *, 4> m_rate{};
    std::array<TYesNoShape *, 4> m_overflow{};
};

} // namespace orvik
