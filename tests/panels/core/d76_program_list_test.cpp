/*
 * Drives the program list reader against a fake device held in memory. The reader sends one
 * request for each of a program's three parts, and the fake answers with the echoed request
 * followed by that part's fields. The tests compare the records, the request sequence and the
 * displayed text, then cover the ways a read can end: an empty list, silence, a full list or a bad
 * reply.
 */
#include "panels/core/d76_program_list.h"
#include "toolbox/texts/language.h"

#include <gtest/gtest.h>

#include <map>

using namespace orvik;
using namespace orvik::panels;

namespace {

// A device list: program i has number 0x100 + i, PMT 0x20 + i, name "Prog i", provider "Prov",
// and the streams given; `count` is what part 1 reports.
struct D76FakeList
{
    int count = 0;
    int programs = 0;
    int streams = 2;
    int streamType = 2;
    int silentFrom = -1; // the exchange number from which nothing answers
    std::vector<QByteArray> asked;

    std::optional<QByteArray> operator()(const QByteArray &request)
    {
        asked.push_back(request);
        // The request is recorded before this check, so silentFrom is the number of exchanges
        // answered. With 4, program 0 gets its three parts and program 1 only its first.
        if (silentFrom >= 0 && int(asked.size()) > silentFrom)
            return std::nullopt;
        // Byte 3 of a request is the program index and byte 4 the part wanted, counted from 1.
        const int index = quint8(request[3]);
        QByteArray reply = request;
        switch (request[4]) {
        // Part 1 is 14 bytes: the 5 echoed, the count at 5, then little-endian words for number at
        // 6 and PMT at 8. Byte 13 is the selected flag, set for odd programs.
        case 1:
            reply += QByteArray::fromHex("00 0000 0000 0000 00 00");
            reply[5] = char(count);
            reply[6] = char(index);
            reply[7] = 0x01;
            reply[8] = char(0x20 + index);
            reply[12] = 0x01;
            reply[13] = char(index % 2);
            break;
        // The name starts at offset 6 and the provider at 266. The name's leading blank is
        // deliberate: the title drops it, while the details text keeps it.
        case 2:
            reply += '\0';
            reply += QByteArray(QByteArrayLiteral(" Prog ") + QByteArray::number(index)).leftJustified(33, '\0');
            reply = reply.leftJustified(266, '\0') + QByteArray("Prov").leftJustified(255, '\0');
            break;
        // The stream count is at 6 and the streams start at 10, four bytes each: the type first
        // and the PID, 0x0100, in the last two, low byte first.
        default:
            reply += '\0';
            reply += char(streams);
            reply += QByteArray(3, '\0');
            for (int s = 0; s < std::min(streams, 40); ++s)
                reply += QByteArray("\0\0\x00\x01", 4);
            for (int s = 0; s < std::min(streams, 40); ++s)
                reply[10 + 4 * s] = char(streamType);
            break;
        }
        return reply;
    }
};

std::vector<ModulatorProgramRecord> d76Read(D76FakeList &device)
{
    return ReadModulatorProgramList(kD76InputList, [&](const QByteArray &r) { return device(r); });
}

} // namespace

TEST(D76ProgramListTest, ReadsProgramByProgramInThreeParts)
{
    D76FakeList device;
    device.count = 2;
    const auto list = d76Read(device);
    ASSERT_EQ(list.size(), 2u);
    // Two programs of three parts make six requests, so asked[4] is program 1, part 2.
    ASSERT_EQ(device.asked.size(), 6u);
    EXPECT_EQ(device.asked[4], ModulatorProgramRequest(0x31, 1, 2));
    EXPECT_EQ(list[1].programNumber, 0x101);
    EXPECT_EQ(list[1].pmtPid, 0x21);
    EXPECT_TRUE(list[1].selected);
    EXPECT_FALSE(list[0].selected);
    EXPECT_EQ(list[1].streamCount, 2);
    EXPECT_EQ(list[1].streamPids[1], 0x0100);
    EXPECT_EQ(ModulatorProgramTitle(list[1]), QStringLiteral("Prog 1"));

    SetLanguage(kLanguageEnglish);
    const QStringList lines = ModulatorProgramDetails(list[1]);
    EXPECT_EQ(lines.join(QLatin1Char('|')),
              QStringLiteral("Prg Num: 0x0101|Prg Name:  Prog 1|PMT PID: 0x0021|PCR PID: 0x0000|"
                             "service type: 0x0001|service provider: Prov|VideoPid 0x0100|VideoPid 0x0100"));
}

TEST(D76ProgramListTest, StopsWhereTheDeviceStops)
{
    struct Case {
        const char *name;
        int count, streams, silentFrom;
        std::size_t programs;
        int streamCount;
        bool whole;
    };
    const Case cases[] = {
        {"empty list", 0, 2, -1, 0, 0, true},
        {"silent device", 5, 2, 0, 0, 0, false},
        {"silent in the second program's name", 5, 2, 4, 1, 2, false},
        {"more streams than a record holds", 1, 40, -1, 1, 32, true},
        // 128 programs read of 200 announced is no whole list: a selection by index would miss the rest.
        {"more programs than a list holds", 200, 1, -1, 128, 1, false},
        {"as many programs as a list holds", 128, 1, -1, 128, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        D76FakeList device;
        device.count = c.count;
        device.streams = c.streams;
        device.silentFrom = c.silentFrom;
        // Starts as the opposite of the expected value, so a call that never sets it fails.
        bool whole = !c.whole;
        const auto list = ReadModulatorProgramList(kD76InputList, [&](const QByteArray &r) { return device(r); }, &whole);
        EXPECT_EQ(whole, c.whole);
        ASSERT_EQ(list.size(), c.programs);
        if (!list.empty()) {
            EXPECT_EQ(list[0].streamCount, c.streamCount);
        }
    }

    // A reply not beginning with its request, or too short, ends the list there.
    for (const QByteArray &bad : {QByteArray("\x47\x76\x31\x00\x02", 5) + QByteArray(9, '\x02'),
                                  QByteArray("\x47\x76\x31\x00\x01\x05", 6)}) {
        // The first reply is long enough but echoes part 2 where part 1 was asked; the second
        // echoes correctly but stops after the count.
        const auto list = ReadModulatorProgramList(
            kD76InputList, [&](const QByteArray &) -> std::optional<QByteArray> { return bad; });
        EXPECT_TRUE(list.empty());
    }

    // A stream type with no kind of its own shows its number.
    D76FakeList device;
    device.count = 1;
    device.streams = 1;
    device.streamType = 0x1B;
    const auto list = d76Read(device);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(ModulatorProgramDetails(list[0]).last(), QStringLiteral("type:0x1B 0x0100"));
}
