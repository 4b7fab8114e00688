/*
 * Presses the buttons of the ISDB NIT page against a scripted unit and checks the datagrams, the
 * page and the reports. One helper builds the block the unit holds, serveBlock hands it out in
 * pieces for command 0x5A, and writtenBlock joins the pieces that 0x5B carried back. The script
 * and the request log last until they are cleared, so steps that count requests clear the log
 * first. Set sends only after a Get of the same unit, so a test that expects a write starts by
 * serving a block and pressing Get.
 */
#include "editors/core/nit_isdb_entry.h"
#include "panels/core/d78_nit_block.h"
#include "panels/d78/d78_decoder_panel.h"
#include "panels/d78/d78_nit_frame.h"
#include "panels/d78/d78_test_device.h"
#include "support/job_cancel.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::D78Device;
using orvik::test::FakeDatagram;

namespace {

// Three service ids are filled in whatever the count is. With a count of 2 the page must list 1472
// and 1473 and leave out 1474, which shows that it goes by the count.
TIsdbNitTsEntry D78NitRowEntry(int tsId, int services)
{
    TIsdbNitTsEntry e;
    e.transport_stream_id = quint16(tsId);
    e.original_network_id = 0x7FE1;
    e.setName(QStringLiteral("TS %1").arg(tsId));
    e.remote_control_key_id = 5;
    e.transmission_type_info = 15;
    e.service_count = quint8(services);
    e.service_ids[0] = 1472;
    e.service_ids[1] = 1473;
    e.service_ids[2] = 1474;
    return e;
}

// Encodes a block as the unit would hold it, with stream ids running up from 0x10. A countByte of
// 0 or more replaces the entry count, so the block can claim more entries than it holds; -1 keeps
// the count that encode() wrote.
QByteArray D78NitDeviceBlock(int entries, int countByte = -1)
{
    D78NitBlock block;
    block.enabled = true;
    block.version = 3;
    block.networkId = 0x7FE1;
    block.name = "Rede Sul";
    for (int i = 0; i < entries; ++i)
        block.entries.push_back(D78NitRowEntry(0x10 + i, 2));
    QByteArray bytes = block.encode();
    // The count sits at byte 107, after the four leading bytes and the 100-byte name. It has to be
    // changed after encode(), which writes it from the entries.
    if (countByte >= 0)
        bytes[107] = char(countByte);
    return bytes;
}

// Reads a little-endian number by starting at its highest byte and shifting left: c8 00 00 00
// gives 200. The cast to quint8 keeps bytes from 0x80 up from being sign-extended. The bytes must
// reach offset + 3.
quint32 D78NitLe32(const QByteArray &bytes, int offset)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | quint8(bytes[offset + i]);
    return v;
}

// Scripts the unit's side of both commands. A request holds the command, a zero byte, the offset
// at byte 4 and the length at byte 8, both little-endian, so 12 bytes come before any data.
class D78Nit : public orvik::test::D78PanelFixture
{
protected:
    TfmD78Nit &frame() const { return *panel.fmD78Nit1; }
    QTreeWidget *list() const { return frame().lvNit; }
    void click(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }

    // Answers 0x5A with the block's bytes at the asked offset; nothing past `dataEnd` (a reply
    // without data), silence from piece `silentFrom` on.
    void serveBlock(const QByteArray &block, int dataEnd = kD78NitBlockSize, int silentFrom = 1000)
    {
        // The handler runs after serveBlock has returned, so it holds copies of the block and of
        // both limits.
        device.onPrefix(D78Device::Cmd(0x5A), [=](const QByteArray &request) {
            const int offset = int(D78NitLe32(request, 4));
            // With silentFrom 5, offset 800 is piece 4 and is still answered, while offset 1000 is
            // piece 5 and gets no datagram at all.
            if (offset / kD78NitPieceSize >= silentFrom)
                return std::vector<FakeDatagram>{};
            // Only 68 bytes of the block are left for the last piece, so zeros fill it up to 200.
            // A reply here is either a full piece or the bare 12-byte header.
            const QByteArray data = offset < dataEnd ? block.mid(offset, kD78NitPieceSize).leftJustified(kD78NitPieceSize, '\0')
                                                     : QByteArray();
            return std::vector<FakeDatagram>{{request.left(12) + data}};
        });
    }
    void answerWrites()
    {
        // The echoed 12-byte header is what the page takes as the unit's answer to a written
        // piece.
        device.onPrefix(D78Device::Cmd(0x5B),
                        [](const QByteArray &r) { return std::vector<FakeDatagram>{{r.left(12)}}; });
    }
    // The block the 0x5B pieces carried, after checking their headers.
    QByteArray writtenBlock()
    {
        // Expects the log to hold only 0x5B requests, each offset once and in rising order, so the
        // log must be cleared after a Get.
        QByteArray block;
        int offset = 0;
        for (const QByteArray &r : device.requests()) {
            EXPECT_EQ(r.left(4), D78Device::Cmd(0x5B) + char(0));
            EXPECT_EQ(D78NitLe32(r, 4), quint32(offset));
            EXPECT_EQ(D78NitLe32(r, 8), quint32(r.size() - 12));
            block += r.mid(12);
            offset += kD78NitPieceSize;
        }
        return block;
    }
};

TEST_F(D78Nit, GetReadsPiecesUntilTheBlockIsWholeAndFillsThePage)
{
    serveBlock(D78NitDeviceBlock(3));
    click(frame().btnNit1Get);
    // The block has 4268 bytes: 21 pieces of 200 and one of 68.
    ASSERT_EQ(device.requestCount(), 22u);
    // The second piece is asked for with offset 200 and length 200, each written as c8000000.
    EXPECT_EQ(device.requests()[1], QByteArray::fromHex("47785a00c8000000c8000000"));
    EXPECT_EQ(frame().edtVersion_number->text(), QStringLiteral("3"));
    EXPECT_EQ(frame().edtNetwork_id->text(), QStringLiteral("7FE1"));
    EXPECT_TRUE(frame().chkNit_enable->isChecked());
    EXPECT_EQ(frame().edtNetworkName->text(), QStringLiteral("Rede Sul"));
    ASSERT_EQ(list()->topLevelItemCount(), 3);
    QStringList texts;
    for (int c = 0; c < 6; ++c)
        texts << list()->topLevelItem(1)->text(c);
    // Row 1 has stream id 0x10 + 1 = 0x11; its name holds the same number in decimal, TS 17.
    EXPECT_EQ(texts, (QStringLiteral("0x11|0x7FE1|TS 17|5|15|1472 1473").split(u'|')));
    EXPECT_TRUE(reports.rows.isEmpty());
}

TEST_F(D78Nit, AReplyWithoutDataEndsTheReadWithZerosAfterIt)
{
    serveBlock(D78NitDeviceBlock(1), 400); // two pieces carry the header and the first entry
    click(frame().btnNit1Get);
    // Offsets 0 and 200 bring data and the empty reply at 400 ends the read, so three requests are
    // made.
    EXPECT_EQ(device.requestCount(), 3u);
    EXPECT_EQ(list()->topLevelItemCount(), 1);

    device.clearScript();
    device.clearRequests();
    // When the very first reply has no data, the whole block counts as zeros: the page is emptied
    // and the NIT shown as off.
    serveBlock(D78NitDeviceBlock(1), 0);
    click(frame().btnNit1Get);
    EXPECT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_FALSE(frame().chkNit_enable->isChecked());
    EXPECT_EQ(frame().edtNetworkName->text(), QString());
}

TEST_F(D78Nit, AReadCutShortChangesNothing)
{
    serveBlock(D78NitDeviceBlock(2));
    click(frame().btnNit1Get);
    device.clearScript();
    // This block has no entries, so the list would fall to 0 rows if the five pieces that did
    // arrive were applied.
    serveBlock(D78NitDeviceBlock(0), kD78NitBlockSize, 5); // silent from the sixth piece
    click(frame().btnNit1Get);
    device.clearScript();
    device.onPrefix(D78Device::Cmd(0x5A), [](const QByteArray &r) {
        return std::vector<FakeDatagram>{{r.left(12) + QByteArray(50, '\0')}}; // a short piece
    });
    click(frame().btnNit1Get);
    device.clearScript();
    // The last of the three failures is a reply from an address that is not the bound unit's; it
    // must count as no answer.
    device.replyFrom(D78Device::Cmd(0x5A), D78Device::Cmd(0x5A), QStringLiteral("127.0.0.2"));
    click(frame().btnNit1Get);
    EXPECT_EQ(list()->topLevelItemCount(), 2);
    EXPECT_EQ(frame().edtVersion_number->text(), QStringLiteral("3"));
    EXPECT_EQ(reports.rows.size(), 3);
}

TEST_F(D78Nit, ACountAboveTwentyListsTwentyAndSaysSo)
{
    // All 20 entries are really there and only the count byte lies, with 33. The report must name
    // the number claimed, not the number listed.
    serveBlock(D78NitDeviceBlock(20, 33));
    click(frame().btnNit1Get);
    EXPECT_EQ(list()->topLevelItemCount(), 20);
    ASSERT_EQ(reports.rows.size(), 1);
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("33")));
}

TEST_F(D78Nit, SetWritesTheWholeBlockInPieces)
{
    serveBlock(D78NitDeviceBlock(2));
    click(frame().btnNit1Get);
    device.clearRequests();
    answerWrites();
    click(frame().btnNit1Set);
    ASSERT_EQ(device.requestCount(), 22u);
    // Unlike the padded replies to a read, the last written piece is cut to what is left: 4268 -
    // 21 * 200 = 68.
    EXPECT_EQ(device.requests().back().size(), 12 + 68);
    // The page must give back byte for byte what it read.
    EXPECT_EQ(writtenBlock(), D78NitDeviceBlock(2));
    EXPECT_TRUE(reports.rows.isEmpty());

    // No rows, the NIT off: zeros after the header fields.
    device.clearRequests();
    // Clear removes only the rows. Version 3 and network id 0x7FE1 stay from the Get and appear
    // below as 03 and e1 7f, after the 00 of the switched-off NIT.
    click(frame().btnClear);
    frame().chkNit_enable->setChecked(false);
    frame().edtNetworkName->setText(QString(120, QLatin1Char('x')));
    click(frame().btnNit1Set);
    const QByteArray written = writtenBlock();
    ASSERT_EQ(written.size(), kD78NitBlockSize);
    EXPECT_EQ(written.left(4), QByteArray::fromHex("0003e17f"));
    EXPECT_EQ(written.mid(4, 100), QByteArray(100, 'x')); // the name cut to its field
    EXPECT_EQ(written.mid(104), QByteArray(kD78NitBlockSize - 104, '\0'));
    EXPECT_TRUE(reports.rows.isEmpty());

    // The write stops at the first piece the unit does not echo, and is told once: the unit, the
    // page, the action and the piece, what went and what was not sent.
    device.clearScript();
    device.clearRequests();
    // Only the piece at offset 400 goes unanswered. Later pieces would be echoed, so one sent by
    // mistake would show in the log.
    device.onPrefix(D78Device::Cmd(0x5B), [](const QByteArray &r) {
        return D78NitLe32(r, 4) == 400 ? std::vector<FakeDatagram>{} : std::vector<FakeDatagram>{{r.left(12)}};
    });
    click(frame().btnNit1Set);
    std::vector<quint32> offsets;
    // Equal offsets in a row are folded into one: the check is about which pieces went out, not
    // how often the silent one was tried.
    for (const QByteArray &r : device.requests())
        if (offsets.empty() || offsets.back() != D78NitLe32(r, 4))
            offsets.push_back(D78NitLe32(r, 4));
    EXPECT_EQ(offsets, (std::vector<quint32>{0, 200, 400})) << "nothing after the piece not echoed";
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
    const QString row = reports.rows[0];
    for (const QString &part : {device.ip(), QStringLiteral("Set"), QStringLiteral("ISDB NIT bytes 400 to 599"),
                                QStringLiteral("not sent: ISDB NIT bytes 600 to 799")})
        EXPECT_TRUE(row.contains(part)) << row.toStdString() << " lacks " << part.toStdString();
}

TEST_F(D78Nit, SetRefusesAFieldThatDoesNotFitAndSendsNothing)
{
    struct Case
    {
        const char *version;
        const char *networkId;
    };
    // After this Get, a refusal can only be about the field, and the check on the box text below
    // keeps it apart from the read-first refusal.
    serveBlock(D78NitDeviceBlock(2));
    click(frame().btnNit1Get);
    device.clearRequests();
    // Each pair has one bad field. 256 does not fit the single version byte; 10000 is hexadecimal,
    // 65536, one more than 16 bits can hold.
    for (const Case c : {Case{"256", "1"}, Case{"v1", "1"}, Case{"1", "10000"}, Case{"1", "zz"}, Case{"-1", "1"}}) {
        frame().edtVersion_number->setText(QString::fromLatin1(c.version));
        frame().edtNetwork_id->setText(QString::fromLatin1(c.networkId));
        boxes.clear();
        click(frame().btnNit1Set);
        ASSERT_EQ(boxes.count(), 1) << c.version << " " << c.networkId;
        EXPECT_FALSE(boxes.lastText().startsWith(QStringLiteral("Read the device first")));
    }
    EXPECT_EQ(device.requestCount(), 0u);
}

// The block goes back whole: before a Get of the bound unit (at start, or after binding to another
// unit, when the page shows its start state again) Set says to read first and sends nothing.
TEST_F(D78Nit, SetWaitsForAGetOfTheBoundUnit)
{
    click(frame().btnNit1Set);
    EXPECT_EQ(boxes.count(), 1);
    serveBlock(D78NitDeviceBlock(2));
    click(frame().btnNit1Get);
    ASSERT_GT(list()->topLevelItemCount(), 0);

    orvik::test::FakeDevice other;
    panel.SetDevice(other.ip(), other.port());
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_EQ(frame().edtNetworkName->text(), QStringLiteral("DTV"));
    EXPECT_TRUE(frame().edtNetwork_id->text().isEmpty());
    // A valid network id is typed in so that the empty field cannot be the reason for the refusal.
    frame().edtNetwork_id->setText(QStringLiteral("7FE1"));
    click(frame().btnNit1Set);
    EXPECT_TRUE(other.requests().empty());
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first")));
}

// Get and Set move the block in 22 pieces, each waiting for its answer: a job with the progress form.
// To a unit silent to the pieces, Cancel ends it at once: nothing more is sent, the page keeps what
// it showed and the Cancel is told once, naming the unit and what it may hold.
TEST_F(D78Nit, GetAndSetAreJobsThatCancelEnds)
{
    struct Case
    {
        const char *name;
        int command;
        // A pointer to the button member lets Get and Set run through the same steps.
        QPushButton *TfmD78Nit::*button;
        const char *told;
    };
    for (const Case &c : {Case{"Get", 0x5A, &TfmD78Nit::btnNit1Get, "cancelled; nothing was changed"},
                          Case{"Set", 0x5B, &TfmD78Nit::btnNit1Set, "cancelled; the unit may hold part of the ISDB NIT"}}) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        serveBlock(D78NitDeviceBlock(2));
        // Each round starts with a whole Get, which gives the page two rows to keep and lets Set
        // send.
        click(frame().btnNit1Get);
        ASSERT_EQ(list()->topLevelItemCount(), 2);
        device.clearScript();
        device.silence(D78Device::Cmd(c.command));
        device.clearRequests();
        reports.rows.clear();
        const test::JobCancelled seen = test::PressAndCancelTheJob(device, [&] { click(frame().*c.button); });
        ASSERT_TRUE(seen.formUp);
        EXPECT_EQ(device.requests().size(), seen.sentAtCancel) << "nothing more after the Cancel";
        // A silent unit keeps the job at its first piece; the bound leaves room for that piece to
        // be sent twice.
        EXPECT_LT(device.requestCount(), 3u);
        EXPECT_EQ(list()->topLevelItemCount(), 2) << "the page keeps its rows";
        ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(reports.rows[0].contains(QString::fromLatin1(c.told))) << reports.rows[0].toStdString();
        EXPECT_TRUE(reports.rows[0].contains(device.ip())) << reports.rows[0].toStdString();
    }
}

TEST_F(D78Nit, AddModifyDeleteAndClearWorkOnTheRows)
{
    int calls = 0;
    bool confirm = true;
    // Takes the place of the entry dialog, with confirm as its OK or Cancel. Each run adds 0x20 to
    // the id, so the id tells how often an entry went through: 0x20 after Add, 0x40 after Modify.
    frame().setEditEntry([&](TIsdbNitTsEntry &entry) {
        ++calls;
        entry.transport_stream_id = quint16(entry.transport_stream_id + 0x20);
        entry.service_count = 0; // the first service id still shows
        entry.service_ids[0] = 9;
        return confirm;
    });
    click(frame().btnQam_Add);
    ASSERT_EQ(list()->topLevelItemCount(), 1);
    EXPECT_EQ(list()->topLevelItem(0)->text(0), QStringLiteral("0x20"));
    EXPECT_EQ(list()->topLevelItem(0)->text(5), QStringLiteral("9"));
    list()->setCurrentItem(list()->topLevelItem(0));
    click(frame().btnModify);
    EXPECT_EQ(list()->topLevelItem(0)->text(0), QStringLiteral("0x40"));
    confirm = false;
    click(frame().btnModify);
    click(frame().btnQam_Add);
    // The callback had already raised the id when it returned false, yet the row still holds 0x40,
    // so an edit must not reach the row before it is confirmed.
    EXPECT_EQ(TfmD78Nit::RowEntry(list()->topLevelItem(0)).transport_stream_id, 0x40);
    EXPECT_EQ(list()->topLevelItemCount(), 1);

    confirm = true;
    while (list()->topLevelItemCount() < kD78NitMaxEntries)
        click(frame().btnQam_Add);
    const int before = calls;
    click(frame().btnQam_Add); // the 21st is refused before the dialog opens
    EXPECT_EQ(calls, before);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(list()->topLevelItemCount(), kD78NitMaxEntries);

    list()->setCurrentItem(list()->topLevelItem(3));
    click(frame().btnDel);
    EXPECT_EQ(list()->topLevelItemCount(), kD78NitMaxEntries - 1);
    click(frame().btnClear);
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_EQ(device.requestCount(), 0u);
}

} // namespace
