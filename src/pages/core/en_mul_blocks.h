#pragma once

// The super encoder's blocks and requests ('G' 'H' family): the 268-byte general block with the
// records of the four channels, the 188-byte IP output block, the automatic flags, the monitor
// counters and the channel alarm lamps. Qt Core only.

#include "pages/core/en_params.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>

namespace orvik::pages {

inline constexpr int kEnChannels = 4;
inline constexpr int kEnGeneralTimeoutMs = 500;
inline constexpr int kEnAutoTimeoutMs = 3000;
inline constexpr int kEnIpOutTimeoutMs = 500;
inline constexpr int kEnCounterTimeoutMs = 100;

// Numbers little-endian, addresses in network order (held here as numbers whose top byte is the
// first octet).
struct EncGeneralBlock {
    static constexpr int kSize = 268;
    std::array<EncPictureRecord, kEnChannels> pictures{};
    std::array<EncChannelRecord, kEnChannels> channels{};
    std::uint32_t outputBitrate = 0; // kbit/s
    std::uint16_t orgNetworkId = 0;
    std::uint16_t tsId = 0;
    std::uint8_t nitInsert = 0;
    std::uint32_t serviceIp = 0;
    std::uint32_t outputIp = 0;
    std::uint32_t outputPort = 0;
    std::uint8_t ipOutEnable = 0;
    std::uint8_t filterNullPkt = 0;

    bool operator==(const EncGeneralBlock &) const = default;
    QByteArray encode() const { return encodeOver({}); }
    // The block over the bytes it was read from (kSize of them; else over zeros): the bytes no field
    // holds go back as read.
    QByteArray encodeOver(QByteArrayView read) const;
    // Exactly kSize bytes; anything else is refused and leaves the block as it was.
    bool decode(QByteArrayView bytes);
};

struct IpOutRecord {
    std::uint16_t orgNetworkId = 0;
    std::uint16_t tsId = 0;
    std::uint32_t ip = 0;
    std::uint32_t port = 0;
    std::uint8_t enable = 0;
    bool operator==(const IpOutRecord &) const = default;
};

struct IpOutBlock {
    static constexpr int kSize = 188;
    std::array<IpOutRecord, kEnChannels> records{};
    std::uint8_t mode = 0;       // 0 "1IP", 1 "4IP", 2 "5IP"
    std::uint8_t asiChannel = 0; // 0 MPTS, 1..4 channel

    bool operator==(const IpOutBlock &) const = default;
    QByteArray encode() const { return encodeOver({}); }
    // The block over the bytes it was read from (kSize of them; else over zeros).
    QByteArray encodeOver(QByteArrayView read) const;
    bool decode(QByteArrayView bytes);
};

// 47 48 04: the block from reply byte 3; nothing without a reply that holds it whole. `bytes`, when
// given, takes the block's bytes as they came.
std::optional<EncGeneralBlock> ReadEncGeneralBlock(const QString &ip, int port, QByteArray *bytes = nullptr);
// 47 48 05 and the block (271 bytes) over the bytes read (EncGeneralBlock::encodeOver); waits 500 ms
// for the unit's answer, which is not compared beyond its head. True once it came.
bool WriteEncGeneralBlock(const QString &ip, int port, const EncGeneralBlock &block, const QByteArray &read = {});
// 47 48 15: flag i (channel 1..4, index i - 1) is reply byte 2 + i = 1; nothing without a reply
// that holds all four.
std::optional<std::array<bool, kEnChannels>> ReadEncAutoFlags(const QString &ip, int port);
QByteArray EncAutoFlagsDatagram(const std::array<bool, kEnChannels> &flags);
void WriteEncAutoFlags(const QString &ip, int port, const std::array<bool, kEnChannels> &flags);
// 47 48 16: the block from reply byte 3; nothing without a reply that holds it whole. `bytes`, when
// given, takes the block's bytes as they came.
std::optional<IpOutBlock> ReadEncIpOutBlock(const QString &ip, int port, QByteArray *bytes = nullptr);
// 47 48 17 and the block over the bytes read; true once the unit answered (500 ms).
bool WriteEncIpOutBlock(const QString &ip, int port, const IpOutBlock &block, const QByteArray &read = {});

struct EncCounters {
    int programs = 0;
    int rate = 0; // kbit/s
};
// 47 48 10 00: count at byte 3, rate from the 16-bit word at bytes 4..5 (188-byte packets per 128).
EncCounters ParseEncCounters(QByteArrayView reply);
EncCounters ReadEncCounters(const QString &ip, int port);

// The lamps of channels 1..4 (true = red) for an alarm list: all green, then codes 4..7 turn
// channel 1..4 red; code 0 ends the scan, other codes are skipped.
std::array<bool, kEnChannels> EncAlarmLamps(const QByteArray &reply);

} // namespace orvik::pages
