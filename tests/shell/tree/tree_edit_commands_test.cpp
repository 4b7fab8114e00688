/*
 * Drives the tree's edit commands through the main window's own buttons and menu actions, then
 * compares the tree widget, the node records and the saved tree file. Those commands open modal
 * dialogs, so a test queues its answer with whenShown before the click, and the click returns only
 * once that answer has closed the dialog. New devices go under the current node, so each test
 * picks a node before calling addDevice. One test also runs a second thread against the tree while
 * nodes are deleted.
 */
#include "shell/tree/tree_edit_commands.h"

#include "shell/app/main_window_fixture.h"

#include "shell/app/shared_dialogs.h"
#include "shell/app/start_up.h"
#include "shell/app/t_form1.h"
#include "shell/core/device_tree_file.h"
#include "shell/dialogs/t_frm_dev_name_manage.h"
#include "shell/tree/dev_tree_item.h"
#include "toolbox/texts/device_types.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace orvik {
namespace {

// The dialogs are globals shared by the window's commands, so their lifetime is tied to each test:
// created once the window exists, destroyed before the base fixture is torn down.
class TreeEditTest : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CreateSharedDialogs();
        m_commands = m_window->findChild<TTreeEditCommands *>();
        ASSERT_NE(m_commands, nullptr);
    }
    void TearDown() override
    {
        DestroySharedDialogs();
        MainWindowFixture::TearDown();
    }

    // Answers the next modal dialog with `answer` once it shows.
    static void whenShown(std::function<void(QWidget *)> answer)
    {
        // A zero timer fires only when an event loop runs, and the next one is the loop the modal
        // dialog starts inside the click, so the dialog is already active by then. The answer is
        // captured by copy because whenShown has long returned. A failed ASSERT leaves this lambda
        // only, not the test.
        QTimer::singleShot(0, [answer] {
            QWidget *dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            answer(dialog);
        });
    }

    // The answer must be queued before the click, since the click blocks until the dialog closes.
    void addFreqPoint(const QString &name)
    {
        whenShown([name](QWidget *) {
            AboutBox->edtFreqPoint->setText(name);
            AboutBox->BitBtn1->click();
        });
        m_window->SpeedButton1->click();
    }

    // Picks the kind by the type stored in the combo's item data, not by its text or position. A
    // type missing from the list leaves the selection as it was, and the dialog is still filled in
    // and accepted.
    void addDevice(int type, const QString &name, const QString &address)
    {
        whenShown([=](QWidget *) {
            for (int i = 0; i < AboutBox1XX->ComboBox1->count(); ++i) {
                if (AboutBox1XX->ComboBox1->itemData(i).value<TDevClassInfo>().type == type) {
                    AboutBox1XX->ComboBox1->setCurrentIndex(i);
                    // QComboBox emits activated only for a user's choice, not for setCurrentIndex,
                    // so the signal is sent by hand to make the dialog react to the kind.
                    emit AboutBox1XX->ComboBox1->activated(i);
                    break;
                }
            }
            AboutBox1XX->Edit1->setText(name);
            AboutBox1XX->Edit2->setText(address);
            AboutBox1XX->btnOk->click();
        });
        m_window->SpeedButton6->click();
    }

    // Reads the file afresh through its own DeviceTreeFile on each call, so it shows what the
    // window has saved and not what it holds in memory.
    DevTree storedTree() const
    {
        DeviceTreeFile file(m_folder.path());
        DevTree tree;
        file.load(tree);
        return tree;
    }

    // Found as a child of the window, so it dangles once a test resets m_window.
    TTreeEditCommands *m_commands = nullptr;
};

TEST_F(TreeEditTest, ThreeLevelTreeIsSavedAndReloadedUnchanged)
{
    addFreqPoint(QStringLiteral("Channel 21"));
    ASSERT_EQ(m_window->TreeView1->topLevelItemCount(), 1);
    m_window->TreeView1->setCurrentItem(m_window->TreeView1->topLevelItem(0));
    addDevice(0x86, QStringLiteral("Rack"), QStringLiteral("10.0.0.1"));
    QTreeWidgetItem *rack = m_window->TreeView1->topLevelItem(0)->child(0);
    ASSERT_NE(rack, nullptr);
    // With the rack current, the next device becomes its child, which gives the third level.
    m_window->TreeView1->setCurrentItem(rack);
    addDevice(9, QStringLiteral("Encoder"), QStringLiteral("10.0.0.2"));
    ASSERT_EQ(rack->childCount(), 1);
    // addDevice enters no port, so this value was filled in by the add itself.
    EXPECT_EQ(NodeRecord(rack->child(0))->port, 1000);

    const DevTree stored = storedTree();
    EXPECT_EQ(stored, DeviceTreeOf(m_window->TreeView1));
    ASSERT_EQ(stored.size(), 1u);
    ASSERT_EQ(stored[0].children.size(), 1u);
    EXPECT_EQ(stored[0].children[0].children.size(), 1u);

    // Reloaded by a new window: the same tree.
    m_window.reset();
    DestroySharedDialogs();
    // The same folder is passed, so the new window can get the nodes only from the file the old
    // one saved.
    m_window = std::make_unique<TForm1>(TSignedInUser{QStringLiteral("op"), QStringLiteral("Admin"), false},
                                        m_folder.path());
    CreateSharedDialogs();
    EXPECT_EQ(DeviceTreeOf(m_window->TreeView1), stored);
}

TEST_F(TreeEditTest, AddEquipmentNamesTheAddressRowAndStoresThePlainAddress)
{
    addFreqPoint(QStringLiteral("A"));
    m_window->TreeView1->setCurrentItem(m_window->TreeView1->topLevelItem(0));
    auto addressCaption = [this] { return m_window->ListView3->topLevelItem(1)->text(0); };
    // Returns whether the kind was found, so a caller can tell a missing kind from a caption that
    // did not change.
    auto chooseKind = [](int type) {
        for (int i = 0; i < AboutBox1XX->ComboBox1->count(); ++i) {
            if (AboutBox1XX->ComboBox1->itemData(i).value<TDevClassInfo>().type == type) {
                AboutBox1XX->ComboBox1->setCurrentIndex(i);
                emit AboutBox1XX->ComboBox1->activated(i);
                return true;
            }
        }
        return false;
    };
    QStringList captions;
    // Capturing locals by reference is sound here because the click below does not return before
    // the answer has run.
    whenShown([&](QWidget *) {
        EXPECT_TRUE(chooseKind(10)); // the analog modulator
        captions << addressCaption();
        EXPECT_TRUE(chooseKind(0x86));
        captions << addressCaption();
        AboutBox1XX->Edit1->setText(QStringLiteral("Rack"));
        AboutBox1XX->Edit2->setText(QStringLiteral("192.168.001.002"));
        AboutBox1XX->btnOk->click();
    });
    m_window->SpeedButton6->click();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("SMC ADDRESS"), QStringLiteral("IP Address")}));

    // The transport takes no leading zeros: the node keeps the plain form, and so does its file.
    QTreeWidgetItem *rack = m_window->TreeView1->topLevelItem(0)->child(0);
    ASSERT_NE(rack, nullptr);
    EXPECT_EQ(NodeRecord(rack)->ipString(), QStringLiteral("192.168.1.2"));
    EXPECT_EQ(info(1), QStringLiteral("192.168.1.2"));
    const DevTree stored = storedTree();
    ASSERT_EQ(stored.size(), 1u);
    ASSERT_EQ(stored[0].children.size(), 1u);
    EXPECT_EQ(stored[0].children[0].record.ipString(), QStringLiteral("192.168.1.2"));

    // The dialog's choices no longer reach the Info Box once it is closed.
    chooseKind(10);
    // Kind 10 gave "SMC ADDRESS" while the dialog was open, so the unchanged caption shows that
    // the choice was not passed on.
    EXPECT_EQ(addressCaption(), QStringLiteral("IP Address"));
}

TEST_F(TreeEditTest, DeviceNameFileIsProposedInTheDataFolder)
{
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    QStringList proposed;
    // Records each path it is offered and returns no file, so no real file dialog opens.
    frmDevNameManage->SetFileChooser([&](bool, const QString &path) {
        proposed << path;
        return QString();
    });
    // Before the menu action has run, the proposal still lies in the current directory; the action
    // is what moves it to the data folder.
    EXPECT_EQ(frmDevNameManage->ProposedPath(), QDir::current().filePath(program + QStringLiteral(".ini")));
    whenShown([](QWidget *) {
        frmDevNameManage->Button1->click();
        frmDevNameManage->LoadDevNameFile->click();
        frmDevNameManage->Button2->click();
    });
    m_window->findChild<QAction *>(QStringLiteral("mnuDevNameManage"))->trigger();
    const QString inDataFolder = QDir(m_folder.path()).filePath(program + QStringLiteral(".ini"));
    // Two entries, one for each of the two buttons that ask for a file.
    EXPECT_EQ(proposed, (QStringList{inDataFolder, inDataFolder}));
}

TEST_F(TreeEditTest, KindSixAddsNothing)
{
    addFreqPoint(QStringLiteral("A"));
    m_window->TreeView1->setCurrentItem(m_window->TreeView1->topLevelItem(0));
    // The kind has to be in the list and the combo refilled first; otherwise addDevice would find
    // no match and add whatever kind was selected.
    AddDevListEntry(6);
    AboutBox1XX->FillTypeList();
    addDevice(6, QStringLiteral("six"), QStringLiteral("10.0.0.6"));
    EXPECT_EQ(m_window->TreeView1->topLevelItem(0)->childCount(), 0);
}

TEST_F(TreeEditTest, ModifyPropertyFillsFromTheNodesOwnRecord)
{
    addFreqPoint(QStringLiteral("A"));
    m_window->TreeView1->setCurrentItem(m_window->TreeView1->topLevelItem(0));
    addDevice(0x86, QStringLiteral("Rack"), QStringLiteral("10.0.0.1"));
    QTreeWidgetItem *rack = m_window->TreeView1->topLevelItem(0)->child(0);
    m_window->TreeView1->setCurrentItem(rack);
    m_window->ListView3->topLevelItem(1)->setText(1, QStringLiteral("10.9.9.9")); // what a dispatch showed
    QString shownAddress;
    whenShown([&](QWidget *) {
        shownAddress = AboutBox2->Edit2->text();
        AboutBox2->edtPort->setText(QStringLiteral("not a port"));
        AboutBox2->btnOk->click(); // refused: the dialog stays open
        AboutBox2->edtPort->setText(QStringLiteral("2010"));
        AboutBox2->Edit1->setText(QStringLiteral("Rack B"));
        AboutBox2->btnOk->click();
    });
    m_window->SpeedButton11->click();
    EXPECT_EQ(shownAddress, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(rack->text(0), QStringLiteral("Rack B"));
    EXPECT_EQ(NodeRecord(rack)->port, 2010);
    EXPECT_EQ(storedTree()[0].children[0].record.port, 2010);
}

TEST_F(TreeEditTest, DeleteWhileTheMonitorWalksTheTree)
{
    for (const char *name : {"A", "B"})
        addFreqPoint(QString::fromLatin1(name));
    for (int k = 0; k < 2; ++k) {
        m_window->TreeView1->setCurrentItem(m_window->TreeView1->topLevelItem(k));
        for (int d = 0; d < 3; ++d)
            addDevice(0x86, QStringLiteral("dev%1").arg(d), QStringLiteral("10.0.%1.%2").arg(k).arg(d + 1));
    }

    // A stand-in monitor: for each node it sets its busy flag, reads the node's record on the GUI
    // thread (a blocking hand-over), clears the flag and passes through the tree lock.
    std::atomic<bool> busy{false};
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<bool> finished{false};
    // The probe and the thread both refer to these locals, so the thread must be joined before the
    // test returns.
    m_commands->SetMonitorBusyProbe([&] { return busy.load(); });
    TForm1 *window = m_window.get();
    std::thread monitor([&] {
        while (!stop) {
            busy = true;
            // The monitor blocks here until the GUI thread's event loop runs the function. A
            // delete that waited for the busy flag without serving events would therefore never
            // see it cleared.
            QMetaObject::invokeMethod(
                window,
                [window, &reads] {
                    for (int k = 0; k < window->TreeView1->topLevelItemCount(); ++k) {
                        QTreeWidgetItem *point = window->TreeView1->topLevelItem(k);
                        for (int c = 0; c < point->childCount(); ++c)
                            reads += NodeRecord(point->child(c))->port > 0 ? 1 : 0;
                    }
                },
                Qt::BlockingQueuedConnection);
            // Cleared before the lock is requested, so a delete that holds TreeLock while it waits
            // for the flag cannot deadlock with this thread.
            busy = false;
            // While the lock is held elsewhere the monitor waits here and starts no new round.
            window->TreeLock.lock();
            window->TreeLock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        finished = true;
    });

    m_messages.setAnswer(QMessageBox::Ok);
    QTreeWidgetItem *a = m_window->TreeView1->topLevelItem(0);
    m_window->TreeView1->setCurrentItem(a->child(1));
    m_window->SpeedButton2->click();
    // These checks are EXPECT, not ASSERT: an early return would destroy a thread that is still
    // joinable, which ends the process.
    EXPECT_EQ(a->childCount(), 2);
    EXPECT_EQ(m_window->TreeView1->currentItem(), a->child(1)); // the next sibling
    m_window->TreeView1->setCurrentItem(m_window->TreeView1->topLevelItem(1));
    // The second point is the last one and has no next sibling, so the selection falls back to the
    // one before it.
    m_window->SpeedButton2->click();
    EXPECT_EQ(m_window->TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(m_window->TreeView1->currentItem(), a); // the previous sibling
    // A pass adds at most 6 with both points complete and at most 2 once one point with two
    // devices is left, so passing 10 takes several served hand-overs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reads.load() > 10; }, 5000));
    stop = true;
    // Joining right after setting stop could hang: the monitor may be inside a hand-over that
    // needs this thread's event loop. qWaitFor keeps the loop running until the thread is past its
    // last one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.load(); }, 5000)); // hand-overs keep being served
    monitor.join();
    EXPECT_EQ(storedTree().size(), 1u);
    EXPECT_EQ(storedTree()[0].children.size(), 2u);
}

TEST_F(TreeEditTest, DeleteAllAsksAndSaves)
{
    addFreqPoint(QStringLiteral("A"));
    // Cancel comes first: the point must survive, and the recorded text proves that the question
    // was asked.
    m_messages.setAnswer(QMessageBox::Cancel);
    m_window->findChild<QAction *>(QStringLiteral("N14"))->trigger();
    EXPECT_EQ(m_window->TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("Are you sure?"));
    m_messages.setAnswer(QMessageBox::Ok);
    m_window->findChild<QAction *>(QStringLiteral("N14"))->trigger();
    EXPECT_EQ(m_window->TreeView1->topLevelItemCount(), 0);
    EXPECT_TRUE(storedTree().empty());
}

} // namespace
} // namespace orvik
