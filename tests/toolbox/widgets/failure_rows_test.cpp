// What the report list is told of failed exchanges, as the operator reads it: one row per unit and
// press (or per read the window started on its own), naming the unit's address, the page and the
// action, and saying what went wrong as it went wrong.

#include "support/exchange_failure_recorder.h"
#include "support/fake_device.h"
#include "support/kit_sample_blocks.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace orvik::test::failure_rows {
namespace {

const QByteArray kRead = QByteArray::fromHex("475503");
const QByteArray kWrite = QByteArray::fromHex("475504");
const QByteArray kOther = QByteArray::fromHex("475507");

ConstBytes Bytes(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

// One read of the kind a hand-written panel makes: 16 bytes at most, 100 ms.
bool ReadSmall(const FakeDevice &device, const QByteArray &request = kRead)
{
    std::array<std::uint8_t, 16> reply{};
    return SendRequestEx(device.ip(), device.port(), Bytes(request), reply, 100) >= 0;
}

// A page that reads its unit whenever it is shown.
class ReadingPage : public QWidget
{
public:
    std::function<void()> onShow;

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        if (onShow)
            onShow();
    }
};

// The window: tab pages with buttons, a kit form, a tree, a page that reads when shown and a timer.
struct Window
{
    Window()
    {
        auto *params = new QWidget;
        tabs.addTab(params, QStringLiteral("&Parameters"));
        auto *grid = new QGridLayout(params);
        btnGet = new QPushButton(QStringLiteral("Get"), params);
        btnSet = new QPushButton(QStringLiteral("&Set"), params);
        TBlockRequests requests;
        requests.readRequest = kRead;
        requests.writeHeader = kWrite;
        requests.readTimeoutMs = 100;
        requests.writeTimeoutMs = 100;
        binding = new TBlockBinding(params, kSampleLayout, requests,
                                    {[this] { return device.ip(); }, [this] { return int(device.port()); }});
        binding->binder().LayOut(grid);
        binding->binder().Bind();
        binding->OwnButtons(btnGet, btnSet);

        out = new QWidget;
        tabs.addTab(out, QStringLiteral("OUT"));
        btnOutSet = new QPushButton(QStringLiteral("Set"), out);

        tree = new QTreeWidget;
        tree->setHeaderLabel(QStringLiteral("Programs"));
        for (int n = 1; n <= 3; ++n)
            new QTreeWidgetItem(tree, {QStringLiteral("Program %1").arg(n)});
        tabs.addTab(tree, QStringLiteral("Programs"));

        status = new ReadingPage;
        tabs.addTab(status, QStringLiteral("Status"));

        monitor = new QWidget;
        tabs.addTab(monitor, QStringLiteral("Monitor"));
        timer = new QTimer(monitor);
        timer->setSingleShot(true);

        tabs.resize(640, 400);
        tabs.show();
        // A unit that answers the first Get, so that a Set has something read to write.
        device.echoWith(kRead, QByteArray::fromHex("983a0000 d002 ff1f 01 19 01 ee 0201a8c0 4068311c 01 abcdef"));
        binding->Get();
        device.clearScript();
        device.clearRequests();
    }

    // Shows a page by its tab, as the operator does.
    void clickTab(int index)
    {
        QTabBar *bar = tabs.tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

    QString where() const { return QStringLiteral("%1:%2").arg(device.ip()).arg(device.port()); }

    FakeDevice device;
    QTabWidget tabs;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    TBlockBinding *binding = nullptr;
    QWidget *out = nullptr;
    QPushButton *btnOutSet = nullptr;
    QTreeWidget *tree = nullptr;
    ReadingPage *status = nullptr;
    QWidget *monitor = nullptr;
    QTimer *timer = nullptr;
};

// The rows of what the window was doing, once it is back in its event loop.
std::vector<TExchangeFailure> Settled(ExchangeFailureRecorder &told)
{
    // Rows of reads nobody pressed for come once the window is back in its event loop.
    (void)QTest::qWaitFor([&] { return !told.rows.empty(); }, 3000);
    QCoreApplication::processEvents();
    return told.rows;
}

TEST(FailureRows, EachOutcomeIsOneRowNamingAddressPageAndActionAsWhatItIs)
{
    const struct {
        const char *name;
        std::function<void(Window &)> act;
        QString row; // after the unit's address
    } cases[] = {
        {"a failed Set", [](Window &w) { QTest::mouseClick(w.btnSet, Qt::LeftButton); },
         QStringLiteral(", Parameters, Set (Sample): no reply")},
        // A Set whose re-read fails too is still the Set that failed.
        {"a failed Set and its failed re-read",
         [](Window &w) {
             QObject::connect(w.btnOutSet, &QPushButton::clicked, w.out, [&w] {
                 WriteDeviceBlock(w.device.ip(), w.device.port(), w.binding->requests(), w.binding->kept());
                 w.binding->Get();
             });
             QTest::mouseClick(w.btnOutSet, Qt::LeftButton);
         },
         QStringLiteral(", OUT, Set: no reply")},
        // A panel that says what failed, twice in one press: one row with both, the action said once.
        {"a panel's own words",
         [](Window &w) {
             QObject::connect(w.btnOutSet, &QPushButton::clicked, w.out, [&w] {
                 for (const char *what : {"the BISS settings", "the program selection"}) {
                     if (!ReadSmall(w.device, kWrite))
                         ReportExchangeFailure({w.device.ip(), w.device.port(), QString(), QString(),
                                                ExchangeFailureKind::NoReply,
                                                QStringLiteral("Set: the device did not answer %1").arg(QLatin1String(what))});
                 }
             });
             QTest::mouseClick(w.btnOutSet, Qt::LeftButton);
         },
         QStringLiteral(", OUT, Set: the device did not answer the BISS settings; the device did not answer the "
                        "program selection")},
        {"a reply longer than the reader takes",
         [](Window &w) {
             w.device.reply(kRead, kRead + QByteArray(60, '\x01'));
             QObject::connect(w.btnOutSet, &QPushButton::clicked, w.out, [&w] { ReadSmall(w.device); });
             QTest::mouseClick(w.btnOutSet, Qt::LeftButton);
         },
         QStringLiteral(", OUT, Set: reply longer than expected")},
        {"a long reply the panel tells as nothing usable",
         [](Window &w) {
             w.device.reply(kRead, kRead + QByteArray(60, '\x01'));
             QObject::connect(w.btnOutSet, &QPushButton::clicked, w.out, [&w] {
                 if (!ReadSmall(w.device))
                     ReportExchangeFailure({w.device.ip(), w.device.port(), QString(), QString(),
                                            ExchangeFailureKind::NoReply,
                                            QStringLiteral("no program information from the device")});
             });
             QTest::mouseClick(w.btnOutSet, Qt::LeftButton);
         },
         QStringLiteral(", OUT, Set: no program information from the device (reply longer than expected)")},
        // A message box after further exchanges tells of something else: the failure keeps its row.
        {"a failure and a later unrelated box",
         [](Window &w) {
             w.device.echoWith(kOther, QByteArray(4, '\0'));
             QObject::connect(w.btnOutSet, &QPushButton::clicked, w.out, [&w] {
                 ReadSmall(w.device);
                 ReadSmall(w.device, kOther);
                 ShowMessageBox(w.out, QStringLiteral("Please Select Program Number"), QString());
             });
             QTest::mouseClick(w.btnOutSet, Qt::LeftButton);
         },
         QStringLiteral(", OUT, Set: no reply")},
        // A cancel after a failure its handler told in a box is still told: the box said nothing of it.
        {"a failure told in a box, then a cancel",
         [](Window &w) {
             QObject::connect(w.btnOutSet, &QPushButton::clicked, w.out, [&w] {
                 if (!ReadSmall(w.device))
                     ShowMessageBox(w.out, QStringLiteral("getting failure"), QString());
                 ReportExchangeFailure({w.device.ip(), w.device.port(), QString(), QString(),
                                        ExchangeFailureKind::Cancelled,
                                        QStringLiteral("cancelled; the unit may hold part of the file")});
             });
             QTest::mouseClick(w.btnOutSet, Qt::LeftButton);
         },
         QStringLiteral(", OUT, Set: cancelled; the unit may hold part of the file")},
        {"a read on a selection in a list",
         [](Window &w) {
             w.clickTab(2);
             QObject::connect(w.tree, &QTreeWidget::currentItemChanged, w.tree, [&w] { ReadSmall(w.device); });
             QTreeWidgetItem *item = w.tree->topLevelItem(1);
             QTest::mouseClick(w.tree->viewport(), Qt::LeftButton, {}, w.tree->visualItemRect(item).center());
         },
         QStringLiteral(", Programs, read on selection: no reply")},
        // Every block of a selection came, its status query did not: the row names that read.
        {"a selection whose hardware variant read is unanswered",
         [](Window &w) {
             w.clickTab(2);
             w.device.echoWith(kRead, QByteArray(4, '\0'));
             QObject::connect(w.tree, &QTreeWidget::currentItemChanged, w.tree, [&w] {
                 EXPECT_TRUE(ReadSmall(w.device));
                 bool carried = true;
                 QueryHardwareVariant(w.device.ip(), w.device.port(), &carried);
                 EXPECT_FALSE(carried);
             });
             QTreeWidgetItem *item = w.tree->topLevelItem(1);
             QTest::mouseClick(w.tree->viewport(), Qt::LeftButton, {}, w.tree->visualItemRect(item).center());
         },
         QStringLiteral(", Programs, read on selection (hardware variant): no reply")},
        {"a selection whose status query is unanswered",
         [](Window &w) {
             w.clickTab(2);
             QObject::connect(w.tree, &QTreeWidget::currentItemChanged, w.tree, [&w] {
                 TDevStatusReply reply;
                 EXPECT_FALSE(QueryDeviceStatus(w.device.ip(), w.device.port(), reply));
             });
             QTreeWidgetItem *item = w.tree->topLevelItem(1);
             QTest::mouseClick(w.tree->viewport(), Qt::LeftButton, {}, w.tree->visualItemRect(item).center());
         },
         QStringLiteral(", Programs, read on selection (status query): no reply")},
        {"a read when a tab is shown",
         [](Window &w) {
             w.status->onShow = [&w] { ReadSmall(w.device); };
             w.clickTab(3);
         },
         QStringLiteral(", Status, read on show: no reply")},
        {"a read on a timer",
         [](Window &w) {
             QObject::connect(w.timer, &QTimer::timeout, w.monitor, [&w] { ReadSmall(w.device); });
             w.timer->start(0);
         },
         QStringLiteral(", Monitor, read on timer: no reply")},
        // The kit's own Get on a selection: its note and its telling are one row.
        {"a kit Get outside a press",
         [](Window &w) { QTimer::singleShot(0, w.btnGet, [&w] { w.binding->Get(); }); },
         QStringLiteral(", Parameters, Get (Sample): no reply")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        MessageBoxRecorder boxes;
        ExchangeFailureRecorder told;
        c.act(w);
        const std::vector<TExchangeFailure> rows = Settled(told);
        EXPECT_EQ(rows.size(), 1u);
        if (!rows.empty()) {
            EXPECT_EQ(ExchangeFailureMessage(rows[0], QString()), w.where() + c.row);
        }
    }
}

// The window's own reads that run while a press waits (its message box open) are theirs: a failure
// of one is named after what started it, never after the press, whose own exchanges sent nothing.
TEST(FailureRows, AReadOfItsOwnWhileAPressWaitsIsNotNamedAfterThePress)
{
    const struct {
        const char *name;
        std::function<void(Window &)> start; // starts the read under the press's box
        QString row;
    } cases[] = {
        {"a timer", [](Window &w) { w.timer->start(0); }, QStringLiteral(", Monitor, read on timer: no reply")},
        {"a selection in a list",
         [](Window &w) {
             QTreeWidgetItem *item = w.tree->topLevelItem(1);
             QTest::mouseClick(w.tree->viewport(), Qt::LeftButton, {}, w.tree->visualItemRect(item).center());
         },
         QStringLiteral(", Programs, read on selection: no reply")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        w.clickTab(2);
        bool read = false;
        QObject::connect(w.timer, &QTimer::timeout, w.monitor, [&] { read = !ReadSmall(w.device); });
        QObject::connect(w.tree, &QTreeWidget::currentItemChanged, w.tree, [&] { read = !ReadSmall(w.device); });
        QPushButton *submit = new QPushButton(QStringLiteral("Submit"), w.tree);
        submit->show();
        QObject::connect(submit, &QPushButton::clicked, submit, [&] {
            // The box the press opens: the window's events run under it until the operator closes it.
            c.start(w);
            EXPECT_TRUE(QTest::qWaitFor([&] { return read; }, 3000));
        });
        ExchangeFailureRecorder told;
        QTest::mouseClick(submit, Qt::LeftButton);
        const std::vector<TExchangeFailure> rows = Settled(told);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(ExchangeFailureMessage(rows[0], QString()).toStdString(), (w.where() + c.row).toStdString());
    }
}

// A unit that stays silent under a timer is told once; once it has answered, its next silence is
// told again.
TEST(FailureRows, ASilentUnitUnderATimerIsToldOnceUntilItAnswersAgain)
{
    Window w;
    ExchangeFailureRecorder told;
    int ticks = 0;
    QObject::connect(w.timer, &QTimer::timeout, w.monitor, [&] {
        ReadSmall(w.device);
        ++ticks;
    });
    const auto tick = [&] {
        const int before = ticks;
        w.timer->start(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks > before; }, 3000));
        QCoreApplication::processEvents();
    };
    tick();
    tick();
    tick();
    ASSERT_EQ(told.rows.size(), 1u);
    EXPECT_EQ(told.rows[0].action, QStringLiteral("read on timer"));
    w.device.echoWith(kRead, QByteArray(4, '\0'));
    tick();
    EXPECT_EQ(told.rows.size(), 1u);
    w.device.clearScript();
    tick();
    EXPECT_EQ(told.rows.size(), 2u);
}

// Two blocks of one page that a silent unit leaves unread outside a press: a row for each, each
// naming its block, not two rows alike.
TEST(FailureRows, TwoFailedBlocksGiveARowEachNamingItsBlock)
{
    Window w;
    TBlockRequests requests;
    requests.readRequest = kOther;
    requests.writeHeader = kWrite;
    requests.readTimeoutMs = 100;
    auto *wide = new TBlockBinding(w.monitor, kSampleWideLayout, requests,
                                   {[&w] { return w.device.ip(); }, [&w] { return int(w.device.port()); }});
    ExchangeFailureRecorder told;
    bool read = false;
    QObject::connect(w.timer, &QTimer::timeout, w.monitor, [&] {
        w.binding->Get();
        wide->Get();
        read = true;
    });
    w.timer->start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return read; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.rows.size() >= 2; }, 3000));
    QCoreApplication::processEvents();
    ASSERT_EQ(told.rows.size(), 2u);
    QStringList messages;
    for (const TExchangeFailure &row : told.rows)
        messages << ExchangeFailureMessage(row, QString());
    EXPECT_NE(messages[0], messages[1]);
    EXPECT_TRUE(messages.filter(QStringLiteral("(Sample)")).size() == 1) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages.filter(QStringLiteral("(SampleWide)")).size() == 1) << messages.join(u'\n').toStdString();
}

// A handler that tells the failure in a box right after it gets no row; outside a press too.
TEST(FailureRows, AFailureToldInABoxRightAwayGetsNoRow)
{
    Window w;
    MessageBoxRecorder boxes;
    ExchangeFailureRecorder told;
    QObject::connect(w.timer, &QTimer::timeout, w.monitor, [&] {
        if (!ReadSmall(w.device))
            ShowMessageBox(w.monitor, QStringLiteral("getting failure"), QString());
    });
    w.timer->start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.count() == 1; }, 3000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(told.rows.empty());
}

} // namespace
} // namespace orvik::test::failure_rows
