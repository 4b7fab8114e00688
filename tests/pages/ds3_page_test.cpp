#include "pages/ds3_page.h"
#include "pages/page_test_host.h"
#include "support/fake_device.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

const QByteArray kDs3Status("\x47\x41\x01", 3);

QByteArray ds3Reply(int mode1, int mode2, int lock1, int lock2, int count1, int count2)
{
    return BlockImage(11).put(0, 1, 0x47).put(1, 1, 0x41).put(2, 1, 1).put(3, 1, mode1).put(4, 1, mode2)
        .put(5, 1, lock1).put(6, 1, lock2).put(7, 2, count1).put(9, 2, count2).bytes();
}

class Ds3PageTest : public ::testing::Test {
protected:
    Ds3PageTest() : host(device), page(host) {}

    FakeDevice device;
    PageTestHost host;
    MessageBoxRecorder messages;
    pages::TDs3Page page;
};

TEST_F(Ds3PageTest, RefreshShowsTheStatusAndStartsThePoll)
{
    device.reply(kDs3Status, ds3Reply(4, 9, 1, 0, 10000, 100));
    page.BitBtn25Click();
    EXPECT_EQ(device.requests().front(), kDs3Status);
    EXPECT_EQ(page.ComboBox11->currentText(), QStringLiteral("DS3--->5"));
    EXPECT_EQ(page.ComboBox12->currentIndex(), 9);
    EXPECT_EQ(page.Edit79->text(), QStringLiteral("Lock"));
    EXPECT_EQ(page.Edit80->text(), QStringLiteral("Un Lock"));
    EXPECT_EQ(page.Edit81->text(), QStringLiteral("14.342"));
    EXPECT_EQ(page.Edit82->text(), QStringLiteral(".142"));
    EXPECT_TRUE(page.Timer1->isActive());
    EXPECT_EQ(page.Timer1->interval(), 2000);

    // A short reply counts as none: the locks are emptied, the rates kept, the poll stopped.
    device.reply(kDs3Status, ds3Reply(0, 0, 1, 1, 0, 0).left(10));
    page.BitBtn25Click();
    EXPECT_TRUE(page.Edit79->text().isEmpty());
    EXPECT_TRUE(page.Edit80->text().isEmpty());
    EXPECT_EQ(page.Edit81->text(), QStringLiteral("14.342"));
    EXPECT_EQ(page.ComboBox11->currentIndex(), 4);
    EXPECT_FALSE(page.Timer1->isActive());
}

TEST_F(Ds3PageTest, PollUpdatesLocksAndRatesButNotTheModes)
{
    device.reply(kDs3Status, ds3Reply(2, 3, 0, 0, 0, 0));
    page.BitBtn25Click();
    page.ComboBox11->setCurrentIndex(7);
    device.reply(kDs3Status, ds3Reply(5, 5, 1, 1, 0xFFFF, 1));
    page.Timer1Timer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.Edit79->text() == QLatin1String("Lock"); }, 10000));
    EXPECT_EQ(page.Edit81->text(), QStringLiteral("93.998"));
    EXPECT_EQ(page.Edit82->text(), QStringLiteral("0.0"));
    EXPECT_EQ(page.ComboBox11->currentIndex(), 7);
    EXPECT_EQ(page.ComboBox12->currentIndex(), 3);
}

TEST_F(Ds3PageTest, ConfirmSendsTheModesAndRestartsThePollEvenWithoutReply)
{
    device.reply(kDs3Status, ds3Reply(0, 0, 0, 0, 0, 0));
    page.BitBtn25Click();
    device.clearRequests();
    page.ComboBox11->setCurrentIndex(1);
    page.ComboBox12->setCurrentIndex(8);
    page.BitBtn26Click();
    ASSERT_TRUE(device.waitForRequests(1));
    EXPECT_EQ(device.lastRequest(), QByteArray("\x47\x41\x02\x01\x08", 5));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Setting Error")});
    EXPECT_TRUE(page.Timer1->isActive());

    messages.clear();
    device.reply(QByteArray("\x47\x41\x02", 3), QByteArray("\x47\x41\x02", 3));
    page.BitBtn26Click();
    EXPECT_EQ(messages.count(), 0);
    page.tabDs3Hide();
    EXPECT_FALSE(page.Timer1->isActive());
}

// A mode no item of its list holds shows no item and goes back as read; an item the operator picks
// sends its mode.
TEST_F(Ds3PageTest, AModeNoItemHoldsGoesBackAsRead)
{
    device.reply(kDs3Status, ds3Reply(20, 3, 1, 1, 10, 10));
    device.reply(QByteArray("\x47\x41\x02", 3), QByteArray("\x47\x41\x02", 3));
    page.BitBtn25Click();
    ASSERT_EQ(page.ComboBox11->currentIndex(), -1);
    const auto confirmed = [&] {
        device.clearRequests();
        page.BitBtn26Click();
        QTest::qWait(50);
        for (const QByteArray &request : device.requests())
            if (request.startsWith(QByteArray("\x47\x41\x02", 3)))
                return request;
        return QByteArray();
    };
    EXPECT_EQ(confirmed(), QByteArray("\x47\x41\x02\x14\x03", 5));
    page.ComboBox11->setCurrentIndex(1);
    EXPECT_EQ(confirmed(), QByteArray("\x47\x41\x02\x01\x03", 5));
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    page.tabDs3Hide();
}

// Confirm sends the modes only once read from the selected node (then as the operator changed them):
// the modes another node showed are forgotten, and modes chosen on a node never read stand for
// nothing read from it. A Confirm before a read is told and sends nothing.
TEST_F(Ds3PageTest, ConfirmWaitsForARefreshOfTheSelectedNode)
{
    const auto confirmSends = [&] {
        device.clearRequests();
        messages.clear();
        page.BitBtn26Click();
        QTest::qWait(50);
        for (const QByteArray &request : device.requests())
            if (request.startsWith(QByteArray("\x47\x41\x02", 3)))
                return true;
        return false;
    };
    const auto chooseBoth = [&](int ds3ToAsi, int asiToDs3) {
        page.ComboBox11->setCurrentIndex(ds3ToAsi);
        emit page.ComboBox11->activated(ds3ToAsi);
        page.ComboBox12->setCurrentIndex(asiToDs3);
        emit page.ComboBox12->activated(asiToDs3);
    };
    chooseBoth(1, 8);
    EXPECT_FALSE(confirmSends());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Read the device first"))) << messages.lastText().toStdString();

    // Read from this node, changed by the operator: the modes go.
    device.reply(kDs3Status, ds3Reply(2, 3, 1, 1, 10, 10));
    page.BitBtn25Click();
    EXPECT_TRUE(confirmSends());
    EXPECT_EQ(device.requests().front(), QByteArray("\x47\x41\x02\x02\x03", 5));
    chooseBoth(4, 5);
    EXPECT_TRUE(confirmSends());
    EXPECT_EQ(device.requests().front(), QByteArray("\x47\x41\x02\x04\x05", 5));

    // Another node selected: the modes are forgotten, and both chosen again do not stand for a read.
    ForgetKeptState(&page);
    EXPECT_EQ(page.ComboBox11->currentIndex(), -1);
    EXPECT_TRUE(page.Edit79->text().isEmpty());
    EXPECT_TRUE(page.Edit81->text().isEmpty());
    EXPECT_FALSE(confirmSends());
    chooseBoth(4, 5);
    EXPECT_FALSE(confirmSends());
    EXPECT_EQ(messages.count(), 1);
    page.tabDs3Hide();
}

} // namespace
} // namespace orvik::test
