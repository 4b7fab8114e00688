/*
 * Drives the SFN adapter panel against a scripted device and compares the bytes sent with what the
 * controls show. Get fills the controls from a 24-byte block, and Set sends that block back from
 * the controls plus the bytes no control shows, so Set is refused until a Get has succeeded. Two
 * other paths are covered: the status poll, which colours the alarm lamp, and activation, which
 * asks for the device type before it reads the block.
 */
#include "panels/d14/d14_sfn_adapter_frame.h"

#include "panels/panel_fixture.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

namespace orvik::test {
namespace {

const QByteArray kSfnGet = QByteArrayLiteral("GU\x03");
const QByteArray kSfnSet = QByteArrayLiteral("GU\x04");
const QByteArray kSfnStatus = QByteArrayLiteral("GU\x05");

// Bytes 21..23 are not shown.
QByteArray SfnGoldenBlock()
{
    // Fields are sent low byte first: 0x98, 0x3A is 0x3A98 = 15000, and at 0.0001 ms a step that
    // is 1.5 ms. The last three bytes are not 0, so a Set that zeroed them instead of keeping them
    // would fail the comparison.
    return PanelBytes({0xE8, 0x03, 0x00, 0x00,  // offset 1000 Hz
                       0x98, 0x3A, 0x00, 0x00,  // longest delay 15000 = 1.5 ms
                       0x05, 0x00, 0x00, 0x00,  // independent DLTE 5 = 0.0005 ms
                       0x2C, 0x01,              // power 300
                       0xF0, 0x00,              // depth 240
                       0x34, 0x12,              // seek address 4660
                       3, 2, 1, 0x11, 0x22, 0x33});
}

class SfnPanelTest : public PanelFixture<TfmSFN_AdapterFrame> {
protected:
    void SetUp() override
    {
        makePanel(&CreateTfmSFN_AdapterFrame);
        device.echoWith(kSfnSet, {});
    }

    // Returns the block without its 3-byte prefix. The result is empty unless exactly one Set went
    // out, so empty stands for none as well as for several; clearing the requests first keeps
    // earlier Sets out of the count.
    QByteArray pressSet()
    {
        device.clearRequests();
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        const auto sent = requestsStartingWith(kSfnSet);
        return sent.size() == 1 ? sent[0].mid(kSfnSet.size()) : QByteArray();
    }
};

TEST_F(SfnPanelTest, GetShowsTheBlockAndSetSendsItWithTheUnshownBytesAsRead)
{
    // Before any Get the unshown bytes are not known: Set says so and sends nothing.
    EXPECT_EQ(Hex(pressSet()), Hex(QByteArray()));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first")));

    device.echoWith(kSfnGet, SfnGoldenBlock());
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    // Texts are compared exactly, so the leading space of " 4QAM LDPC 08" counts.
    const struct {
        const char *control;
        const char *text;
    } expectedTexts[] = {
        {"edtOffSetfreq", "1000"}, {"edtLongestDelayTime", "1.5"}, {"edtIndependent_DLTE", "0.0005"},
        {"edtPower_set", "300"}, {"cbMingle_depth", "240"}, {"edtBrdcastSeekAddr", "4660"},
        {"cbModulation_mode", " 4QAM LDPC 08"}, {"cbFirst_frame_mode", "1/7 (595) Fixed Phase"},
        {"cbWave_Data", "SSingle Wave Phase No Freq"},
    };
    for (const auto &c : expectedTexts)
        EXPECT_EQ(shown(c.control), QLatin1String(c.text)) << c.control;
    EXPECT_EQ(Hex(pressSet()), Hex(SfnGoldenBlock()));
}

TEST_F(SfnPanelTest, SetConvertsDelaysAndTheInterleavingDepthExactly)
{
    // Delays are sent as whole steps of 0.0001 ms: 0.00019 is 1.9 steps and goes out as 1, while
    // 429496.7295 is 4294967295, the most 32 bits hold. The depth goes out as its number, 720 =
    // 0x02D0, not as a list index.
    const struct {
        const char *control;
        const char *typed;
        int offset;
        QByteArray bytes;
    } cases[] = {
        {"edtLongestDelayTime", "1.5", 4, PanelBytes({0x98, 0x3A, 0x00, 0x00})},
        {"edtLongestDelayTime", "0.00019", 4, PanelBytes({1, 0, 0, 0})},  // finer digits dropped
        {"edtIndependent_DLTE", "429496.7295", 8, PanelBytes({0xFF, 0xFF, 0xFF, 0xFF})},
        {"cbMingle_depth", "720", 14, PanelBytes({0xD0, 0x02})},
        {"edtPower_set", "65535", 12, PanelBytes({0xFF, 0xFF})},
    };
    device.echoWith(kSfnGet, SfnGoldenBlock());
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    // There is no new Get between rows, so earlier entries stay in the controls; only the bytes at
    // the row's own offset are compared.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + c.typed);
        enter(c.control, c.typed);
        const QByteArray sent = pressSet();
        ASSERT_EQ(sent.size(), 24);
        EXPECT_EQ(Hex(sent.mid(c.offset, c.bytes.size())), Hex(c.bytes));
    }
    // A value past its field is refused with a message, never cut.
    enter("edtPower_set", "65536");
    EXPECT_TRUE(pressSet().isEmpty());
    // The boxes are not cleared in this test, so a count of 1 also shows that no row above raised
    // a message.
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(SfnPanelTest, TheAlarmLampFollowsTheStatusByte)
{
    EXPECT_EQ(panel->shpAlarm->brushColor(), LampQColor(LampColour::Silver));
    // The order matters, as each row starts from the lamp the row before left. Status 0 gives Red
    // and 1 gives Silver; the silent row follows a Red one, so a lamp that fell back to Silver
    // would be noticed.
    const struct {
        QByteArray reply;  // empty: the device keeps silent
        LampColour lamp;
    } cases[] = {
        {kSfnStatus + PanelBytes({0}), LampColour::Red},
        {{}, LampColour::Red},  // no answer: the lamp stays
        {kSfnStatus + PanelBytes({1}), LampColour::Silver},
        {kSfnStatus + PanelBytes({0}), LampColour::Red},
        {PanelBytes({'G', 'U', 0x03, 0}), LampColour::Red},  // not an answer to the status request
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply.toHex(' ').toStdString());
        device.clearScript();
        device.clearRequests();
        if (c.reply.isEmpty())
            device.silence(kSfnStatus);
        else
            device.reply(kSfnStatus, c.reply);
        panel->PollStatus();
        ASSERT_TRUE(device.waitForRequests(1));
        EXPECT_EQ(device.lastRequest(), kSfnStatus);
        // The poll runs off the GUI thread; its result is applied here.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !panel->Status()->pollBusy() && panel->shpAlarm->brushColor() == LampQColor(c.lamp); },
            3000));
        // Where a row expects the colour already shown, only pollBusy() makes the wait above last
        // until the poll ends. Running the remaining events and checking again catches a change
        // that arrives late.
        QCoreApplication::processEvents();
        EXPECT_EQ(panel->shpAlarm->brushColor(), LampQColor(c.lamp));
    }
}

TEST_F(SfnPanelTest, ActivationAsksTheDeviceItsTypeEveryTimeAndReadsOnlyAnSfnAdapter)
{
    // Byte 6 of the reply holds the device type, here 0x55, which lets the block be read.
    device.reply(QByteArrayLiteral("G\x0F"), PanelBytes({'G', 0x0F, 0, 0, 0, 0, 0x55, 0}));
    device.echoWith(kSfnGet, SfnGoldenBlock());
    panel->SetActive(true);
    panel->SetActive(false);
    const auto requests = device.requests();
    // Over both SetActive calls the type is asked twice but the block is read once, after the
    // first type reply.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0], QByteArrayLiteral("G\x0F"));
    EXPECT_EQ(requests[1], kSfnGet);
    EXPECT_EQ(requests[2], QByteArrayLiteral("G\x0F"));
    EXPECT_EQ(shown("edtLongestDelayTime"), QStringLiteral("1.5"));
}

} // namespace
} // namespace orvik::test
