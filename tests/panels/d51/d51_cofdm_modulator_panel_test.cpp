#include "panels/d51/d51_cofdm_modulator_panel.h"

#include "editors/nit/nit_entry_list.h"
#include "editors/nit/dvb_nit_frame.h"
#include "panels/base/dev_mange.h"
#include "panels/panel_fixture.h"
#include "toolbox/widgets/block_binding.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>

namespace orvik::test {
namespace {

const QByteArray kD51Get("\x47\x51\x03", 3);
const QByteArray kD51Set("\x47\x51\x04", 3);

// SFN, 64QAM, 1/8, Alpha2, 7M, 3/4, 2/3, 8k, IF 12.5 dB, inverted, modulator on, LP, NIT, bytes
// 13 14 = AA BB, DPD on, linear, Auto clock, 18 19 = CC DD, offset 1.5 ms, BD address 1A, 26 27 =
// EE FF, RF 474 MHz, IF 36.125 MHz, RF attenuation 3.5 dB.
QByteArray D51GoldenBlock()
{
    return QByteArray::fromHex("01 02 02 02 01 02 01 01 7d 01 01 01 01 aabb 01 00 02 ccdd"
                               "983a0000 1a00 eeff 80aa401c 48392702 23000000");
}

class D51PanelTest : public PanelFixture<TfmD51> {
protected:
    void SetUp() override
    {
        makePanel(&CreateTfmD51);
        device.echoWith(kD51Set, {});
    }
    void TearDown() override { GetDevMange()->Clear(); }

    void get(const QByteArray &block)
    {
        device.echoWith(kD51Get, block);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        device.clearRequests();
    }

    // The blocks of the writes since the last clear.
    std::vector<QByteArray> writes() const
    {
        std::vector<QByteArray> blocks;
        for (const QByteArray &sent : requestsStartingWith(kD51Set))
            blocks.push_back(sent.mid(kD51Set.size()));
        return blocks;
    }

    QByteArray pressSet()
    {
        device.clearRequests();
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        const auto sent = writes();
        return sent.size() == 1 ? sent[0] : QByteArray();
    }

    bool enabled(const char *name) const { return control(name)->isEnabled(); }

    // The device keeps what is written and answers reads with it.
    void deviceKeepsWrites(const QByteArray &block)
    {
        auto stored = std::make_shared<QByteArray>(block);
        device.clearScript();
        device.onPrefix(kD51Set, [stored](const QByteArray &request) {
            *stored = request.mid(kD51Set.size());
            return std::vector<FakeDatagram>{FakeDatagram(kD51Set)};
        });
        device.onPrefix(kD51Get, [stored](const QByteArray &) {
            return std::vector<FakeDatagram>{FakeDatagram(kD51Get + *stored)};
        });
    }
};

TEST_F(D51PanelTest, GetShowsTheGoldenBlockAndSetSendsItBackByteForByte)
{
    get(D51GoldenBlock());
    const struct {
        const char *control;
        const char *text;
    } expected[] = {
        {"cbRunning_State", "SFN"}, {"cbDVB_T_Cons", "64QAM"}, {"cbDVB_T_GI", "1/8"}, {"cbDVB_T_Alpha", "Alpha2"},
        {"cbTrans_BW", "7M"}, {"cbHP_Rate", "3/4"}, {"cbLP_Rate", "2/3"}, {"cbTrans_mode", "8k"},
        {"edtIf_electrical_level", "12.5"}, {"chkSpec_Inv", "1"}, {"chkModu_On", "1"}, {"cbTS_InputPort", "LP"},
        {"chkInsertNIT", "1"}, {"chkDpd_Enable", "1"}, {"chkDpd_NonLinear", "0"},
        {"cbEXT_CLk_SEL", "Outer"}, // an SFN runs on the outer clock whatever the device said
        {"edtMaxDelayOffset", "1.5"}, {"edtBDReceiveAddr", "001A"}, {"edtFreq", "474"}, {"edtIF_freq", "36.125"},
        {"edtRf", "3.5"},
    };
    for (const auto &c : expected)
        EXPECT_EQ(shown(c.control), QLatin1String(c.text)) << c.control;

    // The unused bytes go back as read; the clock as the SFN selection made it.
    QByteArray sent = D51GoldenBlock();
    sent[17] = 1;
    EXPECT_EQ(Hex(pressSet()), Hex(sent));
    // A Set reads the block again.
    EXPECT_EQ(requestsStartingWith(kD51Get).size(), 1u);
}

// A value no row holds shows no row and a Set with nothing edited sends it back as read; a running
// state that is neither MFN nor SFN greys neither mode's rows.
TEST_F(D51PanelTest, ValuesOutsideAListShowNoRowAndGoBackAsRead)
{
    for (const char *state : {"00", "09"}) {
        SCOPED_TRACE(state);
        const QByteArray block = QByteArray::fromHex(QByteArray(state) + "09 09 09 09 09 09 09 00 00 00 09 00 0000 00 00 09 0000"
                                                                         "00000000 0000 0000 00000000 00000000 00000000");
        get(block);
        for (const char *name : {"cbDVB_T_Cons", "cbDVB_T_GI", "cbDVB_T_Alpha", "cbTrans_BW", "cbHP_Rate", "cbLP_Rate",
                                 "cbTrans_mode", "cbTS_InputPort", "cbEXT_CLk_SEL"})
            EXPECT_EQ(qobject_cast<QComboBox *>(control(name))->currentIndex(), -1) << name;
        EXPECT_EQ(control("edtMaxDelayOffset")->isEnabled(), block[0] != 0); // an SFN-only row
        EXPECT_TRUE(control("cbDVB_T_Cons")->isEnabled());                   // an MFN-only row
        EXPECT_EQ(Hex(pressSet()), Hex(block));
    }
}

// The typed values travel exactly; finer digits are dropped; the attenuations are repaired to
// their limits (the IF attenuation to what its byte holds) when the edit is left.
TEST_F(D51PanelTest, SetConvertsTheTypedValues)
{
    get(D51GoldenBlock());
    const struct {
        const char *control;
        const char *typed;
        int offset;
        QByteArray bytes;
    } cases[] = {
        {"edtFreq", "474", 28, QByteArray::fromHex("80aa401c")},
        {"edtFreq", "474.0000019", 28, QByteArray::fromHex("81aa401c")},
        {"edtMaxDelayOffset", "1.5", 20, QByteArray::fromHex("983a0000")},
        {"edtMaxDelayOffset", "-0.25", 20, QByteArray::fromHex("3cf6ffff")},
        {"edtBDReceiveAddr", "1A", 24, QByteArray::fromHex("1a00")},
        {"edtBDReceiveAddr", "ffff", 24, QByteArray::fromHex("ffff")},
        {"edtRf", "16.5", 36, QByteArray::fromHex("a0000000")},
        {"edtRf", "7.37", 36, QByteArray::fromHex("49000000")},
        {"edtIf_electrical_level", "31", 8, QByteArray::fromHex("ff")},
        {"edtIf_electrical_level", "25.4", 8, QByteArray::fromHex("fe")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + c.typed);
        typeAndLeave(c.control, c.typed); // the operator leaves the edit, so its clamp runs
        const QByteArray sent = pressSet();
        ASSERT_EQ(sent.size(), 40);
        EXPECT_EQ(Hex(sent.mid(c.offset, c.bytes.size())), Hex(c.bytes));
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(D51PanelTest, ATextThatDoesNotConvertOrFitIsRefusedAndNothingIsSent)
{
    get(D51GoldenBlock());
    const std::pair<const char *, const char *> cases[] = {
        {"edtBDReceiveAddr", "10000"}, // past 16 bits: refused, never cut
        {"edtBDReceiveAddr", "xyz"},
        {"edtFreq", "4295"},           // past 32 bits of Hz
        {"edtMaxDelayOffset", "1.5ms"},
    };
    for (const auto &[name, typed] : cases) {
        SCOPED_TRACE(typed);
        get(D51GoldenBlock());
        boxes.clear();
        enter(name, typed);
        EXPECT_TRUE(pressSet().isEmpty());
        EXPECT_EQ(device.requestCount(), 0u);
        EXPECT_EQ(boxes.count(), 1);
    }
}

// A reply short of the block or without the echo changes nothing (a Set would write it back).
TEST_F(D51PanelTest, AShortOrUnechoedReplyChangesNothing)
{
    get(D51GoldenBlock());
    for (const QByteArray &reply : {kD51Get + D51GoldenBlock().left(39), QByteArray("\x47\x51\x05", 3) + D51GoldenBlock()}) {
        device.clearScript();
        device.reply(kD51Get, reply);
        enter("cbRunning_State", "MFN");
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        EXPECT_EQ(shown("edtFreq"), QStringLiteral("474"));
        EXPECT_EQ(shown("cbRunning_State"), QStringLiteral("MFN"));
        // The enabled states are still worked out again.
        EXPECT_FALSE(enabled("edtMaxDelayOffset"));
    }
    device.echoWith(kD51Set, {});
    QByteArray expected = D51GoldenBlock();
    expected[0] = 0;
    expected[17] = 1;
    EXPECT_EQ(Hex(pressSet()), Hex(expected));
}

TEST_F(D51PanelTest, TheRunningStateEnablesItsControls)
{
    const char *sfnOnly[] = {"edtMaxDelayOffset", "lbledtMaxDelayOffset", "edtBDReceiveAddr", "lbledtBDReceiveAddr"};
    const char *mfnOnly[] = {"cbDVB_T_Cons", "cbDVB_T_GI", "cbDVB_T_Alpha", "cbTrans_BW", "cbHP_Rate", "cbLP_Rate",
                             "cbTrans_mode", "cbEXT_CLk_SEL", "lblcbEXT_CLk_SEL"};
    get(D51GoldenBlock()); // SFN
    for (const char *name : sfnOnly)
        EXPECT_TRUE(enabled(name)) << name;
    for (const char *name : mfnOnly)
        EXPECT_FALSE(enabled(name)) << name;
    EXPECT_TRUE(enabled("edtFreq"));

    QByteArray mfn = D51GoldenBlock();
    mfn[0] = 0;
    get(mfn);
    for (const char *name : sfnOnly)
        EXPECT_FALSE(enabled(name)) << name;
    for (const char *name : mfnOnly)
        EXPECT_TRUE(enabled(name)) << name;
    EXPECT_EQ(shown("cbEXT_CLk_SEL"), QStringLiteral("Auto")); // as the device said

    // Choosing SFN by hand does the same.
    enter("cbRunning_State", "SFN");
    EXPECT_FALSE(enabled("cbHP_Rate"));
    EXPECT_TRUE(enabled("edtBDReceiveAddr"));
    EXPECT_EQ(shown("cbEXT_CLk_SEL"), QStringLiteral("Outer"));
}

// Each step writes at once: the stepped value, repaired to its limits, then reads back.
TEST_F(D51PanelTest, SpinButtonsStepWriteAndRead)
{
    const struct {
        const char *control;
        const char *before;
        QToolButton *TfmD51::*button;
        const char *after;
        int offset;
        QByteArray bytes;
    } cases[] = {
        {"edtRf", "3.5", &TfmD51::sbtnRfUp, "4.5", 36, QByteArray::fromHex("2d000000")},
        {"edtRf", "15.5", &TfmD51::sbtnRfUp, "16", 36, QByteArray::fromHex("a0000000")},
        {"edtRf", "0.5", &TfmD51::sbtnRfDown, "0", 36, QByteArray::fromHex("00000000")},
        {"edtIf_electrical_level", "25", &TfmD51::sbtnIfUp, "25.5", 8, QByteArray::fromHex("ff")},
        {"edtIf_electrical_level", "12.5", &TfmD51::sbtnIfDown, "11.5", 8, QByteArray::fromHex("73")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + c.before);
        get(D51GoldenBlock());
        deviceKeepsWrites(D51GoldenBlock());
        enter(c.control, c.before);
        QTest::mouseClick(panel.get()->*c.button, Qt::LeftButton);
        EXPECT_EQ(shown(c.control), QLatin1String(c.after));
        const auto sent = writes();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(Hex(sent[0].mid(c.offset, c.bytes.size())), Hex(c.bytes));
        EXPECT_GE(requestsStartingWith(kD51Get).size(), 1u);
    }
    boxes.clear();
    device.clearRequests();
    enter("edtRf", "abc");
    QTest::mouseClick(panel->sbtnRfUp, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(D51PanelTest, ActivationReadsOnlyAnOnlineDevice)
{
    device.echoWith(kD51Get, D51GoldenBlock());
    panel->SetActive(true);
    EXPECT_EQ(device.requestCount(), 0u);
    panel->SetActive(false);
    GetDevMange()->Add(device.ip(), 0x51);
    panel->SetActive(true);
    EXPECT_EQ(requestsStartingWith(kD51Get).size(), 1u);
    EXPECT_EQ(shown("edtFreq"), QStringLiteral("474"));
    panel->SetActive(false);
}

// Both DPD buttons read the block first (the dialog then takes the spectrum inversion just read).
TEST_F(D51PanelTest, TheDpdButtonsReadTheBlockFirst)
{
    device.echoWith(kD51Get, D51GoldenBlock());
    QTest::mouseClick(panel->Button2, Qt::LeftButton);
    QTest::mouseClick(panel->btnNonLinear, Qt::LeftButton);
    EXPECT_EQ(requestsStartingWith(kD51Get).size(), 2u);
}

TEST_F(D51PanelTest, TheHiddenNitPageSendsTheNitInThousandByteFragmentsToTheBoundPort)
{
    EXPECT_FALSE(panel->pgc->isTabVisible(panel->pgc->indexOf(panel->tabNit)));
    EXPECT_EQ(panel->pgc->currentWidget(), panel->tabParameters);

    panel->fmNIT1->edtNetworkName->setText(QStringLiteral("Net"));
    for (int ts = 1; ts <= 50; ++ts)
        panel->fmNIT1->lvCable->appendRow({QString::number(ts), QStringLiteral("1"), QStringLiteral("474"),
                                           QStringLiteral("6.875"), 3});
    panel->fmNIT1->cbReplaceNitTable->click();
    panel->fmNIT1->btnSend->click();
    ASSERT_TRUE(device.waitForRequests(2)) << boxes.texts().join(QLatin1Char('\n')).toStdString();
    const auto datagrams = device.requests();
    ASSERT_EQ(datagrams.size(), 2u);
    QByteArray packets;
    for (std::size_t i = 0; i < datagrams.size(); ++i) {
        EXPECT_EQ(datagrams[i].left(6), PanelBytes({0x47, 0x51, 0x0C, 0x01, int(i) + 1, 2}));
        packets += datagrams[i].mid(6);
    }
    EXPECT_EQ(datagrams[0].size(), 6 + 1000);
    ASSERT_EQ(packets.size(), 6 * 188);
    EXPECT_EQ(packets.left(6), PanelBytes({0x47, 0x40, 0x10, 0x10, 0x00, 0x40}));
}

// A NIT composed for one unit is forgotten when another is bound: its Set sends nothing to that one
// and says why, until the operator composes the NIT for it.
TEST_F(D51PanelTest, ANitComposedForOneUnitDoesNotGoToTheNextOne)
{
    TfmNIT *nit = panel->fmNIT1;
    nit->cbReplaceNitTable->click();
    nit->lvCable->appendRow({QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("474"), QStringLiteral("6.875"), 3});
    nit->btnSend->click();
    ASSERT_TRUE(device.waitForRequests(1));

    FakeDevice b;
    panel->SetDevice(b.ip(), b.port());
    EXPECT_EQ(nit->lvCable->topLevelItemCount(), 0);
    boxes.clear();
    nit->btnSend->click();
    EXPECT_EQ(b.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Not read: NIT."))) << boxes.lastText().toStdString();

    QTest::keyClicks(nit->edtNetworkId, QStringLiteral("2")); // composed for B now
    nit->btnSend->click();
    EXPECT_TRUE(b.waitForRequests(1));
}

} // namespace
} // namespace orvik::test
