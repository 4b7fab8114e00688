/*
 * Checks the TfmD85 panel against a fake device by typing into its fields, pressing its buttons
 * and comparing the bytes sent. Most values travel in one block: Get reads it, and Set builds it
 * from the fields and sends it only after a read and only if both tuners' frequencies pass the
 * range check. The stream id goes by its own pair of commands, outside that block.
 */
#include "panels/core/d85_blocks.h"
#include "panels/d85/d85_transmux_panel.h"
#include "panels/panel_fixture.h"
#include "support/fake_selection.h"
#include "toolbox/widgets/radio_group.h"

#include <QtGui/QFocusEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::FakeSelection;
using orvik::test::Hex;

namespace {

const QByteArray kD85Get("\x47\x85\x03", 3);
const QByteArray kD85Set("\x47\x85\x04", 3);

class D85Panel : public orvik::test::PanelFixture<TfmD85>
{
protected:
    void SetUp() override
    {
        // Requests sent while the panel is built are dropped, so that each test counts only its
        // own.
        makePanel(&CreateTfmD85);
        device.clearRequests();
    }

    void typeTuners(const char *sat0, const char *lnb0, const char *sat1, const char *lnb1)
    {
        enter("edtTuner0Freq1", sat0);
        enter("edtTuner0Freq2", lnb0);
        enter("edtTuner1Freq1", sat1);
        enter("edtTuner1Freq2", lnb1);
    }

    // The base fixture is constructed first, so its device already has an address when this
    // initializer asks for it.
    FakeSelection selection{device.ip(), 9, kD85DeviceType};
};

} // namespace

TEST_F(D85Panel, ActivationReadsTheBlockEvenOffline)
{
    panel->SetActive(true);
    EXPECT_EQ(device.requests(), std::vector<QByteArray>{kD85Get});
    EXPECT_EQ(panel->tvInputProgram->topLevelItem(0)->child(1)->text(0), QStringLiteral("ASI  IN 1"));
}

TEST_F(D85Panel, SetChecksBothTunersBeforeSendingTheBlockItBuilds)
{
    // Before a read of the unit Set sends nothing: the rows would go out as the zeros they show.
    typeTuners("11700", "10600", "11000", "9750");
    panel->btnSetInput->click();
    EXPECT_EQ(device.requests().size(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first: "))) << boxes.lastText().toStdString();
    device.echoWith(kD85Get, QByteArray(kD85BlockSize, '\0'));
    panel->btnGetInput->click();
    ASSERT_EQ(device.requests().size(), 1u);

    device.reply(kD85Set, kD85Set);
    enter("edtTuner0SymbolRate", "27.5");
    enter("edtTuner1SymbolRate", "27.5");
    enter("edtFreq", "474");
    enter("edtSymbol_rate", "6.875");
    enter("edtRf", "25.5");
    // The upper limit is applied when the field loses focus, so the event is sent by hand: 25.5
    // becomes 16.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(panel->edtRf, &out);
    EXPECT_EQ(panel->edtRf->text(), QStringLiteral("16"));

    const struct {
        const char *sat0, *lnb0, *sat1, *lnb1;
        bool sent;
    } cases[] = {
        {"10700", "10600", "11700", "10600", false}, // tuner 1 only 100 MHz apart
        {"11700", "10600", "10700", "10600", false}, // tuner 2
        {"11700", "10600", "11000", "9750", true},   // 1100 and 1250 (either way round)
    };
    for (const auto &c : cases) {
        device.clearRequests();
        boxes.clear();
        typeTuners(c.sat0, c.lnb0, c.sat1, c.lnb1);
        panel->btnSetInput->click();
        EXPECT_EQ(device.requests().size(), c.sent ? 1u : 0u) << c.sat0 << " " << c.sat1;
        EXPECT_EQ(boxes.count(), c.sent ? 0 : 1);
        if (!c.sent) {
            EXPECT_EQ(boxes.lastText(),
                      QStringLiteral("The difference between the Sat.Freq and the LNB Freq must be from 950 to 2150MHz"));
        }
    }
    // Each turn of the loop clears the requests, so this is the block of the last case. The case
    // that is sent must stay last.
    const QByteArray block = device.lastRequest().mid(3);
    ASSERT_EQ(block.size(), kD85BlockSize);
    // These are little-endian four-byte numbers: 0x2db4 is 11700, 0x2968 is 10600, and 0x6b6c is
    // 27500, the symbol rate 27.5 times 1000.
    EXPECT_EQ(block.left(12).toHex(' '), QByteArray("b4 2d 00 00 68 29 00 00 6c 6b 00 00"));
    EXPECT_EQ(block.mid(32, 4).toHex(), QByteArray("28b90000")); // 474 MHz
    // The limited value 16 goes out in tenths, hence 160.
    EXPECT_EQ(std::uint8_t(block[42]), 160);
    EXPECT_EQ(block.mid(46, 2), QByteArray(2, '\0'));
}

// The byte 0x1a is shown as 26, and 300 goes out as 0x12c, so neither direction treats the text as
// hex.
TEST_F(D85Panel, StreamIdsAreDecimal)
{
    const QByteArray tsId = QByteArray::fromHex("478501 0600");
    device.reply(tsId, tsId + QByteArray::fromHex("01000400 1a000000"));
    panel->btnGetStreamId->click();
    EXPECT_EQ(panel->edtStreamId->text(), QStringLiteral("26"));
    device.clearRequests();
    panel->edtStreamId->setText(QStringLiteral("300"));
    panel->btnSetStreamId->click();
    EXPECT_EQ(device.lastRequest(), QByteArray::fromHex("478502060001000400 2c010000"));
}
