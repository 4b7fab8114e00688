/*
 * Drives the D67 input channels frame against a fake device and checks both sides: the bytes the
 * frame sends and what its rows show. A Get asks for the twelve inputs in turn and fills the rows
 * from the replies; a Set turns the rows back into entries and writes them, carrying along values
 * that the controls could not show. Tests of Set begin with a Get, then clear the script and the
 * recorded requests so that only the writes are counted. Rows count from 0 and inputs from 1, so
 * row(2) belongs to input 3.
 */
#include "editors/frames/d67_input_channels_frame.h"
#include "shell/core/byte_compare.h"
#include "support/exchange_failure_recorder.h"
#include "support/fake_device.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::frames;
using orvik::test::FakeDevice;
using orvik::test::SameBytes;

namespace {

class D67Frame : public testing::Test
{
protected:
    void SetUp() override
    {
        // This card number comes back as the 01 in the expected requests, such as 4767030103.
        frame.SetCardNumber(1);
        frame.SetAddressGetters({[this] { return device.ip(); }, [this] { return int(device.port()); }});
        frame.InitUI();
    }

    // Makes entries that differ from input to input, so a value landing in the wrong row is
    // noticed. For k = 3 this gives port 5003, address 0xEF010103 and both flag words 1; for k = 2
    // both flags are 0.
    static TD67InputEntry Entry(int k)
    {
        return TD67InputEntry{std::uint32_t(5000 + k), 0xEF010100u + std::uint32_t(k), std::uint32_t(k % 2),
                              std::uint32_t(k == 3 ? 1 : 0), 38015};
    }

    // Scripts one read reply per input from 1 to count. The card in the request is the one SetUp
    // gave the frame, and the two have to stay equal.
    void answerInputs(int count)
    {
        for (int k = 1; k <= count; ++k)
            device.echoWith(BuildD67ReadInputRequest(1, std::uint8_t(k)), Entry(k).encode());
    }

    // Declared before the frame and so destroyed after it: the frame's address getters use the
    // device for as long as the frame exists.
    FakeDevice device;
    TfmD67Channel_cfg frame;
};

} // namespace

TEST_F(D67Frame, RowsAreBuiltOnce)
{
    EXPECT_EQ(frame.row(0).lblIp->text(), QStringLiteral("IN01"));
    EXPECT_EQ(frame.row(11).lblIp->text(), QStringLiteral("IN12"));
    EXPECT_FALSE(frame.row(0).ipEdit->isEnabled());
    EXPECT_EQ(frame.row(0).cbAntiJitter->currentText(), QStringLiteral("Enable"));
    EXPECT_EQ(frame.row(0).ggeTsBuffer->maximum(), 16384);
}

TEST_F(D67Frame, GetReadsTwelveInputs)
{
    answerInputs(12);
    QTest::mouseClick(frame.btnGet, Qt::LeftButton);
    const auto requests = device.requests();
    ASSERT_EQ(requests.size(), 12u);
    // The last two bytes are card 1 and input 3; the 03 before them marks a read, where the writes
    // below carry 04.
    EXPECT_TRUE(SameBytes(requests[2], QByteArray::fromHex("4767030103")));

    const auto &third = frame.row(2);
    EXPECT_EQ(third.edtPort->text(), QStringLiteral("5003"));
    // The entry holds 38015 and the edit shows it divided by 1000.
    EXPECT_EQ(third.edtInputBitrateset->text(), QStringLiteral("38.015"));
    EXPECT_EQ(third.cbAntiJitter->currentText(), QStringLiteral("Disable"));
    EXPECT_TRUE(third.edtInputBitrateset->isEnabled()); // the load does not run the choice's logic
    EXPECT_TRUE(third.chkMulticast->isChecked());
    EXPECT_TRUE(third.ipEdit->isEnabled());
    EXPECT_EQ(third.ipEdit->GetIP(), 0xEF010103u);
    // Input 2 has both flags 0, the opposite of input 3, so the box and its address edit are
    // checked in both states.
    EXPECT_FALSE(frame.row(1).chkMulticast->isChecked());
    EXPECT_FALSE(frame.row(1).ipEdit->isEnabled());
}

TEST_F(D67Frame, GetStopsAtTheFirstShortReply)
{
    answerInputs(12);
    // The reply for input 5 has the right header but only 19 bytes of the entry. Inputs 6 to 12
    // still have good replies, so only the frame's own stop keeps the count at 5.
    device.reply(BuildD67ReadInputRequest(1, 5), BuildD67ReadInputRequest(1, 5) + Entry(5).encode().first(19));
    frame.row(5).edtPort->setText(QStringLiteral("kept"));
    QTest::mouseClick(frame.btnGet, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 5u);
    EXPECT_EQ(frame.row(3).edtPort->text(), QStringLiteral("5004"));
    // The cut entry is not shown in part: its row stays empty, the rows before it keep what was
    // loaded, and the next row was never asked for.
    EXPECT_TRUE(frame.row(4).edtPort->text().isEmpty());
    EXPECT_EQ(frame.row(5).edtPort->text(), QStringLiteral("kept"));
}

TEST_F(D67Frame, SetWritesEachInput)
{
    answerInputs(12);
    QTest::mouseClick(frame.btnGet, Qt::LeftButton);
    device.clearRequests();
    device.clearScript();
    // Answers a write with its first five bytes, that is the prefix 476704, the card and the input
    // without the entry. This acknowledgement lets Set go on to the next input.
    device.onPrefix(QByteArray::fromHex("476704"), [](const QByteArray &request) {
        return std::vector<orvik::test::FakeDatagram>{orvik::test::FakeDatagram(request.first(5))};
    });
    // The fourth decimal is cut, not rounded: 38.0159 is sent as 38015, so the entry still equals
    // Entry(1). Rounding would give 38016.
    frame.row(0).edtInputBitrateset->setText(QStringLiteral("38.0159"));
    QTest::mouseClick(frame.btnSet, Qt::LeftButton);
    const auto requests = device.requests();
    ASSERT_EQ(requests.size(), 12u);
    TD67InputEntry first = Entry(1);
    EXPECT_TRUE(SameBytes(requests[0], QByteArray::fromHex("4767040101") + first.encode()));
    EXPECT_TRUE(SameBytes(requests[2], QByteArray::fromHex("4767040103") + Entry(3).encode()));
}

TEST_F(D67Frame, AnAntiJitterNoRowHoldsShowsNoRowAndGoesBackAsRead)
{
    // Input, anti-jitter read, row picked (-1 none), row shown after the Get, anti-jitter written.
    const struct {
        int input;
        std::uint32_t read;
        int pick;
        int shown;
        std::uint32_t written;
    } cases[] = {{1, 7, -1, -1, 7}, {2, 0xFFFFFFFF, -1, -1, 0xFFFFFFFF}, {3, 7, 0, -1, 0}, {4, 1, -1, 1, 1}, {5, 1, 0, 1, 0}};
    std::array<TD67InputEntry, kD67InputCount> read;
    for (int k = 1; k <= kD67InputCount; ++k)
        read[std::size_t(k - 1)] = Entry(k);
    // Only the inputs in the table are altered. The others keep Entry(k), and they still need
    // replies because a Get stops at the first bad one.
    for (const auto &c : cases)
        read[std::size_t(c.input - 1)].antiJitter = c.read;
    for (int k = 1; k <= kD67InputCount; ++k)
        device.echoWith(BuildD67ReadInputRequest(1, std::uint8_t(k)), read[std::size_t(k - 1)].encode());
    QTest::mouseClick(frame.btnGet, Qt::LeftButton);
    device.clearRequests();
    device.clearScript();
    device.onPrefix(QByteArray::fromHex("476704"), [](const QByteArray &request) {
        return std::vector<orvik::test::FakeDatagram>{orvik::test::FakeDatagram(request.first(5))};
    });
    for (const auto &c : cases) {
        QComboBox *choice = frame.row(c.input - 1).cbAntiJitter;
        // The row shown has to be checked before the pick, which replaces it.
        EXPECT_EQ(choice->currentIndex(), c.shown) << c.input;
        // With -1 the list is left alone. For inputs 1 and 2 it then has no current row to supply
        // a value, so the 7 and the 0xFFFFFFFF can only come from what the frame kept of the read.
        if (c.pick >= 0)
            choice->setCurrentIndex(c.pick);
    }
    QTest::mouseClick(frame.btnSet, Qt::LeftButton);
    const auto requests = device.requests();
    ASSERT_EQ(requests.size(), 12u);
    for (const auto &c : cases) {
        // Starts from the entry as read, so the comparison also catches a change in a field other
        // than the anti-jitter.
        TD67InputEntry expected = read[std::size_t(c.input - 1)];
        expected.antiJitter = c.written;
        EXPECT_TRUE(SameBytes(requests[std::size_t(c.input - 1)],
                              QByteArray::fromHex("47670401") + char(c.input) + expected.encode()))
            << c.input;
    }
}

// A multicast box left as the read showed it goes back as read (only 1 shows checked: a 5 stays 5);
// one the operator clicked sends 1 or 0.
TEST_F(D67Frame, AMulticastByteNotClickedGoesBackAsRead)
{
    std::array<TD67InputEntry, kD67InputCount> read;
    for (int k = 1; k <= kD67InputCount; ++k)
        read[std::size_t(k - 1)] = Entry(k);
    // The box itself can only send 1 or 0, so a 5 in the request proves that the value read was
    // kept.
    read[1].multicast = 5;
    read[3].multicast = 5;
    for (int k = 1; k <= kD67InputCount; ++k)
        device.echoWith(BuildD67ReadInputRequest(1, std::uint8_t(k)), read[std::size_t(k - 1)].encode());
    QTest::mouseClick(frame.btnGet, Qt::LeftButton);
    ASSERT_FALSE(frame.row(1).chkMulticast->isChecked());
    device.clearRequests();
    device.clearScript();
    device.onPrefix(QByteArray::fromHex("476704"), [](const QByteArray &request) {
        return std::vector<orvik::test::FakeDatagram>{orvik::test::FakeDatagram(request.first(5))};
    });
    // The 5 showed unchecked, so this click checks the box and the write carries 1. Input 2 has
    // the same 5 but no click, and sends 5 again.
    frame.row(3).chkMulticast->click();
    QTest::mouseClick(frame.btnSet, Qt::LeftButton);
    const auto requests = device.requests();
    ASSERT_EQ(requests.size(), 12u);
    TD67InputEntry clicked = read[3];
    clicked.multicast = 1;
    EXPECT_TRUE(SameBytes(requests[1], QByteArray::fromHex("4767040102") + read[1].encode()));
    EXPECT_TRUE(SameBytes(requests[3], QByteArray::fromHex("4767040104") + clicked.encode()));
}

TEST_F(D67Frame, SetStopsWithoutAnswerOrAtABadNumber)
{
    answerInputs(12);
    QTest::mouseClick(frame.btnGet, Qt::LeftButton);
    device.clearRequests();
    device.clearScript();
    // Has to exist before the click to catch the report of the failed exchange.
    orvik::test::ExchangeFailureRecorder told;
    QTest::mouseClick(frame.btnSet, Qt::LeftButton); // no answer to the first write
    // One missing answer ends the Set; the eleven later inputs are not tried.
    EXPECT_EQ(device.requestCount(), 1u);
    ASSERT_EQ(told.rows.size(), 1u); // told once, naming what was not sent
    EXPECT_TRUE(told.rows.front().detail.startsWith(QStringLiteral("IN1: no reply; nothing written; not sent: IN2, IN3")))
        << told.rows.front().detail.toStdString();

    device.clearRequests();
    device.onPrefix(QByteArray::fromHex("476704"), [](const QByteArray &request) {
        return std::vector<orvik::test::FakeDatagram>{orvik::test::FakeDatagram(request.first(5))};
    });
    // Writes would now be answered, so a count of zero can only come from the refused text. Were
    // the rows converted and sent one by one, inputs 1 and 2 would already be written when input 3
    // failed.
    frame.row(2).edtPort->setText(QStringLiteral("50x"));
    MessageBoxRecorder boxes;
    QTest::mouseClick(frame.btnSet, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(device.requestCount(), 0u); // every row converts before the first is written
}

TEST_F(D67Frame, StatusFillsTheColumns)
{
    const QByteArray request = BuildD67StatusRequest(1);
    QByteArray payload;
    // The entries differ only in two flags: the first is 1 for input 1 (IP lock) and the third is
    // 1 for input 2 (overflow). Both shapes are thus seen lit in one row and unlit in the other.
    for (int i = 0; i < kD67InputCount; ++i)
        payload += TD67InputStatus{i == 0 ? 1u : 0u, 1, i == 1 ? 1u : 0u, 8192, 38010, 38020, 1500}.encode();
    device.echoWith(request, payload);
    // One status read, waited for: it runs off the window's thread.
    const auto refresh = [&] {
        frame.RefreshStatus();
        // The read has to be under way when the call returns. qWaitFor keeps the event loop
        // running while it waits, so a result from the other thread can reach the widgets.
        ASSERT_TRUE(frame.statusBusy());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !frame.statusBusy(); }, 5000));
    };
    refresh();
    EXPECT_TRUE(SameBytes(device.lastRequest(), request));
    const auto &first = frame.row(0);
    EXPECT_EQ(first.shapeIpLock->brushColor(), QColor(Qt::green));
    EXPECT_EQ(first.shapeTsLock->brushColor(), QColor(Qt::green));
    EXPECT_NE(first.shapeOverflow->brushColor(), QColor(Qt::red));
    EXPECT_EQ(frame.row(1).shapeOverflow->brushColor(), QColor(Qt::red));
    EXPECT_NE(frame.row(1).shapeIpLock->brushColor(), QColor(Qt::green));
    EXPECT_EQ(first.ggeTsBuffer->value(), 8192);
    // The rates drop trailing zeros, 38010 showing as 38.01, while the jitter keeps three decimals
    // and a leading space, 1500 showing as 1.500ms.
    EXPECT_EQ(first.lblValid->text(), QStringLiteral("38.01"));
    EXPECT_EQ(first.lblTotal->text(), QStringLiteral("38.02"));
    EXPECT_EQ(first.lblJitter->text(), QStringLiteral(" 1.500ms"));

    // A reply that does not carry all twelve entries changes nothing.
    device.clearScript();
    // One entry where twelve are due. Had it been used, the jitter and the buffer value of the
    // first row would have changed.
    device.echoWith(request, TD67InputStatus{}.encode());
    refresh();
    EXPECT_EQ(first.lblJitter->text(), QStringLiteral(" 1.500ms"));
    EXPECT_EQ(first.ggeTsBuffer->value(), 8192);
}

TEST_F(D67Frame, ChoicesEnableTheirRows)
{
    const auto &row = frame.row(4);
    // Index 1 is Disable, a change from the initial Enable, so the list's change handling runs.
    // The bitrate can be edited only while anti-jitter is disabled.
    row.cbAntiJitter->setCurrentIndex(1);
    EXPECT_TRUE(row.edtInputBitrateset->isEnabled());
    EXPECT_TRUE(row.lblInputBitrateset->isEnabled());
    row.cbAntiJitter->setCurrentIndex(0);
    EXPECT_FALSE(row.edtInputBitrateset->isEnabled());
    // click() acts as the operator would: the first ticks multicast and opens the address edit,
    // the second takes both back.
    row.chkMulticast->click();
    EXPECT_TRUE(row.ipEdit->isEnabled());
    row.chkMulticast->click();
    EXPECT_FALSE(row.ipEdit->isEnabled());
}
