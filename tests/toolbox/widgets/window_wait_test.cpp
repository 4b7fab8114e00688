/*
 * Checks what happens while the window's thread waits for a device and what is reported when the
 * exchange fails. A scripted fake device delays, garbles or withholds replies; a live timer acts
 * from inside the wait, where it repaints, presses buttons again or removes the form. The bindings
 * take the device's address through callbacks, so a test can change it mid-exchange. Failures are
 * gathered by recorders that must exist before the press or poll they observe. Device scripts and
 * request counts persist until cleared, so the order of clearing and pressing matters.
 */
#include "shell/core/byte_compare.h"
#include "support/exchange_failure_recorder.h"
#include "support/fake_device.h"
#include "support/kit_sample_blocks.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/receive_wait.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/window_wait.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

namespace orvik::test {
namespace {

const QByteArray kRead = QByteArray::fromHex("475503");
const QByteArray kWrite = QByteArray::fromHex("475504");

// A view without ownership: the byte array must outlive the call that uses it.
ConstBytes Bytes(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

TBlockRequests Requests(int timeoutMs = 2000)
{
    TBlockRequests r;
    r.readRequest = kRead;
    r.writeHeader = kWrite;
    r.readTimeoutMs = timeoutMs;
    r.writeTimeoutMs = timeoutMs;
    return r;
}

class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// A 5 ms timer that keeps ticking while the window's thread waits for a device; `inWait` runs on
// each tick inside a wait, `first` on the first of them.
struct LiveTicker
{
    LiveTicker()
    {
        // Without this property the timer would be skipped during a wait like any other, and
        // nothing could act from inside it.
        timer.setProperty(kLiveWhileWaiting, true);
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] {
            if (!ReceiveWaitBusy())
                return;
            // The count rises before first runs, so a tick arriving while first is still busy
            // cannot start it again.
            if (ticksInWait++ == 0 && first)
                first();
            if (inWait)
                inWait();
        });
        timer.start();
    }
    QTimer timer;
    // Also the tests' proof that a wait really took place; at 0 the actions meant for inside it
    // never ran.
    int ticksInWait = 0;
    std::function<void()> first;
    std::function<void()> inWait;
};

TEST(WindowWait, AWaitOnTheWindowsThreadKeepsItPaintingAndSkipsTheTicksOfOtherTimers)
{
    FakeDevice device;
    // The 3 request bytes plus 4 more make the 7 returned below; 300 ms is well inside the 2000 ms
    // timeout.
    device.replyLate(kRead, kRead + QByteArray(4, '\x07'), 300);
    PaintCounter window;
    window.resize(200, 100);
    window.show();
    int otherTicks = 0;
    QTimer other;
    other.setInterval(5);
    QObject::connect(&other, &QTimer::timeout, &other, [&] { ++otherTicks; });
    other.start();
    LiveTicker live;
    bool busyCursor = false;
    live.inWait = [&] {
        window.update();
        const QCursor *cursor = QGuiApplication::overrideCursor();
        busyCursor = busyCursor || (cursor && cursor->shape() == Qt::WaitCursor);
    };
    QTest::qWait(20);
    // The 20 ms before this let the first paint and both timers run; zeroing here makes the
    // counters cover the wait alone.
    window.paints = 0;
    otherTicks = 0;

    std::array<std::uint8_t, 64> reply{};
    EXPECT_EQ(SendRequestEx(device.ip(), device.port(), Bytes(kRead), reply, 2000), 7);
    // 300 ms at 5 ms a tick allows about 60, so 10 leaves room for a slow machine.
    EXPECT_GE(live.ticksInWait, 10);
    EXPECT_GE(window.paints, 2);
    EXPECT_TRUE(busyCursor);
    EXPECT_EQ(otherTicks, 0); // skipped while the device was awaited
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(ReceiveWaitBusy());
    EXPECT_TRUE(QTest::qWaitFor([&] { return otherTicks > 0; }, 1000));
}

TEST(WindowWait, ASecondPressWhileAnExchangeIsOutSendsNothingMore)
{
    FakeDevice device;
    device.replyLate(kRead, kRead + QByteArray(24, '\x01'), 300);
    QWidget form;
    auto *get = new QPushButton(QStringLiteral("Get"), &form);
    auto *binding = new TBlockBinding(&form, kSampleLayout, Requests(),
                                      {[&] { return device.ip(); }, [&] { return int(device.port()); }});
    binding->OwnButtons(get, nullptr);
    form.show();
    LiveTicker live;
    // Starts as Ok so that NotSent below can only have come from the nested Get.
    BlockExchangeResult nested = BlockExchangeResult::Ok;
    // Tries mouse, keyboard and a direct call while the first request is still out; the request
    // count of 1 covers all three.
    live.first = [&] {
        QTest::mouseClick(get, Qt::LeftButton);
        QTest::keyClick(get, Qt::Key_Space);
        nested = binding->Get();
    };
    QTest::mouseClick(get, Qt::LeftButton);
    EXPECT_GT(live.ticksInWait, 0);
    EXPECT_EQ(nested, BlockExchangeResult::NotSent);
    EXPECT_EQ(device.requestCount(), 1u);
    // The body is kept without the 3 echoed request bytes, hence 24 bytes.
    EXPECT_TRUE(SameBytes(binding->kept(), QByteArray(24, '\x01')));
    // Once the reply is in, a press works again.
    QTest::mouseClick(get, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 2u);
}

// The binding is destroyed, bound to another device or hidden while its Get waits: the late reply
// changes nothing, and nothing crashes.
TEST(WindowWait, AReplyForABindingDestroyedReboundOrHiddenMeanwhileIsDropped)
{
    enum class Meanwhile { Destroyed, Rebound, Hidden };
    for (Meanwhile meanwhile : {Meanwhile::Destroyed, Meanwhile::Rebound, Meanwhile::Hidden}) {
        SCOPED_TRACE(int(meanwhile));
        FakeDevice device;
        FakeDevice other;
        device.replyLate(kRead, kRead + QByteArray(24, '\x01'), 200);
        // The callbacks read this pointer at each call, so reassigning it during the wait makes
        // the binding see another device.
        const FakeDevice *bound = &device;
        auto form = std::make_unique<QWidget>();
        auto *mode = new QComboBox(form.get());
        mode->setObjectName(QStringLiteral("cbMode"));
        auto *binding = new TBlockBinding(form.get(), kSampleLayout, Requests(),
                                          {[&] { return bound->ip(); }, [&] { return int(bound->port()); }});
        binding->binder().Bind();
        binding->Show();
        const QString before = mode->currentText();
        form->show();
        // Goes null when the form takes the binding down with it; after Get returns, only this
        // pointer may be used to reach the binding.
        QPointer<TBlockBinding> watch(binding);
        LiveTicker live;
        live.first = [&] {
            if (meanwhile == Meanwhile::Destroyed)
                form.reset();
            else if (meanwhile == Meanwhile::Rebound)
                bound = &other;
            else
                form->hide();
        };
        // NotSent is returned even though one request did go out, as the count below shows: here
        // it stands for a dropped reply.
        EXPECT_EQ(binding->Get(), BlockExchangeResult::NotSent);
        EXPECT_GT(live.ticksInWait, 0);
        EXPECT_EQ(device.requestCount(), 1u);
        EXPECT_EQ(watch.isNull(), meanwhile == Meanwhile::Destroyed);
        if (watch) {
            // Nothing had been read before, so the kept block must still be its initial 24 zero
            // bytes, not the reply's ones.
            EXPECT_EQ(watch->kept(), QByteArray(24, '\0'));
            EXPECT_EQ(mode->currentText(), before);
            EXPECT_FALSE(watch->exchangeOut());
        }
    }
}

// A kit form on a tab page "Parameters", its Get and Set buttons pressed as the operator presses them.
class KitFailures : public testing::Test
{
protected:
    void SetUp() override
    {
        form = new QWidget;
        // The ampersand marks a keyboard shortcut; reports are expected to name the page without
        // it, as they do the button "&Set".
        tabs.addTab(form, QStringLiteral("&Parameters"));
        auto *grid = new QGridLayout(form);
        btnGet = new QPushButton(QStringLiteral("Get"), form);
        btnSet = new QPushButton(QStringLiteral("&Set"), form);
        binding = new TBlockBinding(form, kSampleLayout, Requests(300),
                                    {[this] { return device.ip(); }, [this] { return int(device.port()); }});
        binding->binder().LayOut(grid);
        binding->binder().Bind();
        binding->OwnButtons(btnGet, btnSet);
        // Gives the binding a known 24-byte block, so that a failed exchange has something to
        // damage.
        device.echoWith(kRead, QByteArray::fromHex("983a0000 d002 ff1f 01 19 01 ee 0201a8c0 4068311c 01 abcdef"));
        binding->Get();
        // From here the device is silent until a test scripts it, which the poll test relies on
        // for its first failures.
        device.clearScript();
        tabs.show();
    }

    // Declared before tabs, so destroyed after it: the binding's callbacks refer to the device
    // while the widgets still exist.
    FakeDevice device;
    QTabWidget tabs;
    QWidget *form = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    TBlockBinding *binding = nullptr;
};

TEST_F(KitFailures, AFailedGetOrSetIsToldOnceWithItsPageAndChangesNothing)
{
    // The garbled Get is 28 bytes, longer than the 27 of a full reply, so its echo and not its
    // length is at fault. The short one has the right echo but 10 of 24 body bytes.
    const struct {
        const char *name;
        bool set;
        QByteArray reply; // empty: silent
        ExchangeFailureKind kind;
    } cases[] = {
        {"silent Get", false, {}, ExchangeFailureKind::NoReply},
        {"garbled Get", false, QByteArray::fromHex("0badf00d0badf00d0badf00d0badf00d0badf00d0badf00d0badf00d"),
         ExchangeFailureKind::NotEchoed},
        {"short Get", false, kRead + QByteArray(10, '\x05'), ExchangeFailureKind::ShortReply},
        {"silent Set", true, {}, ExchangeFailureKind::NoReply},
        {"garbled Set", true, QByteArray::fromHex("0badf00d"), ExchangeFailureKind::NotEchoed},
    };
    const QByteArray kept = binding->kept();
    // Collect reads the controls back into a block, so kept and shown guard the stored bytes and
    // the display separately.
    const QByteArray shown = binding->Collect();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        // Makes the expected request count 1 for every case instead of a running total.
        device.clearRequests();
        if (!c.reply.isEmpty())
            device.reply(c.set ? kWrite : kRead, c.reply);
        ExchangeFailureRecorder told;
        QTest::mouseClick(c.set ? btnSet : btnGet, Qt::LeftButton);
        EXPECT_EQ(device.requestCount(), 1u);
        // Must stop the test on failure, since the lines below index row 0.
        ASSERT_EQ(told.rows.size(), 1u);
        EXPECT_EQ(told.rows[0].ip, device.ip());
        EXPECT_EQ(told.rows[0].port, device.port());
        EXPECT_EQ(told.rows[0].page, QStringLiteral("Parameters"));
        EXPECT_EQ(told.rows[0].action, c.set ? QStringLiteral("Set") : QStringLiteral("Get"));
        EXPECT_EQ(told.rows[0].kind, c.kind);
        EXPECT_TRUE(SameBytes(binding->kept(), kept));
        EXPECT_TRUE(SameBytes(binding->Collect(), shown));
    }
}

TEST_F(KitFailures, APollThatKeepsFailingIsToldOnceUntilItReadsAgain)
{
    ExchangeFailureRecorder told;
    QSignalSpy polled(binding, &TBlockBinding::polled);
    // Poll returns before its result is in, so the helper waits for one more polled signal than
    // there was at the start.
    const auto poll = [&] {
        const qsizetype before = polled.count();
        ASSERT_TRUE(binding->Poll());
        ASSERT_TRUE(QTest::qWaitFor([&] { return polled.count() > before; }, 5000));
    };
    poll();
    poll();
    ASSERT_EQ(told.rows.size(), 1u);
    EXPECT_EQ(told.rows[0].action, QStringLiteral("status poll"));
    EXPECT_EQ(told.rows[0].kind, ExchangeFailureKind::NoReply);
    // A good read adds no row but ends the run of failures, so the next silent poll is told as a
    // second row.
    device.echoWith(kRead, QByteArray(24, '\x02'));
    poll();
    EXPECT_EQ(told.rows.size(), 1u);
    device.clearScript();
    poll();
    EXPECT_EQ(told.rows.size(), 2u);
}

// A hand-written handler that asks a silent device twice is told once, named after its page and
// button; a handler that says so itself in a message box adds no row.
TEST(ExchangeFailureReport, AHandWrittenPressIsToldOncePerDeviceUnlessAMessageToldIt)
{
    FakeDevice device;
    QTabWidget tabs;
    auto *page = new QWidget;
    tabs.addTab(page, QStringLiteral("Input"));
    auto *refresh = new QPushButton(QStringLiteral("Refresh Input"), page);
    bool sayIt = false;
    QObject::connect(refresh, &QPushButton::clicked, refresh, [&] {
        std::array<std::uint8_t, 16> reply{};
        const bool first = SendRequestEx(device.ip(), device.port(), Bytes(kRead), reply, 100) >= 0;
        // Stored separately from the first result, so the second request goes out even when the
        // first fails; && on the calls would skip it.
        const bool second = SendRequestEx(device.ip(), device.port(), Bytes(kRead), reply, 100) >= 0;
        if (sayIt && !(first && second))
            ShowMessageBox(refresh, QStringLiteral("no answer"), QStringLiteral("Input"));
    });
    tabs.show();
    MessageBoxRecorder boxes;
    {
        // The inner scope ends this recorder before the second press gets a fresh one.
        ExchangeFailureRecorder told;
        QTest::mouseClick(refresh, Qt::LeftButton);
        EXPECT_EQ(device.requestCount(), 2u);
        ASSERT_EQ(told.rows.size(), 1u);
        EXPECT_EQ(told.rows[0].page, QStringLiteral("Input"));
        EXPECT_EQ(told.rows[0].action, QStringLiteral("Refresh Input"));
        EXPECT_EQ(told.rows[0].kind, ExchangeFailureKind::NoReply);
    }
    sayIt = true;
    ExchangeFailureRecorder told;
    QTest::mouseClick(refresh, Qt::LeftButton);
    // The box counts as the telling: both requests failed again, yet no row is added.
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(told.rows.empty());
}

} // namespace
} // namespace orvik::test
