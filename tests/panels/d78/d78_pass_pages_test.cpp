/*
 * Checks the two pass pages of the D78 panel by pressing their buttons against a scripted unit.
 * The PID pass page moves one table per input channel, read with 0x4B and written with 0x4A; the
 * ISDB page moves one entry per datagram under 0x58, where the next byte tells a read from a
 * write. On both, Set sends only after a complete Get, so tests that expect a write read a table
 * first. Edit dialogs are replaced by a callback or answered by a handler set up before the click.
 * Requests, reports and boxes add up until cleared.
 */
#include "editors/programs/modal_helper.h"
#include "editors/programs/transparent_transmit_dialogs.h"
#include "editors/programs/transparent_transmit_list.h"
#include "panels/d78/d78_decoder_panel.h"
#include "panels/d78/d78_pass_pages.h"
#include "panels/d78/d78_test_device.h"
#include "toolbox/widgets/device_job.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::D78Device;
using orvik::test::FakeDatagram;

namespace {

// Collects a row as it is displayed, so a test can compare all its columns at once with a text
// split at the bars.
QStringList D78PassRowTexts(QTreeWidget *list, int row)
{
    QStringList out;
    for (int c = 0; c < list->columnCount(); ++c)
        out << list->topLevelItem(row)->text(c);
    return out;
}

// A 0x4B reply of the channel with the entries' wire bytes (output, PIDs big-endian).
QByteArray D78PassTable(int channel, int count, const QByteArray &wire)
{
    // The count is given apart from the entries, so a reply can claim 200 and carry one. An entry
    // takes five bytes: 01 0100 1fff is output 1, old PID 0x0100 and new PID 0x1FFF.
    return D78Device::Cmd(0x4B) + char(channel) + char(count) + wire;
}

class D78PidPass : public orvik::test::D78PanelFixture
{
protected:
    TfmD78PidPass &page() const { return *panel.pidPass; }
    QTreeWidget *list() const { return page().lvTransparentTransmit; }
    void click(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
};

TEST_F(D78PidPass, GetReadsTheThreeChannelsIntoRows)
{
    // The output byte works as a set of bits: 1 shows as A, 2 as B and 3 as A,B. Channel 2 answers
    // with a count of 0, which adds no row and is not an error.
    device.reply(D78Device::Cmd(0x4B) + char(1), D78PassTable(1, 2, QByteArray::fromHex("0101001fff" "0300210022")));
    device.reply(D78Device::Cmd(0x4B) + char(2), D78PassTable(2, 0, {}));
    device.reply(D78Device::Cmd(0x4B) + char(3), D78PassTable(3, 1, QByteArray::fromHex("0200400041")));
    click(page().btnGetTransparentTransmitTable);
    EXPECT_EQ(device.requests(), (std::vector<QByteArray>{D78Device::Cmd(0x4B) + char(1), D78Device::Cmd(0x4B) + char(2),
                                                           D78Device::Cmd(0x4B) + char(3)}));
    ASSERT_EQ(list()->topLevelItemCount(), 3);
    EXPECT_EQ(D78PassRowTexts(list(), 0), (QStringLiteral("0x0001|A|0x0100|0x1FFF").split(u'|')));
    EXPECT_EQ(D78PassRowTexts(list(), 1), (QStringLiteral("0x0001|A,B|0x0021|0x0022").split(u'|')));
    EXPECT_EQ(D78PassRowTexts(list(), 2), (QStringLiteral("0x0003|B|0x0040|0x0041").split(u'|')));
    EXPECT_TRUE(reports.rows.isEmpty());

    // A count past the reply lists what came and says so; a silent channel leaves the list.
    device.reply(D78Device::Cmd(0x4B) + char(2), D78PassTable(2, 200, QByteArray::fromHex("0100500051")));
    click(page().btnGetTransparentTransmitTable);
    EXPECT_EQ(list()->topLevelItemCount(), 4);
    EXPECT_EQ(reports.rows.size(), 1);
    // Channels 1 and 2 still answer before channel 3 stays silent, so the rows must not be
    // replaced until all three have come in.
    device.silence(D78Device::Cmd(0x4B) + char(3));
    click(page().btnGetTransparentTransmitTable);
    EXPECT_EQ(list()->topLevelItemCount(), 4);
    ASSERT_EQ(reports.rows.size(), 2); // one row a press
    EXPECT_TRUE(reports.rows[1].contains(QStringLiteral("input channel 3 did not answer"))) << reports.rows[1].toStdString();
}

TEST_F(D78PidPass, SetSendsEachChannelAndSkipsOtherChannels)
{
    // Not read from the bound unit: Set says so and sends nothing.
    click(page().btnSetTransparentTransmitTable);
    EXPECT_TRUE(device.requests().empty());
    EXPECT_EQ(boxes.count(), 1);
    // Three empty tables still count as a complete read, which is what lets Set send.
    for (int channel = 1; channel <= 3; ++channel)
        device.reply(D78Device::Cmd(0x4B) + char(channel), D78PassTable(channel, 0, {}));
    click(page().btnGetTransparentTransmitTable);
    device.clearRequests();
    click(page().btnSetTransparentTransmitTable);
    EXPECT_EQ(device.waitForRequests(3), true);
    // A channel without rows is written too, with a count of 0. The length 2 has to be given
    // because the zero byte would otherwise end the string.
    EXPECT_EQ(device.requests(), (std::vector<QByteArray>{D78Device::Cmd(0x4A) + QByteArray("\x01\x00", 2),
                                                           D78Device::Cmd(0x4A) + QByteArray("\x02\x00", 2),
                                                           D78Device::Cmd(0x4A) + QByteArray("\x03\x00", 2)}));
    device.clearRequests();
    // The fields are input channel, output, old PID and new PID. The channel 4 row lies between
    // the two of channel 2, so the write has to gather its rows by channel and not by
    // neighbourhood.
    std::vector<PidPassEntry> queue = {{2, 1, 0x100, 0x1FFF}, {4, 1, 0x200, 0x201}, {2, 3, 0x21, 0x22}};
    // Hands out one queued entry per Add in place of the dialog. The queue must hold at least as
    // many entries as there are presses, since front() on an empty vector is undefined.
    page().setEditEntry([&](const PidPassEntry *) {
        PidPassEntry e = queue.front();
        queue.erase(queue.begin());
        return std::optional<PidPassEntry>(e);
    });
    for (int i = 0; i < 3; ++i)
        click(page().btnAdd);
    EXPECT_EQ(list()->topLevelItemCount(), 3); // the channel-4 row stays in the list
    click(page().btnSetTransparentTransmitTable);
    ASSERT_TRUE(device.waitForRequests(3));
    // The rows of channel 2 share one datagram: channel 02, count 02, then the entries in list
    // order.
    EXPECT_EQ(device.requests()[1],
              D78Device::Cmd(0x4A) + QByteArray::fromHex("0202" "0101001fff" "0300210022"));
    EXPECT_EQ(device.requests()[0], D78Device::Cmd(0x4A) + QByteArray("\x01\x00", 2));
}

TEST_F(D78PidPass, TheEntryDialogTakesChannelsOneToThreeAndPidsToTheLimit)
{
    // The handler has to be set up before Add is clicked: the click opens a modal dialog and
    // returns only once that dialog has closed.
    orvik::test::programs::WhenModal<TfrmTransparentTransmit>([this](TfrmTransparentTransmit *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Add"));
        EXPECT_EQ(d->edtInChId->text(), QStringLiteral("1"));
        EXPECT_FALSE(d->edtOutChId->isEnabled());
        EXPECT_EQ(d->lblInputRange->text(), QStringLiteral("1..3"));
        // PIDs are typed as hexadecimal digits, so 1FF means 0x01FF and 2000 is one past the
        // largest PID, 0x1FFF. That wrong PID is already there while the channels are tried, yet
        // each OK brings a single box.
        d->edtOldPid->setText(QStringLiteral("1FF"));
        d->edtNewPid->setText(QStringLiteral("2000"));
        // 4 and 0 lie just outside the two ends of the range 1..3.
        for (const char *channel : {"4", "0"}) {
            d->edtInChId->setText(QString::fromLatin1(channel));
            d->btnOk->click();
        }
        d->edtInChId->setText(QStringLiteral("3"));
        d->btnOk->click(); // the output PID is past 0x1FFF
        // Two boxes are for the channels and one for the PID. The dialog stays open after a
        // refusal, so the input can be corrected in place.
        EXPECT_EQ(boxes.count(), 3);
        EXPECT_TRUE(d->isVisible());
        d->edtNewPid->setText(QStringLiteral("1FFF"));
        d->btnOk->click();
    });
    click(page().btnAdd);
    ASSERT_EQ(list()->topLevelItemCount(), 1);
    EXPECT_EQ(D78PassRowTexts(list(), 0), (QStringLiteral("0x0003|A|0x01FF|0x1FFF").split(u'|')));

    list()->setCurrentItem(list()->topLevelItem(0));
    orvik::test::programs::WhenModal<TfrmTransparentTransmit>([](TfrmTransparentTransmit *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Modify"));
        EXPECT_EQ(d->edtInChId->text(), QStringLiteral("3"));
        EXPECT_EQ(d->edtOldPid->text(), QStringLiteral("01FF"));
        // The 0x prefix is accepted as well as bare digits. The new PID is not touched and must
        // come through the Modify unchanged.
        d->edtOldPid->setText(QStringLiteral("0x30"));
        d->btnOk->click();
    });
    click(page().btnModify_TT_Table);
    EXPECT_EQ(D78PassRowTexts(list(), 0), (QStringLiteral("0x0003|A|0x0030|0x1FFF").split(u'|')));
    // Add and Modify work on the list alone; nothing reaches the unit without a Get or a Set.
    EXPECT_EQ(device.requestCount(), 0u);
}

// A Modify shows a row's output as the item carrying it; an output no item carries (as the unit gave
// it) shows no item and goes back as read, never as the first item's.
TEST_F(D78PidPass, AModifyKeepsTheOutputReadWhenNoItemCarriesIt)
{
    struct Case {
        const char *name;
        char output;
        int shown; // the dialog's output item
    };
    // No item carries output 7, so the dialog must show index -1. Output 2 is B, the second item,
    // at index 1, which shows that a known output is still matched to its own item.
    for (const Case &c : {Case{"an output no item carries", '\x07', -1}, Case{"output B", '\x02', 1}}) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        // The output byte goes in front of the four PID bytes, which makes a five-byte entry such
        // as 07 0100 1fff.
        device.reply(D78Device::Cmd(0x4B) + char(1), D78PassTable(1, 1, c.output + QByteArray::fromHex("01001fff")));
        for (int channel = 2; channel <= 3; ++channel)
            device.reply(D78Device::Cmd(0x4B) + char(channel), D78PassTable(channel, 0, {}));
        click(page().btnGetTransparentTransmitTable);
        ASSERT_EQ(list()->topLevelItemCount(), 1);

        list()->setCurrentItem(list()->topLevelItem(0));
        orvik::test::programs::WhenModal<TfrmTransparentTransmit>([&c](TfrmTransparentTransmit *d) {
            EXPECT_EQ(d->edtOutChId->currentIndex(), c.shown);
            // Changing the old PID makes this a real edit, so the row written later shows both the
            // new PID and the output that was left alone.
            d->edtOldPid->setText(QStringLiteral("0x30"));
            d->btnOk->click();
        });
        click(page().btnModify_TT_Table);
        device.clearRequests();
        click(page().btnSetTransparentTransmitTable);
        ASSERT_TRUE(device.waitForRequests(3));
        // In the first case the whole write for channel 1 is 01 01 07 0030 1fff: channel, count,
        // output as read, then the edited PID and the untouched one.
        EXPECT_EQ(device.requests()[0], D78Device::Cmd(0x4A) + QByteArray("\x01\x01", 2) + c.output
                                            + QByteArray::fromHex("00301fff"));
    }
}

TEST_F(D78PidPass, AChannelTakesSixtyFourRows)
{
    // Every press adds the same entry, so duplicates are allowed and only the number of rows in
    // channel 1 can bring the refusal, at the 65th.
    page().setEditEntry([](const PidPassEntry *) { return std::optional<PidPassEntry>(PidPassEntry{1, 1, 5, 6}); });
    for (int i = 0; i < 64; ++i)
        click(page().btnAdd);
    EXPECT_EQ(boxes.count(), 0);
    click(page().btnAdd);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(list()->topLevelItemCount(), 64);
}

// ---- Transparent page ---------------------------------------------------------------------------

QByteArray D78IsdbPassGet(quint32 index)
{
    // A read is the command, a zero byte and the entry index in four bytes, lowest first: index 1
    // becomes 01000000. The cast to char keeps just the low eight bits of each shifted value.
    QByteArray r = D78Device::Cmd(0x58) + char(0);
    for (int i = 0; i < 4; ++i)
        r += char(index >> (8 * i));
    return r;
}

class D78IsdbPass : public orvik::test::D78PanelFixture
{
protected:
    void SetUp() override
    {
        // An override replaces the base set-up unless it calls it, so the call comes first. A
        // silent unit costs the whole time-out; 300 ms keeps those tests short and still leaves
        // room for the replies delayed by 40 ms in the last test.
        D78PanelFixture::SetUp();
        page().setTimeoutMs(300);
    }
    TfmD78IsdbPass &page() const { return *panel.isdbPass; }
    TfmIsdbTransparentTransmit &frame() const { return *page().fmIsdbTransparentTransmit1; }
    QTreeWidget *list() const { return frame().lvTransparentTransmit; }
    void click(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Entries served for 0x58 reads; an 8-byte reply past them.
    void serve(const std::vector<QByteArray> &wires)
    {
        // The zero byte in the prefix limits this script to reads; a write carries 1 there and is
        // not answered by it. The handler keeps its own copy of the entries, since the caller's
        // temporary list is gone when a request comes.
        device.onPrefix(D78Device::Cmd(0x58) + char(0), [wires](const QByteArray &r) {
            // The highest byte is widened to quint32 before the shift by 24, so a value from 0x80
            // up does not run into the sign bit of an int.
            const quint32 index = quint8(r[4]) | quint8(r[5]) << 8 | quint8(r[6]) << 16 | quint32(quint8(r[7])) << 24;
            // An entry makes the reply 16 bytes long. The bare 8-byte header is what the page
            // takes as the end of the list.
            return std::vector<FakeDatagram>{{index < wires.size() ? r.left(8) + wires[index] : r.left(8)}};
        });
    }
};

TEST_F(D78IsdbPass, GetReadsEntriesUntilAReplyWithoutOne)
{
    // Input and output are stored one lower than shown, and the PIDs are little-endian. So 02 01
    // 05 00 0001 0002 reads as input 3, output 2, layer 5, PIDs 0x0100 and 0x0200.
    serve({QByteArray::fromHex("0201050000010002"), QByteArray::fromHex("0b000000ff1f3412")});
    click(frame().btnGetTransparentTransmitTable);
    // Two entries take three reads, because only the reply for index 2 tells that the list has
    // ended.
    EXPECT_EQ(device.requests(), (std::vector<QByteArray>{D78IsdbPassGet(0), D78IsdbPassGet(1), D78IsdbPassGet(2)}));
    const QList<TTransparentTransmitItem> items = frame().Items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0], (TTransparentTransmitItem{3, 2, 5, 0x100, 0x200}));
    EXPECT_EQ(items[1], (TTransparentTransmitItem{12, 1, 0, 0x1FFF, 0x1234}));
    EXPECT_EQ(list()->topLevelItem(0)->text(2), QStringLiteral("0x0002"));

    device.clearScript();
    device.clearRequests();
    // An end at the very first read is a valid empty list and no failure: the page is emptied and
    // nothing is reported.
    serve({});
    click(frame().btnGetTransparentTransmitTable);
    EXPECT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_TRUE(reports.rows.isEmpty());
}

TEST_F(D78IsdbPass, GetStoppedBySilenceOrAShortReply)
{
    // This row has input channel 1, while the entry served below would show as 3, so the checks
    // can tell the old list from a replaced one.
    frame().AddItem({1, 1, 0, 0x10, 0x11});
    device.silence(D78Device::Cmd(0x58));
    click(frame().btnGetTransparentTransmitTable);
    EXPECT_EQ(list()->topLevelItemCount(), 1); // nothing came: the list stays
    EXPECT_EQ(reports.rows.size(), 1);

    // A list cut by a short reply or by silence after some entries replaces nothing, and Set stays
    // refused: the device's table would restart with the entries read before the cut.
    struct Case {
        const char *name;
        QByteArray second; // the reply to entry 1; null: silence
    };
    // Three bytes after the header are neither the bare header that ends a list nor a full entry,
    // so the read must fail instead of ending early. The silent case is told by isNull(), which is
    // true for a default QByteArray.
    for (const Case &c : {Case{"short", D78IsdbPassGet(1) + QByteArray(3, '\x01')}, Case{"silent", QByteArray()}}) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        serve({QByteArray::fromHex("0201050000010002")});
        // serve() alone would answer index 1 with the end of the list and make the read complete,
        // so the request for that entry gets a script of its own.
        if (c.second.isNull())
            device.silence(D78IsdbPassGet(1));
        else
            device.reply(D78IsdbPassGet(1), c.second);
        reports.rows.clear();
        click(frame().btnGetTransparentTransmitTable);
        ASSERT_EQ(list()->topLevelItemCount(), 1);
        EXPECT_EQ(frame().Items()[0].inputChannel, 1); // the row that was there
        ASSERT_EQ(reports.rows.size(), 1);
        EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("the list was not changed")));
        device.clearRequests();
        boxes.clear();
        click(frame().btnSetTransparentTransmitTable);
        EXPECT_EQ(device.requestCount(), 0u);
        EXPECT_EQ(boxes.count(), 1);
    }
}

TEST_F(D78IsdbPass, SetSendsTheBeginningThenEveryEntry)
{
    // The same 8-byte echo serves both directions: to a read it means that no entry is left, to a
    // write it is the unit's answer.
    device.onPrefix(D78Device::Cmd(0x58), [](const QByteArray &r) { return std::vector<FakeDatagram>{{r.left(8)}}; });
    click(frame().btnGetTransparentTransmitTable); // an empty list, read whole
    device.clearRequests();
    click(frame().btnSetTransparentTransmitTable);
    // An empty list is still written. The byte 01 with index ffffffff is the clear, which carries
    // no entry.
    EXPECT_EQ(device.requests(), (std::vector<QByteArray>{D78Device::Cmd(0x58) + QByteArray::fromHex("01ffffffff")}));

    device.clearRequests();
    frame().AddItem({3, 2, 5, 0x100, 0x200});
    frame().AddItem({12, 1, 0, 0x1FFF, 0x1234});
    click(frame().btnSetTransparentTransmitTable);
    EXPECT_EQ(device.requests(),
              (std::vector<QByteArray>{D78Device::Cmd(0x58) + QByteArray::fromHex("01ffffffff"),
                                       D78Device::Cmd(0x58) + QByteArray::fromHex("0100000000" "0201050000010002"),
                                       D78Device::Cmd(0x58) + QByteArray::fromHex("0101000000" "0b000000ff1f3412")}));
    EXPECT_TRUE(reports.rows.isEmpty());
}

// The clear and the entries go in turn: the first the unit does not answer stops the write, and one
// row names what went (the entries as ranges) and what was not sent.
TEST_F(D78IsdbPass, SetStopsAtTheFirstEntryNotAnsweredAndTellsItOnce)
{
    // The empty read lets Set send. The six rows added next differ in their old PID, 0x10 to 0x15,
    // so each datagram can be matched to its row.
    serve({});
    click(frame().btnGetTransparentTransmitTable);
    for (int i = 0; i < 6; ++i)
        frame().AddItem({1, 1, 0, quint16(0x10 + i), 0x20});
    struct Case {
        const char *name;
        // The clear counts as a datagram as well: 3 answered means the clear and entries 1 and 2,
        // which leaves entry 3 as the silent one.
        int answered; // datagrams answered before the silent one
        const char *row;
    };
    for (const Case &c : {Case{"clear", 0, "clear: no reply; nothing written; not sent: entries 1 to 6"},
                          Case{"entry 3", 3, "entry 3: no reply; written: clear, entries 1 to 2; not sent: entries 4 to 6"},
                          Case{"entry 6", 6, "entry 6: no reply; written: clear, entries 1 to 5"}}) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        device.clearRequests();
        reports.rows.clear();
        // The handler counts through a reference to this local, so the script must be cleared
        // before anything is sent after the round. The loop and the block behind it both do that
        // first.
        int answered = 0;
        device.onPrefix(D78Device::Cmd(0x58), [&answered, c](const QByteArray &r) {
            return answered++ < c.answered ? std::vector<FakeDatagram>{{r.left(8)}} : std::vector<FakeDatagram>{};
        });
        click(frame().btnSetTransparentTransmitTable);
        const auto sent = device.requests();
        // One datagram more than were answered: the silent one goes out once and is not repeated.
        ASSERT_EQ(sent.size(), std::size_t(c.answered + 1));
        EXPECT_EQ(sent[0], D78Device::Cmd(0x58) + QByteArray::fromHex("01ffffffff"));
        // sent[0] is the clear, so entry i is found at i + 1. For i = 2 the index is 02000000 and
        // the entry 00000000 12002000: channels 1 and 1 stored as 0, layer 0, PIDs 0x12 and 0x20.
        for (int i = 0; i + 1 < c.answered + 1; ++i) {
            const QByteArray index = QByteArray(1, char(i)) + QByteArray(3, '\0');
            const QByteArray entry = QByteArray(4, '\0') + char(0x10 + i) + '\0' + char(0x20) + '\0';
            EXPECT_EQ(sent[std::size_t(i + 1)], D78Device::Cmd(0x58) + char(1) + index + entry) << i;
        }
        ASSERT_EQ(reports.rows.size(), 1);
        // The row must end with this text. When entry 6 is the silent one nothing is left over, so
        // the part about entries not sent must be missing.
        EXPECT_TRUE(reports.rows[0].endsWith(QLatin1String(c.row))) << reports.rows[0].toStdString();
    }

    // Every reply came: every datagram, no row.
    device.clearScript();
    device.clearRequests();
    reports.rows.clear();
    device.onPrefix(D78Device::Cmd(0x58), [](const QByteArray &r) { return std::vector<FakeDatagram>{{r.left(8)}}; });
    click(frame().btnSetTransparentTransmitTable);
    // The clear and six entries make seven. Each Set starts again from the clear, whatever the
    // stopped writes before it had sent.
    EXPECT_EQ(device.requestCount(), 7u);
    EXPECT_TRUE(reports.rows.isEmpty()) << reports.rows.join(QLatin1Char('\n')).toStdString();
}

TEST_F(D78IsdbPass, SetRefusesAnEntryThatDoesNotFitItsByte)
{
    // Each bad item lies just past a limit. Channels are stored one lower, so 0 would become -1
    // and 257 would become 256, which no byte holds; the layer is stored as it is, so 256 is
    // already too large.
    for (const TTransparentTransmitItem &bad : {TTransparentTransmitItem{0, 1, 0, 1, 1}, TTransparentTransmitItem{1, 0, 0, 1, 1},
                                                TTransparentTransmitItem{1, 257, 0, 1, 1},
                                                TTransparentTransmitItem{1, 1, 256, 1, 1}}) {
        // Emptying the list each round keeps it at two rows, with the bad one second; the message
        // counts rows from 1.
        list()->clear();
        frame().AddItem({1, 1, 0, 1, 1});
        frame().AddItem(bad);
        boxes.clear();
        // No Get was made in this test, yet the box speaks of the row, so the rows are checked
        // before the question whether the list was read.
        click(frame().btnSetTransparentTransmitTable);
        EXPECT_EQ(boxes.count(), 1) << boxes.lastText().toStdString();
        EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Row 2")));
    }
    EXPECT_EQ(device.requestCount(), 0u);
}

TEST_F(D78IsdbPass, TheEditCallbackPreparesTheDialogAndTheListHoldsItsLimit)
{
    // Here the output channel can be edited, unlike in the PID pass dialog, and the input range
    // runs to 12. The refused 13 leaves the dialog open, so 12 can be entered and accepted in the
    // same run.
    orvik::test::programs::WhenModal<TfrmIsdbTransparentTransmitTpl>([this](TfrmIsdbTransparentTransmitTpl *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Transparent Transport Pass"));
        EXPECT_EQ(d->lblInput->text(), QStringLiteral("Source"));
        EXPECT_EQ(d->lblInputRange->text(), QStringLiteral("1..12"));
        EXPECT_TRUE(d->edtOutChId->isEnabled());
        d->edtInChId->setText(QStringLiteral("13"));
        d->btnOk->click();
        EXPECT_EQ(boxes.count(), 1);
        d->edtInChId->setText(QStringLiteral("12"));
        d->edtOutLayer->setText(QStringLiteral("3"));
        d->btnOk->click();
    });
    click(frame().btnAdd);
    ASSERT_EQ(frame().Items().size(), 1);
    EXPECT_EQ(frame().Items()[0].inputChannel, 12);
    EXPECT_EQ(frame().Items()[0].outputLayer, 3u);

    // The count starts at 1 because the dialog has already added a row, so the list ends up
    // exactly full.
    for (int i = 1; i < TfmD78IsdbPass::kMaxEntries; ++i)
        frame().AddItem({1, 1, 0, 1, 1});
    boxes.clear();
    click(frame().btnAdd); // refused before the dialog opens
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(frame().Items().size(), TfmD78IsdbPass::kMaxEntries);
    // This row goes in through AddItem and not through the Add button, so it is Set that must
    // refuse, with one box and no datagram.
    frame().AddItem({1, 1, 0, 1, 1});
    boxes.clear();
    click(frame().btnSetTransparentTransmitTable);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(device.requestCount(), 0u);
}

} // namespace

// The list goes an entry a datagram, thousands of them, each waiting for the unit: Get and Set run
// as jobs with the progress form, and a Cancel ends them at once: nothing more is sent, the list
// stays as it was (Get) and the Cancel is told once, saying what the unit may hold (Set).
TEST_F(D78IsdbPass, GetAndSetOfTheListAreJobsThatCancelEnds)
{
    // The empty read lets Set send. It is done once for both rounds, so the Get cancelled in the
    // first round must not take that permission away from the Set in the second.
    serve({});
    click(frame().btnGetTransparentTransmitTable);
    for (int i = 0; i < 40; ++i)
        frame().AddItem({1, 1, 0, quint16(0x10 + i), 0x20});
    for (const bool set : {false, true}) {
        SCOPED_TRACE(set ? "Set" : "Get");
        device.clearScript();
        // Every entry is answered after a moment; a read finds entries as long as it asks.
        device.onPrefix(D78Device::Cmd(0x58), [](const QByteArray &r) {
            // The 40 ms delay keeps the job running long enough for its form to appear. Each reply
            // carries a full entry, so the Get does not come to the end of the list before the
            // Cancel.
            return std::vector<FakeDatagram>{FakeDatagram(r.left(8) + QByteArray::fromHex("0000000010002000"), 40)};
        });
        device.clearRequests();
        reports.rows.clear();
        std::size_t sentAtCancel = 0;
        bool formUp = false;
        // The watcher may be called more than once, so formUp makes it act a single time, and only
        // when the form is visible. The requests are counted before the click on Cancel, so
        // whatever follows the click shows up as extra.
        const DeviceJobWatcher previous = InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
            if (formUp || !view.form->isVisible())
                return;
            formUp = true;
            sentAtCancel = device.requests().size();
            QTest::mouseClick(view.cancelButton, Qt::LeftButton);
        });
        click(set ? frame().btnSetTransparentTransmitTable : frame().btnGetTransparentTransmitTable);
        // The old watcher is put back before the assertions: this one refers to locals of the
        // round, and a failing ASSERT_TRUE leaves the test at once.
        InstallDeviceJobWatcher(previous);
        ASSERT_TRUE(formUp);
        // One datagram beyond the count is tolerated; any more would mean that the job went on
        // after the Cancel.
        EXPECT_LE(device.requests().size(), sentAtCancel + 1) << "nothing more after the Cancel";
        // This holds for the Get as well, although entries had been arriving: they must not reach
        // the list until the read is complete.
        EXPECT_EQ(frame().Items().size(), 40) << "the list stays as it was";
        ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(reports.rows[0].contains(set ? QStringLiteral("cancelled; the unit may hold part of the list")
                                                 : QStringLiteral("cancelled; nothing was changed")))
            << reports.rows[0].toStdString();
    }
}
