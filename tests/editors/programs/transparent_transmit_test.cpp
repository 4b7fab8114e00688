/*
 * Drives the PID pass-through list frames, their entry dialogs, the routing dialog and a small
 * three-field PID box through their own buttons and edits. The add and modify buttons of a list
 * reach a dialog through OnEditItem: the lambda hands the item to Execute, whose true or false
 * tells the list whether to take it. Execute and exec block while the dialog is open, so a test
 * sets up its WhenModal handler before the press or call that opens it. The handler then acts as
 * the user, and the checks after the call read what came back.
 */
#include "editors/programs/about_box5.h"
#include "editors/programs/transparent_transmit_dialogs.h"
#include "editors/programs/transparent_transmit_list.h"

#include "modal_helper.h"
#include "programs_fixture.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

using namespace orvik;
using namespace orvik::test;
using namespace orvik::test::programs;

namespace {

// The language is set before any widget is built, because several checks compare English captions
// such as "Delete All" and "PID Pass".
class TransparentTransmitTest : public ::testing::Test
{
protected:
    TransparentTransmitTest() { SetLanguage(kLanguageEnglish); }

    static QStringList rowTexts(const QTreeWidgetItem *row)
    {
        // One text per column, so comparing the result with a list also checks how many columns
        // the frame has: five for the ISDB list, three for the plain one.
        QStringList out;
        for (int i = 0; i < row->columnCount(); ++i)
            out << row->text(i);
        return out;
    }
};

TEST_F(TransparentTransmitTest, IsdbListAddsThroughTheDialogAndFormatsTheRow)
{
    TfmIsdbTransparentTransmit list;
    TfrmD89TransparentTransmitTpl dialog;
    // The dialog is captured by reference, so it has to outlive the presses on the list's buttons.
    list.OnEditItem = [&dialog](TTransparentTransmitItem &item) { return dialog.Execute(item); };
    WhenModal<TransparentTransmitEntryDialog>([](TransparentTransmitEntryDialog *d) {
        // A new row opens with these defaults already filled in; the other fields are typed below.
        EXPECT_EQ(d->edtOutLayer->text(), QStringLiteral("1"));
        EXPECT_EQ(d->edtOldPid->text(), QStringLiteral("0001"));
        d->edtInChId->setText(QStringLiteral("2"));
        d->edtOutLayer->setText(QStringLiteral("4"));
        d->edtOutChId->setCurrentIndex(1);
        // PID texts are read as hexadecimal without a prefix: "100" becomes 0x100 and is shown as
        // 0x0100.
        d->edtOldPid->setText(QStringLiteral("100"));
        d->edtNewPid->setText(QStringLiteral("200"));
        Press(d->btnOk);
    });
    Press(list.btnAdd);
    ASSERT_EQ(list.lvTransparentTransmit->topLevelItemCount(), 1);
    EXPECT_EQ(rowTexts(list.lvTransparentTransmit->topLevelItem(0)),
              (QStringList{QStringLiteral("0x0002"), QStringLiteral("B"), QStringLiteral("0x0004"),
                           QStringLiteral("0x0100"), QStringLiteral("0x0200")}));
    // The row and the item order their values differently: the item holds layer 4 before output 1,
    // while the row shows the output, as the letter B, before 0x0004.
    EXPECT_EQ(list.Items().front(), (TTransparentTransmitItem{2, 4, 1, 0x100, 0x200}));
}

TEST_F(TransparentTransmitTest, CancelLeavesTheListAndTheRowUnchanged)
{
    TfmTransparentTransmit list;
    TfrmTransparentTransmitTpl dialog;
    list.OnEditItem = [&dialog](TTransparentTransmitItem &item) { return dialog.Execute(item); };
    WhenModal<TransparentTransmitEntryDialog>([](TransparentTransmitEntryDialog *d) { Press(d->btnCancel); });
    Press(list.btnAdd);
    EXPECT_EQ(list.lvTransparentTransmit->topLevelItemCount(), 0);

    // Puts the row in directly, without a dialog, so the modify step has something to work on.
    list.AddItem({3, 0, 1, 0x20, 0x21});
    // Modify works on the selected row, so the selection has to come before the press.
    list.lvTransparentTransmit->topLevelItem(0)->setSelected(true);
    WhenModal<TransparentTransmitEntryDialog>([](TransparentTransmitEntryDialog *d) {
        // The edit is valid, 1FFF being the highest 13-bit PID, so it is Cancel that must keep it
        // out of the item.
        d->edtOldPid->setText(QStringLiteral("1FFF"));
        Press(d->btnCancel);
    });
    Press(list.btnModify);
    EXPECT_EQ(list.Items().front(), (TTransparentTransmitItem{3, 0, 1, 0x20, 0x21}));
    EXPECT_EQ(rowTexts(list.lvTransparentTransmit->topLevelItem(0)),
              (QStringList{QStringLiteral("0x0003"), QStringLiteral("0x0020"), QStringLiteral("0x0021")}));
}

TEST_F(TransparentTransmitTest, TheTwoOutputChoicesKeepDistinctValues)
{
    TfrmTransparentTransmitTpl dialog;
    TTransparentTransmitItem item{1, 0, 1, 0x10, 0x11};
    WhenModal<TransparentTransmitEntryDialog>([](TransparentTransmitEntryDialog *d) {
        // Output value 1 appears as the text "2". The value and the caption differ by one, and OK
        // without a change must write back 1, not 2.
        EXPECT_EQ(d->edtOutChId->currentText(), QStringLiteral("2"));
        Press(d->btnOk);
    });
    ASSERT_TRUE(dialog.Execute(item));
    EXPECT_EQ(item.outputChannel, 1);
    WhenModal<TransparentTransmitEntryDialog>([](TransparentTransmitEntryDialog *d) {
        // Row 0 must come back as 0, so the two choices do not collapse into one value.
        d->edtOutChId->setCurrentIndex(0);
        Press(d->btnOk);
    });
    ASSERT_TRUE(dialog.Execute(item));
    EXPECT_EQ(item.outputChannel, 0);
}

TEST_F(TransparentTransmitTest, NoOutputChoiceKeepsMinusOneAndUnknownOutputShowsNoRowAndGoesBackAsHeld)
{
    TfrmIsdbTransparentTransmitTpl dialog;
    // Leaves row 1 picked before opening. An item whose output is -1 does not move the combo, and
    // OK still returns -1 instead of the row on display.
    dialog.edtOutChId->setCurrentIndex(1);
    TTransparentTransmitItem none{1, 1, -1, 0x10, 0x11};
    WhenModal<TransparentTransmitEntryDialog>([](TransparentTransmitEntryDialog *d) {
        EXPECT_EQ(d->edtOutChId->currentIndex(), 1);
        Press(d->btnOk);
    });
    ASSERT_TRUE(dialog.Execute(none));
    EXPECT_EQ(none.outputChannel, -1);

    // The output the row holds, the row picked (-1 none), the row shown on opening, the output on OK.
    const struct {
        std::int32_t held;
        int pick;
        int shown;
        std::int32_t written;
    } cases[] = {{1, -1, 1, 1}, {1, 0, 1, 0}, {5, -1, -1, 5}, {5, 1, -1, 1}};
    for (const auto &c : cases) {
        TTransparentTransmitItem item{1, 1, c.held, 0x10, 0x11};
        // Neither a row nor the combo's own -1, so a handler that did not run fails the check on
        // the shown row.
        int shown = -2;
        WhenModal<TransparentTransmitEntryDialog>([&](TransparentTransmitEntryDialog *d) {
            shown = d->edtOutChId->currentIndex();
            if (c.pick >= 0)
                d->edtOutChId->setCurrentIndex(c.pick);
            Press(d->btnOk);
        });
        ASSERT_TRUE(dialog.Execute(item));
        EXPECT_EQ(shown, c.shown) << c.held << " " << c.pick;
        EXPECT_EQ(item.outputChannel, c.written) << c.held << " " << c.pick;
    }
}

TEST_F(TransparentTransmitTest, ValuesPastTheirFieldAreRefusedBeforeAnythingChanges)
{
    TfrmTransparentTransmitTplIncludeInputport dialog;
    TTransparentTransmitItem item{1, 7, -1, 0x10, 0x11};
    MessageBoxRecorder boxes;
    WhenModal<TransparentTransmitEntryDialog>([&boxes](TransparentTransmitEntryDialog *d) {
        d->edtInChId->setText(QStringLiteral("300"));
        Press(d->btnOk);
        // Mends the first field so that the second refusal can come from the PID alone: 0x2000 is
        // one past the 13-bit limit 0x1FFF.
        d->edtInChId->setText(QStringLiteral("3"));
        d->edtNewPid->setText(QStringLiteral("2000"));
        Press(d->btnOk);
        // Both refusals leave the dialog open, which is why it takes Cancel to end it.
        EXPECT_EQ(boxes.count(), 2);
        Press(d->btnCancel);
    });
    EXPECT_FALSE(dialog.Execute(item));
    // The 3 typed into the input field was acceptable by itself, yet it must not reach the item
    // either.
    EXPECT_EQ(item, (TTransparentTransmitItem{1, 7, -1, 0x10, 0x11}));
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("300")));
    EXPECT_TRUE(boxes.texts()[1].contains(QStringLiteral("0x2000")));
}

TEST_F(TransparentTransmitTest, RoutingDialogOffersABAndBoth)
{
    TfrmTransparentTransmit dialog;
    dialog.InitTexts();
    ASSERT_EQ(dialog.edtOutChId->count(), 3);
    // The third choice carries the data value 3, not its row index 2, so code reading the routing
    // must use the item data.
    EXPECT_EQ(dialog.edtOutChId->itemData(2).toInt(), 3);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("PID Pass"));
}

TEST_F(TransparentTransmitTest, ClearAndDeleteReleaseTheRows)
{
    TfmTransparentTransmit list;
    list.AddItem({1, 0, 1, 1, 2});
    list.AddItem({2, 0, 1, 3, 4});
    // With no row selected, delete removes nothing and both items stay.
    Press(list.btnDel);
    EXPECT_EQ(list.Items().size(), 2);
    list.lvTransparentTransmit->topLevelItem(1)->setSelected(true);
    Press(list.btnDel);
    EXPECT_EQ(list.Items(), QList<TTransparentTransmitItem>{(TTransparentTransmitItem{1, 0, 1, 1, 2})});
    Press(list.btnClear);
    EXPECT_TRUE(list.Items().isEmpty());
    EXPECT_EQ(list.btnClear->text(), QStringLiteral("Delete All"));
}

TEST_F(TransparentTransmitTest, AboutBox5PadsThePidsAndRefusesEmptyOrOutOfRangeInput)
{
    TAboutBox5 box;
    MessageBoxRecorder boxes;
    WhenModal<TAboutBox5>([&boxes](TAboutBox5 *d) {
        // The fields are still empty here, so the press brings up the request for input.
        Press(d->BitBtn1);
        EXPECT_EQ(boxes.lastText(), QStringLiteral("Please Input Parameters"));
        // Unfit characters are dropped while typing: of "93" the 3 stays, and "abcg" loses its g.
        // The closing checks rely on this.
        TypeInto(d->Edit1, QStringLiteral("93"));
        TypeInto(d->Edit2, QStringLiteral("abcg"));
        TypeInto(d->Edit3, QStringLiteral("2000"));
        Press(d->BitBtn1);
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("0x2000")));
        // A refused value stays as typed, unpadded, so the user can correct it.
        EXPECT_EQ(d->Edit3->text(), QStringLiteral("2000"));
        TypeInto(d->Edit3, QStringLiteral("1FFF"));
        Press(d->BitBtn1);
    });
    EXPECT_EQ(box.exec(), 1);
    EXPECT_FALSE(box.BitBtn1->isEnabled());
    EXPECT_EQ(box.Edit1->text(), QStringLiteral("3"));
    // Accepting pads a PID to four digits and keeps the letter case: "abc" becomes "0abc".
    EXPECT_EQ(box.Edit2->text(), QStringLiteral("0abc"));
    EXPECT_EQ(box.Edit3->text(), QStringLiteral("1FFF"));
}

} // namespace
