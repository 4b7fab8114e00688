/*
 * Drives a real TfmQpsk frame against a fake network device and checks both what the controls show
 * and the exact bytes sent. A test usually queues a reply, clicks Get, edits controls, then clicks
 * Set and compares the recorded datagram with the block it read. The main rule pinned here is that
 * Set writes only on top of a block read from the currently bound node, and that values the lists
 * cannot show survive the round trip. The later tests cover the NIT page, the bitrate monitor,
 * reads on page changes and the factory reset.
 */
#include "editors/frames/rate_chart.h"
#include "editors/nit/nit_entry_list.h"
#include "editors/nit/dvb_nit_frame.h"
#include "panels/core/d4_blocks.h"
#include "panels/d4/d4_qpsk_modulator_frame.h"
#include "support/fake_device.h"
#include "support/fake_selection.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/message_box.h"

#include <QtCharts/QLineSeries>
#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace orvik;
using orvik::test::FakeDevice;
using orvik::test::FakeSelection;

namespace {

// The third byte tells a read (03) from a write (04); the other 14 bytes of the 17-byte block are
// the same both ways. Numbers are little-endian: 32b90000 is 47410, frequency in hundredths
// (474.10), and 6c6b0000 is 27500, symbol rate in thousandths. Byte 12 is the NIT flag, 13 the
// code rate row, 15 the level in tenths (1e = 30 = 3.0) and 16 the roll-off row.
const QByteArray kQpskGet("GI\x03", 3);

// 474.1 MHz, 27.5 Msym/s, NIT on, 3/4, 3.0 dB, roll-off 0.35.
const QByteArray kQpskDeviceBlock = QByteArray::fromHex("474903 32b90000 6c6b0000 00 01 02 00 1e 02");

class QpskFrame : public testing::Test
{
protected:
    // The texts compared below are English, so the language is set before Init. The maximum rate
    // is static and outlives a frame, so without the reset a peak from an earlier test could show
    // up in the monitor test.
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        TfmQpsk::ResetMaxRateForTest();
        frame.Init();
        frame.SetDeviceIp(device.ip());
    }

    // Tests look at the controls straight after this call, so they rely on the read finishing
    // inside click(). Clearing the requests leaves only later traffic to be counted.
    void get(const QByteArray &reply)
    {
        device.replyOnce(kQpskGet, reply);
        frame.btnGet->click();
        device.clearRequests();
    }

    // The datagram a Set sends (nothing is awaited); empty when none came within waitMs.
    QByteArray set(int waitMs = 10000)
    {
        device.clearRequests();
        frame.btnSet->click();
        if (!device.waitForRequests(1, waitMs))
            return {};
        return device.lastRequest();
    }

    // Declaration order matters: selection is built from the device's address and port, and frame,
    // declared last, is destroyed before the helpers it works with.
    FakeDevice device;
    FakeSelection selection{device.ip(), device.port(), panels::kD4DeviceType};
    MessageBoxRecorder boxes;
    TfmQpsk frame;
};

TEST_F(QpskFrame, GetShowsTheBlockAndSetSendsItBack)
{
    EXPECT_EQ(frame.cbRf->currentIndex(), -1);
    get(kQpskDeviceBlock);
    EXPECT_EQ(frame.edtFreq->text(), QStringLiteral("474.1"));
    EXPECT_EQ(frame.edtSymbol_rate->text(), QStringLiteral("27.5"));
    EXPECT_TRUE(frame.chkNit->isChecked());
    EXPECT_EQ(frame.cbFreq_Convolute->currentText(), QStringLiteral("3/4"));
    EXPECT_EQ(frame.cbRf->currentText(), QStringLiteral("3.0"));
    EXPECT_EQ(frame.cbRoll_off->currentText(), QStringLiteral("0.35"));
    EXPECT_EQ(set().toHex(' '), (QByteArray("GI\x04", 3) + kQpskDeviceBlock.mid(3)).toHex(' '));
}

// Before a read of this node the controls show zeros (frequency 0, symbol rate 0): after rebinding, a
// failed read, Set sends nothing and says why, naming the page.
TEST_F(QpskFrame, SetWithoutAReadOfThisNodeSendsNothing)
{
    // The cases share one frame and run in order, so "never read" has to come first, and "short
    // read" starts from the unread state that "rebound" leaves behind.
    const struct {
        const char *name;
        std::function<void()> before;
    } cases[] = {
        {"never read", [] {}},
        {"rebound",
         [this] {
             get(kQpskDeviceBlock);
             // Going to another address and back is not enough to make the earlier read count
             // again, because the kept state is dropped after each switch.
             frame.SetDeviceIp(QStringLiteral("127.0.0.9"));
             ForgetKeptState(&frame);
             frame.SetDeviceIp(device.ip());
             ForgetKeptState(&frame);
         }},
        {"short read", [this] { get(kQpskDeviceBlock.first(15)); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        boxes.clear();
        EXPECT_TRUE(set(300).isEmpty());
        EXPECT_EQ(device.requestCount(), 0u);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first: Parameters ")))
            << boxes.lastText().toStdString();
    }
    // A read of this node makes it writable again.
    get(kQpskDeviceBlock);
    EXPECT_EQ(set().toHex(' '), (QByteArray("GI\x04", 3) + kQpskDeviceBlock.mid(3)).toHex(' '));
}

// Set sends A the block read from A; after the tree selects B, whose read comes short, Set sends
// nothing of A's block to B.
TEST_F(QpskFrame, SetSendsNothingOfABlockReadFromAnotherNode)
{
    get(kQpskDeviceBlock);
    EXPECT_EQ(set().toHex(' '), (QByteArray("GI\x04", 3) + kQpskDeviceBlock.mid(3)).toHex(' '))
        << "no positive control on A";

    // The first device stays alive beside this one, so a block sent to the old address would be
    // noticed as well.
    FakeDevice b(QStringLiteral("127.0.0.3"));
    FakeSelection selectedB{b.ip(), b.port(), panels::kD4DeviceType};
    frame.SetDeviceIp(b.ip());
    ForgetKeptState(&frame);
    b.replyOnce(kQpskGet, kQpskDeviceBlock.first(15));
    frame.btnGet->click();
    b.clearRequests();
    device.clearRequests();
    boxes.clear();
    frame.btnSet->click();
    // The 300 ms wait also gives a stray datagram time to reach the first device before its count
    // is checked.
    EXPECT_FALSE(b.waitForRequests(1, 300));
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1) << "a refused Set says why";
}

// Typed text becomes a whole number of hundredths or thousandths, with finer digits cut, not
// rounded: 0.009 gives 0.9 and so 0. 128.01 must give exactly 12801 (01320000); one count less
// would read 00320000. 50000000 would need 5000000000, above the 32-bit limit of 4294967295, so it
// is refused with one message, as is text that is not a number.
TEST_F(QpskFrame, SetConvertsTypedValuesExactlyAndRefusesWhatDoesNotFit)
{
    get(kQpskDeviceBlock);
    struct Case {
        const char *frequency, *symbolRate;
        const char *words; // bytes 3..10, or empty when refused
    };
    const Case cases[] = {
        {"1250.5", "27.5", "7ae80100 6c6b0000"},
        {"128.01", "6.875", "01320000 db1a0000"},
        {"0.009", "0.0009", "00000000 00000000"}, // finer digits dropped
        {"50000000", "1", ""},                    // past the 32-bit word
        {"12a", "1", ""},
    };
    for (const Case &c : cases) {
        frame.edtFreq->setText(QLatin1String(c.frequency));
        frame.edtSymbol_rate->setText(QLatin1String(c.symbolRate));
        boxes.clear();
        const QByteArray sent = set();
        if (*c.words == 0) {
            EXPECT_TRUE(sent.isEmpty()) << c.frequency;
            EXPECT_EQ(boxes.count(), 1) << c.frequency;
            continue;
        }
        ASSERT_EQ(sent.size(), panels::kD4BlockSize) << c.frequency;
        EXPECT_EQ(sent.mid(3, 8).toHex(), QByteArray::fromHex(c.words).toHex()) << c.frequency;
        EXPECT_EQ(sent[11], 0);
        EXPECT_EQ(sent[14], 0);
    }
}

// A value no row holds shows no row, tells the value, and goes back as read until the operator picks
// a row; a list holding no value at all (never read, or nothing read into it) refuses the Set.
TEST_F(QpskFrame, ListValuesAndIndicesBeyondTheLists)
{
    // Never read: the level list shows no row and Set sends nothing.
    EXPECT_EQ(frame.cbRf->currentIndex(), -1);
    EXPECT_TRUE(set(300).isEmpty());
    EXPECT_EQ(boxes.count(), 1);

    QByteArray block = kQpskDeviceBlock;
    block[15] = 35; // no such level
    block[13] = 5;  // no such code rate
    block[16] = 7;  // no such roll-off
    get(block);
    for (QComboBox *list : {frame.cbRf, frame.cbFreq_Convolute, frame.cbRoll_off})
        EXPECT_EQ(list->currentIndex(), -1) << list->objectName().toStdString();
    EXPECT_EQ(frame.cbRf->placeholderText(), UnlistedValueText(35));
    EXPECT_EQ(frame.cbFreq_Convolute->placeholderText(), UnlistedValueText(5));
    boxes.clear();
    EXPECT_EQ(set().toHex(' '), (QByteArray("GI\x04", 3) + block.mid(3)).toHex(' ')) << "the values go back as read";
    EXPECT_EQ(boxes.count(), 0);

    // The code rate goes out as its row number, but the level as its value in tenths: row 20 is
    // 20.0 and is sent as 200.
    frame.cbFreq_Convolute->setCurrentIndex(4);
    frame.cbRf->setCurrentIndex(20);
    QByteArray sent = set();
    ASSERT_EQ(sent.size(), panels::kD4BlockSize);
    EXPECT_EQ(quint8(sent[13]), 4);
    EXPECT_EQ(quint8(sent[15]), 200);
    EXPECT_EQ(quint8(sent[16]), 7) << "the roll-off not picked goes back as read";

    // A reply without the whole block changes nothing.
    device.replyOnce(kQpskGet, kQpskDeviceBlock.first(15));
    // The first 15 bytes lack the level and roll-off. Such a reply neither overwrites the picked
    // 20.0 nor cancels the earlier good read, since the Set at the end of this test still goes
    // out.
    frame.btnGet->click();
    EXPECT_EQ(frame.cbRf->currentText(), QStringLiteral("20.0"));

    // A list holding no value (no row, nothing read into it) is to be filled in before a Set.
    ShowNoRow(frame.cbRoll_off);
    boxes.clear();
    EXPECT_TRUE(set(300).isEmpty());
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Please complete fill in"));
    frame.cbRoll_off->setCurrentIndex(1);
    sent = set();
    ASSERT_EQ(sent.size(), panels::kD4BlockSize);
    EXPECT_EQ(quint8(sent[16]), 1);
}

// Return in the frequency field acts like clicking Set, while an ordinary key must not send. The
// short wait after the ordinary key lets a wrongly sent datagram arrive before the count is
// checked.
TEST_F(QpskFrame, EnterInAParameterControlSets)
{
    get(kQpskDeviceBlock);
    QTest::keyClick(frame.edtFreq, Qt::Key_Return);
    ASSERT_TRUE(device.waitForRequests(1, 10000));
    EXPECT_EQ(device.lastRequest().first(3), QByteArray("GI\x04", 3));
    device.clearRequests();
    QTest::keyClick(frame.edtFreq, Qt::Key_A);
    QTest::qWait(50);
    EXPECT_EQ(device.requestCount(), 0u);
}

// One table row fits in one 188-byte transport packet. The datagram is a 2-byte header (47 04),
// that packet and 7 more bytes, 197 in all; the third byte, 47, is the packet's own sync byte.
TEST_F(QpskFrame, NitDatagramCarriesThePackets)
{
    frame.fmNIT1->cbReplaceNitTable->click();
    frame.fmNIT1->lvCable->appendRow({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("474"),
                                      QStringLiteral("6.875"), 3});
    frame.fmNIT1->btnSend->click();
    ASSERT_EQ(device.requestCount(), 1u);
    const QByteArray sent = device.lastRequest();
    EXPECT_EQ(sent.size(), 2 + 188 + 7);
    EXPECT_EQ(sent.first(3), QByteArray("\x47\x04\x47", 3));
    EXPECT_EQ(boxes.count(), 0);
}

// The timer runs only while the monitor page is shown. The chart keeps a fixed 25 points with the
// newest at index 24, so a new sample must not make it grow. Going offline drops the current rate
// to zero but leaves the maximum at 0.512.
TEST_F(QpskFrame, MonitorFollowsTheOnlineFlag)
{
    frame.pgcQpsk->setCurrentWidget(frame.tabMonitor);
    ASSERT_TRUE(frame.Timer1->isActive());
    EXPECT_EQ(frame.Chart1->series(0)->count(), 25);
    // A 20 ms interval lets the polls come quickly enough for the waits below.
    frame.Timer1->setInterval(20);

    // Offline: 0 without a request.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.edtCurStream->text() == QStringLiteral(" Current Bitrate: 0.000Mbps"); }, 10000));
    EXPECT_EQ(device.requestCount(), 0u);

    frame.DevOnline(device.ip(), 4);
    device.reply(QByteArray("\x47\x96", 2), QByteArray::fromHex("4796 010000"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.edtCurStream->text() == QStringLiteral(" Current Bitrate: 0.512Mbps"); }, 10000));
    EXPECT_EQ(frame.edtMaxStream->text(), QStringLiteral(" Max Bitrate: 0.512Mbps"));
    EXPECT_EQ(frame.Chart1->series(0)->count(), 25);
    EXPECT_DOUBLE_EQ(frame.Chart1->series(0)->at(24).y(), 0.512);

    frame.DevOffline(device.ip(), 4);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.edtCurStream->text() == QStringLiteral(" Current Bitrate: 0.000Mbps"); }, 10000));
    EXPECT_EQ(frame.edtMaxStream->text(), QStringLiteral(" Max Bitrate: 0.512Mbps"));

    frame.pgcQpsk->setCurrentWidget(frame.tabParams);
    EXPECT_FALSE(frame.Timer1->isActive());
}

TEST_F(QpskFrame, ParametersPageReadsOnlyWhenOnline)
{
    frame.pgcQpsk->setCurrentWidget(frame.tabMonitor);
    device.reply(kQpskGet, kQpskDeviceBlock);
    frame.pgcQpsk->setCurrentWidget(frame.tabParams);
    EXPECT_EQ(device.requestCount(), 0u);
    frame.DevOnline(device.ip(), 4);
    // Selecting the page already shown emits no change signal, so the test leaves the parameters
    // page and returns. The total of one request also shows that the NIT page sends none.
    frame.pgcQpsk->setCurrentWidget(frame.tabNit);
    frame.pgcQpsk->setCurrentWidget(frame.tabParams);
    EXPECT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(frame.edtFreq->text(), QStringLiteral("474.1"));
}

// The delayed read is set to 300 ms, so returning in under 250 ms shows that the call does not sit
// through the delay. The read runs later from the event loop, which qWaitFor keeps turning, and
// exactly two requests must arrive: reset first, then Get.
TEST_F(QpskFrame, FactoryResetSendsOnceAndReadsLaterWithoutHoldingTheWindow)
{
    frame.FactoryResetWaitMs = 300;
    device.reply(kQpskGet, kQpskDeviceBlock);
    QElapsedTimer held;
    held.start();
    frame.FactoryReset();
    EXPECT_LT(held.elapsed(), 250);
    ASSERT_TRUE(device.waitForRequests(1, 10000));
    EXPECT_EQ(device.requests()[0], QByteArray("\x47\x0B", 2));
    EXPECT_TRUE(frame.edtFreq->text().isEmpty()); // the read comes later
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.edtFreq->text() == QStringLiteral("474.1"); }, 10000));
    ASSERT_EQ(device.requestCount(), 2u);
    EXPECT_EQ(device.requests()[1], kQpskGet);
}

} // namespace
