// The 0x79 IP multiplexer's program buttons where the operator uses them: the panel selected in the
// main window, in its sheet's scroll area, each button clicked as the platform delivers the click.
// "< Cancel Program" and "Modify Program" act on the output tree the operator picked in last: neither
// the focus the click moved nor a tree the panel relists decides it.

#include "panels/core/d79_blocks.h"
#include "panels/d79/d79_ip_multiplexer_panel.h"
#include "panels/d79/d79_ip_mux_device.h"
#include "support/panel_in_main_window.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

namespace orvik {
namespace {

using test::IpMuxListBytes;
using test::IpMuxProgram;

class D79InMainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Channel 1 of output A: One and Two; channel 2 of output B: Zero and One.
        device.dev.reply(QByteArray::fromHex("4779080100"),
                         IpMuxListBytes(0x79, 0x08, 1, {IpMuxProgram(0, 1, "One"), IpMuxProgram(1, 1, "Two")}));
        device.dev.reply(QByteArray::fromHex("4779080200"),
                         IpMuxListBytes(0x79, 0x08, 2, {IpMuxProgram(0, 2, "Zero"), IpMuxProgram(1, 2, "One")}));
        panel = console.Select<TfmD79>(0x79, device.dev.ip(), device.dev.port());
        ASSERT_NE(panel, nullptr);
        console.Click(panel->btnRefreshCha);
        console.Click(panel->btnRefreshChb);
        ASSERT_EQ(outA()->childCount(), 2);
        ASSERT_EQ(outB()->childCount(), 2);
    }
    QTreeWidgetItem *outA() const { return ChNodeByNumber(panel->tvOut1Program, 1); }
    QTreeWidgetItem *outB() const { return ChNodeByNumber(panel->tvOut2Program, 2); }
    std::vector<QByteArray> sent(const char *hexPrefix) const
    {
        std::vector<QByteArray> found;
        for (const QByteArray &r : device.dev.requests())
            if (r.startsWith(QByteArray::fromHex(hexPrefix)))
                found.push_back(r);
        return found;
    }

    MessageBoxRecorder boxes;
    test::IpMuxDevice device{0x79};
    test::PanelInMainWindow console;
    TfmD79 *panel = nullptr;
};

TEST_F(D79InMainWindow, CancelAndModifyActOnTheOutputTreePickedLast)
{
    int edits = 0;
    panel->editProgram = [&](TPrgInfo &program) {
        program.setName("Renamed");
        ++edits;
        return true;
    };
    // The input tree picked after a program: Cancel sends nothing, Modify says what is missing.
    console.Pick(panel->tvOut1Program, outA()->child(0));
    console.Pick(panel->tvInputProgram, ChNodeByNumber(panel->tvInputProgram, 1));
    device.dev.clearRequests();
    boxes.clear();
    console.Click(panel->btnUnSelect);
    console.Click(panel->btnModifPrg);
    EXPECT_EQ(device.dev.requestCount(), 0u);
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Please Select Program Number"));

    // Output B picked, then output A's list read again: Modify edits output B's program.
    console.Pick(panel->tvOut2Program, outB()->child(1));
    console.Click(panel->btnRefreshCha);
    device.dev.clearRequests();
    console.Click(panel->btnModifPrg);
    EXPECT_EQ(edits, 1);
    ASSERT_EQ(sent("477907").size(), 1u);
    TPrgInfo expected = IpMuxProgram(1, 2, "Renamed");
    expected.channel = 2;
    EXPECT_EQ(sent("477907")[0].toHex(' '), panels::D79ProgramRecordDatagram(panels::kD79Profile, expected).toHex(' '));
    EXPECT_EQ(sent("4779080200").size(), 1u) << "output B's channel read again";

    // Output A picked: Cancel routes its program to no output (route byte 0), the channel is read
    // again and its neighbour is picked.
    device.dev.reply(QByteArray::fromHex("4779080101"),
                     IpMuxListBytes(0x79, 0x08, 1, {IpMuxProgram(0, 0, "One"), IpMuxProgram(1, 1, "Two")}));
    console.Pick(panel->tvOut1Program, outA()->child(0));
    device.dev.clearRequests();
    console.Click(panel->btnUnSelect);
    ASSERT_GE(sent("477905").size(), 1u);
    EXPECT_EQ(sent("477905")[0][9], 0);
    ASSERT_EQ(outA()->childCount(), 1);
    EXPECT_EQ(panel->tvOut1Program->currentItem(), outA()->child(0));
    EXPECT_EQ(PrgNodeData(outA()->child(0)), 1);
}

} // namespace
} // namespace orvik
