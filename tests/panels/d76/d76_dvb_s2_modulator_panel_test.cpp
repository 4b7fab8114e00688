#include "toolbox/transport/exchange_report.h"
#include "panels/base/t_main_interface.h"
#include "panels/d76/d76_dvb_s2_modulator_panel.h"
#include "panels/sat/biss_program_page.h"
#include "panels/panel_fixture.h"
#include "support/job_cancel.h"
#include "support/write_job_cancel.h"
#include "shell/core/byte_compare.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/ip_edit.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFocusEvent>
#include <QtTest/QTest>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

using namespace orvik;
using orvik::test::FakeDevice;
using orvik::test::Hex;
using orvik::test::SameBytes;

namespace {

const QByteArray kD76Status("\x47\x0F", 2);
const QByteArray kD76Get("\x47\x76\x03", 3);
const QByteArray kD76Set("\x47\x76\x04", 3);
const QByteArray kD76IpGet("\x47\x76\x36", 3);
const QByteArray kD76IpSet("\x47\x76\x37", 3);
const QByteArray kD76SfnGet("\x47\x76\x38", 3);
const QByteArray kD76SfnSet("\x47\x76\x39", 3);

// 8PSK, external clock, auto(ASI2), roll-off 0.25, 3/4, pilot on, MODCOD 12 (3/5), byte 7 unused,
// 27.5 MBaud, 1200 MHz, 10.0 dB, adjusters (I fine 300 lies past its range, Q coarse 20 too),
// offsets B/A, modulation, inverted, 10M on, 24V off, select ID Input, Mode E, 46..47 unused,
// ESW 1122334455667788, injected ID A1..A8, SW B1..B8.
QByteArray d76DeviceBlock()
{
    return QByteArray::fromHex("02 01 03 01 02 01 0c ab"
                               "6c6b0000 008c8647 64000000"
                               "2c010000 07000000 09 14 01 00 e8030000 05000000"
                               "01 01 01 00 01 02 cd ef"
                               "1122334455667788 a1a2a3a4a5a6a7a8 b1b2b3b4b5b6b7b8");
}

// 239.1.2.3, port 1234, unused bytes after the text and at 22..23.
QByteArray d76InputIpBlock()
{
    QByteArray block = QByteArray("239.1.2.3").leftJustified(20, '\0');
    return block + QByteArray::fromHex("d204 5a5b");
}

QByteArray d76StatusReply(unsigned variant)
{
    QByteArray record(36, '\0');
    record[6] = char(variant & 0xFF);
    record[7] = char(variant >> 8);
    return kD76Status + record;
}

// The report list: the panel's own reports and, while it lives, the rows of failed exchanges (the
// main window's reporter).
class ReportRows : public TMainInterface
{
public:
    ReportRows()
        : m_previous(SetExchangeFailureReporter(
              [this](const TExchangeFailure &failure) { rows << ExchangeFailureMessage(failure, QString()); }))
    {
    }
    ~ReportRows() override { SetExchangeFailureReporter(std::move(m_previous)); }
    ReportRows(const ReportRows &) = delete;
    ReportRows &operator=(const ReportRows &) = delete;
    void SetInfoBoxIp(const QString &) override {}
    void Notify(TfmDev *, int, int) override {}
    void AppendReport(int, const QString &source, int, quint16, const QString &message) override
    {
        rows.append(source + QLatin1Char(' ') + message);
    }
    QStringList rows;

private:
    ExchangeFailureReporter m_previous;
};

class D76Panel : public orvik::test::PanelFixture<TfmD76>
{
protected:
    QString caption(const char *name) const { return panel->findChild<QLabel *>(QLatin1String(name))->text(); }

    void SetUp() override
    {
        makePanel(&CreateTfmD76);
        panel->SetMainInterface(&reports);
    }

    // The device answers everything the panel asks: variant, parameters, input address, writes.
    void answerAll(unsigned variant, const QByteArray &block = d76DeviceBlock())
    {
        device.reply(kD76Status, d76StatusReply(variant));
        device.echoWith(kD76Get, block);
        device.echoWith(kD76IpGet, d76InputIpBlock());
        device.reply(kD76Set, kD76Set);
        device.reply(kD76IpSet, kD76IpSet);
        device.reply(kD76SfnSet, kD76SfnSet);
    }

    void leave(const char *name)
    {
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(control(name), &out);
    }

    ReportRows reports;
};

} // namespace

TEST_F(D76Panel, MadeAtStartUpWithoutTouchingTheDevice)
{
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(caption("lblRF"), QStringLiteral("RF"));
    EXPECT_EQ(caption("lblRF_ATT"), QStringLiteral("RF Level ATT"));
    EXPECT_EQ(panel->findChild<QComboBox *>(QStringLiteral("cbModuCodeSel"))->count(), 0);
}

TEST_F(D76Panel, GetShowsTheBlockAndSetSendsEveryByteBack)
{
    answerAll(3);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    const std::vector<QByteArray> got = device.requests();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(got[0].startsWith(kD76Status));
    EXPECT_TRUE(SameBytes(got[1], kD76Get));
    EXPECT_TRUE(SameBytes(got[2], kD76IpGet));

    const std::pair<const char *, const char *> expected[] = {
        {"cbModulateState", "DVB_S2 8PSK"}, {"cbModuCodeSel", "3/5"},  {"cbInputSelect", "auto(ASI2)"},
        {"cbRollOff", "0.25"},              {"edtSymbolRate", "27.5"}, {"edtRF", "1200"},
        {"edtRF_ATT", "10"},                {"chkRF_10MCLK", "1"},     {"chkRF_24V", "0"},
        {"cbucWordMode", "Mode E"},         {"cbSelectID", "Input"},   {"edtESWData", "1122334455667788"},
        {"edtInputID", "A1A2A3A4A5A6A7"},   {"edtSWData", "B1B2B3B4B5B6"}, {"edtIpInPort", "1234"},
    };
    for (const auto &[name, text] : expected)
        EXPECT_EQ(shown(name), QLatin1String(text)) << name;
    EXPECT_EQ(panel->ipInput->GetIP(), 0xEF010203u);
    EXPECT_EQ(panel->findChild<QLineEdit *>(QStringLiteral("edtESWData"))->echoMode(), QLineEdit::Password);
    EXPECT_EQ(panel->findChild<QLineEdit *>(QStringLiteral("edtSWData"))->echoMode(), QLineEdit::Password);

    // Unedited: the adjusters past their ranges, the unused bytes and the BISS bytes not shown
    // (63, 70, 71) go back as read.
    device.clearRequests();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    const auto sets = requestsStartingWith(kD76Set);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_TRUE(SameBytes(sets[0], kD76Set + d76DeviceBlock()));
    const auto ipSets = requestsStartingWith(kD76IpSet);
    ASSERT_EQ(ipSets.size(), 1u);
    EXPECT_TRUE(SameBytes(ipSets[0], kD76IpSet + d76InputIpBlock()));
    // Set then reads the device again; every write was answered, so nothing is reported.
    EXPECT_EQ(device.requests().back(), kD76IpGet);
    EXPECT_EQ(requestsStartingWith(kD76Get).size(), 1u);
    EXPECT_TRUE(reports.rows.isEmpty()) << reports.rows.join(QLatin1Char('|')).toStdString();
}

TEST_F(D76Panel, AFailedReadChangesNothingSetWouldSend)
{
    answerAll(3);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    // Now the device echoes nothing useful: a reply not beginning with the request, a short one.
    device.clearScript();
    device.reply(kD76Get, QByteArray("\x47\x76\x05", 3) + d76DeviceBlock());
    device.reply(kD76IpGet, kD76IpGet + QByteArray(10, '\0'));
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    EXPECT_EQ(shown("edtIpInPort"), QStringLiteral("1234"));
    EXPECT_EQ(shown("edtSymbolRate"), QStringLiteral("27.5"));

    // Writes without a reply are reported; what is sent is still the block as read.
    device.clearScript();
    device.clearRequests();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    const auto sets = requestsStartingWith(kD76Set);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_TRUE(SameBytes(sets[0], kD76Set + d76DeviceBlock()));
    EXPECT_EQ(reports.rows.size(), 2);
}

TEST_F(D76Panel, VariantRowsApplyOncePerChange)
{
    struct Case {
        unsigned variant;
        const char *rf, *att;
        int inputs;
        bool port, clock10M, rf24V, sfnTab;
    };
    const Case cases[] = {
        {3, "RF(950M - 2150M)", "ATT(0.0db - 31.5db)", 4, false, true, false, false},
        {0x1234, "RF(950M - 2150M)", "ATT(-10.0db ~ -41.5db)", 5, true, true, true, false},
        {0x1236, "IF(50M - 960M)", "ATT(0.0db - 31.5db)", 5, true, false, false, true},
        {0x1235, "RF(950M - 2150M)", "ATT(-10.0db ~ -41.5db)", 5, true, true, true, true},
        {0x103, "IF Frequency(50M - 100M)", "IF Level ATT(0.0db - 31.5db)", 5, false, true, false, false},
        {0, "IF Frequency(50M - 100M)", "IF Level ATT(0.0db - 31.5db)", 5, false, true, false, false},
    };
    auto *inputs = panel->findChild<QComboBox *>(QStringLiteral("cbInputSelect"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.variant);
        device.clearScript();
        if (c.variant)
            device.reply(kD76Status, d76StatusReply(c.variant));
        panel->ApplyHardwareVariant();
        EXPECT_EQ(caption("lblRF"), QLatin1String(c.rf));
        EXPECT_EQ(caption("lblRF_ATT"), QLatin1String(c.att));
        EXPECT_EQ(inputs->count(), c.inputs);
        EXPECT_EQ(!panel->edtIpInPort->isHidden(), c.port);
        EXPECT_EQ(!panel->lblIpInPort->isHidden(), c.port);
        EXPECT_EQ(!panel->chkRF_10MCLK->isHidden(), c.clock10M);
        EXPECT_EQ(!panel->chkRF_24V->isHidden(), c.rf24V);
        EXPECT_EQ(panel->PageControl1->isTabVisible(panel->PageControl1->indexOf(panel->tabFSN)), c.sfnTab);
    }

    // The same word again rebuilds nothing; a new word does.
    device.clearScript();
    device.reply(kD76Status, d76StatusReply(3));
    panel->ApplyHardwareVariant();
    auto *output = panel->findChild<QComboBox *>(QStringLiteral("cbModulateOn"));
    output->setCurrentIndex(2);
    panel->ApplyHardwareVariant();
    EXPECT_EQ(output->currentIndex(), 2);
    // The once-a-second poll asks off the GUI thread and applies the change when it comes.
    device.clearScript();
    device.reply(kD76Status, d76StatusReply(0x103));
    panel->PollStatus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->appliedVariant() == 0x103u; }, 10000));
    EXPECT_EQ(output->currentIndex(), 2); // the refilled list keeps the row it showed
    // An activation forgets the word.
    panel->SetActive(true);
    EXPECT_FALSE(panel->appliedVariant().has_value());
}

// A variant that comes after the block was shown (the Get's status query unanswered, the poll's
// answered) refills its lists keeping the rows shown: a Set with nothing edited sends the block read.
TEST_F(D76Panel, VariantAfterTheReadKeepsTheRowsShown)
{
    answerAll(3);
    device.silence(kD76Status);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    // The values selected: the IP variants' input list names value 3 "ASI4".
    const auto selected = [this] {
        const auto value = [this](const char *name) { return qobject_cast<QComboBox *>(control(name))->currentData().toInt(); };
        return std::pair{value("cbModulateOn"), value("cbInputSelect")};
    };
    ASSERT_EQ(shown("cbModulateOn"), QStringLiteral("modulation"));
    ASSERT_EQ(shown("cbInputSelect"), QStringLiteral("auto(ASI2)"));
    for (unsigned variant : {3u, 0x1234u}) {
        SCOPED_TRACE(variant);
        device.reply(kD76Status, d76StatusReply(variant));
        panel->PollStatus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->appliedVariant() == variant; }, 10000));
        EXPECT_EQ(selected(), std::pair(1, 3));
    }
    device.clearRequests();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    const auto sets = requestsStartingWith(kD76Set);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_TRUE(SameBytes(sets[0], kD76Set + d76DeviceBlock()));
}

TEST_F(D76Panel, ModeRuleDecidesTheModcodListAndWhetherByte6IsCollected)
{
    QByteArray block = d76DeviceBlock();
    block[0] = 0;    // DVB_S
    block[6] = 0x33; // no list carries it
    answerAll(3, block);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    auto *modcods = panel->findChild<QComboBox *>(QStringLiteral("cbModuCodeSel"));
    auto *convRate = panel->findChild<QComboBox *>(QStringLiteral("cbConvRate"));
    EXPECT_FALSE(modcods->isEnabled());
    EXPECT_FALSE(panel->lblModuCodeSel->isEnabled());
    EXPECT_TRUE(convRate->isEnabled());

    device.clearRequests();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    ASSERT_EQ(requestsStartingWith(kD76Set).size(), 1u);
    EXPECT_EQ(quint8(requestsStartingWith(kD76Set)[0][3 + 6]), 0x33);

    // Choosing QPSK fills its eleven MODCODs; the first is collected.
    enter("cbModulateState", "DVB_S2 QPSK");
    EXPECT_EQ(modcods->count(), 11);
    EXPECT_TRUE(modcods->isEnabled());
    EXPECT_FALSE(convRate->isEnabled());
    device.clearScript(); // Set's re-read must not show the device block again
    device.reply(kD76Set, kD76Set);
    device.clearRequests();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    ASSERT_EQ(requestsStartingWith(kD76Set).size(), 1u);
    EXPECT_EQ(quint8(requestsStartingWith(kD76Set)[0][3 + 0]), 1);
    EXPECT_EQ(quint8(requestsStartingWith(kD76Set)[0][3 + 6]), 1);
}

TEST_F(D76Panel, SymbolRateIsClampedByMode)
{
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"DVB_S2 8PSK", "50", "30"},
        {"DVB_S2 8PSK", "0.01", "0.05"},
        {"DVB_S", "45.5", "45"},
        {"DVB_S2 QPSK", "12.34567", "12.345"},
    };
    for (const auto &[mode, typed, clamped] : cases) {
        SCOPED_TRACE(typed);
        enter("cbModulateState", mode);
        enter("edtSymbolRate", typed);
        leave("edtSymbolRate");
        EXPECT_EQ(shown("edtSymbolRate"), QLatin1String(clamped));
    }
}

TEST_F(D76Panel, AttenuationArrowsSetThenGet)
{
    answerAll(3);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    for (const auto &[button, bytes] : {std::pair{panel->sbtnRF_ATTUp, QByteArray::fromHex("3b010000")},
                                        std::pair{panel->sbtnRF_ATTDown, QByteArray::fromHex("00000000")}}) {
        device.clearRequests();
        QTest::mouseClick(button, Qt::LeftButton);
        const auto sets = requestsStartingWith(kD76Set);
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_EQ(Hex(sets[0].mid(3 + 16, 4)), Hex(bytes));
        // Set reads again, then the arrow reads once more.
        EXPECT_EQ(requestsStartingWith(kD76Get).size(), 2u);
        EXPECT_EQ(device.requests().front().left(3), kD76Set);
    }
}

// Set writes the parameters and then the input address, each waiting for its echo: a job with the
// progress form. The unit silent to the input address, Cancel sends nothing more (no read-back, nor
// the arrow's Get after its Set) and is told once.
TEST_F(D76Panel, SetIsAJobThatCancelEnds)
{
    const std::pair<const char *, QAbstractButton *> presses[] = {
        {"Set", panel->btnSet}, {"Set of the second page", panel->Button2}, {"attenuation arrow", panel->sbtnRF_ATTUp}};
    for (const auto &[name, button] : presses) {
        SCOPED_TRACE(name);
        device.clearScript();
        answerAll(3);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        device.clearRequests();
        orvik::test::ExpectWriteJobCancelled(
            device, kD76IpSet, [button] { QTest::mouseClick(button, Qt::LeftButton); },
            QStringLiteral("Writing the parameters"), {kD76Set, kD76IpSet}, QStringLiteral("part of the parameters"));
    }
}

// The SFN block goes back only to the unit it was read from: before its Get, and bound to another
// unit, Set writes nothing and says why.
TEST_F(D76Panel, SfnSetWaitsForAnSfnGetOfTheBoundUnit)
{
    device.echoWith(kD76SfnGet, QByteArray::fromHex("03 aa bb 01"));
    device.reply(kD76SfnSet, kD76SfnSet);
    boxes.clear();
    QTest::mouseClick(panel->btnFsnSet, Qt::LeftButton);
    EXPECT_TRUE(requestsStartingWith(kD76SfnSet).empty());
    EXPECT_EQ(boxes.count(), 1);

    QTest::mouseClick(panel->btnFsnGet, Qt::LeftButton);
    QTest::mouseClick(panel->btnFsnSet, Qt::LeftButton);
    EXPECT_EQ(requestsStartingWith(kD76SfnSet).size(), 1u);

    FakeDevice other(QStringLiteral("127.0.0.3"));
    panel->SetDevice(other.ip(), other.port());
    boxes.clear();
    QTest::mouseClick(panel->btnFsnSet, Qt::LeftButton);
    EXPECT_EQ(other.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(D76Panel, SfnGetAndSet)
{
    device.echoWith(kD76SfnGet, QByteArray::fromHex("03 aa bb 01"));
    device.reply(kD76SfnSet, kD76SfnSet);
    QTest::mouseClick(panel->btnFsnGet, Qt::LeftButton);
    EXPECT_EQ(shown("cbChInputMode"), QStringLiteral("SFN"));
    EXPECT_FALSE(panel->GroupBox1->isHidden());
    EXPECT_EQ(shown("chkFsnAsi1") + shown("chkFsnAsi2") + shown("chkFsnAsi3") + shown("chkFsnAsi4"),
              QStringLiteral("1100"));

    enter("chkFsnAsi4", "1");
    QTest::mouseClick(panel->btnFsnSet, Qt::LeftButton);
    ASSERT_EQ(requestsStartingWith(kD76SfnSet).size(), 1u);
    EXPECT_EQ(Hex(requestsStartingWith(kD76SfnSet)[0]), Hex(kD76SfnSet + QByteArray::fromHex("0b aa bb 01")));

    // Silence shows no zeros; a write without a reply is reported.
    device.clearScript();
    QTest::mouseClick(panel->btnFsnGet, Qt::LeftButton);
    EXPECT_EQ(shown("cbChInputMode"), QStringLiteral("SFN"));
    EXPECT_EQ(shown("chkFsnAsi1"), QStringLiteral("1"));
    reports.rows.clear(); // the Get's own row
    QTest::mouseClick(panel->btnFsnSet, Qt::LeftButton);
    EXPECT_EQ(reports.rows.size(), 1);
}

TEST_F(D76Panel, TypedBissWordsAreCollectedAndBadOnesRefused)
{
    answerAll(3);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    enter("edtSWData", "0123456789ab");
    enter("edtESWData", "ABC");
    device.clearRequests();
    QTest::mouseClick(panel->Button2, Qt::LeftButton);
    const auto sets = requestsStartingWith(kD76Set);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(Hex(sets[0].mid(3 + 48, 8)), Hex(QByteArray::fromHex("abc0000000000000")));
    EXPECT_EQ(Hex(sets[0].mid(3 + 56, 8)), Hex(QByteArray::fromHex("a1a2a3a4a5a6a7a8")));
    EXPECT_EQ(Hex(sets[0].mid(3 + 64, 8)), Hex(QByteArray::fromHex("0123456789ab0000")));

    for (const char *bad : {"11223344556677889", "12G4", "12 4"}) {
        SCOPED_TRACE(bad);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        enter("edtInputID", bad);
        boxes.clear();
        device.clearRequests();
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        EXPECT_EQ(device.requestCount(), 0u);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Input ID")));
        EXPECT_FALSE(boxes.lastText().contains(QLatin1String(bad)));
    }
}

namespace {
QStringList g_d76Captured;
void d76Capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_d76Captured.append(message);
}
} // namespace

TEST_F(D76Panel, BissWordsLeaveNoTrace)
{
    g_d76Captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(d76Capture);
    answerAll(3);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    enter("edtSWData", "0123456789AB");
    device.clearScript(); // nothing answers: every write is reported
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    qInstallMessageHandler(previous);

    ASSERT_FALSE(reports.rows.isEmpty());
    const QStringList words = {QStringLiteral("1122334455667788"), QStringLiteral("A1A2A3A4A5A6A7"),
                               QStringLiteral("B1B2B3B4B5B6"), QStringLiteral("0123456789AB")};
    for (const QString &text : reports.rows + g_d76Captured + boxes.texts())
        for (const QString &word : words)
            EXPECT_FALSE(text.contains(word, Qt::CaseInsensitive)) << text.toStdString();
}

TEST_F(D76Panel, WordModeRule)
{
    struct Case {
        const char *mode, *select;
        bool selectId, esw, eswLabel, inputId, sw;
    };
    const Case cases[] = {
        {"Mode 0", "Input", false, false, false, false, false},
        {"Mode 1", "Input", false, false, true, false, true},
        {"Mode E", "Input", true, true, true, true, false},
        {"Mode E", "Device", true, true, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.select);
        enter("cbSelectID", c.select);
        enter("cbucWordMode", c.mode);
        EXPECT_EQ(control("cbSelectID")->isEnabled(), c.selectId);
        EXPECT_EQ(control("lblSelectID")->isEnabled(), c.selectId);
        EXPECT_EQ(control("edtESWData")->isEnabled(), c.esw);
        EXPECT_EQ(control("lblESWData")->isEnabled(), c.eswLabel);
        EXPECT_EQ(control("edtInputID")->isEnabled(), c.inputId);
        EXPECT_EQ(control("lblInputID")->isEnabled(), c.inputId);
        EXPECT_EQ(control("edtSWData")->isEnabled(), c.sw);
        EXPECT_EQ(control("lblSWData")->isEnabled(), c.sw);
    }
}

namespace {

// A device with `count` programs in each list; program i is selected when i is odd.
void d76ServeLists(FakeDevice &device, int count)
{
    for (const char command : {'\x31', '\x32'}) {
        device.onPrefix(QByteArray("\x47\x76", 2) + command, [count](const QByteArray &request) {
            const int index = quint8(request[3]);
            QByteArray reply = request.left(5);
            if (request[4] == 1) {
                reply += QByteArray::fromHex("00 0000 0000 0000 00 00");
                reply[5] = char(count);
                reply[6] = char(index + 1);
                reply[13] = char(index % 2);
            } else if (request[4] == 2) {
                reply += '\0';
                reply += QByteArray("P" + QByteArray::number(index)).leftJustified(33, '\0');
                reply = reply.leftJustified(521, '\0');
            } else {
                reply += QByteArray::fromHex("00 01 000000 1b00 0001");
            }
            return std::vector<orvik::test::FakeDatagram>{{reply}};
        });
    }
}

QStringList d76TopLevel(QTreeWidget *tree)
{
    QStringList titles;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        titles << tree->topLevelItem(i)->text(0) + QLatin1Char('@') +
                      QString::number(tree->topLevelItem(i)->data(0, Qt::UserRole).toInt());
    return titles;
}

} // namespace

TEST_F(D76Panel, BissProgramSelection)
{
    EXPECT_EQ(panel->tabBissPrgSel->findChild<TBissProgramPage *>(), nullptr); // not made at start-up
    panel->PageControl1->setCurrentWidget(panel->tabBissPrgSel);
    TBissProgramPage *page = panel->tabBissPrgSel->findChild<TBissProgramPage *>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page, panel->programPage());
    d76ServeLists(device, 3);
    device.reply(QByteArray("\x47\x76\x34", 3), QByteArray("\x47\x76\x34", 3));

    QTest::mouseClick(page->btnRefreshInput, Qt::LeftButton);
    EXPECT_EQ(d76TopLevel(page->tvInputProgram).join(QLatin1Char(' ')), QStringLiteral("P0@0 P1@1 P2@2"));
    EXPECT_EQ(page->tvInputProgram->topLevelItem(0)->childCount(), 7);
    EXPECT_EQ(device.requestCount(), 9u);

    // Select sends the input list index, then the output list shows only selected programs, each
    // with its index in the whole output list.
    page->tvInputProgram->setCurrentItem(page->tvInputProgram->topLevelItem(2));
    device.clearRequests();
    QTest::mouseClick(page->btnTo, Qt::LeftButton);
    EXPECT_EQ(Hex(device.requests().front()), Hex(QByteArray::fromHex("47 76 34 02 01")));
    EXPECT_EQ(d76TopLevel(page->tvOut1Program).join(QLatin1Char(' ')), QStringLiteral("P1@1"));

    page->tvOut1Program->setCurrentItem(page->tvOut1Program->topLevelItem(0));
    device.clearRequests();
    QTest::mouseClick(page->btnUnSelect, Qt::LeftButton);
    EXPECT_EQ(Hex(device.requests().front()), Hex(QByteArray::fromHex("47 76 34 01 00")));

    // A child line selected sends nothing, but the output list is read again.
    page->tvOut1Program->setCurrentItem(page->tvOut1Program->topLevelItem(0)->child(1));
    device.clearRequests();
    QTest::mouseClick(page->btnUnSelect, Qt::LeftButton);
    EXPECT_TRUE(requestsStartingWith(QByteArray("\x47\x76\x34", 3)).empty());
    EXPECT_EQ(device.requests().front().left(3), QByteArray("\x47\x76\x32", 3));

    // Refresh Input selects the node at the same position again (child lines counted).
    page->tvInputProgram->setCurrentItem(page->tvInputProgram->topLevelItem(1)->child(2));
    QTest::mouseClick(page->btnRefreshInput, Qt::LeftButton);
    EXPECT_EQ(page->tvInputProgram->currentItem(), page->tvInputProgram->topLevelItem(1)->child(2));
    EXPECT_TRUE(reports.rows.isEmpty());

    // A list read cut short (silence from the start, or from the second program on) changes
    // nothing: the trees keep what was read and each read says so. A silent unit leaves the lists
    // as read, so "->" still sends its position; a list that came cut is not read, so "->" refuses.
    page->edtTimeout->setText(QStringLiteral("1"));
    for (const bool fromTheStart : {true, false}) {
        SCOPED_TRACE(fromTheStart ? "silent" : "cut after the first program");
        device.clearScript();
        device.onPrefix(QByteArray("\x47\x76", 2), [fromTheStart](const QByteArray &request) {
            if (request.at(2) == 0x34)
                return std::vector<FakeDatagram>{{request.left(3)}};
            if (!fromTheStart && request.at(3) == 0) // the first program whole, then silence
                return std::vector<FakeDatagram>{{request + QByteArray(600, '\x03')}};
            return std::vector<FakeDatagram>{};
        });
        reports.rows.clear();
        QTest::mouseClick(page->btnRefreshInput, Qt::LeftButton);
        QTest::mouseClick(page->btnRefreshOut, Qt::LeftButton);
        EXPECT_EQ(d76TopLevel(page->tvInputProgram).join(QLatin1Char(' ')), QStringLiteral("P0@0 P1@1 P2@2"));
        EXPECT_EQ(page->tvOut1Program->topLevelItemCount(), 1);
        EXPECT_EQ(reports.rows.filter(QStringLiteral("did not give its whole program list")).size(), 2)
            << reports.rows.join(QLatin1Char('|')).toStdString();
        page->tvInputProgram->setCurrentItem(page->tvInputProgram->topLevelItem(2));
        device.clearRequests();
        boxes.clear();
        QTest::mouseClick(page->btnTo, Qt::LeftButton);
        if (fromTheStart) {
            ASSERT_FALSE(device.requests().empty());
            EXPECT_EQ(Hex(device.requests().front()), Hex(QByteArray::fromHex("47 76 34 02 01")));
        } else {
            EXPECT_TRUE(requestsStartingWith(QByteArray("\x47\x76\x34", 3)).empty());
            EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();
        }
    }
}

// A list is read program after program, three parts each, each waiting for its answer: a job with the
// progress form, whose Cancel ends it at once: nothing more is asked, the tree keeps what it showed
// and the Cancel is told once (never as a list cut short).
TEST_F(D76Panel, BissProgramListReadIsAJobThatCancelEnds)
{
    panel->PageControl1->setCurrentWidget(panel->tabBissPrgSel);
    TBissProgramPage *page = panel->programPage();
    ASSERT_NE(page, nullptr);
    d76ServeLists(device, 3);
    QTest::mouseClick(page->btnRefreshInput, Qt::LeftButton);
    ASSERT_EQ(d76TopLevel(page->tvInputProgram).join(QLatin1Char(' ')), QStringLiteral("P0@0 P1@1 P2@2"));

    page->edtTimeout->setText(QStringLiteral("5"));
    device.clearRequests();
    {
        // The second program does not come.
        const orvik::test::HeldSilence held(device, QByteArray::fromHex("477631 01"));
        orvik::test::ExpectReadJobCancelled(
            device, [page] { QTest::mouseClick(page->btnRefreshInput, Qt::LeftButton); }, {},
            [&held] { return held.holding(); });
    }
    EXPECT_EQ(requestsStartingWith(QByteArray::fromHex("477631 01")).size(), 1u);
    EXPECT_TRUE(requestsStartingWith(QByteArray::fromHex("477631 02")).empty());
    EXPECT_EQ(d76TopLevel(page->tvInputProgram).join(QLatin1Char(' ')), QStringLiteral("P0@0 P1@1 P2@2"));
}

// "->" and "<-" send a position in a list the unit gave: bound to B, A's lists are gone, and until
// B's own list is read a selection sends nothing and says so. B answers one of its two list reads and
// leaves the other out, each case in turn (so that no check hides behind another), or answers both.
TEST_F(D76Panel, BissSelectionAfterRebindingSendsOnlyTheBoundUnitsPositions)
{
    panel->PageControl1->setCurrentWidget(panel->tabBissPrgSel);
    TBissProgramPage *page = panel->programPage();
    ASSERT_NE(page, nullptr);
    page->edtTimeout->setText(QStringLiteral("1"));
    d76ServeLists(device, 3);
    device.reply(QByteArray("\x47\x76\x34", 3), QByteArray("\x47\x76\x34", 3));
    QTest::mouseClick(page->btnRefreshInput, Qt::LeftButton);
    QTest::mouseClick(page->btnRefreshOut, Qt::LeftButton);
    ASSERT_EQ(page->tvInputProgram->topLevelItemCount(), 3);
    ASSERT_EQ(page->tvOut1Program->topLevelItemCount(), 1);

    struct Case {
        const char *name;
        char silent;   // the list read B leaves unanswered (0x31 input, 0x32 output); 0: none
        bool select;   // "->" over the input list, else "<-" over the output list
        int row;       // the top-level row chosen once B's list shows
        const char *sent; // to B; nullptr: nothing to either unit
        const char *notRead;
    };
    const Case cases[] = {
        {"input list silent, select", 0x31, true, 1, nullptr, "input program list"},
        {"input list silent, unselect", 0x31, false, 1, "47 76 34 03 00", nullptr},
        {"output list silent, select", 0x32, true, 1, "47 76 34 01 01", nullptr},
        {"output list silent, unselect", 0x32, false, 1, nullptr, "output program list"},
        {"B read, select", 0, true, 1, "47 76 34 01 01", nullptr},
        {"B read, unselect", 0, false, 1, "47 76 34 03 00", nullptr}, // B's selected programs: 1 and 3
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeDevice b;
        d76ServeLists(b, 4);
        if (c.silent != 0)
            b.silence(QByteArray("\x47\x76", 2) + c.silent);
        b.reply(QByteArray("\x47\x76\x34", 3), QByteArray("\x47\x76\x34", 3));
        panel->SetDevice(b.ip(), b.port());
        EXPECT_EQ(page->tvInputProgram->topLevelItemCount(), 0);
        EXPECT_EQ(page->tvOut1Program->topLevelItemCount(), 0);
        QTreeWidget *tree = c.select ? page->tvInputProgram : page->tvOut1Program;
        QTest::mouseClick(page->btnRefreshInput, Qt::LeftButton);
        QTest::mouseClick(page->btnRefreshOut, Qt::LeftButton);
        if (c.row < tree->topLevelItemCount())
            tree->setCurrentItem(tree->topLevelItem(c.row));
        device.clearRequests();
        b.clearRequests();
        boxes.clear();
        QTest::mouseClick(c.select ? page->btnTo : page->btnUnSelect, Qt::LeftButton);
        EXPECT_EQ(device.requestCount(), 0u);
        const auto selections = [&b] {
            std::vector<std::string> sent;
            for (const QByteArray &request : b.requests())
                if (request.startsWith(QByteArray("\x47\x76\x34", 3)))
                    sent.push_back(Hex(request));
            return sent;
        };
        if (!c.sent) {
            EXPECT_TRUE(selections().empty());
            EXPECT_EQ(boxes.count(), 1);
            EXPECT_TRUE(boxes.lastText().endsWith(QStringLiteral("Not read: %1.").arg(QLatin1String(c.notRead))))
                << boxes.lastText().toStdString();
        } else {
            EXPECT_EQ(selections(), std::vector<std::string>{c.sent});
            EXPECT_EQ(boxes.count(), 0);
        }
        panel->SetDevice(device.ip(), device.port());
    }
}

// A MODCOD or an SFN input mode no row holds shows no row and goes back as read; a row the operator
// picks goes as its value.
TEST_F(D76Panel, AModcodOrInputModeNoRowHoldsGoesBackAsRead)
{
    auto *modcods = panel->findChild<QComboBox *>(QStringLiteral("cbModuCodeSel"));
    auto *modes = panel->findChild<QComboBox *>(QStringLiteral("cbChInputMode"));
    const struct {
        const char *name;
        std::uint8_t read;
        const char *pick; // the row the operator picks, nullptr none
        const char *shown;
        std::uint8_t sent;
    } modcodCases[] = {
        {"8PSK MODCOD 0x33", 0x33, nullptr, "", 0x33},
        {"a QPSK MODCOD under 8PSK", 5, nullptr, "", 5},
        {"3/5 shows and goes back", 12, nullptr, "3/5", 12},
        {"the operator picks over 0x33", 0x33, "5/6", "5/6", 15},
    };
    for (const auto &c : modcodCases) {
        SCOPED_TRACE(c.name);
        QByteArray block = d76DeviceBlock();
        block[6] = char(c.read);
        device.clearScript();
        answerAll(3, block);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        if (c.pick)
            modcods->setCurrentIndex(modcods->findText(QLatin1String(c.pick)));
        EXPECT_EQ(modcods->currentText(), QLatin1String(c.shown));
        device.clearScript(); // Set's re-read must not show the device block again
        device.reply(kD76Set, kD76Set);
        device.reply(kD76IpSet, kD76IpSet);
        device.clearRequests();
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        ASSERT_EQ(requestsStartingWith(kD76Set).size(), 1u);
        QByteArray expected = block;
        expected[6] = char(c.sent);
        EXPECT_EQ(Hex(requestsStartingWith(kD76Set)[0]), Hex(kD76Set + expected));
    }

    const struct {
        std::uint8_t read;
        int pick; // row index, -1 none
        const char *shown;
        std::uint8_t sent;
    } modeCases[] = {{7, -1, "", 7}, {1, -1, "SFN", 1}, {7, 0, "Normal", 0}};
    for (const auto &c : modeCases) {
        SCOPED_TRACE(int(c.read));
        device.clearScript();
        device.echoWith(kD76SfnGet, QByteArray::fromHex("03aabb") + char(c.read));
        device.reply(kD76SfnSet, kD76SfnSet);
        QTest::mouseClick(panel->btnFsnGet, Qt::LeftButton);
        if (c.pick >= 0)
            modes->setCurrentIndex(c.pick);
        EXPECT_EQ(modes->currentText(), QLatin1String(c.shown));
        device.clearRequests();
        QTest::mouseClick(panel->btnFsnSet, Qt::LeftButton);
        ASSERT_EQ(requestsStartingWith(kD76SfnSet).size(), 1u);
        EXPECT_EQ(Hex(requestsStartingWith(kD76SfnSet)[0]), Hex(kD76SfnSet + QByteArray::fromHex("03aabb") + char(c.sent)));
    }
}
