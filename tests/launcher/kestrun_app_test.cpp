/*
 * Checks how the launcher finds and loads the table editor library, and what RunKestrun does with
 * a good and a bad path. A bad path must give one critical message and a nonzero result without
 * leaving a dialog up. A good one shows the dialog modally until it is closed, then returns 0.
 * MessageRecorder takes the message boxes, so nothing waits for a user.
 */
#include "launcher/fake_tessaly_client.h"
#include "launcher/message_recorder.h"

#include "launcher/kestrun_app.h"
#include "launcher/kestrun_dialog.h"
#include "launcher/tessaly_library.h"

#include "support/test_env.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace orvik {
namespace {

using test::MessageRecorder;

TEST(TessalyLibraryTest, LooksBesideTheProgram)
{
    const QString path = TessalyLibrary::defaultPath();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("libTessaly.so"));
    EXPECT_EQ(QFileInfo(path).absolutePath(), QCoreApplication::applicationDirPath());
    // The test build places its libTessaly.so beside the test program, so it is found there.
    TessalyLibrary tessaly;
    EXPECT_TRUE(tessaly.load(path)) << tessaly.errorText().toStdString();
    EXPECT_TRUE(tessaly.isLoaded());
}

TEST(KestrunAppTest, EndsWithOneMessageNamingTheFileWhenTheLibraryIsUnusable)
{
    const QString missing = QDir(test::testRoot()).absoluteFilePath(QStringLiteral("nowhere/libTessaly.so"));
    const QString withoutEntry = QString::fromUtf8(ORVIK_TESSALY_WITHOUT_ENTRY);
    const QString relative = QStringLiteral("libTessaly.so");
    // Three ways to fail: no such file, a library without the ShowTessaly entry, and a bare file
    // name. The bare name is refused even though that library lies beside the program; the system
    // loader would look such a name up in its own search path.
    for (const QString &path : {missing, withoutEntry, relative}) {
        SCOPED_TRACE(path.toStdString());
        MessageRecorder messages;
        TessalyLibrary tessaly;
        EXPECT_NE(RunKestrun(tessaly, path), 0);
        EXPECT_FALSE(tessaly.isLoaded());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        ASSERT_EQ(messages.messages.size(), 1);
        EXPECT_EQ(messages.messages[0].icon, LauncherMessageIcon::Critical);
        EXPECT_EQ(messages.messages[0].caption, QString::fromUtf8("系统消息"));
        EXPECT_TRUE(messages.messages[0].text.contains(path)) << messages.messages[0].text.toStdString();
        // Here the file itself loads, so the message has to name the entry that was not found as
        // well as the file.
        if (path == withoutEntry) {
            EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("ShowTessaly")));
        }
    }
}

TEST(KestrunAppTest, ShowsTheDialogUntilCancelAndEndsCleanly)
{
    MessageRecorder messages;
    TessalyLibrary tessaly;
    QString shownTitle;
    // RunKestrun blocks while its dialog is open, so the click is queued first and runs inside the
    // dialog's event loop.
    QTimer::singleShot(0, qApp, [&] {
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }))
            return;
        QWidget *modal = QApplication::activeModalWidget();
        shownTitle = modal->windowTitle();
        if (auto *cancel = modal->findChild<QPushButton *>(QStringLiteral("buttonCancel")))
            QTest::mouseClick(cancel, Qt::LeftButton);
        else
            modal->close();
    });
    EXPECT_EQ(RunKestrun(tessaly, test::FakeTessalyClient::path()), 0);
    EXPECT_EQ(shownTitle, QStringLiteral("Tessaly"));
    EXPECT_TRUE(messages.messages.isEmpty());
}

} // namespace
} // namespace orvik
