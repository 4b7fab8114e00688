/*
 * Checks the datagrams built for two device profiles that share one command set but differ in type
 * byte, route table form, program record and rate scale. Expected bytes are mostly literal hex, so
 * layout changes show directly. The second half covers the undo history, whose entries are paths
 * of real files: pushing can delete files, and the store removes its whole folder when destroyed.
 */
#include "panels/core/d79_blocks.h"
#include "panels/core/d79_snapshots.h"
#include "toolbox/psi/crc32_mpeg2.h"
#include "toolbox/psi/prg_tlv.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;

namespace {

QByteArray D79Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

struct D79WriteCase
{
    const TIpMuxProfile *profile;
    std::uint16_t item;
    QByteArray value;
    QByteArray expected;
};

} // namespace

TEST(D79Items, WriteDatagramsFollowTheStyleOfEachItem)
{
    // After 47, the type byte and 02 come three little-endian words: the item, 1 and the value
    // length. For item 0x0003 the length is 4 although five bytes follow, since the extra 0 is not
    // counted. Item 0x0013 has no extra byte.
    const D79WriteCase cases[] = {
        // Rate and flag items carry one byte 0 after the value.
        {&kD79Profile, 0x0003, D79Hex("01000000"), D79Hex("4779020300010004000100000000")},
        {&kD79Profile, 0x0009, D79Hex("01"), D79Hex("4779020900010001000100")},
        {&kD79Profile, 0x000D, D79Hex("01"), D79Hex("4779020d000100010001")},
        {&kD79Profile, 0x0013, D79Hex("2f00"), D79Hex("4779021300010002002f00")},
        {&kM60Profile, 0x0001, D79Hex("30d30000"), D79Hex("47600201000100040030d3000000")},
    };
    for (const D79WriteCase &c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(D79ItemWriteDatagram(*c.profile, *D79FindItem(c.item), c.value).toHex(' '), c.expected.toHex(' '));
    }
    // The header is 9 bytes. The address text is 15 characters and its terminator, giving 25, and
    // the 12-byte value below gives 21; neither carries the extra 0.
    const QByteArray address = QByteArray("010.000.000.005") + '\0';
    EXPECT_EQ(D79ItemWriteDatagram(kD79Profile, *D79FindItem(0x000E), address).size(), 25);
    EXPECT_EQ(D79ItemWriteDatagram(kD79Profile, *D79FindItem(0x0015), QByteArray(12, '\1')).size(), 21);
    EXPECT_EQ(D79ItemReadRequest(kM60Profile, 0x0012), D79Hex("4760011200"));
}

TEST(D79RouteTable, TheTypesWriteTheTableBackInTheirOwnForm)
{
    QByteArray table(1536, '\0');
    // A period of 3 does not divide the 1000-byte split, so a second part taken from the table's
    // start would not match.
    for (int i = 0; i < table.size(); ++i)
        table[i] = char(i % 3);
    // The first datagram is 9 header bytes and 1000 of the table; the second is 9, the other 536
    // and a 4-byte CRC, 549 in all. Both headers carry the whole table's length, 1536, big-endian
    // as 06 00.
    const auto d79 = D79RouteTableDatagrams(kD79Profile, table);
    ASSERT_EQ(d79[0].size(), 1009);
    ASSERT_EQ(d79[1].size(), 549);
    EXPECT_EQ(d79[0].left(9), D79Hex("477905060000640102"));
    EXPECT_EQ(d79[1].left(9), d79[0].left(9));
    EXPECT_EQ(d79[0].mid(9) + d79[1].mid(9, 536), table);
    // The CRC covers the table without the headers and is sent high byte first. Padding to 8
    // digits keeps leading zeros, without which fromHex would give fewer than four bytes.
    const quint32 crc = Crc32Mpeg2(table);
    EXPECT_EQ(d79[1].right(4), QByteArray::fromHex(QByteArray::number(crc, 16).rightJustified(8, '0')));

    // The 0x60 sends the table as read, here 1540 bytes, without a CRC.
    const QByteArray longer = table + QByteArray(4, '\7');
    const auto m60 = D79RouteTableDatagrams(kM60Profile, longer);
    // The sizes match the other type's only because the four added bytes take the room of the CRC:
    // 1540 - 1000 + 9 is 549.
    EXPECT_EQ(m60[0].size(), 1009);
    EXPECT_EQ(m60[1].size(), 549);
    EXPECT_EQ(m60[0].left(9), D79Hex("476005060400640102"));
    EXPECT_EQ(m60[1].right(4), QByteArray(4, '\7'));

    // For the 0x79 type 127 passes as the last argument and 128 does not, and 1491 bytes are too
    // few. The 0x60 accepts a table of only 200 bytes, but then refuses 3 where it takes 2.
    EXPECT_TRUE(D79RouteTableUsable(kD79Profile, table, 12, 127));
    EXPECT_FALSE(D79RouteTableUsable(kD79Profile, table.left(1491), 1, 0));
    EXPECT_FALSE(D79RouteTableUsable(kD79Profile, table, 1, 128));
    EXPECT_TRUE(D79RouteTableUsable(kM60Profile, table.left(200), 2, 0));
    EXPECT_FALSE(D79RouteTableUsable(kM60Profile, table.left(200), 3, 0));
}

TEST(D79ProgramRecord, TheOlderTypeSendsTheRecordWithoutServiceAndProvider)
{
    TPrgInfo program;
    program.channel = 4;
    program.index = 6;
    program.programNumber = 0x101;
    program.pmtPid = 0x100;
    program.scrambled = 1;
    program.ecmCount = 1;
    program.ecmPids[0] = 0x1FF;
    program.setName("News");
    program.setProvider("Net");

    QByteArray full;
    WritePrgTlvFull(program, full);
    QByteArray ecm;
    WritePrgTlvEcm(program, ecm);
    // If both encodings were equal, the comparisons below could not show which one each profile
    // sends.
    ASSERT_NE(full, ecm);

    const QByteArray d79 = D79ProgramRecordDatagram(kD79Profile, program);
    // The big-endian length counts the two bytes after it as well as the record, hence size + 2.
    // The record starts at offset 8.
    EXPECT_EQ(d79.left(8).toHex(' '), (D79Hex("47790704") + char((full.size() + 2) >> 8) + char((full.size() + 2) & 0xFF)
                                       + D79Hex("0007")).toHex(' '));
    EXPECT_EQ(d79.mid(8), full);
    const QByteArray m60 = D79ProgramRecordDatagram(kM60Profile, program);
    EXPECT_EQ(m60.mid(8), ecm);
    EXPECT_EQ(quint8(m60[1]), 0x60);
}

TEST(D79Monitor, RatesFollowTheProfile)
{
    // The program counts are bytes 2 and 3, followed by two big-endian words, 256 and 128. This
    // profile multiplies each by 188: 256 x 188 is 48128.
    const QByteArray reply = D79Hex("4710050301000080");
    const TD79Monitor d79 = D79DecodeMonitor(kD79Profile, reply);
    EXPECT_TRUE(d79.ok);
    EXPECT_EQ(d79.programsA, 5);
    EXPECT_EQ(d79.programsB, 3);
    EXPECT_EQ(d79.rateA, 48128);
    EXPECT_EQ(d79.rateB, 24064);
    // 128 x 188 / 128, shown x 8.
    EXPECT_EQ(D79DecodeMonitor(kM60Profile, reply).rateB, 188);
    EXPECT_FALSE(D79DecodeMonitor(kD79Profile, reply.left(7)).ok);
    EXPECT_FALSE(D79DecodeMonitor(kD79Profile, D79Hex("4711050301000080")).ok);
}

TEST(D79PassTables, AChannelDatagramCarriesItsEntriesBigEndian)
{
    // After the channel comes the entry count, then five bytes for each entry. An empty table is
    // still sent, with count 0.
    EXPECT_EQ(D79PassChannelDatagram(kD79Profile, 3, {{3, 0x100, 0x200}}), D79Hex("47791203010301000200"));
    EXPECT_EQ(D79PassChannelDatagram(kM60Profile, 8, {}), D79Hex("4760120800"));
}

namespace {

QString D79SnapshotFile(const QDir &dir, int n)
{
    const QString path = dir.filePath(QStringLiteral("s%1").arg(n));
    QFile file(path);
    // The file must exist on disk, because the history is also tested for deleting the files it
    // drops.
    file.open(QIODevice::WriteOnly);
    file.write("x");
    return path;
}

} // namespace

TEST(D79UndoRedo, HistoryKeepsTenEntriesAndDropsWhatCanNoLongerBeRedone)
{
    TD79Snapshots store;
    ASSERT_TRUE(store.Valid());
    const QDir dir(store.Folder());
    TUndoRedo &history = store.History(QStringLiteral("10.0.0.1"), 5000);

    // The first entry is the starting state. The cursor counts the entries up to the current one,
    // so at 1 there is nothing earlier to return to.
    history.Push(D79SnapshotFile(dir, 0));
    EXPECT_EQ(history.cursor(), 1);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_TRUE(history.Undo().isEmpty());

    history.Push(D79SnapshotFile(dir, 1));
    EXPECT_EQ(history.Undo(), dir.filePath(QStringLiteral("s0")));
    EXPECT_TRUE(history.CanRedo());
    EXPECT_EQ(history.Redo(), dir.filePath(QStringLiteral("s1")));
    EXPECT_TRUE(history.Undo() == dir.filePath(QStringLiteral("s0")));

    // A change after an undo drops the entry that could have been redone, and its file.
    history.Push(D79SnapshotFile(dir, 2));
    EXPECT_EQ(history.paths().size(), 2);
    EXPECT_FALSE(history.CanRedo());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("s1"))));

    // s0 and s2 are held here, and nine more pushes would make eleven. The oldest, s0, goes with
    // its file, leaving s2 first.
    for (int n = 3; n < 12; ++n)
        history.Push(D79SnapshotFile(dir, n));
    EXPECT_EQ(history.paths().size(), 10);
    EXPECT_EQ(history.cursor(), 10);
    EXPECT_EQ(history.paths().first(), dir.filePath(QStringLiteral("s2")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("s0"))));

    // Another device has a history of its own.
    EXPECT_EQ(store.FindHistory(QStringLiteral("10.0.0.2"), 5000), nullptr);
    // Address and port together select a history, and looking one up does not create it.
    EXPECT_EQ(store.FindHistory(QStringLiteral("10.0.0.1"), 5001), nullptr);
    EXPECT_NE(store.NextPath(), store.NextPath());
}

TEST(D79UndoRedo, TheFolderIsPrivateAndGoesWithItsOwner)
{
    // Declared outside the inner block so that the path can still be checked after the store is
    // destroyed.
    QString folder;
    {
        TD79Snapshots store;
        folder = store.Folder();
        store.History(QStringLiteral("10.0.0.1"), 1).Push(D79SnapshotFile(QDir(folder), 1));
        EXPECT_EQ(QFile::permissions(folder) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    }
    EXPECT_FALSE(QDir(folder).exists());
}
