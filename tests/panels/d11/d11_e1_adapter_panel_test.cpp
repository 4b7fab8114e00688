/*
 * Drives the E1 adapter panel with button clicks and a scripted device, then compares the check
 * boxes, the lamps and the exact bytes sent. Each test scripts replies keyed by request, triggers
 * Get, Set or a status poll, and reads the outcome through small helpers that turn widget states
 * into short strings. Scripted replies and recorded requests live in the fixture's device and
 * build up within a test, so they are cleared between steps that must not affect each other.
 */
#include "panels/d11/d11_e1_adapter_panel.h"

#include "panels/panel_fixture.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

namespace orvik::test {
namespace {

const QByteArray kE1ReadAsiToE1("GP\x02", 3);
const QByteArray kE1ReadE1ToAsi("GP\x03", 3);
// The explicit length matters here: without it the array would be built from a C string and end
// before the zero command byte.
const QByteArray kE1WriteAsiToE1("GP\x00", 3);
const QByteArray kE1WriteE1ToAsi("GP\x01", 3);
const QByteArray kE1ReadStatus("GP\x04", 3);

class E1PanelTest : public PanelFixture<TfmE1Adapter> {
protected:
    void SetUp() override { makePanel(&CreateTfmE1Adapter); }

    // "1" checked, "0" not, "-" disabled and not checked.
    static QString states(const std::array<QCheckBox *, 4> &boxes)
    {
        QString text;
        // A box that is disabled yet still checked yields "!", which no expected string contains,
        // so such a state fails the comparison.
        for (QCheckBox *box : boxes)
            text += !box->isEnabled() ? (box->isChecked() ? QLatin1Char('!') : QLatin1Char('-'))
                                      : (box->isChecked() ? QLatin1Char('1') : QLatin1Char('0'));
        return text;
    }
};

TEST_F(E1PanelTest, GetShowsBothDirectionsUnderTheChainRule)
{
    // A channel can be switched only while the one before it is on. For 01 01 00 00 the third box
    // is off but enabled, and the fourth is disabled, giving "110-". In 01 00 01 01 the last two
    // are reported on yet shown off. Any nonzero byte, such as ff or 02, counts as on.
    const struct {
        QByteArray asiToE1, e1ToAsi;
        const char *asiShown, *e1Shown;
    } cases[] = {
        {QByteArray::fromHex("01010000"), QByteArray::fromHex("01010101"), "110-", "1111"},
        {QByteArray::fromHex("01000101"), QByteArray::fromHex("00010101"), "10--", "0---"},
        {QByteArray::fromHex("ff020000"), QByteArray::fromHex("01010100"), "110-", "1110"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(Hex(c.asiToE1));
        device.clearScript();
        device.echoWith(kE1ReadAsiToE1, c.asiToE1);
        device.echoWith(kE1ReadE1ToAsi, c.e1ToAsi);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        EXPECT_EQ(states(panel->cbAsiToE1), QLatin1String(c.asiShown));
        EXPECT_EQ(states(panel->cbE1ToAsi), QLatin1String(c.e1Shown));
    }
}

// A first reply short of its four bytes changes nothing and the second read is not sent.
TEST_F(E1PanelTest, AShortFirstReplyChangesNothing)
{
    device.reply(kE1ReadAsiToE1, kE1ReadAsiToE1 + QByteArray::fromHex("010101"));
    // The second direction has a full reply ready, so its unchanged boxes and the request count of
    // one show that Get stopped after the first.
    device.echoWith(kE1ReadE1ToAsi, QByteArray::fromHex("01010101"));
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    EXPECT_EQ(states(panel->cbAsiToE1), QStringLiteral("0---"));
    EXPECT_EQ(states(panel->cbE1ToAsi), QStringLiteral("0---"));
    EXPECT_EQ(device.requestCount(), 1u);
}

TEST_F(E1PanelTest, UncheckingAChannelUnchecksAndDisablesTheOnesAfterIt)
{
    for (auto *boxes : {&panel->cbAsiToE1, &panel->cbE1ToAsi}) {
        // Clicks must go in channel order, because each box is enabled only once its predecessor
        // is checked and a disabled box ignores the mouse. The point near the left edge lands on
        // the indicator; the default, the widget's centre, can miss the clickable area of a wide
        // box.
        for (QCheckBox *box : *boxes)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        EXPECT_EQ(states(*boxes), QStringLiteral("1111"));
        QTest::mouseClick((*boxes)[0], Qt::LeftButton, {}, QPoint(5, (*boxes)[0]->height() / 2));
        EXPECT_EQ(states(*boxes), QStringLiteral("0---"));
    }
}

TEST_F(E1PanelTest, SetWritesBothDirections)
{
    // Before both directions were read from the unit Set sends neither: the boxes show zeros.
    device.reply(kE1WriteAsiToE1, kE1WriteAsiToE1);
    device.reply(kE1WriteE1ToAsi, kE1WriteE1ToAsi);
    device.echoWith(kE1ReadAsiToE1, QByteArray(4, '\0'));
    QTest::mouseClick(panel->btnGet, Qt::LeftButton); // the second direction stays silent
    // Drops the reads made by Get, so the count below covers Set alone.
    device.clearRequests();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first: "))) << boxes.lastText().toStdString();
    // The first direction's reply is still scripted from above, so this Get completes both.
    device.echoWith(kE1ReadE1ToAsi, QByteArray(4, '\0'));
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    device.clearScript();
    device.clearRequests();

    device.reply(kE1WriteAsiToE1, kE1WriteAsiToE1);
    device.reply(kE1WriteE1ToAsi, kE1WriteE1ToAsi);
    panel->cbAsiToE1[0]->setChecked(true);
    panel->cbE1ToAsi[0]->setChecked(true);
    panel->cbE1ToAsi[1]->setChecked(true);
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 2u);
    // 47 50 is "GP", then the command byte and one byte per channel, with unchecked channels sent
    // as 00.
    EXPECT_EQ(Hex(sent[0]), Hex(QByteArray::fromHex("47500001000000")));
    EXPECT_EQ(Hex(sent[1]), Hex(QByteArray::fromHex("47500101010000")));
}

// Read and not edited, the switches go back as the unit reported them, byte for byte (0x11 stays
// 0x11), but for one the chain rule shows off after a channel off, which goes as 0; the second direction read changes nothing of the first.
TEST_F(E1PanelTest, SetAfterAGetWritesWhatTheUnitReported)
{
    // The third byte is 00, so the fourth channel is shown off and its 13 goes back as 00. In the
    // other direction all four bytes are nonzero and return unchanged.
    device.echoWith(kE1ReadAsiToE1, QByteArray::fromHex("11050013"));
    device.echoWith(kE1ReadE1ToAsi, QByteArray::fromHex("0301ff02"));
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    device.clearScript();
    device.clearRequests();
    device.reply(kE1WriteAsiToE1, kE1WriteAsiToE1);
    device.reply(kE1WriteE1ToAsi, kE1WriteE1ToAsi);
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Hex(sent[0]), Hex(QByteArray::fromHex("47500011050000")));
    EXPECT_EQ(Hex(sent[1]), Hex(QByteArray::fromHex("4750010301ff02")));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(E1PanelTest, ThePollColoursTheLampsFromTheStatus)
{
    const auto lamps = [&] {
        QString text;
        for (TYesNoShape *lamp : {panel->shpAsiLock, panel->shpE1Lock[0], panel->shpE1Lock[1], panel->shpE1Lock[2],
                                  panel->shpE1Lock[3]})
            text += lamp->brushColor() == LampQColor(LampColour::Green) ? QLatin1Char('G')
                    : lamp->brushColor() == LampQColor(LampColour::Red) ? QLatin1Char('R')
                                                                         : QLatin1Char('?');
        return text;
    };
    EXPECT_EQ(lamps(), QStringLiteral("RRRRR"));
    // Five status bytes follow the three-byte header: the ASI lamp, then the four E1 lamps,
    // nonzero being green. So 00 ff 00 01 02 gives "RGRGG". The order of the cases matters: the
    // last reply has only four status bytes, all 01, and must leave the colours set by the case
    // before it.
    const struct {
        QByteArray reply;
        const char *shown;
    } cases[] = {
        {QByteArray::fromHex("4750040101000000"), "GGRRR"},
        {QByteArray::fromHex("47500400ff000102"), "RGRGG"},
        {QByteArray::fromHex("47500401010101"), "RGRGG"}, // short: the lamps keep their colours
    };
    for (const auto &c : cases) {
        device.clearScript();
        device.reply(kE1ReadStatus, c.reply);
        // The spy must exist before the poll starts. Its wait() succeeds only for a signal emitted
        // while it is waiting, and the short reply has to end in that signal too.
        QSignalSpy polled(panel->status(), &TBlockBinding::polled);
        panel->PollStatus();
        ASSERT_TRUE(polled.wait(5000));
        EXPECT_EQ(lamps(), QLatin1String(c.shown)) << Hex(c.reply);
    }
}

} // namespace
} // namespace orvik::test
