#include "panels/d92/search_panel_bar.h"

#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>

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
        bar.shpSearchState[i] = searchBarLamp(owner, QStringLiteral("shpSearchState%1").arg(i + 1));
        bar.layout->addWidget(bar.shpSearchState[i]);
    }
    bar.layout->addStretch();
    return bar;
}

qint64 SearchClockMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

void SearchWaitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

std::optional<panels::ProgramSearchStatus> RunSearchOnBar(QWidget *panel, TYesNoShape *line, QPushButton *search,
                                                          std::span<TYesNoShape *const> states,
                                                          std::function<qint64()> nowMs, std::function<void(int)> wait,
                                                          std::function<std::optional<QByteArray>()> readStatus)
{
    line->show();
    QApplication::processEvents();
    search->setEnabled(false);

    panels::ProgramSearchHooks hooks;
    hooks.nowMs = std::move(nowMs);
    hooks.wait = std::move(wait);
    hooks.requestStatus = [readStatus = std::move(readStatus)]() -> std::optional<panels::ProgramSearchStatus> {
        const auto bytes = readStatus();
        if (!bytes)
            return std::nullopt;
        return panels::ProgramSearchStatus::Decode(*bytes);
    };
    hooks.showSteps = [states](int steps) {
        for (int i = 0; i < steps && i < int(states.size()); ++i)
            states[std::size_t(i)]->show();
        QApplication::processEvents();
    };
    hooks.message = [panel](const QString &text) {
        ShowMessageBox(panel, text, QStringLiteral("Search"), QMessageBox::Ok, QMessageBox::Information);
    };
    const auto last = panels::RunProgramSearch(hooks);

    for (TYesNoShape *shape : states)
        shape->hide();
    line->hide();
    search->setEnabled(true);
    return last;
}

} // namespace orvik
