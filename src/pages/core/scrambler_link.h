#pragma once

#include "panels/core/ac_table.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <atomic>
#include <cstdint>
#include <optional>

// The stand-alone scrambler's link status ('G' 0x40 0x07: input rate count and link-fault flags)
// and its access-criteria table, read as pages ('G' 0x40 0x05) and written as pages of 1000 data
// bytes ('G' 0x40 0x06, byte 4 the page index, byte 5 the page count).

namespace orvik::pages {

inline constexpr std::uint8_t kScramblerLinkStatus = 0x07;
inline constexpr std::uint8_t kScramblerReadAcTable = 0x05;
inline constexpr std::uint8_t kScramblerWriteAcTable = 0x06;
inline constexpr int kScramblerLinkTimeoutMs = 500;
inline constexpr int kScramblerLinkPeriodMs = 1000;
inline constexpr int kScramblerAcPageTimeoutMs = 100;
inline constexpr int kScramblerAcPageData = 1000;
inline constexpr int kScramblerAcPageSize = 1006;
// The most pages a table has (the console sends at most this many); a page count from the device
// above it is taken as this many, which bounds the read's wait.
inline constexpr int kScramblerAcMaxPages = 8;
// At most 8 pages go out; what the device sends past this much page data is dropped.
inline constexpr int kScramblerAcTableLimit = 8000;

struct ScramblerLinkStatus
{
    std::uint16_t count = 0; // input rate count
    std::uint8_t faults = 0; // a set bit marks a failed link
};

// One exchange, 500 ms (a worker that set a receive cancel flag ends it at once when the flag turns on).
std::optional<ScramblerLinkStatus> ReadScramblerLinkStatus(const QString &ip, int port);

// The input rate in kbit/s a count stands for: ((count x 1504) >> 10) x 125 / 128.
std::uint32_t ScramblerInputKbits(std::uint16_t count);
// The root text of the program tree: "ASI IN (1.433 Mbps)".
QString ScramblerInputRateText(std::uint32_t kbits);

// The fault bits of a channel (0..3) in the flags.
struct ScramblerLinkFaults
{
    bool emmg = false;
    bool ecmg = false;
};
ScramblerLinkFaults ScramblerChannelLinkFaults(std::uint8_t faults, int channel);

// ---- AC table ------------------------------------------------------------------------------------

enum class ScramblerAcReadResult {
    NoReply,     // nothing came: the table is left alone
    Empty,       // a 6-byte first page: the device holds no entries
    MissingPage, // a page after the first did not come, or came without data before the last one:
                 // nothing is taken
    Read,
};
struct ScramblerAcTableRead
{
    ScramblerAcReadResult result = ScramblerAcReadResult::NoReply;
    QList<AcTableEntry> entries;
};

// The entries of the page data: the first is always taken; the read stops when the data is used
// up, an entry does not fit, or the next entry's index length is 0 or its number is not the
// previous one plus 1.
QList<AcTableEntry> DecodeScramblerAcEntries(QByteArrayView data);
ScramblerAcTableRead ReadScramblerAcTable(const QString &ip, int port);

// The 1006-byte pages of a packed table: 'G' 0x40 0x06 0 k N and 1000 data bytes. A 0 byte follows
// the last entry (a device reading its table back stops there instead of taking the 0xFF fill for a
// further entry), then 0xFF. N = size / 1000 + 1 counts the entries only, so an empty table is one
// page of 0xFF and a table of exactly 1000 bytes ends its second page with the 0 byte.
QList<QByteArray> ScramblerAcTablePages(const QByteArray &packed);
// The packed table of the list's rows (refused with a message when a row does not fit its length
// bytes or the table does not fit 8 pages).
AcTableStreamBuild PackScramblerAcTable(const QList<AcTableRow> &rows);
// Sends the pages in order through one socket; no reply is awaited. The write stops at the first
// page that cannot leave and is told once, naming `page`; false then.
bool SendScramblerAcPages(const QString &ip, int port, const QList<QByteArray> &pages,
                          const QString &page = QStringLiteral("AC Table"));

} // namespace orvik::pages
