#pragma once

// The NIT of the multiplexer pages: a list of cable transport streams kept as row texts, the list
// file that stores them, and the one NIT section built from them, cut into transport-stream
// packets on PID 0x0010 and sent to the device in one datagram. The pages differ only in what
// MuxNitVariant holds and in the private descriptor one of them may add.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvik::pages {

// The packets one datagram carries: five whole packets (a sixth would be cut).
inline constexpr int kMuxNitPacketArea = 1024;
inline constexpr int kMuxNitMaxPackets = kMuxNitPacketArea / 188;
inline constexpr int kMuxNitDatagramBytes = 2048;
inline constexpr int kMuxNitTimeoutMs = 10000;
inline constexpr int kMuxNitEntryBytes = 19;

// Where the pages differ.
struct MuxNitVariant {
    QByteArray datagramHead; // the datagram's first bytes; a reply beginning with them is success
    int listFileSize;        // the list file's exact length
    int listLengthOffset;    // the length byte; the rows follow it
    int listRowsEnd;         // the rows and their end mark stay before this offset
};
// The two-output multiplexer: 'G' 0x04, a 4107-byte list file with the length byte at 11.
MuxNitVariant Mux2NitVariant();

// One row of the list as shown: the TS id and the sub-items original network id, frequency (MHz),
// symbol rate (Msymbol/s) and mode ("QPSK", "16QAM" .. "256QAM"); the mode may be missing.
struct MuxNitRow {
    QString tsId;
    QStringList items;
    bool operator==(const MuxNitRow &) const = default;
};

// The texts of the five cable modes and the one satellite mode, in the dialog's order.
const QStringList &MuxNitModeTexts();

struct MuxNitEntry {
    std::uint16_t tsId = 0;
    std::uint16_t originalNetworkId = 0;
    std::array<std::uint8_t, 4> frequency{};  // 8 BCD digits, MHz with four decimals
    std::uint8_t modulation = 0;              // 1..5
    std::array<std::uint8_t, 4> symbolRate{}; // 7 BCD digits, Msymbol/s with four decimals, FEC inner 0
};

// The BCD fields, digit by digit from the text (digits past the fourth decimal are dropped).
// ConversionError for a text that is not a number, or a value the digits cannot hold.
std::array<std::uint8_t, 4> MuxNitFrequencyBcd(const QString &mhz);
std::array<std::uint8_t, 4> MuxNitSymbolRateBcd(const QString &msymbols);
// 1 (16QAM) .. 5 (256QAM); nothing for "QPSK" or any other text.
std::optional<std::uint8_t> MuxNitModulation(const QString &mode);
// The entry of a row: ConversionError for a number text that does not convert or does not fit
// 16 bits; nothing when the mode is not a cable mode.
std::optional<MuxNitEntry> MuxNitEntryFromRow(const MuxNitRow &row);

struct MuxNitTable {
    std::uint16_t networkId = 0;
    QByteArray networkName;
    struct Private {
        std::uint8_t tag = 0;
        QByteArray data;
    };
    std::optional<Private> privateDescriptor;
    std::vector<MuxNitEntry> entries;
};

// The section from table_id to the CRC, version `version` (0..31). Nothing when a field does not
// fit (a name or private descriptor past 255 bytes, a section past 1021 bytes of length).
std::optional<QByteArray> BuildMuxNitSection(const MuxNitTable &table, int version);
// The pointer field and the section cut into 188-byte packets on PID 0x0010, 0xFF after the end.
QByteArray MuxNitPackets(const QByteArray &section);
// The 2048-byte datagram: the head, the packet area (0xFF where the packets end), zero filler.
// Nothing when the packets do not fit the packet area.
std::optional<QByteArray> MuxNitDatagram(const MuxNitVariant &variant, const QByteArray &packets);
// Sends the datagram on a socket of its own; true when the reply begins with the variant's head.
bool SendMuxNitDatagram(const QString &ip, int port, const MuxNitVariant &variant, const QByteArray &datagram,
                        int timeoutMs = kMuxNitTimeoutMs);

// The list file: the rows (TS id, 'd', each sub-item ended by CR LF, 'd') from the byte after the
// length byte, then the end mark 'r'. `carried` supplies the bytes before the length byte (zeros
// when it is shorter). Nothing when the rows do not fit.
std::optional<QByteArray> WriteMuxNitListFile(const MuxNitVariant &variant, const std::vector<MuxNitRow> &rows,
                                              const QByteArray &carried = QByteArray());
// The rows of a file image of the variant's length, parsed by their structure up to the end mark.
// Nothing when the image has another length or a row does not parse.
std::optional<std::vector<MuxNitRow>> ReadMuxNitListFile(const MuxNitVariant &variant, const QByteArray &image);

} // namespace orvik::pages
