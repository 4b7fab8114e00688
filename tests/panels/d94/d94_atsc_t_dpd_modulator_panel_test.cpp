/*
 * Drives the D94 modulator panel against a scripted device and checks both the widgets and the raw
 * request bytes. The tests script a reply for a command, trigger the panel by a button or a status
 * poll, then read the result. Get fills the controls from a 24-byte block, and Set must send the
 * same block back, including bytes that no control shows. Parse reports through a replaceable
 * progress hook, which the fixture clears after each test.
 */
#include "editors/frames/rate_chart.h"
#include "panels/base/job_progress_seam.h"
#include "panels/d94/d94_atsc_t_dpd_modulator_panel.h"
#include "panels/panel_fixture.h"
#include "shell/core/byte_compare.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtCharts/QLineSeries>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

using namespace orvik;
using orvik::test::SameBytes;

namespace {

const QByteArray kD94Get("\x47\x94\x03", 3);
const QByteArray kD94Set("\x47\x94\x04", 3);
const QByteArray kD94Status("\x47\x94\x05", 3);
// The length is explicit because the last byte is zero: measured as a C string, the command would
// end after three bytes.
const QByteArray kD94Parse("\x47\x94\x01\x00", 4);

// 473.05 MHz, inverted, output on, DPD off, SMPTE1, -10.5 dB, offset 2.5 dB, unused 16..19,
// system interface AS2, TVCT on, RRT off, unused 23.
QByteArray d94DeviceBlock()
{
    // Numbers are little-endian: c9b80000 is 47305 in steps of 0.01 MHz, and 97ffffff is -105 in
    // tenths of a dB. The unused bytes are non-zero, so a Set that cleared them would fail the
    // comparison.
    return QByteArray::fromHex("c9b80000 01 01 00 02 97ffffff 19000000 a1a2a3a4 01 01 00 b5");
}

class D94Panel : public orvik::test::PanelFixture<TfmD94>
{
protected:
    void SetUp() override { makePanel(&CreateTfmD94); }
    // The Parse test installs a lambda holding a reference to its local vector, so the hook must
    // not outlive that test.
    void TearDown() override { SetJobProgressShower({}); }
};

} // namespace

TEST_F(D94Panel, GetShowsTheBlockAndSetSendsItBack)
{
    device.echoWith(kD94Get, d94DeviceBlock());
    device.reply(kD94Set, kD94Set);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    EXPECT_EQ(shown("edtfrequency"), QStringLiteral("473.05"));
    EXPECT_EQ(shown("edtRfLevel"), QStringLiteral("-10.5"));
    EXPECT_EQ(shown("cbInputSelect"), QStringLiteral("SMPTE1"));
    // Although hidden, this control's byte 20 must still return as 01 in the Set below.
    EXPECT_TRUE(control("cbSystemUsedInterface")->isHidden());

    device.clearRequests();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    ASSERT_EQ(device.requestCount(), 1u); // no read after Set
    EXPECT_TRUE(SameBytes(device.lastRequest(), kD94Set + d94DeviceBlock()));

    // Finer digits are dropped.
    enter("edtfrequency", "473.057");
    device.clearRequests();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    // Skips the three command bytes. 473.057 must give 47305, not the rounded 47306.
    EXPECT_EQ(device.lastRequest().mid(3, 4), QByteArray::fromHex("c9b80000"));
}

TEST_F(D94Panel, StatusLampsRateAndChart)
{
    panel->SetActive(true); // offline: no Get, the chart starts over
    // 39300000 is 12345, shown as 12.345 Mbps. The lamp bytes follow as ASI1, ASI2, SMPTE1,
    // SMPTE2; 1 gives green, while 0 and 2 both give red.
    device.echoWith(kD94Status, QByteArray::fromHex("39300000 01000201"));
    panel->PollStatus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->edtBitrate->text() == QStringLiteral("12.345Mbps"); }, 10000));
    EXPECT_EQ(panel->shaASI1->brushColor(), LampQColor(LampColour::Green));
    EXPECT_EQ(panel->shaASI2->brushColor(), LampQColor(LampColour::Red));
    EXPECT_EQ(panel->shaSMPTE1->brushColor(), LampQColor(LampColour::Red));
    EXPECT_EQ(panel->shaSMPTE2->brushColor(), LampQColor(LampColour::Green));
    EXPECT_FALSE(panel->Chart1->made()); // not made until shown
    panel->show();
    ASSERT_TRUE(panel->Chart1->made());
    EXPECT_EQ(panel->Chart1->series(0)->count(), 25);
    // This sample was polled before the chart was made, yet it must appear as the last point.
    EXPECT_DOUBLE_EQ(panel->Chart1->series(0)->at(24).y(), 12.345);

    // Silence: all lamps red and rate 0.
    device.clearScript();
    panel->PollStatus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->edtBitrate->text() == QStringLiteral("0Mbps"); }, 10000));
    EXPECT_EQ(panel->shaASI1->brushColor(), LampQColor(LampColour::Red));
    EXPECT_EQ(panel->shaSMPTE2->brushColor(), LampQColor(LampColour::Red));
}

TEST_F(D94Panel, ParseOpensTheProgressDialogOnlyForAProperReply)
{
    struct Shown {
        QWidget *anchor;
        std::uint32_t job;
        QString ip;
        int port;
    };
    std::vector<Shown> shownDialogs;
    SetJobProgressShower([&](QWidget *anchor, std::uint32_t job, const QString &ip, int port) {
        shownDialogs.push_back({anchor, job, ip, port});
        return 1;
    });

    device.echoWith(kD94Parse, QByteArray::fromHex("78563412"));
    QTest::mouseClick(panel->btnParse, Qt::LeftButton);
    ASSERT_EQ(shownDialogs.size(), 1u);
    EXPECT_EQ(shownDialogs[0].anchor, panel->btnParse);
    EXPECT_EQ(shownDialogs[0].job, 0x12345678u);
    EXPECT_EQ(shownDialogs[0].ip, device.ip());
    EXPECT_EQ(shownDialogs[0].port, device.port());

    // No job id, another command's echo, silence: a message, no dialog.
    for (const QByteArray &reply : {kD94Parse + QByteArray(2, '\0'), QByteArray::fromHex("47940200 78563412"),
                                    QByteArray()}) {
        device.clearScript();
        if (!reply.isEmpty())
            device.reply(kD94Parse, reply);
        boxes.clear();
        QTest::mouseClick(panel->btnParse, Qt::LeftButton);
        // The count stays at 1 from the successful Parse above. Two zero bytes are too short for
        // the four-byte id, and the second reply carries 02 where the command has 01.
        EXPECT_EQ(shownDialogs.size(), 1u);
        EXPECT_EQ(boxes.count(), 1);
    }
}
