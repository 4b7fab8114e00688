/*
 * Exercises the launcher's dialog against the recording build of the table editor library. A click
 * on OK goes from the dialog through TessalyLibrary into ShowTessaly, and FakeTessalyClient reads
 * back the address and kind it was given. Both sides open the same library file, so they share one
 * record, which a test resets when it needs to count from zero. Message boxes go to
 * MessageRecorder, and the about box is answered from a queued timer.
 */
#include "launcher/fake_tessaly_client.h"
#include "launcher/message_recorder.h"

#include "launcher/kestrun_about_dialog.h"
#include "launcher/kestrun_dialog.h"
#include "launcher/tessaly_library.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace orvik {
namespace {

using test::FakeTessalyClient;
using test::MessageRecorder;
using test::TessalyCall;

// The 32-bit value as it lies in memory, first byte first.
std::array<std::uint8_t, 4> bytesInMemory(std::uint32_t value)
{
    std::array<std::uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), &value, bytes.size());
    return bytes;
}

// Gives each test a visible dialog on a loaded library, with its four controls looked up by object
// name. Renaming one of those objects makes the setup fail.
class KestrunDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Checked first, because without the recorder the tests could not tell whether the library
        // was called.
        ASSERT_TRUE(recorder.isOpen()) << "the test build of libTessaly.so is missing";
        ASSERT_TRUE(tessaly.load(FakeTessalyClient::path())) << tessaly.errorText().toStdString();
        dialog = std::make_unique<KestrunDialog>(tessaly);
        dialog->show();
        // The mouse and key events that follow need a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        combo = dialog->findChild<QComboBox *>(QStringLiteral("comboDevice"));
        edit = dialog->findChild<QLineEdit *>(QStringLiteral("editIp"));
        ok = dialog->findChild<QPushButton *>(QStringLiteral("buttonOk"));
        cancel = dialog->findChild<QPushButton *>(QStringLiteral("buttonCancel"));
        ASSERT_TRUE(combo && edit && ok && cancel);
    }

    void pressOk(const QString &row, const QString &ip)
    {
        const int index = combo->findText(row);
        // A failed assertion here leaves just this helper; the calling test carries on and fails
        // on its own checks.
        ASSERT_GE(index, 0) << row.toStdString();
        combo->setCurrentIndex(index);
        edit->clear();
        // Sends real key presses instead of setting the text, so the field's own input handling
        // takes part.
        QTest::keyClicks(edit, ip);
        QTest::mouseClick(ok, Qt::LeftButton);
    }

    // Members are destroyed in reverse order: the dialog goes before the library it was built on,
    // and the recorder, which keeps the shared library open, goes last.
    FakeTessalyClient recorder;
    MessageRecorder messages;
    TessalyLibrary tessaly;
    std::unique_ptr<KestrunDialog> dialog;
    QComboBox *combo = nullptr;
    QLineEdit *edit = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
};

// The console, the README and the library agree on one entry: a 32-bit address (an unsigned long
// is 64 bits here, so a library built for it could not match both).
TEST(TessalyEntryTest, TakesA32BitAddress)
{
    // Compares the whole function type, so a change in the width of the address or in the kind
    // fails here and not as a wrong call at run time.
    EXPECT_TRUE((std::is_same_v<TessalyLibrary::ShowTessalyFunction, void (*)(std::uint32_t, int)>));
}

TEST_F(KestrunDialogTest, ShowsItsCaptionsRowsAndDefaults)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Tessaly"));
    EXPECT_FALSE(combo->isEditable());
    QStringList rows;
    for (int i = 0; i < combo->count(); ++i)
        rows << combo->itemText(i);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Mux"), QStringLiteral("QAM"), QStringLiteral("IPQAM"),
                                 QStringLiteral("DMB_T"), QStringLiteral("Common")}));
    // The preselected row is the second one, not the first.
    EXPECT_EQ(combo->currentText(), QStringLiteral("QAM"));
    EXPECT_EQ(edit->text(), KestrunDialog::defaultIpText());
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
    QStringList captions;
    for (const QLabel *label : labels)
        captions << label->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("Device:")));
    EXPECT_TRUE(captions.contains(QStringLiteral("IP:")));

    // OK without touching anything opens the editor for the default address as a QAM device.
    QTest::mouseClick(ok, Qt::LeftButton);
    const QList<TessalyCall> calls = recorder.calls();
    ASSERT_EQ(calls.size(), 1);
    // The default address must arrive as these four bytes, so this also pins what defaultIpText
    // holds.
    EXPECT_EQ(bytesInMemory(calls[0].ipNetworkOrder), (std::array<std::uint8_t, 4>{192, 168, 1, 100}));
    EXPECT_EQ(calls[0].kind, 2);
}

TEST_F(KestrunDialogTest, OkPassesTheAddressInNetworkOrderAndTheKindOfTheRow)
{
    struct Case
    {
        const char *row;
        const char *ip;
        int kind;
        std::array<std::uint8_t, 4> bytes;
    };
    const Case cases[] = {
        {"Mux", "10.0.0.1", 1, {10, 0, 0, 1}},
        {"QAM", "172.16.5.200", 2, {172, 16, 5, 200}},
        {"IPQAM", "192.168.0.7", 3, {192, 168, 0, 7}},
        {"DMB_T", "10.0.0.1", 2, {10, 0, 0, 1}},
        {"Common", " 10.1.2.3 ", 2, {10, 1, 2, 3}},
        {"Mux", "255.255.255.255", 1, {255, 255, 255, 255}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row + std::string(" ") + c.ip);
        // Empties the record so that entry 0 below belongs to this case.
        recorder.reset();
        pressOk(QString::fromLatin1(c.row), QString::fromLatin1(c.ip));
        const QList<TessalyCall> calls = recorder.calls();
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].kind, c.kind);
        EXPECT_EQ(bytesInMemory(calls[0].ipNetworkOrder), c.bytes);
    }
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST_F(KestrunDialogTest, StaysOpenAndCallsAgainWithTheCurrentValues)
{
    pressOk(QStringLiteral("Mux"), QStringLiteral("10.0.0.1"));
    EXPECT_TRUE(dialog->isVisible());
    pressOk(QStringLiteral("IPQAM"), QStringLiteral("192.168.0.7"));
    EXPECT_TRUE(dialog->isVisible());
    // Still 0 because OK neither accepts nor closes the dialog; a second press makes a second call
    // with the values then in the fields.
    EXPECT_EQ(dialog->result(), 0);

    const QList<TessalyCall> calls = recorder.calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].kind, 1);
    EXPECT_EQ(bytesInMemory(calls[0].ipNetworkOrder), (std::array<std::uint8_t, 4>{10, 0, 0, 1}));
    EXPECT_EQ(calls[1].kind, 3);
    EXPECT_EQ(bytesInMemory(calls[1].ipNetworkOrder), (std::array<std::uint8_t, 4>{192, 168, 0, 7}));
}

TEST_F(KestrunDialogTest, RefusesAnAddressThatIsNotDottedIpv4)
{
    const char *const texts[] = {"300.1.1.1", "abc", "", "1.2.3", "1.2.3.4.5", "1.2.3.4x", "01.2.3.4",
                                 "0x0a.0.0.1", "10.0.0.-1", "10..0.1"};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        messages.messages.clear();
        pressOk(QStringLiteral("QAM"), QString::fromLatin1(text));
        // The record is not reset in this loop, so a call made for any earlier text would show up
        // here as well.
        EXPECT_TRUE(recorder.calls().isEmpty());
        ASSERT_EQ(messages.messages.size(), 1);
        EXPECT_EQ(messages.messages[0].text, QStringLiteral("IP Error"));
        EXPECT_EQ(messages.messages[0].caption, QString::fromUtf8("系统消息"));
        EXPECT_TRUE(dialog->isVisible());
    }
}

TEST_F(KestrunDialogTest, CancelClosesWithoutCalling)
{
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(recorder.calls().isEmpty());
}

TEST_F(KestrunDialogTest, ContextMenuAboutItemOpensTheAboutBox)
{
    // With this policy Qt builds the context menu from the widget's own actions, so the test can
    // search actions() and need not open a menu.
    EXPECT_EQ(dialog->contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction *about = nullptr;
    for (QAction *action : dialog->actions())
        if (action->text() == QString::fromUtf8("关于 Kestrun(&A)..."))
            about = action;
    ASSERT_NE(about, nullptr);

    QString title;
    QStringList texts;
    QString buttonText;
    // Triggering the action blocks while the about box is open, so the code that reads and closes
    // it is queued beforehand.
    QTimer::singleShot(0, dialog.get(), [&] {
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }))
            return;
        auto *box = qobject_cast<KestrunAboutDialog *>(QApplication::activeModalWidget());
        if (box == nullptr) {
            // Some other modal window is closed too, since trigger() would not return otherwise;
            // the empty title then fails the test.
            if (QWidget *other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        title = box->windowTitle();
        // The texts are copied out while the box is open, because it may be gone once trigger()
        // returns.
        for (const QLabel *label : box->findChildren<QLabel *>())
            texts << label->text();
        auto *button = box->findChild<QPushButton *>(QStringLiteral("buttonOk"));
        if (button == nullptr) {
            box->reject();
            return;
        }
        buttonText = button->text();
        QTest::mouseClick(button, Qt::LeftButton);
    });
    about->trigger();

    EXPECT_EQ(title, QString::fromUtf8("关于 Kestrun"));
    EXPECT_TRUE(texts.contains(QStringLiteral("Kestrun Version 1.0")));
    EXPECT_EQ(buttonText, QString::fromUtf8("确定"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(recorder.calls().isEmpty());
}

} // namespace
} // namespace orvik
