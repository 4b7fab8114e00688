/*
 * Carries out the operator's commands on the device tree and opens the dialogs for settings, names
 * and program information. The constructor ties the handlers to menu items and buttons by object
 * name. Adding and editing run a modal dialog, turn its input into a record, put that into a tree
 * item and tell the window that the tree changed. Both deletions first wait until the monitor is
 * idle and then take the window's tree lock. The dialogs are shared pointers that may be null, in
 * which case none is opened.
 */
#include "shell/tree/tree_edit_commands.h"

#include "shell/app/shared_dialogs.h"
#include "shell/app/command_binding.h"
#include "shell/app/shell_messages.h"
#include "shell/app/t_form1.h"
#include "shell/core/device_name_file.h"
#include "shell/core/equipment_facts.h"
#include "shell/dialogs/form7.h"
#include "shell/dialogs/t_about_box1xx.h"
#include "shell/tree/dev_tree_item.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutexLocker>
#include <QtCore/QThread>
#include <QtGui/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

namespace orvik {

namespace {

constexpr int kInfoRowType = 0;
constexpr int kInfoRowAddress = 1;
constexpr int kInfoRowVersion = 2;

// An action that already has this object name is returned as it is, with its own menu and caption,
// so no second one appears. A new action is given the name so that later look-ups find it.
QAction *findOrAddAction(QMainWindow &window, const char *menuName, const QString &menuTitle, const char *name,
                         const QString &caption)
{
    if (auto *action = window.findChild<QAction *>(QLatin1String(name)))
        return action;
    auto *menu = window.findChild<QMenu *>(QLatin1String(menuName));
    if (!menu) {
        menu = window.menuBar()->addMenu(menuTitle);
        menu->setObjectName(QLatin1String(menuName));
    }
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

TTreeEditCommands::TTreeEditCommands(TForm1 &window)
    : QObject(&window),
      m_window(window)
{
    setObjectName(QStringLiteral("TreeEditCommands"));
    // These two come before the bindings below, which refer to N31 and mnuAbout by name.
    findOrAddAction(window, "mnuSetting", QStringLiteral("Setting"), "N31", QStringLiteral("User Setting"));
    findOrAddAction(window, "mnuHelp", QStringLiteral("Help"), "mnuAbout", QStringLiteral("About"));

    for (const char *name : {"SpeedButton1", "Tree1", "N9"})
        bind(name, &TTreeEditCommands::SpeedButton1Click);
    bind("muiAddMainFreqPoint", &TTreeEditCommands::muiAddMainFreqPointClick);
    for (const char *name : {"SpeedButton6", "Tree2", "N10"})
        bind(name, &TTreeEditCommands::SpeedButton6Click);
    for (const char *name : {"SpeedButton11", "Tree3", "N12"})
        bind(name, &TTreeEditCommands::SpeedButton11Click);
    for (const char *name : {"SpeedButton2", "Tree4", "N13"})
        bind(name, &TTreeEditCommands::SpeedButton2Click);
    bind("N14", &TTreeEditCommands::N14Click);
    bind("mnuModifIp", &TTreeEditCommands::mnuModifIpClick);
    bind("mnuDevNameManage", &TTreeEditCommands::mnuDevNameManageClick);
    bind("N31", &TTreeEditCommands::N31Click);
    bind("mnuAbout", &TTreeEditCommands::AboutClick);
}

void TTreeEditCommands::bind(const char *name, void (TTreeEditCommands::*handler)())
{
    BindCommand(m_window, name, this, handler);
}

void TTreeEditCommands::dispatch()
{
    if (m_dispatch)
        m_dispatch();
}

void TTreeEditCommands::showInfoBox(const QString &typeText, const QString &address)
{
    QTreeWidget *info = m_window.ListView3;
    // The version row has the highest index, so this one test covers all three rows. A box with
    // only 2 rows is left untouched.
    if (!info || info->topLevelItemCount() <= kInfoRowVersion)
        return;
    info->topLevelItem(kInfoRowType)->setText(1, typeText);
    info->topLevelItem(kInfoRowAddress)->setText(1, address);
    info->topLevelItem(kInfoRowVersion)->setText(1, ProgramVersionText());
}

void TTreeEditCommands::AddFreqPointNode(QTreeWidgetItem *parent)
{
    Q_UNUSED(parent); // every frequency point is a top-level node
    if (!AboutBox || AboutBox->exec() != QDialog::Accepted)
        return;
    TDevNodeRecord record;
    record.type = TDevNodeRecord::kFreqPointType;
    record.setName(AboutBox->edtFreqPoint->text());
    auto *item = new TDevTreeItem(record, kImageFreqPoint);
    m_window.TreeView1->addTopLevelItem(item);
    // The constructor only stores the image number; the icon appears with this call, which has the
    // image list.
    item->SetImage(kImageFreqPoint, &m_window.ImageList1);
    m_window.TreeChangedByOperator();
}

void TTreeEditCommands::SpeedButton1Click()
{
    AddFreqPointNode(nullptr);
    // Runs after a cancelled dialog too, as AddFreqPointNode() does not say whether it added
    // anything.
    m_window.SaveTreeAndInfo();
}

void TTreeEditCommands::muiAddMainFreqPointClick()
{
    AddFreqPointNode(nullptr);
    m_window.SaveTreeAndInfo();
}

void TTreeEditCommands::SpeedButton6Click()
{
    // The selected item becomes the parent of the new device. It is taken before the dialog opens,
    // and without a selection the command does nothing.
    QTreeWidgetItem *parent = m_window.TreeView1->currentItem();
    if (!parent || !AboutBox1XX)
        return;
    {
        // While the dialog is open its choice of kind names the Info Box's address row.
        const QMetaObject::Connection caption = connect(
            AboutBox1XX, &TAboutBox1XX::addressCaptionChanged, this, [this](const QString &text) {
                if (QTreeWidget *info = m_window.ListView3; info && info->topLevelItemCount() > kInfoRowAddress)
                    info->topLevelItem(kInfoRowAddress)->setText(0, text);
            });
        AboutBox1XX->Prepare();
        AboutBox1XX->exec();
        // The dialog lives on after this call. Without the disconnect each opening would leave one
        // more connection behind, and after three openings a caption change would be handled three
        // times.
        disconnect(caption);
    }
    if (!AboutBox1XX->Confirmed())
        return;
    const TEquipmentFacts facts = AboutBox1XX->Facts();
    if (facts.devClass.type == kNotAddableType)
        return;
    QString problem;
    const std::optional<TDevNodeRecord> record = MakeDeviceRecord(facts, &problem);
    // Input that makes no record is reported and leaves the tree as it was.
    if (!record) {
        ShowMessageBox(&m_window, problem, AboutBox1XX->windowTitle(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    auto *item = new TDevTreeItem(*record, kImageOffline);
    item->setText(0, facts.name);
    parent->addChild(item);
    item->SetImage(kImageOffline, &m_window.ImageList1);
    showInfoBox(facts.devClass.name, facts.address);
    m_window.TreeView1->expandAll();
    m_window.TreeChangedByOperator();
}

void TTreeEditCommands::SpeedButton11Click()
{
    QTreeWidgetItem *item = m_window.TreeView1->currentItem();
    // NodeRecord() gives null for a null item and for an item of another kind, so both end the
    // command here.
    TDevNodeRecord *record = NodeRecord(item);
    if (!item || !record)
        return;
    bool changed = false;
    if (record->isFreqPoint()) {
        if (AboutBox) {
            AboutBox->edtFreqPoint->setText(item->text(0));
            if (AboutBox->exec() == QDialog::Accepted) {
                // Record and item text are changed together, because the widget shows its own text
                // and does not read the record again.
                record->setName(AboutBox->edtFreqPoint->text());
                item->setText(0, AboutBox->edtFreqPoint->text());
                changed = true;
            }
            AboutBox->edtFreqPoint->clear();
        }
    } else if (AboutBox2) {
        // The dialog is filled from the node's own record, not from what the Info Box shows.
        AboutBox2->PrepareFrom(*record);
        AboutBox2->exec();
        if (AboutBox2->Confirmed()) {
            const TEquipmentFacts facts = AboutBox2->Facts();
            QString problem;
            const std::optional<TDevNodeRecord> updated = MakeDeviceRecord(facts, &problem);
            if (!updated) {
                ShowMessageBox(&m_window, problem, AboutBox2->windowTitle(), QMessageBox::Ok, QMessageBox::Warning);
            } else {
                *record = *updated;
                // The record was overwritten in place, so the item keeps its children and image.
                // The child count in the new record does not matter for DeviceTreeOf(), which
                // counts the children itself.
                item->setText(0, facts.name);
                showInfoBox(facts.devClass.name, facts.address);
                changed = true;
                dispatch();
            }
        }
    }
    if (changed)
        m_window.TreeChangedByOperator();
    else
        m_window.SaveTreeAndInfo();
}

// Blocks the command until m_monitorBusy reports idle; with no such function set it returns at
// once. The tree is disabled meanwhile so that the operator cannot change the selection while
// events run.
void TTreeEditCommands::waitForMonitor()
{
    m_window.TreeView1->setEnabled(false);
    while (m_monitorBusy && m_monitorBusy()) {
        // Events must be served here: the monitor hands its work to the GUI thread and waits for
        // it, so sleeping alone could keep it busy for good.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    m_window.TreeView1->setEnabled(true);
}

void TTreeEditCommands::SpeedButton2Click()
{
    if (!ConfirmAreYouSure(&m_window, QStringLiteral("Delete")))
        return;
    waitForMonitor();
    QMutexLocker lock(&m_window.TreeLock);
    // The selection is read only now, because the wait above runs events that may change the tree.
    // An item pointer taken before it could be dangling.
    QTreeWidgetItem *item = m_window.TreeView1->currentItem();
    if (!item)
        return;
    QTreeWidgetItem *parent = item->parent();
    const int index = parent ? parent->indexOfChild(item) : m_window.TreeView1->indexOfTopLevelItem(item);
    // Top-level items have no parent item, so their siblings come from the view itself.
    auto siblingAt = [&](int at) -> QTreeWidgetItem * {
        if (at < 0)
            return nullptr;
        return parent ? parent->child(at) : m_window.TreeView1->topLevelItem(at);
    };
    // The neighbour is picked before the deletion, while the indexes still hold. Of 3 siblings,
    // deleting index 0 selects the one at 1; deleting index 2 finds nothing at 3 and falls back to
    // 1. An only child gives -1, and nothing is selected.
    QTreeWidgetItem *next = siblingAt(index + 1);
    if (!next)
        next = siblingAt(index - 1);
    // Cleared first so that handlers of the selection change run while the old item still exists.
    m_window.TreeView1->setCurrentItem(nullptr);
    delete item; // the node's subtree and every record go with it
    if (next)
        m_window.TreeView1->setCurrentItem(next);
    dispatch();
    m_window.TreeChangedByOperator();
}

void TTreeEditCommands::N14Click()
{
    if (!ConfirmAreYouSure(&m_window, QStringLiteral("Delete All")))
        return;
    waitForMonitor();
    QMutexLocker lock(&m_window.TreeLock);
    // This deletes the items and their records, so the pages that belong to devices have nothing
    // left to show and are hidden below.
    m_window.TreeView1->clear();
    QTabWidget *pages = m_window.PageControl1;
    for (int i = 0; i < pages->count(); ++i)
        pages->setTabVisible(i, pages->widget(i) == m_window.tabFreqPoint);
    pages->setCurrentWidget(m_window.tabFreqPoint);
    m_window.TreeChangedByOperator();
}

void TTreeEditCommands::mnuModifIpClick()
{
    if (frmModifIp)
        frmModifIp->exec();
}

void TTreeEditCommands::mnuDevNameManageClick()
{
    if (!frmDevNameManage)
        return;
    frmDevNameManage->SetDataFolder(m_window.DataFolder());
    // Filled anew at each opening, so the dialog starts from the current title and catalogue and
    // not from its last contents.
    frmDevNameManage->Fill(TDevNameFileContent{g_SoftTitle, DeviceNameFile::catalogueRows()});
    frmDevNameManage->exec();
}

void TTreeEditCommands::N31Click()
{
    if (!AboutBox12 || !m_signIn)
        return;
    AboutBox12->Fill(m_signIn->accounts(), m_signIn->userName());
    AboutBox12->exec();
    const TUserAdminOutcome &outcome = AboutBox12->Outcome();
    // The status bar keeps the form it has from the sign-in.
    TSignedInUser shown = m_window.SignedInUser();
    // The two results are separate. Committed user changes count even if the dialog is then
    // cancelled, while the automatic sign-in choice is taken over only when it is accepted.
    if (outcome.usersCommitted) {
        m_signIn->SetSignedInUser(outcome.userName, outcome.admin);
        // Read back from m_signIn after the change, so the status bar shows what the sign-in now
        // holds.
        shown.userName = m_signIn->userName();
        shown.levelText = m_signIn->levelText();
    }
    if (AboutBox12->result() == QDialog::Accepted)
        shown.autoSignIn = outcome.autoSignIn;
    m_window.ShowSignedInUser(shown);
}

void TTreeEditCommands::AboutClick()
{
    if (AboutBox8)
        AboutBox8->exec();
}

} // namespace orvik
