/*
 * Drives the PID filter page of the D5B panel with real mouse clicks against a scripted fake
 * device, then checks three things: the marked rows, the bytes the device received and the message
 * box shown. The fixture shows the page and scripts the write acknowledgement. Each test scripts
 * the read reply before it clicks a read button, because that reply fills the list from which PID
 * Filter builds its datagram. Clearing the script makes the device silent, which is how the
 * failure paths are reached.
 */
#include "panels/d5b/d5b_pid_filter_page.h"
#include "panels/d5b/d5b_qam_modulator_panel.h"
#include "panels/panel_fixture.h"

#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

using namespace orvik;

namespace {

const QByteArray kD5BPidGet("\x47\x5B\x05", 3);
const QByteArray kD5BPidSet("\x47\x5B\x06", 3);

// One byte per PID, with the PID as index, so every PID given must be below size. A smaller size
// makes a short reply: d5bFlags({3, 7}, 10) is ten bytes with bytes 3 and 7 set to 1.
QByteArray d5bFlags(std::initializer_list<int> pids, int size = TD5BPidFilterPage::kPidCount)
{
    QByteArray flags(size, '\0');
    for (int pid : pids)
        flags[pid] = 1;
    return flags;
}

class D5BPidPage : public orvik::test::PanelFixture<TfmD5B>
{
protected:
    void SetUp() override
    {
        makePanel(&CreateTfmD5B);
        page = panel->pidFilter;
        // The acknowledgement of a write is its bare prefix. It lasts only until a test calls
        // clearScript, after which writes go unanswered.
        device.reply(kD5BPidSet, kD5BPidSet);
        // The tab must be current and the window exposed before any row is clicked, since clickRow
        // works with on-screen positions.
        panel->PageControl1->setCurrentWidget(panel->tabPidFilter);
        panel->resize(900, 700);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }

    QStringList markedPids() const
    {
        QStringList marked;
        for (int i = 0; i < page->ListView6->topLevelItemCount(); ++i)
            if (TD5BPidFilterPage::RowMarked(page->ListView6->topLevelItem(i)))
                marked << page->ListView6->topLevelItem(i)->text(0);
        return marked;
    }

    // The PIDs flagged in the last PID Filter datagram; empty when none was sent.
    QStringList sentPids() const
    {
        const auto sets = requestsStartingWith(kD5BPidSet);
        QStringList pids;
        // Stands for no write at all, so an empty list can only mean that a datagram went out with
        // no flag equal to 1.
        if (sets.empty())
            return {QStringLiteral("<none>")};
        EXPECT_EQ(sets.back().size(), TD5BPidFilterPage::kFlagMapSize);
        // The flags follow the three prefix bytes, so PID 5 is byte 8 of the datagram.
        for (int pid = 0; pid < TD5BPidFilterPage::kPidCount; ++pid)
            if (sets.back()[3 + pid] == 1)
                pids << QString::number(pid);
        return pids;
    }

    void clickRow(int index)
    {
        QTreeWidgetItem *row = page->ListView6->topLevelItem(index);
        // Scroll first: visualItemRect gives viewport coordinates, and in a list of 8192 rows the
        // wanted one may lie outside the visible part.
        page->ListView6->scrollToItem(row);
        QTest::mouseClick(page->ListView6->viewport(), Qt::LeftButton, {},
                          page->ListView6->visualItemRect(row).center() + QPoint(40, 0));
    }

    TD5BPidFilterPage *page = nullptr;
};

} // namespace

TEST_F(D5BPidPage, SelectListsEveryPidAndPidFilterSendsTheMarks)
{
    device.echoWith(kD5BPidGet, d5bFlags({5, 255, 4096}));
    QTest::mouseClick(page->BitBtn44, Qt::LeftButton);
    ASSERT_EQ(page->ListView6->topLevelItemCount(), 8192);
    EXPECT_TRUE(page->ListView6->isEnabled());
    EXPECT_TRUE(page->BitBtn43->isEnabled());
    // The reply does not flag 8191; Select marks that PID itself.
    EXPECT_EQ(markedPids().join(QLatin1Char(' ')), QStringLiteral("5 255 4096 8191"));
    // After Select the row index equals the PID, which is why topLevelItem can take the PID here.
    for (const auto &[pid, hex] : {std::pair{5, "0x05"}, std::pair{255, "0xFF"}, std::pair{4096, "0x1000"}})
        EXPECT_EQ(page->ListView6->topLevelItem(pid)->text(1), QLatin1String(hex));

    QTest::mouseClick(page->BitBtn43, Qt::LeftButton);
    EXPECT_EQ(sentPids().join(QLatin1Char(' ')), QStringLiteral("5 255 4096 8191"));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Filter success"));

    // A click toggles a row; Clear unmarks all, so PID Filter sends 8192 zero flags.
    clickRow(255);
    EXPECT_EQ(markedPids().join(QLatin1Char(' ')), QStringLiteral("5 4096 8191"));
    QTest::mouseClick(page->BitBtn20, Qt::LeftButton);
    QTest::mouseClick(page->BitBtn43, Qt::LeftButton);
    EXPECT_TRUE(sentPids().isEmpty());
}

TEST_F(D5BPidPage, GetListsOnlyFlagsTheReplyCarriedAndASilentReadKeepsTheList)
{
    // A short reply: flags for PIDs 0 to 9 only; bytes past it are not flags.
    device.echoWith(kD5BPidGet, d5bFlags({3, 7}, 10));
    QTest::mouseClick(page->BitBtn42, Qt::LeftButton);
    EXPECT_EQ(markedPids().join(QLatin1Char(' ')), QStringLiteral("3 7"));
    // Get lists flagged PIDs only and, unlike Select, adds no 8191.
    EXPECT_EQ(page->ListView6->topLevelItemCount(), 2);
    QTest::mouseClick(page->BitBtn43, Qt::LeftButton);
    EXPECT_EQ(sentPids().join(QLatin1Char(' ')), QStringLiteral("3 7"));

    // Nothing flagged; then no reply at all: Select and Get both keep the list.
    device.clearScript();
    device.echoWith(kD5BPidGet, d5bFlags({}));
    QTest::mouseClick(page->BitBtn42, Qt::LeftButton);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("there is not Filter PID"));
    // A reply with no flags empties the list, whereas silence leaves it alone.
    EXPECT_EQ(page->ListView6->topLevelItemCount(), 0);

    device.echoWith(kD5BPidGet, d5bFlags({1}));
    QTest::mouseClick(page->BitBtn44, Qt::LeftButton);
    device.clearScript();
    boxes.clear();
    QTest::mouseClick(page->BitBtn44, Qt::LeftButton);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("getting failure"));
    EXPECT_EQ(markedPids().join(QLatin1Char(' ')), QStringLiteral("1 8191"));
    boxes.clear();
    QTest::mouseClick(page->BitBtn42, Qt::LeftButton);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("getting failure"));
    // Still all 8192 rows from Select: a successful Get would have cut the list down to the
    // flagged ones.
    EXPECT_EQ(page->ListView6->topLevelItemCount(), 8192);
    EXPECT_EQ(markedPids().join(QLatin1Char(' ')), QStringLiteral("1 8191"));
    // ... and PID Filter then sends the list as read, nothing else.
    QTest::mouseClick(page->BitBtn43, Qt::LeftButton);
    EXPECT_EQ(sentPids().join(QLatin1Char(' ')), QStringLiteral("1 8191"));
}

// Bound to another device, the list read from the first goes and PID Filter waits for a new list.
TEST_F(D5BPidPage, RebindingForgetsTheList)
{
    device.echoWith(kD5BPidGet, d5bFlags({5}));
    QTest::mouseClick(page->BitBtn44, Qt::LeftButton);
    ASSERT_EQ(page->ListView6->topLevelItemCount(), 8192);
    orvik::test::FakeDevice other;
    panel->SetDevice(other.ip(), other.port());
    EXPECT_EQ(page->ListView6->topLevelItemCount(), 0);
    EXPECT_FALSE(page->BitBtn43->isEnabled());

    // The button only shows it: PID Filter itself refuses a list not read from the bound unit.
    page->ListView6->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("5"), QStringLiteral("0x05")}));
    // A disabled button ignores clicks, so without this the refusal inside PID Filter would not be
    // reached.
    page->BitBtn43->setEnabled(true);
    device.clearRequests();
    boxes.clear();
    QTest::mouseClick(page->BitBtn43, Qt::LeftButton);
    // Nothing was cleared on this device, so the count also shows that binding sends it nothing.
    EXPECT_EQ(other.requestCount(), 0u);
    EXPECT_EQ(device.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QLatin1String("Read the device first: PID Filter"))) << boxes.lastText().toStdString();
}

TEST_F(D5BPidPage, PastTheLimitsNothingIsSent)
{
    QByteArray many(TD5BPidFilterPage::kPidCount, '\0');
    for (int pid = 0; pid < 301; ++pid)
        many[pid] = 1;
    device.echoWith(kD5BPidGet, many);
    QTest::mouseClick(page->BitBtn42, Qt::LeftButton);
    EXPECT_EQ(page->ListView6->topLevelItemCount(), TD5BPidFilterPage::kMaxListed);
    EXPECT_EQ(boxes.count(), 1);
    QTest::mouseClick(page->BitBtn43, Qt::LeftButton);
    EXPECT_EQ(sentPids(), QStringList{QStringLiteral("<none>")});

    // 201 marked after Select PID (200 flags and PID 8191).
    many.fill('\0');
    for (int pid = 0; pid < 200; ++pid)
        many[pid] = 1;
    device.clearScript();
    device.echoWith(kD5BPidGet, many);
    QTest::mouseClick(page->BitBtn44, Qt::LeftButton);
    boxes.clear();
    QTest::mouseClick(page->BitBtn43, Qt::LeftButton);
    // Requests are not cleared in this test, so this covers both refused attempts.
    EXPECT_EQ(sentPids(), QStringList{QStringLiteral("<none>")});
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("200")));

    // Within the limits again, a write the device does not answer says so.
    clickRow(0);
    device.clearScript();
    QTest::mouseClick(page->BitBtn43, Qt::LeftButton);
    // The device records the datagram even though it gives no answer; only the message tells the
    // operator of the failure.
    EXPECT_EQ(sentPids().size(), 200);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Filter failure"));
}
