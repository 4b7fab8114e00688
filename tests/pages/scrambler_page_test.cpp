/*
 * Checks the scrambler page's configuration form against a scripted device. A reply is scripted,
 * the page reads it into its block and its channel edits, and a press of the confirm button sends
 * the block back, which the tests compare byte by byte with what was read. Protocol versions are
 * read and written apart from the block, and a confirm carries them only after they were read from
 * the node now selected. The other tests cover refused input, a change of node between read and
 * confirm, and the rules of the single edits.
 */
#include "pages/scrambler_page.h"
#include "pages/page_test_host.h"
#include "support/fake_device.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/message_box.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

using pages::TScramblerPage;

const QByteArray kScrReadRequest("\x47\x40\x03", 3);
// The fourth byte tells a read (0x00) from a write (0x01), so the scripted answer has to name all
// four bytes to serve the read alone.
const QByteArray kScrVersionRequest("\x47\x40\x0B\x00", 4);

// A configuration reply of `length` bytes whose channels hold sound values.
QByteArray scrPageReply(int length)
{
    // The first three bytes are the command header, so an offset n inside the block is byte 3 + n
    // of the datagram. Multi-byte values lie low byte first.
    BlockImage image(547);
    image.put(0, 1, 0x47).put(1, 1, 0x40).put(2, 1, 0x03);
    // The four channel records are 120 bytes each, but they are not evenly spaced: the block's
    // shared fields sit in the gap from 240 to 279, between the second and the third record.
    for (const int record : {0, 120, 280, 400}) {
        const int at = 3 + record;
        image.put(at, 1, 10).put(at + 1, 1, 1).put(at + 2, 1, 2).put(at + 3, 1, 3 + record / 120);
        image.put(at + 4, 4, 0x0B00001A).put(at + 8, 2, 5000 + record).put(at + 10, 2, 7).put(at + 12, 2, 0x1FF0);
        image.put(at + 14, 2, 6000).put(at + 16, 4, 0x11223344).put(at + 20, 1, record == 120 ? 1 : 0);
        image.put(at + 21, 1, 1).put(at + 22, 2, 0x0100).put(at + 86, 1, 0xFF);
    }
    image.put(3 + 244, 1, 0x83).put(3 + 272, 4, 38015).put(3 + 276, 4, 10).put(3 + 536, 2, 4321);
    // Offset 296 is 280 + 16, inside the third record, so this must follow the loop or the loop
    // would overwrite it. A 307-byte reply still contains these bytes although it shows two
    // channels, and a confirm has to return them unchanged.
    image.put(3 + 296, 4, 0x55667788); // bytes a two-channel device leaves to the console
    // A cut at 523 ends exactly with the fourth record (3 + 400 + 120), so the value at offset 536
    // is missing from that reply.
    return image.bytes().left(length);
}

// The members are built in this order and destroyed in reverse: the host refers to the device and
// the page to the host, so neither may be declared after its user.
struct ScramblerPageFixture : ::testing::Test
{
    FakeDevice device;
    PageTestHost host{device};
    TScramblerPage page{host};
    MessageBoxRecorder boxes;

    // Replaces everything scripted before, so any other answer a test needs, such as the versions,
    // must be scripted after this call. The requests are cleared at the end so that the read
    // itself is not counted later.
    void read(int length)
    {
        device.clearScript();
        device.reply(kScrReadRequest, scrPageReply(length));
        page.GetScramblerConfig();
        device.clearRequests();
    }
    // Returns the last request once at least one has come, or an empty array if none comes within
    // waitMs. Tests that expect a refusal pass a shorter time, because they sit through all of it.
    // Where versions follow the block, the result may be either datagram, so such tests look into
    // device.requests() instead.
    QByteArray confirm(int waitMs = 10000)
    {
        device.clearRequests();
        page.BitBtn21->click();
        if (!device.waitForRequests(1, waitMs))
            return {};
        return device.lastRequest();
    }
};

TEST_F(ScramblerPageFixture, ReadShowsTheChannelsItsLengthCountsAndConfirmWritesThemBack)
{
    struct Case { int replyLength; int channels; int confirmLength; };
    // The reply's length alone decides the channel count. A 523-byte reply is confirmed with 547
    // bytes, while the other two lengths go back as long as they came.
    for (const Case c : {Case{307, 2, 307}, Case{523, 4, 547}, Case{547, 4, 547}}) {
        read(c.replyLength);
        ASSERT_EQ(page.ScramblerChannelCount(), c.channels) << c.replyLength;
        EXPECT_EQ(page.Channels[0].EcmgIp->text(), QLatin1String("10.1.2.3"));
        EXPECT_EQ(page.Channels[1].EmmgUdpPort->text(), QLatin1String("6000"));
        EXPECT_EQ(page.Channels[0].EmmPid->text(), QLatin1String("1FF0"));
        EXPECT_EQ(page.Channels[0].SuperCasId->text(), QLatin1String("B00001A"));
        EXPECT_EQ(page.edtScramblerOutputStream->text(), QLatin1String("38.015"));
        if (c.channels == 4) {
            EXPECT_EQ(page.Channels[3].EcmgPort->text(), QLatin1String("5400"));
        }

        const QByteArray sent = confirm();
        QByteArray expected = QByteArray("\x47\x40\x04", 3) + scrPageReply(c.replyLength).mid(3);
        // Only the 523-byte case changes here: 24 zero bytes are appended to reach 547.
        expected = expected.leftJustified(c.confirmLength, '\0', true);
        EXPECT_EQ(sent, expected) << FirstDifference(sent, expected);
        EXPECT_TRUE(boxes.texts().isEmpty());
    }
}

// An EMMG mode no item carries shows no item, and Confirm writes it back as read.
TEST_F(ScramblerPageFixture, AnEmmgModeNoItemCarriesGoesBackAsRead)
{
    QByteArray reply = scrPageReply(547);
    reply[3 + 20] = 5; // channel 1's EMMG mode
    device.clearScript();
    device.reply(kScrReadRequest, reply);
    page.GetScramblerConfig();
    EXPECT_EQ(page.Channels[0].EmmgCommType->currentIndex(), -1);
    EXPECT_EQ(page.Channels[0].EmmgCommType->placeholderText(), UnlistedValueText(5)) << "the mode read is told";
    EXPECT_EQ(page.Channels[0].EmmgUdpPort->text(), QLatin1String("6000"));
    EXPECT_EQ(page.Channels[1].EmmgCommType->currentIndex(), 1); // a mode an item carries

    const QByteArray sent = confirm();
    const QByteArray expected = QByteArray("\x47\x40\x04", 3) + reply.mid(3);
    EXPECT_EQ(sent, expected) << FirstDifference(sent, expected);
}

// An AC index is a position in the AC table's rows, read apart: one the rows do not reach shows no
// row and tells the index, "none" (0xFF) tells nothing, and Confirm writes each back as read.
TEST_F(ScramblerPageFixture, AnAcIndexPastTheAcTablesRowsIsToldAndGoesBackAsRead)
{
    QByteArray reply = scrPageReply(547);
    reply[3 + 86] = 3;       // channel 1, program slot 0
    reply[3 + 120 + 86] = 1; // channel 2, program slot 0
    device.clearScript();
    device.reply(kScrReadRequest, reply);
    page.GetScramblerConfig();
    // The AC table's two rows arrive as its refill puts them: quietly, then the program shown again.
    for (const auto &c : page.Channels) {
        // Qt selects row 0 when the first items enter an empty combo box. Unblocked, that signal
        // would count as a choice and could put index 0 into the block in place of the index read.
        const QSignalBlocker quiet(c.AcIndex);
        c.AcIndex->addItems({QStringLiteral("AC 0"), QStringLiteral("AC 1")});
    }
    page.SelectScramblerProgram(0);

    const struct {
        int channel, row;
        QString note;
    } shown[] = {{0, -1, UnlistedValueText(3)}, {1, 1, QString()}, {2, -1, QString()}};
    for (const auto &c : shown) {
        SCOPED_TRACE(c.channel);
        EXPECT_EQ(page.Channels[std::size_t(c.channel)].AcIndex->currentIndex(), c.row);
        EXPECT_EQ(page.Channels[std::size_t(c.channel)].AcIndex->placeholderText(), c.note);
    }
    const QByteArray sent = confirm();
    const QByteArray expected = QByteArray("\x47\x40\x04", 3) + reply.mid(3);
    EXPECT_EQ(sent, expected) << FirstDifference(sent, expected);
}

TEST_F(ScramblerPageFixture, ReadOfUnknownLengthChangesNothing)
{
    read(547);
    page.Channels[2].EcmgIp->setText(QStringLiteral("typed"));
    device.clearScript();
    // 400 is none of the known lengths 307, 523 and 547. The typed text is the witness: a refill
    // of the edits would replace it with an address.
    device.reply(kScrReadRequest, scrPageReply(400));
    page.GetScramblerConfig();
    EXPECT_EQ(page.ScramblerChannelCount(), 4);
    EXPECT_EQ(page.Channels[2].EcmgIp->text(), QLatin1String("typed"));
    EXPECT_EQ(page.Block().get(0, pages::ScramblerRecordField::EcmgPort), 5000);
}

TEST_F(ScramblerPageFixture, ConfirmIsRefusedBeforeAReadAndOnABadChannel)
{
    EXPECT_TRUE(confirm(1500).isEmpty());
    ASSERT_EQ(boxes.texts().size(), 1);

    read(547);
    page.Channels[2].EcmgIp->setText(QStringLiteral("10.0.0.256"));
    EXPECT_TRUE(confirm(1500).isEmpty());
    EXPECT_EQ(boxes.lastText(), QLatin1String("IP Address Error"));
    EXPECT_EQ(page.PageControl10->currentIndex(), 2);

    // Channel 3 must be valid again before channel 4 is tried, or its address would be refused
    // first. 2000 is one above the highest hexadecimal PID, 1fff.
    page.Channels[2].EcmgIp->setText(QStringLiteral("10.0.0.255"));
    page.Channels[3].EmmPid->setText(QStringLiteral("2000"));
    EXPECT_TRUE(confirm(1500).isEmpty());
    EXPECT_EQ(boxes.lastText(), QLatin1String("Range Hex(0--1fff)"));
}

TEST_F(ScramblerPageFixture, VersionsAreWrittenOnlyAfterAGoodRead)
{
    read(307);
    confirm();
    EXPECT_FALSE(device.waitForRequests(2, 1200)); // the block only

    device.reply(kScrVersionRequest, QByteArray("\x47\x40\x0B\x00\x03\x02\x03\x02", 8));
    page.GetScramblerProtocolVersions();
    EXPECT_EQ(page.Channels[0].ProtocolVersion->currentText(), QLatin1String("3"));
    // Only channel 2 is edited, from 2 to 3, so the versions read as 3 2 3 2 must go out as 3 3 3
    // 2. All four are written although this device shows two channels.
    page.Channels[1].ProtocolVersion->setEditText(QStringLiteral("3"));
    confirm();
    ASSERT_TRUE(device.waitForRequests(2, 10000));
    EXPECT_EQ(device.requests()[1], QByteArray("\x47\x40\x0B\x01\x03\x03\x03\x02", 8));
}

// The tree selects another node: the block and the versions read from the first are forgotten, and
// Confirm sends the new node nothing until it is read.
TEST_F(ScramblerPageFixture, ConfirmAfterSelectingAnotherNodeWaitsForItsRead)
{
    read(547);
    device.reply(kScrVersionRequest, QByteArray("\x47\x40\x0B\x00\x03\x02\x03\x02", 8));
    page.GetScramblerProtocolVersions();
    FakeDevice b;
    host.select(b);
    ForgetKeptState(&page);
    device.clearRequests();
    EXPECT_EQ(page.ScramblerChannelCount(), 0);
    EXPECT_TRUE(page.Channels[0].ProtocolVersion->currentText().isEmpty());
    boxes.clear();
    // The button is pressed directly because confirm() watches the first device, while here the
    // new node is the one that must stay silent.
    page.BitBtn21->click();
    EXPECT_FALSE(b.waitForRequests(1, 300));
    EXPECT_EQ(device.requestCount(), 0u);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QLatin1String("Read the device first: Stand Alone Scrambler")))
        << boxes.lastText().toStdString();
}

// The tree selects B after A was read whole; B answers its configuration and versions reads but one,
// each case leaving out another (one at a time, so that no check hides behind another). Without B's
// configuration Confirm sends nothing and says why; without B's versions it sends B's block alone;
// with both, B's block and B's versions. Nothing of A's reaches B.
TEST_F(ScramblerPageFixture, ConfirmAfterSelectingAnotherNodeSendsOnlyWhatThatNodeGave)
{
    QByteArray configOfB = scrPageReply(547);
    // 5017 is 0x1399 and A's 5000 is 0x1388, so the low byte is what tells the two nodes' blocks
    // apart; the high byte is 0x13 in both.
    configOfB[3 + 8] = char(0x99); // channel 1's ECMG port: 5017 instead of 5000
    configOfB[3 + 9] = char(0x13);
    // Each of the four versions differs from A's 3 2 3 2, so a single one left over from A would
    // show.
    const QByteArray versionsOfB("\x47\x40\x0B\x00\x02\x03\x02\x03", 8);
    const struct {
        const char *name;
        QByteArray silent; // empty: none
        bool block, versions;
    } cases[] = {
        {"configuration silent", kScrReadRequest, false, false},
        {"versions silent", kScrVersionRequest, true, false},
        {"every read answered", {}, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The pass before left its own B selected, and that B ended with the pass, so each case
        // starts again from A with nothing kept.
        host.select(device);
        ForgetKeptState(&page);
        read(547);
        device.reply(kScrVersionRequest, QByteArray("\x47\x40\x0B\x00\x03\x02\x03\x02", 8));
        page.GetScramblerProtocolVersions();
        // Without this the case would prove nothing: A's versions must really be on the page
        // before they can be shown to be forgotten.
        ASSERT_EQ(page.Channels[0].ProtocolVersion->currentText(), QLatin1String("3"));

        FakeDevice b;
        b.reply(kScrReadRequest, configOfB);
        b.reply(kScrVersionRequest, versionsOfB);
        if (!c.silent.isEmpty())
            b.silence(c.silent);
        host.select(b);
        ForgetKeptState(&page);
        page.GetScramblerConfig();
        page.GetScramblerProtocolVersions();
        // B's own reads are dropped from the count here, so that what follows holds nothing but
        // the datagrams of the confirm.
        b.clearRequests();
        device.clearRequests();
        boxes.clear();
        page.BitBtn21->click();
        const size_t expected = (c.block ? 1u : 0u) + (c.versions ? 1u : 0u);
        if (expected > 0) {
            EXPECT_TRUE(b.waitForRequests(expected, 10000));
        }
        // Waits for one datagram more than expected, so that a late or surplus one is caught as
        // well as a missing one.
        EXPECT_FALSE(b.waitForRequests(expected + 1, 1200));
        const std::vector<QByteArray> sent = b.requests();
        ASSERT_EQ(sent.size(), expected);
        if (c.block) {
            EXPECT_EQ(quint8(sent[0][3 + 8]), 0x99);
            EXPECT_EQ(quint8(sent[0][3 + 9]), 0x13);
        } else {
            ASSERT_EQ(boxes.texts().size(), 1);
            EXPECT_TRUE(boxes.lastText().startsWith(QLatin1String("Read the device first: Stand Alone Scrambler")))
                << boxes.lastText().toStdString();
        }
        if (c.versions) {
            EXPECT_EQ(sent[1], QByteArray("\x47\x40\x0B\x01\x02\x03\x02\x03", 8));
        }
        EXPECT_EQ(device.requestCount(), 0u);
    }
}

TEST_F(ScramblerPageFixture, EcmPidAndAcIndexGoToTheSelectedProgramSlot)
{
    read(547);
    page.Channels[0].AcIndex->addItems({QStringLiteral("AC 0"), QStringLiteral("AC 1")});
    QLineEdit *ecm = page.Channels[0].EcmPid;
    ecm->setText(QStringLiteral("1a"));
    QTest::keyClick(ecm, Qt::Key_Return);
    EXPECT_EQ(ecm->text(), QLatin1String("001a"));
    EXPECT_EQ(page.Block().ecmPid(0, 0), 0x1A);

    // From here the edits belong to slot 5. Its AC index was read as 0, so choosing row 1 below is
    // a real change and the combo box signals it.
    page.SelectScramblerProgram(5);
    ecm->setText(QStringLiteral("2b"));
    QTest::keyClick(ecm, Qt::Key_Return);
    page.Channels[0].AcIndex->setCurrentIndex(1);
    EXPECT_EQ(page.Block().ecmPid(0, 5), 0x2B);
    EXPECT_EQ(page.Block().acIndex(0, 5), 1);
    EXPECT_EQ(page.Block().ecmPid(0, 0), 0x1A);

    const QByteArray sent = confirm();
    // ECM PIDs take two bytes per slot from record offset 22, so slot 5 starts at 22 + 10. AC
    // indexes take one byte per slot from 86, so slot 5 is at 86 + 5.
    EXPECT_EQ(quint8(sent[3 + 22 + 10]), 0x2B);
    EXPECT_EQ(quint8(sent[3 + 86 + 5]), 1);
    EXPECT_EQ(quint8(sent[3 + 240 + 4]), 0x83); // the masks travel back as read
}

TEST_F(ScramblerPageFixture, ExitChecksOfTheChannelEdits)
{
    QLineEdit *port = page.Channels[0].EcmgPort;
    // Ports are pulled into the range 1 to 64000 when the edit is left, and an empty edit counts
    // as below it. No configuration has been read here, so the checks do not depend on one.
    for (const auto &[typed, shown] : {std::pair{"70000", "64000"}, std::pair{"0", "1"}, std::pair{"", "1"}}) {
        port->setText(QLatin1String(typed));
        QTest::keyClick(port, Qt::Key_Return);
        EXPECT_EQ(port->text(), QLatin1String(shown)) << typed;
    }
    QLineEdit *ip = page.Channels[1].EcmgRebundIp;
    ip->setText(QStringLiteral("1..2.3"));
    QTest::keyClick(ip, Qt::Key_Return);
    EXPECT_EQ(boxes.lastText(), QLatin1String("IP Address Error"));

    // Typed keys: hexadecimal edits drop other letters.
    QLineEdit *cas = page.Channels[3].SuperCasId;
    cas->clear();
    QTest::keyClicks(cas, QStringLiteral("1g2"));
    EXPECT_EQ(cas->text(), QLatin1String("12"));
}

TEST_F(ScramblerPageFixture, OneChannelStaysActiveThroughChannelsThreeAndFour)
{
    read(547);
    // setChecked() does not emit clicked, whereas click() acts as the operator's press. The boxes
    // are therefore prepared with the first and the rule is tried with the second.
    for (int ch = 0; ch < 3; ++ch)
        page.Channels[std::size_t(ch)].Enable->setChecked(false);
    page.Channels[3].Enable->click();
    EXPECT_TRUE(page.Channels[3].Enable->isChecked());
    EXPECT_EQ(boxes.lastText(), QLatin1String("not less than one channel!"));

    page.Channels[3].Enable->setChecked(false);
    page.Channels[0].Enable->setChecked(true);
    page.Channels[0].Enable->click(); // channel 1 has no such rule
    EXPECT_FALSE(page.Channels[0].Enable->isChecked());
    EXPECT_FALSE(page.Channels[0].EcmPid->isEnabled());
}

TEST_F(ScramblerPageFixture, EmmgModeSwitchesThePortEdits)
{
    auto &c = page.Channels[0];
    c.EmmgTcpPort->setText(QStringLiteral("6000"));
    c.EmmgCommType->setCurrentIndex(1);
    EXPECT_TRUE(c.EmmgUdpPort->isEnabled());
    // Mode 1 leaves the UDP port open for editing, and the TCP port is emptied as well as
    // disabled, so the 6000 set above is gone.
    EXPECT_FALSE(c.EmmgTcpPort->isEnabled());
    EXPECT_TRUE(c.EmmgTcpPort->text().isEmpty());
}

} // namespace
} // namespace orvik::test
