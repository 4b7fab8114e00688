/*
 * Checks the frame that reads, edits and writes a table of four-byte rows on a fake device. Get
 * replaces the list only after a whole, matching reply, the dialog behind Add and Modify changes
 * it on OK, and Set sends a block built from the rows shown. The list is thus the state the tests
 * compare, mainly through rows().
 */
#include "editors/programs/fm_spare_prg.h"
#include "editors/programs/fm_spare_prg_item.h"

#include "modal_helper.h"
#include "programs_fixture.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

using namespace orvik;
using namespace orvik::test;
using namespace orvik::test::programs;

namespace {

const QByteArray kGet = Bytes({0x47, 'C', 0x19, 0x00});

class SparePrgTest : public ProgramsDeviceTest
{
protected:
    // The exchange is bound before a test presses a button; Get and Set then use requests that
    // start with 0x47 'C' 0x19.
    SparePrgTest() { frame.bindTeletextMuxExchange(); }

    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < frame.lvTransparentTransmit->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = frame.lvTransparentTransmit->topLevelItem(i);
            out << QStringList{row->text(0), row->text(1), row->text(2), row->text(3)}.join(QLatin1Char(' '));
        }
        return out;
    }

    TfmSparePrg frame;
};

TEST_F(SparePrgTest, GetShowsTheRowsAndSetSendsTheWholeBlock)
{
    // The count takes four bytes, low byte first, and each row four more, so 2 announces the rows
    // 1 2 3 4 and 5 6 7 8.
    QByteArray reply = kGet + Bytes({2, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8});
    device.reply(kGet, reply);
    Press(frame.btnGetTransparentTransmitTable);
    EXPECT_EQ(device.lastRequest(), kGet);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("1 2 3 4"), QStringLiteral("5 6 7 8")}));

    device.echoWith(Bytes({0x47, 'C', 0x19, 0x01}), {});
    QSignalSpy written(&frame, &TfmSparePrg::written);
    Press(frame.btnSetTransparentTransmitTable);
    const QByteArray sent = device.lastRequest();
    // The size does not depend on the rows in use: 4 header bytes, 4 count bytes and 1024 row
    // bytes, the room of 256 rows.
    ASSERT_EQ(sent.size(), 1032);
    EXPECT_EQ(sent.left(16), Bytes({0x47, 'C', 0x19, 0x01, 2, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(sent.mid(16), QByteArray(1032 - 16, '\0'));
    ASSERT_EQ(written.count(), 1);
    EXPECT_TRUE(written[0][0].toBool());
}

TEST_F(SparePrgTest, AFailedOrShortGetLeavesTheList)
{
    device.reply(kGet, kGet + Bytes({1, 0, 0, 0, 9, 9, 9, 9}));
    Press(frame.btnGetTransparentTransmitTable);
    // The bad replies are a count of 2 with only one row, a third byte of 0x18 instead of 0x19,
    // and a count of 1 + 256 = 257 with no rows.
    for (const QByteArray &reply : {kGet + Bytes({2, 0, 0, 0, 1, 2, 3, 4}), Bytes({0x47, 'C', 0x18, 0x00, 0, 0, 0, 0}),
                                    kGet + Bytes({1, 1, 0, 0})}) {
        device.clearScript();
        device.reply(kGet, reply);
        Press(frame.btnGetTransparentTransmitTable);
        EXPECT_EQ(rows(), QStringList{QStringLiteral("9 9 9 9")}) << reply.toHex().constData();
    }
}

TEST_F(SparePrgTest, AddThroughTheDialogAndCancelChangesNothing)
{
    // The handler has to be set up before the press, because the press opens a modal dialog and
    // does not return until it closes.
    WhenModal<TfmSparePrgItem>([](TfmSparePrgItem *dialog) {
        EXPECT_EQ(dialog->edtSrcPort->text(), QStringLiteral("1"));
        dialog->edtBackupPrgSeq->setText(QStringLiteral("12"));
        Press(dialog->btnOk);
    });
    Press(frame.btnAdd);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("1 1 1 12")});

    WhenModal<TfmSparePrgItem>([](TfmSparePrgItem *dialog) {
        dialog->edtSrcPort->setText(QStringLiteral("7"));
        Press(dialog->btnCancel);
    });
    Press(frame.btnAdd);
    // Modify works on the selected row, so one is selected before the press.
    frame.lvTransparentTransmit->topLevelItem(0)->setSelected(true);
    WhenModal<TfmSparePrgItem>([](TfmSparePrgItem *dialog) { Press(dialog->btnCancel); });
    Press(frame.btnModify);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("1 1 1 12")});
    EXPECT_EQ(frame.BuildTable().rows.front(), (TSparePrgItem{1, 1, 1, 12}));
}

TEST_F(SparePrgTest, AValuePastAByteIsRefusedAndTheDialogStaysOpen)
{
    MessageBoxRecorder boxes;
    WhenModal<TfmSparePrgItem>([&boxes](TfmSparePrgItem *dialog) {
        // A field is one byte on the wire, so 300 lies past its limit of 255; the 44 entered
        // afterwards fits and lets the same dialog close.
        dialog->edtSrcPort->setText(QStringLiteral("300"));
        Press(dialog->btnOk);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(boxes.count(), 1);
        dialog->edtSrcPort->setText(QStringLiteral("44"));
        Press(dialog->btnOk);
    });
    Press(frame.btnAdd);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("44 1 1 1")});
}

TEST_F(SparePrgTest, DeleteWithoutSelectionDoesNothingAndClearEmpties)
{
    TSparePrgBlock block;
    block.rows = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    frame.ShowTable(block);
    Press(frame.btnDel);
    EXPECT_EQ(rows().size(), 2);
    frame.lvTransparentTransmit->topLevelItem(0)->setSelected(true);
    Press(frame.btnDel);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("5 6 7 8")});
    Press(frame.btnClear);
    EXPECT_TRUE(rows().isEmpty());
    // An empty table still encodes to the full 1028 bytes, a zero count followed by zeroed rows.
    EXPECT_EQ(frame.BuildTable().encode(), QByteArray(1028, '\0'));
}

} // namespace
