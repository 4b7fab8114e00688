/*
 * Checks the conversion between D68 wire bytes and program structs, with no device involved.
 * D68ProgramFromRecord and D68RecordFromProgram are tested as a pair, then D68ParseProgramList on
 * a header followed by records, and last the pass tables. Two helpers build the wire bytes and can
 * announce more than they contain, which is how the tests reach the limits.
 */
#include "panels/core/d68_mux_blocks.h"

#include <QtCore/QtEndian>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;

namespace {

// A record: number 0x0102, PMT 0x100, PCR 0x101, streams (type, PID) as given, routing, service type,
// name and provider.
QByteArray d68tRecord(int streams, quint8 routing, const QByteArray &name, const QByteArray &provider)
{
    QByteArray r(kD68ProgramRecordSize, '\0');
    qToLittleEndian<quint16>(0x0102, r.data() + 8);
    qToLittleEndian<quint16>(0x100, r.data() + 10);
    qToLittleEndian<quint16>(0x101, r.data() + 12);
    // The count is stored as given while the loop below fills ten entries at most, so 12 streams
    // can be announced with ten present. An entry is four bytes, with the type first and the PID
    // at offset 2.
    r[14] = char(streams);
    for (int i = 0; i < std::min(streams, 10); ++i) {
        r[16 + 4 * i] = char(0x1B + i);
        qToLittleEndian<quint16>(quint16(0x200 + i), r.data() + 16 + 4 * i + 2);
    }
    r[58] = char(routing);
    r[59] = 1;
    r.replace(60, name.size(), name);
    r.replace(100, provider.size(), provider);
    return r;
}

// The announced number is independent of the records appended, so a test can make the two
// disagree.
QByteArray d68tList(int announced, const QList<QByteArray> &records)
{
    QByteArray d(kD68ListHeaderSize, '\0');
    d[0] = 1;
    qToLittleEndian<quint16>(quint16(announced), d.data() + 4);
    for (const QByteArray &r : records)
        d += r;
    return d;
}

} // namespace

TEST(D68MuxBlocks, ARecordBecomesAProgramAndGoesBackByteForByte)
{
    const QByteArray record = d68tRecord(2, 1, "News", "Provider");
    // Starts as true, so the call must clear it when nothing was cut.
    bool cut = true;
    const TPrgInfo p = D68ProgramFromRecord(record, 3, 5, &cut);
    EXPECT_FALSE(cut);
    EXPECT_EQ(p.channel, 3u);
    EXPECT_EQ(p.index, 5u);
    EXPECT_EQ(p.programNumber, 0x0102u);
    EXPECT_EQ(p.pmtPid, 0x100);
    EXPECT_EQ(p.pcrPid, 0x101);
    ASSERT_EQ(p.esCount, 2);
    EXPECT_EQ(p.esTypes[1], 0x1C);
    EXPECT_EQ(p.esPids[1], 0x201);
    EXPECT_EQ(p.routing, 1);
    EXPECT_EQ(p.nameText(), "News");
    EXPECT_EQ(p.providerText(), "Provider");

    QByteArray back;
    ASSERT_TRUE(D68RecordFromProgram(p, back));
    // Comparing the whole record also proves that the unused stream entries and the text padding
    // come back as zeros.
    EXPECT_EQ(back.toHex(), record.toHex());
}

TEST(D68MuxBlocks, LongTextsAndStreamCountsAreCutToTheirRoom)
{
    const QByteArray name40(40, 'N');
    const QByteArray provider40(40, 'P');
    bool cut = false;
    const TPrgInfo p = D68ProgramFromRecord(d68tRecord(12, 0, name40, provider40), 1, 0, &cut);
    // The name keeps 32 of its 40 bytes, although the provider begins only at offset 100, 40 bytes
    // further on. The provider keeps all 40.
    EXPECT_EQ(p.nameText(), QByteArray(32, 'N'));
    EXPECT_EQ(p.providerText(), provider40);
    EXPECT_TRUE(cut);
    EXPECT_EQ(p.esCount, kD68MaxStreams);

    TPrgInfo tooMany = p;
    tooMany.esCount = 11;
    QByteArray record("untouched");
    // Too many streams are refused when writing, not cut as when reading, and the output stays as
    // it was.
    EXPECT_FALSE(D68RecordFromProgram(tooMany, record));
    EXPECT_EQ(record, "untouched");
}

TEST(D68MuxBlocks, AListTakesWhatTheDeviceSentUpToItsRoom)
{
    QList<QByteArray> records;
    for (int i = 0; i < kD68MaxPrograms; ++i)
        records << d68tRecord(1, quint8(i % 3), "P" + QByteArray::number(i), "");
    const QByteArray full = d68tList(40, records);
    struct Case {
        const char *what;
        int announced;
        int received;
        quint32 listed;
        int cut;
    };
    // The buffer holds all the records in each case, so the received size alone tells how much of
    // it counts. Cut is announced minus listed: 40 - 32 = 8, and with two whole records and ten
    // spare bytes 5 - 2 = 3. Without a full header the announced number is not used, so both are
    // 0.
    const Case cases[] = {
        {"as announced", 3, kD68ListUsed, 3, 0},
        {"more than the room", 40, kD68ListUsed, 32, 8},
        {"short reply", 5, kD68ListHeaderSize + 2 * kD68ProgramRecordSize + 10, 2, 3},
        {"no header", 5, 4, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray data = full;
        qToLittleEndian<quint16>(quint16(c.announced), data.data() + 4);
        const TD68ProgramListRead read = D68ParseProgramList(data, c.received);
        EXPECT_EQ(read.list.count, c.listed);
        EXPECT_EQ(read.cut, c.cut);
    }
    const TD68ProgramListRead read = D68ParseProgramList(full, kD68ListUsed);
    EXPECT_EQ(read.list.prg[31].nameText(), "P31");
    EXPECT_EQ(read.list.prg[31].index, 31u);
    EXPECT_EQ(read.list.prg[31].channel, 1u);
}

TEST(D68MuxBlocks, PassTablesCarryOneEntryAndReadOnlyWholeEntries)
{
    const QByteArray table = D68PassTableOfOne({0x1234, 0x0101});
    ASSERT_EQ(table.size(), kD68PassTableSize);
    // The count comes first as a four-byte word, then the two PIDs, low byte first: 0x1234 is 34
    // 12.
    EXPECT_EQ(table.left(8).toHex(), QByteArray("0100000034120101"));
    EXPECT_EQ(table.mid(8), QByteArray(kD68PassTableSize - 8, '\0'));

    // Five announced, two whole and a half.
    const QByteArray reply = QByteArray::fromHex("05000000 1100 2200 3300 4400 55");
    const QList<TD68PassEntry> entries = D68PassEntries(reply);
    // Nine bytes follow the count word, enough for two entries of four bytes, so the announced
    // five does not matter.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[1], (TD68PassEntry{0x33, 0x44}));
    EXPECT_TRUE(D68PassEntries({}).isEmpty());
}
