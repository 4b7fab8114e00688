#pragma once

#include <QtCore/QObject>

#include <functional>

class QTreeWidgetItem;

namespace orvik {

class TForm1;
class TForm7;

// The operator's tree editing commands on the main window: add a frequency point, add a device under
// the selected node, change the selected node, delete it with its subtree or delete the whole tree,
// and the address, device-name and user dialogs. Every change is written to the tree file at once.
// Delete and Delete All coordinate with the presence monitor: they wait until the monitor is between
// two nodes and hold the window's tree lock while nodes go.
class TTreeEditCommands : public QObject {
    Q_OBJECT

public:
    // Binds the commands to the window's toolbar buttons, menu items and tree pop-up menu.
    explicit TTreeEditCommands(TForm1 &window);

    // The monitor's "working on a node" flag; without a monitor nothing is ever busy.
    void SetMonitorBusyProbe(std::function<bool()> busy) { m_monitorBusy = std::move(busy); }
    // The selection dispatch that runs after Modify Property and Delete; none until one is given.
    void SetSelectionDispatch(std::function<void()> dispatch) { m_dispatch = std::move(dispatch); }
    // The sign-in dialog whose users the User Setting command administers.
    void SetSignInDialog(TForm7 *signIn) { m_signIn = signIn; }

    // Commands, named after the window's handlers.
    void AddFreqPointNode(QTreeWidgetItem *parent = nullptr);
    void SpeedButton1Click();          // Add Freq Point
    void muiAddMainFreqPointClick();   // Add Main Freq Point
    void SpeedButton6Click();          // Add Equipment
    void SpeedButton11Click();         // Modify Property
    void SpeedButton2Click();          // Delete
    void N14Click();                   // Delete All
    void mnuModifIpClick();            // Modif Ip
    void mnuDevNameManageClick();      // Dev Name Manage
    void N31Click();                   // Setting > User Setting
    void AboutClick();                 // Help > About

private:
    void bind(const char *name, void (TTreeEditCommands::*handler)());
    void waitForMonitor();
    void showInfoBox(const QString &typeText, const QString &address);
    void dispatch();

    TForm1 &m_window;
    std::function<bool()> m_monitorBusy;
    std::function<void()> m_dispatch;
    TForm7 *m_signIn = nullptr;
};

} // namespace orvik
