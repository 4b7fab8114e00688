#include "editors/frames/four_output_qam_frame.h"
#include "support/fake_device.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/radio_group.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::frames;
using orvik::test::FakeDevice;

namespace {

QStringList Texts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// The frame bound to a fake device that reports a hardware variant in its status record.
class Out4QamFrame : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        frame.SetAddressGetters({[this] { return device.ip(); }, [this] { return int(device.port()); }});
        frame.InitUI();
    }

    void reportVariant(std::uint16_t variant)
    {
        QByteArray record(36, '\0');
        record[6] = char(variant & 0xFF); // host-order word: low byte first
        record[7] = char(variant >> 8);
        device.clearScript();
        device.reply(QByteArray("\x47\x0F", 2), QByteArray("\x47\x0F", 2) + record);
    }

    static TOut4QamParams Record()
    {
        TOut4QamParams p;
        p.startFrequency = 47400;
        p.bandwidth = 8000;
        p.symbolRate = 6875;
        p.outputLevel = 60;
        p.gain = {0, 5, 160, 10};
        p.constellation = 2;
        p.rfLevelOffset = 20;
        p.frequencyMode = 2;
        p.outputSwitch = {1, 0, 1, 0};
        return p;
    }

    FakeDevice device;
    TfmOut4Qam frame;
};

} // namespace

TEST_F(Out4QamFrame, InitialFormBeforeAnyVariant)
{
    EXPECT_EQ(Texts(frame.cbbandwith), (QStringList{QStringLiteral("6MHz"), QStringLiteral("8MHz")}));
    EXPECT_EQ(frame.cbbandwith->currentData().toInt(), 1);
    EXPECT_EQ(frame.cbOut_attenuation->count(), 64);
    EXPECT_EQ(frame.cbOut_attenuation->currentIndex(), -1);
    EXPECT_EQ(frame.cbout_gain[0]->count(), 33);
    EXPECT_EQ(frame.cbRf_level_offset->count(), 41);
    EXPECT_TRUE(frame.cbItu_t_j_83_->isHidden());
    EXPECT_EQ(frame.lblLevel->text(), QStringLiteral("Out Gain(dB)   "));
    EXPECT_EQ(frame.lblFreq[4]->text(), QStringLiteral("832"));
    EXPECT_EQ(frame.rgFreqSet->count(), 5);
}

TEST_F(Out4QamFrame, LoadAndReadBackOnStandardHardware)
{
    reportVariant(2);
    frame.SetParams(Record(), 1);
    EXPECT_EQ(frame.storedVariant(), 2);
    ASSERT_TRUE(device.waitForRequests(1));
    EXPECT_EQ(device.requests().front(), QByteArray("\x47\x0F", 2));
    EXPECT_EQ(frame.lblLevel->text(), QStringLiteral("Out Gain(dBm)  "));
    ASSERT_EQ(frame.cbOut_attenuation->count(), 221);
    EXPECT_EQ(frame.cbOut_attenuation->currentIndex(), 60);
    EXPECT_EQ(frame.cbOut_attenuation->currentText(), QStringLiteral("0"));
    EXPECT_EQ(frame.edtsymbol_rate->text(), QStringLiteral("6.875"));
    EXPECT_EQ(frame.edtfrequency->text(), QStringLiteral("474"));
    EXPECT_EQ(frame.cbout_gain[2]->currentText(), QStringLiteral("-16"));
    EXPECT_EQ(frame.cbRf_level_offset->currentText(), QStringLiteral("0"));

    // Mode 2 with outputs 1 and 3 on: CH1 CH2 free CH3 CH4, pictures on off off on off.
    const QStringList positions{QStringLiteral("CH1"), QStringLiteral("CH2"), QString(), QStringLiteral("CH3"),
                                QStringLiteral("CH4")};
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(frame.lblPos[s]->text(), positions[s]);
    EXPECT_EQ((std::array<bool, 5>{frame.slotPictureOn(0), frame.slotPictureOn(1), frame.slotPictureOn(2),
                                   frame.slotPictureOn(3), frame.slotPictureOn(4)}),
              (std::array<bool, 5>{true, false, false, true, false}));
    EXPECT_EQ(frame.lblFreq[0]->text(), QStringLiteral("474M"));
    EXPECT_EQ(frame.lblFreq[4]->text(), QStringLiteral("506M"));

    TOut4QamParams back = Record();
    back.other[3] = 0x77; // the owner's bytes stay
    std::uint8_t rollOff = 0;
    frame.GetParams(back, rollOff);
    TOut4QamParams expected = Record();
    expected.other[3] = 0x77;
    EXPECT_EQ(back, expected);
    EXPECT_EQ(rollOff, 1);

    frame.cbout_gain[2]->setCurrentIndex(-1);
    frame.GetParams(back, rollOff);
    EXPECT_EQ(back.gain[2], 160); // no row: the record's gain

    // 6 MHz channels and a switch clicked by the operator.
    frame.cbbandwith->setCurrentIndex(0);
    EXPECT_EQ(frame.lblFreq[1]->text(), QStringLiteral("480M"));
    EXPECT_EQ(frame.lblFreq[4]->text(), QStringLiteral("498M"));
    frame.chk_output_switch[1]->click();
    EXPECT_TRUE(frame.slotPictureOn(1));
}

TEST_F(Out4QamFrame, ValuesReadThatNoRowHoldsShowNoRowAndGoBackAsRead)
{
    reportVariant(2);
    TOut4QamParams read = Record();
    read.constellation = 0x33;
    read.bandwidth = 7000;
    read.gain = {0, 0xEE, 5, 0xEE};
    read.outputLevel = 999;
    read.rfLevelOffset = 0xEE;
    read.frequencyMode = 9;
    read.outputSwitch = {1, 5, 1, 0}; // 5 shows off (only 1 shows on) and, not clicked, goes back as 5
    frame.SetParams(read, 9);
    EXPECT_FALSE(frame.chk_output_switch[1]->isChecked());
    for (const QComboBox *list : {frame.cbCons, frame.cbbandwith, frame.cbout_gain[1], frame.cbout_gain[3],
                                  frame.cbOut_attenuation, frame.cbRf_level_offset, frame.cbsrrc})
        EXPECT_EQ(list->currentIndex(), -1) << list->objectName().toStdString();
    EXPECT_EQ(frame.rgFreqSet->itemIndex(), -1);
    EXPECT_EQ(frame.cbout_gain[2]->currentIndex(), 1); // 5: a row holds it

    TOut4QamParams back = read;
    std::uint8_t rollOff = 9;
    frame.GetParams(back, rollOff);
    EXPECT_EQ(back, read);
    EXPECT_EQ(rollOff, 9);

    // The operator's picks go back as picked.
    frame.cbCons->setCurrentIndex(1);
    frame.cbout_gain[1]->setCurrentIndex(2);
    frame.cbsrrc->setCurrentIndex(3);
    frame.rgFreqSet->setItemIndex(0);
    frame.chk_output_switch[3]->setChecked(true);
    frame.GetParams(back, rollOff);
    EXPECT_EQ(back.outputSwitch, (std::array<std::uint8_t, 4>{1, 5, 1, 1}));
    EXPECT_EQ(back.constellation, 1);
    EXPECT_EQ(back.gain[1], 10);
    EXPECT_EQ(back.frequencyMode, 0);
    EXPECT_EQ(rollOff, 3);
    EXPECT_EQ(back.bandwidth, 7000u);
}

TEST_F(Out4QamFrame, ARollOffWithoutAnAnnexShowsNoAnnexAndGoesBackAsRead)
{
    reportVariant(4);
    TOut4QamParams read = Record();
    read.constellation = 5; // 64QAM of annex B
    frame.SetParams(read, 3);
    EXPECT_EQ(frame.cbItu_t_j_83_->currentData().toInt(), 2); // annex B
    frame.SetParams(read, 7);
    EXPECT_EQ(frame.cbItu_t_j_83_->currentIndex(), -1);
    TOut4QamParams back = read;
    std::uint8_t rollOff = 7;
    frame.GetParams(back, rollOff);
    EXPECT_EQ(rollOff, 7); // not the annex B roll-off of the record before
    EXPECT_EQ(back.constellation, 5);
}

TEST_F(Out4QamFrame, AnnexHardwareFollowsTheRollOffByte)
{
    reportVariant(4);
    frame.SetParams(Record(), 3);
    EXPECT_FALSE(frame.cbItu_t_j_83_->isHidden());
    EXPECT_TRUE(frame.cbsrrc->isHidden());
    EXPECT_EQ(frame.cbItu_t_j_83_->currentData().toInt(), 2); // annex B
    EXPECT_EQ(Texts(frame.cbCons), (QStringList{QStringLiteral("64QAM"), QStringLiteral("256QAM")}));
    EXPECT_EQ(frame.edtsymbol_rate->text(), QStringLiteral("6.875")); // the record wins over "5.057"
    ASSERT_EQ(frame.cbOut_attenuation->count(), 63);

    TOut4QamParams back;
    std::uint8_t rollOff = 0xEE;
    frame.cbCons->setCurrentIndex(1); // 256QAM (6): the operator's change sets 5.361
    EXPECT_EQ(frame.edtsymbol_rate->text(), QStringLiteral("5.361"));
    frame.GetParams(back, rollOff);
    EXPECT_EQ(rollOff, 0);
    EXPECT_EQ(back.constellation, 6);
    frame.cbCons->setCurrentIndex(0); // 64QAM (5)
    EXPECT_EQ(frame.edtsymbol_rate->text(), QStringLiteral("5.057"));
    frame.GetParams(back, rollOff);
    EXPECT_EQ(rollOff, 3);

    frame.cbItu_t_j_83_->setCurrentIndex(0); // annex A: the standard lists, 8 MHz
    EXPECT_EQ(frame.cbCons->count(), 5);
    EXPECT_EQ(Texts(frame.cbbandwith), QStringList{QStringLiteral("8MHz")});
    frame.GetParams(back, rollOff);
    EXPECT_EQ(rollOff, 2);
    EXPECT_EQ(back.bandwidth, 8000u);
}

// A variant that changes after a read refills the lists: each keeps the value read where its new
// rows hold it and otherwise shows no row, and the record goes back as read; never another row.
TEST_F(Out4QamFrame, AVariantChangedAfterAReadKeepsTheValuesRead)
{
    reportVariant(2);
    TOut4QamParams record = Record();
    record.bandwidth = 6000;
    record.outputLevel = 70;
    frame.SetParams(record, 1);
    ASSERT_EQ(frame.cbbandwith->currentData().toInt(), 6000);
    ASSERT_EQ(frame.cbOut_attenuation->currentData().toInt(), 70);

    // Every variant's lists: each list shows the value read or no row (a list that showed none
    // keeps none), never another row, and the record goes back.
    for (const std::uint16_t variant : {1, 3, 4, 0, 2}) {
        SCOPED_TRACE(variant);
        reportVariant(variant);
        frame.RefreshVariant();
        ASSERT_EQ(frame.storedVariant(), variant);
        for (const auto &[list, value] : {std::pair{frame.cbCons, 2}, std::pair{frame.cbbandwith, 6000},
                                          std::pair{frame.cbOut_attenuation, 70}})
            EXPECT_TRUE(list->currentIndex() == -1 || list->currentData().toInt() == value)
                << list->objectName().toStdString() << " shows " << list->currentText().toStdString();
        TOut4QamParams back = record;
        std::uint8_t rollOff = 1;
        frame.GetParams(back, rollOff);
        EXPECT_EQ(back.constellation, record.constellation);
        EXPECT_EQ(back.bandwidth, record.bandwidth);
        EXPECT_EQ(back.outputLevel, record.outputLevel);
    }
}

// A variant that comes after a record was shown (the card's status poll brings it late) keeps the
// record's symbol rate: the rate the annex rule writes for roll-off 0 does not replace it, and the
// record goes back as read. Before any record the rule's rate shows.
TEST_F(Out4QamFrame, ALateVariantKeepsTheSymbolRateRead)
{
    reportVariant(4);
    frame.RefreshVariant();
    EXPECT_EQ(frame.edtsymbol_rate->text(), QStringLiteral("5.361"));

    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "variant after the record" : "variant before the record");
        reportVariant(late ? 2 : 4);
        frame.SetParams(Record(), 0);
        if (late) {
            reportVariant(4);
            frame.RefreshVariant();
        }
        ASSERT_EQ(frame.storedVariant(), 4);
        EXPECT_EQ(frame.edtsymbol_rate->text(), QStringLiteral("6.875"));
        TOut4QamParams back = Record();
        std::uint8_t rollOff = 0;
        frame.GetParams(back, rollOff);
        EXPECT_EQ(back.symbolRate, 6875u);
    }
}

TEST_F(Out4QamFrame, FailedVariantQueryRestoresTheStandardLists)
{
    reportVariant(4);
    frame.SetParams(Record(), 0);
    EXPECT_EQ(frame.cbCons->count(), 2);
    device.clearScript(); // no answer: variant 0
    frame.RefreshVariant();
    EXPECT_EQ(frame.storedVariant(), 0);
    EXPECT_EQ(frame.cbCons->count(), 5);
    EXPECT_FALSE(frame.cbsrrc->isHidden());
    EXPECT_EQ(frame.cbOut_attenuation->count(), 63); // the level list stays

    // A status reply that stops short of the whole record counts as no answer.
    device.reply(QByteArray("\x47\x0F", 2), QByteArray::fromHex("470f 00000000 0000 0400"));
    frame.RefreshVariant();
    EXPECT_EQ(frame.storedVariant(), 0);
    EXPECT_EQ(frame.cbCons->count(), 5);
}

TEST_F(Out4QamFrame, WideRecordRoundTrip)
{
    reportVariant(1);
    TOut4QamWideParams wide;
    wide.constellation = 4;
    wide.symbolRate = 6875;
    wide.startFrequency = 80250; // 802.5 MHz: the labels follow it exactly
    wide.bandwidth = 8000;
    wide.rollOff = 2;
    wide.outputSwitch = {1, 0, 0, 0};
    wide.gain = {0, 5, 10, 15};
    wide.outputLevel = 315;
    wide.frequencyMode = 4;
    frame.SetParamsWide(wide);
    EXPECT_TRUE(frame.chk_output_switch[0]->isChecked());
    EXPECT_FALSE(frame.chk_output_switch[1]->isChecked());
    EXPECT_EQ(frame.lblFreq[1]->text(), QStringLiteral("810.5M"));

    TOut4QamWideParams back;
    frame.GetParamsWide(back);
    EXPECT_EQ(back, wide);

    frame.edtfrequency->setText(QStringLiteral("8o2"));
    EXPECT_THROW(frame.GetParamsWide(back), ConversionError);
    EXPECT_EQ(back, wide); // untouched
}

TEST_F(Out4QamFrame, StatusRows)
{
    reportVariant(2);
    QByteArray block(kD4AStatusBlockSize, '\0');
    block[48] = 1;
    block[53] = 1;
    block.replace(64, 4, QByteArray::fromHex("00488203"));
    EXPECT_TRUE(frame.ShowOutputStatus(block));
    EXPECT_EQ(frame.lblRate[0]->text(), QStringLiteral("38.015Mbps"));
    EXPECT_EQ(frame.shapeLock[0]->brushColor(), QColor(Qt::green));
    EXPECT_EQ(frame.shapeOverflow[1]->brushColor(), QColor(Qt::red));
    EXPECT_NE(frame.shapeOverflow[0]->brushColor(), QColor(Qt::red));
    EXPECT_EQ(frame.storedVariant(), 2); // the status display applied the variant
    EXPECT_FALSE(frame.ShowOutputStatus(block.first(100)));

    QByteArray entries(kD4FStatusEntriesSize, '\0');
    entries.replace(16 * 3 + 8, 4, QByteArray::fromHex("0000947f"));
    EXPECT_TRUE(frame.ShowOutputStatusKbps(entries));
    EXPECT_EQ(frame.lblRate[3]->text(), QStringLiteral("38.015Mbps"));
    EXPECT_EQ(frame.shapeLock[0]->brushColor(), QColor(Qt::green)); // 0x4F leaves the lock lamps
}
