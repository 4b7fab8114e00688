#pragma once

// Request layer and program model of the four-output multiplexer ('G' 'G' family): single
// parameter items and flags, the program lists of the eight input channels (in one or several
// datagrams), the selection table that routes a program to output A or B, the program record and
// the PID pass-through lists. Qt Core only; the frame shows the messages and owns the trees.

#include "toolbox/psi/prg_info.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvik::pages {

inline constexpr int kMux4Channels = 8;
inline constexpr int kMux4ListBufferSize = 65536;
inline constexpr int kMux4ListChunk = 1000;
inline constexpr int kMux4ListHeader = 8;
inline constexpr int kMux4ItemTimeoutMs = 200;
inline constexpr int kMux4SelectionReadTimeoutMs = 500;
inline constexpr int kMux4SelectionWriteTimeoutMs = 9000;
inline constexpr int kMux4PidPassTimeoutMs = 1200;
inline constexpr int kMux4PidPassMaxEntries = 64;

// Parameter items (the 16-bit item id).
enum class Mux4Item : std::uint16_t {
    OutputRateA = 1,
    OutputRateB = 2,
    StreamIdA = 3,
    StreamIdB = 4,
    NitInsertA = 9,
    NitInsertB = 10,
    SdtInsertA = 11,
    SdtInsertB = 12,
    TableInterval = 13,
    OrgNetIdA = 14,
    OrgNetIdB = 15,
};

// Routing byte of a program: 0 not multiplexed, 1 output A, 2 output B (3 both, reported only).
enum Mux4Route : std::uint8_t { kMux4RouteNone = 0, kMux4RouteA = 1, kMux4RouteB = 2 };

// ---- Items and flags ------------------------------------------------------------------------------

// 47 47 01 item: the 32-bit value at reply bytes 9..12; nothing when no reply carried it.
std::optional<std::int32_t> GetMux4Item(const QString &ip, int port, Mux4Item item);
// 47 47 02 item 01 00 04 00 value 00 (14 bytes); no reply is awaited.
QByteArray Mux4SetItemDatagram(Mux4Item item, std::int32_t value);
void SetMux4Item(const QString &ip, int port, Mux4Item item, std::int32_t value);
// Reply byte 9 non-zero; nothing when no reply carried it.
std::optional<bool> GetMux4Flag(const QString &ip, int port, Mux4Item item);
// 47 47 02 item 01 00 01 00 on 00 (11 bytes); true when a reply came within 200 ms.
QByteArray Mux4SetFlagDatagram(Mux4Item item, bool on);
bool SetMux4Flag(const QString &ip, int port, Mux4Item item, bool on);

// ---- Program lists ----------------------------------------------------------------------------------

// Receives a list that comes as one datagram, or (first datagram's byte 6 = 1) as fragments that
// echo the request's header ('G', 'G' and the command), whose byte 9 is their index 1..K and byte 10
// the count K, each carrying up to 1000 bytes from byte 11 (a datagram of the unit that does not echo
// the header is another exchange's and is passed over; one that carries more is a cut list).
// The assembled list is the first datagram's bytes 0..7 followed by the fragments' data in index
// order, ending where fragment K's data end; it is whole only when every fragment 1..K has arrived
// and each before K carries its 1000 bytes. Nothing (noted as a cut reply) on a time-out, an
// incomplete list, a short fragment before the last or one past the 64 KiB buffer.
std::optional<QByteArray> ReadMux4List(const QString &ip, int port, QByteArrayView request, int timeoutMs);
// 47 47 03 c and 47 47 08 c apply.
std::optional<QByteArray> ReadMux4InputList(const QString &ip, int port, int channel, int timeoutMs);
std::optional<QByteArray> ReadMux4OutputList(const QString &ip, int port, int channel, int apply, int timeoutMs);

// The compact list (format 0): fills a fresh list with the whole entries the bytes hold (at most
// 128 programs, 32 streams, 32 name characters). Returns false when the bytes end inside an entry
// or before the announced count (the entries before stay), or the count announces more than 128.
bool ParseMux4CompactList(QByteArrayView bytes, TPrgInfoList &list);
// By list format: 0 compact, 2 tag-length-value (TakeWholePrgTable; its CA list is not kept), others
// leave the list empty. The list is always cleared first. True when the bytes held the whole list.
bool ParseMux4List(int format, QByteArrayView bytes, TPrgInfoList &list);
// A list read (nothing when no whole reply came) parsed apart and put into `kept` only when it held
// the whole list; false, with `kept` as it was, otherwise.
bool KeepWholeMux4List(int format, const std::optional<QByteArray> &bytes, TPrgInfoList &kept);

// ---- Selection table --------------------------------------------------------------------------------

// 47 47 01 06 00: the table of 256, 512 or 1024 bytes (8 blocks of 32, 64 or 128 programs).
std::optional<QByteArray> ReadMux4SelectionTable(const QString &ip, int port);
// 47 47 02 06 00 code 00 00 units and the table; nothing for a size other than 256, 512 or 1024.
std::optional<QByteArray> Mux4SelectionWriteDatagram(const QByteArray &table);
// Sends it and waits up to 9 s for the echo of 47 47 02. True only when the unit echoed it.
bool WriteMux4SelectionTable(const QString &ip, int port, const QByteArray &table);
// Sets the byte of program `index` (0-based) of channel 1..8; false when the table has no byte for
// it (the table is unchanged).
bool SetMux4Routing(QByteArray &table, int channel, int index, std::uint8_t route);

// ---- Program record ---------------------------------------------------------------------------------

// 47 47 07 channel, length (L + 2, big-endian), 00, index + 1, then the program information block
// (format 0 or 1 without, format 2 with the service type and provider). Nothing for other formats.
std::optional<QByteArray> Mux4ProgramRecord(int format, const TPrgInfo &record);

// "Program %1 %2" with the trimmed name and "-->A" / "-->B" for routes 1 / 2.
QString Mux4InputCaption(int index, const TPrgInfo &record, int route);

// ---- PID pass-through lists -------------------------------------------------------------------------

struct Mux4PidPass {
    std::uint8_t routing = 0; // 1 A, 2 B, 3 both
    std::uint16_t oldPid = 0;
    std::uint16_t newPid = 0;
    bool operator==(const Mux4PidPass &) const = default;
};

// One list per channel; channel c is entry c - 1.
struct Mux4PidPassTable {
    std::array<std::vector<Mux4PidPass>, kMux4Channels> channels;
    std::vector<Mux4PidPass> &channel(int c) { return channels[std::size_t(c - 1)]; }
    const std::vector<Mux4PidPass> &channel(int c) const { return channels[std::size_t(c - 1)]; }
    bool operator==(const Mux4PidPassTable &) const = default;
};

// 47 47 13 c for c = 1..8 on one socket. A channel whose reply does not come, or is shorter than
// its count says, keeps what the table held. Returns the number of channels read; `answered`
// (when given) gets eight entries: channel c - 1 true when it was read. Inside a job each channel is
// a step, and a Cancel asks no further channel (StepChannelRead).
int ReadMux4PidPassTable(const QString &ip, int port, Mux4PidPassTable &table,
                         std::vector<bool> *answered = nullptr);
// 47 47 12 c count entries for c = 1..8 on one socket (an empty channel as 5 bytes); no reply is
// awaited. Only the channels `only` marks (entry c - 1) are sent when it is given. A channel of
// more than 64 rows is refused whole: false and nothing sent. The write stops at the first list that
// cannot leave and is told once, naming `page`; true when every list left.
bool WriteMux4PidPassTable(const QString &ip, int port, const Mux4PidPassTable &table,
                           const std::vector<bool> &only = {}, const QString &page = QStringLiteral("PID Pass"));

// ---- Program model ----------------------------------------------------------------------------------

// The lists of one device as the frame last read them.
class Mux4Programs {
public:
    Mux4Programs() : m_input(kMux4Channels), m_output(kMux4Channels) {}

    void setDevice(const QString &ip, int port);
    QString ip() const { return m_ip; }
    int port() const { return m_port; }

    // The device's list format (status record bytes 8..11); 0 when the query fails.
    int queryFormat();
    int format() const { return m_format; }
    void setFormat(int format) { m_format = format; }

    TPrgInfoList &input(int channel) { return m_input[std::size_t(channel - 1)]; }
    TPrgInfoList &output(int channel) { return m_output[std::size_t(channel - 1)]; }

    // Reads and parses one channel's input or output list. Only a list that came whole replaces the
    // kept one (true); otherwise the kept list stays as it was (false).
    bool readInput(int channel, int timeoutMs);
    bool readOutput(int channel, int apply, int timeoutMs);

    // Reads the selection table, sets the program's byte and writes it back to `writePort`. False,
    // with nothing written, when the read fails or the table has no byte for the program, and false
    // when the unit did not echo the write.
    bool setRouting(int channel, int index, std::uint8_t route, int writePort);

    // Sends the program record (SendRecord). True only when the unit echoed it.
    bool sendRecord(const TPrgInfo &record);

private:
    QString m_ip;
    int m_port = 0;
    int m_format = 0;
    std::vector<TPrgInfoList> m_input;
    std::vector<TPrgInfoList> m_output;
};

} // namespace orvik::pages
