// The four-input QAM modulator's PID filter page: one channel's Refresh (8192 rows filled from the
// device's bitmap) and its Setting (the bitmap built from the rows and sent), offscreen against the
// loopback fake device. Reports milliseconds per action and how often the list's viewport painted
// per Refresh; the list is meant to be drawn once, and each action to stay well under 100 ms.

#include "editors/programs/fr_pid_filter.h"
#include "panels/d88/d88_four_input_qam_panel.h"
#include "support/fake_device.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Counts the paint events that reach a list's viewport, for two timed loops that click one filter
// page's buttons. Each loop builds its own D88BenchPanel, which scripts the fake device's replies
// before the panel is created, then shows the filter tab and waits for the window. The Refresh
// loop times the click together with the repaint it causes; the Setting loop fills the rows first
// and times the click alone.
class D88PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // The base class returns false, so the viewport still gets the event and really paints.
        return QObject::eventFilter(watched, event);
    }
};

struct D88BenchPanel
{
    // Declared before the panel so that it is destroyed after it: the panel never outlives the
    // device it talks to.
    orvik::test::FakeDevice device;
    std::unique_ptr<orvik::TfmD88> panel;
    // Borrowed from the panel, which must stay alive while this is used.
    orvik::TfrPidFilter *filter = nullptr;

    D88BenchPanel()
    {
        // 1024 bytes give one bit for each of the 8192 PIDs. Every eighth byte is 0x81, two bits
        // set, so 128 such bytes mark 256 PIDs.
        QByteArray bitmap(1024, '\0');
        for (int j = 0; j < bitmap.size(); j += 8)
            bitmap[j] = char(0x81);
        device.echoWith(QByteArray("\x47\x88\x05", 3), bitmap);
        device.reply(QByteArray("\x47\x88\x06", 3), QByteArray("\x47\x88\x06", 3));
        panel.reset(static_cast<orvik::TfmD88 *>(orvik::CreateTfmD88(nullptr)));
        panel->InitUI();
        panel->SetDevice(device.ip(), device.port());
        panel->pidFilterPort = device.port();
        panel->pgc->setCurrentWidget(panel->tabPidFilter);
        panel->resize(900, 700);
        panel->show();
        (void)QTest::qWaitForWindowExposed(panel.get());
        filter = panel->pidFilters[0];
    }
};

void BM_D88PidFilterRefresh(benchmark::State &state)
{
    D88BenchPanel bench;
    D88PaintCounter counter;
    bench.filter->cklbPidFilter->viewport()->installEventFilter(&counter);
    for (auto _ : state) {
        // Handles events left from the previous round, so their paints are neither timed nor
        // counted.
        QCoreApplication::processEvents();
        counter.paints = 0;
        QElapsedTimer timer;
        timer.start();
        bench.filter->btnGetPidFilterTable->click();
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.counters["repaints"] = double(counter.paints);
        state.counters["rows"] = double(bench.filter->cklbPidFilter->count());
    }
}
BENCHMARK(BM_D88PidFilterRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_D88PidFilterSetting(benchmark::State &state)
{
    D88BenchPanel bench;
    bench.filter->btnGetPidFilterTable->click();
    QCoreApplication::processEvents();
    // Taken after the untimed Refresh, so "sent" leaves its requests out; it totals all ten
    // clicks.
    const std::size_t before = bench.device.requests().size();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        bench.filter->btnWritePidFilterTable->click();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["sent"] = double(bench.device.requests().size() - before);
}
BENCHMARK(BM_D88PidFilterSetting)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed; a platform set
    // by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
