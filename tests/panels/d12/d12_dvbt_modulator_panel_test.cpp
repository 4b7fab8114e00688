#include "panels/d12/d12_dvbt_modulator_panel.h"

#include "editors/nit/nit_entry_list.h"
#include "editors/nit/dvb_nit_frame.h"
#include "panels/panel_fixture.h"
#include "support/exchange_failure_recorder.h"

#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>

#include <functional>

namespace orvik::test {
namespace {

const QByteArray kDvbtGet = QByteArrayLiteral("GS\x03");
const QByteArray kDvbtSet = QByteArrayLiteral("GS\x04");

// A block with every field set and the reserved bytes 24..26 and 29..31 not 0. FFT byte 3 is no
// value of the list.
QByteArray DvbtGoldenBlock()
{
    return PanelBytes({0x1D, 0x8D, 0x00, 0x00,  // IF 36125
                       0x90, 0x3B, 0x07, 0x00,  // RF 474000
                       0x78, 0x00, 0x00, 0x00,  // IF attenuation 120 = 12 dB
                       1, 0, 2, 2, 1, 3, 3, 4, 1,
                       25,                      // RF attenuation 2.5 dB
                       1, 1, 0xAA, 0xBB, 0xCC, 1, 0, 0xDD, 0xEE, 0xFF});
}

class DvbtPanelTest : public PanelFixture<TfmDvb_t_euro> {
protected:
    void SetUp() override
    {
        makePanel(&CreateTfmDvb_t_euro);
        device.echoWith(kDvbtSet, {});
    }

    void read(const QByteArray &block = DvbtGoldenBlock())
    {
        device.echoWith(kDvbtGet, block);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    }

    QByteArray pressSet()
    {
        device.clearRequests();
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        const auto sent = requestsStartingWith(kDvbtSet);
        return sent.size() == 1 ? sent[0].mid(kDvbtSet.size()) : QByteArray();
    }
};

TEST_F(DvbtPanelTest, GetShowsTheBlockAndSetSendsItBackWithReservedBytesZero)
{
    device.echoWith(kDvbtGet, DvbtGoldenBlock());
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(device.lastRequest(), kDvbtGet);

    const struct {
        const char *control;
        const char *text;
    } expectedTexts[] = {
        {"edtIF_freq", "36125"}, {"edtFreq", "474000"}, {"edtIf_electrical_level", "12"}, {"chkModu_On", "1"},
        {"chkSpec_Inv", "0"}, {"cbDVB_T_GI", "1/8"}, {"cbDVB_T_Cons", "64QAM"}, {"cbTrans_BW", "7M"},
        {"cbTrans_mode", ""}, {"cbHP_Rate", "5/6"}, {"cbLP_Rate", "7/8"}, {"cbDVB_T_Alpha", "Alpha1"},
        {"edtRf", "2.5"}, {"cbRunning_State", "MFN"}, {"chkInsertNIT", "1"}, {"chkDpd_Enable", "1"},
        {"chkDpd_NonLinear", "0"},
    };
    for (const auto &c : expectedTexts)
        EXPECT_EQ(shown(c.control), QLatin1String(c.text)) << c.control;

    // The block is built afresh: the FFT, which no row holds (the list shows none), goes out as read,
    // the reserved bytes as 0.
    QByteArray expected = DvbtGoldenBlock();
    for (int i : {24, 25, 26, 29, 30, 31})
        expected[i] = 0;
    EXPECT_EQ(Hex(pressSet()), Hex(expected));
}

// Before a read of this unit the controls show an all-zero configuration (carrier off, 0 kHz): after
// rebinding or a failed read Set sends nothing and says why, naming the page.
TEST_F(DvbtPanelTest, SetAfterRebindingOrAFailedReadSendsNothing)
{
    const struct {
        const char *name;
        std::function<void()> before;
    } cases[] = {
        {"never read", [] {}},
        {"rebound",
         [this] {
             read();
             panel->SetDevice(QStringLiteral("127.0.0.9"), device.port());
             panel->SetDevice(device.ip(), device.port());
         }},
        {"short read", [this] { read(DvbtGoldenBlock().left(30)); }},
        {"silent read",
         [this] {
             device.silence(kDvbtGet);
             QTest::mouseClick(panel->btnGet, Qt::LeftButton);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        makePanel(&CreateTfmDvb_t_euro);
        device.clearScript();
        device.echoWith(kDvbtSet, {});
        c.before();
        EXPECT_EQ(shown("chkModu_On"), QStringLiteral("0"));
        boxes.clear();
        EXPECT_TRUE(pressSet().isEmpty());
        EXPECT_EQ(device.requestCount(), 0u);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first: Parameters ")))
            << boxes.lastText().toStdString();
    }
}

// A value the unit holds past a row's limits (an RF attenuation of 17 dB, an IF attenuation of
// 40 dB) goes back as read when the operator did not touch it; a typed one is refused.
TEST_F(DvbtPanelTest, AValuePastItsLimitsGoesBackAsRead)
{
    QByteArray block = DvbtGoldenBlock();
    block[21] = char(170);
    block[8] = char(400 & 0xFF);
    block[9] = char(400 >> 8);
    read(block);
    EXPECT_EQ(shown("edtRf"), QStringLiteral("17"));
    const QByteArray sent = pressSet();
    ASSERT_EQ(sent.size(), 32);
    EXPECT_EQ(quint8(sent[21]), 170);
    EXPECT_EQ(Hex(sent.mid(8, 4)), Hex(PanelBytes({0x90, 0x01, 0, 0})));

    enter("edtRf", "18");
    EXPECT_TRUE(pressSet().isEmpty());
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(DvbtPanelTest, SetWritesTypedValuesExactlyAndClampsAttenuations)
{
    read();
    const struct {
        const char *control;
        const char *typed;
        int offset;
        QByteArray bytes;
        const char *shownAfter;
    } cases[] = {
        {"edtRf", "17", 21, PanelBytes({160}), "16"},
        {"edtRf", "7.3", 21, PanelBytes({70}), "7"},
        {"edtRf", "0.5", 21, PanelBytes({5}), "0.5"},
        {"edtIf_electrical_level", "12.7", 8, PanelBytes({120, 0, 0, 0}), "12"},
        {"cbTrans_mode", "4k", 17, PanelBytes({2}), "4k"},
        {"cbTrans_mode", "8k", 17, PanelBytes({1}), "8k"},
        {"edtFreq", "4294967295", 4, PanelBytes({0xFF, 0xFF, 0xFF, 0xFF}), "4294967295"},
        {"chkDpd_NonLinear", "1", 28, PanelBytes({1}), "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + c.typed);
        // An edit is typed into and left, so its clamp runs as it does for the operator.
        if (qobject_cast<QLineEdit *>(control(c.control)))
            typeAndLeave(c.control, c.typed);
        else
            enter(c.control, c.typed);
        const QByteArray sent = pressSet();
        ASSERT_EQ(sent.size(), 32);
        EXPECT_EQ(Hex(sent.mid(c.offset, c.bytes.size())), Hex(c.bytes));
        EXPECT_EQ(shown(c.control), QLatin1String(c.shownAfter));
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DvbtPanelTest, ATextThatDoesNotConvertOrFitSendsNothing)
{
    read();
    device.clearRequests();
    for (const char *typed : {"12x", "4294967296", "-1"}) {
        SCOPED_TRACE(typed);
        boxes.clear();
        enter("edtFreq", typed);
        EXPECT_TRUE(pressSet().isEmpty());
        EXPECT_EQ(device.requestCount(), 0u);
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_EQ(shown("edtFreq"), QLatin1String(typed));
    }
}

// A silent, garbled or short reply to Get or Set: the failure is told in one report row naming the
// device and what failed, and the controls stay as they were.
TEST_F(DvbtPanelTest, AFailedGetOrSetIsToldAndChangesNothing)
{
    device.echoWith(kDvbtGet, DvbtGoldenBlock());
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    enter("edtFreq", "474000");
    enter("cbTrans_mode", "8k");
    const QByteArray twoBytesShort = DvbtGoldenBlock().left(30);
    const struct {
        const char *name;
        QByteArray prefix;
        QByteArray reply; // empty: silent
        ExchangeFailureKind kind;
    } cases[] = {
        {"short Get", kDvbtGet, kDvbtGet + twoBytesShort, ExchangeFailureKind::ShortReply},
        {"Get answered as another block", kDvbtGet, QByteArrayLiteral("GS\x05") + DvbtGoldenBlock(),
         ExchangeFailureKind::NotEchoed},
        {"silent Get", kDvbtGet, {}, ExchangeFailureKind::NoReply},
        {"garbled Set", kDvbtSet, QByteArray::fromHex("5a5a5a5a5a"), ExchangeFailureKind::NotEchoed},
        {"silent Set", kDvbtSet, {}, ExchangeFailureKind::NoReply},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        if (!c.reply.isEmpty())
            device.reply(c.prefix, c.reply);
        ExchangeFailureRecorder told;
        QTest::mouseClick(c.prefix == kDvbtGet ? panel->btnGet : panel->btnSet, Qt::LeftButton);
        EXPECT_EQ(shown("edtFreq"), QStringLiteral("474000"));
        EXPECT_EQ(shown("cbTrans_mode"), QStringLiteral("8k"));
        ASSERT_EQ(told.rows.size(), 1u);
        EXPECT_EQ(told.rows[0].ip, device.ip());
        EXPECT_EQ(told.rows[0].port, device.port());
        EXPECT_EQ(told.rows[0].action, c.prefix == kDvbtGet ? QStringLiteral("Get") : QStringLiteral("Set"));
        EXPECT_EQ(told.rows[0].kind, c.kind);
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DvbtPanelTest, ActivationReadsTheBlockOnlyFromADeviceThatAnswersAsDvbT)
{
    for (const int type : {0x54, 0x53}) {
        SCOPED_TRACE(type);
        device.clearScript();
        device.clearRequests();
        device.reply(QByteArrayLiteral("G\x0F"), PanelBytes({'G', 0x0F, 0, 0, 0, 0, type, 0}));
        device.echoWith(kDvbtGet, DvbtGoldenBlock());
        panel->SetActive(true);
        EXPECT_EQ(requestsStartingWith(kDvbtGet).size(), type == 0x53 ? 1u : 0u);
        panel->SetActive(false);
    }
    EXPECT_EQ(shown("edtFreq"), QStringLiteral("474000"));
}

TEST_F(DvbtPanelTest, TheHiddenNitPageSendsTheNitInThousandByteFragments)
{
    EXPECT_FALSE(panel->PageControl1->isTabVisible(panel->PageControl1->indexOf(panel->tabNit)));
    EXPECT_EQ(panel->PageControl1->currentWidget(), panel->tabParameters);

    // Enough transport streams for a NIT of six packets (1128 bytes): two fragments.
    panel->NitFrame()->edtNetworkName->setText(QStringLiteral("Net"));
    for (int ts = 1; ts <= 50; ++ts)
        panel->NitFrame()->lvCable->appendRow({QString::number(ts), QStringLiteral("1"), QStringLiteral("474"),
                                           QStringLiteral("6.875"), 3});
    panel->NitFrame()->cbReplaceNitTable->click();  // enables the list and Send
    panel->NitFrame()->btnSend->click();
    ASSERT_TRUE(device.waitForRequests(2)) << boxes.texts().join(QLatin1Char('\n')).toStdString();
    const auto datagrams = device.requests();
    ASSERT_EQ(datagrams.size(), 2u);

    // Each: 'G' 'S' 0x0C, 0x01, index from 1, count, then its part of the packets.
    QByteArray packets;
    for (std::size_t i = 0; i < datagrams.size(); ++i) {
        EXPECT_EQ(datagrams[i].left(6), PanelBytes({'G', 'S', 0x0C, 0x01, int(i) + 1, 2}));
        packets += datagrams[i].mid(6);
    }
    EXPECT_EQ(datagrams[0].size(), 6 + 1000);
    ASSERT_EQ(packets.size(), 6 * 188);
    // TS packets on PID 0x10 carrying the NIT (table 0x40) with the typed name.
    EXPECT_EQ(packets.left(6), PanelBytes({0x47, 0x40, 0x10, 0x10, 0x00, 0x40}));
    for (int p = 1; p < 6; ++p)
        EXPECT_EQ(packets.mid(p * 188, 3), PanelBytes({0x47, 0x00, 0x10})) << p;
    EXPECT_TRUE(packets.contains(QByteArrayLiteral("Net")));
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
} // namespace orvik::test
