/*
 * Checks that choosing a device node in the main window opens the right page and sends the right
 * datagrams, and that replies and files end up in the page's widgets. A test usually registers
 * canned answers keyed by the opening bytes of a request, selects a node that points at the fake
 * device, then compares the recorded requests and the widgets. Answers have to be registered
 * before the step that asks for them, because a selection or click can read the device at once.
 * Request numbers count from the start of the test or from the last clearRequests, so tests clear
 * the record before they check the order of a later command. Alarm and online changes skip the
 * network and are handed straight to a TTreeMonitorHost.
 */
#include "main_window_fixture.h"
#include "pages/ds3_page.h"
#include "pages/encoder_4in1_channel.h"
#include "pages/encoder_4in1_pages.h"
#include "pages/encoder_page.h"
#include "pages/mux2_out_page.h"
#include "pages/mux4_out_frame.h"
#include "pages/en_mul_frame.h"
#include "pages/en_params_frame.h"
#include "pages/qpsk_to_qam_page.h"
#include "pages/scrambler_page.h"
#include "pages/teletext_mux_page.h"
#include "shell/app/shared_dialogs.h"
#include "shell/app/t_form1_monitor_host.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/widgets/yes_no_shape.h"
#include "shell/app/toolbar_commands.h"
#include "support/fake_device.h"
#include "support/test_env.h"
#include "toolbox/dialogs/channel_tree_helpers.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

namespace orvik {
namespace {

// The main window's built-in device pages, driven through the tree, the buttons under it and the
// toolbar, against the fake device.
class MainWindowPagesTest : public test::MainWindowFixture {
protected:
    // Runs before each test. If the toolbar commands are not found, the fatal assertion here makes
    // GoogleTest skip the test body, so tests can use m_commands and m_point without checking
    // them.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_commands = m_window->findChild<TToolbarCommands *>();
        ASSERT_NE(m_commands, nullptr);
        // An empty pause lets toolbar commands go on without waiting for real time.
        m_commands->SetPause([](int) {});
        // The chooser reads m_chosenFile when it is called, not when it is installed, so a test
        // may set or change the path at any time before it clicks Save or Load. No real file
        // dialog is run.
        m_commands->SetFileChooser([this](QFileDialog &) { return m_chosenFile; });
        m_point = addFreqPoint(QStringLiteral("Channel 9"));
    }
    // Waits until count requests have been recorded and returns the last of them, so count is
    // one-based and includes earlier requests. On a timeout it records a failure and returns an
    // empty array, and the caller's size check then fails before any byte is indexed. EXPECT is
    // used because GoogleTest's fatal assertions cannot stand in a function that returns a value.
    QByteArray nextRequest(size_t count)
    {
        EXPECT_TRUE(m_device.waitForRequests(count));
        return m_device.requests().size() >= count ? m_device.requests()[count - 1] : QByteArray();
    }

    test::FakeDevice m_device;
    TToolbarCommands *m_commands = nullptr;
    // The frequency point under which the tests hang their device nodes.
    QTreeWidgetItem *m_point = nullptr;
    // Path handed back by the file chooser for both saving and loading; empty until a test sets
    // it.
    QString m_chosenFile;
};

// Builds the 113-byte answer to the encoder's block request, zero except for the fields set here.
// The name starts at offset 68 with its length in the byte before it, so at most 45 bytes fit; a
// longer name would make the array grow past 113.
QByteArray encoderReplyNamed(const QByteArray &name)
{
    QByteArray reply(113, 0);
    reply[0] = 0x30; // PMT PID 0x30
    reply[66] = 1;   // SDT on
    reply[67] = char(name.size());
    reply.replace(68, name.size(), name);
    return reply;
}

// Reads a block into the page, then sends the page back with BitBtn2. The sent datagram begins
// with command byte 6, so each field lies one byte later than in the reply: the PID moves from 0
// to 1 and the name from 68 to 69.
TEST_F(MainWindowPagesTest, SelectingAnEncoderReadsItsBlockAndTheButtonsUnderTheTreeMoveIt)
{
    m_device.reply(QByteArray(1, 0x05), encoderReplyNamed("Evening"));
    select(addDevice(m_point, 1, m_device.ip(), m_device.port()));
    EXPECT_EQ(nextRequest(1), QByteArray(1, 0x05));
    EXPECT_TRUE(tabVisible(m_window->tabEncoder));
    EXPECT_TRUE(m_window->BitBtn1->isVisibleTo(m_window.get()));
    EXPECT_EQ(m_window->tabEncoder->Edit9->text(), QStringLiteral("Evening"));

    m_window->BitBtn2->click();
    const QByteArray sent = nextRequest(2);
    ASSERT_EQ(sent.size(), 113);
    EXPECT_EQ(sent[0], 6);
    EXPECT_EQ(sent[1], 0x30);
    EXPECT_EQ(sent.mid(69, 7), QByteArray("Evening"));
}

// No reply is registered, so the values sent must be the page's own defaults and not something
// read from the device.
TEST_F(MainWindowPagesTest, FactorySettingOfAnEncoderConfirmsTheDefaults)
{
    select(addDevice(m_point, 1, m_device.ip(), m_device.port()));
    ASSERT_TRUE(m_device.waitForRequests(1)); // the selection's refresh, unanswered
    m_window->SpeedButton8->click();          // "Are you sure?" answered OK
    const QByteArray sent = nextRequest(2);
    ASSERT_EQ(sent.size(), 113);
    EXPECT_EQ(sent[0], 6);
    EXPECT_EQ(sent[1], 0x20);
    // The value 6000 is 0x1770 and goes out low byte first: 0x70 at offset 53, 0x17 at 54. The
    // cast keeps a byte above 0x7F from comparing as negative where char is signed.
    EXPECT_EQ(quint8(sent[53]), 6000 & 0xFF);
    EXPECT_EQ(quint8(sent[54]), 6000 >> 8);
}

// Saves what was read, changes the page, and loads the file again, which must both restore the
// page and send the block to the device.
TEST_F(MainWindowPagesTest, EncoderFilesRoundTripThroughTheToolbarAndOtherKindsAreRefused)
{
    m_device.reply(QByteArray(1, 0x05), encoderReplyNamed("Kept"));
    select(addDevice(m_point, 1, m_device.ip(), m_device.port()));
    ASSERT_TRUE(m_device.waitForRequests(1));
    m_chosenFile = QDir(test::testRoot()).filePath(QStringLiteral("window-encoder.bin"));
    m_window->btnSaveDevCfg->click();
    QFile saved(m_chosenFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray image = saved.readAll();
    saved.close();
    ASSERT_EQ(image.size(), 113);
    // The file begins with 1 where the datagram begins with its command byte, which is why the
    // comparison after the load leaves out byte 0 on both sides.
    EXPECT_EQ(image[0], 1);

    m_window->tabEncoder->Edit9->setText(QStringLiteral("Changed"));
    m_window->btnLoadDevCfg->click();
    const QByteArray sent = nextRequest(2);
    EXPECT_EQ(sent.mid(1), image.mid(1));
    EXPECT_EQ(m_window->tabEncoder->Edit9->text(), QStringLiteral("Kept"));

    // A 4-in-1 file is refused with a message; nothing is sent.
    QFile other(m_chosenFile);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // Overwrites the saved file with 413 bytes that begin with 9 instead of 1.
    other.write(QByteArray(1, 9) + QByteArray(412, 0));
    other.close();
    // Cleared so that the count of 1 below can only come from the refusal.
    m_messages.clear();
    m_window->btnLoadDevCfg->click();
    // Gives a datagram sent by mistake time to arrive. The count must stay at 2: the read on
    // selection and the write of the first load.
    QTest::qWait(50);
    EXPECT_EQ(m_device.requestCount(), 2u);
    EXPECT_EQ(m_messages.count(), 1);
}

TEST_F(MainWindowPagesTest, FourInOneNodeShowsFivePagesWithRedLampsAndDefaultsWithoutReadingOffline)
{
    pages::TEncoder4In1Pages *pages = m_window->Encoder4In1Pages;
    ASSERT_NE(pages, nullptr);
    // A value other than the default, so that finding 27 after the selection shows the defaults
    // were really applied.
    pages->Edit21->setText(QStringLiteral("12.5"));
    select(addDevice(m_point, 9, m_device.ip(), m_device.port()));
    EXPECT_TRUE(tabVisible(pages->General));
    for (QWidget *channel : pages->Channels)
        EXPECT_TRUE(tabVisible(channel));
    // The General sheet and the four channel sheets, and no page of another device.
    EXPECT_EQ(visibleTabCount(), 5);
    EXPECT_EQ(m_window->PageControl1->currentWidget(), pages->General);
    EXPECT_TRUE(m_window->BitBtn2->isVisibleTo(m_window.get()));
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(pages->Lamp(n)->brushColor(), LampQColor(LampColour::Red)) << n;
    EXPECT_EQ(pages->Edit21->text(), QStringLiteral("27"));
    QTest::qWait(50);
    for (const QByteArray &request : m_device.requests())
        EXPECT_NE(request, QByteArray(1, 0x01)); // offline: the block is not read
}

// Feeds alarm replies directly to the monitor host, with no polling, and checks the lamps after
// each one.
TEST_F(MainWindowPagesTest, AlarmRepliesPaintTheFourInOneLampsThroughTheMonitorHost)
{
    pages::TEncoder4In1Pages *pages = m_window->Encoder4In1Pages;
    select(addDevice(m_point, 9, m_device.ip(), m_device.port()));
    TTreeMonitorHost host(*m_window);
    // An 'F' reply of the selected device: all green, then CH2 (code 5) and CH4 (code 7) red.
    const QByteArray reply("\x47\x95\x46\x03\x05\x00\x07\x00\x00\x00", 10);
    // Byte 3 of the reply is the number of entries, here 3, and each entry takes two bytes with
    // the code in the first. A code is the channel number plus 3, so 5 lights channel 2, 7 lights
    // channel 4, and the closing 0 lights nothing.
    host.AlarmsArrived(0x46, m_device.ip(), reply);
    const std::array<LampColour, 4> expected{LampColour::Green, LampColour::Red, LampColour::Green, LampColour::Red};
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(pages->Lamp(n)->brushColor(), LampQColor(expected[std::size_t(n - 1)])) << n;
    // A reply of another device changes nothing; an empty family-9 list of the shown one clears all.
    host.AlarmsArrived(0x46, QStringLiteral("10.9.9.9"), QByteArray("\x47\x95\x46\x01\x04\x00", 6));
    // The foreign reply carried code 4, which belongs to channel 1. That lamp would be red now if
    // the address were not compared.
    EXPECT_EQ(pages->Lamp(1)->brushColor(), LampQColor(LampColour::Green));
    host.AlarmsArrived(9, m_device.ip(), QByteArray("\x47\x95\x09\x00", 4));
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(pages->Lamp(n)->brushColor(), LampQColor(LampColour::Green)) << n;
}

// Covers the online read on selection, then the lamps through online, alarm and offline events.
TEST_F(MainWindowPagesTest, SuperEncoderLampsFollowAlarmsAndOfflineThroughTheMonitorHost)
{
    pages::TfmEn_Mul *frame = m_window->fmEnMul;
    ASSERT_NE(frame, nullptr);
    m_window->show(); // the frame's trees and lists are made at the window's show
    m_device.reply(QByteArray("\x47\x48\x04", 3), QByteArray("\x47\x48\x04", 3)); // too short: nothing shown
    // Empty input and output lists: an online node reads both trees.
    m_device.reply(QByteArray("\x47\x48\x03", 3), QByteArray("\x47\x48\x03\x01\x00\x00\x00\x00", 8));
    m_device.reply(QByteArray("\x47\x48\x08", 3), QByteArray("\x47\x48\x08\x01\x00\x00\x00\x00", 8));
    select(addDevice(m_point, 13, m_device.ip(), m_device.port(), kImageOnline));
    EXPECT_TRUE(tabVisible(sheetOf(frame)));
    EXPECT_EQ(frame->DeviceIp(), m_device.ip());
    int inputReads = 0;
    int outputReads = 0;
    bool got = false;
    // The requests are examined without a wait, so this relies on the selection finishing its
    // reads before it returns. The general read must match in full, while the tree reads are
    // recognised by their first three bytes.
    for (const QByteArray &r : m_device.requests()) {
        got = got || r == QByteArray("\x47\x48\x04", 3);
        inputReads += r.startsWith(QByteArray("\x47\x48\x03", 3)) ? 1 : 0;
        outputReads += r.startsWith(QByteArray("\x47\x48\x08", 3)) ? 1 : 0;
    }
    EXPECT_TRUE(got); // an online node is read, then both trees
    EXPECT_EQ(inputReads, 5);
    EXPECT_EQ(outputReads, 5);

    TTreeMonitorHost host(*m_window);
    host.FrameOnline(13, m_device.ip(), 13, true);
    EXPECT_TRUE(frame->Online());
    // Codes 5, 0, 7: only channel 2 turns red, the scan ends at 0.
    host.AlarmsArrived('H', m_device.ip(), QByteArray("\x47\x95\x48\x03\x05\x00\x00\x00\x07\x00", 10));
    // The 7 that follows the 0 in the reply would turn channel 4 red, so a green fourth lamp shows
    // that the scan stopped at the 0.
    const std::array<LampColour, 4> expected{LampColour::Green, LampColour::Red, LampColour::Green, LampColour::Green};
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(frame->Lamps[std::size_t(n)]->brushColor(), LampQColor(expected[std::size_t(n)])) << n;
    // Going offline turns all four lamps red, including the three that no alarm had touched.
    host.FrameOnline(13, m_device.ip(), 13, false);
    EXPECT_FALSE(frame->Online());
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(frame->Lamps[std::size_t(n)]->brushColor(), LampQColor(LampColour::Red)) << n;
}

// Gives the device known general settings, reads them into the page, saves them, spoils one field
// and loads the file, which must bring the field back and write to the device.
TEST_F(MainWindowPagesTest, SuperEncoderLocalSaveAndLoadGoThroughItsConfigurationFile)
{
    pages::TfmEn_Mul *frame = m_window->fmEnMul;
    ASSERT_NE(frame, nullptr);
    m_window->show();
    m_device.reply(QByteArray("\x47\x48", 2), QByteArray("\x47\x48", 2)); // answered, carrying nothing
    // Answers for the input and output trees with six zero bytes after the echoed command. They
    // stand in for the bare echo above, which carries no list.
    for (const char *command : {"\x03", "\x08"})
        m_device.reply(QByteArray("\x47\x48", 2) + command, QByteArray("\x47\x48", 2) + command + QByteArray(6, '\0'));
    m_device.reply(QByteArray("\x47\x48\x01\x02", 4), QByteArray("\x47\x48\x01\x02\x00\x00\x00\x00\x00", 9));
    m_device.reply(QByteArray("\x47\x48\x13", 3), QByteArray("\x47\x48\x13\x00\x00", 5)); // empty pass lists
    select(addDevice(m_point, 13, m_device.ip(), m_device.port(), kImageOffline));
    frame->edtbOutput_stream->setText(QStringLiteral("0"));
    frame->edtIpOutPort->setText(QStringLiteral("0"));
    for (pages::TfmEnParams *channel : frame->fmEnParams)
        channel->ipOutPort()->setText(QStringLiteral("0"));
    // The file stores only what was read: the general block comes from the device.
    pages::EncGeneralBlock general;
    pages::IpOutBlock ipOut;
    // BuildBlocks turns the current page into a complete general block. Only the two values of
    // interest are then changed, and its encoding becomes the device's answer.
    ASSERT_TRUE(frame->BuildBlocks(general, ipOut));
    general.outputBitrate = 20000;
    general.outputPort = 1234;
    m_device.reply(QByteArray("\x47\x48\x04", 3), QByteArray("\x47\x48\x04", 3) + general.encode());
    frame->btnGetClick();
    // The block holds 20000 and the page shows it divided by 1000, as 20. The assertion is fatal
    // because the rest of the test depends on the read having worked.
    ASSERT_EQ(frame->edtbOutput_stream->text(), QStringLiteral("20"));
    m_chosenFile = QDir(test::testRoot()).filePath(QStringLiteral("super-encoder.bin"));
    // Removes a file left by an earlier run, so the size checked below belongs to this save.
    QFile::remove(m_chosenFile);
    m_window->btnSaveDevCfg->click();
    EXPECT_EQ(QFileInfo(m_chosenFile).size(), 483148);

    // Differs from the saved 20, so the check after the load cannot pass on old text.
    frame->edtbOutput_stream->setText(QStringLiteral("1"));
    m_device.clearRequests();
    m_window->btnLoadDevCfg->click();
    EXPECT_EQ(frame->edtbOutput_stream->text(), QStringLiteral("20"));
    bool tableWritten = false;
    for (const QByteArray &r : m_device.requests())
        tableWritten = tableWritten || r.startsWith(QByteArray("\x47\x48\x02\x02", 4));
    EXPECT_TRUE(tableWritten);
}

// Waits for the selection's own traffic and then clears the record, so that request 0 is the reset
// command and request 1 the block read that follows it.
TEST_F(MainWindowPagesTest, FourInOneFactorySettingResetsTheDeviceThenRefreshes)
{
    select(addDevice(m_point, 9, m_device.ip(), m_device.port()));
    QTest::qWait(50);
    m_device.clearRequests();
    m_window->SpeedButton8->click();
    ASSERT_TRUE(m_device.waitForRequests(2));
    EXPECT_EQ(m_device.requests()[0], QByteArray("\x47\x0B", 2));
    EXPECT_EQ(m_device.requests()[1], QByteArray(1, 0x01));
}

// Leaves the page first by choosing another kind of node, then comes back to the same kind
// offline. The second step shows that having the page open is not enough to start the poll.
TEST_F(MainWindowPagesTest, Ds3PollRunsOnlyWhileItsPageShowsAnOnlineNode)
{
    select(addDevice(m_point, 5, m_device.ip(), m_device.port(), kImageOnline));
    EXPECT_TRUE(tabVisible(m_window->tabDs3));
    // The window and the page hold the same timer object, so checking the window's pointer checks
    // the page's poll.
    EXPECT_EQ(m_window->Timer1, m_window->tabDs3->Timer1);
    EXPECT_TRUE(m_window->Timer1->isActive());
    select(addDevice(m_point, 1, QStringLiteral("127.0.0.1"), 9));
    EXPECT_FALSE(m_window->Timer1->isActive());
    select(addDevice(m_point, 5, QStringLiteral("127.0.0.1"), 10, kImageOffline));
    EXPECT_FALSE(m_window->Timer1->isActive());
}

TEST_F(MainWindowPagesTest, TwoOutputMultiplexerPageMonitorsOnTheWindowTimer)
{
    pages::TMux2OutPage *page = m_window->tabMux2Out;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(m_window->edtOut2MuxTimeout, page->edtOut2MuxTimeout);
    EXPECT_EQ(page->MuxInputTimeout, m_window->g_2outmux_timeout);

    m_window->show();
    select(addDevice(m_point, 2, m_device.ip(), m_device.port(), kImageOffline));
    EXPECT_TRUE(tabVisible(page));
    EXPECT_EQ(page->PageControl8->currentIndex(), 0);
    // Byte 2 of this answer is 3, which the monitor shows as PrgNum:3.
    m_device.reply(QByteArray("\x47\x10", 2), QByteArray("\x47\x10\x03\x10\x20\x01", 6));
    // Opening this sheet starts the window's timer. The text appears only after a tick has sent
    // the request, so the test has to run the event loop while it waits.
    page->PageControl8->setCurrentWidget(page->TabSheet33);
    EXPECT_TRUE(m_window->Timer2->isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->edtMulCurPrgNum->text() == QLatin1String("PrgNum:3"); }, 10000));

    // Another node's page hides the monitor and stops the timer.
    select(addDevice(m_point, 1, QStringLiteral("127.0.0.1"), 9));
    EXPECT_FALSE(m_window->Timer2->isActive());
}

TEST_F(MainWindowPagesTest, FourOutputMultiplexerNodeReadsBothOutputTreesWhenOnline)
{
    pages::TfmMux_4Out *frame = m_window->fmMux4Out;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(m_window->edt4OutMuxTimeout, frame->edtMuxTimeout);
    // This variable is global and would keep its value for later tests. Only non-fatal checks
    // stand between here and the last line, so the line that puts 10000 back is reached.
    g_4outmux_timeout = 300;
    m_device.reply(QByteArray("\x47\x47\x08", 3), QByteArray("\x47\x47\x08\x01\x00\x00\x00\x00", 8));

    select(addDevice(m_point, 11, m_device.ip(), m_device.port(), kImageOffline));
    EXPECT_TRUE(tabVisible(sheetOf(frame)));
    EXPECT_FALSE(frame->DeviceOnline);
    for (const QByteArray &r : m_device.requests())
        EXPECT_FALSE(r.startsWith(QByteArray("\x47\x47\x08", 3)));

    m_device.clearRequests();
    // Kind 15 opens the same frame as kind 11. With the record cleared, the reads counted below
    // belong to this online selection alone.
    select(addDevice(m_point, 15, m_device.ip(), m_device.port(), kImageOnline));
    EXPECT_TRUE(frame->DeviceOnline);
    int outputReads = 0;
    for (const QByteArray &r : m_device.requests())
        outputReads += r.startsWith(QByteArray("\x47\x47\x08", 3)) ? 1 : 0;
    EXPECT_EQ(outputReads, 16);
    EXPECT_TRUE(frame->Timer1->isActive());

    // Another node stops the frame's monitor.
    select(addDevice(m_point, 1, QStringLiteral("127.0.0.1"), 9));
    EXPECT_FALSE(frame->Timer1->isActive());
    g_4outmux_timeout = 10000;
}

TEST_F(MainWindowPagesTest, ScramblerPageReadsTheSelectedNode)
{
    QByteArray reply(307, 0);
    reply.replace(0, 3, QByteArray("\x47\x40\x03", 3));
    // The block's fields start after the three echoed bytes. The port is stored low byte first:
    // 0x88 then 0x13 gives 0x1388, which is 5000.
    reply[3 + 8] = char(0x88); // channel 1's ECMG port 5000
    reply[3 + 9] = 0x13;
    m_device.reply(QByteArray("\x47\x40\x03", 3), reply);
    select(addDevice(m_point, 8, m_device.ip(), m_device.port()));
    ASSERT_NE(m_window->tabStandAloneScramble, nullptr);
    EXPECT_TRUE(tabVisible(m_window->tabStandAloneScramble));
    m_window->tabStandAloneScramble->GetScramblerConfig();
    EXPECT_EQ(m_window->tabStandAloneScramble->ScramblerChannelCount(), 2);
    EXPECT_EQ(m_window->tabStandAloneScramble->Channels[0].EcmgPort->text(), QStringLiteral("5000"));
}

// Follows the link poller through its life: started by selecting an online node, stopped by
// selecting another, and started again just before the window goes away.
TEST_F(MainWindowPagesTest, OnlineScramblerPollsItsLinkUntilAnotherNodeIsSelected)
{
    QByteArray block(307, 0);
    block.replace(0, 3, QByteArray("\x47\x40\x03", 3));
    m_device.reply(QByteArray("\x47\x40\x03", 3), block);
    m_device.reply(QByteArray("\x47\x40\x02", 3), QByteArray("\x47\x40\x02\x00\x00\x00", 6));
    m_device.reply(QByteArray("\x47\x40\x05", 3), QByteArray("\x47\x40\x05\x00\x00\x00", 6));
    m_device.reply(QByteArray("\x47\x40\x07", 3), QByteArray("\x47\x40\x07\x03\xE8\x00", 6));
    m_device.reply(QByteArray("\x47\x40\x0B", 3), QByteArray("\x47\x40\x0B\x00\x02\x02\x02\x02", 8));
    select(addDevice(m_point, 8, m_device.ip(), m_device.port(), kImageOnline));
    pages::TScramblerPage *page = m_window->tabStandAloneScramble;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Edit38->text(), m_device.ip());
    EXPECT_EQ(page->ScramblerChannelCount(), 2);
    ASSERT_FALSE(m_window->FScramblerLinkThread.isNull());
    EXPECT_EQ(m_window->FScramblerLinkThreadOn, 1);
    // The root's text is set from polled replies, so it can change only while the event loop runs;
    // hence the wait instead of a direct check.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->ScramblerRoot->text(0) == QLatin1String("ASI IN (1.433 Mbps)"); }, 10000));

    select(addDevice(m_point, 1, QStringLiteral("127.0.0.1"), 9));
    // Checked with no wait: the poller must already be gone when the selection returns.
    EXPECT_TRUE(m_window->FScramblerLinkThread.isNull());
    EXPECT_EQ(m_window->FScramblerLinkThreadOn, 0);
    EXPECT_FALSE(page->ScramblerLinkPollRunning());

    // Back on the scrambler, the window closes while the poller waits.
    select(addDevice(m_point, 8, m_device.ip(), m_device.port(), kImageOnline));
    // The test ends with the poller running, so taking down the fixture is itself the last step:
    // it must end cleanly with a poll pending.
    EXPECT_EQ(m_window->FScramblerLinkThreadOn, 1);
}

TEST_F(MainWindowPagesTest, ScramblerLocalLoadReplaysTheSavedFileThenRefreshes)
{
    QByteArray block(547, 0);
    block.replace(0, 3, QByteArray("\x47\x40\x03", 3));
    m_device.reply(QByteArray("\x47\x40\x03", 3), block);
    m_device.reply(QByteArray("\x47\x40\x05", 3), QByteArray("\x47\x40\x05\x00\x00\x00", 6));
    m_device.reply(QByteArray("\x47\x40\x0B", 3), QByteArray("\x47\x40\x0B\x00\x02\x02\x02\x02", 8));
    select(addDevice(m_point, 8, m_device.ip(), m_device.port()));
    m_chosenFile = QDir(test::testRoot()).filePath(QStringLiteral("scrambler-local.bin"));
    QFile::remove(m_chosenFile);
    m_window->btnSaveDevCfg->click();
    ASSERT_TRUE(QFile::exists(m_chosenFile));

    // The answers to the two write commands are registered only now, after the save, which needs
    // just the read commands.
    m_device.reply(QByteArray("\x47\x40\x04", 3), QByteArray("\x47\x40\x04", 3));
    m_device.reply(QByteArray("\x47\x40\x06", 3), QByteArray("\x47\x40\x06", 3));
    m_device.reply(QByteArray("\x47\x40\x02", 3), QByteArray("\x47\x40\x02\x00\x00\x00", 6));
    m_device.clearRequests();
    m_window->btnLoadDevCfg->click();
    pages::TScramblerPage *page = m_window->tabStandAloneScramble;
    // Loading goes on after the click returns, so the record is read only once the page reports
    // that its work is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->ParseRunning(); }, 5000));
    const std::vector<QByteArray> sent = m_device.requests();
    ASSERT_GE(sent.size(), 3u);
    // The file replays the block exactly as it was read, with the read command 0x03 replaced by
    // the write command 0x04. In the same way, the three zero bytes read with 0x05 go back with
    // 0x06.
    QByteArray written = block;
    written[2] = 0x04;
    EXPECT_EQ(sent[0], written);
    EXPECT_EQ(sent[1], QByteArray("\x47\x40\x06\x00\x00\x00", 6));
    EXPECT_EQ(sent[2], QByteArray("\x47\x40\x02", 3)); // the page's Refresh
    QFile::remove(m_chosenFile);
}

TEST_F(MainWindowPagesTest, QpskToQamNodeRefreshesItsPageOnSelectionAndRemoteLoad)
{
    // The device answers the list and the parameters but not the selection.
    QByteArray record(46, 0);
    record[0] = 5;
    // The list arrives as a six-byte header followed by one 46-byte record, which gives the
    // program count of 1 below.
    m_device.replyMany(QByteArray("\x47\x42\x06", 3), {QByteArray("\x47\x42\x06\x00\x00\x01", 6) + record});
    QByteArray params("\x47\x42\x01", 3); // the unit's block begins with the echo
    params.append(QByteArray(16, '\0'));
    // Low byte first: 0xB0 then 0x04 gives 0x04B0, which is 1200.
    params[9] = char(0xB0); // tuner 1200 MHz
    params[10] = 0x04;
    m_device.reply(QByteArray("\x47\x42\x01", 3), params);
    select(addDevice(m_point, 6, m_device.ip(), m_device.port(), kImageOnline));
    EXPECT_TRUE(tabVisible(m_window->tabQpskToQam));
    EXPECT_EQ(m_window->tabQpskToQam->ProgramCount(), 1);
    EXPECT_EQ(m_window->tabQpskToQam->Edits[0]->text(), QStringLiteral("1200"));

    m_device.reply(QByteArray("\x47\x0A", 2), QByteArray("\x47\x0A", 2));
    m_device.clearRequests();
    m_window->SpeedButton3->click();
    // Counts the list requests recorded since the clear. The wait ends at two, and the exact
    // comparison after it also catches a third that has arrived by then.
    const auto listReads = [&] {
        int reads = 0;
        for (const QByteArray &request : m_device.requests())
            reads += request == QByteArray("\x47\x42\x06", 3) ? 1 : 0;
        return reads;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return listReads() >= 2; }, 10000));
    EXPECT_EQ(listReads(), 2); // the page refresh, then its Refresh button
}

} // namespace
// Stands outside the unnamed namespace but can still use the fixture, since names in an unnamed
// namespace are visible in the enclosing one within the same source file.
TEST_F(MainWindowPagesTest, TwoOutputMultiplexerTreesFollowSelectionRemoteLoadAndFactorySetting)
{
    pages::TMux2OutPage *page = m_window->tabMux2Out;
    ASSERT_NE(page, nullptr);
    // Channel 1 routes one program; the others are empty.
    QByteArray view1("\x47\x08\x01\x01", 4);
    // One program entry of 36 bytes. The PID is stored low byte first, and the name fills 15 bytes
    // from offset 20, padded with spaces.
    QByteArray entry(36, 0);
    entry[0] = 0x00; // PMT PID 0x0100
    entry[1] = 0x01;
    entry.replace(20, 15, QByteArray("One").leftJustified(15));
    entry[35] = 1;
    view1 += entry + QByteArray("\x00\x02\x00\x07\x00\x00", 6);
    for (int c = 2; c <= 8; ++c)
        m_device.reply(QByteArray("\x47\x08") + char(c) + char(0), QByteArray("\x47\x08") + char(c) + QByteArray(3, 0));
    m_device.reply(QByteArray("\x47\x08\x01\x00", 4), view1);
    // Set before the selection, which has to leave RadioButton23 and RadioButton25 checked
    // whatever was chosen earlier.
    page->RadioButton27->setChecked(true);

    select(addDevice(m_point, 2, m_device.ip(), m_device.port(), kImageOnline));
    EXPECT_TRUE(page->RadioButton23->isChecked());
    EXPECT_TRUE(page->RadioButton25->isChecked());
    // The channel node is kept for the rest of the test. Reads replace its children but not the
    // node itself, so this pointer stays valid, while a pointer to a child would not.
    QTreeWidgetItem *out1 = ChNodeByNumber(page->TreeView3, 1);
    ASSERT_EQ(out1->childCount(), 1); // "Output" was pressed
    EXPECT_TRUE(out1->child(0)->text(0).startsWith(QStringLiteral("Program 1 One")));

    // Remote Load: the output nodes are emptied and read the remote way.
    m_device.reply(QByteArray("\x47\x0A", 2), QByteArray("\x47\x0A", 2));
    // The device data is the same as before, so only the wording tells the two reads apart: the
    // remote way writes "Prg1   One" where the normal output read writes "Program 1 One".
    m_window->SpeedButton3->click();
    ASSERT_EQ(out1->childCount(), 1);
    EXPECT_EQ(out1->text(0), QStringLiteral("CH1  PrgNum1"));
    EXPECT_TRUE(out1->child(0)->text(0).startsWith(QStringLiteral("Prg1   One")));

    // Factory Setting: the request, then the output read; the input nodes are emptied.
    ChNodeByNumber(page->TreeView2, 2)->addChild(new QTreeWidgetItem(QStringList{QStringLiteral("old")}));
    m_device.clearRequests();
    m_window->SpeedButton8->click();
    // Nine requests are the reset command and one output read for each of the eight channels,
    // beginning with channel 1.
    ASSERT_TRUE(m_device.waitForRequests(9));
    EXPECT_EQ(m_device.requests()[0], QByteArray("\x47\x0B", 2));
    EXPECT_EQ(m_device.requests()[1], QByteArray("\x47\x08\x01\x00", 4));
    EXPECT_EQ(ChNodeByNumber(page->TreeView2, 2)->childCount(), 0);
    EXPECT_TRUE(out1->child(0)->text(0).startsWith(QStringLiteral("Program 1 One")));
}

TEST_F(MainWindowPagesTest, TwoOutputMultiplexerLocalSaveAndLoadGoThroughItsConfigurationFile)
{
    pages::TMux2OutPage *page = m_window->tabMux2Out;
    ASSERT_NE(page, nullptr);
    for (int c = 1; c <= 8; ++c) {
        // No programs: the count, the program-number block and, on channel 1, the CA block.
        m_device.reply(QByteArray("\x47\x08") + char(c),
                       QByteArray("\x47\x08") + char(c) + QByteArray(c == 1 ? 5 : 3, 0));
        m_device.reply(QByteArray("\x47\x13") + char(c), QByteArray("\x47\x13") + char(c) + QByteArray(1, 0));
    }
    // The load must send these last two bytes, 01 02, back to the device, with the byte before
    // them changed from 0 to 1.
    m_device.reply(QByteArray("\x47\x43\x11\x00", 4), QByteArray("\x47\x43\x11\x00\x01\x02", 6));
    m_device.reply(QByteArray("\x47\x06", 2), QByteArray("\x47\x06", 2));
    // The save reads the bitrate, TS id and SDT it stores: 54 Mbit/s, TS id 1000, SDT on.
    m_device.reply(QByteArray("\x47\x01", 2), QByteArray("\x47\x01\x00\xD2\xF0\x03\xE8", 7));
    // In the answer above, 00 D2 F0 is 54000 kbit/s and 03 E8 is 1000, both high byte first. The
    // final 1 here is the SDT switch.
    m_device.reply(QByteArray("\x47\x43\x10", 3), QByteArray("\x47\x43\x10\x00\x01", 5));
    select(addDevice(m_point, 2, m_device.ip(), m_device.port(), kImageOffline));
    // The directory and the saved file are deleted when this object goes out of scope, so there is
    // no older file to remove first.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    m_chosenFile = dir.filePath(QStringLiteral("mux.cfg"));

    m_window->btnSaveDevCfg->click();
    EXPECT_EQ(QFile(m_chosenFile).size(), 550248);
    m_device.clearRequests();
    m_window->btnLoadDevCfg->click();
    int tables = 0, nitWrites = 0;
    for (const QByteArray &request : m_device.requests()) {
        tables += request.startsWith(QByteArray("\x47\x06", 2)) ? 1 : 0;
        nitWrites += request == QByteArray("\x47\x43\x11\x01\x01\x02", 6) ? 1 : 0;
    }
    EXPECT_EQ(tables, 1);
    EXPECT_EQ(nitWrites, 1);
}

} // namespace orvik

namespace orvik {
namespace {

// Kind 2 also opens the two-output multiplexer page in other tests. The difference here is that
// the device answers 47 43 01, and the window then shows the teletext page.
TEST_F(MainWindowPagesTest, TeletextMultiplexerNodeShowsItsPageAndStartsItAgain)
{
    pages::TTeletextMuxPage *page = m_window->tabTeletextMux;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(m_window->edtText2OutMuxTimeout, page->edtText2OutMuxTimeout);
    EXPECT_EQ(page->TeletextMuxTimeout, m_window->g_2outtextmux_timeout);
    EXPECT_EQ(page->cbBatPort->count(), 9);
    EXPECT_EQ(page->cbPatInterval->currentIndex(), -1);

    // Leaves old text and one old row on the page, so that finding both empty shows the selection
    // started it afresh.
    page->Edit114->setText(QStringLiteral("77"));
    page->SetPidRows({{1, 2, 3}});
    m_device.reply(QByteArray("\x47\x43\x01", 3), QByteArray("\x47\x43\x01\x00", 4));
    select(addDevice(m_point, 2, m_device.ip(), m_device.port(), kImageOffline));
    EXPECT_TRUE(tabVisible(page));
    EXPECT_TRUE(page->Edit114->text().isEmpty()); // not read from the node selected now
    EXPECT_EQ(page->ListView9->topLevelItemCount(), 0);
}

// Builds a status reply that is all defaults except for the program list format, preceded by the
// two echoed command bytes. The cast is needed because QByteArray takes its data as const char.
QByteArray teleStatusReply(int format)
{
    TDevStatusReply status;
    status.programListFormat = std::uint32_t(format);
    const auto record = status.encode();
    return QByteArray("\x47\x0F", 2) + QByteArray(reinterpret_cast<const char *>(record.data()), qsizetype(record.size()));
}

// An empty program table of a teletext multiplexer channel in one datagram.
QByteArray teleEmptyTable(int command, int channel)
{
    // The four zero bytes after the command and channel say that the table has no programs.
    return QByteArray("\x47\x43", 2) + char(command) + char(channel) + QByteArray(4, 0);
}

TEST_F(MainWindowPagesTest, TeletextNodeStoresTheListFormatAndRemoteLoadRereadsTheOutputs)
{
    pages::TTeletextMuxPage *page = m_window->tabTeletextMux;
    ASSERT_NE(page, nullptr);
    // Shortens the wait for outputs that do not answer.
    page->OutputTimeoutMs = 200;
    m_device.reply(QByteArray("\x47\x43\x01", 3), QByteArray("\x47\x43\x01\x00", 4));
    m_device.reply(QByteArray("\x47\x0F", 2), teleStatusReply(0));
    for (int c = 1; c <= 8; ++c)
        m_device.reply(QByteArray("\x47\x43\x08", 3) + char(c) + char(0), teleEmptyTable(0x08, c));
    select(addDevice(m_point, 12, m_device.ip(), m_device.port(), kImageOnline));
    EXPECT_EQ(page->TeletextListFormat, 0); // from the status reply (the page starts with 2)
    EXPECT_EQ(ChNodeByNumber(page->TreeView9, 1)->text(0), QStringLiteral("CH1 Program Count0"));

    // A leftover child on the last channel, so its removal shows that Remote Load reached all the
    // way to channel 8.
    ChNodeByNumber(page->TreeView9, 8)->addChild(new QTreeWidgetItem(QStringList{QStringLiteral("old")}));
    m_device.reply(QByteArray("\x47\x0A", 2), QByteArray("\x47\x0A", 2));
    m_device.clearRequests();
    m_window->SpeedButton3->click();
    int outputReads = 0, wholeInputReads = 0;
    for (const QByteArray &request : m_device.requests()) {
        // An output read is exactly five bytes: the three command bytes, the channel and a zero.
        // No answer is registered for the 47 43 23 input read counted next.
        outputReads += request.size() == 5 && request.startsWith(QByteArray("\x47\x43\x08", 3)) ? 1 : 0;
        wholeInputReads += request.startsWith(QByteArray("\x47\x43\x23", 3)) ? 1 : 0;
    }
    EXPECT_EQ(outputReads, 8);
    EXPECT_EQ(wholeInputReads, 1); // channel 1 is silent: the read stops there
    EXPECT_EQ(ChNodeByNumber(page->TreeView9, 8)->childCount(), 0);
    EXPECT_EQ(ChNodeByNumber(page->TreeView9, 1)->text(0), QStringLiteral("CH1 Program Count0"));
}

TEST_F(MainWindowPagesTest, TeletextInputChannelStopsTheNodesPollWhileTheProgressFormTicks)
{
    CreateSharedDialogs();
    pages::TTeletextMuxPage *page = m_window->tabTeletextMux;
    ASSERT_NE(page, nullptr);
    TTreeMonitorHost monitorHost(*m_window);
    m_device.reply(QByteArray("\x47\x43\x01", 3), QByteArray("\x47\x43\x01\x00", 4));
    m_device.reply(QByteArray("\x47\x0F", 2), teleStatusReply(0));
    select(addDevice(m_point, 2, m_device.ip(), m_device.port(), kImageOffline));
    // The late answer keeps the device job running long enough for its progress form to show and
    // be sampled.
    m_device.replyLate(QByteArray("\x47\x43\x03\x02", 4), teleEmptyTable(0x03, 2), 1500);

    int samplesWhileUp = 0, allowedWhileUp = 0;
    int highestStep = 0;
    // The watcher samples the job while the click below is still running. It ignores samples taken
    // with the form hidden, since the poll has to be blocked only while the form is up.
    InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
        if (!view.form->isVisible())
            return;
        ++samplesWhileUp;
        allowedWhileUp += monitorHost.TeletextPollAllowed() ? 1 : 0;
        highestStep = std::max(highestStep, view.done);
    });
    page->TreeView8->setCurrentItem(ChNodeByNumber(page->TreeView8, 2));
    page->BitBtn58->click(); // returns when the device job is over
    // The watcher holds references to this test's local variables, so it must be removed before
    // they go out of scope.
    InstallDeviceJobWatcher({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->InputReadRunning(); }, 5000));
    // Without at least one sample, the check that the poll was never allowed would pass without
    // having tested anything.
    EXPECT_GT(samplesWhileUp, 0);
    EXPECT_EQ(allowedWhileUp, 0);
    EXPECT_GE(highestStep, 1);
    EXPECT_TRUE(monitorHost.TeletextPollAllowed());
    EXPECT_EQ(ChNodeByNumber(page->TreeView8, 2)->text(0), QStringLiteral("CH2 Program Count0"));
    DestroySharedDialogs();
}

} // namespace
} // namespace orvik
