#include "panels/d65/d65_asi_distributor_panel.h"

#include "editors/frames/rate_chart.h"
#include "panels/base/dev_mange.h"
#include "panels/panel_fixture.h"
#include "support/exchange_failure_recorder.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/radio_group.h"

#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <functional>

namespace orvik::test {
namespace {

const QByteArray kD65ReadOutputs("\x47\x65\x03", 3);
const QByteArray kD65WriteOutputs("\x47\x65\x04", 3);
const QByteArray kD65ReadServiceIp("\x47\x65\x62", 3);
const QByteArray kD65WriteServiceIp("\x47\x65\x63", 3);
const QByteArray kD65ReadRates("\x47\x65\x10", 3);

// Outputs ASI1 ASI2 ASI2 ASI1 ASI1 ASI2; bytes 6, 7 the panel does not show.
const QByteArray kD65Outputs = QByteArray::fromHex("01 02 02 01 01 02 5a a5");
// 10.1.2.3 and 16 bytes the panel does not use.
const QByteArray kD65ServiceIp = QByteArray::fromHex("0a010203") + QByteArray(16, '\x33');

class D65PanelTest : public PanelFixture<TfmD64Allocator> {
protected:
    void SetUp() override { makePanel(&CreateTfmD64Allocator); }

    void answerWrites()
    {
        device.reply(kD65WriteOutputs, kD65WriteOutputs);
        device.reply(kD65WriteServiceIp, kD65WriteServiceIp);
    }
    void TearDown() override { GetDevMange()->Clear(); }

    QString outputs() const
    {
        QString text;
        for (RadioGroup *group : panel->rgOUTChannel)
            text += group->itemIndex() < 0 ? QStringLiteral("- ") : group->itemText(group->itemIndex()) + QLatin1Char(' ');
        return text.trimmed();
    }
    void get(const QByteArray &block, const QByteArray &serviceIp)
    {
        device.clearScript();
        device.echoWith(kD65ReadOutputs, block);
        device.echoWith(kD65ReadServiceIp, serviceIp);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    }
    void poll(const QByteArray &counts)
    {
        device.clearScript();
        device.echoWith(kD65ReadRates, counts);
        QSignalSpy polled(panel->rates(), &TBlockBinding::polled);
        panel->PollStatus();
        ASSERT_TRUE(polled.wait(5000));
    }
};

TEST_F(D65PanelTest, GetShowsTheGroupsAndTheServiceIpAndSetWritesThemBack)
{
    EXPECT_EQ(outputs(), QStringLiteral("ASI1 ASI1 ASI1 ASI1 ASI1 ASI1"));
    EXPECT_EQ(panel->rgOUTChannel[5]->title(), QStringLiteral("Channel 6"));
    get(kD65Outputs, kD65ServiceIp);
    EXPECT_EQ(outputs(), QStringLiteral("ASI1 ASI2 ASI2 ASI1 ASI1 ASI2"));
    EXPECT_EQ(panel->ipService->GetIP(), 0x0A010203u);

    // Service IP first (its unused bytes 0), then the block with bytes 6, 7 as read.
    device.clearRequests();
    answerWrites();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Hex(sent[0]), Hex(kD65WriteServiceIp + QByteArray::fromHex("0a010203") + QByteArray(16, '\0')));
    EXPECT_EQ(Hex(sent[1]), Hex(kD65WriteOutputs + kD65Outputs));
}

// Before the service IP was read from this unit its control shows 0.0.0.0, which would leave the
// unit unreachable: after rebinding, or a read whose service-IP part failed, Set sends nothing and
// says why, naming the page.
TEST_F(D65PanelTest, SetAfterRebindingOrAFailedReadSendsNothing)
{
    const struct {
        const char *name;
        std::function<void()> before;
    } cases[] = {
        {"never read", [] {}},
        {"rebound",
         [this] {
             get(kD65Outputs, kD65ServiceIp);
             panel->SetDevice(QStringLiteral("127.0.0.9"), device.port());
             panel->SetDevice(device.ip(), device.port());
         }},
        {"service IP read failed", [this] { get(kD65Outputs, QByteArray::fromHex("0b000001")); }},
        {"block read failed", [this] { get(kD65Outputs.left(5), kD65ServiceIp); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        makePanel(&CreateTfmD64Allocator);
        c.before();
        EXPECT_EQ(panel->ipService->GetIP(), 0u);
        device.clearRequests();
        boxes.clear();
        answerWrites();
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        EXPECT_EQ(device.requestCount(), 0u);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first: Parameters ")))
            << boxes.lastText().toStdString();
    }
}

// Set drops its writes' results, yet a reply that is not the echo is told as silence is: one row
// for the press, naming the page and the button.
TEST_F(D65PanelTest, AGarbledEchoOfASetIsToldOnceNamingTheAction)
{
    const QByteArray garbled = QByteArray::fromHex("47659c");
    const struct {
        const char *name;
        QByteArray serviceIpReply;
        QByteArray outputsReply;
        ExchangeFailureKind kind;
    } cases[] = {
        {"the second write garbled", kD65WriteServiceIp, garbled, ExchangeFailureKind::NotEchoed},
        {"both writes garbled", garbled, garbled, ExchangeFailureKind::NotEchoed},
        {"a reply shorter than the header", kD65WriteServiceIp, QByteArray::fromHex("47"), ExchangeFailureKind::NotEchoed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        get(kD65Outputs, kD65ServiceIp);
        device.clearScript();
        device.reply(kD65WriteServiceIp, c.serviceIpReply);
        device.reply(kD65WriteOutputs, c.outputsReply);
        ExchangeFailureRecorder told;
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        ASSERT_EQ(told.rows.size(), 1u);
        EXPECT_EQ(told.rows[0].action, QStringLiteral("Set"));
        EXPECT_EQ(told.rows[0].kind, c.kind);
        EXPECT_EQ(told.rows[0].port, device.port());
    }
    // A Set the unit echoes tells nothing.
    device.clearScript();
    answerWrites();
    ExchangeFailureRecorder told;
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    EXPECT_TRUE(told.rows.empty());
}

// An output whose input no row holds shows no row and goes back as read; a picked input goes.
TEST_F(D65PanelTest, ValuesInNoRowShowNoRowAndGoBackAsRead)
{
    const QByteArray read = QByteArray::fromHex("00 03 ff 02 01 02 00 00");
    get(read, kD65ServiceIp);
    EXPECT_EQ(outputs(), QStringLiteral("- - - ASI2 ASI1 ASI2"));

    struct Case {
        const char *name;
        int group, pick; // -1: nothing picked
        QByteArray sent;
    };
    const Case cases[] = {
        {"nothing edited", -1, -1, read},
        {"a pick in a group that showed no row", 0, 1, QByteArray::fromHex("02 03 ff 02 01 02 00 00")},
        {"a pick in a group that showed a row", 3, 0, QByteArray::fromHex("02 03 ff 01 01 02 00 00")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.group >= 0)
            panel->rgOUTChannel[std::size_t(c.group)]->setItemIndex(c.pick);
        device.clearRequests();
        answerWrites();
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        const auto written = requestsStartingWith(kD65WriteOutputs);
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(Hex(written[0].mid(3)), Hex(c.sent));
    }
}

// A failed or short block read changes nothing and skips the service-IP read.
TEST_F(D65PanelTest, AShortBlockReplyChangesNothing)
{
    get(kD65Outputs, kD65ServiceIp);
    device.clearRequests();
    get(QByteArray::fromHex("02 02 02 02 02 02 00"), QByteArray::fromHex("0b000001") + QByteArray(16, '\0'));
    EXPECT_EQ(outputs(), QStringLiteral("ASI1 ASI2 ASI2 ASI1 ASI1 ASI2"));
    EXPECT_EQ(panel->ipService->GetIP(), 0x0A010203u);
    EXPECT_EQ(device.requestCount(), 1u);

    // A short service-IP reply leaves the address.
    get(kD65Outputs, QByteArray::fromHex("0b000001"));
    EXPECT_EQ(panel->ipService->GetIP(), 0x0A010203u);
}

TEST_F(D65PanelTest, TheMonitorShowsRatesAndKeepsTheHighest)
{
    // Off the monitor page nothing is read.
    device.clearRequests();
    panel->PollStatus();
    QTest::qWait(50);
    EXPECT_EQ(device.requestCount(), 0u);

    panel->pgc->setCurrentWidget(panel->tabMonitor);
    EXPECT_EQ(panel->Chart1->valueAxis()->max(), 70);
    poll(QByteArray::fromHex("0100 0080")); // 256 and 128 packets
    EXPECT_EQ(shown("edtCurStream1"), QStringLiteral("A Current Bitrate: 0.376Mbps"));
    EXPECT_EQ(shown("edtMaxStream1"), QStringLiteral("A Max Bitrate: 0.376Mbps"));
    EXPECT_EQ(shown("edtCurStream2"), QStringLiteral("B Current Bitrate: 0.188Mbps"));
    poll(QByteArray::fromHex("0010 0000"));
    EXPECT_EQ(shown("edtCurStream1"), QStringLiteral("A Current Bitrate: 0.023Mbps"));
    EXPECT_EQ(shown("edtMaxStream1"), QStringLiteral("A Max Bitrate: 0.376Mbps"));
    EXPECT_EQ(shown("edtMaxStream2"), QStringLiteral("B Max Bitrate: 0.188Mbps"));

    QLineSeries *input1 = panel->Chart1->series(0);
    ASSERT_EQ(input1->count(), 25);
    EXPECT_EQ(input1->at(23), QPointF(25, 0.376));
    EXPECT_EQ(input1->at(24), QPointF(26, 0.023));

    // A reply without both counts is no measurement: texts and chart stay.
    poll(QByteArray::fromHex("0100"));
    EXPECT_EQ(shown("edtCurStream1"), QStringLiteral("A Current Bitrate: 0.023Mbps"));
    EXPECT_EQ(input1->at(24), QPointF(26, 0.023));
}

// A poll of a silent unit is told once; one still on its way when the panel is left tells nothing
// and shows nothing.
TEST_F(D65PanelTest, APollThatEndsAfterItsPanelWasLeftTellsNothing)
{
    panel->pgc->setCurrentWidget(panel->tabMonitor);
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "left" : "shown");
        makePanel(&CreateTfmD64Allocator);
        panel->pgc->setCurrentWidget(panel->tabMonitor);
        panel->SetActive(true);
        device.clearScript();
        ExchangeFailureRecorder told;
        QSignalSpy polled(panel->rates(), &TBlockBinding::polled);
        panel->PollStatus();
        ASSERT_TRUE(panel->rates()->pollBusy());
        if (leave)
            panel->SetActive(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->rates()->pollBusy(); }, 5000));
        QCoreApplication::processEvents();
        EXPECT_EQ(polled.count(), leave ? 0 : 1);
        EXPECT_EQ(told.rows.size(), leave ? 0u : 1u);
        panel->SetActive(false);
    }
}

// Activating an offline device only resets the chart; an online one is read.
TEST_F(D65PanelTest, ActivationReadsOnlyAnOnlineDevice)
{
    panel->pgc->setCurrentWidget(panel->tabMonitor);
    poll(QByteArray::fromHex("0100 0080"));
    device.clearScript();
    device.clearRequests();
    device.echoWith(kD65ReadOutputs, kD65Outputs);
    device.echoWith(kD65ReadServiceIp, kD65ServiceIp);
    panel->SetActive(true);
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(panel->Chart1->series(0)->at(24), QPointF(24, -100));
    panel->SetActive(false);

    GetDevMange()->Add(device.ip(), 0x65);
    panel->SetActive(true);
    EXPECT_EQ(device.requestCount(), 2u);
    EXPECT_EQ(outputs(), QStringLiteral("ASI1 ASI2 ASI2 ASI1 ASI1 ASI2"));
    panel->SetActive(false);
}

} // namespace
} // namespace orvik::test
