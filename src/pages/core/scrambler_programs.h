#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

// The stand-alone scrambler's program list: the device parses its input anew ('G' 0x40 0x01) or
// hands out the list it already has ('G' 0x40 0x02). Both answers come as pages of up to 1006 bytes:
// a 6-byte header (byte 5 of the first page counts the pages, 0 = no programs) and data; the data of
// all pages, in arrival order, is one array of 46-byte program records.

namespace orvik::pages {

inline constexpr std::uint8_t kScramblerParsePrograms = 0x01;
inline constexpr std::uint8_t kScramblerListPrograms = 0x02;
inline constexpr int kScramblerProgramRecordSize = 46;
inline constexpr int kScramblerProgramPageSize = 1006;
inline constexpr int kScramblerProgramPageHeader = 6;
inline constexpr int kScramblerProgramDataLimit = 3000; // 65 records; data past it is dropped
inline constexpr int kScramblerListTimeoutMs = 500;     // per page of the list read
inline constexpr int kScramblerMaxStreams = 8;

struct ScramblerStream
{
    std::uint8_t type = 0;
    std::uint16_t pid = 0; // low 13 bits
    bool operator==(const ScramblerStream &) const = default;
};

struct ScramblerProgram
{
    std::uint16_t number = 0;
    std::uint16_t pmtPid = 0;
    std::uint16_t pcrPid = 0;
    std::vector<ScramblerStream> streams; // up to the first stream_type 0, at most 8
    QString name;                         // 15 characters at most, ended by a NUL
};

// The records of the page data (a remainder shorter than a record is ignored).
std::vector<ScramblerProgram> DecodeScramblerPrograms(const QByteArray &data);

// Sends 'G' 0x40 command and receives the pages, each within `pageTimeoutMs`. Nothing when a page
// is missing or the first page announces none.
std::optional<std::vector<ScramblerProgram>> ReadScramblerPrograms(const QString &ip, int port, std::uint8_t command,
                                                                   int pageTimeoutMs);

} // namespace orvik::pages
