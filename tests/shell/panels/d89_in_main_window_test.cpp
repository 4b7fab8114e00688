// The 0x89 remultiplexer's program buttons where the operator uses them: the panel selected in the
// main window, in its sheet's scroll area, each button clicked as the platform delivers the click.
// "<-" and "Modify Program" act on a program of the output tree the operator picked in last,
// whatever the click did to the focus.

#include "editors/programs/program_tree.h"
#include "panels/core/d89_programs.h"
#include "panels/d89/d89_isdbt_remux_panel.h"
#include "panels/d89/d89_mux_page.h"
#include "panels/panel_fixture.h"
#include "support/panel_in_main_window.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

namespace orvik {
namespace {

using test::FakeDatagram;
using test::Hex;
using test::PanelBytes;
using panels::ReadD89PrgTlv;
using panels::TD89PrgRecord;
using panels::WriteD89PrgTlv;

QByteArray D89Req(std::initializer_list<int> tail)
{
    return PanelBytes({0x47, 0x89}) + PanelBytes(tail);
}

class D89InMainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every read the selection makes is echoed (a unit that answers), the program lists as below.
        device.onPrefix(QByteArray("\x47\x89", 2), [](const QByteArray &request) {
            return std::vector<FakeDatagram>{{request}};
        });
        device.reply(D89Req({0x04}), D89Req({0x04})); // the input channels are empty
        // Every output channel is empty but output 2, layer C, channel 12, which carries "Out".
        device.onPrefix(D89Req({0x05}), [](const QByteArray &request) {
            return std::vector<FakeDatagram>{{request.left(7) + char(0)}};
        });
        device.onPrefix(D89Req({0x05, 0x02, 0x0B, 0x01}), [](const QByteArray &request) {
            TD89PrgRecord program;
            program.serviceType = 1;
            program.serviceName = "Out";
            program.pmtPid = 0x100;
            return std::vector<FakeDatagram>{{request.left(7) + char(1) + *WriteD89PrgTlv(program)}};
        });
        for (int command : {0x06, 0x07, 0x08})
            device.reply(D89Req({command}), D89Req({command}));
        panel = console.Select<TfmD89>(0x89, device.ip(), device.port());
        ASSERT_NE(panel, nullptr);
    }
    TfmD89Mul &mul() const { return *panel->fmD89Mul1; }
    QTreeWidgetItem *outProgram() const
    {
        QTreeWidgetItem *root = mul().tvOut2Program->topLevelItem(0);
        QTreeWidgetItem *channel = root ? root->child(2)->child(11) : nullptr;
        return channel && channel->childCount() > 0 ? channel->child(0) : nullptr;
    }
    std::vector<QByteArray> sent(const QByteArray &prefix) const
    {
        std::vector<QByteArray> found;
        for (const QByteArray &r : device.requests())
            if (r.startsWith(prefix))
                found.push_back(r);
        return found;
    }

    MessageBoxRecorder boxes;
    test::FakeDevice device;
    test::PanelInMainWindow console;
    TfmD89 *panel = nullptr;
};

TEST_F(D89InMainWindow, RemoveAndModifyActOnAProgramOfTheOutputTreePickedLast)
{
    console.Click(mul().btnRefreshOut);
    ASSERT_NE(outProgram(), nullptr);
    mul().setEditRecord([](QByteArray &record) {
        record.replace(109, 4, QByteArray("Ren", 3) + '\0');
        return true;
    });

    // The input tree picked after the program: nothing is sent, Modify says what is missing.
    console.Pick(mul().tvOut2Program, outProgram());
    console.Pick(mul().tvInputProgram, mul().tvInputProgram->topLevelItem(0)->child(0));
    device.clearRequests();
    boxes.clear();
    console.Click(mul().btnUnSelect);
    EXPECT_EQ(device.requestCount(), 0u);
    console.Click(mul().btnModifPrg);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Please Select Program Number"));
    EXPECT_EQ(device.requestCount(), 0u);

    // Modify: the program by its place (output 2, layer C, channel 12, first), the outputs read again.
    console.Pick(mul().tvOut2Program, outProgram());
    device.clearRequests();
    console.Click(mul().btnModifPrg);
    const auto modified = sent(D89Req({0x06}));
    ASSERT_EQ(modified.size(), 1u);
    TD89PrgRecord record;
    EXPECT_TRUE(ReadD89PrgTlv(QByteArrayView(modified[0]).sliced(7), record));
    EXPECT_EQ(Hex(modified[0].left(7)), Hex(D89Req({0x06, 0x02, 0x0B, 0x01, 0x00})));
    EXPECT_EQ(record.serviceName, QByteArray("Ren"));
    EXPECT_EQ(record.pmtPid, 0x100);
    EXPECT_EQ(sent(D89Req({0x05})).size(), 72u) << "the outputs are read again";

    // "<-": the same place; the input channel of the program selected and read again.
    console.Pick(mul().tvOut2Program, outProgram());
    device.clearRequests();
    console.Click(mul().btnUnSelect);
    const auto requests = device.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(Hex(requests[0]), Hex(D89Req({0x08, 0x02, 0x0B, 0x01, 0x00})));
    EXPECT_EQ(mul().tvInputProgram->currentItem(), mul().tvInputProgram->topLevelItem(0)->child(11));
    EXPECT_EQ(sent(D89Req({0x04, 0x0B})).size(), 1u);
}

} // namespace
} // namespace orvik
