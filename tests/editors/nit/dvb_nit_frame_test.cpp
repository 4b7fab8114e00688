/*
 * Works the two NIT frames as an operator would: rows enter the cable and satellite lists, mostly
 * through a modal dialog, and the frame turns lists, texts and the logical channel block into a
 * section, which it packs into 188-byte packets to send or stores as a file. TfmNIT takes the
 * section version from a static counter that outlives the frame, TfmQamNIT from an edit of its
 * own. The replace box has to be checked before the lists and buttons respond, and message boxes
 * are recorded so that failures can be counted and read.
 */
#include "nit_test_util.h"

#include "editors/core/nit_section.h"
#include "editors/nit/nit_entry_list.h"
#include "editors/nit/dvb_nit_frame.h"
#include "editors/nit/tfm_qam_nit.h"
#include "editors/nit/tfrm_nit_editing.h"
#include "support/fake_device.h"
#include "support/fake_selection.h"
#include "support/test_env.h"
#include "toolbox/psi/lcn_descriptor.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

namespace orvik {
namespace {

using test::Hex;

class TfmNitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the reset, here and in TearDown, the version byte in a section would depend on
        // the tests run before.
        NitVersionCounter::resetForTest();
        // The lists and buttons of a new frame are disabled, and click() on a disabled button does
        // nothing.
        frame.cbReplaceNitTable->click();
        frame.show();
    }
    void TearDown() override { NitVersionCounter::resetForTest(); }

    // The operator picks a list: the focus goes into it (the frame's window active).
    void pick(QWidget *list)
    {
        // A widget gets the focus only in an active window, and the window system activates a
        // window in its own time, hence the two waits. A failed ASSERT leaves this helper, not the
        // calling test.
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        list->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->hasFocus(); }, test::kConditionWaitMs));
    }

    // Presses the add button and fills the entry dialog.
    void add(QToolButton *button, const char *ts, const char *onid, const char *freq, const char *sr, int choice)
    {
        // The second function opens the dialog and the first fills it in and closes it; the result
        // tells whether a dialog came up. `choice` is a row of the one list the dialog shows:
        // polarization for a satellite entry, modulation for a cable entry.
        const bool opened = test::WithModal<TfrmNitEditing>(
            [&](TfrmNitEditing *d) {
                d->edtTs_Id->setText(QString::fromLatin1(ts));
                d->edtOriginal_Network_Id->setText(QString::fromLatin1(onid));
                d->edtFreq->setText(QString::fromLatin1(freq));
                d->edtSymbol_rate->setText(QString::fromLatin1(sr));
                (d->cbPolarization->isVisible() ? d->cbPolarization : d->cbModu)->setCurrentIndex(choice);
                d->btnOk->click();
            },
            [&] { button->click(); });
        ASSERT_TRUE(opened);
    }

    QString path(const char *name)
    {
        QDir().mkpath(test::testRoot() + QStringLiteral("/nitframe"));
        return test::testRoot() + QStringLiteral("/nitframe/") + QString::fromLatin1(name);
    }

    TfmNIT frame;
    MessageBoxRecorder boxes;
};

TEST_F(TfmNitTest, OwnSendCarriesTheDefaultSectionToTheSelectedPort)
{
    test::FakeDevice device;
    test::FakeSelection selection(device.ip(), device.port());
    device.reply(QByteArray("\x47\x47\x02", 3), QByteArray("\x47\x47\x02", 3));
    frame.setDeviceIp(device.ip());
    frame.btnSend->click();
    ASSERT_TRUE(device.waitForRequests(1));
    const QByteArray sent = device.lastRequest();
    ASSERT_EQ(sent.size(), 9 + 188);
    // The request is a 9-byte header and one packet. Byte 3 is 7 here and 8 for the other channel
    // below; the last two bytes are the packet length 188, BC 00, low byte first.
    EXPECT_EQ(sent.left(9), Hex("474702070001 00 BC00"));
    // The transport packet header: sync byte, payload start with PID 0x0010, payload only with
    // continuity count 0, then a pointer field of 0. The section therefore starts at 9 + 5 = 14.
    EXPECT_EQ(sent.mid(9, 5), Hex("4740101000"));
    // Table id 0x40, section length 0x012 (the 18 bytes after it), network id 1, version byte C3,
    // the 5-byte name descriptor with "DTV", an empty stream loop and the CRC: 21 bytes in all.
    EXPECT_EQ(sent.mid(14, 21), Hex("40F0120001C30000F0054003445456F000AEE48CD5"));
    // Header and section take 5 + 21 = 26 bytes of the packet; the rest is stuffed with FF.
    EXPECT_EQ(sent.mid(35), QByteArray(188 - 26, '\xFF'));

    // Channel B when "To A Channel" is unchecked; the version counter moved on.
    frame.rbToCh1->click();
    frame.btnSend->click();
    ASSERT_TRUE(device.waitForRequests(2));
    EXPECT_EQ(static_cast<quint8>(device.lastRequest().at(3)), 8);
    // The version sits in bits 1 to 5 of section byte 5: C3 is version 1, C5 version 2.
    EXPECT_EQ(static_cast<quint8>(device.lastRequest().at(14 + 5)), 0xC5);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(TfmNitTest, ListsAreEditedThroughTheEntryDialog)
{
    add(frame.btnQam_Add, "1F", "2", "474.5", "6.875", 2);
    add(frame.btnQPSK_Add, "3", "4", "11.725", "27.5", 1);
    ASSERT_EQ(frame.lvCable->topLevelItemCount(), 1);
    const QTreeWidgetItem *row = frame.lvCable->topLevelItem(0);
    EXPECT_EQ(row->text(0), QStringLiteral("0x1F"));
    EXPECT_EQ(row->text(1), QStringLiteral("0x2"));
    EXPECT_EQ(row->text(4), QStringLiteral("64 QAM"));
    EXPECT_EQ(frame.lvSatellite->topLevelItem(0)->text(4), QStringLiteral("linear - vertical"));

    const QByteArray section = frame.BuildNitSection();
    // Each row adds 19 bytes: two ids and a length of 2 bytes each, then a 13-byte delivery
    // descriptor. Rows start at 17, where the CRC of an empty section would be, cable before
    // satellite.
    ASSERT_EQ(section.size(), 21 + 2 * 19);
    // Numbers are packed as decimal digits: 474.5 becomes 0474 5000 and 6.875 becomes 006 8750,
    // followed by a zero FEC digit. The 03 before the symbol rate is 64 QAM, picked as row 2.
    EXPECT_EQ(section.mid(17, 19), Hex("001F0002F00D440B04745000FFF00300687500"));
    // Here the frequency has three digits before the point, so 11.725 becomes 011 72500. Row 1 of
    // the polarization list is the 01 in bits 5 and 6 of the byte 21.
    EXPECT_EQ(section.mid(36, 19), Hex("00030004F00D430B01172500000021 02750000"));

    // No list picked yet: Modify, Delete and Clear do nothing.
    frame.btnClear->click();
    frame.btnDel->click();
    EXPECT_EQ(frame.lvCable->topLevelItemCount(), 1);
    EXPECT_EQ(frame.lvSatellite->topLevelItemCount(), 1);
    // No dialog is expected; the reject is there so that one opened by mistake closes instead of
    // blocking the test.
    EXPECT_FALSE(test::WithModal<TfrmNitEditing>([](TfrmNitEditing *d) { d->reject(); },
                                                 [&] { frame.btnModify->click(); }));

    // Modify acts on the list picked last: the dialog opens pre-filled from the row.
    frame.lvSatellite->topLevelItem(0)->setSelected(true);
    // Selecting the row in code moves no focus, and it is the focus that tells the frame which
    // list is meant.
    pick(frame.lvSatellite);
    QString shownFreq, shownTs;
    ASSERT_TRUE(test::WithModal<TfrmNitEditing>(
        [&](TfrmNitEditing *d) {
            shownTs = d->edtTs_Id->text();
            shownFreq = d->edtFreq->text();
            d->cbPolarization->setCurrentIndex(3);
            d->btnOk->click();
        },
        [&] { frame.btnModify->click(); }));
    EXPECT_EQ(shownTs, QStringLiteral("3"));
    EXPECT_EQ(shownFreq, QStringLiteral("11.725"));
    EXPECT_EQ(frame.lvSatellite->topLevelItem(0)->text(4), QStringLiteral("circular - right"));

    // Clear empties only the list picked last, wherever the focus went since.
    frame.edtNetworkName->setFocus();
    frame.btnClear->click();
    EXPECT_EQ(frame.lvSatellite->topLevelItemCount(), 0);
    EXPECT_EQ(frame.lvCable->topLevelItemCount(), 1);
}

TEST_F(TfmNitTest, AModulationNoNameStandsForShowsBlankAndGoesBackAsItCame)
{
    // The row's modulation, the row picked in the dialog (-1 none), the row shown, the value after OK.
    const struct {
        quint8 held;
        int pick;
        int shown;
        quint8 kept;
    } cases[] = {{9, -1, -1, 9}, {3, -1, 2, 3}, {9, 1, -1, 2}};
    // The modulation value is the row number plus one: 3 shows row 2, and picking row 1 stores 2.
    // The 9 has no row, so the list is blank and OK keeps 9 until the operator picks something.
    for (const auto &c : cases) {
        frame.lvCable->clear();
        frame.lvCable->appendRow(NitEntryRow{QStringLiteral("0x1F"), QStringLiteral("0x2"), QStringLiteral("474.5"),
                                             QStringLiteral("6.875"), c.held});
        // Rows start at byte 17. Within a row the modulation follows the ids and length (6), the
        // descriptor tag and length (2), the frequency (4) and two more bytes, so it is at offset
        // 14.
        EXPECT_EQ(static_cast<quint8>(frame.BuildNitSection().at(17 + 14)), c.held);
        frame.lvCable->topLevelItem(0)->setSelected(true);
        pick(frame.lvCable);
        // No list index can be -2, so a handler that never ran cannot pass for a blank list.
        int shown = -2;
        ASSERT_TRUE(test::WithModal<TfrmNitEditing>(
            [&](TfrmNitEditing *d) {
                shown = d->cbModu->currentIndex();
                if (c.pick >= 0)
                    d->cbModu->setCurrentIndex(c.pick);
                d->btnOk->click();
            },
            [&] { frame.btnModify->click(); }));
        EXPECT_EQ(shown, c.shown) << int(c.held);
        EXPECT_EQ(frame.lvCable->rows().front().choice, c.kept) << int(c.held);
        EXPECT_EQ(static_cast<quint8>(frame.BuildNitSection().at(17 + 14)), c.kept) << int(c.held);
    }
}

TEST_F(TfmNitTest, DescriptorsPrivateAndLogicalChannel)
{
    frame.edtDescriptor_tag->setText(QStringLiteral("80"));
    frame.edtDescriptor_Content->setText(QStringLiteral("ABC"));
    // A reference into the frame: what is set here goes straight into the next section built.
    TLcnBlock &lcn = frame.lcnBlock();
    lcn.descriptorTag = 0x83;
    lcn.listCount = 1;
    lcn.lists[0].serviceCount = 1;
    lcn.lists[0].services[0] = {0x0101, 1, 5};
    // Unchecked: the private descriptor stays out and its texts stay as typed.
    ASSERT_FALSE(frame.chkDesc->isChecked());
    // The descriptors after the name start at byte 15. In 8005 the top bit is the visible flag and
    // the rest is channel number 5, for service 0101.
    EXPECT_EQ(frame.BuildNitSection().mid(15, 6), Hex("830401018005"));
    EXPECT_EQ(frame.edtDescriptor_Content->text(), QStringLiteral("ABC"));

    frame.chkDesc->click();
    const QByteArray section = frame.BuildNitSection();
    // The tag and content are hexadecimal. Three digits make no whole number of bytes, so a 0 is
    // appended, and the build writes the padded text back into the edit. The private descriptor
    // goes before the logical channels.
    EXPECT_EQ(section.mid(15, 10), Hex("8002ABC0 830401018005"));
    EXPECT_EQ(frame.edtDescriptor_Content->text(), QStringLiteral("ABC0"));

    frame.edtDescriptor_tag->setText(QStringLiteral("0"));
    lcn.descriptorTag = 0;
    // A tag of 0 leaves its descriptor out even while the box is checked, so only the default 21
    // bytes remain.
    EXPECT_EQ(frame.BuildNitSection().size(), 21);
}

// Both NIT frames send the private descriptor only while "Private Description" is checked; a file
// that carries one checks the box when it is loaded, so what the file holds is what is sent.
TEST(NitFramesPrivateDescriptorTest, SentOnlyWhenChecked)
{
    MessageBoxRecorder boxes;
    NitVersionCounter::resetForTest();
    TfmNIT nit;
    TfmQamNIT qam;
    const QString file = test::testRoot() + QStringLiteral("/private_descriptor.bin");
    for (NitFrameBase *frame : {static_cast<NitFrameBase *>(&nit), static_cast<NitFrameBase *>(&qam)}) {
        SCOPED_TRACE(frame->objectName().toStdString());
        frame->edtDescriptor_tag->setText(QStringLiteral("80"));
        frame->edtDescriptor_Content->setText(QStringLiteral("AB"));
        // The edits are filled but the box is not checked, so the section keeps its default size.
        EXPECT_EQ(frame->BuildNitSection().size(), 21);
        frame->chkDesc->click();
        EXPECT_EQ(frame->BuildNitSection().mid(15, 3), Hex("8001AB"));

        frame->chooseSaveFile = [&] { return file; };
        // Enables Save and Read, which ignore clicks until then.
        frame->cbReplaceNitTable->click();
        frame->btnSave->click();
        // Unchecked before the load, so that only the file can have checked the box again.
        frame->chkDesc->click();
        EXPECT_EQ(frame->BuildNitSection().size(), 21);
        frame->chooseOpenFile = [&] { return file; };
        frame->btnRead->click();
        EXPECT_TRUE(frame->chkDesc->isChecked());
        EXPECT_TRUE(frame->edtDescriptor_tag->isEnabled());
        EXPECT_EQ(frame->BuildNitSection().mid(15, 3), Hex("8001AB"));
    }
    EXPECT_EQ(boxes.count(), 0);
    NitVersionCounter::resetForTest();
}

TEST_F(TfmNitTest, BadRowsAreShownAndNothingIsSent)
{
    bool sent = false;
    // The handler takes the place of the frame's own send. A failed build returns no packets,
    // which leaves `sent` false.
    frame.setSendHandler([&] { sent = !frame.BuildNitPackets().isEmpty(); });
    // A cable frequency has room for four digits before the point; 12345.6 needs five and does not
    // convert.
    frame.lvCable->appendRow({QStringLiteral("0x1"), QStringLiteral("0x1"), QStringLiteral("12345.6"),
                              QStringLiteral("6.875"), 3});
    frame.btnSend->click();
    EXPECT_FALSE(sent);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("12345.6")));
}

TEST_F(TfmNitTest, FileSaveAndLoad)
{
    add(frame.btnQam_Add, "A", "1", "474", "6.875", 0);
    add(frame.btnQPSK_Add, "B", "1", "11.725", "27.5", 0);
    frame.edtNetworkId->setText(QStringLiteral("0x10"));
    const QString file = path("frame.bin");
    frame.chooseSaveFile = [&] { return file; };
    frame.btnNitSave->click();
    ASSERT_TRUE(QFile::exists(file));

    TfmNIT other;
    other.cbReplaceNitTable->click();
    other.chooseOpenFile = [&] { return file; };
    other.btnRead->click();
    other.btnRead->click();
    // The edit takes 0x10, the file carries the number, and loading shows it in decimal, whereas
    // the ids in the rows keep their 0x form.
    EXPECT_EQ(other.edtNetworkId->text(), QStringLiteral("16"));
    EXPECT_EQ(other.lvCable->topLevelItemCount(), 2); // loading twice doubles the rows
    EXPECT_EQ(other.lvSatellite->topLevelItemCount(), 2);
    EXPECT_EQ(other.lvCable->topLevelItem(0)->text(0), QStringLiteral("0xA"));
    EXPECT_EQ(other.lvCable->topLevelItem(0)->text(2), QStringLiteral("474"));

    QFile bad(path("bad.bin"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // A file is accepted only if it starts with 'A'; this one is refused before it can add a row.
    bad.write("B12345");
    // Closing flushes the bytes to disk, where the frame will read them.
    bad.close();
    other.chooseOpenFile = [&] { return bad.fileName(); };
    other.btnRead->click();
    EXPECT_EQ(other.lvCable->topLevelItemCount(), 2);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("'A'")));

    // A row that does not convert: the message names it and the file stays as it was.
    const QByteArray before = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    frame.lvCable->topLevelItem(0)->setText(3, QStringLiteral("x"));
    frame.btnNitSave->click();
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Cable row 1")));
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The rows have to be converted before the file is opened for writing, since opening it would
    // already cut off the old content.
    EXPECT_EQ(after.readAll(), before);
}

TEST_F(TfmNitTest, ReplaceNitEnablesTheListsAndButtons)
{
    // The fixture's frame has its box checked already, so the initial state needs a frame of its
    // own.
    TfmNIT fresh;
    EXPECT_FALSE(fresh.btnSend->isEnabled());
    EXPECT_FALSE(fresh.lvSatellite->isEnabled());
    // The descriptor box works on its own edits even while the rest of the frame is disabled.
    fresh.chkDesc->click();
    EXPECT_TRUE(fresh.edtDescriptor_tag->isEnabled());
    fresh.cbReplaceNitTable->click();
    EXPECT_TRUE(fresh.btnSend->isEnabled());
    EXPECT_TRUE(fresh.rbToCh2->isEnabled());
    fresh.cbReplaceNitTable->click();
    EXPECT_FALSE(fresh.btnQPSK_Add->isEnabled());
}

TEST(TfmQamNitTest, VersionComesFromItsEditAndPacketsFromTheBuild)
{
    MessageBoxRecorder boxes;
    TfmQamNIT frame;
    const QByteArray first = frame.BuildNitPackets();
    const QByteArray second = frame.BuildNitPackets();
    ASSERT_EQ(first.size(), 188);
    // The section follows the 4-byte packet header and the pointer field, so its version byte is
    // at 5 + 5. Each build uses the number in the edit and then raises it: versions 1 and 2 are
    // sent and 3 is left standing.
    EXPECT_EQ(static_cast<quint8>(first.at(5 + 5)), 0xC3);
    EXPECT_EQ(static_cast<quint8>(second.at(5 + 5)), 0xC5);
    EXPECT_EQ(frame.edtD43Version_number->text(), QStringLiteral("3"));
    EXPECT_EQ(static_cast<quint8>(second.at(3)), 0x10); // the counter starts at 0 on every call
    frame.edtD43Version_number->setText(QStringLiteral("32"));
    // Only five bits reach the section, so 32 goes out as version 0 (C1), while the edit counts on
    // to 33 without wrapping.
    EXPECT_EQ(static_cast<quint8>(frame.BuildNitSection().at(5)), 0xC1);
    EXPECT_EQ(frame.edtD43Version_number->text(), QStringLiteral("33"));
    frame.edtD43Version_number->setText(QStringLiteral("v"));
    // Text that is no number yields an empty section and one message.
    EXPECT_TRUE(frame.BuildNitSection().isEmpty());
    EXPECT_EQ(boxes.count(), 1);
}

TEST(TfmQamNitTest, FileHasNoSatellitePartAndModifyNeedsNoFocus)
{
    MessageBoxRecorder boxes;
    TfmQamNIT frame;
    frame.cbReplaceNitTable->click();
    frame.lvCable->appendRow({QStringLiteral("0x1"), QStringLiteral("0x2"), QStringLiteral("474"),
                              QStringLiteral("6.875"), 3});
    const QString file = test::testRoot() + QStringLiteral("/qamnit.bin");
    frame.chooseSaveFile = [&] { return file; };
    frame.btnSave->click();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // 53 bytes in all, with one cable row in the list.
    EXPECT_EQ(f.size(), 1 + 2 + 1 + 3 + 1 + 1 + 4 + 40);

    // The frame is never shown and has no focus; the selected row alone is enough for Modify here,
    // unlike in TfmNIT.
    frame.lvCable->topLevelItem(0)->setSelected(true);
    ASSERT_TRUE(test::WithModal<TfrmNitEditing>(
        [](TfrmNitEditing *d) {
            d->edtFreq->setText(QStringLiteral("858"));
            d->btnOk->click();
        },
        [&] { frame.btnModify->click(); }));
    EXPECT_EQ(frame.lvCable->topLevelItem(0)->text(2), QStringLiteral("858"));
    // Only the frequency was typed over; the modulation 3 came through the dialog unchanged.
    EXPECT_EQ(frame.lvCable->topLevelItem(0)->text(4), QStringLiteral("64 QAM"));
    // The modified row is still selected, so Delete finds it without a new selection.
    frame.btnDel->click();
    EXPECT_EQ(frame.lvCable->topLevelItemCount(), 0);
}

} // namespace
} // namespace orvik
