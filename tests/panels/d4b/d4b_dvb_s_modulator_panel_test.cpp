/*
 * Drives the DVB-S modulator panel against a scripted fake device and compares both the datagrams
 * it sends and the texts it shows. One test reads a parameter block through the Get button and
 * expects Set to return it byte for byte, including values that have no visible control. The other
 * checks how an edit is repaired on focus loss and how the variant word in the status reply
 * changes captions. Replies must be scripted before the click or call that asks for them.
 */
#include "panels/d4b/d4b_dvb_s_modulator_panel.h"
#include "panels/panel_fixture.h"
#include "shell/core/byte_compare.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFocusEvent>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

using namespace orvik;
using orvik::test::SameBytes;

namespace {

const QByteArray kD4BStatus("\x47\x0F", 2);
const QByteArray kD4BGet("\x47\x4B\x03", 3);
const QByteArray kD4BSet("\x47\x4B\x04", 3);

// DVB-S2 8PSK with MODCOD 16 and pilot on although this panel cannot change them, both switches
// on, and BISS words whose last bytes the panel does not show.
QByteArray d4bDeviceBlock()
{
    // fromHex skips the spaces, so the grouping is only for reading; the block is 72 bytes long.
    return QByteArray::fromHex("02 00 01 02 04 01 10 00"
                               "e8030000 40787d01 3b010000"
                               "80000000 80000000 08 08 00 01 00020000 00020000"
                               "02 00 01 01 00 01 00 00"
                               "0102030405060708 1112131415161718 2122232425262728");
}

class D4BPanel : public orvik::test::PanelFixture<TfmD4B>
{
protected:
    // The label must exist under that name, as the lookup result is dereferenced at once.
    QString caption(const char *name) const { return panel->findChild<QLabel *>(QLatin1String(name))->text(); }

    void SetUp() override { makePanel(&CreateTfmD4B); }
};

} // namespace

TEST_F(D4BPanel, GetThenSetSendsTheHiddenBytesBackAsRead)
{
    device.reply(kD4BStatus, kD4BStatus + QByteArray(36, '\0'));
    device.echoWith(kD4BGet, d4bDeviceBlock());
    // The bare three-byte header is the whole acknowledgement of a Set.
    device.reply(kD4BSet, kD4BSet);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    EXPECT_EQ(shown("edtSymbolRate"), QStringLiteral("1"));
    EXPECT_EQ(shown("cbInputSelect"), QStringLiteral("ASI2"));
    EXPECT_TRUE(control("cbModulateState")->isHidden());
    EXPECT_TRUE(control("cbModuCodeSel")->isHidden());
    EXPECT_TRUE(control("chkPilotInsert")->isHidden());
    EXPECT_FALSE(panel->PageControl1->isTabVisible(panel->PageControl1->indexOf(panel->tabBiss)));
    // Unlike the hidden controls above, this one is not created at all.
    EXPECT_EQ(panel->findChild<QWidget *>(QStringLiteral("edtIpInPort")), nullptr);

    // Forget the Get's traffic, so that the exact count of two below covers the Set click alone.
    device.clearRequests();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    const auto sets = requestsStartingWith(kD4BSet);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_TRUE(SameBytes(sets[0], kD4BSet + d4bDeviceBlock()));
    // Only the parameter block, with no variant check: Set, then Get.
    const std::vector<QByteArray> sent = device.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].startsWith(kD4BSet));
    EXPECT_TRUE(SameBytes(sent[1], kD4BGet));
}

TEST_F(D4BPanel, SymbolRateMinimumAndTwoVariantRows)
{
    enter("cbModulateState", "DVB_S");
    enter("edtSymbolRate", "0.5");
    // Changing the text does not leave the edit, so the focus loss that triggers the repair is
    // sent by hand: 0.5 becomes 1.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(control("edtSymbolRate"), &out);
    EXPECT_EQ(shown("edtSymbolRate"), QStringLiteral("1"));

    // The variant is a little-endian word after six status bytes: 34 12 reads as 0x1234. With the
    // 28 bytes of padding the payload keeps its 36 bytes.
    device.reply(kD4BStatus, kD4BStatus + QByteArray::fromHex("000000000000 3412") + QByteArray(28, '\0'));
    panel->ApplyHardwareVariant();
    EXPECT_EQ(panel->appliedVariant(), 0x1234u);
    EXPECT_EQ(caption("lblRF"), QStringLiteral("RF"));
    EXPECT_EQ(caption("lblRF_ATT"), QStringLiteral("RF Level ATT"));
    EXPECT_EQ(panel->findChild<QComboBox *>(QStringLiteral("cbInputSelect"))->count(), 4);

    device.clearScript();
    // Here the same word is 0x0103, and the output is captioned as IF instead of RF.
    device.reply(kD4BStatus, kD4BStatus + QByteArray::fromHex("000000000000 0301") + QByteArray(28, '\0'));
    panel->ApplyHardwareVariant();
    EXPECT_EQ(caption("lblRF"), QStringLiteral("IF Frequency(50M - 100M)"));
    EXPECT_EQ(caption("lblModulateOn"), QStringLiteral("IF Output"));
}
