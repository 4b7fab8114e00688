#include "panels/base/dev_mange.h"
#include "panels/core/ds3_modulator_blocks.h"
#include "panels/d17/ds3_qam_modulator_panel.h"
#include "panels/panel_fixture.h"
#include "panels/transmux/transmux_mux_page.h"
#include "support/fake_selection.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/settings/shared_timeouts.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::FakeSelection;
using orvik::test::Hex;

namespace {

// The timer handler is the panel's own; the probe lets the test tick it.
class Ds3Probe : public TfmDs3QamModulator
{
public:
    using TfmDs3QamModulator::Timer1Timer;
};

TfmDev *makeDs3Probe(QWidget *owner)
{
    auto *probe = new Ds3Probe;
    probe->setParent(owner);
    return probe;
}

const QByteArray kDs3Get("\x47\x58\x03", 3);
const QByteArray kDs3Set("\x47\x58\x04", 3);
// 474 MHz, 6.875 Msymbol/s, no inversion, 2.5 dB, 64 QAM, annex A, 36 MHz, lock flags 05, DS3-3, spare AB.
const QByteArray kDs3Block = QByteArray::fromHex("28b90000 db1a0000 00 19 02 00 00 05 02 ab");

class Ds3Panel : public orvik::test::PanelFixture<Ds3Probe>
{
protected:
    void SetUp() override
    {
        makePanel(&makeDs3Probe);
        g_TransMux_Timeout = 300;
        device.clearRequests();
    }
    void TearDown() override
    {
        GetDevMange()->Remove(device.ip(), kDs3TreeType);
        GetDevMange()->Remove(device.ip(), kDs3WireType);
    }

    FakeSelection selection{device.ip(), 9, kDs3TreeType};
};

QByteArray ds3ListReply(const QByteArray &request)
{
    QByteArray reply = request.left(4);
    reply.append(3, '\0');
    reply.append(char(0));
    reply.append("\x01\x01\x01", 3);
    return reply;
}

} // namespace

TEST_F(Ds3Panel, ActivationReadsTheQamBlockThenItsParametersAndTheOutputWhenOnlineUnderTreeType23)
{
    device.echoWith(kDs3Get, kDs3Block);
    device.onPrefix(QByteArray::fromHex("475809"), [](const QByteArray &request) {
        return std::vector<orvik::test::FakeDatagram>{ds3ListReply(request)};
    });
    GetDevMange()->Add(device.ip(), kDs3WireType); // the wire type is not what the list holds
    panel->SetActive(true);
    const std::vector<QByteArray> offline{kDs3Get, QByteArray::fromHex("4758010600"), QByteArray::fromHex("47580a00"),
                                          QByteArray::fromHex("4758010700")};
    EXPECT_EQ(device.requests(), offline);
    EXPECT_EQ(shown("edtFreq"), QStringLiteral("474"));
    EXPECT_EQ(shown("cbds3Protocol"), QStringLiteral("DS3-3"));

    GetDevMange()->Add(device.ip(), kDs3TreeType);
    device.clearRequests();
    panel->SetActive(true);
    const auto outputs = requestsStartingWith(QByteArray::fromHex("475809"));
    EXPECT_EQ(outputs, (std::vector<QByteArray>{QByteArray::fromHex("4758090100"), QByteArray::fromHex("4758090200")}));
    EXPECT_EQ(panel->tvOut1Program->topLevelItem(0)->child(0)->text(0).left(2), QStringLiteral("CH"));
    EXPECT_EQ(panel->tvInputProgram->topLevelItem(0)->childCount(), 2);
}

TEST_F(Ds3Panel, QamSetSendsTheReadBlockBackAndOnlyAfterARead)
{
    device.reply(kDs3Set, kDs3Set);
    panel->btnSetInputClick();
    EXPECT_TRUE(device.requests().empty());

    device.echoWith(kDs3Get, kDs3Block);
    panel->btnGetInput->click();
    device.clearRequests();
    panel->btnSetInput->click();
    ASSERT_EQ(requestsStartingWith(kDs3Set).size(), 1u);
    EXPECT_EQ(requestsStartingWith(kDs3Set)[0], kDs3Set + kDs3Block) << Hex(device.lastRequest());

    enter("edtRf", "3.5");
    enter("cbds3Protocol", "DS3-10");
    panel->btnSetInput->click();
    QByteArray edited = kDs3Block;
    edited[9] = 35;
    edited[14] = 9;
    EXPECT_EQ(device.lastRequest(), kDs3Set + edited);
}

TEST_F(Ds3Panel, OwnTimerPollsOnlyWhileOnlineUnderTreeType23AndLightsTheLamps)
{
    device.echoWith(kDs3Get, kDs3Block);
    GetDevMange()->Add(device.ip(), kDs3WireType);
    panel->Timer1Timer();
    QTest::qWait(100);
    EXPECT_TRUE(device.requests().empty());

    GetDevMange()->Add(device.ip(), kDs3TreeType);
    panel->Timer1Timer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !device.requests().empty() && !panel->pollBusy(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->tabMux->lockLamps[0]->brushColor() == panel->tabMux->lockLamps[2]->brushColor(); }, 2000));
    EXPECT_NE(panel->tabMux->lockLamps[1]->brushColor(), panel->tabMux->lockLamps[0]->brushColor());
    EXPECT_TRUE(requestsStartingWith(QByteArray::fromHex("475810")).empty()) << "no monitor request while hidden";
}

TEST_F(Ds3Panel, SelectMovesTheTwoRowTable)
{
    QByteArray table(256, '\0');
    device.reply(QByteArray::fromHex("4758010200"), QByteArray::fromHex("4758010200 0100 0001") + table);
    device.reply(QByteArray::fromHex("475802"), QByteArray::fromHex("475802"));
    device.onPrefix(QByteArray::fromHex("475809"), [](const QByteArray &request) {
        return std::vector<orvik::test::FakeDatagram>{ds3ListReply(request)};
    });
    EXPECT_TRUE(panel->tabMux->SetPrgOnOff(2, 5, true));
    table[128 + 5] = 1;
    EXPECT_EQ(requestsStartingWith(QByteArray::fromHex("475802")),
              std::vector<QByteArray>{QByteArray::fromHex("475802020002000001") + table});
    EXPECT_FALSE(panel->tabMux->SetPrgOnOff(3, 0, true)) << "the unit has two channels";
}
