#include "support/panel_in_main_window.h"

#include "panels/base/dev_mange.h"
#include "panels/base/tfm_dev.h"
#include "shell/app/start_up.h"
#include "shell/core/device_tree.h"
#include "shell/tree/dev_tree_item.h"
#include "support/fake_device.h"
#include "support/panel_walk.h"
#include "toolbox/texts/device_types.h"
#include "toolbox/texts/language.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace orvik::test {

namespace {

// The trial's screen.
constexpr int kConsoleWidth = 1366;
constexpr int kConsoleHeight = 768;

void settle()
{
    QString pending;
    EXPECT_TRUE(WaitUntilSettled(kConditionWaitMs, &pending)) << "still under way: " << pending.toStdString();
}

} // namespace

// What keeps a control out of sight: its hidden ancestors, or the scroll area it lies outside of.
QString WhyNotInSight(QWidget *control)
{
    QStringList why;
    for (QWidget *w = control; w; w = w->parentWidget()) {
        if (w->isHidden())
            why << QStringLiteral("%1 (%2) hidden").arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()));
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w); area && area->viewport()->isAncestorOf(control)) {
            const QPoint centre = control->mapTo(area->viewport(), control->rect().center());
            if (!area->viewport()->rect().contains(centre))
                why << QStringLiteral("outside %1").arg(area->objectName());
        }
    }
    return why.join(QStringLiteral(", "));
}

namespace {

// `point` of the control lies inside every scroll area's viewport above it.
bool inSight(QWidget *control, QPoint point)
{
    if (!control->isVisible())
        return false;
    for (QWidget *w = control->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(w);
        if (!area || !area->viewport()->isAncestorOf(control))
            continue;
        if (!area->viewport()->rect().contains(control->mapTo(area->viewport(), point)))
            return false;
    }
    return true;
}

// A window manager activates the window the operator clicks in before the click arrives. Here the
// activation the main window gets back once a job's progress form closed comes as an event of its
// own: a click before it gives the control no focus (it is recorded, not delivered), so a tree picked
// then would not count as picked. Each click waits until the control's window is the active one.
void activateWindowOf(QWidget *control)
{
    QWidget *window = control->window();
    if (QApplication::activeWindow() == window)
        return;
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, kConditionWaitMs))
        << "the window of " << control->objectName().toStdString() << " is not active";
}

} // namespace

PanelInMainWindow::PanelInMainWindow()
{
    SetLanguage(kLanguageEnglish);
    RegisterPanelsForSession();
    BuildDevList();
    EXPECT_TRUE(m_folder.isValid());
    m_window = std::make_unique<TForm1>(TSignedInUser{QStringLiteral("plorv"), QStringLiteral("Admin"), false},
                                        m_folder.path());
    m_window->resize(kConsoleWidth, kConsoleHeight);
    m_window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));

    TDevNodeRecord record;
    record.type = TDevNodeRecord::kFreqPointType;
    record.setName(QStringLiteral("north"));
    m_point = new TDevTreeItem(record, kImageFreqPoint);
    m_point->setText(0, record.nameText());
    m_window->TreeView1->addTopLevelItem(m_point);
}

PanelInMainWindow::~PanelInMainWindow()
{
    m_window.reset();
    for (const auto &[ip, type] : m_online)
        GetDevMange()->Remove(ip, type);
}

TfmDev *PanelInMainWindow::SelectUnit(int type, const QString &ip, int port, quint16 subtype)
{
    TDevNodeRecord record;
    record.type = static_cast<std::uint8_t>(type);
    record.subtype = subtype;
    record.setName(QStringLiteral("unit %1").arg(type, 2, 16, QLatin1Char('0')));
    record.setIp(ip);
    record.port = port;
    // Found online, as the console's monitor lists a unit that answers.
    if (GetDevMange()->Add(ip, type))
        m_online.emplace_back(ip, type);
    m_node = new TDevTreeItem(record, kImageOnline);
    m_node->setText(0, record.nameText());
    m_point->addChild(m_node);
    m_point->setExpanded(true);
    Pick(m_window->TreeView1, m_node);
    TfmDev *panel = m_window->CurrentPanel();
    // The panel's poll runs at its own rhythm: held, so that what a test counts is what it pressed.
    if (panel)
        if (auto *timer = panel->findChild<QTimer *>(QStringLiteral("Timer1"), Qt::FindDirectChildrenOnly))
            timer->stop();
    return panel;
}

bool PanelInMainWindow::ScrollTo(QWidget *control, QRect part)
{
    if (part.isNull())
        part = control->rect();
    // Outermost first: the sheet's tab, then the panel's own tabs, then the scroll areas.
    QList<QWidget *> chain;
    for (QWidget *w = control; w && !w->isWindow(); w = w->parentWidget())
        chain.prepend(w);
    for (QWidget *w : chain) {
        // A tab page sits in the tab widget's stack; the tab widget is two levels up.
        QWidget *stack = w->parentWidget();
        if (auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr; tabs && tabs->indexOf(w) >= 0)
            tabs->setCurrentWidget(w);
    }
    QCoreApplication::processEvents();
    for (QWidget *w : chain)
        if (auto *area = qobject_cast<QScrollArea *>(w); area && area->widget() && area->widget()->isAncestorOf(control)) {
            const QPoint centre = control->mapTo(area->widget(), part.center());
            const QSize room = area->viewport()->size() / 2;
            area->ensureVisible(centre.x(), centre.y(), std::min(part.width() / 2 + 10, room.width()),
                                std::min(part.height() / 2 + 10, room.height()));
        }
    QCoreApplication::processEvents();
    return inSight(control, part.center());
}

void PanelInMainWindow::Click(QWidget *control)
{
    ASSERT_TRUE(ScrollTo(control)) << control->objectName().toStdString() << " is not in sight: "
                                   << WhyNotInSight(control).toStdString();
    // A check box or radio button takes a click on its mark and text only, which start at its left.
    QPoint at = control->rect().center();
    if (qobject_cast<QCheckBox *>(control) || qobject_cast<QRadioButton *>(control))
        at.setX(std::min(control->height() / 2, control->width() / 2));
    activateWindowOf(control);
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, at);
    settle();
}

void PanelInMainWindow::Pick(QTreeWidget *tree, QTreeWidgetItem *item)
{
    ASSERT_TRUE(item);
    ScrollTo(tree); // its tab pages current
    tree->scrollToItem(item);
    QCoreApplication::processEvents();
    const QRect row = tree->visualItemRect(item);
    ASSERT_TRUE(ScrollTo(tree->viewport(), row))
        << "the row of " << tree->objectName().toStdString() << " is not in sight: " << WhyNotInSight(tree).toStdString();
    activateWindowOf(tree);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    settle();
}

} // namespace orvik::test
