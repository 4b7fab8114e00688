/*
 * Builds request packets for a serial modulator and judges the bytes that come back. Two constant
 * tables keyed by command steer this: one tells an acknowledgement from a data frame and lists
 * where the data may end, the other holds the read sizes and time-outs of the set commands.
 * Replies are judged by fixed positions, not by searching for the end pair, because unescaped data
 * may itself hold 0x10 0x03. No state is kept between calls.
 */
#include "panels/core/da_serial_protocol.h"

#include <array>

namespace orvik::panels {

namespace {

constexpr char kDaDle = 0x10;
constexpr char kDaStart = 0x01;
constexpr char kDaEnd = 0x03;
constexpr char kDaAck = 0x06;

// Last data byte of each data reply. The version text ends at byte 13; whether the device counts
// one byte more into its CRC is not known, so both frames are taken.
constexpr int kDaStatusEnds[] = {14};
constexpr int kDaCarrierEnds[] = {23};
constexpr int kDaVersionEnds[] = {13, 14};
constexpr int kDaEquipmentEnds[] = {21};
constexpr int kDaSmcEnds[] = {7};
constexpr int kDaSerialEnds[] = {21};
constexpr int kDaDateEnds[] = {15};

// The spans of the read commands point at the arrays above, which must keep static storage:
// DaLayoutOf hands out copies of a row that still refer to them.
constexpr std::array kDaLayouts{
    DaReplyLayout{kDaStatus, false, kDaStatusEnds},
    DaReplyLayout{kDaCarriers, false, kDaCarrierEnds},
    DaReplyLayout{kDaVersion, false, kDaVersionEnds},
    DaReplyLayout{kDaEquipment, false, kDaEquipmentEnds},
    DaReplyLayout{kDaSmcType, false, kDaSmcEnds},
    DaReplyLayout{kDaSerialNumber, false, kDaSerialEnds},
    DaReplyLayout{kDaDateCode, false, kDaDateEnds},
    DaReplyLayout{kDaSetAddress, true, {}},
    DaReplyLayout{kDaSetFrequency, true, {}},
    DaReplyLayout{kDaSetAttenuation, true, {}},
    DaReplyLayout{kDaSetVideo, true, {}},
    DaReplyLayout{kDaSetAudioDeviation, true, {}},
    DaReplyLayout{kDaSetAvRatio, true, {}},
    DaReplyLayout{kDaSetSerialNumber, true, {}},
    DaReplyLayout{kDaSetDateCode, true, {}},
};

struct DaSetRuleRow
{
    std::uint8_t command;
    DaStepRule rule;
};

// The columns after the command are maxQueued, readSize and timeoutMs. A new set command needs a
// row here as well as in kDaLayouts.
constexpr DaSetRuleRow kDaSetRules[] = {
    {kDaSetAddress, {11, 11, 30}},     {kDaSetFrequency, {15, 15, 30}},   {kDaSetAttenuation, {12, 12, 30}},
    {kDaSetVideo, {15, 15, 30}},       {kDaSetAudioDeviation, {10, 10, 30}}, {kDaSetAvRatio, {10, 10, 30}},
    {kDaSetSerialNumber, {30, 30, 30}}, {kDaSetDateCode, {30, 30, 30}},
};

// The cast matters where char is signed: 0x9F would otherwise read as -97 and never equal its
// command. The caller checks the index.
std::uint8_t daByte(QByteArrayView bytes, int index)
{
    return std::uint8_t(bytes[index]);
}

} // namespace

std::uint16_t Crc16Arc(QByteArrayView bytes)
{
    std::uint16_t crc = 0;
    for (char c : bytes) {
        std::uint8_t byte = std::uint8_t(c);
        for (int bit = 0; bit < 8; ++bit) {
            // Bits are taken lowest first, which is why the register shifts right and the
            // polynomial is the reflected 0xA001.
            if ((crc ^ byte) & 1)
                crc = std::uint16_t((crc >> 1) ^ 0xA001);
            else
                crc = std::uint16_t(crc >> 1);
            byte = std::uint8_t(byte >> 1);
        }
    }
    return crc;
}

QByteArray BuildSerialRequest(int address, std::uint8_t command, QByteArrayView data)
{
    QByteArray body;
    body.append(char(address & 0xFF));
    body.append(char((address >> 8) & 0xFF));
    body.append(char(command));
    body.append(data.data(), data.size());
    const std::uint16_t crc = Crc16Arc(body);
    QByteArray packet;
    packet.append(kDaDle).append(kDaStart).append(body).append(kDaDle).append(kDaEnd);
    packet.append(char(crc & 0xFF)).append(char(crc >> 8));
    return packet;
}

std::optional<DaReplyLayout> DaLayoutOf(std::uint8_t command)
{
    for (const DaReplyLayout &layout : kDaLayouts) {
        if (layout.command == command)
            return layout;
    }
    return std::nullopt;
}

std::optional<DaStepRule> DaSetRule(std::uint8_t command)
{
    for (const DaSetRuleRow &row : kDaSetRules) {
        if (row.command == command)
            return row.rule;
    }
    return std::nullopt;
}

DaReplyCheck CheckSerialReply(QByteArrayView reply, int address, std::uint8_t command, int *dataEnd)
{
    const std::optional<DaReplyLayout> layout = DaLayoutOf(command);
    // A command without a layout is judged like a set command, by its first two bytes alone.
    if (!layout || layout->acknowledged) {
        if (reply.size() < 2)
            return DaReplyCheck::Short;
        return reply[0] == kDaDle && reply[1] == kDaAck ? DaReplyCheck::Ok : DaReplyCheck::NotAck;
    }
    DaReplyCheck worst = DaReplyCheck::Short;
    for (int end : layout->dataEnds) {
        // The end pair and the CRC take four bytes after index end. For status, end is 14, so 19
        // bytes are needed; extra bytes are ignored.
        if (reply.size() < end + 5)
            continue; // this frame did not arrive whole
        if (reply[0] != kDaDle || reply[1] != kDaStart || reply[end + 1] != kDaDle || reply[end + 2] != kDaEnd) {
            worst = DaReplyCheck::BadFrame;
            continue;
        }
        const std::uint16_t crc = std::uint16_t(daByte(reply, end + 3) | (daByte(reply, end + 4) << 8));
        // Covers indexes 2 to end, which is end - 1 bytes: 13 for status.
        if (Crc16Arc(reply.sliced(2, end - 1)) != crc) {
            worst = DaReplyCheck::BadCrc;
            continue;
        }
        // Tested only after the CRC, so a damaged address is reported as BadCrc.
        if (daByte(reply, 2) != (address & 0xFF) || daByte(reply, 3) != ((address >> 8) & 0xFF))
            return DaReplyCheck::OtherAddress;
        if (daByte(reply, 4) != command)
            return DaReplyCheck::OtherCommand;
        if (dataEnd)
            *dataEnd = end;
        return DaReplyCheck::Ok;
    }
    return worst;
}

} // namespace orvik::panels
