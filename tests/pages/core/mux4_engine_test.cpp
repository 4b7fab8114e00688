#include "pages/core/mux4_engine.h"

#include "support/fake_device.h"
#include "toolbox/psi/prg_tlv.h"

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

using pages::Mux4Item;

QByteArray mux4Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// One compact entry: routing, scrambled, PMT, number, PCR, streams {type, PID}, name and, when
// `caBlock` is set, the skipped block of M / 2 words.
QByteArray mux4Entry(int routing, int scrambled, int pmt, int number, int pcr,
                     const std::vector<std::pair<int, int>> &streams, const QByteArray &name, bool caBlock)
{
    QByteArray e = mux4Bytes({0, 0, 0, routing, scrambled, pmt >> 8, pmt & 0xFF, number >> 8, number & 0xFF,
                              pcr >> 8, pcr & 0xFF, 0, int(3 * streams.size())});
    for (const auto &[type, pid] : streams)
        e += mux4Bytes({type, pid >> 8, pid & 0xFF});
    e += mux4Bytes({0, int(name.size())}) + name;
    if (caBlock)
        e += mux4Bytes({0, 4, 0x0B, 0x00, 0x01, 0x50});
    return e;
}

QByteArray mux4ListHead(int channel, int count, int multi = 0)
{
    return mux4Bytes({0x47, 0x47, 0x03, channel, 0, 0, multi, count});
}

TEST(Mux4EngineTest, ItemsAndFlagsByteForByte)
{
    FakeDevice device;
    // Reply: echo, count and length, then the value at bytes 9..12.
    device.reply(mux4Bytes({0x47, 0x47, 0x01, 0x0D, 0x00}),
                 mux4Bytes({0x47, 0x47, 0x01, 0x0D, 0x00, 1, 0, 4, 0, 0x64, 0x00, 0x00, 0x00}));
    device.reply(mux4Bytes({0x47, 0x47, 0x01, 0x0B, 0x00}), mux4Bytes({0x47, 0x47, 0x01, 0x0B, 0x00, 1, 0, 1, 0, 1}));
    device.reply(mux4Bytes({0x47, 0x47, 0x02, 0x0B}), mux4Bytes({0x47, 0x47, 0x02}));
    const QString ip = device.ip();
    const int port = device.port();

    EXPECT_EQ(pages::GetMux4Item(ip, port, Mux4Item::TableInterval), 100);
    EXPECT_EQ(device.lastRequest(), mux4Bytes({0x47, 0x47, 0x01, 0x0D, 0x00}));
    EXPECT_EQ(pages::GetMux4Flag(ip, port, Mux4Item::SdtInsertA), std::optional<bool>(true));

    pages::SetMux4Item(ip, port, Mux4Item::TableInterval, 100);
    ASSERT_TRUE(device.waitForRequests(3));
    EXPECT_EQ(device.lastRequest(),
              mux4Bytes({0x47, 0x47, 0x02, 0x0D, 0x00, 0x01, 0x00, 0x04, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00}));
    // -1 goes out as it is, never as a cut or wrapped value.
    EXPECT_EQ(pages::Mux4SetItemDatagram(Mux4Item::OutputRateA, -1).mid(9, 4), mux4Bytes({0xFF, 0xFF, 0xFF, 0xFF}));

    EXPECT_TRUE(pages::SetMux4Flag(ip, port, Mux4Item::SdtInsertA, true));
    EXPECT_EQ(device.lastRequest(), mux4Bytes({0x47, 0x47, 0x02, 0x0B, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00}));

    // A silent device gives no value (the frame then keeps its control and shows the fault), and a
    // flag write without a reply is reported.
    EXPECT_FALSE(pages::GetMux4Item(ip, port, Mux4Item::OutputRateB).has_value());
    EXPECT_FALSE(pages::GetMux4Flag(ip, port, Mux4Item::NitInsertB).has_value());
    EXPECT_FALSE(pages::SetMux4Flag(ip, port, Mux4Item::NitInsertB, false));
    EXPECT_EQ(device.lastRequest(), mux4Bytes({0x47, 0x47, 0x02, 0x0A, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00}));
    // A reply too short to hold the value is no value either.
    device.reply(mux4Bytes({0x47, 0x47, 0x01, 0x01, 0x00}), mux4Bytes({0x47, 0x47, 0x01, 0x01, 0x00, 1, 0}));
    EXPECT_FALSE(pages::GetMux4Item(ip, port, Mux4Item::OutputRateA).has_value());
}

TEST(Mux4EngineTest, SelectionTablesOfAllThreeSizes)
{
    struct Case {
        int code;
        int size;
        int units;
        int channel;
        int index;
        int byte;
    };
    const Case cases[] = {{1, 256, 1, 1, 0, 0}, {1, 256, 1, 8, 31, 255}, {2, 512, 2, 2, 63, 127},
                          {3, 1024, 4, 3, 5, 261}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        FakeDevice device;
        QByteArray table(c.size, '\0');
        table[c.byte] = 2; // routed to B before
        table[c.size - 1] = 3;
        device.reply(mux4Bytes({0x47, 0x47, 0x01, 0x06, 0x00}),
                     mux4Bytes({0x47, 0x47, 0x01, 0x06, 0x00, c.code, 0, 0, 0}) + table);
        device.reply(mux4Bytes({0x47, 0x47, 0x02, 0x06}), mux4Bytes({0x47, 0x47, 0x02}));

        pages::Mux4Programs programs;
        programs.setDevice(device.ip(), device.port());
        ASSERT_TRUE(programs.setRouting(c.channel, c.index, pages::kMux4RouteA, device.port()));
        ASSERT_EQ(device.requestCount(), 2u);
        const QByteArray written = device.requests()[1];
        EXPECT_EQ(written.left(9), mux4Bytes({0x47, 0x47, 0x02, 0x06, 0x00, c.code, 0, 0, c.units}));
        QByteArray expected = table;
        expected[c.byte] = 1; // A overwrites B: never 3
        EXPECT_EQ(written.mid(9), expected);
    }

    // A program past the table's block, a short table and an unknown size write nothing.
    FakeDevice device;
    pages::Mux4Programs programs;
    programs.setDevice(device.ip(), device.port());
    device.reply(mux4Bytes({0x47, 0x47, 0x01, 0x06, 0x00}),
                 mux4Bytes({0x47, 0x47, 0x01, 0x06, 0x00, 1, 0, 0, 0}) + QByteArray(256, '\0'));
    EXPECT_FALSE(programs.setRouting(1, 32, pages::kMux4RouteA, device.port()));
    device.reply(mux4Bytes({0x47, 0x47, 0x01, 0x06, 0x00}),
                 mux4Bytes({0x47, 0x47, 0x01, 0x06, 0x00, 2, 0, 0, 0}) + QByteArray(300, '\0'));
    EXPECT_FALSE(programs.setRouting(1, 0, pages::kMux4RouteA, device.port()));
    device.reply(mux4Bytes({0x47, 0x47, 0x01, 0x06, 0x00}),
                 mux4Bytes({0x47, 0x47, 0x01, 0x06, 0x00, 4, 0, 0, 0}) + QByteArray(1024, '\0'));
    EXPECT_FALSE(programs.setRouting(1, 0, pages::kMux4RouteA, device.port()));
    EXPECT_EQ(device.requestCount(), 3u);
    for (const QByteArray &r : device.requests())
        EXPECT_EQ(r.at(2), 0x01);
    EXPECT_FALSE(pages::Mux4SelectionWriteDatagram(QByteArray(300, '\0')).has_value());
}

TEST(Mux4EngineTest, MultiDatagramListIsPlacedByFragmentIndex)
{
    // Fragments 1..3 of 1000 data bytes each (the last shorter), filled with their index.
    auto fragment = [](int index, int size) {
        return mux4Bytes({0x47, 0x47, 0x03, 0x01, 0, 0, 1, 9, 0x01, index, 3}) + QByteArray(size, char(index));
    };
    FakeDevice device;
    device.replyMany(mux4Bytes({0x47, 0x47, 0x03, 0x01}), {fragment(2, 1000), fragment(3, 40), fragment(1, 1000)});
    const auto list = pages::ReadMux4InputList(device.ip(), device.port(), 1, 2000);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 8 + 2000 + 40);
    EXPECT_EQ(list->left(8), mux4Bytes({0x47, 0x47, 0x03, 0x01, 0, 0, 1, 9}));
    EXPECT_EQ(list->mid(8, 1000), QByteArray(1000, char(1)));
    EXPECT_EQ(list->mid(1008, 1000), QByteArray(1000, char(2)));
    EXPECT_EQ(list->mid(2008), QByteArray(40, char(3)));

    // One fragment missing: no list at all (the time-out ends the wait).
    device.replyMany(mux4Bytes({0x47, 0x47, 0x03, 0x02}), {fragment(1, 1000), fragment(3, 40)});
    EXPECT_FALSE(pages::ReadMux4InputList(device.ip(), device.port(), 2, 300).has_value());

    // A single datagram is the whole list; the output list request carries the apply byte.
    device.reply(mux4Bytes({0x47, 0x47, 0x08, 0x04}), mux4Bytes({0x47, 0x47, 0x08, 0x04, 0, 0, 0, 0}));
    const auto single = pages::ReadMux4OutputList(device.ip(), device.port(), 4, 1, 2000);
    ASSERT_TRUE(single.has_value());
    EXPECT_EQ(single->size(), 8);
    EXPECT_EQ(device.lastRequest(), mux4Bytes({0x47, 0x47, 0x08, 0x04, 0x01}));
}

TEST(Mux4EngineTest, CompactEntriesWithAndWithoutTheScrambledBlock)
{
    const QByteArray scrambled = mux4Entry(1, 1, 0x0100, 0x0011, 0x0101, {{2, 0x0102}, {4, 0x0103}}, "Alpha", true);
    const QByteArray clear = mux4Entry(2, 0, 0x0200, 0x0022, 0x0201, {{2, 0x0202}}, "Beta", false);

    // Channel 1: the scrambled entry is followed by its block, which is skipped.
    TPrgInfoList list;
    list.prg[5].routing = 3; // nothing of an earlier read stays
    ASSERT_TRUE(pages::ParseMux4CompactList(mux4ListHead(1, 2) + scrambled + clear, list));
    ASSERT_EQ(list.count, 2u);
    EXPECT_EQ(list.prg[5].routing, 0);
    const TPrgInfo &a = list.prg[0];
    EXPECT_EQ(a.channel, 1u);
    EXPECT_EQ(a.index, 0u);
    EXPECT_EQ(a.routing, 1);
    EXPECT_EQ(a.scrambled, 1);
    EXPECT_EQ(a.pmtPid, 0x0100);
    EXPECT_EQ(a.programNumber, 0x0011u);
    EXPECT_EQ(a.pcrPid, 0x0101);
    ASSERT_EQ(a.esCount, 2);
    EXPECT_EQ(a.esTypes[1], 4);
    EXPECT_EQ(a.esPids[1], 0x0103);
    EXPECT_EQ(a.nameText(), QByteArray("Alpha"));
    EXPECT_EQ(list.prg[1].index, 1u);
    EXPECT_EQ(list.prg[1].programNumber, 0x0022u);
    EXPECT_EQ(list.prg[1].nameText(), QByteArray("Beta"));

    // Channel 2: the same scrambled entry carries no block.
    const QByteArray scrambledOn2 = mux4Entry(1, 1, 0x0100, 0x0011, 0x0101, {{2, 0x0102}}, "Alpha", false);
    ASSERT_TRUE(pages::ParseMux4CompactList(mux4ListHead(2, 2) + scrambledOn2 + clear, list));
    ASSERT_EQ(list.count, 2u);
    EXPECT_EQ(list.prg[1].channel, 2u);
    EXPECT_EQ(list.prg[1].nameText(), QByteArray("Beta"));

    // A list cut inside its second entry keeps the first and says so.
    const QByteArray cut = mux4ListHead(2, 2) + scrambledOn2 + clear.left(10);
    EXPECT_FALSE(pages::ParseMux4CompactList(cut, list));
    EXPECT_EQ(list.count, 1u);
    // A list announcing more programs than a list holds is not whole, though 128 of them parse.
    QByteArray many;
    for (int i = 0; i < TPrgInfoList::kMaxPrograms + 1; ++i)
        many += clear;
    QByteArray head = mux4ListHead(2, 2);
    head[7] = char(TPrgInfoList::kMaxPrograms + 1);
    EXPECT_FALSE(pages::ParseMux4CompactList(head + many, list));
    TPrgInfoList kept;
    kept.count = 3;
    EXPECT_FALSE(pages::KeepWholeMux4List(0, head + many, kept));
    EXPECT_EQ(kept.count, 3u);
    // Formats other than 0 and 2 leave the list empty.
    pages::ParseMux4List(1, mux4ListHead(2, 2) + scrambledOn2 + clear, list);
    EXPECT_EQ(list.count, 0u);
}

TEST(Mux4EngineTest, PidPassThroughWritesEveryChannelAndReadsWhatAnswers)
{
    FakeDevice device;
    pages::Mux4PidPassTable table;
    table.channel(2) = {{1, 0x0100, 0x0200}};
    table.channel(7) = {{3, 0x1FFE, 0x0020}, {2, 0x0030, 0x0031}};
    ASSERT_TRUE(pages::WriteMux4PidPassTable(device.ip(), device.port(), table));
    ASSERT_TRUE(device.waitForRequests(8));
    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 8u);
    for (int c = 1; c <= 8; ++c) {
        SCOPED_TRACE(c);
        const QByteArray &d = sent[std::size_t(c - 1)];
        EXPECT_EQ(d.left(4), mux4Bytes({0x47, 0x47, 0x12, c}));
        if (c == 2)
            EXPECT_EQ(d.mid(4), mux4Bytes({1, 1, 0x01, 0x00, 0x02, 0x00}));
        else if (c == 7)
            EXPECT_EQ(d.mid(4), mux4Bytes({2, 3, 0x1F, 0xFE, 0x00, 0x20, 2, 0x00, 0x30, 0x00, 0x31}));
        else
            EXPECT_EQ(d.size(), 5);
    }
    pages::Mux4PidPassTable tooMany;
    tooMany.channel(1).resize(65);
    device.clearRequests();
    EXPECT_FALSE(pages::WriteMux4PidPassTable(device.ip(), device.port(), tooMany));
    EXPECT_EQ(device.requestCount(), 0u);

    // Read: channel 3 answers with a row and the others with none, channel 4's reply is shorter than
    // its count and channel 7 is silent: those two keep what the table held.
    device.reply(mux4Bytes({0x47, 0x47, 0x13}), mux4Bytes({0x47, 0x47, 0x13, 0x00, 0}));
    device.reply(mux4Bytes({0x47, 0x47, 0x13, 0x03}), mux4Bytes({0x47, 0x47, 0x13, 0x03, 1, 2, 0x01, 0x10, 0x01, 0x11}));
    device.reply(mux4Bytes({0x47, 0x47, 0x13, 0x04}), mux4Bytes({0x47, 0x47, 0x13, 0x04, 2, 2, 0x01, 0x10, 0x01, 0x11}));
    device.silence(mux4Bytes({0x47, 0x47, 0x13, 0x07}));
    pages::Mux4PidPassTable read = table;
    read.channel(4) = {{1, 0x0040, 0x0041}};
    EXPECT_EQ(pages::ReadMux4PidPassTable(device.ip(), device.port(), read), 6);
    EXPECT_EQ(read.channel(3), (std::vector<pages::Mux4PidPass>{{2, 0x0110, 0x0111}}));
    EXPECT_TRUE(read.channel(2).empty());
    EXPECT_EQ(read.channel(4), (std::vector<pages::Mux4PidPass>{{1, 0x0040, 0x0041}}));
    EXPECT_EQ(read.channel(7), table.channel(7));
}

TEST(Mux4EngineTest, ProgramRecordAndCaption)
{
    TPrgInfo record;
    record.channel = 3;
    record.index = 4;
    record.pmtPid = 0x0100;
    record.setName("News  ");
    QByteArray block;
    WritePrgTlvEcm(record, block);
    const auto datagram = pages::Mux4ProgramRecord(0, record);
    ASSERT_TRUE(datagram.has_value());
    const int length = int(block.size()) + 2;
    EXPECT_EQ(datagram->left(8), mux4Bytes({0x47, 0x47, 0x07, 3, length >> 8, length & 0xFF, 0, 5}));
    EXPECT_EQ(datagram->mid(8), block);
    EXPECT_GT(pages::Mux4ProgramRecord(2, record)->size(), datagram->size()); // with the provider entry
    EXPECT_FALSE(pages::Mux4ProgramRecord(3, record).has_value());

    EXPECT_EQ(pages::Mux4InputCaption(4, record, 1), QStringLiteral("Program 5 News-->A"));
    EXPECT_EQ(pages::Mux4InputCaption(4, record, 2), QStringLiteral("Program 5 News-->B"));
    EXPECT_EQ(pages::Mux4InputCaption(4, record, 0), QStringLiteral("Program 5 News"));
}

} // namespace
} // namespace orvik::test
