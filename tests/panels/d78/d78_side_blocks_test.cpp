#include "support/typed_edit.h"
#include "panels/d78/d78_decoder_panel.h"
#include "panels/d78/d78_test_device.h"
#include "toolbox/widgets/radio_group.h"

#include <QtCore/QtGlobal>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::D78Device;
using orvik::test::Hex;

namespace {

class D78SideBlocks : public orvik::test::D78PanelFixture
{
protected:
    QComboBox *combo(const char *name) const { return control<QComboBox>(name); }
    bool painted(QWidget *w) const { return w->palette().color(QPalette::Base) == QColor(Qt::red); }
};

QStringList g_d78Captured;

void D78CaptureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_d78Captured << message;
}

} // namespace

TEST_F(D78SideBlocks, GetReadsInOrderAndSetWritesInOrderToTheBoundPort)
{
    script();
    QTest::mouseClick(panel.btnGet, Qt::LeftButton);
    // Selection page, ISDB-T output, parameters, audio/video, interface, names, status, program
    // list, SI layers, output, periods, network ids: every one at the fake device's (bound) port.
    EXPECT_EQ(Hex(commands()), Hex(QByteArray::fromHex("37271a4c11a0a2471147135390555c")));

    device.clearRequests();
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    const QByteArray order = commands();
    EXPECT_EQ(Hex(order.left(14)), Hex(QByteArray::fromHex("5491565d4d12a1a32526251b3727")));
    EXPECT_TRUE(reports.rows.isEmpty());

    // The unit does not answer the audio and video settings: they count once they left, and Set
    // goes on.
    device.silence(D78Device::Cmd(0xA1));
    device.clearRequests();
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    EXPECT_TRUE(reports.rows.isEmpty()) << reports.rows.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Hex(commands().left(14)), Hex(order.left(14)));

    // A block the unit must echo and does not stops the write there, told once; the Get follows.
    device.silence(D78Device::Cmd(0x4D));
    device.clearRequests();
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    ASSERT_EQ(reports.rows.size(), 1);
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("ISDB-T output parameters"))) << reports.rows[0].toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("not sent: parameters"))) << reports.rows[0].toStdString();
    EXPECT_EQ(Hex(commands().left(6)), Hex(QByteArray::fromHex("5491565d4d37")));

    // A failed parameter read ends Get after the reads before it.
    device.clearScript();
    script();
    device.silence(D78Device::Cmd(0x11));
    device.clearRequests();
    QTest::mouseClick(panel.btnGet, Qt::LeftButton);
    EXPECT_EQ(Hex(commands()), Hex(QByteArray::fromHex("37271a4c11a0a2")));
}

TEST_F(D78SideBlocks, GetShowsThemAndSetSendsThemBackAsRead)
{
    Get();
    EXPECT_EQ(text("cbVccswitch"), QStringLiteral("EIA708"));
    EXPECT_EQ(text("chkVfingerswitch"), QStringLiteral("1"));
    EXPECT_TRUE(panel.rbSDI->isChecked());
    EXPECT_EQ(control<RadioGroup>("rgCh00_chCAT")->itemIndex(), 4); // "Off"
    EXPECT_EQ(text("edtNitCh0"), QStringLiteral("255"));
    EXPECT_EQ(text("edtOriginal_network_id"), QStringLiteral("1122"));
    EXPECT_EQ(text("edtTransport_stream_id"), QStringLiteral("CDAB"));
    EXPECT_EQ(text("chkAsi_descramb_flag"), QStringLiteral("1"));
    EXPECT_EQ(text("chkIp_descramb_flag"), QStringLiteral("0"));
    EXPECT_EQ(text("cbOutputmode"), QStringLiteral("IP passthrougth"));
    EXPECT_EQ(text("edtOutputBitrate2"), QStringLiteral("18.5"));
    EXPECT_EQ(text("cbchTransMode_out1"), QStringLiteral("8k(mode 3)"));
    EXPECT_EQ(text("cbInterLenC_out1"), QStringLiteral("4"));
    EXPECT_EQ(text("cbSegNumberB_out1"), QStringLiteral("12"));
    EXPECT_EQ(panel.editSegNumberTotal_out1->text(), QStringLiteral("13"));

    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    const struct {
        int command;
        QByteArray bytes;
    } expected[] = {
        {0x54, QByteArray(1, '\x01') + D78Device::SiLayers()},
        {0x91, D78Device::OutputBlock()},
        {0x56, QByteArray(1, '\x01') + D78Device::Periods()},
        {0x5D, D78Device::NetworkIds()},
        {0x4D, D78Device::IsdbOutBlock()},
        {0xA1, D78Device::AvBlock()},
        {0xA3, QByteArray(1, '\0')},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.command);
        const auto got = sent(D78Device::Cmd(e.command));
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(Hex(got[0]), Hex(e.bytes));
    }
}

TEST_F(D78SideBlocks, ABadFieldStopsSetBeforeItsFirstDatagram)
{
    Get();
    struct Case {
        const char *control;
        const char *text;
    };
    const Case cases[] = {{"edtPatCh0", "1x"}, {"edtOriginal_network_id", "12G4"}, {"edtOutputBitrate2", "abc"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        QWidget *edit = control<QWidget>(c.control);
        const QString before = orvik::test::ShownText(edit);
        orvik::test::EnterText(edit, QLatin1String(c.text));
        device.clearRequests();
        boxes.clear();
        QTest::mouseClick(panel.btnSet, Qt::LeftButton);
        EXPECT_EQ(device.requestCount(), 0u);
        EXPECT_EQ(boxes.count(), 1);
        orvik::test::EnterText(edit, before);
    }
    // A period past the byte is refused while the edit was not left, and held to 255 once its own
    // clamp ran on leaving it; never cut to 44.
    control<QLineEdit>("edtPatCh0")->setText(QStringLiteral("300"));
    device.clearRequests();
    boxes.clear();
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);
    orvik::test::TypeAndLeave(control<QLineEdit>("edtPatCh0"), QStringLiteral("300"));
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    EXPECT_EQ(std::uint8_t(sent(D78Device::Cmd(0x56)).at(0)[1]), 255);
}

// A value past its limits goes back only as the unit gave it: the side pages check what they send
// against the block read, not against a block of zeros.
TEST_F(D78SideBlocks, AValuePastItsLimitsGoesBackOnlyAsRead)
{
    script();
    QByteArray periods = D78Device::Periods();
    periods[0] = 0; // PAT: below its limits (1 to 255)
    device.echoWith(D78Device::Cmd(0x55), periods);
    QTest::mouseClick(panel.btnGet, Qt::LeftButton);
    ASSERT_EQ(text("edtPatCh0"), QStringLiteral("0"));
    device.clearRequests();
    boxes.clear();
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0);
    const auto got = sent(D78Device::Cmd(0x56));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Hex(got[0]), Hex(QByteArray(1, '\x01') + periods));

    // The same 0 typed over a period read as 255 (the edit not left, so not clamped) is refused.
    control<QLineEdit>("edtNitCh0")->setText(QStringLiteral("0"));
    device.clearRequests();
    boxes.clear();
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);
}

// The output interface pair left as the read showed it sends the byte read (5 shows ASI and stays 5);
// clicked, it sends 0 for SDI.
TEST_F(D78SideBlocks, AnInterfaceByteTheOperatorLeftGoesBackAsRead)
{
    script();
    device.echoWith(D78Device::Cmd(0xA2), QByteArray(1, '\x05'));
    QTest::mouseClick(panel.btnGet, Qt::LeftButton);
    ASSERT_TRUE(panel.rbASI->isChecked());
    device.clearRequests();
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    ASSERT_EQ(sent(D78Device::Cmd(0xA3)).size(), 1u);
    EXPECT_EQ(Hex(sent(D78Device::Cmd(0xA3)).at(0)), Hex(QByteArray(1, '\x05')));

    panel.rbSDI->setChecked(true);
    device.clearRequests();
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    ASSERT_EQ(sent(D78Device::Cmd(0xA3)).size(), 1u);
    EXPECT_EQ(Hex(sent(D78Device::Cmd(0xA3)).at(0)), Hex(QByteArray(1, '\0')));
}

// A segment count no item carries shows no item, counts in the total as read and goes back as read.
TEST_F(D78SideBlocks, ASegmentCountNoItemCarriesCountsAsRead)
{
    QByteArray isdb = D78Device::IsdbOutBlock();
    isdb[6] = 20; // segment A: past the list's 1 to 13
    script();
    device.echoWith(D78Device::Cmd(0x4C), isdb);
    QTest::mouseClick(panel.btnGet, Qt::LeftButton);
    EXPECT_EQ(combo("cbSegNumberA_out1")->currentIndex(), -1);
    EXPECT_EQ(panel.editSegNumberTotal_out1->text(), QStringLiteral("32")); // 20 + 12 + 0
    EXPECT_TRUE(painted(panel.editSegNumberTotal_out1));
    device.clearRequests();
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    ASSERT_EQ(sent(D78Device::Cmd(0x4D)).size(), 1u);
    EXPECT_EQ(Hex(sent(D78Device::Cmd(0x4D)).at(0)), Hex(isdb));
}

TEST_F(D78SideBlocks, IsdbOutputInterleaveTextsAndSegmentTotal)
{
    Get();
    // Mode 3 to mode 1 keeps each list's position: "4" becomes "16".
    EXPECT_EQ(text("cbInterLenC_out1"), QStringLiteral("4"));
    orvik::test::EnterText(combo("cbchTransMode_out1"), QStringLiteral("2k(mode 1)"));
    EXPECT_EQ(text("cbInterLenC_out1"), QStringLiteral("16"));
    EXPECT_EQ(combo("cbInterLenC_out1")->currentData().toInt(), 3);
    EXPECT_EQ(std::uint8_t(panel.isdbOutBlock()[2]), 1);

    EXPECT_FALSE(painted(panel.editSegNumberTotal_out1));
    orvik::test::EnterText(combo("cbSegNumberA_out1"), QStringLiteral("12"));
    orvik::test::EnterText(combo("cbSegNumberB_out1"), QStringLiteral("1"));
    orvik::test::EnterText(combo("cbSegNumberC_out1"), QStringLiteral("1"));
    EXPECT_EQ(panel.editSegNumberTotal_out1->text(), QStringLiteral("14"));
    EXPECT_TRUE(painted(panel.editSegNumberTotal_out1));
    EXPECT_TRUE(painted(combo("cbSegNumberB_out1")));
    // Only a display: Set still sends the block.
    device.clearRequests();
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    const QByteArray isdb = sent(D78Device::Cmd(0x4D)).at(0);
    EXPECT_EQ(Hex(isdb.mid(2, 1) + isdb.mid(6, 1) + isdb.mid(16)), "01 0c 03 7a 7b 7c");
}

TEST_F(D78SideBlocks, BissWordsAreMaskedCheckedAndNeverTraced)
{
    const QByteArray block = QByteArray::fromHex("0123456789abcdef" "11223344556677" "00" "02" "02" "0000");
    device.echoWith(D78Device::Cmd(0x48), block);
    device.reply(D78Device::Cmd(0x49), D78Device::Cmd(0x49));
    g_d78Captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(D78CaptureMessages);

    EXPECT_EQ(panel.edtucDescramblerKey->echoMode(), QLineEdit::Password);
    EXPECT_EQ(panel.edtucSK->echoMode(), QLineEdit::Password);
    QTest::mouseClick(panel.btnBissGet, Qt::LeftButton);
    EXPECT_EQ(panel.edtucDescramblerKey->text(), QStringLiteral("0123456789ABCDEF"));
    EXPECT_EQ(panel.edtucSK->text(), QStringLiteral("11223344556677"));
    // Mode E with the entered words: the session word is enabled.
    EXPECT_TRUE(panel.edtucSK->isEnabled());

    // Get then Set sends the words back as read.
    device.clearRequests();
    QTest::mouseClick(panel.btnBissSet, Qt::LeftButton);
    EXPECT_EQ(Hex(sent(D78Device::Cmd(0x49)).at(0)), Hex(block));

    // Overlong or non-hexadecimal text is refused with a message, nothing sent.
    for (const auto &[edit, text] : {std::pair{panel.edtucDescramblerKey, "0123456789ABCDEF0"},
                                     std::pair{panel.edtucSK, "11223344X56677"}}) {
        SCOPED_TRACE(text);
        const QString before = edit->text();
        edit->setText(QLatin1String(text));
        device.clearRequests();
        boxes.clear();
        QTest::mouseClick(panel.btnBissSet, Qt::LeftButton);
        EXPECT_EQ(device.requestCount(), 0u);
        EXPECT_EQ(boxes.count(), 1);
        edit->setText(before);
    }
    // Fifteen digits fill the last byte's high nibble; an odd session word likewise.
    panel.edtucDescramblerKey->setText(QStringLiteral("0123456789abcde"));
    device.clearRequests();
    QTest::mouseClick(panel.btnBissSet, Qt::LeftButton);
    EXPECT_EQ(Hex(sent(D78Device::Cmd(0x49)).at(0).left(8)), "01 23 45 67 89 ab cd e0");

    // Word mode 1 greys out the session word and the burned-key box.
    orvik::test::EnterText(control<QWidget>("cbucWordMode"), QStringLiteral("Mode 1"));
    EXPECT_FALSE(panel.edtucSK->isEnabled());
    EXPECT_FALSE(control<QWidget>("chkucUseBurnedKey")->isEnabled());

    qInstallMessageHandler(previous);
    const QStringList traces = g_d78Captured + reports.rows + boxes.texts();
    for (const QString &line : traces) {
        EXPECT_FALSE(line.contains(QStringLiteral("0123456789"), Qt::CaseInsensitive)) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("11223344"), Qt::CaseInsensitive)) << line.toStdString();
    }
}

// Bound to another unit, nothing read from the first goes back: the parameters Set and the BISS
// Set say to read first, the selection page stays out of Set, and the new unit receives nothing.
TEST_F(D78SideBlocks, BoundToAnotherUnitNothingReadFromTheFirstGoesBack)
{
    Get();
    device.echoWith(D78Device::Cmd(0x48), QByteArray::fromHex("0123456789abcdef" "11223344556677" "00" "02" "02" "0000"));
    QTest::mouseClick(panel.btnBissGet, Qt::LeftButton);
    ASSERT_FALSE(panel.edtucDescramblerKey->text().isEmpty());

    orvik::test::FakeDevice other;
    panel.SetDevice(other.ip(), other.port());
    EXPECT_TRUE(panel.edtucDescramblerKey->text().isEmpty());
    boxes.clear();
    for (QPushButton *set : {panel.btnSet, panel.btnBissSet, panel.btnSetPrgSel})
        QTest::mouseClick(set, Qt::LeftButton);
    EXPECT_TRUE(other.requests().empty());
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.texts().at(1).startsWith(QStringLiteral("Read the device first")));
}

// Bound to another unit that answers its Get but one side read, the Set writes that block nothing:
// it was not read from this unit. One read is left out at a time, so a guard that is missing cannot
// hide behind the others.
TEST_F(D78SideBlocks, BoundToAnotherUnitASideBlockItDidNotAnswerIsNotWritten)
{
    struct Case
    {
        int read, write;
        const char *block;
    };
    const Case cases[] = {
        {0x1A, 0x1B, "selection"}, {0x4C, 0x4D, "ISDB-T output"}, {0xA0, 0xA1, "audio and video"},
        {0xA2, 0xA3, "output interface"}, {0x53, 0x54, "SI layers"}, {0x90, 0x91, "descrambling and output"},
        {0x55, 0x56, "repetition periods"}, {0x5C, 0x5D, "network ids"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.block);
        boxes.clear();
        reports.rows.clear();
        device.clearScript();
        panel.SetDevice(device.ip(), device.port());
        Get();
        orvik::test::FakeDevice b;
        scriptUnit(b);
        b.silence(D78Device::Cmd(c.read));
        panel.SetDevice(b.ip(), b.port());
        QTest::mouseClick(panel.btnGet, Qt::LeftButton);
        b.clearRequests();
        QTest::mouseClick(panel.btnSet, Qt::LeftButton);
        for (const QByteArray &sent : b.requests())
            EXPECT_FALSE(sent.startsWith(D78Device::Cmd(c.write))) << Hex(sent);
        // A Set that sends B nothing at all says why.
        if (b.requests().empty()) {
            EXPECT_GT(boxes.count() + reports.rows.size(), 0);
        }
    }
}
