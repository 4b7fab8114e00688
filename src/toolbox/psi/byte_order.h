#pragma once

#include <QtCore/QByteArrayView>

#include <array>
#include <cstdint>
#include <span>
#include <type_traits>

namespace orvik {

// One channel of an ATSC virtual channel table record (16 bytes).
struct TVctChannel {
    std::array<char, 7> shortName; // zero-padded
    quint8 reserved;               // kept as the device sent it
    quint16 majorChannelNumber;
    quint16 minorChannelNumber;
    quint16 programNumber;
    quint16 sourceId;

    bool operator==(const TVctChannel &) const = default;
};

// The ATSC virtual channel table record of the 0x4F multiplexing frame (1040 bytes). Received and
// sent as its memory image; SwapTvctRecord turns it between the device's big-endian order and
// host order.
struct TVctRecord {
    static constexpr int kMaxChannels = 64;
    static constexpr qsizetype kSize = 1040;

    quint16 transportStreamId;
    quint16 channelCount;
    quint32 unused;
    quint32 modulationMode;
    quint32 carrierFrequency;
    std::array<TVctChannel, kMaxChannels> channels;

    bool operator==(const TVctRecord &) const = default;

    // The memory image (as received); fromBytes refuses any other size.
    QByteArray toBytes() const;
    static bool fromBytes(QByteArrayView bytes, TVctRecord &out);
};
static_assert(sizeof(TVctRecord) == TVctRecord::kSize);
static_assert(std::is_trivially_copyable_v<TVctRecord>);

// Reverses the byte order of each of the four 32-bit words of a 16-byte block.
void SwapQuad32(std::span<quint8, 16> block);
// Reverses each of the fifteen 32-bit words of the 60-byte output-QAM parameter record.
void SwapOutQamRecord(std::span<quint8, 60> record);
// Converts between the device's big-endian order and host order: transport_stream_id, the
// channel count, the three words at 4, 8 and 12 and the four 16-bit fields of each channel entry.
// The entries converted are the channel count in host order (read after converting a record that
// came from the device, before converting one that goes out), at most 64.
void SwapTvctRecord(TVctRecord &record, bool outgoing);

} // namespace orvik
