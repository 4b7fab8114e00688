/*
 * Checks the settings pages of the panel against a fake device. A test builds a device block byte
 * by byte, has it served as the answer to a read command, clicks Get and compares the controls; it
 * then clicks Set and compares the bytes the device received. Read and write commands come in
 * pairs here: 0x03/0x04, 0x10/0x11 and 0x12/0x13. Set is enabled only by an answered Get, so the
 * Get has to come first. The status block, command 0x02, is polled instead and is checked through
 * lamps, labels and the chart.
 */
#include "editors/frames/rate_chart.h"
#include "panels/core/d80_blocks.h"
#include "panels/d80/d80_remux_panel.h"
#include "panels/panel_fixture.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFocusEvent>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;
using namespace orvik::test;

namespace {

// Stores v lowest byte first and in place, so b must already reach at + 4. For example 0x102
// becomes 02 01 00 00.
void D80Put32(QByteArray &b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

class D80SettingsTest : public PanelFixture<TfmD80> {
protected:
    void SetUp() override { makePanel(&CreateTfmD80); }
    void answer(int get, const QByteArray &block)
    {
        // A reply repeats the three command bytes ahead of the block; writes carry the same kind
        // of head.
        device.reply(PanelBytes({0x47, 0x80, get}), PanelBytes({0x47, 0x80, get}) + block);
    }
    // The last write with that command.
    QByteArray written(int set) const
    {
        const auto found = requestsStartingWith(PanelBytes({0x47, 0x80, set}));
        // Drops the three command bytes. With no such write the result is empty, so a size or
        // content check fails instead of back() being called on an empty list.
        return found.empty() ? QByteArray() : found.back().mid(3);
    }
};

TEST_F(D80SettingsTest, TsConfigurationShowsTheBlockAndWritesItBackWithItsKeptBytes)
{
    // The filler stays in the bytes not set below, such as 9, 14, 15, 50 and 51. Losing or zeroing
    // one of them on the way back shows up in the final comparison.
    QByteArray block(kD80TsConfigSize, '\x5A'); // kept bytes
    D80Put32(block, 0, 0);
    D80Put32(block, 4, 38);
    block[8] = 4; // ASI output SPTS 4
    // Low byte first: 34 12 is 0x1234, which the edit shows in hex as 1234.
    block[10] = 0x34, block[11] = 0x12;
    block[12] = 0x01, block[13] = 0x00;
    // The text fills bytes 16 to 46 and byte 47 already belongs to the next value, so reading must
    // stop at the field's length, not at a zero.
    block.replace(16, 31, QByteArray(31, 'N')); // 31 characters, no terminator
    block[47] = 1, block[48] = 7, block[49] = 2;
    D80Put32(block, 52, 86);
    block[56] = 9;
    block.replace(57, 23, QByteArray("List") + QByteArray(19, '\0'));
    D80Put32(block, 80, 0x29);
    block[84] = 1;
    block.replace(85, 3, QByteArray("eng"));
    block[88] = 0;
    answer(0x03, block);

    EXPECT_FALSE(panel->btnTSConfigSet->isEnabled());
    panel->btnTSConfigGet->click();
    EXPECT_TRUE(panel->btnTSConfigSet->isEnabled());
    EXPECT_EQ(shown("cbAsi_out_sel"), QStringLiteral("SPTS 4"));
    EXPECT_EQ(shown("edtTransport_stream_id"), QStringLiteral("1234"));
    EXPECT_EQ(shown("edtNetworkName"), QString(31, QLatin1Char('N')));
    EXPECT_EQ(shown("cbLCNRule_NIT"), QStringLiteral("NorDig V2"));
    EXPECT_EQ(shown("edtChannel_list_name"), QStringLiteral("List"));
    EXPECT_EQ(shown("edtEit_val_buf"), QStringLiteral("eng"));
    EXPECT_EQ(shown("chkNit_enable"), QStringLiteral("1"));

    // Unchanged, the block goes back as read; a list showing no row sends the value read.
    static_cast<QComboBox *>(control("cbAsi_out_sel"))->setCurrentIndex(-1);
    panel->btnTSConfigSet->click();
    EXPECT_EQ(Hex(written(0x04)), Hex(block));

    // Values past their fields are refused with a message and nothing is sent.
    struct Refused { const char *control; QString text; };
    // Each value is too large for its field: 24 characters for 23 bytes, hex 10000 for 16 bits,
    // 256 for one byte.
    for (const Refused &r : {Refused{"edtNetworkName", QString(40, QLatin1Char('x'))},
                             Refused{"edtChannel_list_name", QString(24, QLatin1Char('x'))},
                             Refused{"edtTransport_stream_id", QStringLiteral("10000")},
                             Refused{"edtVerNumNIT", QStringLiteral("256")}}) {
        SCOPED_TRACE(r.control);
        // A fresh Get puts good values back, so the message can only come from this round's field.
        // Its own request is cleared before Set is clicked.
        panel->btnTSConfigGet->click();
        device.clearRequests();
        boxes.clear();
        static_cast<QLineEdit *>(control(r.control))->setText(r.text);
        panel->btnTSConfigSet->click();
        EXPECT_EQ(device.requestCount(), 0u);
        EXPECT_EQ(boxes.count(), 1);
    }
}

TEST_F(D80SettingsTest, IpStreamBitsAddressesAndPorts)
{
    QByteArray block(kD80IpStreamSize, '\0');
    block.replace(4, 4, PanelBytes({192, 168, 1, 20}));
    D80Put32(block, 16, 1);
    D80Put32(block, kD80SptsOnAt, 0x05);
    D80Put32(block, kD80SptsFilterAt, 0x102); // SPTS 2; bit 8 is not the panel's
    // The SPTS entries start at byte 48 and are 12 bytes apart, with the port 2 bytes in: SPTS 3
    // has it at 74. Bytes 10 27 are 0x2710, that is 10000.
    block[48 + 12 * 2 + 2] = char(0x10), block[48 + 12 * 2 + 3] = char(0x27); // SPTS 3 port 10000
    answer(0x10, block);
    panel->btnIPStreamGet->click();
    // Mask 0x05 has bits 0 and 2 set, so SPTS 1 and 3 are on.
    for (int k = 0; k < kD80SptsCount; ++k) {
        EXPECT_EQ(panel->chkmpts_output_en[std::size_t(k)]->isChecked(), k == 0 || k == 2) << k;
        EXPECT_EQ(panel->chkSpts_null_pkt_filter[std::size_t(k)]->isChecked(), k == 1) << k;
    }
    EXPECT_EQ(panel->findChild<TIPEdit *>(QStringLiteral("edtService_ip"))->GetIP(), 0xC0A80114u);
    EXPECT_EQ(shown("cbRtp_en"), QStringLiteral("RTP/RTSP"));
    EXPECT_EQ(shown("edtoutput_port3"), QStringLiteral("10000"));

    for (int k = 0; k < kD80SptsCount; ++k)
        panel->chkmpts_output_en[std::size_t(k)]->setChecked(k == 7);
    panel->btnIPStreamSet->click();
    const QByteArray sent = written(0x11);
    ASSERT_EQ(sent.size(), kD80IpStreamSize);
    // Both masks in one look: box 8 alone gives 1 << 7 = 0x80, and the filter mask returns as
    // 0x102, with bit 8 kept although no box shows it.
    EXPECT_EQ(Hex(sent.mid(kD80SptsOnAt, 8)), Hex(PanelBytes({0x80, 0, 0, 0, 0x02, 0x01, 0, 0})));
    EXPECT_EQ(Hex(sent.mid(4, 4)), Hex(PanelBytes({192, 168, 1, 20})));

    // An SPTS port past 65535 is refused.
    device.clearRequests();
    static_cast<QLineEdit *>(control("edtoutput_port2"))->setText(QStringLiteral("65536"));
    panel->btnIPStreamSet->click();
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(D80SettingsTest, NetworkPageAndASilentGet)
{
    // A silent Get changes nothing and leaves Set disabled.
    panel->btnNetWorkGet->click();
    // No answer is set up for 0x12 yet, so FF is the text the edit had before any read.
    EXPECT_EQ(shown("edtMac1"), QStringLiteral("FF"));
    EXPECT_FALSE(panel->btnNetWorkSet->isEnabled());

    QByteArray block(kD80NetworkSize, '\0');
    block.replace(32, 6, PanelBytes({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
    block.replace(40, 4, PanelBytes({10, 0, 0, 5}));
    block[54] = char(0x50), block[55] = 0; // port 80
    answer(0x12, block);
    panel->btnNetWorkGet->click();
    EXPECT_EQ(shown("edtMac2"), QStringLiteral("1A"));
    EXPECT_EQ(shown("edtWebPort"), QStringLiteral("80"));
    EXPECT_TRUE(panel->btnNetWorkSet->isEnabled());

    // Leaving the web port edit with 70000 gives 65535.
    auto *web = static_cast<QLineEdit *>(control("edtWebPort"));
    web->setText(QStringLiteral("70000"));
    // The limit is applied on leaving the edit, not by setText, so the event is sent by hand.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(web, &out);
    EXPECT_EQ(web->text(), QStringLiteral("65535"));
    static_cast<QLineEdit *>(control("edtMac6"))->setText(QStringLiteral("a0"));
    panel->btnNetWorkSet->click();
    const QByteArray sent = written(0x13);
    ASSERT_EQ(sent.size(), kD80NetworkSize);
    // Only the last byte differs from the block read; the lower-case a0 is taken as hex.
    EXPECT_EQ(Hex(sent.mid(32, 6)), Hex(PanelBytes({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xA0})));
    EXPECT_EQ(Hex(sent.mid(40, 4)), Hex(PanelBytes({10, 0, 0, 5})));
    EXPECT_EQ(Hex(sent.mid(54, 2)), Hex(PanelBytes({0xFF, 0xFF})));

    // A device bound anew has its Set disabled until its own Get.
    panel->SetDevice(device.ip(), device.port() == 1 ? 2 : 1);
    // Only the port was changed, to one that differs from the fake device's, and that is enough to
    // count as another device.
    EXPECT_FALSE(panel->btnNetWorkSet->isEnabled());
}

TEST_F(D80SettingsTest, StatusAndMonitorPolls)
{
    QByteArray status(kD80StatusSize, '\0');
    D80Put32(status, 0, 1);              // input 1 locked
    // Rates are in bytes per second, four bytes per input from 36: 1500000 * 8 = 12 Mbit/s.
    D80Put32(status, 36 + 4, 1500000);   // input 2: 12 Mbit/s
    D80Put32(status, 72, 2500000);       // 20 Mbit/s now
    D80Put32(status, 76, 5000000);       // 40 Mbit/s at most
    status[80] = 1;
    D80Put32(status, 84, 3);
    answer(0x02, status);

    // What a poll asks for and fills in depends on the page in front, so the page is chosen first.
    panel->pgcEnMul->setCurrentWidget(panel->tabStatus);
    panel->PollStatus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->lblIn_bitrate[1]->text() == QStringLiteral("12.000 Mbps"); }, 10000));
    EXPECT_EQ(panel->shpTs_in_lock[0]->brushColor(), LampQColor(LampColour::Green));
    EXPECT_EQ(panel->shpTs_in_lock[1]->brushColor(), LampQColor(LampColour::Red));
    EXPECT_EQ(panel->lblOut_bitrate_currentAndOut_bitrate_max->text(), QStringLiteral("20.000/40.000 Mbps"));
    EXPECT_EQ(panel->shpOut_bitrate_overflow->brushColor(), LampQColor(LampColour::Red));

    panel->pgcEnMul->setCurrentWidget(panel->tabMonitor);
    // The poll is part of the condition here and is repeated until the text appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { panel->PollStatus(); return !panel->edtCurPrgCount->text().isEmpty(); }, 10000));
    EXPECT_EQ(panel->edtCurPrgCount->text(), QStringLiteral(" Current Program Count: 3"));
    EXPECT_EQ(panel->edtCurStream->text(), QStringLiteral(" Current Bitrate: 20.000Mbps"));
    // The number of points stays 50 however many polls the wait took, with the newest value last.
    EXPECT_EQ(panel->Chart1->points(0).size(), 50);
    EXPECT_EQ(panel->Chart1->points(0).last().y(), 20.0);

    // Other pages send nothing.
    panel->pgcEnMul->setCurrentWidget(panel->tabPass);
    // Lets requests of earlier polls arrive before the list is cleared; otherwise they could be
    // counted against this page.
    QTest::qWait(50);
    device.clearRequests();
    panel->PollStatus();
    QTest::qWait(50);
    EXPECT_EQ(requestsStartingWith(PanelBytes({0x47, 0x80, 0x02})).size(), 0u);
}

} // namespace
