#pragma once

#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>

#include <array>
#include <cstdint>
#include <optional>

// The ISDB-T remultiplexer (device type 0x89): two ISDB-T outputs ("Out1", "Out2") in up to three
// hierarchical layers. Every multi-byte number of its 'G' command set is little-endian. Bytes that
// no row declares are carried: they go back to the device as the last read gave them.

namespace orvik::panels {

inline constexpr int kD89DeviceType = 0x89;
inline constexpr int kD89Outputs = 2;

inline constexpr int kD89OutParamsSize = 64;   // one output's transmission parameters
inline constexpr int kD89LayerParamsOffset = 12; // layers A, B, C: 4 bytes each from here
inline constexpr int kD89CommonParamsSize = 4;
inline constexpr int kD89TsIdsSize = 8;
inline constexpr int kD89SiLayersSize = 8;
inline constexpr int kD89PmtCount = 40;        // one layer byte per PMT: 0 none, 1 A, 2 B, 3 C
inline constexpr int kD89SfnCommonSize = 8;
inline constexpr int kD89SfnSiteSize = 12;
inline constexpr int kD89MaxSfnSites = 32;
inline constexpr int kD89TotTimeSize = 8;
inline constexpr int kD89PassEntrySize = 8;
inline constexpr int kD89MaxPassEntries = 2340;

// Output parameters (0x30 read, 0x31 write): mode, guard interval, partial reception and the
// twelve layer lists (segments, modulation, code rate, interleave of layers A, B, C). The
// interleave lists hold the code 0..3, whose shown length depends on the mode (D89InterleaveTable).
extern const TBlockLayout kD89OutParamsLayout[kD89Outputs];
// Reference clock and backup setting (0x32 / 0x33).
extern const TBlockLayout kD89CommonLayout;
// Transport stream id and original network id (hex edits) and bandwidth (0x09).
extern const TBlockLayout kD89TsIdsLayout[kD89Outputs];
// The layer of PAT, CAT, NIT, SDT, TOT and TDT (0x0C).
extern const TBlockLayout kD89SiLayersLayout[kD89Outputs];
// SFN enable (stored as 0 when enabled) and maximum delay, typed in ms, kept in 100 ns units.
extern const TBlockLayout kD89SfnCommonLayout[kD89Outputs];
// One SFN transmitter site: equipment id, static delay flag, time offset polarity, time offset.
extern const TBlockLayout kD89SfnSiteLayout[kD89Outputs];

// The interleave list of a transmission mode (1, 2, 3); empty for any other mode.
TextValueTable D89InterleaveTable(int mode);
// The segment list of layer 0 (A: 1..13), 1 (B: 0..12) or 2 (C: 0..11).
TextValueTable D89SegmentTable(int layer);

// SFN times are typed in milliseconds and held in units of 100 ns, finer digits cut off:
// "1" is 10000, "0.00015" is 1. Raises ConversionError for a text that is not a number or a
// value that does not fit 32 bits.
std::uint32_t D89MillisecondsToUnits(QStringView text);
QString D89UnitsToMilliseconds(std::uint32_t units);

// ---- Requests -------------------------------------------------------------------------------------

// The Parameters reads of a Get, in the order they are sent, with where each reply's block goes.
enum class D89Block { OutParams, Common, TsIds, SiLayers, PmtLayers };
struct TD89Read
{
    QByteArray request;
    D89Block block;
    int output; // 0 or 1; 0 for the common block
    int size;   // bytes of the block after the echo (PMT layers: from reply offset 4)
};
const std::array<TD89Read, 9> &D89ParameterReads();
// The header of the Set of a block of one output ('G' 0x89 0x31 out, 0x33, 0x09 out 01, 0x0C 01 out,
// 0x35 out).
QByteArray D89SetHeader(D89Block block, int output);

// SFN: the common record and site requests of one output.
QByteArray D89SfnCommonRequest(int output);
QByteArray D89SfnSiteRequest(int output, int index);
QByteArray D89SfnCommonWrite(int output, const QByteArray &common);
QByteArray D89SfnSiteWrite(int output, int index, const QByteArray &site);

// One output's SFN data: the common record and up to 32 sites.
struct TD89SfnOutput
{
    QByteArray common = QByteArray(kD89SfnCommonSize, '\0');
    int count = 0;
    std::array<QByteArray, kD89MaxSfnSites> sites{};
    TD89SfnOutput() { sites.fill(QByteArray(kD89SfnSiteSize, '\0')); }
};
// Site replies: the device's site count (u16 at offset 9) and the site record at offset 13.
struct TD89SfnSiteReply
{
    int deviceCount = 0;
    QByteArray site;
};
std::optional<TD89SfnSiteReply> ParseD89SfnSiteReply(const QByteArray &reply);

// ---- TOT/TDT time ---------------------------------------------------------------------------------

// Second, minute, hour, day, (0), month, year - 2000, (0). Years 2000..2255.
QByteArray EncodeD89TotTime(const QDateTime &time);
// Nothing when the bytes do not make a real date and time.
std::optional<QDateTime> DecodeD89TotTime(const QByteArray &bytes);

// ---- Pass-through entries -------------------------------------------------------------------------

struct TD89PassEntry
{
    int inputChannel = 1; // 1..12
    int layer = 1;        // 1 A, 2 B, 3 C
    int output = 0;       // 0 output "A", 1 output "B"
    int oldPid = 0;
    int newPid = 0;
    friend bool operator==(const TD89PassEntry &, const TD89PassEntry &) = default;
};
QByteArray EncodeD89PassEntry(const TD89PassEntry &entry);
// Nothing for fewer than 8 bytes or an input channel, layer or output out of range.
std::optional<TD89PassEntry> DecodeD89PassEntry(const QByteArray &bytes);
QByteArray D89PassReadRequest(std::uint32_t index);
QByteArray D89PassWriteRequest(std::uint32_t index, const TD89PassEntry &entry);

} // namespace orvik::panels
