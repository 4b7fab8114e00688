#include "panels/d13/d13_dtmb_modulator_panel.h"

#include "panels/panel_fixture.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

namespace orvik::test {
namespace {

const QByteArray kDtmbGet = QByteArrayLiteral("GT\x03");
const QByteArray kDtmbSet = QByteArrayLiteral("GT\x04");

// Byte 0 is not shown; byte 21 (input) is 0, which the list does not hold.
QByteArray DtmbGoldenBlock()
{
    return PanelBytes({0x5A, 1, 6, 0, 3, 1,
                       0xDA, 0x01, 0x00, 0x00,  // RF 474
                       0x24, 0x00, 0x00, 0x00,  // IF 36
                       35,                      // RF attenuation 3.5 dB
                       0x96, 0x00, 0x00, 0x00,  // IF attenuation 15 dB
                       1, 0, 0, 1});
}

class DtmbPanelTest : public PanelFixture<TfmDvb_t_china> {
protected:
    void SetUp() override
    {
        makePanel(&CreateTfmDvb_t_china);
        device.echoWith(kDtmbSet, {});
    }

    QByteArray lastSetBlock() const
    {
        const auto sent = requestsStartingWith(kDtmbSet);
        return sent.empty() ? QByteArray() : sent.back().mid(kDtmbSet.size());
    }
};

TEST_F(DtmbPanelTest, GetShowsTheKeptBlockAndSetSendsTheUnshownByteAsRead)
{
    // Before any Get the unshown byte is not known: Set says so and sends nothing.
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    EXPECT_TRUE(lastSetBlock().isEmpty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first")));

    device.echoWith(kDtmbGet, DtmbGoldenBlock());
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    const struct {
        const char *control;
        const char *text;
    } expectedTexts[] = {
        {"cbRunning_State", "MFN"}, {"cbMod_State", "6"}, {"cbTime_Inter_Depth", "240"}, {"cbDMB_TH_GI", "3"},
        {"cbTrans_mode", "3780"}, {"edtFreq", "474"}, {"edtIF_freq", "36"}, {"edtRf", "3.5"},
        {"edtIf_electrical_level", "15"}, {"chkSpec_Inv", "1"}, {"chkModu_On", "0"}, {"cbInput_Sel", ""},
        {"chkInsertNIT", "1"},
    };
    for (const auto &c : expectedTexts)
        EXPECT_EQ(shown(c.control), QLatin1String(c.text)) << c.control;

    enter("cbTime_Inter_Depth", "720");
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    QByteArray expected = DtmbGoldenBlock();
    expected[3] = 1; // "720"; the input (no row shown) goes back as read
    EXPECT_EQ(Hex(lastSetBlock()), Hex(expected));
}

// An IF attenuation of 16.8 dB and an RF attenuation of 16.3 dB, read from the device, go back as
// read; typed, each is cut to its step when the operator leaves the edit.
TEST_F(DtmbPanelTest, ReadAttenuationsGoBackAsReadAndTypedOnesAreClampedOnLeavingTheEdit)
{
    QByteArray read = DtmbGoldenBlock();
    read[14] = char(163);                              // RF 16.3 dB
    read.replace(15, 4, PanelBytes({168, 0, 0, 0}));   // IF 16.8 dB
    read[21] = 1;                                      // "SPI", so the list shows the byte
    device.echoWith(kDtmbGet, read);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    EXPECT_EQ(shown("edtIf_electrical_level"), QStringLiteral("16.8"));
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    EXPECT_EQ(Hex(lastSetBlock()), Hex(read));

    typeAndLeave("edtIf_electrical_level", "16.8");
    typeAndLeave("edtRf", "16.3");
    EXPECT_EQ(shown("edtIf_electrical_level"), QStringLiteral("16"));
    EXPECT_EQ(shown("edtRf"), QStringLiteral("16"));
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    QByteArray typed = read;
    typed[14] = char(160);
    typed.replace(15, 4, PanelBytes({160, 0, 0, 0}));
    EXPECT_EQ(Hex(lastSetBlock()), Hex(typed));
}

TEST_F(DtmbPanelTest, EveryRecommendedSetIsWrittenOverAFreshRead)
{
    const struct {
        const char *preset;
        int modulation, interleave, guard, carrier;
        const char *carrierShown;
    } cases[] = {
        {"S-4QAM-0.8-595", 3, 1, 2, 0, "1"},    {"S-16QAM-0.8-595", 6, 1, 2, 0, "1"},
        {"S-32QAM-0.8-595", 7, 1, 2, 0, "1"},   {"M-16QAM-0.4-945", 4, 1, 4, 1, "3780"},
        {"M-16QAM-0.6-945", 5, 1, 4, 1, "3780"}, {"M-16QAM-0.8-420", 6, 1, 1, 1, "3780"},
        {"M-64QAM-0.6-420", 9, 1, 1, 1, "3780"},
    };
    ASSERT_EQ(panel->cbRecommend->count(), int(std::size(cases)));
    EXPECT_EQ(panel->cbRecommend->currentText(), QStringLiteral("S-4QAM-0.8-595"));
    device.echoWith(kDtmbGet, DtmbGoldenBlock());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.preset);
        enter("cbRecommend", c.preset);
        enter("edtFreq", "900");  // replaced by the read that Submit runs first
        device.clearRequests();
        QTest::mouseClick(panel->btnSubmit, Qt::LeftButton);

        const auto requests = device.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0], kDtmbGet);
        QByteArray expected = DtmbGoldenBlock();
        expected[2] = char(c.modulation);
        expected[3] = char(c.interleave);
        expected[4] = char(c.guard);
        expected[5] = char(c.carrier); // the input, shown as no row, goes back as read
        EXPECT_EQ(Hex(lastSetBlock()), Hex(expected));
        EXPECT_EQ(shown("cbTrans_mode"), QLatin1String(c.carrierShown));
        EXPECT_EQ(shown("edtFreq"), QStringLiteral("474"));
    }
}

TEST_F(DtmbPanelTest, ARecommendedSetWithoutAnAnswerGoesOverTheKeptBlock)
{
    device.echoWith(kDtmbGet, DtmbGoldenBlock());
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    device.clearScript();
    device.echoWith(kDtmbSet, {});
    device.silence(kDtmbGet);
    enter("cbRecommend", "M-64QAM-0.6-420");
    QTest::mouseClick(panel->btnSubmit, Qt::LeftButton);
    const QByteArray sent = lastSetBlock();
    ASSERT_EQ(sent.size(), 23);
    EXPECT_EQ(sent[0], 0x5A);
    EXPECT_EQ(sent.mid(2, 4), PanelBytes({9, 1, 1, 1}));
}

} // namespace
} // namespace orvik::test
