/*
 * Takes network information sections apart into a tree of nodes and puts them together again,
 * checking that nothing is lost on the way. Bytes go through parseSection into nested nodes,
 * captions and edit texts are read from these, and buildSection has to give the same bytes back.
 * Other cases start from skeleton() and the make functions, fill the tree by hand and look at the
 * lengths written, or pass in damaged and oversize input and expect a refusal. buildPackets and
 * reassemble carry whole sections through 188-byte transport packets, with a separate decoder
 * reading the result as well.
 */
#include "dvbpsi_nit_decoder.h"

#include "toolbox/psi/crc32_mpeg2.h"
#include "editors/core/nit_tree.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QByteArray withCrc(QByteArray s)
{
    // s is a copy, so the caller's bytes stay as they were. The length field must be final before
    // this call, because the CRC covers it.
    AppendCrc32Mpeg2(s);
    return s;
}

// A section as a device sends it: a name, a satellite and a raw network descriptor, one cable TS.
QByteArray deviceSection()
{
    // Three descriptors of 5, 13 and 4 bytes, 22 in all. The satellite numbers are BCD: 01172500
    // is 11.72500 GHz, 0192 is 19.2 degrees, and 02750003 is 27.5000 with the last digit left for
    // fec_inner.
    const QByteArray nd = hex("4003445456") + hex("430B0117250001922302750003") + hex("8302AB01");
    // F00D gives this stream's descriptor loop 13 bytes: tag, length and 11 bytes of cable fields.
    const QByteArray ts = hex("0011 0022 F00D") + hex("440B04745000FFF20300687505");
    QByteArray s = hex("40F000 0101 C1 00 00");
    s += static_cast<char>(0xF0);
    // One byte is enough while a loop is under 256 bytes; the upper four bits of its 12-bit length
    // stay zero in the 0xF0 before it.
    s += static_cast<char>(nd.size());
    s += nd;
    s += static_cast<char>(0xF0);
    s += static_cast<char>(ts.size());
    s += ts;
    // The length counts what follows its own field: the first 3 bytes go off and the 4 CRC bytes
    // still to come are added, 53 - 3 + 4 = 54.
    const int sl = static_cast<int>(s.size()) - 3 + 4;
    s[2] = static_cast<char>(sl);
    return withCrc(s);
}

TEST(NitTreeTest, ParsesShowsAndWritesBackByteForByte)
{
    const QByteArray bytes = deviceSection();
    const NitTreeParse p = NitTree::parseSection(bytes);
    ASSERT_TRUE(p.ok()) << p.error.toStdString();
    const NitTreeNode &s = p.section;
    EXPECT_EQ(s.children[0].caption(), QStringLiteral("network_id: 0x0101"));
    // Children of a section have fixed places: 0 is the network id, 1 the network descriptor loop,
    // 2 the transport stream loop.
    const NitTreeNode &loop = s.children[1];
    ASSERT_EQ(loop.children.size(), 3u);
    EXPECT_EQ(loop.children[0].children[0].caption(), QStringLiteral("network_name: \"DTV\""));
    const NitTreeNode &sat = loop.children[1];
    EXPECT_EQ(sat.caption(), QStringLiteral("satellite_delivery_system_descriptor(descriptor_tag:0x43)"));
    // The byte 0x23 packs several of these fields: top bit 0 for west_east_flag, the next two bits
    // 01 for polarization, the low bits 00011 for modulation.
    QStringList captions;
    for (const NitTreeNode &f : sat.children)
        captions << f.caption();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("frequency: 11.7250 ghz"),
                                     QStringLiteral("orbital_position: 19.2 degree"),
                                     QStringLiteral("west_east_flag: 0x00"),
                                     QStringLiteral("polarization: 0x01"),
                                     QStringLiteral("modulation: 0x03"),
                                     QStringLiteral("symbol_rate: 27.5000 msymbol/s"),
                                     QStringLiteral("fec_inner: 0x3")}));
    EXPECT_EQ(loop.children[2].caption(), QStringLiteral("other descriptor(descriptor_tag:0x83)"));
    // The edit text leaves out tag and length, so 83 02 AB 01 is edited as AB 01.
    EXPECT_EQ(NitTree::editText(loop.children[2]), QStringLiteral("AB 01"));
    const NitTreeNode &ts = s.children[2].children[0];
    EXPECT_EQ(ts.caption(), QStringLiteral("transport_stream_id: 0x0011"));
    EXPECT_EQ(ts.children[0].caption(), QStringLiteral("orignal_network_id: 0x0022"));
    EXPECT_EQ(ts.children[1].children[0].children[0].caption(), QStringLiteral("frequency: 474.5000 mhz"));

    const NitTreeBuild b = NitTree::buildSection(s);
    ASSERT_TRUE(b.ok()) << b.error.toStdString();
    EXPECT_EQ(b.bytes.toHex(), bytes.toHex());
}

// Delivery descriptors too short for their 11 bytes of fields are kept as they came and go back
// byte for byte, in the network loop and in a transport stream's loop alike.
TEST(NitTreeTest, ShortDeliveryDescriptorsAreWrittenBackAsRead)
{
    // Payloads of 3 and 0 bytes here, and of 10 in the stream below, just one short of 11.
    const QByteArray nd = hex("4303112233") + hex("4400");
    const QByteArray ts = hex("0011 0022 F00C") + hex("440A04745000FFF203006875");
    QByteArray s = hex("40F000 0101 C1 00 00");
    s += static_cast<char>(0xF0);
    s += static_cast<char>(nd.size());
    s += nd;
    s += static_cast<char>(0xF0);
    s += static_cast<char>(ts.size());
    s += ts;
    s[2] = static_cast<char>(s.size() - 3 + 4);
    const QByteArray bytes = withCrc(s);

    const NitTreeParse p = NitTree::parseSection(bytes);
    ASSERT_TRUE(p.ok()) << p.error.toStdString();
    const NitTreeNode &loop = p.section.children[1];
    ASSERT_EQ(loop.children.size(), 2u);
    // The tag alone does not choose the satellite layout: with 3 bytes of payload the node is of
    // the raw kind and is edited as hex.
    EXPECT_EQ(loop.children[0].caption(), QStringLiteral("other descriptor(descriptor_tag:0x43)"));
    EXPECT_EQ(NitTree::editText(loop.children[0]), QStringLiteral("11 22 33"));
    EXPECT_EQ(loop.children[1].caption(), QStringLiteral("other descriptor(descriptor_tag:0x44)"));
    const NitTreeBuild b = NitTree::buildSection(p.section);
    ASSERT_TRUE(b.ok()) << b.error.toStdString();
    EXPECT_EQ(b.bytes.toHex(), bytes.toHex());
}

TEST(NitTreeTest, LongLoopsKeepTheirTwelveBitLengths)
{
    NitTreeNode root = NitTree::skeleton();
    NitTreeNode &section = root.children[0];
    // 300 bytes of network descriptors: two raw descriptors of 150 bytes.
    for (int i = 0; i < 2; ++i) {
        NitTreeNode d = NitTree::makeOtherDescriptor();
        // A raw node's bytes hold the whole descriptor, tag and length included: 1 + 1 + 148 =
        // 150.
        d.bytes = QByteArray(1, char(0x90)) + char(148) + QByteArray(148, char(i));
        section.children[1].children.push_back(d);
    }
    NitTreeNode ts = NitTree::makeTransportStream();
    for (int i = 0; i < 2; ++i) {
        NitTreeNode d = NitTree::makeOtherDescriptor();
        d.bytes = QByteArray(1, char(0x91)) + char(128) + QByteArray(128, 'x');
        ts.children[1].children.push_back(d);
    }
    section.children[2].children.push_back(ts);
    const NitTreeBuild b = NitTree::buildSection(section);
    ASSERT_TRUE(b.ok()) << b.error.toStdString();
    // 300 is 0x12C, so the loop length spills into the low half of its first byte: F1 2C.
    EXPECT_EQ(b.bytes.mid(8, 2), hex("F12C"));
    // The stream's own length follows the 10 leading bytes, 300 descriptor bytes, the 2-byte
    // stream loop length and 4 bytes of ids. Two descriptors of 130 bytes make 260, or 0x104.
    EXPECT_EQ(b.bytes.mid(10 + 300 + 2 + 4, 2), hex("F104"));
    // The section is 582 bytes long, so its length field holds 579 = 0x243, and the 2 shows up
    // here.
    EXPECT_EQ(b.bytes.mid(0, 2), hex("40F2"));
    EXPECT_EQ(static_cast<quint8>(b.bytes.at(5)), 0xC1);

    const NitTreeParse again = NitTree::parseSection(b.bytes);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(NitTree::buildSection(again.section).bytes, b.bytes);
}

TEST(NitTreeTest, DamagedSectionsAreRefused)
{
    const QByteArray good = deviceSection();
    QByteArray badCrc = good;
    badCrc[good.size() - 1] = static_cast<char>(badCrc.at(good.size() - 1) ^ 1);
    QByteArray wrongTable = good;
    wrongTable[0] = 0x42;
    // A descriptor whose length points past its loop, with a valid CRC.
    QByteArray overrun = good.left(good.size() - 4);
    // Offset 11 is the length of the first network descriptor, raised from 3 to 64 in a loop of 22
    // bytes. The CRC is renewed after the change, so the refusal has to come from the length.
    overrun[11] = static_cast<char>(0x40);
    overrun = withCrc(overrun);
    const QByteArray cases[] = {QByteArray(), good.left(2), good.left(good.size() - 1), badCrc,
                                wrongTable, overrun};
    for (const QByteArray &c : cases)
        EXPECT_FALSE(NitTree::parseSection(c).ok()) << c.toHex().toStdString();
    // Stuffing after the section is not part of it.
    EXPECT_TRUE(NitTree::parseSection(good + QByteArray(40, '\xFF')).ok());
}

TEST(NitTreeTest, EditingValues)
{
    NitTreeNode raw = NitTree::makeOtherDescriptor();
    struct Case {
        const char *text;
        const char *bytes;
    };
    // An odd last digit becomes the high half of a byte: 12 34 5 gives 12 34 50 with length 3.
    // Spaces and letter case make no difference, and empty text leaves a descriptor of length 0.
    const Case cases[] = {{"12 34 5", "0903123450"}, {"A", "0901A0"}, {"", "0900"}, {" 0a ff ", "09020AFF"}};
    for (const Case &c : cases) {
        // An empty result means success, other text is the error. The cases share one node, so
        // each payload has to replace the one before it.
        EXPECT_TRUE(NitTree::applyText(raw, QString::fromLatin1(c.text), QStringLiteral("9")).isEmpty());
        EXPECT_EQ(raw.bytes.toHex().toUpper(), QByteArray(c.bytes)) << c.text;
    }
    EXPECT_EQ(raw.tag, 0); // the node keeps its kind
    EXPECT_EQ(raw.caption(), QStringLiteral("other descriptor(descriptor_tag:0x09)"));
    EXPECT_FALSE(NitTree::applyText(raw, QStringLiteral("1G"), QStringLiteral("9")).isEmpty());
    EXPECT_FALSE(NitTree::applyText(raw, QStringLiteral("12"), QStringLiteral("X")).isEmpty());
    EXPECT_EQ(raw.bytes.toHex().toUpper(), QByteArray("09020AFF")); // unchanged after errors

    NitTreeNode root = NitTree::skeleton();
    NitTreeNode &id = root.children[0].children[0];
    // A field without a value shows a bare name; the first accepted edit switches the caption to
    // name and value.
    EXPECT_EQ(id.caption(), QStringLiteral("Network_id"));
    EXPECT_TRUE(NitTree::applyText(id, QStringLiteral("1f"), {}).isEmpty());
    EXPECT_EQ(id.caption(), QStringLiteral("network_id: 0x001F"));
    EXPECT_FALSE(NitTree::applyText(id, QStringLiteral("xyz"), {}).isEmpty());
    EXPECT_EQ(id.intValue, 0x1F);

    NitTreeNode cableDesc = NitTree::makeCableDescriptor();
    NitTreeNode &freq = cableDesc.children[0];
    EXPECT_TRUE(NitTree::applyText(freq, QStringLiteral("474.35"), {}).isEmpty());
    EXPECT_EQ(NitTree::editText(freq), QStringLiteral("474.35"));
    EXPECT_FALSE(NitTree::applyText(freq, QStringLiteral("fast"), {}).isEmpty());

    // A frequency beyond its BCD digits is refused when the section is written.
    NitTreeNode big = NitTree::makeCableDescriptor();
    // Eight BCD digits with four after the point end at 9999.9999 MHz. The value is set directly
    // and not through applyText, so buildSection has to notice it.
    big.children[0].realValue = 12345.6;
    root.children[0].children[1].children.push_back(big);
    EXPECT_FALSE(NitTree::buildSection(root.children[0]).ok());
}

TEST(NitTreeTest, PacketsDecodeInAnIndependentDecoderAndReassemble)
{
    NitTreeNode root = NitTree::skeleton();
    root.children[0] = NitTree::parseSection(deviceSection()).section;
    // Each copy of the section is 57 bytes and fits into one packet.
    root.children.push_back(root.children[0]);
    const NitTreeBuild packets = NitTree::buildPackets(root);
    ASSERT_TRUE(packets.ok());
    ASSERT_EQ(packets.bytes.size(), 2 * 188);
    // The high half 1 means payload without an adaptation field; the low half is the continuity
    // counter.
    EXPECT_EQ(static_cast<quint8>(packets.bytes.at(3)), 0x10);
    EXPECT_EQ(static_cast<quint8>(packets.bytes.at(188 + 3)), 0x11); // the counter runs on

    const auto nit = test::DecodeNitWithDvbpsi(packets.bytes.left(188), 0x0101);
    ASSERT_TRUE(nit.has_value());
    EXPECT_EQ(nit->networkId, 0x0101);
    EXPECT_EQ(nit->version, 0);
    ASSERT_EQ(nit->streams.size(), 1);
    EXPECT_EQ(nit->streams[0].tsId, 0x11);

    QString error;
    // The 50 bytes at the end are less than a packet and must not disturb the sections before
    // them.
    const QList<QByteArray> sections = NitTree::reassemble(packets.bytes + QByteArray(50, 'x'), &error);
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(NitTree::parseSection(sections[1]).section, root.children[1]);
}

TEST(NitTreeTest, OversizeTreesAreRefused)
{
    NitTreeNode root = NitTree::skeleton();
    NitTreeNode &loop = root.children[0].children[1];
    for (int i = 0; i < 5; ++i) {
        NitTreeNode d = NitTree::makeOtherDescriptor();
        // Each descriptor takes 252 bytes, so the loop reaches 1260. The 12-bit length could hold
        // that, but a NIT section may have at most 1024 bytes.
        d.bytes = QByteArray(1, char(0x90)) + char(250) + QByteArray(250, 'x');
        loop.children.push_back(d);
    }
    EXPECT_FALSE(NitTree::buildSection(root.children[0]).ok());
    EXPECT_FALSE(NitTree::buildPackets(root).ok());

    QString error;
    QByteArray oneLong;
    // The first packet marks a section start and has a pointer byte, so it takes 183 filler bytes
    // where the others take 184 to reach 188. No section comes out, and error says why.
    for (int i = 0; i < 60; ++i)
        oneLong += (i == 0 ? hex("4740100000") : hex("47001010")) + QByteArray(i == 0 ? 183 : 184, 'x');
    EXPECT_TRUE(NitTree::reassemble(oneLong, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace orvik
