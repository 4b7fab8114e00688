/*
 * Checks the writers and readers of the program table in its tag forms, the reader of the
 * first-generation table, and the stored images of a program, a list and a CA list. Writers append
 * to a buffer and return the number of bytes added; readers fill the caller's list and tell
 * whether the reply was whole, with the programs read before a cut left in place. Golden cases pin
 * the bytes, and round trips build a reply with the writers, read it back and compare the records.
 */
#include "toolbox/psi/prg_tlv.h"

#include "toolbox/psi/hex_bytes.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvik {
namespace {

using test::hexBytes;
using test::sameBytes;

// A program with two streams whose PIDs follow from its number: 2 gives PMT 0x102, PCR 0x202 and
// streams 0x302 and 0x402. Channel and index stay at their defaults because a reader sets them
// from the channel and the entry's position. An ecmCount above 0 is what makes reply8 add a CA
// list.
TPrgInfo program(quint16 number, const char *name, bool scrambled = false)
{
    TPrgInfo p;
    p.routing = 3;
    p.scrambled = scrambled ? 1 : 0;
    p.pmtPid = quint16(0x100 + number);
    p.programNumber = number;
    p.pcrPid = quint16(0x200 + number);
    p.esCount = 2;
    p.esTypes[0] = 0x02;
    p.esPids[0] = quint16(0x300 + number);
    p.esTypes[1] = 0x04;
    p.esPids[1] = quint16(0x400 + number);
    p.setName(name);
    p.serviceType = 1;
    p.setProvider("X");
    if (scrambled) {
        p.ecmCount = 2;
        p.ecmPids[0] = 0x1F00;
        p.ecmPids[1] = 0x1F01;
    }
    return p;
}

TCaList caPairs(std::initializer_list<std::pair<quint16, quint16>> pairs)
{
    TCaList l;
    for (auto [id, pid] : pairs) {
        l.caSystemId[l.count] = id;
        l.emmPid[l.count] = pid;
        ++l.count;
    }
    return l;
}

// A reply with the 8-byte header, full entries and, when a program is scrambled, the CA list.
QByteArray reply8(quint8 channel, const std::vector<TPrgInfo> &programs, const TCaList &ca)
{
    QByteArray r = hexBytes("47 4A 05");
    r.append(char(channel));
    r.append(3, char(0));
    r.append(char(programs.size()));
    bool ecm = false;
    for (const TPrgInfo &p : programs) {
        WritePrgTlvFull(p, r);
        ecm = ecm || p.ecmCount > 0;
    }
    if (ecm)
        WriteCaListTlv(ca, r);
    return r;
}

TEST(PrgTlvWriters, GoldenEntries)
{
    TPrgInfo p;
    p.routing = 3;
    p.pmtPid = 0x0100;
    p.programNumber = 0x10001; // only the low 16 bits go out
    p.pcrPid = 0x0101;
    p.esCount = 2;
    p.esTypes[0] = 0x02;
    p.esPids[0] = 0x0101;
    p.esTypes[1] = 0x04;
    p.esPids[1] = 0x0102;
    p.setName("CCTV");
    p.serviceType = 1;
    p.setProvider("X");

    // 0xA0 and a two-byte length, 0x1B = 27, which leaves out these three bytes; then routing,
    // scrambled flag, PMT PID, program number and PCR PID. 0xA1 holds 3 bytes per stream, type and
    // PID, and 0xA2 the name without a terminator.
    const QByteArray head = hexBytes("A0 00 1B 03 00 01 00 00 01 01 01 A1 06 02 01 01 04 01 02 A2 04 43 43 54 56");
    QByteArray full;
    EXPECT_EQ(WritePrgTlvFull(p, full), 30);
    EXPECT_TRUE(sameBytes(full, head + hexBytes("A5 03 01 01 58")));

    // No ECM PIDs: WritePrgTlvEcm writes no 0xA3 item.
    QByteArray ecm;
    EXPECT_EQ(WritePrgTlvEcm(p, ecm), 25);
    QByteArray expected = head;
    // Without the 5-byte 0xA5 item the entry has 25 bytes, so its length is 25 - 3 = 22 = 0x16.
    // The 4 bytes of the 0xA3 item raise it to 0x1A below.
    expected[2] = 0x16;
    EXPECT_TRUE(sameBytes(ecm, expected));

    p.ecmCount = 1;
    p.ecmPids[0] = 0x1FFE;
    QByteArray withEcm;
    EXPECT_EQ(WritePrgTlvEcm(p, withEcm), 29);
    expected[2] = 0x1A;
    EXPECT_TRUE(sameBytes(withEcm, expected + hexBytes("A3 02 1F FE")));

    QByteArray ca;
    EXPECT_EQ(WriteCaListTlv(caPairs({{0x0B00, 0x0101}, {0x0100, 0x1FF0}}), ca), 10);
    EXPECT_TRUE(sameBytes(ca, hexBytes("A4 08 0B 00 01 01 01 00 1F F0")));
}

TEST(PrgTlvWriters, TextsAndCountsAreHeldToTheirItems)
{
    TPrgInfo p = program(1, "N");
    p.esCount = 200;                   // a corrupt record: no more than 32 streams go out
    p.provider.fill('p');              // no terminator: 253 characters go out
    p.provider[TPrgInfo::kProviderRoom - 1] = 0;
    QByteArray out;
    const int n = WritePrgTlvFull(p, out);
    ASSERT_EQ(n, out.size());
    // 32 streams of 3 bytes each.
    EXPECT_EQ(quint8(out[12]), 96);
    // The 0xA5 tag follows 13 bytes up to the first stream, 96 stream bytes, the 0xA2 tag and
    // length and a one-letter name: offset 112. Its length byte holds at most 255, and service
    // type and provider length take 2 of that, which leaves 253 characters.
    const qsizetype a5 = 13 + 96 + 2 + 1;
    EXPECT_EQ(quint8(out[a5]), 0xA5);
    EXPECT_EQ(quint8(out[a5 + 1]), 255);
    EXPECT_EQ(quint8(out[a5 + 3]), 253);
    EXPECT_EQ(n, a5 + 4 + 253);

    // 64 pairs do not fit the one-byte item length.
    TCaList big;
    big.count = 64;
    QByteArray ca;
    EXPECT_EQ(WriteCaListTlv(big, ca), -1);
    EXPECT_TRUE(ca.isEmpty());
}

TEST(PrgTlvReaders, RoundTripEveryHeaderForm)
{
    const std::vector<TPrgInfo> programs = {program(1, "One", true), program(2, "Two"),
                                            program(3, "Three", true)};
    const TCaList ca = caPairs({{0x0B00, 0x0101}, {0x0604, 0x0102}});
    const QByteArray bytes = reply8(7, programs, ca);

    // The three header forms must give the same records apart from the channel. Channel and index
    // are not in the entries, so they are added to the expected copy. A failed ASSERT_EQ leaves
    // only this lambda, not the test.
    auto expectDecoded = [&](const TPrgInfoList &list, const TCaList &decodedCa, quint32 channel) {
        ASSERT_EQ(list.count, 3u);
        for (quint32 i = 0; i < 3; ++i) {
            TPrgInfo want = programs[i];
            want.channel = channel;
            want.index = i;
            EXPECT_EQ(list.prg[i], want) << i;
        }
        EXPECT_EQ(decodedCa, ca);
    };

    auto list = std::make_unique<TPrgInfoList>();
    TCaList decodedCa;
    ASSERT_TRUE(ReadPrgTlvV4(bytes, *list, decodedCa));
    expectDecoded(*list, decodedCa, 7);

    // encode(decode(bytes)) == bytes
    std::vector<TPrgInfo> again(list->prg.begin(), list->prg.begin() + list->count);
    EXPECT_TRUE(sameBytes(reply8(7, again, decodedCa), bytes));

    QByteArray longForm = bytes;
    longForm.insert(7, char(0x55)); // 9-byte header: one more byte of the device's own
    ASSERT_TRUE(ReadPrgTlvV4Long(longForm, *list, decodedCa));
    expectDecoded(*list, decodedCa, 7);

    // Bytes 3 to 6 are dropped, which moves the count from 7 to 3. The channel goes with them and
    // has to be passed in, here 9.
    QByteArray shortForm = bytes.left(3) + bytes.mid(7); // 4-byte header: count at byte 3
    ASSERT_TRUE(ReadPrgTlvV5(shortForm, 9, *list, decodedCa));
    expectDecoded(*list, decodedCa, 9);
}

TEST(PrgTlvReaders, ShortLongAndGarbledReplies)
{
    const std::vector<TPrgInfo> programs = {program(1, "One", true), program(2, "Two")};
    const TCaList ca = caPairs({{0x0B00, 0x0101}});
    const QByteArray good = reply8(1, programs, ca);
    QByteArray entry1;
    WritePrgTlvFull(programs[0], entry1);

    QByteArray manyClaimed = good;
    manyClaimed[7] = char(200); // the header claims 200 programs

    struct Case {
        const char *what;
        QByteArray reply;
        bool ok;
        quint32 count;
        quint8 caCount;
    };
    // count tells how many entries were read in full before the reader stopped. A cut in the
    // second entry leaves 1. With 200 claimed, a third entry would have to start where the CA
    // list's 0xA4 stands, so 2 remain.
    const Case cases[] = {
        {"complete", good, true, 2, 1},
        {"trailing bytes after the CA list", good + QByteArray(40, char(0xFF)), true, 2, 1},
        {"header only", good.left(8), false, 0, 0},
        {"less than a header", good.left(5), false, 0, 0},
        {"cut inside the first entry", good.left(20), false, 0, 0},
        {"cut inside the second entry", good.left(8 + entry1.size() + 10), false, 1, 0},
        {"cut inside the CA list", good.left(good.size() - 2), false, 2, 0},
        {"count beyond the entries", manyClaimed, false, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto list = std::make_unique<TPrgInfoList>();
        TCaList decodedCa;
        EXPECT_EQ(ReadPrgTlvV4(c.reply, *list, decodedCa), c.ok);
        EXPECT_EQ(list->count, c.count);
        EXPECT_EQ(decodedCa.count, c.caCount);
    }
}

TEST(PrgTlvReaders, SurplusItemsAreSteppedOver)
{
    // Program 1 claims 40 streams and a 40-character name; only 32 of each are stored and the
    // next entry still reads.
    QByteArray r = hexBytes("47 4A 05 02 00 00 00 02");
    QByteArray e = hexBytes("A0 01 00 00 00 01 00 00 05 01 01 A1"); // entry length unused by the reader but not 0
    // 40 streams of 3 bytes make 120. The reader stores 32 but must step by this length, or it
    // would look for 0xA2 among the remaining 24 bytes.
    e.append(char(120));
    for (int s = 0; s < 40; ++s)
        e += hexBytes("1B 00") + char(s);
    e += hexBytes("A2 28") + QByteArray(40, 'n');
    e += hexBytes("A5 02 19 00");
    r += e;
    WritePrgTlvFull(program(2, "Two"), r);

    auto list = std::make_unique<TPrgInfoList>();
    TCaList ca;
    ASSERT_TRUE(ReadPrgTlvV4(r, *list, ca));
    ASSERT_EQ(list->count, 2u);
    EXPECT_EQ(list->prg[0].esCount, 32);
    EXPECT_EQ(list->prg[0].esPids[31], 31);
    EXPECT_EQ(list->prg[0].nameText(), QByteArray(32, 'n'));
    EXPECT_EQ(list->prg[0].serviceType, 0x19);
    EXPECT_EQ(list->prg[1].nameText(), QByteArray("Two"));
    EXPECT_EQ(list->prg[1].programNumber, 2u);
}

TEST(PrgTlvReaders, ProviderLength255KeepsTheRoomAndStepsTheWholeLength)
{
    QByteArray r = hexBytes("47 4A 05 01 00 00 00 02");
    // Item length and provider length are both 0xFF, though 255 characters and the two bytes
    // before them would need 257. The reader has to step by the provider length and keep 254
    // characters. Going by the item length it would stop 2 bytes early and miss the 0xA0 of the
    // next entry.
    r += hexBytes("A0 01 12 00 00 01 00 00 01 01 01 A1 00 A2 00 A5 FF 01 FF");
    r += QByteArray(255, 'q');
    WritePrgTlvFull(program(2, "Two"), r);
    auto list = std::make_unique<TPrgInfoList>();
    TCaList ca;
    ASSERT_TRUE(ReadPrgTlvV4(r, *list, ca));
    EXPECT_EQ(list->prg[0].providerText(), QByteArray(254, 'q'));
    EXPECT_EQ(list->prg[1].nameText(), QByteArray("Two"));
}

TEST(PrgTlvReaders, V3EmptyEntryKeepsChannelAndIndexOnly)
{
    // A0 00 00 is an entry of length 0: it has no body, and the next entry starts at once.
    QByteArray r = hexBytes("47 4A 05 03 00 00 00 02 A0 00 00");
    WritePrgTlvFull(program(5, "Five"), r);
    auto list = std::make_unique<TPrgInfoList>();
    list->prg[0].pmtPid = 0x77; // cleared by V3
    TCaList ca;
    ASSERT_TRUE(ReadPrgTlvV3(r, *list, ca));
    ASSERT_EQ(list->count, 2u);
    TPrgInfo empty;
    empty.channel = 3;
    EXPECT_EQ(list->prg[0], empty);
    EXPECT_EQ(list->prg[1].nameText(), QByteArray("Five"));
    EXPECT_EQ(list->prg[1].index, 1u);
    EXPECT_EQ(list->prg[1].serviceType, 0) << "V3 reads no provider item";
}

TEST(PrgTlvReaders, V1AndV2ReadEcmOnlyInChannelOne)
{
    TPrgInfo scrambled = program(1, "S", true);
    QByteArray entryNoEcm;
    WritePrgTlv(scrambled, entryNoEcm);
    QByteArray entryEcm;
    WritePrgTlvEcm(scrambled, entryEcm);
    QByteArray next;
    WritePrgTlv(program(2, "Next"), next);

    // Channel 2: the scrambled program's entry carries no 0xA3.
    const QByteArray ch2 = hexBytes("47 4A 05 02 00 00 00 02") + entryNoEcm + next;
    // Program 1 is marked scrambled, yet its entry has no 0xA3 item. A reader that insisted on one
    // in channel 2 would fail at the 0xA0 of the next entry.
    auto list = std::make_unique<TPrgInfoList>();
    ASSERT_TRUE(ReadPrgTlvV1(ch2, *list));
    EXPECT_EQ(list->prg[0].scrambled, 1);
    EXPECT_EQ(list->prg[1].nameText(), QByteArray("Next"));

    // Channel 1: V1 skips the ECM PIDs, V2 appends them and reads the CA list.
    QByteArray ch1 = hexBytes("47 4A 05 01 00 00 00 02") + entryEcm + next;
    WriteCaListTlv(caPairs({{0x0B00, 0x0101}}), ch1);
    list = std::make_unique<TPrgInfoList>();
    ASSERT_TRUE(ReadPrgTlvV1(ch1, *list));
    EXPECT_EQ(list->prg[0].ecmCount, 0);
    EXPECT_EQ(list->prg[1].nameText(), QByteArray("Next"));

    TCaList ca = caPairs({{1, 1}, {2, 2}, {3, 3}});
    // V2 appends ECM PIDs to those counted, so without the reset the result would be 5 + 2 = 7 and
    // not 2.
    list->prg[0].ecmCount = 5; // V2 resets the counts of the first 32 records
    ASSERT_TRUE(ReadPrgTlvV2(ch1, *list, ca));
    EXPECT_EQ(list->prg[0].ecmCount, 2);
    EXPECT_EQ(list->prg[0].ecmPids[1], 0x1F01);
    EXPECT_EQ(ca.count, 1);
    EXPECT_EQ(ca.caSystemId[0], 0x0B00);
    EXPECT_EQ(ca.caSystemId[1], 2) << "entries beyond the new count stay";
}

TEST(PrgTableRaw, FirstGenerationTable)
{
    // Two programs; the first stream list ends at a word whose PID bits are 0 although more
    // words follow.
    QByteArray r = hexBytes("02");
    // A record has 36 bytes: PMT and PCR PID, 16 bytes of stream words, 15 of name and the
    // routing. Words come low byte first with the type in the top three bits: 11 41 is 0x4111,
    // type 2 and PID 0x0111. 00 20 is 0x2000 with PID 0, which ends the list, so the word after it
    // is not taken.
    r += hexBytes("00 01 01 01") + hexBytes("11 41 12 81 00 20 13 81 00 00 00 00 00 00 00 00")
        + QByteArray("ABCDEFGHIJKLMNO") + hexBytes("01");
    r += hexBytes("00 02 02 02") + hexBytes("21 41 00 00 00 00 00 00 00 00 00 00 00 00 00 00")
        + QByteArray("second program ") + hexBytes("02");
    r += hexBytes("B0 04 00 0A 00 0B");
    // One CA record: id 0B00, EMM 0100, then per program {flag, ECM PID}.
    r += hexBytes("B1 0A 0B 00 01 00 01 1F 00 00 00 00");

    auto list = std::make_unique<TPrgInfoList>();
    TCaList ca;
    EXPECT_EQ(ReadPrgTableRaw(r, *list, 1, ca), 1);
    EXPECT_EQ(list->count, 2u);
    const TPrgInfo &p = list->prg[0];
    EXPECT_EQ(p.pmtPid, 0x0100);
    EXPECT_EQ(p.pcrPid, 0x0101);
    ASSERT_EQ(p.esCount, 2);
    EXPECT_EQ(p.esTypes[0], 2);
    EXPECT_EQ(p.esPids[0], 0x0111);
    EXPECT_EQ(p.esTypes[1], 4);
    EXPECT_EQ(p.esPids[1], 0x0112);
    EXPECT_EQ(p.nameText(), QByteArray("ABCDEFGHIJKLMNO"));
    EXPECT_EQ(p.routing, 1);
    EXPECT_EQ(p.programNumber, 10u);
    EXPECT_EQ(p.scrambled, 1);
    ASSERT_EQ(p.ecmCount, 1);
    EXPECT_EQ(p.ecmPids[0], 0x1F00);
    EXPECT_EQ(list->prg[1].programNumber, 11u);
    EXPECT_EQ(list->prg[1].scrambled, 0);
    EXPECT_EQ(list->prg[1].ecmCount, 0);
    EXPECT_EQ(ca.count, 1);
    EXPECT_EQ(ca.emmPid[0], 0x0100);

    // Other channels stop after the program numbers.
    list = std::make_unique<TPrgInfoList>();
    EXPECT_EQ(ReadPrgTableRaw(r, *list, 2, ca), 2);
    // A cut reply is an error; the programs read stay.
    EXPECT_EQ(ReadPrgTableRaw(r.left(1 + 36 + 10), *list, 2, ca), -1);
    // The cut falls 10 bytes into the second record, so one program was read in full; the count of
    // 2 from the read before is gone.
    EXPECT_EQ(list->count, 1u);
    EXPECT_EQ(ReadPrgTableRaw(QByteArray(), *list, 2, ca), -1);
}

TEST(PrgInfoImages, RecordListAndD78LayoutRoundTrip)
{
    TPrgInfo p = program(0x1234, "Name", true);
    p.channel = 3;
    p.index = 9;
    const QByteArray image = p.encode();
    ASSERT_EQ(image.size(), TPrgInfo::kSize);
    // Fixed offsets of the file format, little-endian.
    EXPECT_TRUE(sameBytes(image.left(13), hexBytes("03 00 00 00 09 00 00 00 34 13 34 14 02")));
    // 109 is 13 leading bytes, 32 stream types and 32 two-byte PIDs. The five bytes compared
    // include the terminator.
    EXPECT_EQ(image.mid(109, 5), QByteArray("Name", 5));
    // The name has 33 bytes of room, so routing stands at 142, followed by the scrambled flag, the
    // program number in four bytes and the ECM count.
    EXPECT_TRUE(sameBytes(image.mid(142, 7), hexBytes("03 01 34 12 00 00 02")));
    EXPECT_EQ(quint8(image[213]), 1);
    TPrgInfo back;
    ASSERT_TRUE(back.decode(image));
    EXPECT_EQ(back, p);
    EXPECT_FALSE(back.decode(image.left(468)));
    EXPECT_FALSE(back.decode(image + 'x'));

    auto list = std::make_unique<TPrgInfoList>();
    list->count = 1;
    list->prg[0] = p;
    const QByteArray listImage = list->encode();
    // 4 bytes of count and 128 records of 469 bytes. The size does not depend on the count, and a
    // count of 129 is refused below.
    ASSERT_EQ(listImage.size(), 60036);
    auto listBack = std::make_unique<TPrgInfoList>();
    ASSERT_TRUE(listBack->decode(listImage));
    EXPECT_EQ(*listBack, *list);
    QByteArray badCount = listImage;
    badCount[0] = char(129);
    EXPECT_FALSE(listBack->decode(badCount));

    // The D78 layout has one more byte between name and routing, at offset 142, so what follows
    // moves up by one and a record takes 470 bytes instead of 469.
    QByteArray d78(kD78PrgSize, '\0');
    CopyPrgInfoToD78Layout(reinterpret_cast<quint8 *>(d78.data()), p);
    EXPECT_TRUE(sameBytes(d78.left(142), image.left(142)));
    EXPECT_EQ(d78[142], 0) << "the spare byte after the name";
    EXPECT_TRUE(sameBytes(d78.mid(143), image.mid(142)));
    TPrgInfo fromD78;
    ASSERT_TRUE(CopyPrgInfoFromD78Layout(fromD78, d78));
    EXPECT_EQ(fromD78, p);
    EXPECT_FALSE(CopyPrgInfoFromD78Layout(fromD78, d78.left(469)));

    QByteArray d78List(kD78PrgListSize, '\0');
    CopyPrgListToD78Layout(reinterpret_cast<quint8 *>(d78List.data()), *list);
    EXPECT_TRUE(sameBytes(d78List.left(4 + kD78PrgSize), hexBytes("01 00 00 00") + d78));

    const TCaList ca = caPairs({{0x0B00, 0x0101}});
    TCaList caBack;
    ASSERT_TRUE(caBack.decode(ca.encode()));
    EXPECT_EQ(caBack, ca);
    // One count byte and room for 64 pairs of 4 bytes, though only one pair is in use.
    EXPECT_EQ(ca.encode().size(), 257);
}

} // namespace
} // namespace orvik
