#include "editors/frames/rate_chart.h"
#include "editors/programs/about_box5.h"
#include "editors/programs/fr_pid_filter.h"
#include "pages/core/mux_shared_state.h"
#include "pages/mux2_out_page.h"
#include "pages/page_job_cancel.h"
#include "pages/page_test_host.h"
#include "support/fake_device.h"
#include "support/typed_edit.h"
#include "toolbox/widgets/control_helpers.h"
#include "toolbox/widgets/message_box.h"

#include <QtCharts/QLineSeries>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace orvik::test {
namespace {

const QByteArray kMux2Read("\x47\x01", 2);
const QByteArray kMux2Sdt("\x47\x43\x10\x00", 4);

QStringList mux2Texts(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromLatin1(text);
    return list;
}

class Mux2OutPageTest : public ::testing::Test {
protected:
    Mux2OutPageTest() : host(device), shared(timer, [this] { return selectedType; }), page(host, shared)
    {
        timer.setInterval(500);
        page.PidPassDialog = [this] { return &pidPass; };
    }

    // Answers the next "PID Pass" dialog with the three texts, or cancels it when `channel` is null.
    void answerPidPass(const char *channelText, const char *oldText, const char *newText, QStringList *shown = nullptr)
    {
        const QString channel = channelText ? QString::fromLatin1(channelText) : QString();
        const QString oldPid = QString::fromLatin1(oldText ? oldText : "");
        const QString newPid = QString::fromLatin1(newText ? newText : "");
        QTimer::singleShot(0, &pidPass, [=, this] {
            if (shown)
                *shown = {pidPass.Edit1->text(), pidPass.Edit2->text(), pidPass.Edit3->text()};
            if (channel.isNull()) {
                pidPass.reject();
                return;
            }
            pidPass.Edit1->setText(channel);
            pidPass.Edit2->setText(oldPid);
            pidPass.Edit3->setText(newPid);
            pidPass.BitBtn1->click();
        });
    }

    QStringList rowTexts(int row) const
    {
        const QTreeWidgetItem *item = page.ListView4->topLevelItem(row);
        return {item->text(0), item->text(1), item->text(2)};
    }

    FakeDevice device;
    PageTestHost host;
    MessageBoxRecorder messages;
    QTimer timer;
    int selectedType = 2;
    pages::TMuxSharedState shared;
    TAboutBox5 pidPass;
    pages::TMux2OutPage page;
};

// No PID filter exchange is defined for this device: the tab's table is shown disabled, saying why.
// Every channel's PID list read is answered with its echo and an empty list (`padding` after it).
void mux2EmptyPidLists(orvik::test::FakeDevice &device, const QByteArray &padding = {})
{
    device.onPrefix(QByteArray("\x47\x13", 2), [padding](const QByteArray &request) {
        return std::vector<orvik::test::FakeDatagram>{{request.left(3) + QByteArray(1, '\0') + padding}};
    });
}

TEST_F(Mux2OutPageTest, PidFilterTabIsKeptForTheDevicesSettingsFile)
{
    EXPECT_EQ(page.PageControl8->tabToolTip(page.PageControl8->indexOf(page.TabSheet42)), KeptForDeviceFileText());
    page.show();
    page.PageControl8->setCurrentWidget(page.TabSheet42);
    ASSERT_TRUE(QTest::qWaitFor([this] { return page.frPidFilter1 != nullptr; }, 5000));
    EXPECT_FALSE(page.frPidFilter1->isEnabled());
    EXPECT_EQ(page.frPidFilter1->toolTip(), KeptForDeviceFileText());
    page.frPidFilter1->btnGetPidFilterTable->click();
    EXPECT_EQ(device.requestCount(), 0u);
}

TEST_F(Mux2OutPageTest, SettingsReadsTakeOnlyRepliesWithTheirHead)
{
    // bitrate 0x00D2F0 = 54000 kbit/s, TS id 0x1234
    const QByteArray reply("\x47\x01\x00\xD2\xF0\x12\x34", 7);
    device.reply(kMux2Read, reply);
    page.Edit18->setText(QStringLiteral("1.000"));
    page.Edit19->setText(QStringLiteral("1"));
    page.BitBtn6->click();
    EXPECT_EQ(device.lastRequest().size(), 10);
    EXPECT_EQ(page.Edit18->text(), QStringLiteral("54.000"));
    EXPECT_EQ(page.Edit19->text(), QStringLiteral("1"));
    page.BitBtn8->click();
    EXPECT_EQ(device.lastRequest(), kMux2Read);
    EXPECT_EQ(page.Edit19->text(), QStringLiteral("4660"));

    page.Edit18->setText(QStringLiteral("1.000"));
    page.Edit19->setText(QStringLiteral("1"));
    page.TabSheet32Show();
    EXPECT_EQ(device.lastRequest().size(), 100);
    EXPECT_EQ(page.Edit18->text(), QStringLiteral("54.000"));
    EXPECT_EQ(page.Edit19->text(), QStringLiteral("4660"));

    // Another head changes nothing, in every variant.
    device.reply(kMux2Read, QByteArray("\x47\x02\x00\x00\x01\x00\x01", 7));
    page.Edit18->setText(QStringLiteral("1.000"));
    page.Edit19->setText(QStringLiteral("1"));
    page.BitBtn6->click();
    page.BitBtn8->click();
    page.TabSheet32Show();
    EXPECT_EQ(page.Edit18->text(), QStringLiteral("1.000"));
    EXPECT_EQ(page.Edit19->text(), QStringLiteral("1"));

    // The tab's read serves type-2 nodes only.
    selectedType = 5;
    const size_t before = device.requestCount();
    page.TabSheet32Show();
    EXPECT_EQ(device.requestCount(), before);
}

TEST_F(Mux2OutPageTest, SettingWritesCheckTheirValuesFirst)
{
    struct Case {
        const char *bitrate;
        QByteArray sent; // empty: nothing sent
        bool warned;
    };
    const Case cases[] = {
        {"107.001", QByteArray("\x47\x02\x01\xA1\xF9", 5), true},
        {"107.000", QByteArray("\x47\x02\x01\xA1\xF8", 5), false},
        {"54.0005", QByteArray(), false}, // finer than kbit/s: conversion error
        {"", QByteArray(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bitrate);
        device.clearRequests();
        messages.clear();
        TypeAndLeave(page.Edit18, QString::fromLatin1(c.bitrate));
        page.BitBtn7->click();
        if (c.sent.isEmpty()) {
            QTest::qWait(50);
            EXPECT_EQ(device.requestCount(), 0u);
            EXPECT_EQ(messages.count(), 1);
        } else {
            ASSERT_TRUE(device.waitForRequests(1));
            EXPECT_EQ(device.lastRequest(), c.sent);
            EXPECT_EQ(messages.texts().contains(QStringLiteral("Input Value MAX=107.")), c.warned);
        }
    }

    device.clearRequests();
    messages.clear();
    TypeAndLeave(page.Edit19, QStringLiteral("65536"));
    page.BitBtn9->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Input Value MAX=65535")});
    TypeAndLeave(page.Edit19, QStringLiteral("65535"));
    page.BitBtn9->click();
    ASSERT_TRUE(device.waitForRequests(1));
    EXPECT_EQ(device.requests(), std::vector<QByteArray>{QByteArray("\x47\x05\xFF\xFF", 4)});
}

TEST_F(Mux2OutPageTest, SdtReadTakesOnlyFiveByteReplies)
{
    device.reply(kMux2Sdt, QByteArray("\x47\x43\x10\x00\x00\x00", 6));
    page.BitBtn18->click();
    EXPECT_TRUE(page.RadioButton67->isChecked());
    device.reply(kMux2Sdt, QByteArray("\x47\x43\x10\x00\x00", 5));
    page.BitBtn18->click();
    EXPECT_TRUE(page.RadioButton68->isChecked());
    device.reply(kMux2Sdt, QByteArray("\x47\x43\x10\x00\x01", 5));
    page.BitBtn18->click();
    EXPECT_TRUE(page.RadioButton67->isChecked());

    // The write: the echo is success; silence, or a reply that is not the echo, shows the failure.
    page.RadioButton68->setChecked(true);
    page.BitBtn19->click();
    EXPECT_EQ(device.lastRequest(), QByteArray("\x47\x43\x10\x01\x00", 5));
    EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8("设置SDT失败。")});
    device.reply(QByteArray("\x47\x43\x10\x01", 4), QByteArray("\x47\x43\x10", 3));
    page.RadioButton67->setChecked(true);
    page.BitBtn19->click();
    EXPECT_EQ(device.lastRequest(), QByteArray("\x47\x43\x10\x01\x01", 5));
    EXPECT_EQ(messages.count(), 1);
    device.reply(QByteArray("\x47\x43\x10\x01", 4), QByteArray("\x47", 1));
    page.BitBtn19->click();
    EXPECT_EQ(messages.count(), 2);
}

// The tree selects B after A was read: nothing A gave stays on screen or reaches B. A Setting sends
// B's own value, read from B or typed or chosen for it; without one it sends nothing and says why.
TEST_F(Mux2OutPageTest, SettingAfterSelectingAnotherNodeSendsOnlyThatNodesValues)
{
    device.reply(kMux2Read, QByteArray("\x47\x01\x00\xD2\xF0\x12\x34", 7)); // 54 Mbit/s, TS id 0x1234
    device.reply(kMux2Sdt, QByteArray("\x47\x43\x10\x00\x01", 5));
    page.TabSheet32Show();
    page.BitBtn18->click();
    ASSERT_EQ(page.Edit19->text(), QStringLiteral("4660"));

    struct Case {
        const char *name;
        std::function<void(FakeDevice &b)> onB; // what happens after B is selected
        QPushButton *set;
        QByteArray sent; // to B; empty: nothing sent to either
    };
    const QByteArray bSdtSet("\x47\x43\x10\x01", 4);
    const Case cases[] = {
        {"B silent: TS id", [](FakeDevice &) {}, page.BitBtn9, {}},
        {"B silent: bitrate", [](FakeDevice &) {}, page.BitBtn7, {}},
        {"B silent: SDT", [](FakeDevice &) {}, page.BitBtn19, {}},
        {"TS id read from B",
         [this](FakeDevice &b) {
             b.reply(kMux2Read, QByteArray("\x47\x01\x00\x75\x30\x0B\xCD", 7));
             page.BitBtn8->click();
         },
         page.BitBtn9, QByteArray("\x47\x05\x0B\xCD", 4)},
        {"bitrate read from B",
         [this](FakeDevice &b) {
             b.reply(kMux2Read, QByteArray("\x47\x01\x00\x75\x30\x0B\xCD", 7));
             page.BitBtn6->click();
         },
         page.BitBtn7, QByteArray("\x47\x02\x00\x75\x30", 5)},
        {"TS id typed for B", [this](FakeDevice &) { TypeAndLeave(page.Edit19, QStringLiteral("258")); }, page.BitBtn9,
         QByteArray("\x47\x05\x01\x02", 4)},
        {"SDT read from B",
         [this](FakeDevice &b) {
             b.reply(kMux2Sdt, QByteArray("\x47\x43\x10\x00\x00", 5));
             page.BitBtn18->click();
         },
         page.BitBtn19, bSdtSet + char(0)},
        // The SDT Setting carries the operator's choice alone: it goes to B never read.
        {"SDT chosen for B, never read", [this](FakeDevice &) { page.RadioButton68->click(); }, page.BitBtn19,
         bSdtSet + char(0)},
        {"SDT read from B, then chosen",
         [this](FakeDevice &b) {
             b.reply(kMux2Sdt, QByteArray("\x47\x43\x10\x00\x00", 5));
             page.BitBtn18->click();
             page.RadioButton67->click();
         },
         page.BitBtn19, bSdtSet + char(1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeDevice b;
        b.reply(bSdtSet, QByteArray("\x47\x43\x10", 3));
        b.reply(QByteArray("\x47\x02", 2), QByteArray("\x47\x02", 2));
        b.reply(QByteArray("\x47\x05", 2), QByteArray("\x47\x05", 2));
        host.select(b);
        page.NodeSelected();
        EXPECT_TRUE(page.Edit18->text().isEmpty());
        EXPECT_TRUE(page.Edit19->text().isEmpty());
        EXPECT_FALSE(page.RadioButton67->isChecked() || page.RadioButton68->isChecked());
        c.onB(b);
        device.clearRequests();
        b.clearRequests();
        messages.clear();
        c.set->click();
        if (c.sent.isEmpty()) {
            QTest::qWait(50);
            EXPECT_EQ(b.requestCount(), 0u);
            ASSERT_EQ(messages.count(), 1);
            EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Read the device first: Remote Setting")))
                << messages.lastText().toStdString();
        } else {
            ASSERT_TRUE(b.waitForRequests(1));
            EXPECT_EQ(b.requests(), std::vector<QByteArray>{c.sent});
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
        }
        EXPECT_EQ(device.requestCount(), 0u);
        host.select(device);
        page.NodeSelected();
    }
}

TEST_F(Mux2OutPageTest, PidListsAreReadAndWrittenAsEightDatagrams)
{
    mux2EmptyPidLists(device); // every other channel: empty
    device.reply(QByteArray("\x47\x13\x01", 3), QByteArray("\x47\x13\x01\x02\x01\x00\x02\x00\x00\x21\x00\x22", 12));
    device.reply(QByteArray("\x47\x13\x03", 3), QByteArray("\x47\x13\x03\x01\x1F\xFE\x00\x10", 8));
    device.reply(QByteArray("\x47\x13\x04", 3), QByteArray("\x47\x13\x04\x00", 4));
    page.BitBtn13->setEnabled(false);
    page.BitBtn16->click();
    ASSERT_EQ(page.ListView4->topLevelItemCount(), 3);
    EXPECT_EQ(rowTexts(0), (mux2Texts({"1", "0x0100", "0x0200"})));
    EXPECT_EQ(rowTexts(1), (mux2Texts({"1", "0x0021", "0x0022"})));
    EXPECT_EQ(rowTexts(2), (mux2Texts({"3", "0x1FFE", "0x0010"})));
    EXPECT_TRUE(page.BitBtn13->isEnabled());
    ASSERT_EQ(device.requestCount(), 8u);
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(device.requests()[size_t(c - 1)], QByteArray("\x47\x13", 2) + char(c));

    // A row for channel 9 stays in the list but is never sent.
    new QTreeWidgetItem(page.ListView4, mux2Texts({"9", "0x0005", "0x0006"}));
    device.clearRequests();
    page.BitBtn14->click();
    ASSERT_TRUE(device.waitForRequests(8));
    const std::vector<QByteArray> sent = device.requests();
    ASSERT_EQ(sent.size(), 8u);
    for (int c = 1; c <= 8; ++c) {
        SCOPED_TRACE(c);
        QByteArray expected(140, '\0');
        expected[0] = 0x47;
        expected[1] = 0x12;
        expected[2] = char(c);
        if (c == 1)
            expected.replace(3, 9, QByteArray("\x02\x01\x00\x02\x00\x00\x21\x00\x22", 9));
        if (c == 3)
            expected.replace(3, 5, QByteArray("\x01\x1F\xFE\x00\x10", 5));
        EXPECT_EQ(sent[size_t(c - 1)], expected) << FirstDifference(sent[size_t(c - 1)], expected);
    }
}

// A reply that runs on past the pairs its count announces (a device padding its answer) still
// brings the channel's list: the count says what is taken, and Send writes it back.
TEST_F(Mux2OutPageTest, APaddedPidListReplyIsTakenByItsCount)
{
    mux2EmptyPidLists(device, QByteArray(252, '\x5A'));
    device.reply(QByteArray("\x47\x13\x02", 3),
                 QByteArray("\x47\x13\x02\x01\x01\x00\x02\x00", 8) + QByteArray(248, '\x5A'));
    page.BitBtn16->click();
    ASSERT_EQ(page.ListView4->topLevelItemCount(), 1);
    EXPECT_EQ(rowTexts(0), (mux2Texts({"2", "0x0100", "0x0200"})));
    EXPECT_EQ(messages.count(), 0);

    device.clearRequests();
    page.BitBtn14->click();
    ASSERT_TRUE(device.waitForRequests(8));
    QByteArray expected(140, '\0');
    expected.replace(0, 8, QByteArray("\x47\x12\x02\x01\x01\x00\x02\x00", 8));
    EXPECT_EQ(device.requests()[1], expected) << FirstDifference(device.requests()[1], expected);
}

// A channel that does not answer, or whose reply is cut, keeps its rows and is left out of Send
// until a Refresh reads it.
TEST_F(Mux2OutPageTest, ASilentRemapChannelKeepsItsRowsAndIsNotSent)
{
    mux2EmptyPidLists(device);
    device.reply(QByteArray("\x47\x13\x02", 3), QByteArray("\x47\x13\x02\x01\x01\x00\x02\x00", 8));
    device.reply(QByteArray("\x47\x13\x06", 3), QByteArray("\x47\x13\x06\x01\x00\x60\x00\x61", 8));
    page.BitBtn16->click();
    ASSERT_EQ(page.ListView4->topLevelItemCount(), 2);
    EXPECT_EQ(messages.count(), 0);

    device.clearScript();
    mux2EmptyPidLists(device);
    device.silence(QByteArray("\x47\x13\x02", 3));
    device.reply(QByteArray("\x47\x13\x06", 3), QByteArray("\x47\x13\x06\x02\x00\x60\x00\x61", 8)); // cut
    page.BitBtn16->click();
    ASSERT_EQ(page.ListView4->topLevelItemCount(), 2);
    EXPECT_EQ(rowTexts(0), (mux2Texts({"2", "0x0100", "0x0200"})));
    EXPECT_EQ(rowTexts(1), (mux2Texts({"6", "0x0060", "0x0061"})));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("channel 2 and 6 did not answer")));

    device.clearRequests();
    page.BitBtn14->click();
    ASSERT_TRUE(device.waitForRequests(6));
    QTest::qWait(50);
    const std::vector<QByteArray> sent = device.requests();
    ASSERT_EQ(sent.size(), 6u);
    for (const QByteArray &datagram : sent) {
        EXPECT_NE(int(datagram[2]), 2);
        EXPECT_NE(int(datagram[2]), 6);
    }
    ASSERT_EQ(messages.count(), 2);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("channel 2 and 6 were not sent")));
}

// Refresh asks channel after channel, each waiting for its answer: a job with the progress form,
// whose Cancel ends it: nothing more is sent, the list keeps every row and no box tells of silent
// channels.
TEST_F(Mux2OutPageTest, PidListRefreshIsAJobThatCancelEnds)
{
    mux2EmptyPidLists(device);
    device.reply(QByteArray("\x47\x13\x02", 3), QByteArray("\x47\x13\x02\x01\x01\x00\x02\x00", 8));
    page.BitBtn16->click();
    ASSERT_EQ(page.ListView4->topLevelItemCount(), 1);

    device.clearScript(); // silent to every list read
    device.clearRequests();
    page.ListView4->clear();
    new QTreeWidgetItem(page.ListView4, mux2Texts({"2", "0x0100", "0x0200"}));
    const PageJobCancel seen = ExpectPageJobCancelEnds(device, QByteArray("\x47\x13", 2), 8, [&] { page.BitBtn16->click(); });
    EXPECT_EQ(seen.caption, QStringLiteral("Reading the PID remapping lists"));
    ASSERT_EQ(page.ListView4->topLevelItemCount(), 1);
    EXPECT_EQ(rowTexts(0), (mux2Texts({"2", "0x0100", "0x0200"})));
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(Mux2OutPageTest, PidRowsAreEditedThroughThePidPassDialog)
{
    answerPidPass("2", "100", "200");
    page.BitBtn12->click();
    ASSERT_EQ(page.ListView4->topLevelItemCount(), 1);
    EXPECT_EQ(rowTexts(0), (mux2Texts({"2", "0x0100", "0x0200"})));

    // Edit without a selection warns; with one it opens on the row's digits.
    page.ListView4->clearSelection();
    page.BitBtn15->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("P.")});
    page.ListView4->setCurrentItem(page.ListView4->topLevelItem(0));
    QStringList shown;
    answerPidPass("4", "0101", "0202", &shown);
    page.BitBtn15->click();
    EXPECT_EQ(shown, (mux2Texts({"2", "0100", "0200"})));
    EXPECT_EQ(rowTexts(0), (mux2Texts({"4", "0x0101", "0x0202"})));

    // A cancelled dialog adds nothing.
    answerPidPass(nullptr, nullptr, nullptr);
    page.BitBtn12->click();
    EXPECT_EQ(page.ListView4->topLevelItemCount(), 1);

    // A channel takes 34 pairs, what one datagram carries; the 35th is refused.
    std::vector<pages::Mux2PidRow> rows(34, pages::Mux2PidRow{5, 0x10, 0x20});
    page.SetPidRows(rows);
    messages.clear();
    answerPidPass("5", "30", "40");
    page.BitBtn12->click();
    EXPECT_EQ(page.ListView4->topLevelItemCount(), 34);
    EXPECT_EQ(messages.count(), 1);

    // The list holds at most 65 rows: a 66th is not even asked for.
    rows.assign(65, pages::Mux2PidRow{1, 1, 1});
    for (int i = 0; i < 65; ++i)
        rows[size_t(i)].channel = 1 + i % 8;
    page.SetPidRows(rows);
    page.BitBtn12->click();
    EXPECT_EQ(page.ListView4->topLevelItemCount(), 65);

    // Delete empties the list and disables itself.
    page.SetPidRows({pages::Mux2PidRow{1, 1, 1}});
    page.ListView4->setCurrentItem(page.ListView4->topLevelItem(0));
    page.BitBtn13->click();
    EXPECT_EQ(page.ListView4->topLevelItemCount(), 0);
    EXPECT_FALSE(page.BitBtn13->isEnabled());
}

TEST_F(Mux2OutPageTest, MonitorTickFillsTextsAndChartWhileItsTabShows)
{
    page.show();
    page.PageControl8->setCurrentWidget(page.TabSheet33);
    ASSERT_TRUE(timer.isActive());
    shared.MonitorMaxRate = 0;

    // bytes 3..5 = 0x10 0x20 0x01: 0x011020 packets = 102319 kbit/s
    device.reply(QByteArray("\x47\x10", 2), QByteArray("\x47\x10\x07\x10\x20\x01", 6));
    page.Timer2Tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.edtMulCurBitRate->text().isEmpty(); }, 10000));
    EXPECT_EQ(page.edtMulCurPrgNum->text(), QStringLiteral("PrgNum:7"));
    EXPECT_EQ(page.edtMulCurBitRate->text(), QStringLiteral("BitRate:102.319 Mbps"));
    EXPECT_EQ(page.edtMulCurMaxBitRate->text(), QStringLiteral("MaxBitRate:102.319 Mbps"));
    const QList<QPointF> points = page.Chart1->series(0)->points();
    ASSERT_FALSE(points.isEmpty());
    EXPECT_DOUBLE_EQ(points.last().y(), 102.319);

    // A lower rate keeps the highest seen.
    device.reply(QByteArray("\x47\x10", 2), QByteArray("\x47\x10\x01\x00\x80\x00", 6));
    page.Timer2Tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.edtMulCurPrgNum->text() == QLatin1String("PrgNum:1"); }, 10000));
    EXPECT_EQ(page.edtMulCurBitRate->text(), QStringLiteral("BitRate:0.188 Mbps"));
    EXPECT_EQ(page.edtMulCurMaxBitRate->text(), QStringLiteral("MaxBitRate:102.319 Mbps"));

    // The window's timer serves the selected type's page only.
    selectedType = 3;
    // A tick that went out before the type changed may still reach the fake on a busy machine.
    QTest::qWait(700);
    device.clearRequests();
    QTest::qWait(700);
    EXPECT_EQ(device.requestCount(), 0u);

    page.PageControl8->setCurrentWidget(page.TabSheet35);
    EXPECT_FALSE(timer.isActive());
    page.tabMuxShow();
    EXPECT_EQ(page.PageControl8->currentIndex(), 0);
}

TEST_F(Mux2OutPageTest, TimeoutEditSetsTheInputReadTimeout)
{
    page.edtOut2MuxTimeout->setText(QStringLiteral("25"));
    EXPECT_EQ(page.MuxInputTimeout, 25000);
    page.edtOut2MuxTimeout->setText(QString());
    page.edtOut2MuxTimeoutChange();
    EXPECT_EQ(page.MuxInputTimeout, 25000);
    EXPECT_EQ(messages.count(), 1);
}

} // namespace
} // namespace orvik::test
