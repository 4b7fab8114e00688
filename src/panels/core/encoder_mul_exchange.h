#pragma once

#include "toolbox/psi/prg_info.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

// The program-selection commands of the four-channel H.264 encoders (types 0x66 and 0x87, the
// type byte their only difference): program tables of the input and output channels, the
// program on/off table, the channel-changed notice and the program record. The 4-in-1 encoder of
// type 0x57 speaks the same requests with command bytes of its own (kFourInOneMulCommands).

namespace orvik::panels {

// The command bytes of the program-selection requests; the defaults are the four-channel encoders'.
struct EncoderMulCommands
{
    std::uint8_t inputTable = 0x56;  // 'G' t input ch
    std::uint8_t outputTable = 0x58; // 'G' t output ch 0x00, and the notice 'G' t output ch 0x01
    std::uint8_t onOffRead = 0x51;
    std::uint8_t onOffWrite = 0x52;
    std::uint8_t record = 0x57;
};
inline constexpr EncoderMulCommands kFourInOneMulCommands{0x06, 0x08, 0x01, 0x02, 0x07};

inline constexpr int kEncoderMulChannels = 5;
inline constexpr int kEncoderMulProgramsPerChannel = 32;
inline constexpr int kEncoderMulNotifyTimeoutMs = 9000;
inline constexpr int kEncoderMulOnOffReadTimeoutMs = 500;
inline constexpr int kEncoderMulOnOffWriteTimeoutMs = 9000;
// The on/off table follows 9 header bytes in both directions.
inline constexpr int kEncoderMulOnOffHeader = 9;
inline constexpr int kEncoderMulOnOffReplyCapacity = 2048;

// The command bytes named are the defaults.
QByteArray EncoderMulNotifyRequest(std::uint8_t type, std::uint8_t ch,
                                   const EncoderMulCommands &commands = {}); // 'G' t 0x58 ch 0x01
QByteArray EncoderMulInputTableRequest(std::uint8_t type, std::uint8_t ch,
                                       const EncoderMulCommands &commands = {}); // 'G' t 0x56 ch
QByteArray EncoderMulOutputTableRequest(std::uint8_t type, std::uint8_t ch,
                                        const EncoderMulCommands &commands = {}); // 'G' t 0x58 ch 0x00
QByteArray EncoderMulOnOffReadRequest(std::uint8_t type,
                                      const EncoderMulCommands &commands = {}); // 'G' t 0x51 0x02 0x00
// 'G' t 0x52 0x02 0x00 0x01 0x00 0xA0 0x00 and the whole table.
QByteArray EncoderMulOnOffWriteRequest(std::uint8_t type, QByteArrayView table, const EncoderMulCommands &commands = {});
// 'G' t 0x57, the channel's low byte, the entry length + 2 (big-endian), 0, the index + 1 (low
// byte), the program's information entry and four 0xFF bytes.
QByteArray EncoderMulRecordRequest(std::uint8_t type, const TPrgInfo &program, const EncoderMulCommands &commands = {});

// The table of an on/off reply: the bytes after its 9-byte header, when the reply begins with the
// request's 'G', type and command bytes and carries at least one table byte.
std::optional<QByteArray> EncoderMulOnOffTable(QByteArrayView reply, std::uint8_t type,
                                               const EncoderMulCommands &commands = {});

// Whether a reply answers the request: it begins with the request's first `prefix` bytes.
bool EncoderReplyAnswers(QByteArrayView reply, QByteArrayView request, int prefix = 3);

// One exchange with the device; the reply (empty when none came, at most `capacity` bytes).
QByteArray EncoderExchange(const QString &ip, int port, const QByteArray &request, int capacity, int timeoutMs);

// The program-table time-out typed in seconds: 0 and more than 600 seconds become 60; text that is
// not a whole number gives nothing.
std::optional<int> EncoderTableTimeoutMs(const QString &secondsText);

} // namespace orvik::panels
