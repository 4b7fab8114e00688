/*
 * Exercises the dialogs for adding and editing equipment, TAboutBox1XX and TAboutBox2, on a fixed
 * set of device kinds. A test prepares a dialog, picks a kind or runs the detection, enters name
 * and address, and presses OK; Confirmed() then tells whether the input was accepted. The kind
 * decides whether an IP or an SMC address is expected, and in the add dialog also the port.
 * Message boxes are recorded, so refusals with a message and silent ones can be told apart.
 */
#include "shell/dialogs/t_about_box1xx.h"
#include "shell/dialogs/t_about_box2.h"

#include "device_kinds_fixture.h"
#include "support/fake_device.h"
#include "toolbox/widgets/message_box.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

namespace orvik {
namespace {

class EquipmentDialogTest : public testing::Test {
protected:
    void SetUp() override { test::SetUpDeviceKinds(); }

    // Each row carries its TDevClassInfo as item data, and the search compares type and subtype
    // there, not the visible text. Subtype 0 finds the plain type; -1 means the kind is not
    // offered.
    static int indexOfType(const TEquipmentDialog &dialog, int type, int subtype = 0)
    {
        for (int i = 0; i < dialog.ComboBox1->count(); ++i) {
            const auto info = dialog.ComboBox1->itemData(i).value<TDevClassInfo>();
            if (info.type == type && info.subtype == subtype)
                return i;
        }
        return -1;
    }

    static void choose(TEquipmentDialog &dialog, int type)
    {
        const int index = indexOfType(dialog, type);
        ASSERT_GE(index, 0);
        dialog.ComboBox1->setCurrentIndex(index);
        // QComboBox emits activated only when the user picks a row, not on setCurrentIndex().
        // Without this line the dialog would show the new kind but not react to it.
        emit dialog.ComboBox1->activated(index);
    }

    // Uses setText(), which goes around the edit's input filter, so texts that could not be typed
    // still reach the checks behind OK.
    static void confirm(TEquipmentDialog &dialog, const QString &name, const QString &address)
    {
        dialog.Edit1->setText(name);
        dialog.Edit2->setText(address);
        dialog.btnOk->click();
    }
};

TEST_F(EquipmentDialogTest, OffersTheAddableKindsThenTheSubtypes)
{
    TAboutBox1XX dialog;
    // The six plain types of the fixture fill rows 0 to 5 and the subtypes follow, so 0x2000 of
    // 0x4A must lie above row 5.
    ASSERT_EQ(dialog.ComboBox1->count(), 6 + SubtypeNameCount());
    EXPECT_EQ(dialog.ComboBox1->itemData(0).value<TDevClassInfo>().type, 1);
    EXPECT_EQ(dialog.ComboBox1->itemData(5).value<TDevClassInfo>().type, 0x86);
    EXPECT_GT(indexOfType(dialog, 0x4A, 0x2000), 5);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Equipment"));
    EXPECT_EQ(dialog.lblDev_Type->text(), QStringLiteral("Equipment Type"));
}

TEST_F(EquipmentDialogTest, AddressMessagesKeepTheDialogOpen)
{
    TAboutBox1XX dialog;
    dialog.Prepare();
    MessageBoxRecorder boxes;
    // The message depends on the octet at fault: the first and second have their own texts, which
    // differ by one blank, while a bad last octet or a missing part gives the general one.
    const struct {
        const char *address;
        const char *message;
    } cases[] = {
        {"192.168.1.300", "IP Address Error"}, {"300.1.1.1", "IP  <256"}, {"1.300.1.1", "IP <256"},
        {"1.2.3", "IP Address Error"},         {".1.2.3", "IP Address Error"},
    };
    for (const auto &c : cases) {
        confirm(dialog, QStringLiteral("dev"), QString::fromLatin1(c.address));
        EXPECT_EQ(boxes.lastText(), QString::fromLatin1(c.message)) << c.address;
        EXPECT_FALSE(dialog.Confirmed());
    }
    // The address is valid here, so the message can only come from the empty name.
    confirm(dialog, QString(), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Please Input Value"));

    // Forgets the messages of the refused inputs, so a count of 0 below means that the accepted
    // one raised none.
    boxes.clear();
    dialog.Edit1->setText(QStringLiteral("dev"));
    dialog.Edit2->clear();
    QTest::keyClicks(dialog.Edit2, QStringLiteral(" 10.0.0.9 ")); // blanks do not even reach the edit
    EXPECT_EQ(dialog.Edit2->text(), QStringLiteral("10.0.0.9"));
    dialog.Edit2->setText(QStringLiteral(" 10.0.0.9 "));       // pasted with blanks
    dialog.btnOk->click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(dialog.Confirmed());
    EXPECT_EQ(dialog.Facts().address, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(dialog.Facts().portText, QStringLiteral("1000")); // the first kind is type 1
}

TEST_F(EquipmentDialogTest, AnalogModulatorTakesASerialAddress)
{
    TAboutBox1XX dialog;
    dialog.Prepare();
    // Created after Prepare(), so the one signal counted comes from choosing the kind.
    QSignalSpy captions(&dialog, &TAboutBox1XX::addressCaptionChanged);
    choose(dialog, 10);
    EXPECT_EQ(dialog.lblIpAddr->text(), QStringLiteral("SMC ADDRESS"));
    EXPECT_FALSE(dialog.edtPort->isEnabled());
    EXPECT_EQ(dialog.edtPort->text(), QStringLiteral("2007"));
    ASSERT_EQ(captions.count(), 1);
    EXPECT_EQ(captions.at(0).at(0).toString(), QStringLiteral("SMC ADDRESS"));

    MessageBoxRecorder boxes;
    // 0 and 256 lie just outside 1 to 255, and 7 inside it is accepted below.
    for (const char *address : {"0", "256"}) {
        confirm(dialog, QStringLiteral("modulator"), QString::fromLatin1(address));
        EXPECT_FALSE(dialog.Confirmed()) << address;
    }
    EXPECT_EQ(boxes.count(), 0); // silently not accepted
    confirm(dialog, QStringLiteral("modulator"), QStringLiteral("7"));
    EXPECT_TRUE(dialog.Confirmed());
    EXPECT_EQ(dialog.SelectedDevClass().type, 10);

    // Going back to an IP kind must undo all three effects: the caption, the locked port and the
    // port 2007.
    choose(dialog, 9);
    EXPECT_EQ(dialog.lblIpAddr->text(), QStringLiteral("IP Address"));
    EXPECT_TRUE(dialog.edtPort->isEnabled());
    EXPECT_EQ(dialog.edtPort->text(), QStringLiteral("1000"));
}

TEST_F(EquipmentDialogTest, APortThatIsNoNumberKeepsTheDialogOpen)
{
    TAboutBox1XX dialog;
    dialog.Prepare();
    // The third character is the letter o, so the text looks like 2007 but is no number.
    dialog.edtPort->setText(QStringLiteral("20o7"));
    MessageBoxRecorder boxes;
    confirm(dialog, QStringLiteral("dev"), QStringLiteral("10.0.0.1"));
    EXPECT_FALSE(dialog.Confirmed());
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(EquipmentDialogTest, DetectionSelectsTheKindTheDeviceReports)
{
    TAboutBox1XX dialog;
    dialog.Prepare();
    test::FakeDevice device;
    dialog.Edit2->setText(device.ip());
    dialog.edtPort->setText(QString::number(device.port()));

    // The fake device has no reply set up yet, so the detection fails and the first row stays
    // selected.
    dialog.SpeedButton1->click(); // no answer: nothing selected
    EXPECT_EQ(dialog.ComboBox1->currentIndex(), 0);

    QByteArray record(36, '\0');
    record[4] = 0x4A;                        // type word, as it lies in the record
    // The subtype is stored low byte first in bytes 26 and 27: 00 20 reads as 0x2000.
    record[27] = 0x20;                       // subtype 0x2000
    device.reply(QByteArray::fromHex("470F"), QByteArray::fromHex("470F") + record);
    dialog.SpeedButton1->click();
    EXPECT_EQ(dialog.ComboBox1->currentIndex(), indexOfType(dialog, 0x4A, 0x2000));
    // Choosing a kind by hand would put that kind's default port here. After detection the port
    // that reached the device has to stay.
    EXPECT_EQ(dialog.edtPort->text(), QString::number(device.port())); // the change handler did not run
}

TEST_F(EquipmentDialogTest, EditEquipmentIsFilledFromTheRecordAndEnterCancels)
{
    TAboutBox2 dialog;
    TDevNodeRecord record;
    record.type = 0x4A;
    record.subtype = 0x2000;
    record.setName(QStringLiteral("Rack 4"));
    record.setIp(QStringLiteral("10.1.1.4"));
    record.port = 2010;
    dialog.PrepareFrom(record);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Equipment"));
    EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("Rack 4"));
    EXPECT_EQ(dialog.Edit2->text(), QStringLiteral("10.1.1.4"));
    EXPECT_EQ(dialog.edtPort->text(), QStringLiteral("2010"));
    EXPECT_EQ(dialog.SelectedDevClass().subtype, 0x2000);
    // Type 0x77 is not among the offered kinds. The search then answers row 0, not -1 as the
    // test's own helper does.
    EXPECT_EQ(dialog.FindDevClassIndex(0x77, 0), 0);

    // Choosing type 10 in the add dialog locks the port at 2007; here the port stored in the
    // record must stay and remain editable.
    choose(dialog, 10); // only the label follows the kind
    EXPECT_EQ(dialog.lblIpAddr->text(), QStringLiteral("SMC ADDRESS"));
    EXPECT_EQ(dialog.edtPort->text(), QStringLiteral("2010"));
    EXPECT_TRUE(dialog.edtPort->isEnabled());

    dialog.show();
    // The fields hold a complete, valid record, so the rejection comes from the Enter key itself
    // and not from a failed check.
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
    EXPECT_FALSE(dialog.Confirmed());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
} // namespace orvik
