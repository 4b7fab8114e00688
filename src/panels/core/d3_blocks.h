#pragma once

#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The first-generation QAM modulator (device-tree type 3, family byte 'D'): its 22-byte parameter
// block (numbers little-endian; the block begins with the 'G' 'D' header, 0x04 in a Set), its
// 8192-entry PID filter flag table, its output-rate status and its 26-byte settings file (the magic
// 03 4D 41 51, then the block exactly as Set sends it).

namespace orvik::panels {

inline constexpr int kD3DeviceType = 3;
inline constexpr int kD3BlockSize = 22;
inline constexpr int kD3PidCount = 8192;
inline constexpr int kD3FileSize = 26;

// Bytes the rows do not cover: the header, NIT insertion (12, a radio pair), spectrum inversion
// (13, a radio pair) and byte 18, which goes back as the device last gave it.
inline constexpr int kD3NitInsertByte = 12;
inline constexpr int kD3SpectrumInvertByte = 13;

extern const TBlockLayout kD3Layout;

// The magic word that begins the settings file (0x51414D03 little-endian).
inline constexpr QByteArrayView kD3FileMagic{"\x03\x4D\x41\x51", 4};

// Requests and their time-outs.
inline constexpr int kD3GetTimeoutMs = 300;
inline constexpr int kD3SetTimeoutMs = 100;
inline constexpr int kD3StatusTimeoutMs = 200;
inline constexpr int kD3PidGetTimeoutMs = 3000;
inline constexpr int kD3PidSetTimeoutMs = 5000;
inline constexpr int kD3NitTimeoutMs = 9000;
inline constexpr int kD3OriginalSiTimeoutMs = 500;
inline constexpr int kD3FileSendTimeoutMs = 500;

QByteArray D3GetRequest();          // 'G' 'D' 0x03
QByteArray D3SetHeader();           // 'G' 'D' 0x04
QByteArray D3PidGetRequest();       // 'G' 'D' 0x05
QByteArray D3PidSetHeader();        // 'G' 'D' 0x06
QByteArray D3OriginalSiRequest();   // 'G' 'D' 0x01
QByteArray D3StatusRequest();       // 'G' 0x96

// A Get reply counts only when it carries the whole block and does not begin 0xFF 0xFF.
bool D3ReplyIsBlock(QByteArrayView reply);

// The three numeric edits of the parameters page and their checks, as typed: an empty string when
// the text passes, else the message that refuses it. Text that is not a number passes here (its
// conversion reports it).
enum class D3Edit { SymbolRate, RfAttenuation, Frequency };
QString D3CheckEditText(D3Edit edit, QStringView text);

// Output rate of a status reply (at least 4 bytes), in Mbps: w = bytes 2..3 little-endian,
// (((w x 1504) >> 10) x 125) >> 7 kbit/s. Nothing for a reply that is not a rate.
std::optional<double> D3StatusRateMbps(QByteArrayView reply);

// PID filter table: the PIDs flagged 1 in a Get PID reply (flags from byte 3), ascending; flags
// past the reply count as 0.
std::vector<int> D3FlaggedPids(QByteArrayView reply);
// 'G' 'D' 0x06 and the 8192 flags, 1 for exactly the given PIDs.
QByteArray D3PidFilterDatagram(std::span<const int> pids);
// The hexadecimal column of a PID: "0x" and upper-case digits, two at least (5 -> "0x05").
QString D3PidHexText(int pid);

// Settings file: the bytes written for a block Set would send.
QByteArray D3ConfigFileBytes(const QByteArray &block);
// What a file's bytes give: the block to send, or why not. A wrong magic is refused silently.
struct D3ConfigLoad
{
    bool ok = false;
    bool silent = false; // refused without a message (the magic is not ours)
    QByteArray block;
    QString message;
};
D3ConfigLoad D3ParseConfigFile(QByteArrayView file);

} // namespace orvik::panels
