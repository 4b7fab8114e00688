/*
 * Runs whole console sessions against temporary folders and checks what the user meets on the way:
 * the sign-in, the status bar, the dialogs and panels made late, and the files left behind. Each
 * test makes a SignInAnswerer before it calls TConsoleSession::Start(), because Start() does not
 * return while the modal sign-in is open and the answerer's timer has to tick inside that dialog's
 * event loop. Once Start() returns true, the tests read the state through MainWindow(). Two tests
 * run a second session over the folder of the first, so that what the first one saved steers the
 * second. The last two follow the pages that are put off at start-up, made either after the window
 * shows or at a click in the tree.
 */
#include "shell/app/panel_table.h"
#include "shell/app/shared_dialogs.h"
#include "shell/app/start_up.h"
#include "shell/app/t_form1.h"
#include "pages/encoder_4in1_pages.h"
#include "shell/core/settings_image.h"
#include "shell/dialogs/form7.h"
#include "toolbox/widgets/message_box.h"
#include "support/fake_device.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace orvik {
namespace {

// Answers the sign-in dialog (or the dialog of that name) once it is shown modally: `answer` gets
// the dialog.
class SignInAnswerer {
public:
    explicit SignInAnswerer(std::function<void(QDialog &)> answer, QString dialogName = QStringLiteral("Form7"))
        : m_answer(std::move(answer))
    {
        m_timer.setInterval(20);
        // The lambda keeps this, which stays valid because the QTimer member makes the class
        // neither copyable nor movable, and the connection ends with the timer. Ticks that find no
        // modal dialog, or one with another object name, do nothing, so two answerers with
        // different names can run side by side.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, dialogName] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != dialogName)
                return;
            // Counts answers, not dialogs: an answer that leaves its dialog open is given again at
            // the next tick, 20 ms later. A count of 1 therefore also tells that the first answer
            // closed the dialog.
            ++shown;
            m_answer(*dialog);
        });
        m_timer.start();
    }
    int shown = 0;

private:
    std::function<void(QDialog &)> m_answer;
    QTimer m_timer;
};

// The dialog must hold children of these names, since the pointers are used unchecked. The check
// box is clicked before BitBtn1, whose click completes the sign-in; click() toggles, so
// autoRegister counts on a box that starts unticked.
void signInAs(QDialog &dialog, const QString &password, bool autoRegister = false)
{
    if (autoRegister)
        dialog.findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->click();
    dialog.findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(password);
    dialog.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
}

TEST(StartUpTest, FreshStartShowsTheSignInAndThenTheMainWindow)
{
    // Declared before the session, the folder is destroyed after it, so it still exists while the
    // session closes down.
    QTemporaryDir folder;
    // Stands outside the inner block so that message boxes raised while the session is being
    // destroyed are counted too.
    MessageBoxRecorder boxes;
    {
        SignInAnswerer answerer([](QDialog &dialog) { signInAs(dialog, QStringLiteral("plorv")); });
        TConsoleSession session(folder.path());
        ASSERT_TRUE(session.Start());
        EXPECT_EQ(answerer.shown, 1);
        TForm1 *window = session.MainWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Orvik"));
        EXPECT_TRUE(window->FormCreateCompleted());
        EXPECT_TRUE(window->StatusPanels[0]->text().endsWith(QStringLiteral(": plorv")));
        EXPECT_TRUE(window->StatusPanels[1]->text().endsWith(QStringLiteral(": Admin")));
        EXPECT_TRUE(window->StatusPanels[2]->text().endsWith(QStringLiteral(": No")));
        // The 42 shared dialogs are open for use after the main window; each is made on its first use.
        ASSERT_EQ(SharedDialogRows().size(), 42u);
        // made() has to be asked first: the comparison with nullptr on the next line is itself a
        // first use and creates the dialog.
        EXPECT_FALSE(AboutBox5.made());
        EXPECT_NE(AboutBox5, nullptr);
        EXPECT_TRUE(AboutBox5.made());
        EXPECT_EQ(AboutBox5->objectName(), QStringLiteral("AboutBox5"));
        EXPECT_NE(frmOptions, nullptr);
        EXPECT_NE(AboutBox, nullptr);
        EXPECT_NE(dlgModifCa_PID, nullptr);
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("Info1.bin"))));

        window->show();
        EXPECT_EQ(AboutBox->windowTitle(), QStringLiteral("AddFreqPoint"));
        window->close();
    }
    EXPECT_EQ(AboutBox5, nullptr);  // freed with the session
    // Closing wrote an empty tree (tag, version, terminator) and the settings image.
    EXPECT_EQ(QFileInfo(folder.filePath(QStringLiteral("InfoTree03.bin"))).size(), 841);
    EXPECT_EQ(QFileInfo(folder.filePath(QStringLiteral("Info.bin"))).size(), TSettingsImage::kSize);
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

// The status bar names the operator in one form, at sign-in and after user administration's
// Confirm.
TEST(StartUpTest, TheStatusBarKeepsTheSignInFormAfterUserAdministration)
{
    QTemporaryDir folder;
    SignInAnswerer answerer([](QDialog &dialog) { signInAs(dialog, QStringLiteral("plorv")); });
    TConsoleSession session(folder.path());
    ASSERT_TRUE(session.Start());
    TForm1 *window = session.MainWindow();
    ASSERT_NE(window, nullptr);
    // Reads the three labels anew at each call, so the same lambda serves before and after the
    // administration dialog.
    auto shown = [window] {
        return QStringList{window->StatusPanels[0]->text(), window->StatusPanels[1]->text(),
                           window->StatusPanels[2]->text()};
    };
    const QStringList atSignIn{QStringLiteral("User Name: plorv"), QStringLiteral("User's Authority: Admin"),
                               QStringLiteral("Auto Register: No")};
    EXPECT_EQ(shown().join(u'|'), atSignIn.join(u'|'));

    bool confirmed = false;
    // Both answerers are alive here, and the dialog name keeps them apart: this one waits for
    // AboutBox12, the first one for Form7.
    SignInAnswerer admin(
        [&](QDialog &dialog) {
            dialog.findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(QStringLiteral("plorv"));
            dialog.findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->click();
            dialog.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
            // The result is read straight after the click, while the dialog still exists.
            confirmed = dialog.result() == QDialog::Accepted;
        },
        QStringLiteral("AboutBox12"));
    auto *userSetting = window->findChild<QAction *>(QStringLiteral("N31"));
    ASSERT_NE(userSetting, nullptr);
    userSetting->trigger();
    // Without this check the last comparison would also pass if the dialog had never opened or had
    // been refused, as the status bar would simply be unchanged.
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(shown().join(u'|'), atSignIn.join(u'|'));
}

TEST(StartUpTest, CancelledSignInEndsWithoutAMainWindow)
{
    QTemporaryDir folder;
    SignInAnswerer answerer([](QDialog &dialog) {
        dialog.findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click();
    });
    TConsoleSession session(folder.path());
    EXPECT_FALSE(session.Start());
    EXPECT_EQ(answerer.shown, 1);
    EXPECT_EQ(session.MainWindow(), nullptr);
    EXPECT_EQ(session.SignInDialog(), nullptr);
    // The first test finds this file after closing the main window; here no window existed to
    // write it.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("InfoTree03.bin"))));
}

TEST(StartUpTest, AutomaticSignInOpensTheMainWindowDirectly)
{
    // Shared by both sessions, the folder carries the ticked automatic sign-in from the first to
    // the second. The inner block destroys the first session before the second opens the same
    // files.
    QTemporaryDir folder;
    {
        SignInAnswerer answerer([](QDialog &dialog) { signInAs(dialog, QStringLiteral("plorv"), true); });
        TConsoleSession session(folder.path());
        ASSERT_TRUE(session.Start());
    }
    // Should the sign-in appear after all, it is rejected, so the test fails instead of waiting
    // for ever in a modal dialog.
    SignInAnswerer answerer([](QDialog &dialog) { dialog.reject(); });
    TConsoleSession session(folder.path());
    ASSERT_TRUE(session.Start());
    EXPECT_EQ(answerer.shown, 0);
    ASSERT_NE(session.MainWindow(), nullptr);
    EXPECT_TRUE(session.MainWindow()->StatusPanels[2]->text().endsWith(QStringLiteral(": Yes")));
}

TEST(StartUpTest, DamagedUserFileIsReportedAlsoWhenTheSignInIsAutomatic)
{
    QTemporaryDir folder;
    {
        SignInAnswerer answerer([](QDialog &dialog) { signInAs(dialog, QStringLiteral("plorv"), true); });
        TConsoleSession session(folder.path());
        ASSERT_TRUE(session.Start());
    }
    // The damage is done between the sessions, by adding 8 bytes after what the first one wrote,
    // so the saved sign-in itself stays intact.
    QFile file(folder.filePath(QStringLiteral("Info1.bin")));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("trailing");
    file.close();

    // Made only now, so the single box expected below belongs to the second start.
    MessageBoxRecorder boxes;
    SignInAnswerer answerer([](QDialog &dialog) { dialog.reject(); });
    TConsoleSession session(folder.path());
    ASSERT_TRUE(session.Start());
    // The extra bytes are reported but do not cancel the automatic sign-in: no dialog appears and
    // Start() still succeeds.
    EXPECT_EQ(answerer.shown, 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Info1.bin"))) << boxes.lastText().toStdString();
}

TEST(StartUpTest, StartUpPanelsAreMadeOneByOneOnceTheWindowShows)
{
    QTemporaryDir folder;
    SignInAnswerer answerer([](QDialog &dialog) { signInAs(dialog, QStringLiteral("plorv")); });
    TConsoleSession session(folder.path());
    ASSERT_TRUE(session.Start());
    TForm1 *window = session.MainWindow();
    ASSERT_NE(window, nullptr);
    // 0x63 is registered for start-up: it waits for the window to show.
    EXPECT_TRUE(window->PanelsPending());
    EXPECT_EQ(FindPanel(0x63), nullptr);
    EXPECT_EQ(FindPanel(89), nullptr);
    // So do the heaviest built-in pages, each holding its place among the tabs.
    EXPECT_EQ(window->tabEncoder, nullptr);
    EXPECT_EQ(window->Encoder4In1Pages, nullptr);
    EXPECT_EQ(window->edtOut2MuxTimeout, nullptr);
    // Taken before the window shows, as the base for the count of tabs compared at the end.
    const int tabs = window->PageControl1->count();
    window->show();
    // qWaitFor keeps the event loop running, which lets the waiting panels be made while the test
    // waits.
    ASSERT_TRUE(QTest::qWaitFor([window] { return !window->PanelsPending(); }, test::kConditionWaitMs));
    EXPECT_NE(FindPanel(0x63), nullptr);
    EXPECT_NE(FindPanel(0x75), nullptr);
    EXPECT_NE(FindPanel(89), nullptr); // a built-in panel tab
    ASSERT_NE(window->tabEncoder, nullptr);
    ASSERT_NE(window->Encoder4In1Pages, nullptr);
    QTabWidget *pages = window->PageControl1;
    // The channel tabs must follow the General tab directly: with General at index 7, the first
    // channel is at 8.
    EXPECT_EQ(pages->indexOf(window->Encoder4In1Pages->Channels[0]), pages->indexOf(window->Encoder4In1Pages->General) + 1);
    // Making the page does not reveal it; its tab stays hidden.
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(window->tabEncoder)));
    EXPECT_GE(pages->count(), tabs + 4); // the 4-in-1 encoder's channel tabs join its place
    // The settings' time-outs reach the edits of pages made later.
    ASSERT_NE(window->edtOut2MuxTimeout, nullptr);
    // The setting is a thousand times the number shown: a stored 5000 appears as 5.
    EXPECT_EQ(window->edtOut2MuxTimeout->text(), QString::number(window->g_2outmux_timeout / 1000));
    window->close();
}

TEST(StartUpTest, ABuiltinPageWantedBeforeItsTurnIsMadeOnTheSpot)
{
    QTemporaryDir folder;
    SignInAnswerer answerer([](QDialog &dialog) { signInAs(dialog, QStringLiteral("plorv")); });
    TConsoleSession session(folder.path());
    ASSERT_TRUE(session.Start());
    TForm1 *window = session.MainWindow();
    ASSERT_NE(window, nullptr);
    // The window is never shown in this test, so the page can't have been made by the start-up
    // queue and the click alone accounts for it.
    ASSERT_EQ(window->fmQpsk, nullptr);
    // A click in the device tree comes before the pages' turn: every page waiting is made first.
    emit window->TreeView1->itemClicked(window->TreeView1->currentItem(), 0);
    // Checked with no event loop run in between, so the pages must be made within the click's
    // handler, not by a queued call.
    EXPECT_NE(window->fmQpsk, nullptr);
    EXPECT_NE(window->tabStandAloneScramble, nullptr);
    ASSERT_NE(window->edtScramblerParseTimeout, nullptr);
    EXPECT_EQ(window->edtScramblerParseTimeout->text(), QString::number(window->g_ScramblerParseTimeout / 1000));
}

} // namespace
} // namespace orvik
