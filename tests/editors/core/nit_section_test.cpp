/*
 * Checks NIT sections built from editor content, from single transport stream entries up to a
 * whole section read by an independent decoder. BuildNitSection places the network descriptors
 * first, then the cable and satellite entries, and reports a message when a value does not fit.
 * Tests either compare exact bytes or send the section through PacketizeSection and
 * DecodeNitWithDvbpsi. The version counter is shared state, so its test resets it before and after
 * use.
 */
#include "dvbpsi_nit_decoder.h"

#include "toolbox/psi/ts_packetizer.h"
#include "editors/core/nit_file.h"
#include "editors/core/nit_section.h"
#include "editors/core/nit_tree.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

QByteArray sectionHex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// The IDs are fixed at 1 and 1 here, and at 2 and 3 for satellite(), so expected bytes depend only
// on the arguments.
NitEntryRow cable(const char *freq, const char *sr, quint8 modulation = 3)
{
    return {QStringLiteral("0x1"), QStringLiteral("0x1"), QString::fromLatin1(freq),
            QString::fromLatin1(sr), modulation};
}

NitEntryRow satellite(const char *freq, const char *sr, quint8 polarization)
{
    return {QStringLiteral("0x2"), QStringLiteral("0x3"), QString::fromLatin1(freq),
            QString::fromLatin1(sr), polarization};
}

// The entry is compared whole, so a wrong nibble anywhere shows.
TEST(NitSectionEntries, CableAndSatelliteEntriesAreBcdCoded)
{
    struct Case {
        NitEntryRow row;
        bool sat;
        const char *bytes;
    };
    // An entry is 19 bytes: two IDs, the loop length F00D (13), then the tag, its length 0B and 11
    // bytes of body. Cable 474 has four digits before the point and four after, 04740000; the
    // symbol rate 6.875 has three and four, 0068750, with a zero nibble to fill the byte. Finer
    // digits are cut, so 474.123456 gives 04741234.
    const Case cases[] = {
        {cable("474", "6.875"), false, "00010001F00D440B04740000FFF0030068750 0"},
        {cable("474.5", "4.35"), false, "00010001F00D440B04745000FFF0030043500 0"},
        {cable("9999.9999", "999.9999", 0xFF), false, "00010001F00D440B99999999FFF0FF99999990"},
        {cable("474.123456", "6.87599"), false, "00010001F00D440B04741234FFF0030068759 0"},
        {satellite("11.725", "27.5", 1), true, "00020003F00D430B011725000000210275000 0"},
        {satellite("11.725", "27.5", 3), true, "00020003F00D430B011725000000610275000 0"},
        {satellite("11.725", "27.5", 0xFF), true, "00020003F00D430B011725000000610275000 0"},
    };
    for (const Case &c : cases) {
        const NitEntryBytes e = c.sat ? BuildSatelliteEntry(c.row) : BuildCableEntry(c.row);
        ASSERT_TRUE(e.error.isEmpty()) << e.error.toStdString();
        EXPECT_EQ(e.bytes.toHex().toUpper(), QByteArray(c.bytes).replace(' ', "").toUpper())
            << c.row.frequency.toStdString();
    }
}

TEST(NitSectionEntries, ValuesTheFieldCannotHoldAreRefused)
{
    // The BCD fields limit the whole part: four digits for a cable frequency, three for a symbol
    // rate or satellite frequency.
    EXPECT_FALSE(BuildCableEntry(cable("12345.6", "6.875")).error.isEmpty()); // not cut to 2345.6
    EXPECT_FALSE(BuildCableEntry(cable("474", "1000")).error.isEmpty());
    EXPECT_FALSE(BuildSatelliteEntry(satellite("1000", "27.5", 0)).error.isEmpty());
    EXPECT_FALSE(BuildCableEntry(cable("abc", "6.875")).error.isEmpty());
    EXPECT_FALSE(BuildCableEntry(cable("-474", "6.875")).error.isEmpty());
    NitEntryRow badId = cable("474", "6.875");
    badId.tsId = QStringLiteral("0xZZ");
    EXPECT_TRUE(BuildCableEntry(badId).error.contains(QStringLiteral("TS ID")));
}

TEST(NitSection, DefaultContentGivesTheGoldenSection)
{
    const NitBuildResult r = BuildNitSection(NitContent{}, 1);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // Length 0x012 counts the 18 bytes after it, 21 in all. Then come network 1, C3 for version 1,
    // the two section numbers, five bytes of network descriptors with the name DTV, an empty
    // stream loop F000 and the four CRC bytes.
    EXPECT_EQ(r.section, sectionHex("40F0120001C30000F0054003445456F000AEE48CD5"));
}

TEST(NitSection, VersionIsTakenModulo32)
{
    // The version sits in bits 1 to 5 with the current flag below it: 0xC1 plus twice the version,
    // so 33 wraps to 1 and gives C3.
    EXPECT_EQ(static_cast<quint8>(BuildNitSection(NitContent{}, 0).section.at(5)), 0xC1);
    EXPECT_EQ(static_cast<quint8>(BuildNitSection(NitContent{}, 31).section.at(5)), 0xFF);
    EXPECT_EQ(static_cast<quint8>(BuildNitSection(NitContent{}, 33).section.at(5)), 0xC3);
}

TEST(NitSection, PrivateDescriptorIsSentOnlyForANonZeroTag)
{
    NitContent c;
    c.privateTag = QStringLiteral("80");
    c.privateContent = QStringLiteral("ABC");
    NitBuildResult r = BuildNitSection(c, 1);
    ASSERT_TRUE(r.ok());
    // An odd number of hex digits is filled up with a zero on the right, ABC to ABC0, and the
    // result hands that text back so the editor can show what was sent.
    EXPECT_EQ(r.section.mid(10, 9), sectionHex("40034454568002ABC0"));
    EXPECT_EQ(r.privateContent, QStringLiteral("ABC0"));

    for (const char *tag : {"", "0", "00"}) {
        c.privateTag = QString::fromLatin1(tag);
        r = BuildNitSection(c, 1);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.section.size(), 21) << tag;
        // With no tag the descriptor is left out and the text stays as typed, without the added
        // digit.
        EXPECT_EQ(r.privateContent, QStringLiteral("ABC")) << tag;
    }
    c.privateTag = QStringLiteral("80");
    c.privateContent = QStringLiteral("AG");
    EXPECT_FALSE(BuildNitSection(c, 1).ok());
    c.privateTag = QStringLiteral("8Q");
    EXPECT_FALSE(BuildNitSection(c, 1).ok());
}

TEST(NitSection, LogicalChannelDescriptorFollowsThePrivateOne)
{
    NitContent c;
    c.privateTag = QStringLiteral("80");
    c.privateContent = QStringLiteral("AB");
    c.lcnDescriptor = sectionHex("830401018005");
    const NitBuildResult r = BuildNitSection(c, 1);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.section.mid(8, 2), sectionHex("F00E")); // 5 + 3 + 6
    // Offset 15 is just past the 10-byte header and the 5-byte name descriptor. The ready-made
    // channel descriptor is copied in unchanged.
    EXPECT_EQ(r.section.mid(15, 9), sectionHex("8001AB830401018005"));
}

TEST(NitSection, BadNumbersAndOversizeContentAreRefused)
{
    NitContent c;
    c.networkId = QStringLiteral("one");
    EXPECT_TRUE(BuildNitSection(c, 1).error.contains(QStringLiteral("Network ID")));

    c = NitContent{};
    // The descriptor length is one byte, so 256 characters are one too many.
    c.networkName = QString(256, QLatin1Char('N'));
    EXPECT_FALSE(BuildNitSection(c, 1).ok());

    c = NitContent{};
    // 52 rows give 21 + 52 * 19 = 1009 bytes; one more entry of either kind makes 1028, past the
    // 1024 bytes a NIT section may have.
    for (int i = 0; i < 52; ++i)
        c.cable.append(cable("474", "6.875"));
    const NitBuildResult full = BuildNitSection(c, 1);
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(full.section.size(), 21 + 52 * 19);
    c.satellite.append(satellite("11.725", "27.5", 0));
    EXPECT_FALSE(BuildNitSection(c, 1).ok());

    c = NitContent{};
    c.cable = {cable("474", "6.875"), cable("474", "x")};
    EXPECT_TRUE(BuildNitSection(c, 1).error.contains(QStringLiteral("Cable row 2")));
}

TEST(NitSection, NetworkIdAcceptsDecimalAndHexadecimal)
{
    NitContent c;
    for (const char *text : {"4660", "0x1234", "$1234"}) {
        c.networkId = QString::fromLatin1(text);
        EXPECT_EQ(BuildNitSection(c, 1).section.mid(3, 2), sectionHex("1234")) << text;
    }
}

TEST(NitVersionCounterTest, SharedSequenceWrapsAfter31)
{
    NitVersionCounter::resetForTest();
    EXPECT_EQ(NitVersionCounter::next(), 1);
    // next() only proposes a version, and commit() makes it current, so the call above has not
    // moved the sequence and 31 commits end at 31.
    for (int i = 1; i <= 31; ++i)
        NitVersionCounter::commit(NitVersionCounter::next());
    EXPECT_EQ(NitVersionCounter::current(), 31);
    EXPECT_EQ(NitVersionCounter::next(), 0);
    // Leaves the shared counter at its start for tests that run later.
    NitVersionCounter::resetForTest();
}

TEST(NitSection, IndependentDecoderReadsEveryPart)
{
    NitContent c;
    c.networkId = QStringLiteral("0x3001");
    c.networkName = QStringLiteral("Metro");
    c.privateTag = QStringLiteral("80");
    c.privateContent = QStringLiteral("0102");
    c.lcnDescriptor = sectionHex("830401018005");
    c.cable = {cable("474", "6.875"), {QStringLiteral("0x22"), QStringLiteral("0x3001"),
                                       QStringLiteral("858"), QStringLiteral("6.9"), 5}};
    c.satellite = {satellite("11.725", "27.5", 1)};
    const NitBuildResult r = BuildNitSection(c, 7);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    QByteArray packets;
    PacketizeSection(packets, r.section, kNitPid, 0);

    // The ID must match the one in the section, since the decoder helper uses it to detach the
    // table.
    const auto nit = test::DecodeNitWithDvbpsi(packets, 0x3001);
    ASSERT_TRUE(nit.has_value());
    EXPECT_EQ(nit->networkId, 0x3001);
    EXPECT_EQ(nit->version, 7);
    EXPECT_TRUE(nit->currentNext);
    ASSERT_EQ(nit->descriptors.size(), 3);
    EXPECT_EQ(nit->descriptors[0], std::make_pair(0x40, QByteArray("Metro")));
    EXPECT_EQ(nit->descriptors[1], std::make_pair(0x80, sectionHex("0102")));
    EXPECT_EQ(nit->descriptors[2], std::make_pair(0x83, sectionHex("01018005")));
    ASSERT_EQ(nit->streams.size(), 3);
    // Cable rows come first and satellite rows after them, each in list order, so index 1 is the
    // second cable row and index 2 the satellite.
    EXPECT_EQ(nit->streams[1].tsId, 0x22);
    EXPECT_EQ(nit->streams[1].originalNetworkId, 0x3001);
    ASSERT_EQ(nit->streams[1].descriptors.size(), 1);
    // Bodies exclude tag and length. 858 is 08580000 and 6.9 is 0069000 plus the closing zero
    // nibble.
    EXPECT_EQ(nit->streams[1].descriptors[0], std::make_pair(0x44, sectionHex("08580000FFF00500690000")));
    EXPECT_EQ(nit->streams[2].descriptors[0], std::make_pair(0x43, sectionHex("0117250000002102750000")));
}

// The network name is a device text: the section, the NIT file and the tree editor all store it in
// the device's code page and read it back unchanged.
TEST(NitNetworkName, IsADeviceTextEverywhere)
{
    const QString name = QString::fromUtf8("中文");
    NitContent content;
    content.networkName = name;
    const NitBuildResult built = BuildNitSection(content, 0);
    ASSERT_TRUE(built.ok()) << built.error.toStdString();
    EXPECT_EQ(built.section.mid(10, 6).toHex(), QByteArray("4004d6d0cec4"));

    QString error;
    const NitFileLoad loaded = NitFile::decode(NitFile::encode(content, NitFileForm::Full, &error), NitFileForm::Full);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded.content.networkName, name);

    const NitTreeParse parsed = NitTree::parseSection(built.section);
    ASSERT_TRUE(parsed.ok());
    // The fixed path leads to the name inside the first network descriptor, and the caption check
    // confirms it. The node is a copy, so later edits do not touch the parsed tree.
    NitTreeNode nameNode = parsed.section.children[1].children[0].children[0];
    EXPECT_EQ(nameNode.caption(), QString::fromUtf8("network_name: \"中文\""));
    // applyText returns an empty message on success and stores the new text in device bytes, two
    // for each of these characters.
    EXPECT_TRUE(NitTree::applyText(nameNode, QString::fromUtf8("中文台"), {}).isEmpty());
    EXPECT_EQ(nameNode.bytes.toHex(), QByteArray("d6d0cec4cca8"));

    // Longer than its 255 bytes: refused with a message, as before.
    content.networkName = QString(128, QChar(0x4E2D));
    EXPECT_FALSE(BuildNitSection(content, 0).ok());
    EXPECT_FALSE(NitTree::applyText(nameNode, content.networkName, {}).isEmpty());
    // A refused edit leaves the node's previous bytes in place.
    EXPECT_EQ(nameNode.bytes.toHex(), QByteArray("d6d0cec4cca8"));
}

} // namespace
} // namespace orvik
