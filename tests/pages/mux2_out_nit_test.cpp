/*
 * Drives the NIT list of the mux output page through its widgets, with a fake device recording
 * what would go out. The fixture swaps the page's NIT dialog and file chooser for its own, so a
 * test queues its answer first and then clicks the button that asks for it. Results are read back
 * from the list columns, the last message box, the recorded datagrams and the shared version
 * counter. The tests cover editing rows, sending, changing the selected node, and saving and
 * loading the list file.
 */
#include "editors/nit/tabout_box4.h"
#include "pages/core/mux_nit.h"
#include "pages/core/mux_shared_state.h"
#include "pages/mux2_out_page.h"
#include "pages/page_test_host.h"
#include "support/fake_device.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

using pages::MuxNitRow;

QStringList mux2NitTexts(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// The TS id becomes column 0 of the list and the items become columns 1 to 4: network id,
// frequency, symbol rate and mode text.
MuxNitRow mux2NitRow(const char *tsId, std::initializer_list<const char *> items)
{
    return MuxNitRow{QString::fromLatin1(tsId), mux2NitTexts(items)};
}

class Mux2OutNitTest : public ::testing::Test {
protected:
    // The page holds on to the host, the shared state and the dialog, so it is declared after
    // them: members are built in declaration order and destroyed in reverse. The callback reports
    // node type 2 as selected.
    Mux2OutNitTest() : host(device), shared(timer, [] { return 2; }), page(host, shared)
    {
        page.NitDialog = [this] { return &nitDialog; };
        // The lambda reads chosenFile at each call, so a test can point the next save or load
        // elsewhere by assigning the member.
        page.ChooseNitFile = [this](bool) { return chosenFile; };
        // Kept short because the send test waits out one request that gets no reply.
        page.NitTimeoutMs = 300;
    }

    // Answers the next "NIT Operate" dialog; `shown` receives what it showed.
    void answerNit(QStringList texts, int mode, QStringList *shown = nullptr)
    {
        // Must be queued before the click that opens the dialog: the click returns only once the
        // dialog is closed, and the zero timer fires in the event loop running meanwhile. The
        // texts are copied into the lambda, but `shown` is a bare pointer and must outlive the
        // click.
        QTimer::singleShot(0, &nitDialog, [=, this] {
            // Taken before the fields are overwritten, so it holds what the page itself put there.
            if (shown)
                *shown = {nitDialog.Edit1->text(), nitDialog.Edit2->text(), nitDialog.Edit3->text(),
                          nitDialog.Edit4->text(), QString::number(nitDialog.ComboBox1->currentIndex())};
            nitDialog.Edit1->setText(texts.value(0));
            nitDialog.Edit2->setText(texts.value(1));
            nitDialog.Edit3->setText(texts.value(2));
            nitDialog.Edit4->setText(texts.value(3));
            nitDialog.ComboBox1->setCurrentIndex(mode);
            nitDialog.BitBtn1->click();
        });
    }

    QStringList rowTexts(int row) const
    {
        // topLevelItem() gives null for a row that does not exist, so callers check the row count
        // first.
        const QTreeWidgetItem *item = page.ListView1->topLevelItem(row);
        return {item->text(0), item->text(1), item->text(2), item->text(3), item->text(4)};
    }

    FakeDevice device;
    PageTestHost host;
    MessageBoxRecorder messages;
    QTimer timer;
    pages::TMuxSharedState shared;
    TAboutBox4 nitDialog;
    pages::TMux2OutPage page;
    QString chosenFile;
};

TEST_F(Mux2OutNitTest, AddEditAndDeleteKeepTheListAndTheSendButton)
{
    EXPECT_FALSE(page.BitBtn10->isEnabled());
    page.CheckBox1->click();
    EXPECT_TRUE(page.BitBtn10->isEnabled());
    EXPECT_TRUE(page.ListView1->isEnabled());
    EXPECT_FALSE(page.BitBtn88->isEnabled());

    page.Edit313->setText(QStringLiteral("5"));
    QStringList shown;
    answerNit(mux2NitTexts({"1", "5", "474", "6.875"}), 5, &shown);
    page.BitBtn10->click();
    // The network id 5 comes from Edit313; the other values are what the dialog starts with for a
    // new row.
    EXPECT_EQ(shown, mux2NitTexts({"1", "5", "100", "6.875", "3"}));
    ASSERT_EQ(page.ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(rowTexts(0), mux2NitTexts({"1", "5", "474", "6.875", "256QAM"}));
    EXPECT_TRUE(page.BitBtn88->isEnabled());

    // An empty network id is refused on Add, and the list keeps its one row.
    answerNit(mux2NitTexts({"2", "", "474", "6.875"}), 3);
    page.BitBtn10->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Please Complete the Information"));
    EXPECT_EQ(page.ListView1->topLevelItemCount(), 1);

    // With no row selected the page must warn without opening the dialog; no answer is queued
    // here, so an opened dialog would block the test.
    page.ListView1->clearSelection();
    page.BitBtn84->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Please Confirm Program Number"));
    page.ListView1->setCurrentItem(page.ListView1->topLevelItem(0));
    answerNit(mux2NitTexts({"1", "5", "482", "6.9"}), 1, &shown);
    page.BitBtn84->click();
    // Index 5 is the row's 256QAM mapped back to its combo box item.
    EXPECT_EQ(shown, mux2NitTexts({"1", "5", "474", "6.875", "5"}));
    EXPECT_EQ(rowTexts(0), mux2NitTexts({"1", "5", "482", "6.9", "16QAM"}));
    // Modify has its own message for an empty field, and the row keeps its earlier values.
    answerNit(mux2NitTexts({"1", "5", "", "6.9"}), 1);
    page.BitBtn84->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Please Input value"));
    EXPECT_EQ(rowTexts(0), mux2NitTexts({"1", "5", "482", "6.9", "16QAM"}));

    page.ListView1->setCurrentItem(page.ListView1->topLevelItem(0));
    page.BitBtn85->click();
    EXPECT_EQ(page.ListView1->topLevelItemCount(), 0);
    EXPECT_FALSE(page.BitBtn88->isEnabled());
}

// Modify shows a row's mode as its item; a mode no item carries (a loaded list's) shows no item and
// stays as the row holds it, never as the item the dialog showed last.
TEST_F(Mux2OutNitTest, ModifyKeepsAModeNoItemCarries)
{
    page.CheckBox1->click();
    // The order matters: 256QAM leaves a real item selected in the shared dialog, so the unknown
    // QAM64 that follows would expose a stale index.
    for (const char *mode : {"256QAM", "QAM64", "16QAM"}) {
        SCOPED_TRACE(mode);
        page.SetNitRows({mux2NitRow("1", {"7", "474", "6.875", mode})});
        page.ListView1->setCurrentItem(page.ListView1->topLevelItem(0));
        // Starts at -2 because -1 is a valid outcome, meaning no item; -2 left over would mean the
        // dialog was never answered.
        int shown = -2;
        QTimer::singleShot(0, &nitDialog, [this, &shown] {
            shown = nitDialog.ComboBox1->currentIndex();
            nitDialog.Edit3->setText(QStringLiteral("482")); // the frequency alone is edited
            nitDialog.BitBtn1->click();
        });
        page.BitBtn84->click();
        EXPECT_EQ(shown, pages::MuxNitModeTexts().indexOf(QLatin1String(mode)));
        EXPECT_EQ(rowTexts(0), mux2NitTexts({"1", "7", "482", "6.875", mode}));
    }
}

TEST_F(Mux2OutNitTest, SendAdvancesTheVersionAndRefusesWhatItCannotCarry)
{
    // click() does nothing on a disabled button, so the sends below also show that setting rows
    // enables Send without the check box.
    page.SetNitRows({mux2NitRow("1", {"7", "474", "6.875", "64QAM"}), mux2NitRow("2", {"8", "474", "6.875", "64QAM"})});
    device.reply(QByteArray("\x47\x04", 2), QByteArray("\x47\x04", 2));
    page.BitBtn88->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("NIT Send OK."));
    QByteArray datagram = device.lastRequest();
    ASSERT_EQ(datagram.size(), 2048);
    EXPECT_EQ(datagram.left(7), QByteArray("\x47\x04\x47\x40\x10\x10\x00", 7));
    // 0xC3 is binary 11 00001 1: two reserved bits, the five-bit version 1, then the current flag.
    EXPECT_EQ(uchar(datagram[12]), 0xC3); // version 1
    EXPECT_EQ(datagram.mid(26, 2), QByteArray("\x00\x07", 2)); // the first row's own network id
    // Sends 2 to 32 take the five-bit version through 31 and back round to 0.
    for (int send = 2; send <= 32; ++send)
        page.BitBtn88->click();
    EXPECT_EQ(uchar(device.lastRequest()[12]), 0xC1); // the 32nd: version 0

    // No reply: the failure is told, the version was used.
    device.silence(QByteArray("\x47\x04", 2));
    page.BitBtn88->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("NIT Send Failed."));
    // The unanswered 33rd send still moved the version from 0 to 1.
    EXPECT_EQ(shared.NitVersionCounter, 1);

    struct Case {
        std::vector<MuxNitRow> rows;
        const char *netId;
        const char *message;
    };
    const MuxNitRow row = mux2NitRow("1", {"7", "474", "6.875", "64QAM"});
    // In turn: a mode not usable on cable in the second row, too many rows for the size limit, a
    // network id above 65535, and a frequency that is not a number.
    const std::vector<Case> refusals{
        {{row, mux2NitRow("2", {"7", "474", "27.5", "QPSK"})}, "1", "Row 2 (TS_Stream_ID 2): \"QPSK\" is not a cable mode"},
        {std::vector<MuxNitRow>(49, row), "1", "1024 bytes"},
        {{row}, "70000", "out of range"},
        {{mux2NitRow("1", {"7", "474.x", "6.875", "64QAM"})}, "1", "474.x"},
    };
    for (const Case &c : refusals) {
        SCOPED_TRACE(c.message);
        page.SetNitRows(c.rows);
        page.Edit313->setText(QString::fromLatin1(c.netId));
        const size_t before = device.requestCount();
        page.BitBtn88->click();
        EXPECT_TRUE(messages.lastText().contains(QString::fromUtf8(c.message))) << messages.lastText().toStdString();
        EXPECT_EQ(device.requestCount(), before);
        // Unlike an unanswered send, a refused one uses up no version.
        EXPECT_EQ(shared.NitVersionCounter, 1);
    }
}

// The NIT list, Net_ID and network name typed while node A was selected are A's: selecting node B
// empties them (the texts back to their start), so Send sends B nothing until a NIT is composed for
// B, and then only B's.
TEST_F(Mux2OutNitTest, TheNitTypedForOneNodeGoesOnlyToThatNode)
{
    page.CheckBox1->click();
    page.Edit313->setText(QStringLiteral("5"));
    // setText() does not emit textEdited, so the signal is raised by hand to make the text count
    // as typed.
    emit page.Edit313->textEdited(page.Edit313->text());
    answerNit(mux2NitTexts({"1", "5", "474", "6.875"}), 3);
    page.BitBtn10->click();
    ASSERT_EQ(page.ListView1->topLevelItemCount(), 1);

    FakeDevice b;
    b.reply(QByteArray("\x47\x04", 2), QByteArray("\x47\x04", 2));
    host.select(b);
    page.NodeSelected();
    EXPECT_EQ(page.ListView1->topLevelItemCount(), 0);
    EXPECT_EQ(page.Edit313->text(), QStringLiteral("1"));
    EXPECT_FALSE(page.CheckBox1->isChecked());
    EXPECT_FALSE(page.BitBtn88->isEnabled());
    page.BitBtn88->setEnabled(true); // were it offered: nothing of A's goes
    page.BitBtn88->click();
    EXPECT_EQ(b.requestCount(), 0u);
    EXPECT_TRUE(messages.lastText().contains(QLatin1String("Read the device first"))) << messages.lastText().toStdString();

    // Selecting B cleared the check box, so it is clicked again before a row can be added.
    page.CheckBox1->click();
    answerNit(mux2NitTexts({"2", "9", "482", "6.875"}), 3);
    page.BitBtn10->click();
    page.BitBtn88->click();
    ASSERT_EQ(b.requestCount(), 1u);
    EXPECT_EQ(b.lastRequest().mid(26, 2), QByteArray("\x00\x09", 2)); // B's own row
    EXPECT_EQ(device.requestCount(), 0u);
}

TEST_F(Mux2OutNitTest, ListFileRoundTripsAndOtherLengthsAreRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    chosenFile = dir.filePath(QStringLiteral("nit.bin"));
    page.CheckBox1->click();
    page.BitBtn86->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Data Null"));
    EXPECT_FALSE(QFile::exists(chosenFile));

    // Ids 12 and 3 are deliberately out of order, so sorting on save or load would fail the
    // comparison of rows.
    const std::vector<MuxNitRow> rows{mux2NitRow("12", {"1", "474", "6.875", "64QAM"}), mux2NitRow("3", {"1", "482", "6.875", "256QAM"})};
    page.SetNitRows(rows);
    page.BitBtn86->click();
    QFile saved(chosenFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray image = saved.readAll();
    saved.close();
    EXPECT_EQ(image.size(), 4107);

    page.BitBtn89->click();
    page.BitBtn87->click();
    EXPECT_EQ(page.NitRows(), rows);
    EXPECT_TRUE(page.BitBtn88->isEnabled());
    // Saved again after the read: the same bytes.
    chosenFile = dir.filePath(QStringLiteral("again.bin"));
    // Goes to a second file, so the first image stays available for comparison.
    page.BitBtn86->click();
    QFile again(chosenFile);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), image);

    QFile shortFile(dir.filePath(QStringLiteral("short.bin")));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write(QByteArray(200, 'd'));
    // Closing flushes the buffered bytes, so the page finds all 200 on disk.
    shortFile.close();
    chosenFile = shortFile.fileName();
    page.BitBtn87->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("File Error"));
    // A refused file also empties the list: the two rows loaded before are gone.
    EXPECT_EQ(page.ListView1->topLevelItemCount(), 0);
}

} // namespace
} // namespace orvik::test
