#include "panels/d0e/d0e_ts_over_ip_panel.h"

#include "editors/frames/rate_chart.h"
#include "panels/panel_fixture.h"
#include "support/write_job_cancel.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/radio_group.h"

#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtCore/QCoreApplication>
#include <QtGui/QFocusEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

namespace orvik::test {
namespace {

const QByteArray kTsReadStream("GI\x03", 3);
const QByteArray kTsWriteStream("GI\x04", 3);
const QByteArray kTsReadEncrypt("GI\x13", 3);
const QByteArray kTsWriteEncrypt("GI\x14", 3);
const QByteArray kTsReadPassword("GI\x15", 3);
const QByteArray kTsWritePassword("GI\x16", 3);
const QByteArray kTsReadInput("GI\x19", 3);
const QByteArray kTsWriteInput("GI\x1A", 3);
const QByteArray kTsReadRates("GI\x05", 3);

// 192.168.1.20 port 1234 (little-endian), IP2ASI + ASI2IP, UDP.
const QByteArray kTsStream = QByteArray::fromHex("c0a80114 d204 03 02");
// 239.1.2.3 port 1234 (big-endian).
const QByteArray kTsInput = QByteArray::fromHex("ef010203 04d2");

class TsOverIpPanelTest : public PanelFixture<TfmTsOverIp> {
protected:
    void SetUp() override
    {
        makePanel(&CreateTfmTsOverIp);
        // The writes are answered with their heads, as the device does.
        for (const QByteArray &head : {kTsWriteEncrypt, kTsWritePassword, kTsWriteInput})
            device.reply(head, head);
    }

    // A device that answers every read (its heads are not compared: the stream reply's head is not
    // the request).
    void scriptReads(const QByteArray &stream, const QByteArray &password)
    {
        device.reply(kTsReadStream, QByteArray("GI\x00", 3) + stream);
        device.echoWith(kTsReadEncrypt, QByteArray(1, '\x01'));
        device.echoWith(kTsReadPassword, password);
        device.echoWith(kTsReadInput, kTsInput);
    }

    void pressGet()
    {
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    }
    void pressSet()
    {
        device.clearRequests();
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    }
    QByteArray sent(const QByteArray &head) const
    {
        const auto found = requestsStartingWith(head);
        return found.size() == 1 ? found[0].mid(head.size()) : QByteArray("<none or several>");
    }
};

TEST_F(TsOverIpPanelTest, GetShowsEveryReplyAndSetWritesThemBackInTheirByteOrders)
{
    scriptReads(kTsStream, QByteArray("secret\0junk", 11));
    pressGet();
    EXPECT_EQ(panel->ipStream->GetIP(), 0xC0A80114u);
    EXPECT_EQ(shown("edtPort"), QStringLiteral("1234"));
    EXPECT_EQ(panel->rgDirection->itemText(panel->rgDirection->itemIndex()), QStringLiteral("IP2ASI + ASI2IP"));
    EXPECT_EQ(panel->rgProtocol->itemText(panel->rgProtocol->itemIndex()), QStringLiteral("UDP"));
    EXPECT_EQ(shown("chkEncrypt"), QStringLiteral("1"));
    EXPECT_EQ(shown("edtPassword"), QStringLiteral("secret"));
    EXPECT_EQ(panel->edtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(panel->ipInput->GetIP(), 0xEF010203u);
    EXPECT_EQ(shown("edtInpu_port"), QStringLiteral("1234"));

    pressSet();
    const auto requests = device.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(Hex(requests[0]), Hex(kTsWriteStream + kTsStream));
    EXPECT_EQ(Hex(requests[1]), Hex(kTsWriteEncrypt + QByteArray(1, '\x01')));
    // The password field: 6 bytes and 249 zeros.
    EXPECT_EQ(Hex(requests[2]), Hex(kTsWritePassword + QByteArray("secret") + QByteArray(249, '\0')));
    EXPECT_EQ(Hex(requests[3]), Hex(kTsWriteInput + kTsInput));
}

// Set's four writes, each waiting for its echo, are a job with the progress form: the unit silent to
// the encryption switch (after the stream settings), Cancel sends nothing more and is told once.
TEST_F(TsOverIpPanelTest, SetIsAJobThatCancelEnds)
{
    scriptReads(kTsStream, QByteArray("secret", 6));
    pressGet();
    device.clearRequests();
    ExpectWriteJobCancelled(
        device, kTsWriteEncrypt, [this] { QTest::mouseClick(panel->btnSet, Qt::LeftButton); }, QStringLiteral("Writing the parameters"),
        {kTsWriteStream, kTsWriteEncrypt}, QStringLiteral("part of the parameters"));
}

// A direction or protocol no row holds shows no row and goes back as read; a picked one goes.
TEST_F(TsOverIpPanelTest, ChoiceValuesInNoRowShowNoRowAndGoBackAsRead)
{
    const QByteArray stream = QByteArray::fromHex("0a000001 0100 00 07");
    scriptReads(stream, QByteArray(1, '\0'));
    pressGet();
    EXPECT_EQ(panel->rgDirection->itemIndex(), -1);
    EXPECT_EQ(panel->rgProtocol->itemIndex(), -1);
    EXPECT_EQ(shown("edtPassword"), QString());

    pressSet();
    EXPECT_EQ(Hex(sent(kTsWriteStream)), Hex(stream));
    panel->rgProtocol->setItemIndex(1); // the operator picks UDP
    pressSet();
    EXPECT_EQ(Hex(sent(kTsWriteStream)), Hex(QByteArray::fromHex("0a000001 0100 00 02")));
}

// No or short stream reply: nothing changes and nothing else is read. A later reply without its
// field leaves that control alone.
TEST_F(TsOverIpPanelTest, RepliesWithoutTheirFieldsChangeNothing)
{
    scriptReads(kTsStream, QByteArray("secret"));
    pressGet();
    device.clearScript();
    device.clearRequests();
    device.reply(kTsReadStream, QByteArray("GI\x03", 3) + kTsStream.left(7));
    enter("edtPort", "99");
    pressGet();
    EXPECT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(shown("edtPort"), QStringLiteral("99"));

    device.clearScript();
    device.reply(kTsReadStream, QByteArray("GI\x03", 3) + kTsStream);
    device.reply(kTsReadEncrypt, kTsReadEncrypt);             // no byte
    device.reply(kTsReadPassword, kTsReadPassword);           // no text
    device.reply(kTsReadInput, kTsReadInput + kTsInput.left(5)); // short
    enter("chkEncrypt", "1");
    enter("edtPassword", "kept");
    panel->ipInput->SetIP(0x0A000001);
    pressGet();
    EXPECT_EQ(shown("edtPort"), QStringLiteral("1234"));
    EXPECT_EQ(shown("chkEncrypt"), QStringLiteral("1"));
    EXPECT_EQ(shown("edtPassword"), QStringLiteral("kept"));
    EXPECT_EQ(panel->ipInput->GetIP(), 0x0A000001u);
}

// Every field is checked before the first write: a bad field sends nothing at all.
TEST_F(TsOverIpPanelTest, ABadFieldIsRefusedBeforeAnythingIsSent)
{
    scriptReads(kTsStream, QByteArray("secret"));
    pressGet();
    const std::pair<const char *, QString> cases[] = {
        {"edtInpu_port", QStringLiteral("12a")},
        {"edtInpu_port", QString()},
        {"edtPort", QStringLiteral("65536")},
        {"edtPassword", QString(256, QLatin1Char('p'))},
    };
    for (const auto &[name, typed] : cases) {
        SCOPED_TRACE(name);
        pressGet();
        boxes.clear();
        qobject_cast<QLineEdit *>(control(name))->setText(typed);
        pressSet();
        EXPECT_EQ(device.requestCount(), 0u);
        EXPECT_EQ(boxes.count(), 1);
    }
    // 255 bytes fill the field with no terminator.
    pressGet();
    enter("edtPassword", std::string(255, 'p').c_str());
    pressSet();
    EXPECT_EQ(Hex(sent(kTsWritePassword)), Hex(QByteArray(255, 'p')));
}

// The password goes to the unit only once it was read from it or typed for it: a silent password
// read leaves the edit as it was, and Set then writes nothing.
TEST_F(TsOverIpPanelTest, SetWaitsForThePasswordOfTheBoundUnit)
{
    device.reply(kTsReadStream, QByteArray("GI\x00", 3) + kTsStream);
    device.echoWith(kTsReadEncrypt, QByteArray(1, '\x01'));
    device.echoWith(kTsReadInput, kTsInput);
    pressGet();
    ASSERT_EQ(panel->ipInput->GetIP(), 0xEF010203u);
    boxes.clear();
    pressSet();
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);

    QTest::keyClicks(panel->edtPassword, QStringLiteral("typed"));
    pressSet();
    EXPECT_EQ(Hex(sent(kTsWritePassword)), Hex(QByteArray("typed") + QByteArray(250, '\0')));
}

TEST_F(TsOverIpPanelTest, TheInputPortEditIsClampedOnExit)
{
    for (const auto &[typed, after] : {std::pair{"70000", "65535"}, std::pair{"-3", "0"}, std::pair{"8000", "8000"}}) {
        enter("edtInpu_port", typed);
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(panel->edtInpu_port, &out);
        EXPECT_EQ(shown("edtInpu_port"), QLatin1String(after)) << typed;
    }
}

TEST_F(TsOverIpPanelTest, ThePollShowsTheRatesAndChartsTheLast25)
{
    ASSERT_EQ(panel->Chart1->seriesCount(), 2);
    EXPECT_EQ(panel->Chart1->valueAxis()->min(), -5);
    EXPECT_EQ(panel->Chart1->valueAxis()->max(), 160);
    const struct {
        QByteArray reply;
        const char *ipToAsi, *asiToIp;
    } cases[] = {
        {QByteArray::fromHex("00001f40 000009c4"), "8 mbps", "2 mbps"},
        {QByteArray::fromHex("ffffffff 000003e7"), "4294967 mbps", "0 mbps"},
    };
    for (const auto &c : cases) {
        device.clearScript();
        device.echoWith(kTsReadRates, c.reply);
        QSignalSpy polled(panel->rates(), &TBlockBinding::polled);
        panel->PollStatus();
        ASSERT_TRUE(polled.wait(5000));
        EXPECT_EQ(shown("edtIP2ASI"), QLatin1String(c.ipToAsi));
        EXPECT_EQ(shown("edtASI2IP"), QLatin1String(c.asiToIp));
    }
    QLineSeries *ipToAsi = panel->Chart1->series(0);
    ASSERT_EQ(ipToAsi->count(), 25);
    EXPECT_EQ(ipToAsi->at(23), QPointF(25, 8));
    EXPECT_EQ(panel->Chart1->series(1)->at(24), QPointF(26, 0));

    // A short reply keeps the texts and the chart.
    device.clearScript();
    device.echoWith(kTsReadRates, QByteArray::fromHex("00001f40"));
    QSignalSpy polled(panel->rates(), &TBlockBinding::polled);
    panel->PollStatus();
    ASSERT_TRUE(polled.wait(5000));
    EXPECT_EQ(shown("edtIP2ASI"), QStringLiteral("4294967 mbps"));
    EXPECT_EQ(ipToAsi->at(24).x(), 26);

    // Activation starts the chart afresh.
    panel->SetActive(false);
    EXPECT_EQ(ipToAsi->at(24), QPointF(24, -100));
}

TEST_F(TsOverIpPanelTest, IdentityAsksTheGivenAddress)
{
    FakeDevice other;
    const struct {
        QByteArray reply;
        bool mine;
    } cases[] = {
        {QByteArray("G\x0FI", 3), true},
        {QByteArray("G\x0FS", 3), false},
        {QByteArray("G\x0F", 2), false},
    };
    for (const auto &c : cases) {
        other.clearScript();
        other.reply(QByteArray("G\x0F", 2), c.reply);
        EXPECT_EQ(panel->IsMyDevice(other.ip(), other.port()), c.mine) << Hex(c.reply);
    }
    EXPECT_EQ(device.requestCount(), 0u);
}

} // namespace
} // namespace orvik::test
