/*
 * Runs the modulator panel against a fake device on the local host. One reference block with a
 * known value in each field is served to Get, and the tests check how it is shown, that Set
 * returns it unchanged, and that failed reads or bad input alter and send nothing. Further tests
 * cover rules between controls, such as the segment total, the interleave texts and the network
 * mode, and then the status poll and the precorrection dialog. Get and Set finish within the
 * click, so their results are checked at once, while poll results have to be waited for.
 */
#include "editors/frames/rate_chart.h"
#include "panels/base/dev_mange.h"
#include "panels/base/t_main_interface.h"
#include "panels/core/d83_blocks.h"
#include "panels/d83/d83_isdbt_modulator_panel.h"
#include "shell/core/byte_compare.h"
#include "support/fake_device.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"
#include "panels/panel_fixture.h"

#include <QtCharts/QLineSeries>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QLibrary>
#include <QtCore/QtEndian>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace orvik;
using orvik::test::FakeDevice;
using orvik::test::SameBytes;

namespace {

// Command heads of three bytes. A Set request is its head followed by the whole block, hence the
// mid(3) where sent blocks are compared.
const QByteArray kD83tGet("\x47\x83\x03", 3);
const QByteArray kD83tSet("\x47\x83\x04", 3);
const QByteArray kD83tStatus("\x47\x83\x15", 3);
const QByteArray kD83tRates("\x47\x83\x21", 3);

// Every field at a value its control holds; unused bytes carry marks that must come back.
QByteArray d83tBlock()
{
    QByteArray b(panels::kD83ParamSize, '\0');
    // Offsets need not be aligned: the value at 31 starts on an odd byte, which the pointer form
    // of qToLittleEndian allows.
    auto put32 = [&b](int at, qint32 v) { qToLittleEndian<qint32>(v, b.data() + at); };
    auto put16 = [&b](int at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); };
    put16(0, 0x0005);       // flags
    b[2] = 2;               // ASI 3
    b[3] = 0;               // MFN TS
    put16(4, 77);           // SIP information
    put16(6, 0x1A2B);       // broadcast address
    put32(8, 12345);        // 1.2345
    put32(12, -42);         // frequency offset
    // The top bit switches power control and the low bits hold the power: 0x8000 | 0x64, and 0x64
    // is 100.
    put16(16, 0x8064);      // power control on, 100
    put16(18, 0xBEEF);      // unused
    put32(20, -5000);       // -0.5
    put32(24, 0x01020304);  // unused
    b[28] = 2;              // auto
    b[29] = 3;              // mode 3
    b[30] = 1;              // 1/16
    put32(31, 0x0A0B0C0D);  // unused
    b[35] = 1;
    // One row of 8 bytes per layer: partial reception, interleave code, modulation, code rate,
    // segment count, then three unused marks. The segments are 11 + 1 + 1 = 13. The rows start at
    // 36, 44 and 52 and end where the next field begins, at 60.
    const char layers[3][8] = {{1, 2, 3, 4, 11, 9, 9, 9}, {0, 1, 2, 3, 1, 8, 8, 8}, {0, 3, 1, 0, 1, 7, 7, 7}};
    for (int l = 0; l < 3; ++l)
        b.replace(36 + 8 * l, 8, QByteArray(layers[l], 8));
    put32(60, 473000000);
    b[64] = 25;
    b[65] = char(0xAA);
    put32(68, 36000000);
    put32(72, 125);
    b[76] = 1;
    b[77] = 1;
    b[79] = 1;
    b[81] = char(0xCC);
    put16(84, 0x0ABC);
    put16(86, 0x1FF0);
    put32(88, 1500000);
    b[92] = 1;
    put32(96, 250000);
    put32(100, 30000);
    // In steps of 0.00001, so the edit shows -45.
    put32(104, -4500000);
    put32(108, 474000000);
    // In tenths: shown as -3.5.
    put32(112, -35);
    put32(116, 0x55667788);
    b[120] = 2;
    b[121] = char(0xDD);
    put32(124, -15);
    return b;
}

using D83tReports = orvik::test::ReportRecorder;

// Gives each test a new panel bound to its own fake device, with reports going to a recorder.
class D83Panel : public testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the panel is made, since the tests compare English texts.
        SetLanguage(kLanguageEnglish);
        // The device list is shared by the whole process and the poll test adds to it, so it is
        // emptied before and after each test.
        GetDevMange()->Clear();
        panel = std::make_unique<TfmD83>();
        panel->SetDevice(device.ip(), device.port());
        panel->SetMainInterface(&reports);
        panel->InitUI();
    }
    void TearDown() override { GetDevMange()->Clear(); }

    template <typename W>
    W *control(const char *name) const
    {
        // Searches the whole widget tree. A wrong name or type gives null, which the callers use
        // unchecked, so renaming a control in the panel means renaming it here.
        return panel->findChild<W *>(QLatin1String(name));
    }
    QLineEdit *edit(const char *name) const { return control<QLineEdit>(name); }
    QComboBox *list(const char *name) const { return control<QComboBox>(name); }

    void get(const QByteArray &block = d83tBlock())
    {
        // The answer must be in place before the click, because the request is sent and answered
        // during it.
        device.echoWith(kD83tGet, block);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    }

    // The snapshot of what the parameters and SFN pages show.
    QStringList shown() const
    {
        // Each entry is name=value, so a failed comparison of two snapshots tells which control
        // changed. The order holds as long as the widget tree does.
        QStringList texts;
        for (QLineEdit *e : panel->findChildren<QLineEdit *>())
            texts << e->objectName() + u'=' + e->text();
        for (QComboBox *c : panel->findChildren<QComboBox *>())
            texts << c->objectName() + u'=' + c->currentText();
        for (QCheckBox *c : panel->findChildren<QCheckBox *>())
            texts << c->objectName() + u'=' + QString::number(c->isChecked());
        return texts;
    }

    // Members are destroyed in reverse order, so the panel goes first, while the recorder it
    // points to and the device still exist.
    FakeDevice device;
    D83tReports reports;
    std::unique_ptr<TfmD83> panel;
};

} // namespace

TEST_F(D83Panel, GetThenSetSendsTheBlockBackByteForByteAndReadsAgain)
{
    get();
    ASSERT_EQ(device.requests().size(), 1u);
    EXPECT_TRUE(SameBytes(device.requests()[0], kD83tGet));
    EXPECT_EQ(list("cbchTSInputPort")->currentText(), QStringLiteral("ASI 3"));
    EXPECT_EQ(edit("edtnSFNADelayTime")->text(), QStringLiteral("1.2345"));
    EXPECT_EQ(edit("edtnsSFNBroadcastAddr")->text(), QStringLiteral("1A2B"));
    EXPECT_EQ(edit("edtnRF_Freq2")->text(), QStringLiteral("474"));
    EXPECT_EQ(edit("edtnRF_ATT2")->text(), QStringLiteral("-3.5"));
    EXPECT_EQ(edit("edtSFN_nLocalDelayOffset")->text(), QStringLiteral("-45"));
    EXPECT_EQ(panel->edtnsSFNOuputPower->text(), QStringLiteral("100"));
    EXPECT_EQ(panel->cbSegNumber[0]->currentText(), QStringLiteral("11"));
    EXPECT_EQ(panel->cbCarriMod[1]->currentText(), QStringLiteral("16QAM"));
    EXPECT_EQ(panel->cbConCodRate[2]->currentText(), QStringLiteral("1/2"));
    EXPECT_TRUE(panel->chkPartialReception[0]->isChecked());

    // An answer without data is enough to acknowledge a write. The reply to the read set up by
    // get() stays in force for the read that follows.
    device.echoWith(kD83tSet, {});
    device.clearRequests();
    QTest::mouseClick(panel->btnSetSfn, Qt::LeftButton);
    const auto sent = device.requests();
    // The write comes first, then a read that shows what the unit now holds.
    ASSERT_EQ(sent.size(), 2u);
    ASSERT_TRUE(sent[0].startsWith(kD83tSet));
    // Covers the unused marks too: bytes no control shows must come from the block read earlier.
    EXPECT_TRUE(SameBytes(sent[0].mid(3), d83tBlock()));
    EXPECT_TRUE(SameBytes(sent[1], kD83tGet));
    EXPECT_TRUE(reports.rows.isEmpty());

    // An unanswered write is noted once.
    device.silence(kD83tSet);
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    EXPECT_EQ(reports.rows.size(), 1);
}

TEST_F(D83Panel, AFailedReadChangesNoControlAndABadFieldSendsNothing)
{
    // Created before the first click so that it catches the message of the empty Set.
    MessageBoxRecorder boxes;
    // Before any Get the edits are empty: Set stops with one message and sends nothing.
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(device.requests().empty());

    get();
    const QStringList before = shown();
    // The controls alone would not show a damaged stored block, and the next Set would send it, so
    // the stored bytes are compared as well.
    const QByteArray kept = panel->params()->kept();
    struct Case {
        const char *what;
        std::function<void()> script;
    };
    // Four ways to fail: no answer, a block one byte short of 128, a head without a block, and a
    // full-sized block from another address.
    const Case cases[] = {
        {"silent", [this] { device.silence(kD83tGet); }},
        {"short", [this] { device.reply(kD83tGet, kD83tGet + QByteArray(127, '\x11')); }},
        {"three bytes", [this] { device.reply(kD83tGet, kD83tGet); }},
        {"foreign", [this] { device.replyFrom(kD83tGet, kD83tGet + QByteArray(128, '\x11'), QStringLiteral("127.0.0.2")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.script();
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        EXPECT_EQ(shown(), before);
        EXPECT_EQ(panel->params()->kept(), kept);
    }

    boxes.clear();
    device.clearRequests();
    // 500000 in steps of 0.00001 is 50000000000, far above the 2147483647 that a signed 32-bit
    // field holds.
    for (const char *bad : {"abc", "500000"}) { // not a number; past the field (4 bytes of 0.00001)
        edit("edtSFN_nLocalDelayOffset")->setText(QLatin1String(bad));
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    }
    // One message for each bad text.
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_TRUE(device.requests().empty());
}

TEST_F(D83Panel, SegmentCountsMustAddUpToThirteen)
{
    struct Case {
        int a, b, c;
        const char *total;
        bool red;
    };
    // One total that is right, one too high (12 + 1 + 1 = 14) and one too low. The good case comes
    // first, so red has to appear and not merely remain.
    const Case cases[] = {{13, 0, 0, "13", false}, {12, 1, 1, "14", true}, {1, 0, 0, "1", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.total);
        panel->cbSegNumber[0]->setCurrentText(QString::number(c.a));
        panel->cbSegNumber[1]->setCurrentText(QString::number(c.b));
        panel->cbSegNumber[2]->setCurrentText(QString::number(c.c));
        // Checked only after all three lists are set, since the sums in between may be wrong for a
        // moment.
        EXPECT_EQ(panel->editSegNumberTotal->text(), QLatin1String(c.total));
        for (QWidget *w : {static_cast<QWidget *>(panel->editSegNumberTotal), static_cast<QWidget *>(panel->cbSegNumber[1])})
            EXPECT_EQ(w->palette().color(QPalette::Base) == QColor(Qt::red), c.red);
    }
}

TEST_F(D83Panel, InterleaveTextsFollowTheTransmissionModeAndTheCodeStays)
{
    get(); // mode 3, layer B code 1, layer A code 2
    // The list shows a length that depends on both code and mode. Code 2 reads 8, 4 and 2 in modes
    // 1, 2 and 3, and code 1 reads 4 in mode 1 and 1 in mode 3.
    EXPECT_EQ(panel->cbInterLen[0]->currentText(), QStringLiteral("2"));
    EXPECT_EQ(panel->cbInterLen[1]->currentText(), QStringLiteral("1"));
    list("cbchTransMode")->setCurrentIndex(0); // mode 1
    EXPECT_EQ(panel->cbInterLen[0]->currentText(), QStringLiteral("8"));
    EXPECT_EQ(panel->cbInterLen[1]->currentText(), QStringLiteral("4"));
    list("cbchTransMode")->setCurrentIndex(1); // mode 2
    EXPECT_EQ(panel->cbInterLen[0]->currentText(), QStringLiteral("4"));

    QByteArray expected = d83tBlock();
    // The mode is stored counting from 1, so list index 1 is written as 2. It is the only byte to
    // change: the interleave codes stay 2 and 1 although their texts changed.
    expected[29] = 2;
    device.echoWith(kD83tSet, {});
    device.clearRequests();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    ASSERT_FALSE(device.requests().empty());
    EXPECT_TRUE(SameBytes(device.requests()[0].mid(3), expected));
}

TEST_F(D83Panel, TheNetworkModeDecidesWhichControlsAreLive)
{
    struct Case {
        int mode;
        bool layers, sfn;
    };
    // The layer controls are live in mode 0 only and the SFN ones in mode 2 only; mode 1 disables
    // both groups.
    for (const Case c : {Case{0, true, false}, Case{1, false, false}, Case{2, false, true}}) {
        SCOPED_TRACE(c.mode);
        list("cbchNetMode")->setCurrentIndex(c.mode);
        EXPECT_EQ(panel->cbSegNumber[2]->isEnabled(), c.layers);
        EXPECT_EQ(panel->cbInterLen[0]->isEnabled(), c.layers);
        EXPECT_EQ(panel->chkPartialReception[0]->isEnabled(), c.layers);
        EXPECT_EQ(control<QWidget>("chkchDeMuxEnable")->isEnabled(), c.layers);
        EXPECT_EQ(list("cbchGuardInter")->isEnabled(), c.layers);
        EXPECT_EQ(list("cbchTransMode")->isEnabled(), c.layers);
        EXPECT_EQ(edit("edtnSFNADelayTime")->isEnabled(), c.sfn);
        EXPECT_EQ(edit("edtnsSFNBroadcastAddr")->isEnabled(), c.sfn);
        EXPECT_EQ(control<QWidget>("lbledtnSFNManualOffset")->isEnabled(), c.sfn);
        // Unlike layer A's box, layer B's stays disabled in all three modes.
        EXPECT_FALSE(panel->chkPartialReception[1]->isEnabled());
    }
    // The SFN page's fixed fields stay read-only, the two editable ones stay live.
    EXPECT_FALSE(edit("edtSFN_nIIPPID")->isEnabled());
    EXPECT_TRUE(edit("edtSFN_nEquID")->isEnabled());
}

TEST_F(D83Panel, PollLightsOneLampPerBitAndSlidesTheChart)
{
    GetDevMange()->Add(device.ip(), panel->GetDeviceType());
    // Counts wholesale replacements of the points. The chart has to move on without any, as the
    // last check of this test demands.
    QSignalSpy replaced(panel->Chart1->series(0), &QLineSeries::pointsReplaced);
    // Index 24 is the last of 25 points; each poll moves its x on by 1.
    const double firstX = panel->Chart1->series(0)->at(24).x();

    QByteArray rates(16, '\0');
    // Shown as 19, not 20: the rate is cut to whole Mbit/s, not rounded.
    qToLittleEndian<quint32>(19999999, rates.data());
    qToLittleEndian<quint32>(5000000, rates.data() + 4);
    device.echoWith(kD83tRates, rates);
    int ticks = 0;
    for (const auto &lamp : panels::kD83Lamps) {
        SCOPED_TRACE(lamp.control);
        QByteArray flags(2, '\0');
        // A single bit per poll shows that a lamp follows its own bit and that the others return
        // to green.
        qToLittleEndian<quint16>(quint16(1u << lamp.bit), flags.data());
        device.echoWith(kD83tStatus, flags);
        panel->PollStatus();
        ++ticks;
        // The answers arrive later, so the moved chart serves as the sign that this poll is done;
        // the lamps are read only after that.
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->Chart1->series(0)->at(24).x() == firstX + ticks; }));
        for (size_t i = 0; i < panel->lamps.size(); ++i)
            EXPECT_EQ(panel->lamps[i]->brushColor(),
                      LampQColor(panels::kD83Lamps[i].bit == lamp.bit ? LampColour::Red : LampColour::Green));
    }
    EXPECT_EQ(panel->rateEdits[0]->text(), QStringLiteral("Input All:19Mbps"));
    EXPECT_EQ(panel->rateEdits[1]->text(), QStringLiteral("Layer A:5Mbps"));
    EXPECT_EQ(panel->Chart1->series(0)->at(24).y(), 19);

    // A short status leaves the lamps; silent rates still move every series on by one point.
    device.reply(kD83tStatus, kD83tStatus + char(0));
    device.silence(kD83tRates);
    panel->PollStatus();
    ++ticks;
    // Waits on the last series; the checks below then cover all four.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->Chart1->series(3)->at(24).x() == firstX + ticks; }));
    EXPECT_EQ(panel->lamps.back()->brushColor(), LampQColor(LampColour::Red));
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(panel->Chart1->series(s)->count(), 25);
    EXPECT_EQ(replaced.count(), 0);
}

TEST_F(D83Panel, DpdButtonsReadFirstAndOpenThePrecorrectionDialog)
{
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/libdllBrisket.so");
    // QFile::copy does not overwrite, so a copy left by an earlier run has to go first.
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVIK_OUTSIDE_STUB), path));
    // Read through a pointer into the stub library, so order and types of the fields must match
    // the stub's own struct exactly.
    struct Call
    {
        int calls;
        unsigned mode;
        quint32 address;
        unsigned port;
        unsigned char type, b, c;
        int kind;
    };
    // Loading the same path again reaches the library already in the process, so the counts made
    // by the panel's calls are visible here. If the symbol is not found the result is all zeros
    // and the count checks fail.
    auto lastCall = [&path] {
        QLibrary library(path);
        const auto entry = reinterpret_cast<const Call *(*)()>(library.resolve("OutsideStubLastCall"));
        return entry ? *entry() : Call{};
    };

    get();
    // Drops the request of get(), so that request 0 below is the read made by the button itself.
    device.clearRequests();
    QTest::mouseClick(panel->btnNonLinear, Qt::LeftButton);
    EXPECT_TRUE(SameBytes(device.requests().at(0), kD83tGet));
    Call call = lastCall();
    EXPECT_EQ(call.calls, 1);
    EXPECT_EQ(call.mode, 1u);
    EXPECT_EQ(call.port, device.port());
    EXPECT_EQ(call.type, 0x83);
    EXPECT_EQ(call.b, 1); // spectrum inversion of the block
    EXPECT_EQ(call.c, 1);

    QTest::mouseClick(panel->Button2, Qt::LeftButton);
    call = lastCall();
    // The count goes on from the first call, so 2 means exactly one more dialog.
    EXPECT_EQ(call.calls, 2);
    EXPECT_EQ(call.mode, 0u);
    EXPECT_EQ(call.type, 0x83);

    // Bound to a unit that does not answer: the linear dialog is not handed a spectrum inversion
    // the unit never gave; the operator is told.
    FakeDevice silent;
    panel->SetDevice(silent.ip(), silent.port());
    reports.rows.clear();
    QTest::mouseClick(panel->btnNonLinear, Qt::LeftButton);
    // Still 2: the dialog was not opened for the silent unit.
    EXPECT_EQ(lastCall().calls, 2);
    ASSERT_FALSE(reports.rows.isEmpty());
    EXPECT_TRUE(reports.rows.last().contains(QStringLiteral("Linear DPD"))) << reports.rows.last().toStdString();
    // A failed ASSERT above leaves the test before this line; the remove at the start then clears
    // the copy on the next run.
    QFile::remove(path);
}
