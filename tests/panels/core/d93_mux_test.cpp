#include "panels/core/d93_mux.h"

#include "support/fake_device.h"
#include "toolbox/psi/prg_tlv.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::FakeDevice;

namespace {

TPrgInfo D93Program(int channel, int index)
{
    TPrgInfo p;
    p.channel = quint32(channel);
    p.index = quint32(index);
    p.programNumber = quint32(100 + index);
    p.pmtPid = quint16(0x100 + index);
    p.pcrPid = quint16(0x200 + index);
    p.esCount = 2;
    p.esTypes[0] = 2;
    p.esTypes[1] = 4;
    p.esPids[0] = quint16(0x300 + index);
    p.esPids[1] = quint16(0x400 + index);
    p.routing = 1;
    p.setName(QByteArray("Service ") + QByteArray::number(index));
    p.setProvider("Provider of the tuner multiplexer");
    return p;
}

// A list reply: the header (the echoed request, count in its last byte), then the entries.
QByteArray D93ListBytes(const QByteArray &request, int header, int count, int channel)
{
    QByteArray out = request.leftJustified(header - 1, '\0');
    out.append(char(count));
    for (int i = 0; i < count; ++i)
        WritePrgTlvFull(D93Program(channel, i), out);
    return out;
}

// The same list cut into fragments: each datagram the header with the fragment flag (byte
// header - 2), two bytes, the fragment count, then 1000 list bytes.
std::vector<QByteArray> D93Fragments(const QByteArray &list, int header)
{
    const QByteArray entries = list.mid(header);
    const int count = int((entries.size() + 999) / 1000);
    std::vector<QByteArray> out;
    for (int i = 0; i < count; ++i) {
        QByteArray head = list.left(header);
        head[header - 2] = 1;
        head.append(char(0)).append(char(i + 1)).append(char(count));
        out.push_back(head + entries.mid(i * 1000, 1000));
    }
    return out;
}

} // namespace

TEST(D93Lists, FragmentedListsJoinAcrossThePieceBordersAndAMissingPieceLeavesTheListAsItWas)
{
    FakeDevice device;
    const TIpMuxTarget to{device.ip(), device.port()};
    const QByteArray outRequest = D93OutputListRequest(3, 2);
    const QByteArray outList = D93ListBytes(outRequest, kD93OutputListHeader, 40, 3);
    const std::vector<QByteArray> pieces = D93Fragments(outList, kD93OutputListHeader);
    ASSERT_EQ(pieces.size(), 3u);
    device.replyMany(outRequest, pieces);

    TPrgInfoList list;
    list.count = 7;
    ASSERT_EQ(D93ReadOutputList(to, 3, 2, list, 1000), PrgTableFault::None);
    EXPECT_EQ(device.lastRequest().toHex(), QByteArray("4793090302"));
    ASSERT_EQ(list.count, 40u);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.prg[size_t(i)].nameText(), D93Program(3, i).nameText());
        EXPECT_EQ(list.prg[size_t(i)].esPids[1], D93Program(3, i).esPids[1]);
        EXPECT_EQ(list.prg[size_t(i)].channel, 3u);
    }

    // The input list behind its 8-byte header, in one datagram.
    const QByteArray inRequest = D93InputListRequest(0x08, 5);
    device.reply(inRequest, D93ListBytes(inRequest, kD93InputListHeader, 2, 5));
    ASSERT_EQ(D93ReadInputList(to, 0x08, 5, list, 1000), PrgTableFault::None);
    EXPECT_EQ(list.count, 2u);
    EXPECT_EQ(list.prg[1].programNumber, 101u);

    // The second of three pieces never comes: no reply, the list stays as it was.
    device.replyMany(outRequest, {pieces[0]});
    EXPECT_FALSE(D93ReadOutputList(to, 3, 2, list, 200).has_value());
    EXPECT_EQ(list.count, 2u);
    // A list that announces more pieces than the buffer holds is refused without waiting for them.
    QByteArray tooMany = pieces[0];
    tooMany[11] = char(66);
    device.replyMany(outRequest, {tooMany});
    list.count = 3;
    EXPECT_FALSE(D93ReadOutputList(to, 3, 2, list, 200).has_value());
    EXPECT_EQ(list.count, 3u);
}

TEST(D93Routing, DatagramsCarryChannelPositionAndOutput)
{
    EXPECT_EQ(D93RouteDatagram(kD93SelectCommand, 4, 3, 1).toHex(), QByteArray("479305040301"));
    EXPECT_EQ(D93RouteDatagram(kD93UnselectCommand, 8, 1, 2).toHex(), QByteArray("479306080102"));

    const TPrgInfo program = D93Program(6, 9);
    QByteArray entry;
    WritePrgTlvFull(program, entry);
    const QByteArray modify = D93ModifyDatagram(program, 2);
    ASSERT_EQ(modify.size(), 9 + entry.size());
    const QByteArray head = QByteArray::fromHex("4793070602") + char(entry.size() >> 8) + char(entry.size() & 0xFF) +
                            QByteArray::fromHex("010a");
    EXPECT_EQ(modify.left(9).toHex(), head.toHex());
    EXPECT_EQ(modify.mid(9), entry);
}
