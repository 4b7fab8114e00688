#include "panels/core/d88_blocks.h"
#include "panels/d88/d88_four_input_qam_panel.h"
#include "panels/panel_fixture.h"
#include "toolbox/transport/selection.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::Hex;

namespace {

const QByteArray kD88Get("\x47\x88\x03", 3);
const QByteArray kD88Mode("\x47\x88\x30", 3);
const QByteArray kD88SetMode("\x47\x88\x31", 3);
const QByteArray kD88SetHeader("\x47\x88\x04", 3);

void d88TestPutLe(QByteArray &block, int offset, std::uint32_t value, int width = 4)
{
    for (int i = 0; i < width; ++i)
        block[offset + i] = char(value >> (8 * i) & 0xFF);
}

// 802.5 MHz, 8 MHz, 6.875 Msym/s, constellation 9 (no such row), RF level offset 50, MODE 3,
// PAT on channel 1, output 2 off (value 2); inputs DVB-C, DVB-S, DVB-T and IP.
QByteArray D88DeviceBlock()
{
    QByteArray block(kD88BlockSize, '\0');
    d88TestPutLe(block, 0, 80250);
    d88TestPutLe(block, 4, 0);
    d88TestPutLe(block, 8, 6875);
    d88TestPutLe(block, 12, 10, 2);
    block[14] = char(20);
    block[kD88ConstellationOffset] = char(9);
    block[19] = char(50);
    block[20] = char(2);
    block[24] = char(1);
    block[44] = char(1);
    block[45] = char(2);
    block[46] = char(1);
    block[47] = char(1);
    PutD88TunerParams(block, 0, TTunerInputParams{47400, 0, 6875, 2, 0, 0x11, 0x22});
    PutD88TunerParams(block, 1, TTunerInputParams{11775, 10600, 27500, 1, 0, 0, 0});
    PutD88TunerParams(block, 2, TTunerInputParams{474000, 0, 0, 2, 1, 0, 0});
    block[kD88InputKindOffset + 0] = char(2);
    block[kD88InputKindOffset + 1] = char(3);
    block[kD88InputKindOffset + 2] = char(5);
    block[kD88InputKindOffset + 3] = char(1);
    d88TestPutLe(block, 208, 0xDEADBEEF);
    return block;
}

// A tree selection on another node, whose port the panel must not use.
class D88OtherSelection : public SelectionProvider
{
public:
    QString selectedIp() const override { return QStringLiteral("127.0.0.1"); }
    int selectedPort() const override { return 9; }
    int selectedType() const override { return 0x12; }
    int selectedSubtype() const override { return 0; }
    int selectedTypeKey() const override { return 0x12; }
};

class D88Panel : public orvik::test::PanelFixture<TfmD88>
{
protected:
    void SetUp() override
    {
        makePanel(&CreateTfmD88);
        panel->show();
    }

    void get(const QByteArray &block, int mode = 2)
    {
        device.echoWith(kD88Get, block);
        device.reply(kD88Mode, kD88Mode + QByteArray(1, char(mode)));
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        device.clearScript();
        device.clearRequests();
    }

    std::vector<QByteArray> commands() const
    {
        std::vector<QByteArray> found;
        for (const QByteArray &request : device.requests())
            if (request.startsWith("\x47\x88"))
                found.push_back(request.left(3));
        return found;
    }
};

TEST_F(D88Panel, GetWithoutReplyOnlyReadsTheModeByteAndKeepsThePage)
{
    enter("edtfrequency", "123");
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    EXPECT_EQ(commands(), (std::vector<QByteArray>{kD88Get, kD88Mode}));
    EXPECT_EQ(shown("edtfrequency"), QStringLiteral("123"));
    EXPECT_EQ(panel->block(), QByteArray(kD88BlockSize, '\0'));
}

TEST_F(D88Panel, GetShowsTheBlockAndTheInputFramesByKind)
{
    get(D88DeviceBlock());
    EXPECT_EQ(shown("edtfrequency"), QStringLiteral("802.5"));
    EXPECT_EQ(shown("edtsymbol_rate"), QStringLiteral("6.875"));
    EXPECT_EQ(shown("cbbandwith"), QStringLiteral("8MHz"));
    EXPECT_EQ(shown("cbCons"), QStringLiteral("16QAM")); // 9 is no row: the first row shows
    EXPECT_EQ(shown("cbout_gain1"), QStringLiteral("-2"));
    EXPECT_EQ(shown("cbOut_attenuation"), QStringLiteral("-1"));
    EXPECT_EQ(shown("cbsrrc"), QStringLiteral("0.15"));
    EXPECT_EQ(shown("chkPat1"), QStringLiteral("1"));
    EXPECT_EQ(shown("chkPat2"), QStringLiteral("0"));
    EXPECT_EQ(shown("chk_output_switch_1"), QStringLiteral("1"));
    EXPECT_EQ(shown("chk_output_switch_2"), QStringLiteral("0"));

    const TD88InputFrames &in1 = panel->inputFrames(0);
    EXPECT_FALSE(in1.dvbc->isHidden());
    EXPECT_EQ(in1.dvbc->edtdvbcFreq->text(), QStringLiteral("474"));
    EXPECT_FALSE(panel->inputFrames(1).dvbs->isHidden());
    EXPECT_TRUE(panel->inputFrames(1).dvbc->isHidden());
    EXPECT_EQ(panel->inputFrames(1).dvbs->cbdvbsVolLNB->currentText(), QStringLiteral("Horizontal(18V)"));
    EXPECT_FALSE(panel->inputFrames(2).dvbt->isHidden());
    const TD88InputFrames &in4 = panel->inputFrames(3);
    for (QWidget *frame : {static_cast<QWidget *>(in4.dvbc), static_cast<QWidget *>(in4.dvbs),
                           static_cast<QWidget *>(in4.dvbt), static_cast<QWidget *>(in4.asi)})
        EXPECT_TRUE(frame->isHidden());
}

TEST_F(D88Panel, SetSendsModeAndBlockToThePanelPortWhateverTheTreeSelects)
{
    D88OtherSelection selection;
    InstallSelectionProvider(&selection);
    get(D88DeviceBlock());
    enter("cbCons", "256QAM");
    panel->inputFrames(0).dvbc->edtdvbcFreq->setText(QStringLiteral("474.5"));
    device.reply(kD88SetHeader, kD88SetHeader);
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    InstallSelectionProvider(nullptr);

    const std::vector<QByteArray> order = commands();
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(order[0], kD88SetMode);
    EXPECT_EQ(order[1], kD88SetHeader);
    EXPECT_EQ(order[2], kD88Get);
    EXPECT_EQ(order[3], kD88Mode);
    const std::vector<QByteArray> modes = requestsStartingWith(kD88SetMode);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0], kD88SetMode + QByteArray(1, char(2)));

    const std::vector<QByteArray> writes = requestsStartingWith(kD88SetHeader);
    ASSERT_EQ(writes.size(), 1u);
    QByteArray expected = D88DeviceBlock();
    expected[kD88ConstellationOffset] = char(4);
    expected[45] = char(0); // an output switch is written 1 or 0
    d88TestPutLe(expected, kD88TunerOffset, 47450);
    EXPECT_EQ(Hex(writes[0]), Hex(kD88SetHeader + expected)); // RF offset 50 and unshown bytes as read
}

TEST_F(D88Panel, SetRefusesBeforeAGetAndOnABadNumberWithoutSending)
{
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    EXPECT_TRUE(device.requests().empty());
    EXPECT_EQ(boxes.count(), 1);

    get(D88DeviceBlock());
    boxes.clear();
    const struct { const char *text; const char *names; } cases[] = {
        {"abc", "Symbol Rate"},
        {"4294967.296", "Symbol Rate"}, // one unit past the 32-bit field
    };
    for (const auto &c : cases) {
        enter("edtsymbol_rate", c.text);
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        EXPECT_TRUE(device.requests().empty()) << c.text;
        ASSERT_EQ(boxes.count(), 1) << c.text;
        EXPECT_TRUE(boxes.lastText().contains(QLatin1String(c.names))) << boxes.lastText().toStdString();
        boxes.clear();
    }
    // A bad tuner text of the shown frame stops the Set as well.
    enter("edtsymbol_rate", "6.875");
    panel->inputFrames(1).dvbs->edtdvbsLNBFreq->setText(QStringLiteral("x"));
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    EXPECT_TRUE(device.requests().empty());
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(D88Panel, PollShowsRatesLampsAndGaugesWithoutTouchingTheBlock)
{
    get(D88DeviceBlock());
    QByteArray status = D88DeviceBlock();
    status[kD88RateOffset + 0] = char(0x00);
    status[kD88RateOffset + 1] = char(0x48);
    status[kD88RateOffset + 2] = char(0x7A);
    status[kD88RateOffset + 3] = char(0xB0);
    status[kD88LockOffset] = char(1);
    status[kD88OverflowOffset + 1] = char(1);
    status[kD88SignalOffset + 4] = char(77);
    status[kD88SignalOffset + 5] = char(66);
    status[kD88ConstellationOffset] = char(3);
    device.echoWith(kD88Get, status);
    panel->PollStatus();
    QTRY_COMPARE(panel->rateLabels[0]->text(), QStringLiteral("38Mbps"));
    EXPECT_EQ(panel->lockLamps[0]->brushColor(), LampQColor(LampColour::Green));
    EXPECT_EQ(panel->overflowLamps[1]->brushColor(), LampQColor(LampColour::Red));
    EXPECT_EQ(panel->overflowLamps[0]->brushColor(), LampQColor(LampColour::Silver));
    EXPECT_EQ(panel->inputFrames(1).dvbs->ggeSignalStrenth->value(), 77);
    EXPECT_EQ(panel->inputFrames(1).dvbc->ggeSignalQuality->value(), 66);
    EXPECT_EQ(panel->block(), D88DeviceBlock());
    EXPECT_EQ(shown("cbCons"), QStringLiteral("16QAM"));
}

} // namespace
