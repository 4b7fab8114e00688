/*
 * Runs the program order frame against a fake device and checks the rows shown, the datagrams sent
 * and what a failed or cancelled exchange leaves behind. A read fills the list, an edit changes
 * the new number of the current row, and Set encodes the rows into a request, so a Set needs a
 * read before it. The frame talks through its own exchange or, after useDeviceType, through one
 * with a different reply layout. One further test covers a small box that edits the value of its
 * selected row.
 */
#include "editors/programs/fm_program_order.h"
#include "editors/programs/about_box13.h"

#include "modal_helper.h"
#include "programs_fixture.h"
#include "support/exchange_failure_recorder.h"
#include "support/job_cancel.h"
#include "support/write_job_cancel.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <optional>

using namespace orvik;
using namespace orvik::test;
using namespace orvik::test::programs;

namespace {

// The fourth byte is the sub-command: 0x00 reads, 0x01 writes and 0x02 parses.
const QByteArray kGetRequest = Bytes({0x47, 'D', 0x0A, 0x00});
// After the four header bytes comes the row count, here 2, then six bytes a row: two single bytes,
// the program number and the new number. The numbers are BCD with the low byte first, so 0x10 0x00
// reads as 10 and 0x34 0x12 as 1234.
const QByteArray kGetReply =
    Bytes({0x47, 0x44, 0x0A, 0x00, 0x02, 0x01, 0x01, 0x10, 0x00, 0x10, 0x00, 0x02, 0x02, 0x20, 0x00, 0x20, 0x00});

class ProgramOrderTest : public ProgramsDeviceTest
{
protected:
    // Clicks and typed keys need a shown window with focus, so the frame is made active before a
    // test body starts. EXPECT is used because gtest's fatal assertions cannot stand in a
    // constructor.
    ProgramOrderTest()
    {
        frame.SetDeviceIp(device.ip());
        frame.show();
        frame.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
    }

    // The columns do not follow the wire order: they hold the program number, the row's first
    // single byte, the new number and the row's second single byte.
    QStringList row(int i) const
    {
        const QTreeWidgetItem *item = frame.lvProgram->topLevelItem(i);
        return {item->text(0), item->text(1), item->text(2), item->text(3)};
    }

    TfmProgram_order frame;
};

TEST_F(ProgramOrderTest, GetListsTheRowsAndSetSendsTheTypedNewNumber)
{
    device.reply(kGetRequest, kGetReply);
    Press(frame.btnGet);
    EXPECT_EQ(device.lastRequest(), kGetRequest);
    ASSERT_EQ(frame.lvProgram->topLevelItemCount(), 2);
    EXPECT_EQ(row(0), (QStringList{QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("1")}));
    EXPECT_EQ(row(1), (QStringList{QStringLiteral("20"), QStringLiteral("2"), QStringLiteral("20"), QStringLiteral("2")}));

    // Clicking a row fills the edits without changing the row.
    QTreeWidgetItem *second = frame.lvProgram->topLevelItem(1);
    frame.lvProgram->setCurrentItem(second);
    // The click has to land on the row itself, so its position comes from the item's rectangle in
    // viewport coordinates.
    QTest::mouseClick(frame.lvProgram->viewport(), Qt::LeftButton, {},
                      frame.lvProgram->visualItemRect(second).center());
    EXPECT_EQ(frame.edtNewPrgNum->text(), QStringLiteral("20"));
    EXPECT_EQ(row(1)[2], QStringLiteral("20"));

    // The typed text reaches column 2 of the current row at once, without a button press.
    TypeInto(frame.edtNewPrgNum, QStringLiteral("35"));
    EXPECT_EQ(row(1)[2], QStringLiteral("35"));

    device.clearRequests();
    Press(frame.btnSet);
    ASSERT_TRUE(device.waitForRequests(1));
    // Only the last number differs from the reply: 35 goes out as 0x35 0x00. Comparing hex text
    // keeps a mismatch readable.
    EXPECT_EQ(device.lastRequest().toHex(' '),
              Bytes({0x47, 0x44, 0x0A, 0x01, 0x02, 0x01, 0x01, 0x10, 0x00, 0x10, 0x00, 0x02, 0x02, 0x20, 0x00, 0x35, 0x00})
                  .toHex(' '));
}

TEST_F(ProgramOrderTest, ParseUsesItsOwnSubCommand)
{
    device.reply(Bytes({0x47, 'D', 0x0A, 0x02}), Bytes({0x47, 0x44, 0x0A, 0x02, 0x01, 0x00, 0x03, 0x34, 0x12, 0x34, 0x12}));
    Press(frame.btnParse);
    ASSERT_EQ(frame.lvProgram->topLevelItemCount(), 1);
    // The bytes 00 03 fill columns 1 and 3, and the number sent twice fills columns 0 and 2.
    EXPECT_EQ(row(0), (QStringList{QStringLiteral("1234"), QStringLiteral("0"), QStringLiteral("1234"), QStringLiteral("3")}));
}

TEST_F(ProgramOrderTest, AFailedOrShortReadLeavesTheRowsAndSetWithoutRowsSendsNothing)
{
    Press(frame.btnSet);
    device.reply(kGetRequest, kGetReply);
    Press(frame.btnGet);
    EXPECT_EQ(device.requestCount(), 1u); // the Set before any read sent nothing

    // Three bad replies: twelve bytes that end inside the second of two promised rows, a third
    // byte of 0x0B instead of 0x0A, and a count of 33 with no row behind it.
    for (const QByteArray &reply : {kGetReply.left(12), Bytes({0x47, 0x44, 0x0B, 0x00, 0x00}),
                                    Bytes({0x47, 0x44, 0x0A, 0x00, 0x21})}) {
        device.clearScript();
        device.reply(kGetRequest, reply);
        Press(frame.btnGet);
        ASSERT_EQ(frame.lvProgram->topLevelItemCount(), 2) << reply.toHex().constData();
        EXPECT_EQ(row(1)[0], QStringLiteral("20"));
    }
}

TEST_F(ProgramOrderTest, ARowTextPastItsFieldIsRefusedAndNothingIsSent)
{
    device.reply(kGetRequest, kGetReply);
    Press(frame.btnGet);
    // The text is put into the item directly, past the edit field, so Set itself has to check it.
    // Two BCD bytes hold four digits, up to 9999, and 10000 does not fit.
    frame.lvProgram->topLevelItem(0)->setText(2, QStringLiteral("10000"));
    MessageBoxRecorder boxes;
    device.clearRequests();
    Press(frame.btnSet);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("New Program Number")));
    // Gives a datagram still on its way time to arrive, so that the zero below means none was
    // sent.
    QTest::qWait(50);
    EXPECT_EQ(device.requestCount(), 0u);
}

TEST_F(ProgramOrderTest, DeviceTypeBindingUsesTheProgramOrderFunctions)
{
    frame.useDeviceType(0x4E);
    // The device-type functions read with the parse sub-command for Get as well.
    QByteArray reply = Bytes({0x47, 0x4E, 0x0A, 0x02, 0x00, 0x01, 0x05, 0x06, 0x01, 0x00, 0x02, 0x00});
    // This reply has one more byte before the count than the frame's own layout: 00, then the
    // count 1, then the row 05 06 01 00 02 00.
    device.reply(Bytes({0x47, 0x4E, 0x0A, 0x02}), reply);
    Press(frame.btnGet);
    ASSERT_EQ(frame.lvProgram->topLevelItemCount(), 1);
    EXPECT_EQ(row(0), (QStringList{QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("6")}));
    device.echoWith(Bytes({0x47, 0x4E, 0x0A}), {});
    QSignalSpy sent(&frame, &TfmProgram_order::sent);
    Press(frame.btnSet);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_TRUE(sent[0][0].toBool());
    const QByteArray request = device.lastRequest();
    // The size does not follow the single row: after three header bytes come the sub-command, the
    // count and 192 bytes, the room of 32 rows of six. The count follows the sub-command directly,
    // without the extra byte of the reply.
    EXPECT_EQ(request.size(), 3 + 194);
    EXPECT_EQ(request.left(11), Bytes({0x47, 0x4E, 0x0A, 0x01, 0x01, 0x05, 0x06, 0x01, 0x00, 0x02, 0x00}));
}

// A panel binds the frame to its own address and port: Get and Set go there, not to the node
// selected in the device tree, with the frame's own exchange and with the device-type functions.
TEST_F(ProgramOrderTest, ABoundFrameSendsToItsOwnAddressAndPort)
{
    FakeDevice panelDevice;
    // The binding takes over from the address the fixture set. Its functions refer to a device
    // local to this test, so they can be called only until the body ends.
    frame.bindAddress({[&] { return panelDevice.ip(); }, [&] { return int(panelDevice.port()); }});
    panelDevice.reply(kGetRequest, kGetReply);
    Press(frame.btnGet);
    EXPECT_EQ(frame.lvProgram->topLevelItemCount(), 2);
    Press(frame.btnSet);
    ASSERT_TRUE(panelDevice.waitForRequests(2));
    EXPECT_EQ(panelDevice.lastRequest().left(3), Bytes({0x47, 'D', 0x0A}));

    frame.useDeviceType(0x4E);
    // The prefix stops before the sub-command, so one script covers both the Get and the Set.
    panelDevice.echoWith(Bytes({0x47, 0x4E, 0x0A}), {});
    Press(frame.btnGet);
    Press(frame.btnSet);
    EXPECT_EQ(panelDevice.lastRequest().left(4), Bytes({0x47, 0x4E, 0x0A, 0x01}));
    EXPECT_EQ(device.requestCount(), 0u);
}

TEST(AboutBox13, ModifyCopiesTheEditsIntoTheSelectedRowOnly)
{
    SetLanguage(kLanguageEnglish);
    TAboutBox13 box;
    box.addRow(QStringLiteral("PMT PID"), QString(), QStringLiteral("0100"));
    box.addRow(QStringLiteral("PcrPid"), QString(), QStringLiteral("0101"));
    Press(box.BitBtn3); // nothing selected: nothing changes
    box.show();
    QTreeWidgetItem *second = box.lvPrgInfo->topLevelItem(1);
    box.lvPrgInfo->setCurrentItem(second);
    // The click copies column 2 into the edit and column 0 into the label; the button later writes
    // the edit back to column 2.
    QTest::mouseClick(box.lvPrgInfo->viewport(), Qt::LeftButton, {}, box.lvPrgInfo->visualItemRect(second).center());
    EXPECT_EQ(box.edtValue->text(), QStringLiteral("0101"));
    EXPECT_EQ(box.lblDesc->text(), QStringLiteral("PcrPid"));
    box.edtValue->setText(QStringLiteral("0200"));
    Press(box.BitBtn3);
    EXPECT_EQ(second->text(2), QStringLiteral("0200"));
    EXPECT_EQ(box.lvPrgInfo->topLevelItem(0)->text(2), QStringLiteral("0100"));
    EXPECT_EQ(box.BitBtn1->text(), QStringLiteral("Confirm"));
}

} // namespace

namespace {

// Parse, Get and Set of a unit gone silent are device jobs, with the frame's own exchange and with
// a device type's: the progress form comes up, Cancel ends the job, nothing more goes, the Cancel is
// told once, and the rows and the order kept stay those read before.
TEST_F(ProgramOrderTest, ParseGetAndSetOfASilentUnitAreJobsThatCancelEnds)
{
    struct Case {
        const char *name;
        std::optional<std::uint8_t> type; // the device type's exchange, else the frame's own
        QByteArray silent;                // the request the unit holds when Cancel is pressed
        QString caption;
        QString told;
        // A pointer to member, because each case builds its own frame and the button is looked up
        // in that one.
        QPushButton *TfmProgram_order::*button;
    };
    // Type Parse and type Get send the same four bytes, so their captions tell the jobs apart. A
    // cancelled Set has its own text because the request may already have reached the unit.
    const Case cases[] = {
        {"own Parse", std::nullopt, Bytes({0x47, 'D', 0x0A, 0x02}), QStringLiteral("Reading the program order"),
         ReadJobCancelText(), &TfmProgram_order::btnParse},
        {"type Parse", 0x4E, Bytes({0x47, 0x4E, 0x0A, 0x02}), QStringLiteral("Parsing the program order"),
         ReadJobCancelText(), &TfmProgram_order::btnParse},
        {"type Get", 0x4E, Bytes({0x47, 0x4E, 0x0A, 0x02}), QStringLiteral("Reading the program order"),
         ReadJobCancelText(), &TfmProgram_order::btnGet},
        {"type Set", 0x4E, Bytes({0x47, 0x4E, 0x0A, 0x01}), QStringLiteral("Writing the program order"),
         QStringLiteral("cancelled; the unit may hold the new program order"), &TfmProgram_order::btnSet},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh frame for each case keeps the rows, the kept block and the chosen exchange of
        // one case out of the next.
        TfmProgram_order order;
        order.SetDeviceIp(device.ip());
        order.show();
        if (c.type)
            order.useDeviceType(*c.type);
        // The order read whole once: one program.
        device.clearScript();
        const QByteArray readRequest = c.type ? Bytes({0x47, 0x4E, 0x0A, 0x02}) : kGetRequest;
        device.reply(readRequest, c.type ? Bytes({0x47, 0x4E, 0x0A, 0x02, 0x00, 0x01, 0x05, 0x06, 0x01, 0x00, 0x02, 0x00})
                                         : kGetReply);
        Press(order.btnGet);
        ASSERT_GT(order.lvProgram->topLevelItemCount(), 0);
        const int rows = order.lvProgram->topLevelItemCount();
        const QString first = order.lvProgram->topLevelItem(0)->text(0);
        const std::optional<TProgramOrderBlock> kept = order.LastBlock();

        // The earlier reply has to go before the job starts, or the unit would answer and leave
        // nothing to cancel. Clearing the requests makes the counts below start with the job.
        device.clearScript();
        device.clearRequests();
        const HeldAnswer held(device, c.silent, {});
        QSignalSpy read(&order, &TfmProgram_order::read);
        QSignalSpy sent(&order, &TfmProgram_order::sent);
        ExchangeFailureRecorder told;
        const JobCancelled cancel = PressAndCancelTheJob(
            device, [&] { QTest::mouseClick(order.*c.button, Qt::LeftButton); }, c.caption,
            [&] { return held.holding(); });
        // The form here shows no unit of its own: the row names no address (a panel's names its unit).
        ASSERT_TRUE(cancel.formUp);
        // Waits for one request more than had been sent at the Cancel; running into the timeout is
        // the passing result.
        EXPECT_FALSE(device.waitForRequests(cancel.sentAtCancel + 1, 300)) << "nothing more after the Cancel";
        ASSERT_EQ(told.rows.size(), 1u);
        EXPECT_EQ(told.rows[0].kind, ExchangeFailureKind::Cancelled);
        EXPECT_EQ(told.rows[0].detail, c.told);
        EXPECT_EQ(device.requestCount(), 1u);
        EXPECT_TRUE(device.lastRequest().startsWith(c.silent));
        // Neither count can be negative, so a sum of 0 means that both signals stayed silent.
        EXPECT_EQ(read.count() + sent.count(), 0) << "nothing of the job is taken";
        EXPECT_EQ(order.lvProgram->topLevelItemCount(), rows);
        EXPECT_EQ(order.lvProgram->topLevelItem(0)->text(0), first);
        ASSERT_TRUE(order.LastBlock().has_value());
        // Comparing the encoded blocks also catches a change that the row count and the first cell
        // would not show.
        EXPECT_EQ(order.LastBlock()->encode(), kept->encode());
    }
}

} // namespace
