#include "panels/d72/d72_ip_gateway_tx_panel.h"

#include "panels/base/dev_mange.h"
#include "panels/panel_fixture.h"
#include "support/job_cancel.h"
#include "support/shown_state.h"
#include "support/write_job_cancel.h"
#include "toolbox/widgets/ip_edit.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace orvik;
using namespace orvik::test;

namespace {

class D72Panel : public PanelFixture<TfmD72> {
protected:
    void SetUp() override { makePanel(&CreateTfmD72); }

    void answerEverything() { answerEverything(device, 0); }

    // Unit `second` 1 answers its own service address, outputs and enable flags (every other one on,
    // the first off where unit 0 has it on).
    static void answerEverything(FakeDevice &unit, int second)
    {
        unit.reply(PanelBytes({'G', 0x72, 0x0A}), PanelBytes({'G', 0x72, 0x0A, 5 + second, 0, 168, 192, 0, 255, 255, 255}));
        for (int n = 1; n <= 12; ++n)
            unit.reply(PanelBytes({'G', 0x72, 0x01, n}),
                       PanelBytes({'G', 0x72, 0x01, n, n, 1 + second, 1, 239, 0x88, 0x13}));
        QByteArray flags = PanelBytes({'G', 0x72, 0x0C});
        for (int n = 0; n < 12; ++n)
            flags.append(char((n + second) % 2 == 0 ? 1 : 0));
        unit.reply(PanelBytes({'G', 0x72, 0x0C}), flags);
        // The writes are echoed.
        for (const int command : {0x0B, 0x02, 0x0D})
            unit.echoWith(PanelBytes({'G', 0x72, command}), {});
    }
};

TEST_F(D72Panel, GetShowsOutputsAndEnableFlags)
{
    EXPECT_FALSE(panel->btnSet->isEnabled());
    answerEverything();
    panel->btnGet->click();
    EXPECT_TRUE(panel->btnSet->isEnabled());
    EXPECT_EQ(panel->pnlUnicastIp->GetIP(), 0xC0A80005u);
    EXPECT_EQ(panel->rows[2].ipEdit->GetIP(), 0xEF010103u);
    EXPECT_EQ(panel->rows[2].edtPort->text(), QStringLiteral("5000"));
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(panel->rows[std::size_t(i)].cbIpEnable->isChecked(), i % 2 == 0) << i;
        EXPECT_EQ(panel->rows[std::size_t(i)].edtPort->isEnabled(), i % 2 == 0) << i;
    }

    // A silent output keeps what its row shows.
    device.clearScript();
    answerEverything();
    device.silence(PanelBytes({'G', 0x72, 0x01, 4}));
    panel->rows[3].edtPort->setText(QStringLiteral("77"));
    panel->btnGet->click();
    EXPECT_EQ(panel->rows[3].edtPort->text(), QStringLiteral("77"));
}

// Get (also run when the panel is shown for an online unit) reads fourteen parts, each waiting up
// to a second: a job whose Cancel ends it. Nothing more is sent, the Cancel is told once, and none
// of the parts read before it is taken.
TEST_F(D72Panel, GetIsAJobWhoseCancelTakesNothing)
{
    const std::function<void()> presses[] = {
        [this] { panel->btnGet->click(); },
        [this] {
            panel->SetActive(false);
            GetDevMange()->Add(device.ip(), 0x72);
            panel->SetActive(true);
            panel->SetActive(false);
            GetDevMange()->Remove(device.ip(), 0x72);
        },
    };
    answerEverything();
    for (const auto &press : presses) {
        const QStringList shown = ShownState(panel.get());
        device.clearRequests();
        {
            const HeldSilence held(device, PanelBytes({'G', 0x72, 0x01, 4}));
            ExpectReadJobCancelled(device, press, {}, [&held] { return held.holding(); });
        }
        const std::vector<QByteArray> sent = device.requests();
        ASSERT_EQ(sent.size(), 5u);
        EXPECT_EQ(Hex(sent[0]), Hex(PanelBytes({'G', 0x72, 0x0A})));
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(Hex(sent[std::size_t(n)]), Hex(PanelBytes({'G', 0x72, 0x01, n})));
        EXPECT_EQ(ShownState(panel.get()), shown) << "nothing read before the Cancel is taken";
        EXPECT_FALSE(panel->btnSet->isEnabled());
    }
}

TEST_F(D72Panel, UncheckedOutputIsDisabledAndStillWrittenWithEnableByte0)
{
    answerEverything();
    panel->btnGet->click();
    for (auto &row : panel->rows)
        row.cbIpEnable->setChecked(true);
    panel->rows[4].cbIpEnable->setChecked(false);
    for (QWidget *w : std::initializer_list<QWidget *>{panel->rows[4].ipEdit, panel->rows[4].edtPort,
                                                      panel->rows[4].lblIp, panel->rows[4].lblPort})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(panel->rows[3].edtPort->isEnabled());

    device.clearScript();
    answerEverything();
    device.clearRequests();
    panel->btnSet->click();
    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 14u);
    EXPECT_EQ(Hex(sent[0]), Hex(PanelBytes({'G', 0x72, 0x0B, 5, 0, 168, 192, 0, 255, 255, 255})));
    EXPECT_EQ(Hex(sent[5]), Hex(PanelBytes({'G', 0x72, 0x02, 5, 5, 1, 1, 239, 0x88, 0x13, 0, 0})));
    EXPECT_EQ(Hex(sent[13]), Hex(PanelBytes({'G', 0x72, 0x0D, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1})));

    // A port past its field is refused before anything goes out.
    panel->rows[7].edtPort->setText(QStringLiteral("65536"));
    device.clearRequests();
    boxes.clear();
    panel->btnSet->click();
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);

    // Bound to another device, Set waits for its Get again.
    panel->SetDevice(device.ip(), device.port() + 1);
    EXPECT_FALSE(panel->btnSet->isEnabled());
}

// An output whose read failed shows zeros, not what the unit holds: Set writes nothing until every
// output was read from the bound unit.
TEST_F(D72Panel, SetAfterAGetThatMissedAnOutputWritesNothing)
{
    answerEverything();
    device.silence(PanelBytes({'G', 0x72, 0x01, 4}));
    panel->btnGet->click();
    ASSERT_TRUE(panel->btnSet->isEnabled());
    device.clearRequests();
    boxes.clear();
    panel->btnSet->click();
    EXPECT_EQ(device.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);

    device.clearScript();
    answerEverything();
    panel->btnGet->click();
    device.clearRequests();
    panel->btnSet->click();
    EXPECT_EQ(device.requestCount(), 14u);
}

// The enable flags are read apart (47 72 0C): after rebinding to a unit whose flag read fails, the
// Set sends nothing (neither the unit left behind's flags nor the start state, all on) and says so
// once; after a whole read of that unit its own flags go back.
TEST_F(D72Panel, EnableFlagsGoBackOnlyAsReadFromTheBoundUnit)
{
    answerEverything();
    panel->btnGet->click(); // unit A, read whole
    FakeDevice unitB;
    panel->SetDevice(unitB.ip(), unitB.port());
    const QByteArray flagRead = PanelBytes({'G', 0x72, 0x0C});
    const struct {
        const char *name;
        QByteArray reply; // empty: silent
    } reads[] = {{"silent", {}}, {"short", flagRead + QByteArray(11, '\x01')}};
    for (const auto &read : reads) {
        SCOPED_TRACE(read.name);
        unitB.clearScript();
        answerEverything(unitB, 1);
        if (read.reply.isEmpty())
            unitB.silence(flagRead);
        else
            unitB.reply(flagRead, read.reply);
        panel->btnGet->click();
        ASSERT_TRUE(panel->btnSet->isEnabled());
        unitB.clearRequests();
        device.clearRequests();
        boxes.clear();
        panel->btnSet->click();
        EXPECT_EQ(unitB.requestCount(), 0u);
        EXPECT_EQ(device.requestCount(), 0u);
        ExpectRefusedOnce(boxes, unitB, {QStringLiteral("IP Setting"), QStringLiteral("Not read: output enable flags.")});
    }

    unitB.clearScript();
    answerEverything(unitB, 1);
    panel->btnGet->click();
    unitB.clearRequests();
    panel->btnSet->click();
    const auto sent = unitB.requests();
    ASSERT_EQ(sent.size(), 14u);
    EXPECT_EQ(Hex(sent[13]), Hex(PanelBytes({'G', 0x72, 0x0D, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1})));
}

} // namespace
