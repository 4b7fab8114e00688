/*
 * Tests the D75 panel through its buttons against a fake unit that exchanges one 92-byte block:
 * command 01 reads it and command 02 writes it back. The fixture binds the panel to the unit and
 * replaces both file dialogs, so that a test steers Save and Load by the path in a member. Get
 * fills the controls and the kept block, Set lays the edits over that block and reads again, and
 * the configuration file passes through the same controls. The remaining tests check that a bad
 * reply, field or file leaves everything as it was.
 */
#include "panels/base/dev_mange.h"
#include "panels/d75/tfm_d75.h"
#include "shell/core/byte_compare.h"
#include "support/fake_device.h"
#include "support/test_env.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace orvik;
using orvik::test::FakeDevice;
using orvik::test::SameBytes;

namespace {

const QByteArray kGet("\x47\x75\x01", 3);
const QByteArray kSetHeader("\x47\x75\x02", 3);

// Stores a 32-bit value low byte first: 0xC0A80102 becomes 02 01 a8 c0. The caller must leave four
// bytes of room from the given offset.
void Put32(QByteArray &block, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        block[at + i] = char(v >> (8 * i));
}

// What the device reports: every field set, a reference channel (0x99) that no row carries, and
// a pattern in the 8 bytes the panel does not use.
QByteArray DeviceBlock()
{
    QByteArray b(92, '\0');
    Put32(b, 0, 0x1FFF);
    Put32(b, 4, 3);
    b[8] = 75;               // strength 75 %
    // Low byte first as well: 2 + 1 * 256 = 258.
    b[10] = 2, b[11] = 1;    // quality 258
    Put32(b, 12, 0xC0A80102); // 192.168.1.2
    Put32(b, 16, 0xFFFFFF00);
    Put32(b, 20, 0xC0A80101);
    Put32(b, 24, 1);
    Put32(b, 28, 2048);
    // The counters fill bytes 32 to 63. 0xFFFFFFFF has to appear as 4294967295, which would fail
    // if the panel treated counters as signed.
    const quint32 counters[] = {100000, 7, 0xFFFFFFFF, 1, 2, 3, 4, 5};
    for (int i = 0; i < 8; ++i)
        Put32(b, 32 + 4 * i, counters[i]);
    Put32(b, 64, 0);
    Put32(b, 68, 0x30);
    Put32(b, 72, 123456);
    Put32(b, 76, 0x99);
    Put32(b, 80, 470000);
    // Bytes 84 to 91 receive 0x11, 0x22 and so on up to 0x88, all different, so that a lost or
    // shifted byte shows when the block is written back.
    for (int i = 84; i < 92; ++i)
        b[i] = char(0x11 * (i - 83));
    return b;
}

class D75Panel : public testing::Test
{
protected:
    void SetUp() override
    {
        // The tests compare message texts, so the language is fixed before the panel builds its
        // interface.
        SetLanguage(kLanguageEnglish);
        panel.SetDevice(device.ip(), device.port());
        panel.InitUI();
        // Both functions read the member when they are called, so a test can change the path after
        // SetUp; an empty path stands for a cancelled dialog.
        panel.chooseSaveFile = [this] { return file; };
        panel.chooseOpenFile = [this] { return file; };
        QDir().mkpath(orvik::test::testRoot() + QStringLiteral("/d75_panel"));
    }

    // Puts the panel into the state after a successful read, then removes the script and the
    // recorded request. Tests that call it therefore count requests from zero and must script any
    // later answer themselves.
    void Get()
    {
        device.echoWith(kGet, DeviceBlock());
        QTest::mouseClick(panel.btnGet, Qt::LeftButton);
        device.clearScript();
        device.clearRequests();
    }

    // Looks a control up by object name, first among the line edits and then among the combo
    // boxes. The name must belong to one of the two, since the second result is used without a
    // check.
    QString text(const char *name) const
    {
        if (auto *edit = panel.findChild<QLineEdit *>(QLatin1String(name)))
            return edit->text();
        return panel.findChild<QComboBox *>(QLatin1String(name))->currentText();
    }

    // Declared before the panel and so destroyed after it: the unit outlives the panel that is
    // bound to it.
    FakeDevice device;
    TfmD75 panel;
    QString file = orvik::test::testRoot() + QStringLiteral("/d75_panel/params.cfg");
};

} // namespace

TEST_F(D75Panel, GetShowsEveryField)
{
    device.echoWith(kGet, DeviceBlock());
    QTest::mouseClick(panel.btnGet, Qt::LeftButton);
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_TRUE(SameBytes(device.lastRequest(), kGet));

    // The PID and the reference channels are shown in hex, the other numbers in decimal: 0x30
    // appears as "30" and 2048 as "2048Kbps".
    const std::pair<const char *, const char *> shown[] = {
        {"edtPMTPID", "1FFF"},       {"cbPowSet", "3"},             {"edtStreng", "75"},
        {"edtQuality", "258"},       {"cbbandRateCtrl", "2048Kbps"}, {"edtrx_frames", "100000"},
        {"edttx_frames", "7"},       {"edtrx_octets", "4294967295"}, {"edttx_error_octets", "5"},
        {"cbTxRefch", "30"},         {"edtTxRefdata", "123456"},    {"cbRxRefch", ""}, // 0x99: no row
        {"edtRxRefdata", "470000"},
    };
    for (const auto &[name, value] : shown)
        EXPECT_EQ(text(name), QLatin1String(value)) << name;
    EXPECT_EQ(panel.pnlipaddr->GetIP(), 0xC0A80102u);
    EXPECT_EQ(panel.pnlipmask->GetIP(), 0xFFFFFF00u);
    EXPECT_EQ(panel.pnlipgateaddr->GetIP(), 0xC0A80101u);
    EXPECT_TRUE(panel.chkuserServiceCtrl->isChecked());
    EXPECT_FALSE(panel.chkclearCnt->isChecked());
}

// The edited fields change; strength, quality, counters, reference data and the unused bytes go
// back as the last Get delivered them (zeros before any Get). A Set is followed by a Get.
TEST_F(D75Panel, SetWritesTheEditsOverTheLastReadBlock)
{
    struct Case {
        const char *name;
        bool getFirst;
        QByteArray expected;
    };
    // The expected write starts from the block the unit reported and changes the PID at 0, the
    // mask at 16 and the service flag at 24, which match the three edits below. All other bytes
    // must come back untouched.
    QByteArray afterGet = DeviceBlock();
    Put32(afterGet, 0, 0xABC);
    Put32(afterGet, 16, 0xC0A80102);
    Put32(afterGet, 24, 0);
    // Before any Get the bytes no edit shows are not known: Set says so and sends nothing.
    {
        // Lives in its own scope, so it records just the refusal of this first Set.
        MessageBoxRecorder refused;
        QTest::mouseClick(panel.btnSet, Qt::LeftButton);
        EXPECT_EQ(device.requestCount(), 0u);
        ASSERT_EQ(refused.count(), 1);
        EXPECT_TRUE(refused.lastText().startsWith(QStringLiteral("Read the device first")));
    }
    const Case cases[] = {{"after a Get", true, afterGet}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.getFirst)
            Get();
        panel.edtPMTPID->setText(QStringLiteral("abc"));
        panel.pnlipmask->SetIP(0xC0A80102);
        panel.chkuserServiceCtrl->setChecked(false);
        // The unit confirms the write with the header alone. The read is scripted too, because the
        // panel sends a Get after the confirmed Set.
        device.reply(kSetHeader, kSetHeader);
        device.echoWith(kGet, DeviceBlock());
        QTest::mouseClick(panel.btnSet, Qt::LeftButton);
        ASSERT_TRUE(device.waitForRequests(2));
        EXPECT_TRUE(SameBytes(device.requests()[0], kSetHeader + c.expected));
        // Spells the wire order out as text, skipping the 3 header bytes, so that this check does
        // not rest on Put32, which built the expected block.
        EXPECT_EQ(device.requests()[0].mid(3 + 16, 4).toHex(' '), QByteArray("02 01 a8 c0"));
        EXPECT_TRUE(SameBytes(device.requests()[1], kGet));
        device.clearScript();
        device.clearRequests();
    }
}

// One reply is a byte short, 91 of 92, and the other has the full length but carries the write
// command. Nothing was read before, so the edits must still be empty.
TEST_F(D75Panel, AShortOrForeignReplyChangesNothing)
{
    const QByteArray replies[] = {kGet + DeviceBlock().first(91), QByteArray("\x47\x75\x02", 3) + DeviceBlock()};
    for (const QByteArray &reply : replies) {
        device.reply(kGet, reply);
        QTest::mouseClick(panel.btnGet, Qt::LeftButton);
        device.clearScript();
    }
    EXPECT_EQ(panel.edtPMTPID->text(), QString());
    EXPECT_EQ(text("edtStreng"), QString());
    // Two presses make two requests, so a rejected reply is not followed by another attempt.
    EXPECT_EQ(device.requestCount(), 2u);
}

// "G" is not a hex digit. Set and Save each show one message, which gives the count of two, and
// neither sends nor writes anything.
TEST_F(D75Panel, ANonHexPidStopsSetAndSaveCfg)
{
    MessageBoxRecorder boxes;
    // A file left by another test would hide the result, so it is removed before its absence is
    // checked.
    QFile::remove(file);
    panel.edtPMTPID->setText(QStringLiteral("12G"));
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    QTest::mouseClick(panel.btnSaveCfg, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_FALSE(QFile::exists(file));
}

// Saves what was read, changes three controls, and loads the file to get them back. The PID is
// stored as the hex text of its edit, the address in dotted form and the reference channel in
// decimal, so 0x99 becomes 153.
TEST_F(D75Panel, SaveCfgAndLoadCfgKeepTheSettings)
{
    Get();
    QFile::remove(file);
    QTest::mouseClick(panel.btnSaveCfg, Qt::LeftButton);
    QSettings ini(file, QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("Params/pid")).toString(), QStringLiteral("1FFF"));
    EXPECT_EQ(ini.value(QStringLiteral("Params/ipaddr")).toString(), QStringLiteral("192.168.1.2"));

    // The reference channel no row holds is saved as read, not as a row's value, and loads back.
    EXPECT_EQ(ini.value(QStringLiteral("Params/refch1")).toString(), QStringLiteral("153"));

    panel.edtPMTPID->setText(QStringLiteral("5"));
    panel.cbPowSet->setCurrentIndex(7);
    panel.pnlipaddr->SetIP(0);
    QTest::mouseClick(panel.btnLoadCfg, Qt::LeftButton);
    EXPECT_EQ(panel.edtPMTPID->text(), QStringLiteral("1FFF"));
    EXPECT_EQ(panel.cbPowSet->currentText(), QStringLiteral("3"));
    EXPECT_EQ(panel.pnlipaddr->GetIP(), 0xC0A80102u);
    EXPECT_EQ(panel.cbRxRefch->currentIndex(), -1);
    // With no row to select, the value lives on in the kept block alone; the next Set would take
    // it from there.
    EXPECT_EQ(panel.params()->kept().mid(76, 4).toHex(), QByteArray("99000000"));
    EXPECT_EQ(device.requestCount(), 0u); // the operator sends with Set
}

// A choice value no row holds loads only when it is the value the panel read: another one is refused.
TEST_F(D75Panel, LoadCfgRefusesAChoiceValueNeitherListedNorRead)
{
    MessageBoxRecorder boxes;
    // This read makes 0x99, or 153, the one unlisted value that the file may carry for the
    // reference channel.
    Get();
    QFile::remove(file);
    QTest::mouseClick(panel.btnSaveCfg, Qt::LeftButton);
    {
        // The inner scope ends the QSettings object, which writes its changes to the file before
        // Load opens it.
        QSettings ini(file, QSettings::IniFormat);
        ini.setValue(QStringLiteral("Params/pid"), QStringLiteral("100"));
        // 152 is 0x98, one below the value that was read and not in the list either.
        ini.setValue(QStringLiteral("Params/refch1"), QStringLiteral("152"));
    }
    QTest::mouseClick(panel.btnLoadCfg, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("refch1"))) << boxes.lastText().toStdString();
    // The file's PID of 100 is valid by itself, but a refused file must not be applied in part, so
    // the edit keeps the value from the Get.
    EXPECT_EQ(panel.edtPMTPID->text(), QStringLiteral("1FFF"));
}

// A refused file and a cancelled dialog leave the controls as they were.
TEST_F(D75Panel, LoadCfgRefusesABadFileAndACancelledDialog)
{
    MessageBoxRecorder boxes;
    Get();
    panel.edtPMTPID->setText(QStringLiteral("5"));
    {
        QFile bad(file);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file has no PID and an address of three numbers instead of four. The message is
        // expected to name the PID.
        bad.write("[Params]\npowSet=3\nipaddr=192.168.1\n");
    }
    QTest::mouseClick(panel.btnLoadCfg, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("pid"))) << boxes.lastText().toStdString();

    file.clear(); // the operator cancels
    QTest::mouseClick(panel.btnLoadCfg, Qt::LeftButton);
    // Still the one message from the bad file: cancelling the dialog is silent.
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(panel.edtPMTPID->text(), QStringLiteral("5"));
}

// Activation reads the device only while it is in the online list; the factory setting always.
TEST_F(D75Panel, ActivationAndFactorySettingReadTheDevice)
{
    device.echoWith(kGet, DeviceBlock());
    panel.SetActive(true); // not online: no read
    panel.SetActive(false);
    EXPECT_EQ(device.requestCount(), 0u);

    GetDevMange()->Add(device.ip(), 0x75);
    panel.SetActive(true);
    // The list is shared with other tests and is emptied before the checks. It also means that the
    // unit is offline again when the factory setting is tried.
    GetDevMange()->Clear();
    EXPECT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(panel.edtPMTPID->text(), QStringLiteral("1FFF"));

    panel.FactorySetting();
    // One read from the activation and one from the factory setting, the latter although the unit
    // is no longer listed.
    EXPECT_EQ(device.requestCount(), 2u);
    EXPECT_TRUE(SameBytes(device.lastRequest(), kGet));
}
