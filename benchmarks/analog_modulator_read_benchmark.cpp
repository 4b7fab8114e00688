// Ten periodic reads of the analog modulator panel against a modulator on a pseudo-terminal pair
// that answers the status read and then stays silent, so every read waits out the time-outs of its
// six further steps. Reports the GUI thread's longest stall while the reads ran (the reads run on the
// panel's worker; the GUI thread only applies what they found) and the time of one read.

#include "panels/core/da_serial_protocol.h"
#include "panels/da/da_analog_modulator_panel.h"
#include "support/fake_serial_modulator.h"
#include "support/test_env.h"
#include "toolbox/texts/language.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kReads = 10;

void AnalogModulatorPeriodicReads(benchmark::State &state)
{
    orvik::test::FakeSerialModulator fake;
    if (!fake.isOpen()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    fake.reply(orvik::panels::kDaStatus,
               orvik::test::FakeSerialModulator::DataReply(1, orvik::panels::kDaStatus, QByteArray(10, '\x01')));
    orvik::TfmAnalogModulator::SetPortResolver([&](const QString &) { return fake.slavePath(); });
    orvik::TfmAnalogModulator panel;
    panel.InitUI();
    panel.SetDevice(QStringLiteral("1"), 0);

    for (auto _ : state) {
        int reads = 0;
        qint64 longest = 0;
        QElapsedTimer sinceTick;
        QElapsedTimer total;
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.restart());
            if (!panel.Busy()) {
                if (reads == kReads)
                    loop.quit();
                else {
                    ++reads;
                    panel.ReadAll();
                }
            }
        });
        total.start();
        sinceTick.start();
        tick.start();
        loop.exec();
        state.counters["gui_stall_ms"] = double(longest);
        state.counters["read_ms"] = double(total.elapsed()) / kReads;
    }
    orvik::TfmAnalogModulator::SetPortResolver({});
}

BENCHMARK(AnalogModulatorPeriodicReads)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    orvik::test::isolateTestEnvironment();
    QApplication app(argc, argv);
    orvik::SetLanguage(orvik::kLanguageEnglish);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
