/*
 * Tests the DVB-T output frame, which edits the settings of one pair of outputs as a 68-byte
 * block. Get reads the block of the pair chosen by the tab and shows it; Set collects the controls
 * into a new block and sends it, filling in from the last read whatever a list cannot show. For
 * that reason Set sends nothing before a read, and the write tests start with read(). The fake
 * device records requests and plays scripted replies. The status row and the match between layout
 * and controls are checked without it.
 */
#include "editors/core/frames_bytes.h"
#include "editors/frames/tfm_dvbt_out_tarv.h"
#include "shell/core/byte_compare.h"
#include "support/block_form_conformance_tests.h"
#include "support/fake_device.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>

#include <gtest/gtest.h>

#include <array>

using namespace orvik;
using namespace orvik::frames;
using orvik::test::FakeDevice;
using orvik::test::SameBytes;

namespace {

class DvbtOutFrame : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        frame.SetAddressGetters({[this] { return device.ip(); }, [this] { return int(device.port()); }});
        frame.InitUI();
        frame.SetCardNumber(2);
        // The hook looks at the fixture's flag each time it is called, so a test can go online
        // halfway through without setting it again.
        frame.OwnerDevOnline = [this] { return online; };
    }

    // The block's seventeen little-endian words: bandwidth, DAC_DSC, DAC_SNC, DAC_LAT, then per
    // output pair guard interval, constellation, code rate, frequency (kHz), switch, gain code, and
    // the common gain code.
    using Words = std::array<std::uint32_t, 17>;
    // The two values of a pair stand side by side: for output n (0 or 1) the constellation is word
    // 6 + n, the frequency 10 + n and the gain code 14 + n. They differ within each pair, so
    // swapped outputs would be noticed.
    static Words BlockWords()
    {
        return {1, 100, 200, 300, 3, 0, 5 /* no item: no row */, 2, 4, 1, 474000, 482500, 1, 0, 24, 0, 44};
    }
    static QByteArray Encode(const Words &words)
    {
        // Seventeen words of four bytes make 68. The buffer and the size of Words have to change
        // together, because the last word is put at offset 64.
        QByteArray block(68, '\0');
        for (std::size_t i = 0; i < words.size(); ++i)
            PutLe32(block, qsizetype(4 * i), words[i]);
        return block;
    }
    static QByteArray Block() { return Encode(BlockWords()); }

    // Reads the block of the first pair from the device.
    void read()
    {
        // The 02 is the card and the 01 the output pair; 44000000 is 68 in little-endian order,
        // the length of the block.
        const QByteArray request = QByteArray::fromHex("474f42020144000000");
        device.echoWith(request, Block());
        QTest::mouseClick(frame.btnGetDvbt, Qt::LeftButton);
        // Leaves the device without replies and the request count at zero, so a test sees only
        // what it sends after this.
        device.clearScript();
        device.clearRequests();
    }

    // Declared before the frame so that it outlives it; the frame's getters ask the device for its
    // address and port.
    FakeDevice device;
    TfmDvbtOutTarv frame;
    bool online = false;
};

} // namespace

TEST_F(DvbtOutFrame, GetReadsThePairsBlockIntoTheControls)
{
    const QByteArray request = QByteArray::fromHex("474f42020144000000");
    device.echoWith(request, Block());
    QTest::mouseClick(frame.btnGetDvbt, Qt::LeftButton);
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_TRUE(SameBytes(device.lastRequest(), request));

    EXPECT_EQ(frame.cbbandwith->currentText(), QStringLiteral("7MHz"));
    EXPECT_EQ(frame.edtDAC_SNC->text(), QStringLiteral("200"));
    EXPECT_EQ(frame.cbGuardIntervalCh[0]->currentText(), QStringLiteral("1/4"));
    EXPECT_EQ(frame.cbConstellationCh[0]->currentIndex(), -1); // 5: no row holds it
    EXPECT_EQ(frame.cbConstellationCh[1]->currentText(), QStringLiteral("64QAM"));
    EXPECT_EQ(frame.cbConvRateCh[0]->currentText(), QStringLiteral("7/8"));
    // Frequencies are held in kHz and shown in MHz without trailing zeros: 474000 as 474 and
    // 482500 as 482.5.
    EXPECT_EQ(frame.edtfrequency[0]->text(), QStringLiteral("474"));
    EXPECT_EQ(frame.edtfrequency[1]->text(), QStringLiteral("482.5"));
    EXPECT_TRUE(frame.chk_output_switch[0]->isChecked());
    EXPECT_FALSE(frame.chk_output_switch[1]->isChecked());
    // Output gain codes count steps of 0.1 up from -2, so 24 is 0.4 and 0 is -2. The common gain
    // counts down from 6 in steps of 0.5, so 44 is -16.
    EXPECT_EQ(frame.edtout_gain[0]->text(), QStringLiteral("0.4"));
    EXPECT_EQ(frame.edtout_gain[1]->text(), QStringLiteral("-2"));
    EXPECT_EQ(frame.edtAllGain1->text(), QStringLiteral("-16"));
}

TEST_F(DvbtOutFrame, ShortOrForeignReplyChangesNothing)
{
    frame.edtDAC_DSC->setText(QStringLiteral("7"));
    const QByteArray request = QByteArray::fromHex("474f42020144000000");
    // The header matches, but the block has 67 of its 68 bytes.
    device.reply(request, request + Block().first(67));
    QTest::mouseClick(frame.btnGetDvbt, Qt::LeftButton);
    // The next reply answers the same request, so the first one has to go.
    device.clearScript();
    // Now the block is complete but the header names pair 2, not the pair asked for. Block() holds
    // 100 for DAC_DSC, so the 7 typed above would be gone if either reply had been shown.
    device.reply(request, QByteArray::fromHex("474f42020244000000") + Block());
    QTest::mouseClick(frame.btnGetDvbt, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 2u);
    EXPECT_EQ(frame.edtDAC_DSC->text(), QStringLiteral("7"));
}

TEST_F(DvbtOutFrame, SetWritesTheControlsWithSnappedGains)
{
    // Shown but not read from the device (the controls of another unit, say): Set sends nothing.
    frame.ShowBlock(Block());
    {
        MessageBoxRecorder boxes;
        QTest::mouseClick(frame.btnSetDvbt, Qt::LeftButton);
        EXPECT_EQ(device.requestCount(), 0u);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first: ")));
    }
    read();
    // 0.35 lies between codes 23 and 24 and goes to 24, shown as 0.4. The 3 is held at the upper
    // limit 2, code 40, and the common 7 at 6, code 0.
    frame.edtout_gain[0]->setText(QStringLiteral("0.35"));
    frame.edtout_gain[1]->setText(QStringLiteral("3"));
    frame.edtAllGain1->setText(QStringLiteral("7"));
    frame.cbConvRateCh[1]->setCurrentIndex(-1);
    frame.cbConstellationCh[1]->setCurrentIndex(1); // the operator's pick: 16QAM
    QTest::mouseClick(frame.btnSetDvbt, Qt::LeftButton);
    // No reply is scripted for the write; the test only waits for the request to arrive.
    ASSERT_TRUE(device.waitForRequests(1));

    // The constellation no row holds and the code rate showing no row go back as read.
    Words expected = BlockWords();
    // Word 7 is the second output's constellation. Words 6 and 9 stay at 5 and 1, the values read,
    // because their lists show no row.
    expected[7] = 1;
    expected[14] = 24;         // gains
    expected[15] = 40;
    expected[16] = 0;
    EXPECT_TRUE(SameBytes(device.lastRequest(), QByteArray::fromHex("474f43020144000000") + Encode(expected)));
    // The edits are rewritten to show the gains really sent, not the ones typed.
    EXPECT_EQ(frame.edtout_gain[0]->text(), QStringLiteral("0.4"));
    EXPECT_EQ(frame.edtout_gain[1]->text(), QStringLiteral("2"));
    EXPECT_EQ(frame.edtAllGain1->text(), QStringLiteral("6"));

    // Below the range: -20 is held at -16, which is code 44. CollectBlock gives the block without
    // sending it.
    frame.edtAllGain1->setText(QStringLiteral("-20"));
    EXPECT_EQ(GetLe32(frame.CollectBlock(), kDvbtOutCommonGainOffset), 44u);
}

TEST_F(DvbtOutFrame, TextThatIsNotANumberSendsNothing)
{
    read();
    frame.edtfrequency[1]->setText(QStringLiteral("48x"));
    MessageBoxRecorder boxes;
    QTest::mouseClick(frame.btnSetDvbt, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 1);
    // The message quotes the refused text, and the whole block is held back, not just the one
    // field.
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("48x"))) << boxes.lastText().toStdString();
    EXPECT_EQ(device.requestCount(), 0u);
}

TEST_F(DvbtOutFrame, TabChangeChoosesThePairAndReadsOnlyWhenOnline)
{
    EXPECT_EQ(frame.outputPair(), 1);
    EXPECT_EQ(frame.TabSet1->tabText(1), QStringLiteral("OUT02"));
    // Pair p covers channels 2p - 1 and 2p, so the second tab is headed CH3 and CH4. The captions
    // change even while offline; only the read is left out.
    frame.TabSet1->setCurrentIndex(1);
    EXPECT_EQ(frame.outputPair(), 2);
    EXPECT_EQ(frame.lblColumn[0]->text(), QStringLiteral("CH3"));
    EXPECT_EQ(frame.lblColumn[1]->text(), QStringLiteral("CH4"));
    EXPECT_EQ(device.requestCount(), 0u);

    // Once online, the tab change itself sends the read, with no click on Get.
    online = true;
    const QByteArray request = QByteArray::fromHex("474f42020144000000");
    device.echoWith(request, Block());
    frame.TabSet1->setCurrentIndex(0);
    EXPECT_EQ(frame.lblColumn[0]->text(), QStringLiteral("CH1"));
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_TRUE(SameBytes(device.lastRequest(), request));
    EXPECT_EQ(frame.edtDAC_LAT->text(), QStringLiteral("300"));
}

TEST_F(DvbtOutFrame, StatusRow)
{
    // Status words are big-endian, unlike the block: 00073b90 is 474000 and 0000947f is 38015.
    // Each output takes four words, and fromHex skips the spaces between them.
    EXPECT_TRUE(frame.ShowStatus(QByteArray::fromHex("00073b90 00000001 0000947f 00000000"
                                                     "00075ad0 00000000 00000000 00000000")));
    EXPECT_EQ(frame.lblStatusFrequency[0]->text(), QStringLiteral("474MHz"));
    EXPECT_EQ(frame.lblStatusRate[0]->text(), QStringLiteral("38.015Mbps"));
    EXPECT_EQ(frame.shapeOverflow[0]->brushColor(), QColor(Qt::red));
    EXPECT_EQ(frame.lblStatusFrequency[1]->text(), QStringLiteral("482MHz"));
    EXPECT_NE(frame.shapeOverflow[1]->brushColor(), QColor(Qt::red));
    // Two outputs need 32 bytes; one byte less is refused.
    EXPECT_FALSE(frame.ShowStatus(QByteArray(31, '\0')));
}

TEST_F(DvbtOutFrame, EveryRowOfTheBlockFindsItsControl)
{
    TBlockBinder binder(&frame, DvbtOutLayout());
    // Bind returns what it could not match, so a control renamed without its layout row is named
    // in the failure.
    const QStringList missing = binder.Bind();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
}

// Runs the shared form checks on this layout. Its address is taken, so DvbtOutLayout() has to
// return a reference to an object that outlives the tests.
ORVIK_BLOCK_FORM_CONFORMANCE(Frames, orvik::test::LayoutPointers(std::vector<const orvik::TBlockLayout *>{&orvik::frames::DvbtOutLayout()}))
