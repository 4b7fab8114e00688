/*
 * Tests three small dialogs: the device name table, the job progress window and the about box. The
 * name table is saved and loaded through a chooser function that stands in for the file dialog.
 * The progress window polls a fake device over the network, whose scripted answers decide how and
 * when it ends. The about box is compared with the program's version text and closed by its
 * button.
 */
#include "panels/base/job_progress_seam.h"
#include "shell/app/shared_dialogs.h"
#include "shell/dialogs/t_about_box8.h"
#include "shell/dialogs/t_frm_dev_name_manage.h"
#include "shell/dialogs/t_frm_progress_.h"

#include "support/fake_device.h"
#include "support/test_env.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include <gtest/gtest.h>

#include <atomic>

namespace orvik {
namespace {

// Returns an empty folder named after the prefix and the running test, removing what an earlier
// run left there.
QString folderFor(const char *prefix)
{
    const QString folder = test::testRoot() + QLatin1Char('/') + QString::fromLatin1(prefix)
                           + QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name());
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

TEST(DevNameManage, SavedFileLoadsBackIntoTheGrid)
{
    const QString path = QDir(folderFor("devname-")).filePath(QStringLiteral("names.ini"));
    TfrmDevNameManage dialog;
    // The lambda holds path by reference, so path must outlive the dialog's use of the chooser.
    dialog.SetFileChooser([&](bool, const QString &proposed) {
        EXPECT_TRUE(proposed.endsWith(QStringLiteral(".ini")));
        return path;
    });
    TDevNameFileContent content;
    content.softwareName = QStringLiteral("Console");
    content.rows = {{QStringLiteral("01"), QStringLiteral("1"), QStringLiteral("Encoder"), QStringLiteral("Encoder")},
                    {QStringLiteral("4A"), QStringLiteral("1"), QStringLiteral("QAM"), QStringLiteral("QAM")},
                    {QStringLiteral("86"), QStringLiteral("1"), QStringLiteral("IPQAM"), QStringLiteral("IPQAM")}};
    dialog.Fill(content);
    // Three devices plus the heading row, which is grid row 0. Device n of the content is
    // therefore found at row n + 1: "4A" is row 2.
    ASSERT_EQ(dialog.sgDevNameManage->rowCount(), 4);
    EXPECT_EQ(dialog.sgDevNameManage->item(0, 0)->text(), QStringLiteral("Dev Id"));
    dialog.sgDevNameManage->item(2, 3)->setText(QStringLiteral("Edge QAM")); // the operator's new name
    dialog.Button1->click();

    TfrmDevNameManage reader;
    // Only loading gets a path; a request to save would get an empty one.
    reader.SetFileChooser([&](bool save, const QString &) { return save ? QString() : path; });
    reader.LoadDevNameFile->click();
    ASSERT_EQ(reader.sgDevNameManage->rowCount(), 4);
    EXPECT_EQ(reader.edtSoftwareName->text(), QStringLiteral("Console"));
    EXPECT_EQ(reader.sgDevNameManage->item(2, 0)->text(), QStringLiteral("4A"));
    // Only column 3 was edited before saving. After loading, both name columns show the new name.
    EXPECT_EQ(reader.sgDevNameManage->item(2, 2)->text(), QStringLiteral("Edge QAM"));
    EXPECT_EQ(reader.sgDevNameManage->item(2, 3)->text(), QStringLiteral("Edge QAM"));
}

TEST(DevNameManage, AFileThatCannotBeWrittenIsReported)
{
    TfrmDevNameManage dialog;
    // No directory can be created under /proc, so saving and then loading both fail, with one
    // message each.
    dialog.SetFileChooser([](bool, const QString &) { return QStringLiteral("/proc/no/such/names.ini"); });
    MessageBoxRecorder boxes;
    dialog.Button1->click();
    EXPECT_EQ(boxes.count(), 1);
    dialog.LoadDevNameFile->click();
    EXPECT_EQ(boxes.count(), 2);
}

// Builds an 18-byte answer: six header bytes, then state, a zero and progress as 32-bit words,
// lowest byte first. A progress of 40 thus ends in 28 00 00 00, starting at offset 14.
QByteArray progressReply(std::uint32_t state, std::uint32_t progress)
{
    QByteArray reply = QByteArray::fromHex("47AA00000000");
    for (std::uint32_t value : {state, 0u, progress})
        for (int k = 0; k < 4; ++k)
            reply.append(char((value >> (8 * k)) & 0xFF));
    return reply;
}

// Answers the job progress polls from a list: an empty entry stays silent; the last entry repeats.
void script(test::FakeDevice &device, std::vector<QByteArray> answers)
{
    // Shared by pointer, so that the count survives the return of script() and stays common to
    // copies of the handler.
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    device.onPrefix(QByteArray::fromHex("47AA"), [answers, next](const QByteArray &) {
        // Two answers are used as 0, 1, 1 and so on. The list must not be empty, or size() - 1
        // would wrap round.
        const std::size_t at = std::min(next->fetch_add(1), answers.size() - 1);
        if (answers[at].isEmpty())
            return std::vector<test::FakeDatagram>{};
        return std::vector<test::FakeDatagram>{test::FakeDatagram(answers[at])};
    });
}

TEST(JobProgressDialog, EndsOnEachState)
{
    // State 1 keeps the dialog polling, 0 ends it as done, 2 and 3 as failed, and the bar keeps
    // the last progress received. The fourth case has three silent polls in total but at most two
    // in a row, so it still reaches 100: an answer starts the count of silences again.
    const struct {
        std::vector<QByteArray> answers;
        int result;
        int bar;
    } cases[] = {
        {{progressReply(1, 40), progressReply(0, 100)}, kJobProgressOk, 100},
        {{progressReply(1, 30), progressReply(2, 55)}, kJobProgressNo, 55},
        {{progressReply(3, 10)}, kJobProgressNo, 10},
        {{QByteArray(), progressReply(1, 20), QByteArray(), QByteArray(), progressReply(0, 100)}, kJobProgressOk, 100},
        {{QByteArray()}, kJobProgressNo, 0},
    };
    for (const auto &c : cases) {
        test::FakeDevice device;
        script(device, c.answers);
        TfrmProgress_ dialog;
        EXPECT_EQ(dialog.ShowProgress(0x01020304, device.ip(), device.port()), c.result);
        EXPECT_EQ(dialog.ProgressBar1->value(), c.bar);
        // The job number goes out lowest byte first: 0x01020304 becomes 04 03 02 01.
        EXPECT_EQ(device.requests().front(), QByteArray::fromHex("47AA04030201"));
        if (c.answers.size() == 1 && c.answers[0].isEmpty()) {
            EXPECT_EQ(device.requestCount(), 3u); // three silent polls in a row, not one
        }
        EXPECT_FALSE(dialog.Timer1->isActive());
    }
}

TEST(JobProgressDialog, ClosingItIsCancel)
{
    test::FakeDevice device;
    script(device, {progressReply(1, 5)});
    TfrmProgress_ dialog;
    // Has to be scheduled beforehand because ShowProgress returns only when the dialog ends, and
    // the repeated state 1 would never end it.
    QTimer::singleShot(700, &dialog, [&] { dialog.reject(); });
    EXPECT_EQ(dialog.ShowProgress(9, device.ip(), device.port()), kJobProgressCancel);
}

// The shell's job-progress dialog is followed like a job of the console: its own poll goes on and
// ends it, while the window's other timers skip their ticks (and the monitor's hand-over waits).
TEST(JobProgressDialog, HoldsTheWindowLikeAJob)
{
    test::FakeDevice device;
    script(device, {progressReply(1, 40), progressReply(1, 60), progressReply(0, 100)});
    // ShowJobProgress works here through the shared dialogs, so they are created before it and
    // destroyed after the last check.
    CreateSharedDialogs();
    int ticks = 0;
    QTimer other;
    other.setInterval(5);
    QObject::connect(&other, &QTimer::timeout, [&] { ++ticks; });
    other.start();
    EXPECT_EQ(ShowJobProgress(nullptr, 7, device.ip(), device.port()), kJobProgressOk);
    // At an interval of 5 ms the other timer would have fired during the three polls, had its
    // ticks not been held back.
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(device.requestCount(), 3u);
    DestroySharedDialogs();
}

TEST(AboutBox, ShowsNameAndVersion)
{
    // The expected label text is the English one, so the language is set before the box is built.
    SetLanguage(kLanguageEnglish);
    TAboutBox8 about;
    about.show();
    EXPECT_EQ(about.Label1->text(), QStringLiteral("Orvik"));
    EXPECT_EQ(about.Label2->text(), QStringLiteral("Version:") + ProgramVersionText());
    about.OKButton->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !about.isVisible(); }, 10000));
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

} // namespace
} // namespace orvik
