#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <cstdint>
#include <optional>
#include <span>

// The analog modulator's serial packets. A request is 0x10 0x01, the bus address (low, high), the
// command, its data, 0x10 0x03 and the CRC-16/ARC of address, command and data (low byte first);
// no byte is escaped. A set command is answered by an acknowledgement (0x10 0x06 ...), a read
// command by a data reply framed like a request. A data reply counts only when its 0x10 0x03 pair
// and its CRC follow its data where the command's layout puts them, the CRC is right, and its
// address and command are the request's.

namespace orvik::panels {

std::uint16_t Crc16Arc(QByteArrayView bytes);

QByteArray BuildSerialRequest(int address, std::uint8_t command, QByteArrayView data = {});

// Read commands.
enum DaCommand : std::uint8_t {
    kDaStatus = 0x04,
    kDaCarriers = 0x9F,
    kDaVersion = 0x17,
    kDaEquipment = 0x9E,
    kDaSmcType = 0x1E,
    kDaSerialNumber = 0x18,
    kDaDateCode = 0x1A,
    // Set commands.
    kDaSetAddress = 0x48,
    kDaSetFrequency = 0x91,
    kDaSetAttenuation = 0x92,
    kDaSetVideo = 0x93,
    kDaSetAudioDeviation = 0x94,
    kDaSetAvRatio = 0x95,
    kDaSetSerialNumber = 0x19,
    kDaSetDateCode = 0x1B,
};

// How a command's reply is judged: an acknowledgement, or a data reply whose data end at one of
// the listed byte indexes (the 0x10 0x03 pair right after, then the CRC).
struct DaReplyLayout
{
    std::uint8_t command = 0;
    bool acknowledged = false;
    std::span<const int> dataEnds{};
};

// The layout of a command; nothing for a command the modulator does not know.
std::optional<DaReplyLayout> DaLayoutOf(std::uint8_t command);

// One request step: how much may wait in the input queue before the request's reply is read (a
// queue holding more is purged and the step fails), how many bytes are read and the read time-outs.
struct DaStepRule
{
    int maxQueued = 0;
    int readSize = 0;
    int timeoutMs = 30; // between bytes, and per byte of the read size plus once more in total
};

// The rules of each sequence of the panel.
inline constexpr DaStepRule kDaPeriodicRead{35, 35, 20};
inline constexpr DaStepRule kDaRefreshRead{30, 30, 30};
inline constexpr DaStepRule kDaSerialDateRead{30, 30, 30};
inline constexpr DaStepRule kDaProbeRead{35, 35, 20};
// The rule of a set command (its acknowledgement read); nothing for a read command.
std::optional<DaStepRule> DaSetRule(std::uint8_t command);

// The commands of the periodic read, in order.
inline constexpr std::uint8_t kDaPeriodicCommands[] = {kDaStatus,    kDaCarriers,     kDaVersion, kDaEquipment,
                                                       kDaSmcType,   kDaSerialNumber, kDaDateCode};

enum class DaReplyCheck {
    Ok,
    Short,        // the reply ends before its frame does
    NotAck,       // a set command's reply does not begin 0x10 0x06
    BadFrame,     // no 0x10 0x01 head or no 0x10 0x03 pair where the layout puts it
    BadCrc,
    OtherAddress, // a right frame from another modulator
    OtherCommand,
};

// Judges a reply to the request `command` sent to `address`; `dataEnd` (optional) receives the index
// of the last data byte of a data reply.
DaReplyCheck CheckSerialReply(QByteArrayView reply, int address, std::uint8_t command, int *dataEnd = nullptr);

} // namespace orvik::panels
