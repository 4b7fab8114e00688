/*
 * Checks the building of a NIT section from the texts of the editor, its packing into transport
 * packets and its sending in numbered fragments. Sections are compared byte by byte where the
 * layout matters, and read back through a dvbpsi decoder where the meaning does. Content that
 * doesn't fit its field must fail the build and leave no section. The sending test uses a fake
 * device and looks only at how the packets are cut.
 */
#include "editors/core/dvbpsi_nit_decoder.h"
#include "panels/core/transmux_nit.h"
#include "support/fake_device.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>

#include <QtCore/QByteArray>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;

namespace {

// The base that the tests alter: one cable entry and the private tag "0", which leaves the network
// descriptor loop empty (f0 00).
NitContent transmuxNitContent()
{
    NitContent content;
    content.networkId = QStringLiteral("1");
    content.networkName = QStringLiteral("DTV");
    content.privateTag = QStringLiteral("0");
    content.cable = {{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("474"), QStringLiteral("6.875"), 3}};
    return content;
}

} // namespace

TEST(TransmuxNit, NameGoesUnderEachCableEntryAndNoneUnderSatellites)
{
    NitContent content = transmuxNitContent();
    NitBuildResult built = BuildTransmuxNitSection(content, 1);
    ASSERT_TRUE(built.ok()) << built.error.toStdString();
    // Length 0x25 is 37, so the section has 40 bytes. The byte c3 holds version 1 with the current
    // flag, and f0 18 announces one 24-byte entry: 6 bytes of head, 13 of cable descriptor and 5
    // for the name DTV. The last four bytes, the CRC, are taken from the built section, so this
    // comparison covers only what precedes them.
    EXPECT_EQ(built.section.toHex(' '), QByteArray("40 f0 25 00 01 c3 00 00 f0 00 f0 18 00 01 00 01 f0 12 44 0b 04 74 00 00 "
                                                   "ff f0 03 00 68 75 00 40 03 44 54 56")
                                            + built.section.right(4).toHex(' ').prepend(' '));

    content.cable.append({QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("482"), QStringLiteral("6.875"), 5});
    content.satellite = {{QStringLiteral("3"), QStringLiteral("9"), QStringLiteral("11.74"), QStringLiteral("27.5"), 1}};
    content.privateTag = QStringLiteral("80");
    content.privateContent = QStringLiteral("ABC");
    built = BuildTransmuxNitSection(content, 2);
    ASSERT_TRUE(built.ok()) << built.error.toStdString();
    // An odd count of hex digits is filled with a trailing zero, and the completed text is
    // returned so that the caller can show it.
    EXPECT_EQ(built.privateContent, QStringLiteral("ABC0"));
    const auto nit = test::DecodeNitWithDvbpsi(TransmuxNitPackets(built.section), 1);
    ASSERT_TRUE(nit.has_value());
    EXPECT_EQ(nit->version, 2);
    ASSERT_EQ(nit->descriptors.size(), 1);
    EXPECT_EQ(nit->descriptors[0], std::make_pair(0x80, QByteArray::fromHex("abc0")));
    ASSERT_EQ(nit->streams.size(), 3);
    // The first two streams are the cable entries: delivery descriptor first, then the network
    // name under tag 0x40.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(nit->streams[i].descriptors.size(), 2) << i;
        EXPECT_EQ(nit->streams[i].descriptors[1], std::make_pair(0x40, QByteArray("DTV")));
    }
    ASSERT_EQ(nit->streams[2].descriptors.size(), 1);
    EXPECT_EQ(nit->streams[2].descriptors[0].first, 0x43);
    // Satellite frequencies are BCD in GHz with three digits before the point: 11.74 becomes
    // 011.74000.
    EXPECT_EQ(nit->streams[2].descriptors[0].second.left(4), QByteArray::fromHex("01174000"));
}

TEST(TransmuxNit, RefusesWhatDoesNotFitItsField)
{
    const struct {
        const char *name;
        std::function<void(NitContent &)> change;
    } cases[] = {
        {"name over 255 bytes", [](NitContent &c) { c.networkName = QString(256, QLatin1Char('n')); }},
        {"content over 255 bytes", [](NitContent &c) {
             c.privateTag = QStringLiteral("80");
             // 512 hex digits are 256 bytes, one more than a descriptor's length byte can state.
             c.privateContent = QString(512, QLatin1Char('1'));
         }},
        {"tag past a byte", [](NitContent &c) { c.privateTag = QStringLiteral("100"); }},
        {"network id past 16 bits", [](NitContent &c) { c.networkId = QStringLiteral("65536"); }},
        {"section over 1024 bytes", [](NitContent &c) {
             c.networkName = QString(200, QLatin1Char('n'));
             // An entry is 6 + 13 + 2 + 200 = 221 bytes. With the 16 bytes around the loop, five
             // give 1121 and four give 900.
             c.cable = QList<NitEntryRow>(5, c.cable.first()); // 5 x 221 bytes
         }},
    };
    for (const auto &c : cases) {
        // Each case starts from fresh content, so a refusal can only come from its own change.
        NitContent content = transmuxNitContent();
        c.change(content);
        const NitBuildResult built = BuildTransmuxNitSection(content, 1);
        EXPECT_FALSE(built.ok()) << c.name;
        EXPECT_TRUE(built.section.isEmpty()) << c.name;
    }

    // The largest section that fits: 4 cable entries of 221 bytes.
    NitContent content = transmuxNitContent();
    content.networkName = QString(200, QLatin1Char('n'));
    content.cable = QList<NitEntryRow>(4, content.cable.first());
    EXPECT_TRUE(BuildTransmuxNitSection(content, 1).ok());
}

TEST(TransmuxNit, EntriesAndEmptyListsByteForByte)
{
    NitContent content = transmuxNitContent();
    content.cable.clear();
    NitBuildResult built = BuildTransmuxNitSection(content, 3);
    ASSERT_TRUE(built.ok()) << built.error.toStdString();
    // With no entries the length is 13: nine bytes up to the end of the loop length, plus four of
    // CRC. Version 3 turns the sixth byte into c7.
    EXPECT_EQ(built.section.left(12).toHex(' '), QByteArray("40 f0 0d 00 01 c7 00 00 f0 00 f0 00"));
    EXPECT_EQ(built.section.size(), 16);

    // A satellite entry carries no name; the BCD digits keep a last digit that binary fractions lose.
    content.cable = {{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("474.0001"), QStringLiteral("6.875"), 3}};
    content.satellite = {{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("12.5"), QStringLiteral("27.5"), 1}};
    built = BuildTransmuxNitSection(content, 1);
    ASSERT_TRUE(built.ok()) << built.error.toStdString();
    // 16 fixed bytes, a cable entry of 24 with its name, and a satellite entry of 19 without one.
    ASSERT_EQ(built.section.size(), 16 + 24 + 19);
    // The frequency follows 12 bytes of section head, 6 of entry head and the descriptor's tag and
    // length; 474.0001 is packed as 0474.0001.
    EXPECT_EQ(built.section.mid(12 + 8, 4).toHex(' '), QByteArray("04 74 00 01"));
    EXPECT_EQ(built.section.mid(12 + 24, 19).toHex(' '),
              QByteArray("00 02 00 01 f0 0d 43 0b 01 25 00 00 00 00 21 02 75 00 00"));
}

TEST(TransmuxNit, SendCutsThePacketsIntoFragmentsOfAtMostAThousandBytes)
{
    test::FakeDevice device;
    // Six packets are 1128 bytes, so the cut at 1000 falls inside the sixth packet and leaves 128
    // for the second fragment.
    const QByteArray packets(6 * 188, '\x47');
    ASSERT_TRUE(SendTransmuxNit(device.ip(), device.port(), 0x52, packets));
    // The device may record the datagrams after the send has returned, so the test waits for both,
    // for up to five seconds.
    for (QDeadlineTimer deadline(5000); device.requestCount() < 2 && !deadline.hasExpired();)
        QThread::msleep(5);
    ASSERT_EQ(device.requestCount(), 2u);
    const auto sent = device.requests();
    // The last two bytes of the 6-byte head are the part number, counted from 1, and the number of
    // parts. The head comes on top of the 1000 bytes.
    EXPECT_EQ(sent[0].left(6).toHex(' '), QByteArray("47 52 0c 01 01 02"));
    EXPECT_EQ(sent[1].left(6).toHex(' '), QByteArray("47 52 0c 01 02 02"));
    EXPECT_EQ(sent[0].size() - 6, 1000);
    EXPECT_EQ(sent[0].mid(6) + sent[1].mid(6), packets);
}
