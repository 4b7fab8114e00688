/*
 * Builds the row of buttons and lamps shared by the searching panels and runs the program search
 * behind it. The search loop works on a worker thread through hooks and touches no widget: it
 * publishes its step count in the job state and collects its messages in a shared result. On the
 * calling side a timer turns the step count into lamps, and the messages are shown once the job
 * has ended. The clock and wait functions at hand here suit that worker.
 */
#include "panels/d92/search_panel_bar.h"

#include "toolbox/transport/udp_socket.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/window_wait.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <memory>

namespace orvik {

namespace {

TYesNoShape *searchBarLamp(QWidget *parent, const QString &name)
{
    auto *shape = new TYesNoShape(parent);
    shape->setObjectName(name);
    shape->setFixedSize(16, 16);
    return shape;
}

} // namespace

TSearchPanelBarControls MakeSearchPanelBarControls(QWidget *owner)
{
    TSearchPanelBarControls bar;
    bar.layout = new QHBoxLayout;
    // Buttons join the layout in the order of these calls, so reordering the calls below reorders
    // the bar.
    const auto button = [owner, &bar](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromLatin1(text), owner);
        b->setObjectName(QLatin1String(name));
        bar.layout->addWidget(b);
        return b;
    };
    bar.btnGet = button("btnGet", "Get");
    bar.btnSet = button("btnSet", "Set");
    bar.btnsearch = button("btnsearch", "Search");
    bar.btnreset = button("btnreset", "Reset");
    bar.btnSave = button("btnSave", "Save");
    bar.shpLine = searchBarLamp(owner, QStringLiteral("shpLine"));
    bar.layout->addWidget(bar.shpLine);
    for (std::size_t i = 0; i < bar.shpSearchState.size(); ++i) {
        // The object names count from 1 while the array counts from 0: index 0 is shpSearchState1.
        bar.shpSearchState[i] = searchBarLamp(owner, QStringLiteral("shpSearchState%1").arg(i + 1));
        bar.layout->addWidget(bar.shpSearchState[i]);
    }
    bar.layout->addStretch();
    return bar;
}

qint64 SearchClockMs()
{
    // Started once, by the first call, and shared by all callers; only differences between two
    // readings are meaningful.
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

void SearchWaitMs(int ms)
{
    QElapsedTimer waited;
    waited.start();
    // Sleeps in slices of at most 20 ms so that a cancel is noticed between them. What is left is
    // recomputed from the elapsed time, so slices that overrun do not add up: 50 ms takes about
    // 20, 20 and 10. Zero or a negative time returns at once.
    for (qint64 left = ms; left > 0 && !ThreadExchangeCancelled(); left = ms - waited.elapsed())
        QThread::msleep(std::min<qint64>(left, 20));
}

std::optional<TProgramSearchEnd> RunSearchOnBar(QWidget *panel, TYesNoShape *line, QPushButton *search,
                                                std::span<TYesNoShape *const> states, std::function<qint64()> nowMs,
                                                std::function<void(int)> wait,
                                                std::function<std::optional<QByteArray>()> readStatus)
{
    line->show();
    search->setEnabled(false);

    // The lamps follow the job's steps; their timer runs while the window waits for the job.
    auto job = std::make_shared<TDeviceJobState>();
    QTimer lamps;
    lamps.setProperty(kLiveWhileWaiting, true);
    lamps.setInterval(50);
    // Lights as many lamps as there are steps done, so 2 steps show the first two, and never more
    // than the span holds. The span is only a view, so the caller's lamp array must outlive this
    // call.
    const auto showLamps = [job, states] {
        for (int i = 0; i < job->Done() && i < int(states.size()); ++i)
            states[std::size_t(i)]->show();
    };
    QObject::connect(&lamps, &QTimer::timeout, &lamps, showLamps);
    lamps.start();

    // Shared ownership lets the work on the worker fill the result without depending on this
    // function's locals.
    auto end = std::make_shared<TProgramSearchEnd>();
    // The search began with the write of the settings: a Cancel stops only the waiting for its end.
    const TJobRequestNaming naming(
        QString(), QStringLiteral("the settings went to the unit and its search goes on; only the waiting stopped"));
    const bool ended = RunDeviceJobOnWorker(
        panel, QStringLiteral("Search"), job,
        [job, end, nowMs = std::move(nowMs), wait = std::move(wait), readStatus = std::move(readStatus)] {
            panels::ProgramSearchHooks hooks;
            hooks.nowMs = nowMs;
            hooks.wait = wait;
            hooks.requestStatus = [&readStatus]() -> std::optional<panels::ProgramSearchStatus> {
                const auto bytes = readStatus();
                // A failed read is passed on as nothing rather than decoded, so the search can
                // tell it from a real status.
                if (!bytes)
                    return std::nullopt;
                return panels::ProgramSearchStatus::Decode(*bytes);
            };
            hooks.showSteps = [&job](int steps) { job->Step(steps, panels::kSearchSteps); };
            // Messages are only gathered here, because a message box must not be opened from the
            // worker thread.
            hooks.message = [&end](const QString &text) { end->messages << text; };
            hooks.cancelled = [&job] { return job->Cancelled(); };
            job->Step(0, panels::kSearchSteps);
            end->last = panels::RunProgramSearch(hooks);
        });
    // Stopped before the lamps are hidden, so that no late tick shows them again.
    lamps.stop();

    for (TYesNoShape *shape : states)
        shape->hide();
    line->hide();
    search->setEnabled(true);
    // The bar is already back to its idle state here, so this early return leaves no lamp lit and
    // Search usable; the messages gathered so far are dropped.
    if (!ended)
        return std::nullopt;
    for (const QString &text : end->messages)
        ShowMessageBox(panel, text, QStringLiteral("Search"), QMessageBox::Ok, QMessageBox::Information);
    return std::move(*end);
}

} // namespace orvik
