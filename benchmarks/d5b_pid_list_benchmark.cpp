// The QAM modulator's Select PID: the PID filter page lists all 8192 PIDs with the device's marks.
// Reports the time from the click to the list painted (offscreen, against the loopback fake device)
// and how often the list's viewport painted per fill; the list is meant to repaint once, well under
// 150 ms.

#include "panels/d5b/d5b_pid_filter_page.h"
#include "support/fake_device.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <benchmark/benchmark.h>

namespace {

class PidListPaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

void BM_SelectPidFillsTheList(benchmark::State &state)
{
    orvik::test::FakeDevice device;
    QByteArray flags(orvik::TD5BPidFilterPage::kPidCount, '\0');
    for (int pid = 0; pid < flags.size(); pid += 64)
        flags[pid] = 1;
    device.echoWith(QByteArray("\x47\x5B\x05", 3), flags);

    orvik::TD5BPidFilterPage page(nullptr, {[&] { return device.ip(); }, [&] { return device.port(); }});
    page.InitUI();
    page.resize(600, 500);
    page.show();
    (void)QTest::qWaitForWindowExposed(&page);
    PidListPaintCounter counter;
    page.ListView6->viewport()->installEventFilter(&counter);

    int fills = 0;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        counter.paints = 0;
        QElapsedTimer timer;
        timer.start();
        page.BitBtn44->click();
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        ++fills;
        state.counters["repaints"] = double(counter.paints);
        state.counters["rows"] = double(page.ListView6->topLevelItemCount());
    }
    state.counters["fills"] = fills;
}
BENCHMARK(BM_SelectPidFillsTheList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
