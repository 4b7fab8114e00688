/*
 * Tests the ATSC-T modulator panel through its controls, its datagrams and its settings file. All
 * three carry the same 9-byte block: input, clock, frequency in Hz, attenuation in tenths of a dB,
 * and two flags. The panel keeps the block last read, so a Set combines what the operator changed
 * with the kept bytes of everything else. Get and Set in the fixture wrap a button press with the
 * matching device script, and failed exchanges are caught by an ExchangeFailureRecorder that has
 * to exist before the press.
 */
#include "support/typed_edit.h"
#include "panels/base/t_main_interface.h"
#include "panels/d63/tfm_atsc_t_modulator_frame.h"
#include "shell/core/byte_compare.h"
#include "support/exchange_failure_recorder.h"
#include "support/fake_device.h"
#include "support/test_env.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtGui/QFocusEvent>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace orvik;
using orvik::test::ExchangeFailureRecorder;
using orvik::test::FakeDevice;
using orvik::test::SameBytes;

namespace {

const QByteArray kD63Get("\x47\x63\x01", 3);
const QByteArray kD63SetHeader("\x47\x63\x02", 3);

// SMPTE, Auto, 473 MHz, 3.5 dB, spectrum inverted, modulation off.
const QByteArray kDeviceBlock = QByteArray::fromHex("01 02 4068311c 23 01 00");

// Stands in for the main window and turns each report into one string of source, type in hex and
// message. The other two callbacks are ignored, so rows holds only what came through AppendReport.
class ReportRecorder : public TMainInterface
{
public:
    void SetInfoBoxIp(const QString &) override {}
    void Notify(TfmDev *, int, int) override {}
    void AppendReport(int, const QString &source, int type, quint16, const QString &message) override
    {
        rows.append(QStringLiteral("%1 %2 %3").arg(source).arg(type, 0, 16).arg(message));
    }
    QStringList rows;
};

class D63Panel : public testing::Test
{
protected:
    void SetUp() override
    {
        // The expected messages are English text, so the language is set before the panel builds
        // its UI.
        SetLanguage(kLanguageEnglish);
        panel.SetDevice(device.ip(), device.port());
        panel.SetMainInterface(&reports);
        panel.InitUI();
        // The settings file tests open files in this folder, and opening a file for writing does
        // not create its directory.
        QDir().mkpath(orvik::test::testRoot() + QStringLiteral("/d63_panel"));
    }

    template <typename W>
    W *control(const char *name) const
    {
        return panel.findChild<W *>(QLatin1String(name));
    }
    QLineEdit *edit(const char *name) const { return control<QLineEdit>(name); }
    QComboBox *list(const char *name) const { return control<QComboBox>(name); }

    // Leaves neither script nor logged requests behind, so a test that counts requests afterwards
    // starts from zero and has to script its own replies.
    void Get(const QByteArray &block)
    {
        device.echoWith(kD63Get, block);
        QTest::mouseClick(panel.btnGet, Qt::LeftButton);
        device.clearScript();
        device.clearRequests();
    }

    // Presses Set with the device echoing the header; the datagram sent.
    QByteArray Set()
    {
        device.reply(kD63SetHeader, kD63SetHeader);
        QTest::mouseClick(panel.btnSet, Qt::LeftButton);
        device.clearScript();
        return device.requestCount() ? device.lastRequest() : QByteArray();
    }

    // Members are destroyed in reverse order, so the panel goes before the device and the report
    // receiver whose address it was given.
    FakeDevice device;
    ReportRecorder reports;
    TfmAtsc_t_modulatorFrame panel;
    const QString file = orvik::test::testRoot() + QStringLiteral("/d63_panel/atsc.cfg");
};

} // namespace

TEST_F(D63Panel, GetShowsTheBlock)
{
    struct Case {
        const char *name;
        QByteArray block;
        const char *input, *clock, *frequency, *attenuation;
        bool invert, modulation;
    };
    // The frequency is little-endian: 40 68 31 1c is 473000000 Hz and 80 77 8e 06 is 110000000 Hz.
    // Attenuation 0x23 is 35 tenths, shown as 3.5. A flag counts as on for any nonzero value, so 2
    // and 5 both show a checked box.
    const Case cases[] = {
        {"golden", kDeviceBlock, "SMPTE", "Auto", "473.000000", "3.5", true, false},
        {"values no row carries", QByteArray::fromHex("09 07 80778e06 00 02 05"), "", "", "110.000000",
         "0.0", true, true},
    };
    // The block with unlisted values has to stay last, because the Set checks after the loop work
    // on what it leaves in the panel.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device.echoWith(kD63Get, c.block);
        QTest::mouseClick(panel.btnGet, Qt::LeftButton);
        device.clearScript();
        EXPECT_TRUE(SameBytes(device.lastRequest(), kD63Get));
        EXPECT_EQ(list("cbTS_Input_Port")->currentText(), QLatin1String(c.input));
        EXPECT_EQ(list("cbEXT_CLK")->currentText(), QLatin1String(c.clock));
        EXPECT_EQ(edit("edtRF_Frequency")->text(), QLatin1String(c.frequency));
        EXPECT_EQ(edit("edtRF_ATT")->text(), QLatin1String(c.attenuation));
        EXPECT_EQ(control<QCheckBox>("chkRF_Spec_Inv")->isChecked(), c.invert);
        EXPECT_EQ(control<QCheckBox>("chkRF_Modulation")->isChecked(), c.modulation);
    }
    // A value that no row carries shows no row and goes back as read; so do flags not clicked (2, 5).
    device.clearRequests();
    EXPECT_TRUE(SameBytes(Set(), kD63SetHeader + QByteArray::fromHex("09 07 80778e06 00 02 05")));
    // The operator's pick goes; the other list still sends the value read.
    list("cbTS_Input_Port")->setCurrentIndex(1);
    EXPECT_TRUE(SameBytes(Set(), kD63SetHeader + QByteArray::fromHex("01 07 80778e06 00 02 05")));
}

// Typed values are converted exactly, repaired as the edits' exit repairs them, and never cut.
TEST_F(D63Panel, SetSendsTheTypedValues)
{
    Get(kDeviceBlock);
    struct Case {
        const char *frequency, *attenuation;
        QByteArray bytes; // block bytes 2 to 6
    };
    // Limits and steps as they reach the wire: 512.0000007 MHz loses its 0.7 Hz and goes as
    // 512000000, and 7.35 dB goes as 73 tenths. 1000 MHz becomes 870 MHz and 17 dB becomes 160
    // tenths, while 100 MHz and -1 dB rise to 110 MHz and 0.
    const Case cases[] = {
        {"473", "3.5", QByteArray::fromHex("4068311c 23")},
        {"512.0000007", "7.35", QByteArray::fromHex("0080841e 49")},
        {"1000", "17", QByteArray::fromHex("8025db33 a0")},
        {"100", "-1", QByteArray::fromHex("80778e06 00")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frequency);
        orvik::test::TypeAndLeave(edit("edtRF_Frequency"), QLatin1String(c.frequency));
        orvik::test::TypeAndLeave(edit("edtRF_ATT"), QLatin1String(c.attenuation));
        const QByteArray sent = Set();
        // Only bytes 2 to 6 may differ. The input and clock before them and the flags after them
        // come from the block read by Get.
        EXPECT_TRUE(SameBytes(sent, kD63SetHeader + kDeviceBlock.first(2) + c.bytes + kDeviceBlock.sliced(7)));
        device.clearRequests();
    }
    EXPECT_TRUE(reports.rows.isEmpty());
}

// Leaving an edit repairs it to its limits and step.
TEST_F(D63Panel, LeavingAnEditClampsIt)
{
    // Text that is no number falls to the lower limit of 110. Extra decimals are cut and not
    // rounded, so 3.57 becomes 3.5.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"edtRF_Frequency", "1000", "870"},
        {"edtRF_Frequency", "abc", "110"},
        {"edtRF_ATT", "17", "16"},
        {"edtRF_ATT", "3.57", "3.5"},
    };
    for (const auto &[name, typed, shown] : cases) {
        SCOPED_TRACE(typed);
        edit(name)->setText(QLatin1String(typed));
        // The event is sent straight to the edit, so the repair runs synchronously and the test
        // does not depend on a window having the keyboard focus.
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(edit(name), &out);
        EXPECT_EQ(edit(name)->text(), QLatin1String(shown));
    }
}

TEST_F(D63Panel, AFailedGetChangesNothingAndNonNumericTextSendsNothing)
{
    MessageBoxRecorder boxes;
    Get(kDeviceBlock);
    // Eight of the nine block bytes: the header matches, so the length alone has to make the panel
    // refuse the reply.
    device.reply(kD63Get, kD63Get + kDeviceBlock.first(8)); // short
    QTest::mouseClick(panel.btnGet, Qt::LeftButton);
    EXPECT_EQ(edit("edtRF_Frequency")->text(), QStringLiteral("473.000000"));

    device.clearRequests();
    // Set as text without a focus-out event, so the exit repair does not turn it into a number and
    // the Set itself has to refuse it.
    edit("edtRF_ATT")->setText(QStringLiteral("three"));
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(device.requestCount(), 0u);
}

// A Set the device does not echo adds one report-list row.
TEST_F(D63Panel, ASetWithoutEchoIsReported)
{
    Get(kDeviceBlock);
    // The reply differs from the expected echo only in its command byte, 03 in place of 02.
    device.reply(kD63SetHeader, QByteArray("\x47\x63\x03", 3));
    ExchangeFailureRecorder told;
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    ASSERT_TRUE(SameBytes(device.lastRequest(), kD63SetHeader + kDeviceBlock));
    // The panel does not write to the report list directly; the failure reaches the recorder,
    // which holds the exchange's details for the message built below.
    EXPECT_TRUE(reports.rows.isEmpty());
    ASSERT_EQ(told.rows.size(), 1u);
    EXPECT_EQ(told.rows[0].ip, device.ip());
    const QString message = ExchangeFailureMessage(told.rows[0], QString());
    EXPECT_TRUE(message.endsWith(QStringLiteral(", Set (D63 ATSC-T parameters): the device did not confirm the settings")))
        << message.toStdString();
}

TEST_F(D63Panel, TheSettingsFileIsSavedAndLoadedAndSentAtOnce)
{
    Get(kDeviceBlock);
    QFile::remove(file);
    panel.SaveDevCfg(file);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file is the four characters ENC5 followed by the block exactly as sent, 13 bytes in all.
    EXPECT_TRUE(SameBytes(saved.readAll(), "ENC5" + kDeviceBlock));
    saved.close();

    // Both controls are moved away from the saved values, so the checks after the load can pass
    // only if the file replaced them.
    edit("edtRF_Frequency")->setText(QStringLiteral("600"));
    list("cbTS_Input_Port")->setCurrentIndex(2);
    device.reply(kD63SetHeader, kD63SetHeader);
    panel.LoadDevCfg(file);
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_TRUE(SameBytes(device.lastRequest(), kD63SetHeader + kDeviceBlock)); // what the controls show
    EXPECT_EQ(list("cbTS_Input_Port")->currentText(), QStringLiteral("SMPTE"));
}

// The load's write runs as a device job: a reply that is not the echo is told and a Cancel while
// the device is silent sends nothing more; either way the controls and the kept block stay.
TEST_F(D63Panel, ALoadTheDeviceDoesNotTakeChangesNothing)
{
    Get(kDeviceBlock);
    QFile::remove(file);
    // Input, clock and both flags differ from the block read before, so the kept block would
    // reveal it if the load had taken over the file.
    const QByteArray other = QByteArray::fromHex("00 01 4068311c 23 00 01");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("ENC5" + other);
    out.close();
    edit("edtRF_Frequency")->setText(QStringLiteral("600"));

    struct Case
    {
        const char *what;
        std::function<void()> arrange;
        ExchangeFailureKind told; // NotApplied: nothing told
    };
    const Case cases[] = {
        {"garbled", [&] { device.reply(kD63SetHeader, QByteArray("\x5a\x5a\x5a\x5a", 4)); },
         ExchangeFailureKind::NotEchoed},
        {"silent, cancelled",
         [&] {
             device.silence(kD63SetHeader);
             InstallDeviceJobWatcher([this](const TDeviceJobView &view) {
                 // Cancels only once the datagram has left. An earlier Cancel could end the job
                 // with nothing sent, and the expected count of one request would fail.
                 if (device.requestCount() > 0)
                     view.cancel();
             });
         },
         // A Cancel is no failure, but the datagram went: the unit may hold the file.
         ExchangeFailureKind::Cancelled},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        device.clearScript();
        device.clearRequests();
        reports.rows.clear();
        c.arrange();
        // The watcher's lambda captures the test object, so it is removed at the end of each pass,
        // even when an assertion leaves the test early.
        auto unwatch = qScopeGuard([] { InstallDeviceJobWatcher({}); });
        ExchangeFailureRecorder told;
        EXPECT_FALSE(panel.LoadDevCfg(file));
        EXPECT_EQ(device.requestCount(), 1u);
        ASSERT_EQ(told.rows.size(), 1u);
        EXPECT_EQ(told.rows[0].kind, c.told);
        EXPECT_EQ(told.rows[0].ip, device.ip());
        EXPECT_EQ(told.rows[0].action, QStringLiteral("Local Load"));
        if (c.told == ExchangeFailureKind::Cancelled) {
            EXPECT_TRUE(ExchangeFailureMessage(told.rows[0], QString()).endsWith(QStringLiteral("may hold part of the file")));
            EXPECT_TRUE(panel.TakeTransferCancelled()) << "the Local Load tells a cancel, not a failure";
        }
        // 600 was typed after the Get and never sent: the failed load must neither show the file's
        // values nor restore the ones read.
        EXPECT_EQ(edit("edtRF_Frequency")->text(), QStringLiteral("600"));
        EXPECT_TRUE(SameBytes(panel.params()->kept(), kDeviceBlock));
    }
    // Waits up to 300 ms for a second datagram, so a resend after the Cancel would be noticed.
    EXPECT_FALSE(device.waitForRequests(2, 300)) << "nothing is sent after the Cancel";
}

TEST_F(D63Panel, ARefusedFileIsReportedAndNeitherShownNorSent)
{
    MessageBoxRecorder boxes;
    // Each file breaks one rule. The second has 12 of its 13 bytes, and in the third a1 is 161
    // tenths, one step above the 16 dB limit.
    const QByteArray files[] = {
        "ENC4" + kDeviceBlock,                                       // wrong magic
        ("ENC5" + kDeviceBlock).first(12),                           // short
        "ENC5" + QByteArray::fromHex("01 02 4068311c a1 01 00"),     // 16.1 dB
    };
    for (const QByteArray &bytes : files) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        panel.LoadDevCfg(file);
    }
    EXPECT_EQ(boxes.count(), 3);
    EXPECT_EQ(device.requestCount(), 0u);
    // No Get ran in this test, so the edit is still empty; any file that had been shown would have
    // put 473.000000 there.
    EXPECT_EQ(edit("edtRF_Frequency")->text(), QString());
}
