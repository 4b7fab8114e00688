/*
 * Drives the CA list editor and the PID dialog through widget events, with a fake device as the
 * receiving unit. The calls that open a dialog block until it closes, so whenModal has to be armed
 * before each of them: its timer fires inside the dialog's own event loop, and the action it runs
 * must close the dialog or the call would not return. The EditCaList tests share a fixture whose
 * view and TCaList start with the same two rows, so that a test can tell what was taken over from
 * what was left alone.
 */
#include "toolbox/dialogs/ca_list_editing.h"
#include "toolbox/dialogs/dlg_modif_ca_pid.h"
#include "toolbox/dialogs/frm_moodify_ca.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"

#include "support/fake_device.h"

#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace orvik {
namespace {

using test::FakeDevice;

void clickRow(QTreeWidget *list, int row)
{
    QTreeWidgetItem *item = list->topLevelItem(row);
    // The item's rectangle is in viewport coordinates, so the click goes to the viewport and not
    // to the tree widget around it. The row must exist.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Leaves an edit the way moving the focus to another control does.
void leave(QLineEdit *edit)
{
    // The event goes straight to the edit, so what the dialog does on leaving it does not depend
    // on the test window really holding the focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
}

// Runs `act` on the modal dialog of type D as soon as it is up.
template <typename D>
void whenModal(std::function<void(D *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        if (auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget())) {
            // Stopped before `act` runs: should `act` spin an event loop of its own, a timer still
            // ticking could call it a second time.
            timer->stop();
            // Deleted later because this code runs inside the timer's own timeout signal.
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

QList<CaListRow> sampleRows()
{
    return {{QStringLiteral("0101"), QStringLiteral("0B00")}, {QStringLiteral("0102"), QStringLiteral("0604")}};
}

TEST(TfrmMoodifyCA, EditsTheSelectedRowOnly)
{
    SetLanguage(kLanguageEnglish);
    TfrmMoodifyCA dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Modify CA"));
    EXPECT_EQ(dialog.btnOk->text(), QStringLiteral("OK"));
    dialog.setRows(sampleRows());
    dialog.show();

    // No row selected: leaving the edits changes nothing.
    dialog.edtEmmPid->setText(QStringLiteral("FFFF"));
    leave(dialog.edtEmmPid);
    leave(dialog.edtCaSystemId);
    EXPECT_EQ(dialog.rows(), sampleRows());

    clickRow(dialog.lvCa, 0);
    EXPECT_EQ(dialog.edtEmmPid->text(), QStringLiteral("0101"));
    EXPECT_EQ(dialog.edtCaSystemId->text(), QStringLiteral("0B00"));
    dialog.edtEmmPid->setText(QStringLiteral("0200"));
    leave(dialog.edtEmmPid);
    dialog.edtCaSystemId->setText(QStringLiteral("0B01"));
    leave(dialog.edtCaSystemId);
    EXPECT_EQ(dialog.lvCa->topLevelItem(0)->text(0), QStringLiteral("0200"));
    EXPECT_EQ(dialog.lvCa->topLevelItem(0)->text(1), QStringLiteral("0B01"));

    clickRow(dialog.lvCa, 1);
    EXPECT_EQ(dialog.edtEmmPid->text(), QStringLiteral("0102"));
    EXPECT_EQ(dialog.edtCaSystemId->text(), QStringLiteral("0604"));
    EXPECT_EQ(dialog.rows().size(), 2) << "no rows are added or removed";
}

class EditCaListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.setColumnCount(2);
        for (const CaListRow &r : sampleRows())
            new QTreeWidgetItem(&view, {r.emmPid, r.caSystemId});
        // The same rows as in the view, as numbers: the text "0101" is hexadecimal 0x0101. Both
        // arrays run in row order, and `count` says how many entries are in use.
        ca.count = 2;
        ca.emmPid = {0x0101, 0x0102};
        ca.caSystemId = {0x0B00, 0x0604};
    }

    static void editFirstRow(TfrmMoodifyCA *d, const QString &emm)
    {
        clickRow(d->lvCa, 0);
        d->edtEmmPid->setText(emm);
        // A click made by code does not move the focus, so the edit is left by hand here; the row
        // has to hold the new text before a button is pressed.
        leave(d->edtEmmPid);
    }

    FakeDevice device;
    QTreeWidget view;
    TCaList ca;
};

TEST_F(EditCaListTest, OkSendsTheEditedListAndTakesItOver)
{
    device.echoWith(QByteArray("G\x85\x07", 3), {});
    whenModal<TfrmMoodifyCA>([](TfrmMoodifyCA *d) {
        editFirstRow(d, QStringLiteral("0200"));
        d->btnOk->click();
    });
    // The result tells three ends apart in these tests: above 0 when the unit answered the set, 0
    // when nothing was sent, -1 when the set got no answer.
    EXPECT_GT(EditCaList('G', 0x85, 0x07, device.ip(), device.port(), 1, &view, ca), 0);
    ASSERT_EQ(device.requestCount(), 1u);
    // 47 is 'G', followed by the two codes and the channel as passed. The last eight bytes are the
    // rows, the CA system id before the EMM PID, the reverse of the columns: 0b 00 02 00 carries
    // the edited PID and 06 04 01 02 is the untouched second row, so the whole list goes out and
    // not just the change.
    EXPECT_EQ(device.lastRequest().toHex(' '),
              QByteArray("47 85 07 01 00 0a 00 00 a4 08 0b 00 02 00 06 04 01 02"));
    EXPECT_EQ(view.topLevelItem(0)->text(0), QStringLiteral("0200"));
    EXPECT_EQ(ca.emmPid[0], 0x0200);
}

TEST_F(EditCaListTest, CancelOrSilenceLeaveListAndDeviceAsTheyWere)
{
    const TCaList before = ca;
    whenModal<TfrmMoodifyCA>([](TfrmMoodifyCA *d) {
        editFirstRow(d, QStringLiteral("0200"));
        d->btnCancel->click();
    });
    EXPECT_EQ(EditCaList('G', 0x85, 0x07, device.ip(), device.port(), 1, &view, ca), 0);
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(view.topLevelItem(0)->text(0), QStringLiteral("0101"));

    // The device does not answer: the set fault is shown and nothing is taken over.
    MessageBoxRecorder boxes;
    device.silence(QByteArray("G", 1));
    whenModal<TfrmMoodifyCA>([](TfrmMoodifyCA *d) {
        editFirstRow(d, QStringLiteral("0200"));
        d->btnOk->click();
    });
    EXPECT_EQ(EditCaList('G', 0x85, 0x07, device.ip(), device.port(), 1, &view, ca), -1);
    // The recorder was made after the Cancel run, so this one box belongs to the unanswered set.
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(view.topLevelItem(0)->text(0), QStringLiteral("0101"));
    // This comparison serves both runs, as nothing puts `ca` back between the Cancel and the
    // unanswered set.
    EXPECT_EQ(ca, before);

    // Channel 0 opens nothing.
    EXPECT_EQ(EditCaList('G', 0x85, 0x07, device.ip(), device.port(), 0, &view, ca), 0);
}

TEST(TdlgModifCaPid, ReturnsTheNewPidOrNothing)
{
    whenModal<TdlgModifCa_PID>([](TdlgModifCa_PID *d) {
        EXPECT_EQ(d->edtOldPid->text(), QStringLiteral("00FF"));
        EXPECT_EQ(d->edtNewPid->text(), QStringLiteral("00FF"));
        EXPECT_FALSE(d->edtOldPid->isEnabled());
        // Lower case and without the leading zero: the text is read as a hexadecimal number, here
        // 0x01FF, and need not have the four digits the dialog shows.
        d->edtNewPid->setText(QStringLiteral("1ff"));
        d->btnOk->click();
    });
    EXPECT_EQ(TdlgModifCa_PID::Execute(nullptr, QPoint(40, 50), 0x00FF), std::optional<quint16>(0x01FF));

    // A text that is not a PID keeps the dialog open with the error shown.
    MessageBoxRecorder boxes;
    whenModal<TdlgModifCa_PID>([&boxes](TdlgModifCa_PID *d) {
        // "XYZ" is no hexadecimal number; "2000" is one, but 0x2000 lies one above 0x1FFF, the
        // largest 13-bit PID.
        for (const char *bad : {"XYZ", "2000"}) {
            d->edtNewPid->setText(QString::fromLatin1(bad));
            d->btnOk->click();
        }
        EXPECT_EQ(boxes.count(), 2);
        EXPECT_TRUE(d->isVisible());
        // Both bad texts were tried in one run of this action, so the dialog is still up and needs
        // Cancel for Execute to return, then without a value.
        d->btnCancel->click();
    });
    EXPECT_EQ(TdlgModifCa_PID::Execute(nullptr, QPoint(), 0x0100), std::nullopt);
}

} // namespace
} // namespace orvik
