// Every reader that joins a reply from fragments, over the same cases: what it gives ends where the
// unit's bytes end (nothing inserted, nothing padded), and a table is taken from it only whole.

#include "pages/core/mux4_engine.h"
#include "support/fake_device.h"
#include "support/table_cut_cases.h"
#include "toolbox/psi/prg_table_take.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/exchange_notes.h"
#include "toolbox/transport/multi_datagram.h"
#include "toolbox/transport/table_datagrams.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvik::test {
namespace {

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Clear programs only (no CA list follows them), so that zeros behind the table would read as
// more of it: an empty entry, or the rest of a cut one.
QByteArray tableEntries(int programs)
{
    QByteArray entries;
    for (int i = 0; i < programs; ++i) {
        TPrgInfo p;
        p.programNumber = quint32(i + 1);
        p.pmtPid = quint16(0x100 + i);
        p.pcrPid = quint16(0x200 + i);
        p.esCount = 1;
        p.esTypes[0] = 2;
        p.esPids[0] = quint16(0x300 + i);
        p.setName("Program");
        p.serviceType = 1;
        p.provider.fill('p');
        p.provider[TPrgInfo::kProviderRoom - 1] = 0;
        WritePrgTlvFull(p, entries);
    }
    return entries;
}

// One joiner: the table header its reply opens with (the fragment flag set where the form has one),
// the form its table is read in, and the read itself against the fake device, which answers with
// the header and the pieces as that joiner's fragments. Nothing when the read gives nothing.
struct Joiner
{
    const char *name;
    QByteArray header;
    PrgTableForm form;
    int countOffset;
    std::function<std::optional<QByteArray>(FakeDevice &, const FragmentCutCase &)> read;
};

std::vector<QByteArray> fragments(const FragmentCutCase &c, qsizetype headLength, int index0)
{
    // Every fragment repeats the reply's head, then its bookkeeping bytes and its piece.
    std::vector<QByteArray> out;
    for (int i = 0; i < int(c.pieces.size()); ++i)
        out.push_back(c.headOf(i, headLength) + bytesOf({index0, i + 1, c.fragmentCount()}) + c.pieces[std::size_t(i)]);
    return out;
}

std::vector<Joiner> joiners()
{
    std::vector<Joiner> all;
    // A program list in fragments: 8 header bytes (flag at 6), 0, index, count, 1000 list bytes.
    all.push_back({"fragmented list", bytesOf({0x47, 0x79, 0x03, 0x02, 0, 0, 1, 8}), PrgTableForm::TlvV4, 7,
                   [](FakeDevice &device, const FragmentCutCase &c) -> std::optional<QByteArray> {
                       const QByteArray request = bytesOf({0x47, 0x79, 0x03, 0x02});
                       device.replyMany(request, fragments(c, 8, 0));
                       TDeviceLink link(device.ip(), device.port());
                       link.SetTimeout(c.waitMs);
                       if (!link.Send(request))
                           return std::nullopt;
                       const TLinkList got = link.ReceiveFragmentedList(8, ListHead(request));
                       return got ? std::optional(got.bytes) : std::nullopt;
                   }});
    // A numbered transfer: 8 header bytes, 0x01, index, count, 1000 data bytes.
    all.push_back({"numbered transfer", bytesOf({0x47, 0x52, 0x07, 0x01, 0, 0, 0, 8}), PrgTableForm::TlvV4, 7,
                   [](FakeDevice &device, const FragmentCutCase &c) -> std::optional<QByteArray> {
                       device.replyMany(bytesOf({0x47, 0x52, 0x07, 0x01, 0x00}), fragments(c, 8, 1));
                       std::vector<std::uint8_t> out(65536, 0);
                       const int length = RequestMultiDatagram(device.ip(), device.port(),
                                                               LinkBytes(bytesOf({0x47, 0x52, 0x07, 0x01, 0x00})),
                                                               out, c.waitMs);
                       if (length <= 0)
                           return std::nullopt;
                       return QByteArray(reinterpret_cast<const char *>(out.data()), length);
                   }});
    // The older multi-part reply: 9 table header bytes (flag at 7, count at 8), two bookkeeping
    // bytes, the part count, 1000 data bytes.
    all.push_back({"multi-part reply", bytesOf({0x47, 0x78, 0x24, 0x01, 0x01, 0, 0, 1, 8}), PrgTableForm::TlvV4Long, 8,
                   [](FakeDevice &device, const FragmentCutCase &c) -> std::optional<QByteArray> {
                       std::vector<QByteArray> parts;
                       for (std::size_t i = 0; i < c.pieces.size(); ++i)
                           parts.push_back(c.headOf(int(i), c.header.size()) + bytesOf({0, 0, c.fragmentCount()}) + c.pieces[i]);
                       device.replyMany(bytesOf({0x47, 0x78, 0x24, 0x01, 0x01}), parts);
                       std::vector<std::uint8_t> buffer(65536, 0xEE);
                       const int length = ReadMultiPart5(device.ip(), device.port(), 0x78, 0x24, 1, 1, buffer, c.waitMs);
                       if (length <= 0)
                           return std::nullopt;
                       return QByteArray(reinterpret_cast<const char *>(buffer.data()), length);
                   }});
    // A table in datagrams: 8 header bytes (flag at 6), two spare bytes, the datagram count, 1000 data bytes.
    all.push_back({"table datagrams", bytesOf({0x47, 0xA0, 0x24, 0x02, 0, 0, 1, 8}), PrgTableForm::TlvV4, 7,
                   [](FakeDevice &device, const FragmentCutCase &c) -> std::optional<QByteArray> {
                       const QByteArray request = bytesOf({0x47, 0xA0, 0x24, 0x02});
                       std::vector<QByteArray> parts;
                       for (std::size_t i = 0; i < c.pieces.size(); ++i)
                           parts.push_back(c.headOf(int(i), c.header.size()) + bytesOf({0, 0, c.fragmentCount()}) + c.pieces[i]);
                       device.replyMany(request, parts);
                       const auto table = GatherTableDatagrams(device.ip(), device.port(), request, {}, 65, c.waitMs);
                       return table && table->complete ? std::optional(table->table) : std::nullopt;
                   }});
    // The four-channel multiplexer's list: 8 header bytes (flag at 6), 0x01, index, count, 1000 bytes.
    all.push_back({"four-channel multiplexer list", bytesOf({0x47, 0x47, 0x03, 0x01, 0, 0, 1, 8}),
                   PrgTableForm::TlvV4, 7,
                   [](FakeDevice &device, const FragmentCutCase &c) -> std::optional<QByteArray> {
                       device.replyMany(bytesOf({0x47, 0x47, 0x03, 0x01}), fragments(c, 8, 1));
                       return pages::ReadMux4InputList(device.ip(), device.port(), 1, c.waitMs);
                   }});
    return all;
}

TEST(FragmentJoiners, AReplyEndsWhereTheUnitsBytesEndAndATableIsTakenOnlyWhole)
{
    TPrgInfoList kept;
    kept.count = 1;
    kept.prg[0].programNumber = 77;
    for (const Joiner &joiner : joiners()) {
        // Eight programs past 2000 bytes, short of 3000: three fragments, the last one short.
        const QByteArray entries = tableEntries(int(std::uint8_t(joiner.header[joiner.countOffset])));
        ASSERT_GT(entries.size(), 2000 + 100) << joiner.name;
        ASSERT_LT(entries.size(), 3000) << joiner.name;
        for (const FragmentCutCase &c : FragmentCutCases(joiner.header, entries, joiner.countOffset)) {
            SCOPED_TRACE(std::string(joiner.name) + ": " + c.name);
            FakeDevice device;
            ExchangeNotes notes;
            const std::optional<QByteArray> joined = joiner.read(device, c);
            if (joined) {
                EXPECT_EQ(*joined, c.joined()); // the unit's bytes, in order, nothing behind them
            }
            // A joiner that gives nothing tells the cut reply, once; one that gives the reply, its answer.
            EXPECT_EQ(notes.answered, joined ? 1 : 0);
            EXPECT_EQ(notes.failures.size(), joined ? 0u : 1u);

            TPrgInfoList list = kept;
            const PrgTableFault fault =
                joined ? TakeWholePrgTable(*joined, joiner.form, list) : PrgTableFault::CutOnTheWay;
            if (c.whole) {
                EXPECT_EQ(fault, PrgTableFault::None);
                EXPECT_EQ(list.count, 8u);
                EXPECT_EQ(list.prg[7].programNumber, 8u);
            } else {
                EXPECT_NE(fault, PrgTableFault::None);
                EXPECT_TRUE(list == kept);
            }
        }
    }
}

} // namespace
} // namespace orvik::test
