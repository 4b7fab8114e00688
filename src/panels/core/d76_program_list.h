#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The DVB-S2 modulator's program lists under BISS: the device parses its input and keeps an input
// list (command 0x31) and an output list (0x32). Each program is read in three parts, one request
// each: 'G' 0x76 <command> <index> <part>. Replies echo the five request bytes; numbers are
// little-endian.
//   part 1: 5 count, 6 program number (2), 8 PMT PID (2), 10 PCR PID (2), 12 service type,
//           13 selected flag
//   part 2: 6 name (33, NUL-padded), 266 provider (255, NUL-padded)
//   part 3: 6 stream count, 10 streams of 4 bytes (type, unused, PID (2))

namespace orvik::panels {

inline constexpr int kD76InputList = 0x31;
inline constexpr int kD76OutputList = 0x32;
inline constexpr int kD76MaxPrograms = 128;
inline constexpr int kD76MaxStreams = 32;

struct ModulatorProgramRecord
{
    std::uint16_t programNumber = 0;
    bool selected = false;
    std::uint16_t pmtPid = 0;
    std::uint16_t pcrPid = 0;
    std::uint8_t serviceType = 0;
    QByteArray name;     // the 33-byte field as read
    QByteArray provider; // the 255-byte field as read
    int streamCount = 0;
    std::array<std::uint8_t, kD76MaxStreams> streamTypes{};
    std::array<std::uint16_t, kD76MaxStreams> streamPids{};

    bool operator==(const ModulatorProgramRecord &) const = default;
};

// One exchange: the reply to the request, or nothing when none came.
using ModulatorProgramExchange = std::function<std::optional<QByteArray>(const QByteArray &request)>;

// The request of one part of one program.
QByteArray ModulatorProgramRequest(int command, int index, int part);

// Reads a list program by program. The count comes from the first program's part-1 reply (0: the
// list is empty). Reading stops, keeping the programs read whole, at the first reply that does not
// begin with its request or is too short for what is taken from it. At most 128 programs, 32
// streams each. `whole`, when given, tells whether every program the count announced was read (never
// for a count above 128).
std::vector<ModulatorProgramRecord> ReadModulatorProgramList(int command, const ModulatorProgramExchange &exchange,
                                                             bool *whole = nullptr);

// The node text (the name trimmed) and the detail lines under it.
QString ModulatorProgramTitle(const ModulatorProgramRecord &record);
QStringList ModulatorProgramDetails(const ModulatorProgramRecord &record);

} // namespace orvik::panels
