#include "panels/d92/search_panel_bar.h"

#include "toolbox/widgets/yes_no_shape.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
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

} // namespace orvik
