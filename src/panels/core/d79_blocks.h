#pragma once

// The two-output IP remultiplexers (device types 0x79 and 0x60): twelve input channels, two
// outputs A and B built from the programs routed to them. Both speak the same 'G' exchanges with
// their own type byte; what differs between them is one profile row. Parameter items travel
// little-endian; PIDs and lengths inside lists, tables and records travel big-endian.

#include "toolbox/psi/prg_info.h"
#include "toolbox/psi/prg_table_take.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"
#include "toolbox/transport/writes_in_turn.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace orvik::panels {

// What tells the two remultiplexers apart.
struct TIpMuxProfile
{
    std::uint8_t type;          // the type byte of every request
    bool routeTableCrc;         // the routing table goes back as 1536 bytes and its CRC-32
    bool fullProgramRecord;     // the program record carries the service type and provider (0xA5)
    int passChannels;           // input channels of the PID pass-through tables
    bool monitorRateBy128;      // the monitor's rate number is x 188 / 128 (else x 188) ...
    int monitorShownFactor;     // ... and is shown x this factor / 1000 Mbit/s
};

inline constexpr TIpMuxProfile kD79Profile{0x79, true, true, 12, false, 1};
inline constexpr TIpMuxProfile kM60Profile{0x60, false, false, 8, true, 8};

inline constexpr int kIpMuxChannels = 12;
inline constexpr int kIpMuxListHeader = 8;
inline constexpr int kD79RouteTableSize = 1536;
inline constexpr int kD79RouteRow = 128;
inline constexpr int kD79RouteBufferSize = 2048;
inline constexpr int kD79MaxPassEntries = 64;
inline constexpr int kD79MaxPid = 0x1FFF;

// Where the requests of a panel go: the IP and port the panel is bound to.
struct TIpMuxTarget
{
    QString ip;
    int port = 0;
};

// ---- Parameter items -----------------------------------------------------------------------------

enum class D79ItemStyle {
    Rate,  // read: 500 ms; write: sent without waiting, one byte 0 after the value
    Flag,  // read/write: 500 ms; a missing reply is a "Server Get/Set Fault"; write adds one byte 0
    IpOut, // read/write: 100 ms
    Plain, // read/write: 500 ms
};

// One parameter item: its number, value length, exchange style and the control that shows it. The
// field row (offset 0 in the value) converts numeric values; the 16-byte address texts and the
// 12-byte EIT mask have no row (width 0) and are handled by the panel.
struct TD79Item
{
    std::uint16_t item;
    int length;
    D79ItemStyle style;
    TFieldRow row;
};

// Items 0x01 to 0x16 (0x07 and 0x08, the NIT, are sent by the NIT page).
std::span<const TD79Item> D79Items();
// The item's row; nullptr for an unknown item.
const TD79Item *D79FindItem(std::uint16_t item);

// The read request 'G' type 0x01 item (LE) and the write datagram 'G' type 0x02 item, count 1,
// length and the value (a Rate or Flag value followed by one byte 0).
QByteArray D79ItemReadRequest(const TIpMuxProfile &profile, std::uint16_t item);
QByteArray D79ItemWriteDatagram(const TIpMuxProfile &profile, const TD79Item &item, QByteArrayView value);

// Reads an item. The value (item.length bytes from reply byte 9) only from a reply that echoes the
// request and carries the whole value; nothing otherwise.
std::optional<QByteArray> D79GetItem(const TIpMuxTarget &to, const TIpMuxProfile &profile, const TD79Item &item);
// Writes an item. True when the style waits for a reply and one came, or when the style does not
// wait and the datagram went out.
bool D79SetItem(const TIpMuxTarget &to, const TIpMuxProfile &profile, const TD79Item &item, QByteArrayView value);

// The rate reads of items 1 to 4: the 32-bit value, -1 (all bits set) without a usable reply.
std::int64_t D79GetRateItem(const TIpMuxTarget &to, const TIpMuxProfile &profile, std::uint16_t item);

// The NIT packets as item 0x0007 (output A) or 0x0008: one datagram, a reply awaited 500 ms.
QByteArray D79NitDatagram(const TIpMuxProfile &profile, std::uint16_t item, QByteArrayView packets);
void D79SendNit(const TIpMuxTarget &to, const TIpMuxProfile &profile, std::uint16_t item, QByteArrayView packets);

// ---- Program lists ---------------------------------------------------------------------------------

// Input list (command 0x03) or output list (0x08 with the flag: 1 after a routing change). The reply
// (fragments joined) is taken into `list` only whole (TakeWholePrgTable): nothing when no reply (or
// not every fragment) came, else the table's fault; `list` changes only with PrgTableFault::None.
std::optional<PrgTableFault> D79ReadOutputList(const TIpMuxTarget &to, const TIpMuxProfile &profile, int channel,
                                               TPrgInfoList &list, int flag, int timeoutMs);
// The two halves of a list's read: the joined reply of a whole list (nothing when no reply, or not
// every fragment, came), safe on a job's worker; and its taking into `list`, as above.
std::optional<QByteArray> D79FetchInputList(const TIpMuxTarget &to, const TIpMuxProfile &profile, int channel,
                                            int timeoutMs);
std::optional<QByteArray> D79FetchOutputList(const TIpMuxTarget &to, const TIpMuxProfile &profile, int channel,
                                             int flag, int timeoutMs);
std::optional<PrgTableFault> D79TakeList(const std::optional<QByteArray> &reply, TPrgInfoList &list);

// ---- Routing table -----------------------------------------------------------------------------------

// Reads the table (two datagrams, 10000 ms). The joined bytes from offset 9 of both; nothing when a
// datagram is missing or shorter than 10 bytes, or the joined bytes exceed 2048.
std::optional<QByteArray> D79ReadRouteTable(const TIpMuxTarget &to, const TIpMuxProfile &profile,
                                            int timeoutMs = 10000);
// Whether a table read is usable for a routing change of (channel, index).
bool D79RouteTableUsable(const TIpMuxProfile &profile, const QByteArray &table, int channel, int index);
// The two write datagrams: 0x79 sends the first 1536 bytes and their CRC-32 (most significant byte
// first) at the end of the second; 0x60 sends the table as read without a CRC.
std::array<QByteArray, 2> D79RouteTableDatagrams(const TIpMuxProfile &profile, const QByteArray &table);
// Both halves on one socket, in turn; the unit answers neither, so each counts once it left and the
// second never goes without the first.
TWritesInTurn D79WriteRouteTable(const TIpMuxTarget &to, const TIpMuxProfile &profile, const QByteArray &table);

// ---- Program record -----------------------------------------------------------------------------------

QByteArray D79ProgramRecordDatagram(const TIpMuxProfile &profile, const TPrgInfo &program);
void D79WritePrgRecord(const TIpMuxTarget &to, const TIpMuxProfile &profile, const TPrgInfo &program);

// ---- PID pass-through --------------------------------------------------------------------------------

struct TD79PassEntry
{
    std::uint8_t output = 0; // 1 A, 2 B, 3 both
    std::uint16_t inputPid = 0;
    std::uint16_t outputPid = 0;
    bool operator==(const TD79PassEntry &) const = default;
};

// Per input channel (1 to 12; index 0 unused) its entries, at most 64.
struct TD79PassTables
{
    std::array<QList<TD79PassEntry>, kIpMuxChannels + 1> channels{};
    bool operator==(const TD79PassTables &) const = default;
};

// One row of the PID pass list.
struct TPassThroughRow
{
    std::uint8_t inputChannel = 0;
    std::uint8_t output = 0;
    std::uint16_t inputPid = 0;
    std::uint16_t outputPid = 0;
    bool operator==(const TPassThroughRow &) const = default;
};

// Reads the channels of the profile on one socket, in order, and stops at the first channel whose
// reply is missing or unusable (shorter than its count, more than 64 entries): that channel is
// returned and its slot and the later ones stay as they were. 0 when every channel answered.
int D79ReadPassTables(const TIpMuxTarget &to, const TIpMuxProfile &profile, TD79PassTables &tables);
// The write datagram of one channel: 'G' type 0x12 channel count, then 5 bytes an entry.
QByteArray D79PassChannelDatagram(const TIpMuxProfile &profile, int channel, const QList<TD79PassEntry> &entries);
// Channel by channel on one socket, in turn; the unit answers none, so each counts once it left and
// the write stops at the first that cannot leave.
TWritesInTurn D79WritePassTables(const TIpMuxTarget &to, const TIpMuxProfile &profile, const TD79PassTables &tables);

// ---- PID remapping -----------------------------------------------------------------------------------

// The remapping byte (1 remap, 0 not) from a reply of at least 5 bytes; nothing otherwise.
std::optional<std::uint8_t> D79GetPidRemap(const TIpMuxTarget &to, const TIpMuxProfile &profile);
void D79SetPidRemap(const TIpMuxTarget &to, const TIpMuxProfile &profile, bool remap);

// ---- Network parameters (bound IP and port) ----------------------------------------------------------

inline constexpr int kD79NetBlockSize = 20;
extern const TBlockLayout kD79NetLayout;
// 'G' 0x79 0x14 reads the block (the reply echoes the request); 'G' 0x79 0x15 + block writes it,
// its reply not examined.
TBlockRequests D79NetRequests();

// ---- Monitor -----------------------------------------------------------------------------------------

struct TD79Monitor
{
    int programsA = 0;
    int programsB = 0;
    std::int64_t rateA = 0; // kbit/s (0x79) or the 0x60's own units
    std::int64_t rateB = 0;
    bool ok = false;
};

// 'G' 0x10 0x00 0x00 (no type byte), 200 ms. All zeros without a reply of 8 bytes or more.
TD79Monitor D79QueryMonitor(const TIpMuxTarget &to, const TIpMuxProfile &profile);
TD79Monitor D79DecodeMonitor(const TIpMuxProfile &profile, QByteArrayView reply);

} // namespace orvik::panels
