#include "shell/app/operation_area.h"

#include "panels/base/tfm_dev.h"
#include "toolbox/widgets/wheel_guard.h"

#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

namespace {

QScrollArea *fillWithScrollArea(QWidget *sheet)
{
    auto *scroll = new QScrollArea(sheet);
    scroll->setObjectName(sheet->objectName() + QStringLiteral("Scroll"));
    WheelScrollsPage(scroll); // the wheel over an unfocused control scrolls the sheet
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true); // a small content still fills the area
    auto *fill = new QVBoxLayout(sheet);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroll);
    return scroll;
}

} // namespace

QScrollArea *HoldInScrollArea(QWidget *sheet, QWidget *content)
{
    QScrollArea *scroll = fillWithScrollArea(sheet);
    scroll->setWidget(content);
    // A panel's "not read" line stays in sight below the scrolling content, clear of its controls.
    if (auto *panel = qobject_cast<TfmDev *>(content); panel && panel->ReadStateLabel())
        sheet->layout()->addWidget(panel->ReadStateLabel());
    return scroll;
}

QScrollArea *ScrollSheetContents(QWidget *sheet)
{
    auto *content = new QWidget;
    content->setObjectName(sheet->objectName() + QStringLiteral("Content"));
    const QList<QWidget *> children = sheet->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    if (QLayout *own = sheet->layout())
        content->setLayout(own); // takes the layout and the widgets it holds
    for (QWidget *child : children) {
        if (child->isWindow() || child->parentWidget() != sheet)
            continue;
        const bool hidden = child->isHidden();
        const QRect place = child->geometry();
        child->setParent(content);
        child->setGeometry(place);
        child->setHidden(hidden);
    }
    QScrollArea *scroll = fillWithScrollArea(sheet);
    scroll->setWidget(content);
    return scroll;
}

QWidget *SheetOf(const QTabWidget *pages, QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (pages->indexOf(w) >= 0)
            return w;
    }
    return nullptr;
}

} // namespace orvik
