/*
 * Drives the NIT editor dialogs the way an operator would, by typing, clicking and selecting, and
 * checks the values they write back. The non-modal forms are used directly. The modal ones run
 * under test::WithModal, where the second callback blocks in the dialog's execute call while the
 * first, called from a timer, works on the open dialog and has to close it. Records go in with odd
 * values already set, so the checks cover the edited fields as well as the bytes an edit must
 * leave alone. Where input is refused, the MessageBoxRecorder count tells how many messages came
 * up.
 */
#include "nit_test_util.h"

#include "editors/core/nit_isdb_entry.h"
#include "editors/nit/tabout_box4.h"
#include "editors/nit/tfrm_d89_nit_add.h"
#include "editors/nit/tfrm_lcn.h"
#include "editors/nit/tfrm_nit_editing.h"
#include "editors/nit/tfrm_usa.h"
#include "toolbox/psi/byte_order.h"
#include "toolbox/psi/lcn_descriptor.h"
#include "toolbox/widgets/message_box.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace orvik {
namespace {

TEST(TfrmNitEditingTest, KeyFiltersAndPrepare)
{
    TfrmNitEditing d;
    d.show();
    d.edtFreq->clear();
    // Key events reach the edit one character at a time, so the form can drop the "a" and keep the
    // digits and the dot. Setting the text directly would bypass the key handling under test.
    QTest::keyClicks(d.edtFreq, QStringLiteral("12a.5"));
    EXPECT_EQ(d.edtFreq->text(), QStringLiteral("12.5"));
    d.PrepareCable();
    EXPECT_EQ(d.cbModu->count(), 5);
    EXPECT_TRUE(d.cbPolarization->isHidden());
    d.PrepareSatellite();
    EXPECT_EQ(d.cbModu->count(), 1);
    EXPECT_EQ(d.cbModu->currentText(), QStringLiteral("QPSK"));
    EXPECT_FALSE(d.cbPolarization->isHidden());
    EXPECT_EQ(d.lblRf_Unit->text(), QStringLiteral("Ghz"));
    // Going back to cable checks that PrepareCable undoes what PrepareSatellite showed, and not
    // just that a fresh form starts out hidden.
    d.PrepareCable();
    EXPECT_TRUE(d.cbPolarization->isHidden());
}

TEST(TAboutBox4Test, OkDisablesItsButtonCancelDoesNot)
{
    TAboutBox4 box;
    box.show();
    // This edit takes digits only: the dot is dropped as well, so "1.2" ends up as "12".
    QTest::keyClicks(box.Edit1, QStringLiteral("1.2"));
    EXPECT_EQ(box.Edit1->text(), QStringLiteral("12"));
    EXPECT_EQ(box.ComboBox1->currentText(), QStringLiteral("64QAM"));
    box.BitBtn2->click();
    EXPECT_TRUE(box.BitBtn1->isEnabled());
    // Shown again so that the visibility check after OK tells about that click, whatever the click
    // on BitBtn2 did to the window.
    box.show();
    box.BitBtn1->click();
    EXPECT_FALSE(box.BitBtn1->isEnabled());
    EXPECT_FALSE(box.isVisible());
}

TEST(TfrmLcnTest, EditsABlockThroughItsButtons)
{
    MessageBoxRecorder boxes;
    auto block = std::make_unique<TLcnBlock>();
    TfrmLcn d;
    d.LoadBlock(*block);
    // A block without any list still selects a descriptor variant: rb83 is on, and the first save
    // below writes tag 0x83.
    EXPECT_TRUE(d.rb83->isChecked());
    EXPECT_EQ(d.lvLcn->topLevelItemCount(), 0);

    // A service added without "Add" on its channel list stays out of the block.
    d.edtService_id->setText(QStringLiteral("0x0102"));
    d.edtLogical_channel_number->setText(QStringLiteral("1023"));
    d.chkVisible_service_flag->setChecked(true);
    d.btnItemAdd->click();
    ASSERT_EQ(d.lvLcnItem->topLevelItemCount(), 1);
    // The id may be typed in hexadecimal, but the row shows it in decimal: 0x0102 is 258.
    EXPECT_EQ(d.lvLcnItem->topLevelItem(0)->text(0), QStringLiteral("258"));
    EXPECT_EQ(d.lvLcnItem->topLevelItem(0)->text(1), QStringLiteral("Yes"));
    d.SaveBlock(*block);
    EXPECT_EQ(block->descriptorTag, 0x83);
    EXPECT_EQ(block->listCount, 0);

    // Choosing a country fills the short code; a two-letter code is kept with a zero byte.
    d.cbCountry_code->setCurrentIndex(d.cbCountry_code->findText(QStringLiteral("JAPAN")));
    // The handler is called by hand, so the check does not depend on which combo box signal it is
    // connected to.
    d.cbCountry_codeChange();
    EXPECT_EQ(d.edtShort_country_code->text(), QStringLiteral("JPN"));
    d.edtShort_country_code->setText(QStringLiteral("JP"));
    d.edtlblChannel_list_id->setText(QStringLiteral("1"));
    d.edtChannel_list_name->setText(QStringLiteral("A"));
    // Adding the channel list takes the service rows on show with it, which is how service 258
    // finally reaches the block on the next save.
    d.btnAdd->click();
    d.rb87->setChecked(true);
    d.SaveBlock(*block);
    EXPECT_EQ(block->descriptorTag, 0x87);
    ASSERT_EQ(block->listCount, 1);
    EXPECT_EQ(block->lists[0].countryCode, (std::array<char, 3>{'J', 'P', '\0'}));
    EXPECT_EQ(block->lists[0].serviceCount, 1);
    EXPECT_EQ(block->lists[0].services[0].logicalChannelNumber, 1023);
    QByteArray descriptor;
    BuildLcnV2Descriptor(descriptor, *block);
    // Length 0B is 11 bytes: list id 01, name length 01, "A" as 41, three country bytes with the
    // zero kept, service length 04, then service id 0102 and 83FF. The last two bytes hold the
    // visible flag in the top bit and channel number 1023 (0x03FF) below it.
    EXPECT_EQ(descriptor, test::Hex("870B 01 01 41 4A5000 04 0102 83FF"));

    // A number that does not convert is shown and adds no row.
    d.edtService_id->setText(QStringLiteral("x"));
    d.btnItemAdd->click();
    EXPECT_EQ(d.lvLcnItem->topLevelItemCount(), 1);
    EXPECT_EQ(boxes.count(), 1);

    // Loading keeps the service rows on show; selecting a channel list replaces them.
    d.btnItemClear->click();
    d.LoadBlock(*block);
    EXPECT_EQ(d.lvLcnItem->topLevelItemCount(), 0);
    // LoadBlock selects no channel list by itself, so the table stayed empty until here. The row
    // that appears comes from the loaded list, which clearing the table did not touch.
    d.lvLcn->setCurrentItem(d.lvLcn->topLevelItem(0));
    EXPECT_EQ(d.lvLcnItem->topLevelItemCount(), 1);
    EXPECT_EQ(d.edtShort_country_code->text(), QStringLiteral("JP"));
    EXPECT_TRUE(d.btnModify->isEnabled());
}

// Modify puts only the edits over the row it modifies: a visible flag of 5 shown as "Yes" and the
// name's bytes past its end stay while the operator leaves them; the box cleared is the operator's 0.
TEST(TfrmLcnTest, ModifyKeepsWhatTheOperatorDidNotTouch)
{
    auto block = std::make_unique<TLcnBlock>();
    block->descriptorTag = 0x83;
    block->listCount = 1;
    TLcnChannelList &list = block->lists[0];
    list.channelListId = 4;
    list.name = {'L', 'i', 's', 't'};
    list.name[9] = 'Z'; // past the name's end
    list.countryCode = {'J', 'P', 'N'};
    list.serviceCount = 2;
    list.services[0] = {0x0102, 5, 100};
    list.services[1] = {0x0103, 1, 101};
    // A copy of the whole block, so that the comparison also catches changes in bytes that have no
    // control on the form.
    const TLcnBlock before = *block;
    TfrmLcn d;
    d.LoadBlock(*block);
    d.lvLcn->setCurrentItem(d.lvLcn->topLevelItem(0));
    d.lvLcnItem->setCurrentItem(d.lvLcnItem->topLevelItem(0));
    ASSERT_TRUE(d.chkVisible_service_flag->isChecked());
    // An edit travels in three steps: btnItemModify puts the fields into the service row,
    // btnModify puts the rows into the channel list, and SaveBlock writes the lists to the block.
    // Skipping the middle step would leave the edit out of the block.
    d.btnItemModify->click();
    d.btnModify->click();
    d.SaveBlock(*block);
    EXPECT_TRUE(*block == before);

    // The channel list is not selected again, so this round relies on it still being current after
    // the first Modify and on its service rows still being on show.
    d.lvLcnItem->setCurrentItem(d.lvLcnItem->topLevelItem(1));
    d.chkVisible_service_flag->setChecked(false);
    d.btnItemModify->click();
    d.btnModify->click();
    d.SaveBlock(*block);
    EXPECT_EQ(block->lists[0].services[0].visibleServiceFlag, 5);
    EXPECT_EQ(block->lists[0].services[1].visibleServiceFlag, 0);
    EXPECT_EQ(block->lists[0].name[9], 'Z');
}

TEST(TfrmUsaTest, DeviceRecordRoundTripKeepsItsOtherBytes)
{
    MessageBoxRecorder boxes;
    TVctRecord record{};
    record.transportStreamId = 0x1234;
    record.channelCount = 1;
    record.unused = 0xDEADBEEF;
    record.modulationMode = 2;
    record.carrierFrequency = 70000; // above 16 bits
    // The values follow the record's order and not the table's columns: 0x77 is the reserved
    // field, and 3 is the program number that column 0 shows as 0x0003.
    record.channels[0] = {{'N', 'E', 'W', 'S', '\0', '\0', '\0'}, 0x77, 7, 1, 3, 9};
    Tfrm_USA d;
    const bool opened = test::WithModal<Tfrm_USA>(
        [](Tfrm_USA *dlg) {
            EXPECT_EQ(dlg->edtCarrierFrequency->text(), QStringLiteral("70000"));
            EXPECT_EQ(dlg->edtChannelTSID->text(), QStringLiteral("0x1234"));
            EXPECT_EQ(dlg->sgDevNameManage->item(0, 0)->text(), QStringLiteral("0x0003"));
            // A blank row between two channels is skipped; a long name is cut to 7 characters.
            dlg->btnAddIpAndPort->click();
            dlg->btnAddIpAndPort->click();
            // Row 0 is the loaded channel and the two clicks added rows 1 and 2. Only row 2 is
            // filled, so row 1 stays blank and the record ends with two channels. The table takes
            // ownership of the items passed to setItem.
            const char *cells[] = {"0x10", "LONGNAME9", "8", "2", "11"};
            for (int c = 0; c < 5; ++c)
                dlg->sgDevNameManage->setItem(2, c, new QTableWidgetItem(QString::fromLatin1(cells[c])));
            // A number that does not convert keeps the dialog open.
            dlg->sgDevNameManage->setItem(0, 2, new QTableWidgetItem(QStringLiteral("seven")));
            dlg->OKBtn->click();
            EXPECT_TRUE(dlg->isVisible());
            dlg->sgDevNameManage->item(0, 2)->setText(QStringLiteral("7"));
            dlg->OKBtn->click();
        },
        [&] { EXPECT_EQ(d.ExecuteDeviceVct(record), 1); });
    // Without this check a dialog that never opened would skip every expectation in the callback.
    ASSERT_TRUE(opened);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(record.carrierFrequency, 70000u);
    EXPECT_EQ(record.unused, 0xDEADBEEFu);
    ASSERT_EQ(record.channelCount, 2);
    EXPECT_EQ(record.channels[0].reserved, 0x77);
    EXPECT_EQ(record.channels[1].programNumber, 0x10);
    // All seven bytes are compared because the cut name fills the array and leaves no room for a
    // terminating zero.
    EXPECT_EQ(QByteArray(record.channels[1].shortName.data(), 7), QByteArray("LONGNAM"));
    EXPECT_EQ(record.channels[1].sourceId, 11);
}

// Enter confirms the table (OK is the default button); it adds no row.
TEST(TfrmUsaTest, EnterConfirmsTheTable)
{
    MessageBoxRecorder boxes;
    TVctRecord record{};
    record.channelCount = 1;
    Tfrm_USA d;
    // Starts at 0 so that the 1 expected below can only come from the dialog's result.
    int result = 0;
    ASSERT_TRUE(test::WithModal<Tfrm_USA>(
        [](Tfrm_USA *dlg) {
            // The key goes to a line edit and not to the button: QLineEdit lets Return pass on to
            // the dialog, which then clicks its default button.
            QTest::keyClick(dlg->edtTransportStreamID, Qt::Key_Return);
            if (dlg->isVisible())
                dlg->done(2); // Enter did not confirm: cancel rather than wait
        },
        [&] { result = d.ExecuteDeviceVct(record); }));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(record.channelCount, 1);
}

TEST(TfrmUsaTest, EmptyTableShowsOneRowAndSendsNoChannel)
{
    MessageBoxRecorder boxes;
    TVctRecord record{};
    Tfrm_USA d;
    ASSERT_TRUE(test::WithModal<Tfrm_USA>(
        [](Tfrm_USA *dlg) {
            // A record with no channels still offers one row to type into. Left blank, that row is
            // skipped on OK like any other blank row, so the count stays 0.
            EXPECT_EQ(dlg->sgDevNameManage->rowCount(), 1);
            dlg->OKBtn->click();
        },
        [&] { d.ExecuteDeviceVct(record); }));
    EXPECT_EQ(record.channelCount, 0);
}

TEST(TfrmD89NitAddTest, ShowsAndReadsBackAnEntry)
{
    MessageBoxRecorder boxes;
    TIsdbNitTsEntry entry;
    entry.transport_stream_id = 0x7FE0;
    entry.service_count = 2;
    entry.service_ids[0] = 0x0400;
    entry.service_ids[1] = 0x0401;
    entry.frequency_count = 1;
    entry.frequencies[0] = 473500000;
    entry.guard_interval = 7;
    entry.byte71 = 0x33;
    // Execute is called on a TfrmD78NitAdd, while the window that turns modal is looked up as a
    // TfrmD89NitAdd.
    TfrmD78NitAdd d;
    ASSERT_TRUE(test::WithModal<TfrmD89NitAdd>(
        [](TfrmD89NitAdd *dlg) {
            EXPECT_EQ(dlg->edtTransport_stream_id->text(), QStringLiteral("7FE0"));
            EXPECT_EQ(dlg->lvXY->topLevelItem(1)->text(0), QStringLiteral("1025"));
            EXPECT_EQ(dlg->lvFrequency->topLevelItem(0)->text(0), QStringLiteral("473.5"));
            EXPECT_EQ(dlg->cbGuard_interval->currentIndex(), -1); // 7: no row holds it
            // Frequencies are typed in MHz and stored in Hz: 512.0071234 is 512007123.4 Hz, and
            // the entry gets 512007123.
            dlg->edtFrequency->setText(QStringLiteral("512.0071234"));
            dlg->btnFrequencyAdd->click();
            dlg->edtTSName->setText(QString(70, QLatin1Char('x')));
            dlg->edtFrequency->setText(QStringLiteral("abc"));
            // Adding does not check the text, so "abc" becomes row 2 after 473.5 and 512.0071234.
            // It is OK that refuses it, with one message, and deleting that row lets the second OK
            // through.
            dlg->btnFrequencyAdd->click();
            dlg->OKBtn->click(); // refused: "abc" is no frequency
            EXPECT_TRUE(dlg->isVisible());
            dlg->lvFrequency->setCurrentItem(dlg->lvFrequency->topLevelItem(2));
            dlg->btnFrequencyDel->click();
            dlg->OKBtn->click();
        },
        [&] { EXPECT_TRUE(d.Execute(entry)); }));
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(entry.guard_interval, 7); // as the entry held it
    EXPECT_EQ(entry.frequency_count, 2);
    EXPECT_EQ(entry.frequencies[1], 512007123u);
    EXPECT_EQ(entry.name(), QString(64, QLatin1Char('x')));
    EXPECT_EQ(entry.byte71, 0x33);

    const TIsdbNitTsEntry before = entry;
    ASSERT_TRUE(test::WithModal<TfrmD89NitAdd>(
        [](TfrmD89NitAdd *dlg) {
            // A real edit comes before Cancel, so the equality below proves that the edit was
            // thrown away.
            dlg->edtKeyID->setText(QStringLiteral("9"));
            dlg->CancelBtn->click();
        },
        [&] { EXPECT_FALSE(d.Execute(entry)); }));
    EXPECT_EQ(entry, before);
}

// OK on an entry the operator did not touch gives it back as it was: a flag byte of 5 shown as checked
// and the name's bytes past its end stay; a name typed and the box cleared are the operator's.
TEST(TfrmD89NitAddTest, AnEntryLeftAsShownGoesBackAsItWas)
{
    TIsdbNitTsEntry entry;
    entry.terrestrial_delivery_in_use = 5;
    entry.setName(QStringLiteral("Name"));
    entry.ts_name[10] = 'Z'; // past the name's NUL
    const TIsdbNitTsEntry before = entry;
    TfrmD78NitAdd d;
    ASSERT_TRUE(test::WithModal<TfrmD89NitAdd>(
        [](TfrmD89NitAdd *dlg) {
            EXPECT_TRUE(dlg->chkTerrDelSysDes_Use->isChecked());
            dlg->OKBtn->click();
        },
        [&] { EXPECT_TRUE(d.Execute(entry)); }));
    EXPECT_EQ(entry, before);

    ASSERT_TRUE(test::WithModal<TfrmD89NitAdd>(
        [](TfrmD89NitAdd *dlg) {
            dlg->chkTerrDelSysDes_Use->setChecked(false);
            dlg->edtTSName->setText(QStringLiteral("Other"));
            dlg->OKBtn->click();
        },
        [&] { EXPECT_TRUE(d.Execute(entry)); }));
    EXPECT_EQ(entry.terrestrial_delivery_in_use, 0);
    EXPECT_EQ(entry.name(), QStringLiteral("Other"));
    // A typed name replaces the whole field: "Other" takes five bytes, yet the old byte at index
    // 10 is cleared too.
    EXPECT_EQ(entry.ts_name[10], '\0');
}

TEST(TfrmD89NitAddTest, ChoicesShowTheEntrysValueAndAValueNoRowHoldsGoesBackAsItWas)
{
    // Guard interval and transmission mode: the value the entry holds, the row picked (-1 none),
    // the row shown on opening and the value written back on OK.
    const struct {
        std::uint8_t held;
        int pick;
        int shown;
        std::uint8_t written;
    } cases[] = {{2, -1, 2, 2}, {2, 3, 2, 3}, {9, -1, -1, 9}, {0xFF, -1, -1, 0xFF}, {9, 1, -1, 1}};
    // One object serves all the cases, so a row left over from the previous opening would show up
    // as a wrong index in the next.
    TfrmD78NitAdd d;
    for (const auto &c : cases) {
        TIsdbNitTsEntry entry;
        entry.guard_interval = c.held;
        entry.transmission_mode = c.held;
        // currentIndex() does not return -2, so a callback that did not run cannot be mistaken for
        // "no row selected", which is -1.
        int guardShown = -2;
        int modeShown = -2;
        ASSERT_TRUE(test::WithModal<TfrmD89NitAdd>(
            [&](TfrmD89NitAdd *dlg) {
                guardShown = dlg->cbGuard_interval->currentIndex();
                modeShown = dlg->cbTransmissionMode->currentIndex();
                // A pick of -1 leaves both boxes alone. With 9 held, that writes 9 back although
                // no row shows it, while picking row 1 writes 1.
                if (c.pick >= 0) {
                    dlg->cbGuard_interval->setCurrentIndex(c.pick);
                    dlg->cbTransmissionMode->setCurrentIndex(c.pick);
                }
                dlg->OKBtn->click();
            },
            [&] { EXPECT_TRUE(d.Execute(entry)); }));
        // The cast makes the failure text show a number, since a std::uint8_t would be streamed as
        // a character.
        EXPECT_EQ(guardShown, c.shown) << int(c.held);
        EXPECT_EQ(modeShown, c.shown) << int(c.held);
        EXPECT_EQ(entry.guard_interval, c.written) << int(c.held) << " " << c.pick;
        EXPECT_EQ(entry.transmission_mode, c.written) << int(c.held) << " " << c.pick;
    }
}

} // namespace
} // namespace orvik
