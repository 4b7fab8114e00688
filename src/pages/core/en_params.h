#pragma once

// One channel of the super encoder: its 36-byte parameter record and 24-byte picture record inside
// the general block, and the value lists the channel frame offers (some follow the chosen video
// standard and encoding standard).

#include "toolbox/tables/text_value.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace orvik::pages {

// Numbers in the console's own (little-endian) order.
struct EncChannelRecord {
    static constexpr int kSize = 36;
    std::uint32_t videoBitrate = 0;    // kbit/s
    std::uint32_t displayWidth = 0;
    std::uint32_t displayHeight = 0;
    std::uint32_t maxVideoBitrate = 0; // kbit/s
    std::uint16_t audioPid = 0;
    std::uint16_t videoPid = 0;
    std::uint16_t pcrPid = 0;
    std::uint8_t sharpness = 0;
    std::uint8_t audioBitrate = 0;
    std::uint8_t gopBFrames = 0;
    std::uint8_t encStandard = 0;
    std::uint8_t aspectRatio = 0;
    std::uint8_t mpeg4Profile = 0;
    std::uint8_t tvStandard = 0;
    std::uint8_t bitrateMode = 0;
    std::uint8_t frameRate = 0;
    std::uint8_t sampleRate = 0;
    std::uint8_t audioFormat = 0;
    std::uint8_t audioGain = 0;
    std::uint8_t filterNullPkt = 0;

    bool operator==(const EncChannelRecord &) const = default;
    QByteArray encode() const { return encodeOver({}); } // byte 35 written as 0
    // The record over the bytes it was read from (kSize of them; else over zeros): byte 35, which no
    // field holds, goes back as read.
    QByteArray encodeOver(QByteArrayView read) const;
    // Exactly kSize bytes; anything else is refused and leaves the record as it was.
    bool decode(QByteArrayView bytes);
};

struct EncPictureRecord {
    static constexpr int kSize = 24;
    static constexpr int kProviderBytes = 20;
    std::uint8_t brightness = 0;
    std::uint8_t contrast = 0;
    std::uint8_t saturation = 0;
    std::int8_t hue = 0;
    QByteArray provider; // up to 20 bytes, zero-padded on the wire, no terminator at 20

    bool operator==(const EncPictureRecord &) const = default;
    QByteArray encode() const { return encodeOver({}); }
    // The record over the bytes it was read from (kSize of them; else over zeros): a provider equal to
    // the one those bytes hold goes back as its 20 bytes were read, whatever follows its end.
    QByteArray encodeOver(QByteArrayView read) const;
    bool decode(QByteArrayView bytes);
};

// Fixed choice tables.
extern const TTextValue kEnBitrateModes[2];
extern const TTextValue kEnSharpness[4];
extern const TTextValue kEnEncStandards[2];
extern const TTextValue kEnMpeg4Profiles[3];
extern const TTextValue kEnTvStandards[12];
extern const TTextValue kEnGopBFrames[4];
extern const TTextValue kEnAudioBitrates[10];
extern const TTextValue kEnAudioFormats[4];
extern const TTextValue kEnSampleRates[1];

inline constexpr int kEnMpeg4 = 1;
inline constexpr int kEnAacMpeg4 = 16;

using EnChoiceList = std::vector<std::pair<QString, int>>;

// The 152 video bit rates: item i is (i + 1) x 125 kbit/s, "125\tKbps" .. "875\tKbps", then Mbit/s
// with up to three decimals and no trailing zeros ("1\tMbps", "1.125\tMbps" .. "19\tMbps").
const EnChoiceList &EnVideoBitrates();

// The lists that follow the video standard and the encoding standard, with the item each selects.
struct EnVideoLists {
    EnChoiceList frameRates; // sorted by text
    int frameRateIndex = 0;
    EnChoiceList displaySizes; // value: height x 65536 + width
    int displaySizeIndex = 0;
    EnChoiceList aspectRatios;
    int aspectRatioIndex = 0;
};
EnVideoLists BuildEnVideoLists(int tvStandard, int encStandard);

} // namespace orvik::pages
