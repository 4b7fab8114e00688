#pragma once

#include "shell/app/t_form1.h"

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace orvik {

class TDevTreeItem;
class TfmDev;

namespace test {

// A panel where the operator uses it: the main window of a fresh session (console size, shown and
// active) holds a node of the panel's kind for a fake device, listed online; a click on its row shows
// the panel inside the scroll area of its sheet. Each control is brought into sight (its tab pages
// current, every scroll area above it scrolled to it) and clicked as the platform delivers a click,
// so the focus moves as it does in the console: a button that refuses it passes it to the sheet's
// scroll area. Links with the shell (test_shell).
//
//   PanelInMainWindow console;
//   auto *panel = console.Select<TfmD78>(0x78, device.ip(), device.port());
//   console.Pick(panel->tvOut1Program, program);
//   console.Click(panel->btnUnSelect);
class PanelInMainWindow
{
public:
    PanelInMainWindow();
    ~PanelInMainWindow();
    PanelInMainWindow(const PanelInMainWindow &) = delete;
    PanelInMainWindow &operator=(const PanelInMainWindow &) = delete;

    TForm1 &Window() const { return *m_window; }

    // Adds a node of `type` at ip:port under a frequency point, selects it with a click on its row and
    // waits until what the selection started has settled. The panel the window then shows, or null.
    TfmDev *SelectUnit(int type, const QString &ip, int port, quint16 subtype = 0);
    template <class Panel> Panel *Select(int type, const QString &ip, int port, quint16 subtype = 0)
    {
        return dynamic_cast<Panel *>(SelectUnit(type, ip, port, subtype));
    }
    TDevTreeItem *Node() const { return m_node; }

    // Makes every tab page that holds `control` current and scrolls each scroll area above it until
    // `part` of the control (the whole control when null) is in sight. False when its centre is not.
    bool ScrollTo(QWidget *control, QRect part = {});
    // Scrolls to the control and clicks its centre with the left button; then waits until what the
    // click started has settled.
    void Click(QWidget *control);
    // Scrolls to the tree and the row and clicks the row, as the operator picks a program.
    void Pick(QTreeWidget *tree, QTreeWidgetItem *item);

private:
    QTemporaryDir m_folder;
    std::unique_ptr<TForm1> m_window;
    TDevTreeItem *m_point = nullptr;
    TDevTreeItem *m_node = nullptr;
    std::vector<std::pair<QString, int>> m_online;
};

// What keeps a control out of sight (hidden widgets above it, a scroll area it lies outside of).
QString WhyNotInSight(QWidget *control);

} // namespace test
} // namespace orvik
