/*
 * Drives the AC table dialog and its entry dialog through their buttons: adding, editing and
 * deleting rows, confirming the table, and saving and opening it as a file. Results are read from
 * the dialog's rows and from the message boxes recorded on the way. The entry dialog and
 * ShowModal() block their caller, so the answer to each is queued on a timer before the click or
 * call that opens it.
 */
#include "panels/scrambler/ac_table_dialog.h"

#include "toolbox/widgets/message_box.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

namespace orvik {
namespace {

QStringList AcDialogLines(std::initializer_list<const char *> texts)
{
    QStringList lines;
    for (const char *text : texts)
        lines << QLatin1String(text);
    return lines;
}

// The dialog starts empty for each test. The recorder collects boxes across a whole test, so loops
// that check one case at a time clear it first.
class AcTableDialogTest : public ::testing::Test {
protected:
    // Answers the next entry dialog: types the two texts and presses OK (or Cancel). When OK leaves
    // the dialog open (a refused entry), Cancel closes it.
    void answerEntry(const QString &acIndex, const QString &data, bool accept = true)
    {
        // The dialog hands out its entry dialog before it is opened, so the answer can be prepared
        // in advance. Call this before the click on Add or Edit; the timer then fires inside the
        // modal loop.
        TAboutBox11 *entry = dialog.EntryDialog();
        // The texts are captured by value because this function has returned by the time the timer
        // fires.
        QTimer::singleShot(0, entry, [entry, acIndex, data, accept] {
            entry->Edit2->setText(acIndex);
            entry->Edit3->setText(data);
            if (accept)
                entry->BitBtn1->click();
            // Reached both for a cancelled entry and for one that OK has refused. Without it a
            // refused entry would stay open and the click that opened it would never return.
            if (entry->isVisible())
                entry->BitBtn2->click();
        });
    }
    void add(const char *acIndex, const char *data)
    {
        answerEntry(QLatin1String(acIndex), QLatin1String(data));
        dialog.btnAdd->click();
    }
    QStringList shownRows() const
    {
        // Built from Rows(), the dialog's data, as number, AC index and data joined by bars, so
        // one string comparison covers a whole row.
        QStringList rows;
        for (const AcTableRow &row : dialog.Rows())
            rows << row.caption + u'|' + row.acIndex + u'|' + row.data;
        return rows;
    }
    void select(int row) { dialog.ListView1->setCurrentItem(dialog.ListView1->topLevelItem(row)); }

    TAboutBox10 dialog;
    MessageBoxRecorder boxes;
};

TEST_F(AcTableDialogTest, AddEditAndDeleteKeepTheNumbersInOrder)
{
    add("A", "01");
    add("B", "02");
    add("C", "03");
    answerEntry(QStringLiteral("Cx"), QStringLiteral("04"), false);
    dialog.btnAdd->click(); // cancelled: nothing added
    EXPECT_EQ(shownRows(), AcDialogLines({"0|A|01", "1|B|02", "2|C|03"}));

    // Row 1 is edited in place and keeps its number. Deleting row 0 then moves the rest up: B2
    // goes from 1 to 0 and C from 2 to 1.
    select(1);
    answerEntry(QStringLiteral("B2"), QStringLiteral("2222"));
    dialog.btnEdit->click();
    select(0);
    dialog.btnDelete->click();
    EXPECT_EQ(shownRows(), AcDialogLines({"0|B2|2222", "1|C|03"}));
    // The new row gets 2, the number of rows before it, and not 3 as a counter that ignored the
    // deletion would give.
    add("D", "05");
    EXPECT_EQ(shownRows(), AcDialogLines({"0|B2|2222", "1|C|03", "2|D|05"}));

    // Edit without a selection takes the last row.
    dialog.ListView1->clearSelection();
    answerEntry(QStringLiteral("D2"), QStringLiteral("06"));
    dialog.btnEdit->click();
    EXPECT_EQ(shownRows().last(), QStringLiteral("2|D2|06"));

    // Delete without a selection empties the list; with an empty list Edit and Delete say so.
    dialog.ListView1->clearSelection();
    dialog.btnDelete->click();
    EXPECT_TRUE(dialog.Rows().isEmpty());
    // Emptying the whole list asks for no confirmation and reports nothing.
    EXPECT_EQ(boxes.count(), 0);
    dialog.btnEdit->click();
    dialog.btnDelete->click();
    ASSERT_EQ(boxes.count(), 2);
    // The two boxes share their text and differ in icon: Edit warns, Delete informs.
    EXPECT_EQ(boxes.requests()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes.requests()[1].icon, QMessageBox::Information);
    EXPECT_EQ(boxes.texts(), AcDialogLines({"Data Null", "Data Null"}));
}

TEST_F(AcTableDialogTest, ConfirmComparesOnlyTheLastRowWithTheOthers)
{
    const auto row = [](const char *caption, const char *index, const char *data) {
        return AcTableRow{QLatin1String(caption), QLatin1String(index), QLatin1String(data)};
    };
    const struct {
        QList<AcTableRow> rows;
        // Row expected to become current after a refusal. A match needs both AC index and data to
        // agree; the number is not part of it, since it differs in the refused cases too.
        int duplicateOf; // -1: confirmed
    } cases[] = {
        {{}, -1},
        {{row("0", "A", "01")}, -1},
        {{row("0", "A", "01"), row("1", "A", "01"), row("2", "B", "02")}, -1},
        {{row("0", "A", "01"), row("1", "A", "02"), row("2", "A", "ab"), row("3", "A", "AB")}, -1},
        {{row("0", "A", "01"), row("1", "B", "02"), row("2", "B", "02")}, 1},
        {{row("0", "A", "01"), row("1", "B", "02"), row("2", "A", "01")}, 0},
    };
    for (const auto &c : cases) {
        boxes.clear();
        dialog.SetRows(c.rows);
        // An accepted Confirm leaves its button hidden, so the button is shown again to keep one
        // case from affecting the next.
        dialog.btnConfirm->show();
        dialog.btnConfirm->click();
        if (c.duplicateOf < 0) {
            EXPECT_TRUE(dialog.Confirmed()) << c.rows.size();
            EXPECT_EQ(boxes.count(), 0);
        } else {
            EXPECT_FALSE(dialog.Confirmed());
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("AC Data basic property")});
            EXPECT_EQ(dialog.ListView1->currentItem(), dialog.ListView1->topLevelItem(c.duplicateOf));
        }
    }
}

// The button's hidden state carries the result of a modal run: hidden after Confirm, still shown
// after Cancel. It has to be shown again before the second run, or the first result would remain.
TEST_F(AcTableDialogTest, ConfirmAfterShowModalReadsAsHiddenButton)
{
    dialog.SetRows({AcTableRow{QStringLiteral("0"), QStringLiteral("A"), QStringLiteral("01")}});
    dialog.btnConfirm->show();
    QTimer::singleShot(0, &dialog, [this] { dialog.btnConfirm->click(); });
    dialog.ShowModal();
    EXPECT_TRUE(dialog.btnConfirm->isHidden());
    dialog.btnConfirm->show();
    QTimer::singleShot(0, &dialog, [this] { dialog.btnCancel->click(); });
    dialog.ShowModal();
    EXPECT_FALSE(dialog.btnConfirm->isHidden());
}

TEST_F(AcTableDialogTest, EntryDialogChecksFiltersAndLimitsItsFields)
{
    TAboutBox11 &entry = *dialog.EntryDialog();
    const struct {
        const char *acIndex;
        const char *data;
        const char *message; // nullptr: accepted
    } cases[] = {
        {"", "01", "Please Input Value"},
        {"A", "", "Please Input Value"},
        {"A", "012", "The Length Of Data Can Not Be Odd"},
        {"A", "0123", nullptr},
    };
    for (const auto &c : cases) {
        boxes.clear();
        // An accepted entry leaves OK disabled, as the check below expects, and a disabled button
        // ignores click(). It is enabled again so that each case starts alike.
        entry.BitBtn1->setEnabled(true);
        entry.Edit2->setText(QLatin1String(c.acIndex));
        entry.Edit3->setText(QLatin1String(c.data));
        entry.BitBtn1->click();
        // Refused entries keep OK usable for another try. "012" is refused because three hex
        // digits leave half a byte over, while "0123" makes two whole bytes.
        EXPECT_EQ(entry.BitBtn1->isEnabled(), c.message != nullptr) << c.data;
        EXPECT_EQ(boxes.lastText(), c.message ? QLatin1String(c.message) : QString()) << c.data;
    }

    entry.Edit3->clear();
    // G, the colon, z, the space and the tab are dropped; 1, a and F remain, with their case kept.
    QTest::keyClicks(entry.Edit3, QStringLiteral("1aG:z F\t"));
    EXPECT_EQ(entry.Edit3->text(), QStringLiteral("1aF"));
    // Text set in one go is filtered too, so line breaks inside the data vanish and the digits
    // close up.
    entry.Edit3->setText(QStringLiteral("AB\r\nCD\n"));
    EXPECT_EQ(entry.Edit3->text(), QStringLiteral("ABCD"));
    entry.Edit3->setText(QString(600, u'A'));
    // The 510 digits that are kept stand for 255 bytes.
    EXPECT_EQ(entry.Edit3->text().size(), 510);
    entry.Edit2->setText(QString(30, u'x'));
    EXPECT_EQ(entry.Edit2->text().size(), 20);
}

TEST_F(AcTableDialogTest, SaveThenOpenAndRefusedFilesLeaveTheListAsItWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString chosen;
    // The chooser refers to the local path, so assigning to it before a click decides which file
    // Save or Open gets. The chooser must not be called after this test body has ended.
    dialog.chooseFile = [&chosen](bool) { return chosen; };
    const auto writeFile = [&dir](const char *name, const QByteArray &bytes) {
        QFile file(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is closed, and its bytes written out, when the local QFile goes out of scope on
        // return, before the dialog opens the path.
        return file.fileName();
    };

    chosen = dir.filePath(QStringLiteral("table.ac"));
    dialog.btnSave->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("No Data To Save")});
    add("Gold", "A1B2");
    add("Silver", "c3d4");
    const QStringList saved = shownRows();
    dialog.btnSave->click();
    // Emptied first, so the rows compared next can only have come from the file. "c3d4" also
    // checks that lower case survives the round trip.
    dialog.ClearRows();
    dialog.btnOpen->click();
    EXPECT_EQ(shownRows(), saved);

    QByteArray legacy(kAcTableLegacySize, '\0');
    // The older layout has a fixed size and starts with a little-endian 32-bit 6, with its text
    // from offset 4. The replacement below is as long as what it replaces, so the size does not
    // change.
    qToLittleEndian(quint32(6), legacy.data());
    const QByteArray legacyText("x0dGem\r\n0F\r\ndr");
    legacy.replace(4, legacyText.size(), legacyText);
    QByteArray wrongKind = legacy;
    // Just the leading number differs from the valid file, 7 for 6, so the refusal is about the
    // kind and not the size.
    wrongKind[0] = 7;
    QByteArray truncated = EncodeAcTableFile({AcTableRow{QStringLiteral("0"), QStringLiteral("A"), QStringLiteral("01")}, AcTableRow{QStringLiteral("1"), QStringLiteral("B"), QStringLiteral("02")}});
    // Two full rows less one byte: the first row is still intact, yet nothing of the file may be
    // loaded.
    truncated.chop(1);
    const struct {
        const char *name;
        QByteArray bytes;
        const char *message;
    } refused[] = {
        {"short.ac", QByteArray(50, 'x'), "File Error"},
        {"kind.ac", wrongKind, "File Type Error"},
        {"cut.ac", truncated, "File Error"},
    };
    for (const auto &c : refused) {
        boxes.clear();
        chosen = writeFile(c.name, c.bytes);
        dialog.btnOpen->click();
        EXPECT_EQ(boxes.texts(), QStringList{QLatin1String(c.message)}) << c.name;
        EXPECT_EQ(shownRows(), saved) << c.name;
    }
    boxes.clear();
    chosen = dir.filePath(QStringLiteral("missing.ac"));
    dialog.btnOpen->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Open File Error")});

    chosen = writeFile("legacy.ac", legacy);
    dialog.btnOpen->click();
    // The one row replaces the two that were listed, so opening a file does not append to the
    // table.
    EXPECT_EQ(shownRows(), QStringList{QStringLiteral("0|Gem|0F")});
}

} // namespace
} // namespace orvik
