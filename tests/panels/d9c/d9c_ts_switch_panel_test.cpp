/*
 * Exercises the 0x9C panel: reading and setting its input choice, and plotting the rates it polls.
 * Get stores the choice byte and Set sends it, but only after a read from the unit now bound.
 * Polling depends on the selected tab, which decides the request sent and the words that feed the
 * chart series. Some tests pass samples straight to AddRateSample, to reach cases that would be
 * slow or awkward through a device.
 */
#include "editors/frames/rate_chart.h"
#include "panels/base/dev_mange.h"
#include "panels/d9c/d9c_ts_switch_panel.h"
#include "shell/core/byte_compare.h"
#include "support/fake_device.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>

#include <gtest/gtest.h>

#include <memory>

namespace orvik::test {
namespace {

using orvik::test::SameBytes;
using panels::D9CView;

// Builds the three-byte header; the letter G is 0x47. The command goes in through the
// size-and-character constructor, so it is exactly one byte whatever its value.
QByteArray D9CCmd(int command)
{
    return QByteArray("G\x9C", 2) + QByteArray(1, char(command));
}

// Lays each word down lowest byte first: 150000 is 0x249F0 and becomes F0 49 02 00.
QByteArray D9CWords(std::initializer_list<std::uint32_t> words)
{
    QByteArray bytes;
    for (std::uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            bytes.append(char((w >> (8 * i)) & 0xFF));
    return bytes;
}

class D9CPanel : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        panel.reset(static_cast<TfmD9C *>(CreateTfmD9C(nullptr)));
        panel->InitUI();
        panel->SetDevice(device.ip(), device.port());
    }
    // The newest point of a series, which must not be empty.
    double Last(int series) const { return panel->Chart1->points(series).back().y(); }

    // Declared before the panel, so it is destroyed after the panel that talks to it.
    FakeDevice device;
    std::unique_ptr<TfmD9C> panel;
};

TEST_F(D9CPanel, GetShowsTheInputChoiceAndSetSendsIt)
{
    struct Case {
        QByteArray reply;
        const char *shown;
    };
    // The order counts: the last two replies must leave the row the third one set. The choice byte
    // is also the row index, so 3 is ASI4, and the 5 under the wrong command would have shown
    // another row.
    const Case cases[] = {
        {D9CCmd(0xEF) + char(8), "Auto"},
        {D9CCmd(0xEF) + char(9), ""},          // no such choice: no row shown
        {D9CCmd(0xEF) + char(3), "ASI4"},
        {D9CCmd(0xEE) + char(5), "ASI4"},      // not an answer: unchanged
        {D9CCmd(0xEF), "ASI4"},                // no choice byte: unchanged
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        device.replyOnce(D9CCmd(0xEF), c.reply);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        EXPECT_EQ(panel->cbInputSelect->currentText(), QLatin1String(c.shown));
    }

    // Set goes to the bound port with the operator's pick.
    device.reply(D9CCmd(0xEE), D9CCmd(0xEE));
    // Row 6 goes out as byte 6. Set works here because the reads above already gave the panel a
    // choice.
    panel->cbInputSelect->setCurrentIndex(6);
    device.clearRequests();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    EXPECT_TRUE(SameBytes(device.lastRequest(), D9CCmd(0xEE) + char(6)));
    // An input no row holds shows no row, and a Set with nothing edited sends it back as read.
    device.replyOnce(D9CCmd(0xEF), D9CCmd(0xEF) + char(9));
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    EXPECT_EQ(panel->cbInputSelect->currentIndex(), -1);
    device.clearRequests();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    EXPECT_TRUE(SameBytes(device.lastRequest(), D9CCmd(0xEE) + char(9)));
}

// Each view polls its request and feeds its series; series 9 and 10 (and 2 to 8 in the output
// view) stay below the axis.
TEST_F(D9CPanel, EachViewPollsItsRequestAndFeedsItsSeries)
{
    device.echoWith(D9CCmd(0xED), D9CWords({1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 11000, 12000, 13000, 14000,
                                           15000, 16000, 17000, 18000}));
    device.echoWith(D9CCmd(0xEC), D9CWords({150000}));
    struct Case {
        int view;
        int command;
        double first, eighth;
    };
    // Words are divided by 1000 for the chart. The first two views share one request: view 0 plots
    // words 1 to 8, so 1000 gives 1, and view 1 plots words 9 to 16, so 11000 gives 11. The output
    // view has one word, 150000, which gives 150.
    for (const Case &c : {Case{0, 0xED, 1, 8}, Case{1, 0xED, 11, 18}, Case{2, 0xEC, 150, -100}}) {
        SCOPED_TRACE(c.view);
        panel->TabSet1->setCurrentIndex(c.view);
        device.clearRequests();
        panel->PollStatus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !panel->pollBusy(); }, 5000));
        EXPECT_TRUE(SameBytes(device.lastRequest(), D9CCmd(c.command)));
        EXPECT_EQ(Last(0), c.first);
        EXPECT_EQ(Last(7), c.eighth);
        EXPECT_EQ(Last(8), -100);
        EXPECT_EQ(Last(9), -100);
    }
    // A reply that does not answer plots zeros.
    panel->AddRateSample(D9CView::InputTotal, D9CCmd(0xEC) + D9CWords({5000}));
    EXPECT_EQ(Last(0), 0);
    EXPECT_EQ(Last(8), -100);
}

TEST_F(D9CPanel, SampleLabelsRunFromOneToAThousand)
{
    // An empty reply still counts as a sample, so the label moves on even when a unit stays
    // silent.
    const QByteArray none;
    for (int i = 0; i < 1000; ++i)
        panel->AddRateSample(D9CView::OutputTotal, none);
    EXPECT_EQ(panel->lastSampleLabel(), QStringLiteral("1000"));
    panel->AddRateSample(D9CView::OutputTotal, none);
    EXPECT_EQ(panel->lastSampleLabel(), QStringLiteral("1"));
    // The chart keeps its last 25 points however many samples went in.
    EXPECT_EQ(panel->Chart1->points(0).size(), 25);
}

// The choice goes out only once it was read from the bound unit, and then as read; binding another
// unit forgets it.
TEST_F(D9CPanel, SetSendsTheChoiceReadFromTheBoundUnitOnly)
{
    MessageBoxRecorder boxes;
    device.reply(D9CCmd(0xEE), D9CCmd(0xEE));
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first: "))) << boxes.lastText().toStdString();

    device.replyOnce(D9CCmd(0xEF), D9CCmd(0xEF) + char(3));
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    device.clearRequests();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_TRUE(SameBytes(device.lastRequest(), D9CCmd(0xEE) + char(3)));

    FakeDevice other;
    other.reply(D9CCmd(0xEE), D9CCmd(0xEE));
    // Binding the second unit drops the 3 read from the first, so Set is refused again and nothing
    // reaches either unit.
    panel->SetDevice(other.ip(), other.port());
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    EXPECT_EQ(other.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 2);
}

TEST_F(D9CPanel, ActivatingAnOnlineNodeReadsTheChoice)
{
    device.reply(D9CCmd(0xEF), D9CCmd(0xEF) + char(2));
    panel->SetActive(true);
    // Going inactive first makes the later SetActive(true) a new activation.
    panel->SetActive(false);
    EXPECT_EQ(device.requestCount(), 0u);
    GetDevMange()->Add(device.ip(), 0x9C);
    panel->SetActive(true);
    panel->SetActive(false);
    // The list is shared and this fixture does not clear it, so the node would still count as
    // online in later tests.
    GetDevMange()->Clear();
    EXPECT_EQ(panel->cbInputSelect->currentText(), QStringLiteral("ASI3"));
}

} // namespace
} // namespace orvik::test
