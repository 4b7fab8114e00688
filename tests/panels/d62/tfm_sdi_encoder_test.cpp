/*
 * Checks one Get and one Set of the TfmSDI_Encoder panel, whose settings travel as a single block.
 * The block read holds values its lists have no row for and bytes set to nonzero patterns, and the
 * Set must return it unchanged.
 */
#include "panels/core/ip_encoder_blocks.h"
#include "panels/d62/tfm_sdi_encoder.h"
#include "panels/panel_fixture.h"
#include "toolbox/widgets/extr_scroll_bar.h"

#include <QtCore/QtEndian>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

// Each test gets a new panel from makePanel; list finds a combo box by object name and gives null
// if there is none.
class SdiEncoderPanel : public orvik::test::PanelFixture<TfmSDI_Encoder>
{
protected:
    void SetUp() override { makePanel(&CreateTfmSDI_Encoder); }
    QComboBox *list(const char *name) const { return panel->findChild<QComboBox *>(QLatin1String(name)); }
};

} // namespace

TEST_F(SdiEncoderPanel, OneBlockWithValuesOutsideItsListsAndKeptBytes)
{
    const QByteArray get("\x47\x62\x03", 3);
    const QByteArray set("\x47\x62\x04", 3);
    QByteArray block(panels::kSdiEncoderBlockSize, '\0');
    qToLittleEndian<std::uint32_t>(48000, block.data() + 28);
    qToLittleEndian<std::uint32_t>(3, block.data() + 36); // Layer1
    qToLittleEndian<std::uint32_t>(64, block.data() + 32); // audio bit rate 64: not in this list
    block[180] = 68;                                          // video input 68: not in this list
    block[184] = char(200);                                   // Pr saturation, a plain byte
    block[187] = char(0x5A);
    block[202] = char(0x12);
    block[203] = char(0x34);
    device.echoWith(get, block);
    device.reply(set, set);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    // With no row selected, the Set cannot take the value from the list and has to use the one
    // read.
    EXPECT_EQ(list("cbAudioBitRate")->currentIndex(), -1); // no row holds 64
    EXPECT_EQ(list("cbVideoInputMode")->currentIndex(), -1); // nor 68
    // The byte is read as unsigned; as a signed byte 200 would show as -56.
    EXPECT_EQ(panel->scbVideoHue->GetPosition(), 200);
    EXPECT_EQ(panel->btnTessaly, nullptr);
    EXPECT_EQ(panel->scbAudio_gain, nullptr);

    device.clearRequests();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    ASSERT_EQ(device.requestCount(), 1u); // the block alone
    const QByteArray expected = set + block; // the values no row holds go back as read
    EXPECT_EQ(device.lastRequest().toHex().toStdString(), expected.toHex().toStdString());
}
