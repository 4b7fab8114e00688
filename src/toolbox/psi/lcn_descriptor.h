#pragma once

#include <QtCore/QByteArray>

#include <array>
#include <cstdint>

namespace orvik {

struct TLcnService {
    quint16 serviceId = 0;
    quint8 visibleServiceFlag = 0;
    quint16 logicalChannelNumber = 0; // the descriptors take its low 10 bits

    bool operator==(const TLcnService &) const = default;
};

struct TLcnChannelList {
    static constexpr int kMaxServices = 256;

    quint8 channelListId = 0;
    std::array<char, 256> name{};       // zero-terminated, zero-filled after the text
    std::array<char, 3> countryCode{};  // not terminated
    quint8 serviceCount = 0;            // k services in use
    std::array<TLcnService, kMaxServices> services{};

    bool operator==(const TLcnChannelList &) const = default;
};

// The logical-channel content of a NIT frame.
struct TLcnBlock {
    static constexpr int kMaxLists = 32;

    quint8 descriptorTag = 0;  // 0x83 or 0x87, 0xFF when none is chosen
    quint8 listCount = 0;      // n channel lists in use
    std::array<TLcnChannelList, kMaxLists> lists{};

    bool operator==(const TLcnBlock &) const = default;
};

// Appends the logical_channel_descriptor (tag 0x83) of the first channel list and returns the
// bytes written; 0 with nothing written when the block has no channel list. A body longer than
// the one-byte descriptor length can say (more than 63 services) is refused: nothing is written
// and -1 returned.
int BuildLcnDescriptor(QByteArray &out, const TLcnBlock &block);

// Appends the descriptor with tag 0x87 over all channel lists in use and returns the bytes
// written (87 00 for no list). A body longer than 255 bytes is refused: nothing written, -1.
int BuildLcnV2Descriptor(QByteArray &out, const TLcnBlock &block);

} // namespace orvik
