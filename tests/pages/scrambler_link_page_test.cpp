#include "pages/scrambler_page.h"

#include "editors/programs/modal_helper.h"
#include "pages/core/scrambler_program_records.h"
#include "pages/page_job_cancel.h"
#include "pages/page_test_host.h"
#include "panels/scrambler/ac_table_dialog.h"
#include "support/exchange_failure_recorder.h"
#include "support/fake_device.h"
#include "support/write_job_cancel.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

using pages::TScramblerPage;

const QByteArray kScrLinkList("\x47\x40\x02", 3);
const QByteArray kScrLinkRead("\x47\x40\x03", 3);
const QByteArray kScrLinkAc("\x47\x40\x05", 3);
const QByteArray kScrLinkPoll("\x47\x40\x07", 3);
const QByteArray kScrLinkVersions("\x47\x40\x0B\x00", 4);

QByteArray scrLinkConfig()
{
    BlockImage image(547);
    image.put(0, 1, 0x47).put(1, 1, 0x40).put(2, 1, 0x03);
    image.put(3 + 86, 1, 1); // channel 1, slot 0: AC entry 1
    image.put(3 + 272, 4, 50000);
    return image.bytes();
}

QByteArray scrLinkAcPage()
{
    QByteArray data;
    for (int k = 0; k < 3; ++k)
        data += QByteArray(1, char(k)) + char(2) + "A" + char('0' + k) + char(1) + char(0x10 + k);
    return QByteArray("\x47\x40\x05\x00\x00\x01", 6) + data;
}

QByteArray scrLinkStatus(std::uint16_t count, std::uint8_t flags)
{
    return QByteArray("\x47\x40\x07", 3) + char(count >> 8) + char(count & 0xFF) + char(flags);
}

struct ScramblerLinkFixture : ::testing::Test
{
    FakeDevice device;
    PageTestHost host{device};
    TScramblerPage page{host};
    MessageBoxRecorder boxes;

    void scriptDevice()
    {
        device.replyMany(kScrLinkList, ScrProgramPages(ScrProgramRecord(1, 0x100, "One", {{2, 0x101}}), 1000, 0x02));
        device.reply(kScrLinkRead, scrLinkConfig());
        device.reply(kScrLinkAc, scrLinkAcPage());
        device.reply(kScrLinkPoll, scrLinkStatus(1000, 0x00));
        device.reply(kScrLinkVersions, QByteArray("\x47\x40\x0B\x00\x03\x03\x03\x03", 8));
    }
    // The requests other than link polls, which the poller sends at its own pace.
    std::vector<QByteArray> requestsBesidePolls() const
    {
        std::vector<QByteArray> out;
        for (const QByteArray &r : device.requests())
            if (!r.startsWith(kScrLinkPoll))
                out.push_back(r);
        return out;
    }
};

TEST_F(ScramblerLinkFixture, OnlineRefreshReadsInOrderAndStartsThePoller)
{
    scriptDevice();
    host.online = true;
    page.RefreshScramblerTab();
    EXPECT_EQ(requestsBesidePolls(),
              (std::vector<QByteArray>{kScrLinkList, QByteArray("\x47\x40\x03\x00", 4), kScrLinkAc, kScrLinkVersions}));
    EXPECT_EQ(host.versionReads, 1);
    ASSERT_TRUE(page.ScramblerLinkPollRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.ScramblerRoot->text(0) == QLatin1String("ASI IN (1.433 Mbps)"); }, 10000));

    // The AC table fills the dialog and the combos, and the combos show the block's index.
    EXPECT_EQ(page.AcTableDialog()->Rows().size(), 3);
    EXPECT_EQ(page.Channels[0].AcIndex->count(), 3);
    EXPECT_EQ(page.Channels[0].AcIndex->currentText(), QLatin1String("A1"));
    EXPECT_EQ(page.Block().acIndex(0, 0), 1);

    // An offline node: the page is emptied, only the versions are asked for, no poller.
    page.StopScramblerLinkPoll();
    device.clearRequests();
    host.online = false;
    page.RefreshScramblerTab();
    EXPECT_EQ(device.requests(), (std::vector<QByteArray>{kScrLinkVersions}));
    EXPECT_FALSE(page.ScramblerLinkPollRunning());
    EXPECT_EQ(page.ScramblerRoot->childCount(), 0);
    EXPECT_EQ(page.Channels[0].AcIndex->count(), 0);
    EXPECT_TRUE(page.Channels[0].EcmgIp->text().isEmpty());
}

// The online selection's reads wait for their answers one after the other: one job with the progress
// form, whose Cancel ends it: nothing more is sent, the page shows nothing of the unit, and neither
// the device's versions nor the link poll follow. Without a Cancel they come after the job, even
// from a unit that answers nothing.
TEST_F(ScramblerLinkFixture, OnlineRefreshIsAJobThatCancelEnds)
{
    host.online = true;
    std::size_t sentAtVersionRead = 0;
    host.versionRead = [&] {
        sentAtVersionRead = device.requestCount();
        EXPECT_FALSE(page.ScramblerLinkPollRunning()) << "the poll started before the version read";
    };
    const PageJobCancel seen =
        ExpectPageJobCancelEnds(device, QByteArray("\x47\x40", 2), 4, [&] { page.RefreshScramblerTab(); });
    EXPECT_EQ(seen.caption, QStringLiteral("Reading the scrambler"));
    EXPECT_EQ(host.versionReads, 0);
    EXPECT_FALSE(page.ScramblerLinkPollRunning());
    EXPECT_EQ(page.ScramblerRoot->childCount(), 0);
    EXPECT_TRUE(page.Channels[0].EcmgIp->text().isEmpty());

    // Silent to every read and not cancelled: the four reads, then the version read, then the poll.
    device.clearRequests();
    page.RefreshScramblerTab();
    EXPECT_EQ(host.versionReads, 1);
    EXPECT_EQ(sentAtVersionRead, 4u);
    EXPECT_TRUE(page.ScramblerLinkPollRunning());
    page.StopScramblerLinkPoll();
    EXPECT_EQ(requestsBesidePolls(),
              (std::vector<QByteArray>{kScrLinkList, QByteArray("\x47\x40\x03\x00", 4), kScrLinkAc, kScrLinkVersions}));
}

TEST_F(ScramblerLinkFixture, LinkPollFollowsCountsFlagsAndTheShownTab)
{
    struct Case { int tab; std::uint16_t count; std::uint8_t flags; bool emmgRed; bool ecmgRed; const char *root; };
    for (const Case c : {Case{1, 1000, 0x02, false, true, "ASI IN (1.433 Mbps)"},
                         Case{0, 500, 0x04, true, false, "ASI IN (0.716 Mbps)"},
                         Case{3, 65535, 0xC0, true, true, "ASI IN (93.998 Mbps)"},
                         Case{2, 0, 0x0F, false, false, "ASI IN (0 Mbps)"}}) {
        device.clearScript();
        device.reply(kScrLinkPoll, scrLinkStatus(c.count, c.flags));
        page.PageControl10->setCurrentIndex(c.tab);
        page.PollScramblerLinkStatus();
        EXPECT_EQ(page.ScramblerRoot->text(0), QLatin1String(c.root));
        EXPECT_EQ(page.shpEmmg1->brushColor(), LampQColor(c.emmgRed ? LampColour::Red : LampColour::Green)) << c.tab;
        EXPECT_EQ(page.shpEcmg1->brushColor(), LampQColor(c.ecmgRed ? LampColour::Red : LampColour::Green)) << c.tab;
        EXPECT_EQ(page.Label258->text(), QStringLiteral("EMMG%1").arg(c.tab + 1));
        EXPECT_EQ(page.Label155->text(), QStringLiteral("ECMG%1").arg(c.tab + 1));
    }
    // No reply: both lamps red, the root keeps its text.
    device.clearScript();
    page.PollScramblerLinkStatus();
    EXPECT_EQ(page.shpEmmg1->brushColor(), LampQColor(LampColour::Red));
    EXPECT_EQ(page.ScramblerRoot->text(0), QLatin1String("ASI IN (0 Mbps)"));
}

TEST_F(ScramblerLinkFixture, PollerEndsWhileItWaitsWhenStoppedOrHidden)
{
    page.show();
    device.silence(kScrLinkPoll); // every poll waits out its receive
    page.StartScramblerLinkPoll();
    QPointer<QThread> poller = page.ScramblerLinkPoller();
    ASSERT_TRUE(device.waitForRequests(1, 10000));
    page.StopScramblerLinkPoll();
    EXPECT_TRUE(poller.isNull()); // it ended within the wait and was freed

    device.clearScript();
    device.reply(kScrLinkPoll, scrLinkStatus(1000, 0));
    page.StartScramblerLinkPoll();
    poller = page.ScramblerLinkPoller();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.ScramblerRoot->text(0).contains(QLatin1String("1.433")); }, 10000));
    page.hide();
    EXPECT_FALSE(page.ScramblerLinkPollRunning());
    EXPECT_TRUE(poller.isNull());
    // The poller has ended, but a poll it sent just before may still wait in the unit's queue: the
    // unit takes it in first, so only a poll sent after the hide would be counted below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !device.answering(); }, 10000));
    device.clearRequests();
    QTest::qWait(1200);
    EXPECT_EQ(device.requestCount(), 0u);
}

TEST_F(ScramblerLinkFixture, RefreshJobReadsEvenOfflineAndAMissingAcPageAddsNothing)
{
    scriptDevice();
    const QByteArray head("\x47\x40\x05\x00\x00\x02", 6);
    device.replyMany(kScrLinkAc, {head + QByteArray(1, 0) + char(1) + "A" + char(0)}); // page 2 of 2 never comes
    page.BitBtn24->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.BitBtn24->isEnabled(); }, 5000));
    EXPECT_EQ(device.requests(), (std::vector<QByteArray>{kScrLinkList, QByteArray("\x47\x40\x03\x00", 4), kScrLinkPoll,
                                                          kScrLinkAc, kScrLinkVersions}));
    EXPECT_EQ(page.ScramblerRoot->childCount(), 1);
    EXPECT_EQ(page.ScramblerRoot->text(0), QLatin1String("ASI IN (1.433 Mbps)"));
    EXPECT_FALSE(page.ScramblerLinkPollRunning());
    EXPECT_EQ(boxes.lastText(), QLatin1String("Server Get Fault"));
    EXPECT_TRUE(page.AcTableDialog()->Rows().isEmpty());
    EXPECT_EQ(page.Channels[0].AcIndex->count(), 0);
}

TEST_F(ScramblerLinkFixture, AcTableGoesOutWhenConfirmedAndIsRefusedWhenItDoesNotFit)
{
    TAboutBox10 *dialog = page.AcTableDialog();
    // A table never read from the node is not sent, confirmed or not.
    programs::WhenModal<TAboutBox10>([](TAboutBox10 *d) {
        ASSERT_TRUE(d);
        d->btnConfirm->click();
    });
    page.BitBtn23->click();
    EXPECT_FALSE(device.waitForRequests(1, 300));
    EXPECT_TRUE(boxes.lastText().startsWith(QLatin1String("Read the device first: AC Table"))) << boxes.lastText().toStdString();
    device.replyMany(kScrLinkAc, {QByteArray("\x47\x40\x05\x00\x00\x01", 6) + QByteArray::fromHex("0002413002010200")});
    page.ReadScramblerAcTable();
    ASSERT_EQ(dialog->Rows().size(), 1);
    device.clearRequests();
    // The operator edits the table in the dialog and confirms it.
    programs::WhenModal<TAboutBox10>([](TAboutBox10 *d) {
        ASSERT_TRUE(d);
        d->SetRows({{QStringLiteral("0"), QStringLiteral("A0"), QStringLiteral("0102")},
                    {QStringLiteral("1"), QStringLiteral("A1"), QStringLiteral("03")}});
        d->btnConfirm->click();
    });
    page.BitBtn23->click();
    ASSERT_TRUE(device.waitForRequests(1, 10000));
    const QByteArray sent = device.lastRequest();
    // The entries, the 0 byte that ends the table, then the fill.
    const QByteArray data = QByteArray::fromHex("000241300201020102413101 03 00");
    EXPECT_EQ(sent, QByteArray("\x47\x40\x06\x00\x00\x01", 6) + data + QByteArray(1000 - data.size(), char(0xFF)));
    EXPECT_EQ(page.Channels[2].AcIndex->count(), 2);

    // Closed without Confirm: nothing goes out.
    device.clearRequests();
    programs::WhenModal<TAboutBox10>([](TAboutBox10 *d) { d->reject(); });
    page.BitBtn23->click();
    EXPECT_FALSE(device.waitForRequests(1, 300));

    dialog->SetRows({{QStringLiteral("0"), QStringLiteral("A0"), QString(512, QLatin1Char('1'))}});
    page.SendScramblerAcTable();
    EXPECT_FALSE(boxes.lastText().isEmpty());
    EXPECT_FALSE(device.waitForRequests(1, 300));
    EXPECT_EQ(page.Channels[2].AcIndex->count(), 2);
}

// A node that holds no AC entry answers with the whole empty table: that is a table read, so the
// rows typed in the dialog may go to it, and the rows of an earlier read are gone.
TEST_F(ScramblerLinkFixture, AnEmptyAcTableIsATableRead)
{
    TAboutBox10 *dialog = page.AcTableDialog();
    device.replyMany(kScrLinkAc, {scrLinkAcPage()});
    page.ReadScramblerAcTable();
    ASSERT_EQ(dialog->Rows().size(), 3);
    device.clearScript();
    device.replyMany(kScrLinkAc, {QByteArray("\x47\x40\x05\x00\x00\x01", 6)});
    page.ReadScramblerAcTable();
    EXPECT_TRUE(dialog->Rows().isEmpty());
    EXPECT_EQ(page.Channels[0].AcIndex->count(), 0);

    device.clearRequests();
    const qsizetype shown = boxes.count();
    programs::WhenModal<TAboutBox10>([](TAboutBox10 *d) {
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->Rows().isEmpty()) << "the dialog shows the empty table read";
        d->SetRows({{QStringLiteral("0"), QStringLiteral("A0"), QStringLiteral("0102")}});
        d->btnConfirm->click();
    });
    page.BitBtn23->click();
    ASSERT_TRUE(device.waitForRequests(1, 10000));
    const QByteArray data = QByteArray::fromHex("0002413002010200");
    EXPECT_EQ(device.lastRequest(),
              QByteArray("\x47\x40\x06\x00\x00\x01", 6) + data + QByteArray(1000 - data.size(), char(0xFF)));
    EXPECT_EQ(boxes.count(), shown);
}

// An AC table page of three entries named <letter>0..<letter>2, whose data bytes start at `data`.
QByteArray scrLinkAcPageOf(char letter, char data)
{
    QByteArray entries;
    for (int k = 0; k < 3; ++k)
        entries += QByteArray(1, char(k)) + char(2) + letter + char('0' + k) + char(1) + char(data + k);
    return QByteArray("\x47\x40\x05\x00\x00\x01", 6) + entries;
}

// A's AC entries as a write or a file carries them (B's are named and filled otherwise).
std::vector<QByteArray> scrLinkAcEntriesOfA()
{
    std::vector<QByteArray> entries;
    for (int k = 0; k < 3; ++k)
        entries.push_back(QByteArray(1, char(k)) + char(2) + 'A' + char('0' + k) + char(1) + char(0x10 + k));
    return entries;
}

// Two units, A (the fixture's device) and B, each answering every read with its own values, and the
// window's selection of either: the page forgets what it kept and reads the unit again.
struct ScramblerRebindFixture : ScramblerLinkFixture
{
    FakeDevice b{QStringLiteral("127.0.0.3")};

    void SetUp() override
    {
        host.online = true;
        scriptDevice();
        for (FakeDevice *unit : {&device, &b}) {
            const bool ofA = unit == &device;
            unit->replyMany(kScrLinkList, ScrProgramPages(ScrProgramRecord(1, 0x100, ofA ? "One" : "Two", {{2, 0x101}}),
                                                          1000, 0x02));
            unit->reply(kScrLinkRead, scrLinkConfig());
            unit->replyMany(kScrLinkAc, {scrLinkAcPageOf(ofA ? 'A' : 'B', ofA ? 0x10 : 0x20)});
            unit->reply(kScrLinkPoll, scrLinkStatus(1000, 0x00));
            unit->reply(kScrLinkVersions, QByteArray("\x47\x40\x0B\x00\x03\x03\x03\x03", 8));
            unit->reply(QByteArray("\x47\x40\x06", 3), QByteArray("\x47\x40\x06\x00\x00\x01", 6));
        }
    }
    void show(FakeDevice &unit)
    {
        host.select(unit);
        page.ShowScramblerNode(unit.ip());
        page.StopScramblerLinkPoll();
    }
    // AC Table pressed and its dialog confirmed as it stands: the AC table writes the unit received.
    // The unit answers no AC page, so the writes are awaited (for a write refused, a short while).
    std::vector<QByteArray> confirmAcTable(FakeDevice &unit, bool written = true)
    {
        unit.clearRequests();
        boxes.clear();
        programs::WhenModal<TAboutBox10>([](TAboutBox10 *d) {
            ASSERT_TRUE(d);
            d->btnConfirm->click();
        });
        page.BitBtn23->click();
        unit.waitForRequests(1, written ? kConditionWaitMs : 300);
        std::vector<QByteArray> writes;
        for (const QByteArray &r : unit.requests())
            if (r.startsWith(QByteArray("\x47\x40\x06", 3)))
                writes.push_back(r);
        return writes;
    }
};

// AC Table sends the table read from the unit bound, as the operator confirmed it: after A's refresh
// it writes A's entries to A, after B's whole refresh B's own to B; bound to B with B's AC table read
// silent, B receives nothing of A (no table at all) and the operator is told to read the device.
TEST_F(ScramblerRebindFixture, AcTableSendsNothingOfATableReadFromAnotherUnit)
{
    show(device);
    const std::vector<QByteArray> toA = confirmAcTable(device);
    ASSERT_EQ(toA.size(), 1u) << "no positive control on A";
    EXPECT_NE(ValuesOfAIn(toA, scrLinkAcEntriesOfA()), "");
    show(b);
    const std::vector<QByteArray> toB = confirmAcTable(b);
    ASSERT_EQ(toB.size(), 1u) << "no positive control on B";
    EXPECT_TRUE(toB.front().contains(scrLinkAcPageOf('B', 0x20).mid(6)));
    EXPECT_EQ(ValuesOfAIn(toB, scrLinkAcEntriesOfA()), "");

    show(device);
    b.silence(kScrLinkAc);
    show(b);
    const std::vector<QByteArray> sent = confirmAcTable(b, false);
    EXPECT_EQ(ValuesOfAIn(b.requests(), scrLinkAcEntriesOfA()), "");
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(boxes.lastText().startsWith(QLatin1String("Read the device first: AC Table"))) << boxes.lastText().toStdString();
}

// Local Save records what the unit bound answers while it saves: A's file holds A's AC table, B's
// file B's; with one of B's reads failing (the configuration block, the AC table), no file is written
// for B and the operator is told.
TEST_F(ScramblerRebindFixture, LocalSaveRecordsNothingOfAUnitReadBefore)
{
    QTemporaryDir dir;
    const auto saved = [&](const QString &name) {
        QFile in(dir.filePath(name));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    show(device);
    ASSERT_TRUE(page.SaveScramblerConfigFile(dir.filePath(QStringLiteral("a.bin")), device.ip())) << "no positive control on A";
    EXPECT_NE(ValuesOfAIn({saved(QStringLiteral("a.bin"))}, scrLinkAcEntriesOfA()), "");
    show(b);
    ASSERT_TRUE(page.SaveScramblerConfigFile(dir.filePath(QStringLiteral("b.bin")), b.ip())) << "no positive control on B";
    EXPECT_TRUE(saved(QStringLiteral("b.bin")).contains(scrLinkAcPageOf('B', 0x20).mid(6)));
    EXPECT_EQ(ValuesOfAIn({saved(QStringLiteral("b.bin"))}, scrLinkAcEntriesOfA()), "");

    for (const QByteArray &failing : {kScrLinkRead, kScrLinkAc}) {
        SCOPED_TRACE(failing.toHex(' ').toStdString());
        const QString name = QStringLiteral("b-") + QString::fromLatin1(failing.toHex()) + QStringLiteral(".bin");
        show(device);
        b.reply(failing, kScrLinkPoll); // another command's header: the read fails at once
        show(b);
        boxes.clear();
        EXPECT_FALSE(page.SaveScramblerConfigFile(dir.filePath(name), b.ip()));
        EXPECT_FALSE(QFile::exists(dir.filePath(name)));
        EXPECT_FALSE(boxes.texts().isEmpty());
        b.clearScript();
        SetUp();
    }
}

TEST_F(ScramblerLinkFixture, SavedFileLoadsBackIntoTheSameDatagrams)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scrambler.bin"));
    device.reply(kScrLinkRead, scrLinkConfig());
    const QByteArray page1 = QByteArray("\x47\x40\x05\x00\x00\x02", 6) + QByteArray(1000, 'a');
    const QByteArray page2 = QByteArray("\x47\x40\x05\x00\x01\x02", 6) + QByteArray(30, 'b');
    device.replyMany(kScrLinkAc, {page1, page2});
    ASSERT_TRUE(page.SaveScramblerConfigFile(path, device.ip()));

    device.clearScript();
    device.reply(QByteArray("\x47\x40\x04", 3), QByteArray("\x47\x40\x04", 3));
    device.reply(QByteArray("\x47\x40\x06", 3), QByteArray("\x47\x40\x06", 3));
    device.clearRequests();
    ASSERT_TRUE(page.LoadScramblerConfigFile(path, device.ip()));
    QByteArray block = scrLinkConfig();
    block[2] = 0x04;
    QByteArray w1 = page1, w2 = page2;
    w1[2] = w2[2] = 0x06;
    EXPECT_EQ(device.requests(), (std::vector<QByteArray>{block, w1, w2}));

    // A save the device does not serve keeps the previous file; a foreign file sends nothing.
    device.reply(kScrLinkRead, scrLinkConfig().left(400));
    EXPECT_FALSE(page.SaveScramblerConfigFile(path, device.ip()));
    EXPECT_EQ(boxes.count(), 1);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().size(), 4 + 4 + 547 + 4 + 1006 + 4 + 36);

    QFile foreign(dir.filePath(QStringLiteral("foreign.bin")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write(QByteArray("\x02\x86\x84\x68\x04\x00\x00\x00\x47\x40\x0B\x01", 12));
    foreign.close();
    device.clearRequests();
    EXPECT_FALSE(page.LoadScramblerConfigFile(foreign.fileName(), device.ip()));
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_FALSE(device.waitForRequests(1, 300));
}

TEST_F(ScramblerLinkFixture, AGarbledPageCountIsBoundedAndACancelledLoadSendsNothingMore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scrambler.bin"));
    // Every page says the table has 200: the recording stops at the most a table has.
    device.reply(kScrLinkRead, scrLinkConfig());
    device.reply(kScrLinkAc, QByteArray("\x47\x40\x05\x00\x00\xC8", 6) + QByteArray(1000, 'a'));
    ASSERT_TRUE(page.SaveScramblerConfigFile(path, device.ip()));
    EXPECT_EQ(QFile(path).size(), 4 + 4 + 547 + 8 * (4 + 1006));

    // The scrambler holds back its answer to the first record: the load is cancelled while it waits.
    device.clearScript();
    device.clearRequests();
    InstallDeviceJobWatcher([this](const TDeviceJobView &view) {
        if (!requestsBesidePolls().empty())
            view.cancel();
    });
    orvik::test::ExchangeFailureRecorder told;
    const auto boxesBefore = boxes.count();
    {
        HeldSilence held(device, QByteArray("\x47\x40\x04", 3));
        EXPECT_FALSE(page.LoadScramblerConfigFile(path, device.ip()));
    }
    InstallDeviceJobWatcher({});
    EXPECT_EQ(boxes.count(), boxesBefore) << "the cancel is told by its row alone";
    ASSERT_EQ(told.rows.size(), 1u);
    EXPECT_EQ(told.rows.front().kind, ExchangeFailureKind::Cancelled);
    EXPECT_EQ(told.rows.front().detail, QStringLiteral("cancelled; the unit may hold part of the file"));
    EXPECT_FALSE(device.waitForRequests(2, 300));
    EXPECT_EQ(requestsBesidePolls().size(), 1u);
}

TEST_F(ScramblerLinkFixture, ALoadStopsAtTheFirstRecordTheUnitDoesNotTakeAndTellsWhatWent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scrambler.bin"));
    device.reply(kScrLinkRead, scrLinkConfig());
    device.replyMany(kScrLinkAc, {QByteArray("\x47\x40\x05\x00\x00\x02", 6) + QByteArray(1000, 'a'),
                                  QByteArray("\x47\x40\x05\x00\x01\x02", 6) + QByteArray(30, 'b')});
    ASSERT_TRUE(page.SaveScramblerConfigFile(path, device.ip()));

    // The block is taken; the first page is answered with another command: the second never goes.
    device.clearScript();
    device.reply(QByteArray("\x47\x40\x04", 3), QByteArray("\x47\x40\x04", 3));
    device.reply(QByteArray("\x47\x40\x06", 3), QByteArray("\x47\x40\x07", 3));
    device.clearRequests();
    orvik::test::ExchangeFailureRecorder told;
    const auto boxesBefore = boxes.count();
    EXPECT_FALSE(page.LoadScramblerConfigFile(path, device.ip()));
    EXPECT_FALSE(device.waitForRequests(3, 300));
    EXPECT_EQ(requestsBesidePolls().size(), 2u);
    EXPECT_EQ(boxes.count(), boxesBefore) << "told by its row alone";
    ASSERT_EQ(told.rows.size(), 1u);
    EXPECT_EQ(told.rows.front().kind, ExchangeFailureKind::NotEchoed);
    EXPECT_EQ(told.rows.front().detail,
              QStringLiteral("AC table page 1: not echoed; written: configuration block; not sent: AC table page 2"));
}

} // namespace
} // namespace orvik::test
