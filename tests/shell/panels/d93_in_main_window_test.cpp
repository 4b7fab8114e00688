// The 0x93 tuner multiplexer's program buttons where the operator uses them: the panel selected in
// the main window, in its sheet's scroll area, each button clicked as the platform delivers the
// click. "< Cancel Program" and "Modify Program" act on the output tree the operator picked in last:
// neither the focus the click moved nor the trees the panel itself relists decide it.

#include "panels/d93/d93_tuner_mux_device.h"
#include "panels/d93/d93_tuner_mux_model.h"
#include "panels/d93/d93_tuner_mux_panel.h"
#include "support/panel_in_main_window.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

namespace orvik {
namespace {

using test::D93TestProgram;

class D93InMainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Channel 2: program 0 routed to A, 1 to none, 2 to B.
        device.setPrograms(2, {D93TestProgram(2, 0, 1), D93TestProgram(2, 1, 0), D93TestProgram(2, 2, 2)});
        panel = console.Select<TfmD93>(0x93, device.dev.ip(), device.dev.port());
        ASSERT_NE(panel, nullptr);
        console.Click(panel->btnRefreshCha);
        console.Click(panel->btnRefreshChb);
        ASSERT_NE(PrgNodeAt(panel->tvOut1Program, 2, 0), nullptr);
        ASSERT_NE(PrgNodeAt(panel->tvOut2Program, 2, 0), nullptr);
    }
    std::vector<QByteArray> sent(const char *hexPrefix) const
    {
        std::vector<QByteArray> found;
        for (const QByteArray &r : device.dev.requests())
            if (r.startsWith(QByteArray::fromHex(hexPrefix)))
                found.push_back(r);
        return found;
    }

    MessageBoxRecorder boxes;
    test::D93TunerMuxDevice device;
    test::PanelInMainWindow console;
    TfmD93 *panel = nullptr;
};

TEST_F(D93InMainWindow, CancelActsOnTheOutputTreePickedLastAlsoAfterTheTreesWereRelisted)
{
    // The input tree picked after the program: no program is cancelled.
    console.Pick(panel->tvOut2Program, PrgNodeAt(panel->tvOut2Program, 2, 0));
    console.Pick(panel->tvInputProgram, ChNodeByNumber(panel->tvInputProgram, 2));
    device.dev.clearRequests();
    console.Click(panel->btnUnSelect);
    EXPECT_TRUE(sent("479306").empty());

    // Output A picked: its program is cancelled, then both outputs are relisted with their picks kept.
    console.Pick(panel->tvOut2Program, PrgNodeAt(panel->tvOut2Program, 2, 0));
    console.Pick(panel->tvOut1Program, PrgNodeAt(panel->tvOut1Program, 2, 0));
    device.dev.clearRequests();
    console.Click(panel->btnUnSelect);
    ASSERT_EQ(sent("479306").size(), 1u);
    EXPECT_EQ(sent("479306")[0], QByteArray::fromHex("479306020101"));
    EXPECT_EQ(device.dev.requests().front(), QByteArray::fromHex("479306020101"));
    EXPECT_EQ(sent("479308").size(), 8u); // every input
    EXPECT_EQ(sent("479309").size(), 16u); // every channel of both outputs
    EXPECT_EQ(panel->tvOut1Program->currentItem(), PrgNodeAt(panel->tvOut1Program, 2, 0));
    EXPECT_EQ(panel->tvOut2Program->currentItem(), PrgNodeAt(panel->tvOut2Program, 2, 0));

    // Cancel again with no other pick: output A still, though output B was relisted after it.
    device.dev.clearRequests();
    console.Click(panel->btnUnSelect);
    ASSERT_EQ(sent("479306").size(), 1u);
    EXPECT_EQ(sent("479306")[0], QByteArray::fromHex("479306020101"));
}

TEST_F(D93InMainWindow, RefreshOutputReadsTheChannelPickedInTheOutputTreePickedLast)
{
    console.Pick(panel->tvOut1Program, ChNodeByNumber(panel->tvOut1Program, 2));
    device.dev.clearRequests();
    console.Click(panel->btnRefreshOutput);
    EXPECT_EQ(device.dev.requests(), std::vector<QByteArray>{QByteArray::fromHex("4793090201")});
    EXPECT_EQ(ChNodeByNumber(panel->tvOut1Program, 2)->childCount(), 1);
    // A program node is no channel, and the input tree no output: nothing is read.
    for (auto [tree, node] : {std::pair{panel->tvOut1Program, PrgNodeAt(panel->tvOut1Program, 2, 0)},
                              std::pair{panel->tvInputProgram, ChNodeByNumber(panel->tvInputProgram, 2)}}) {
        console.Pick(tree, node);
        device.dev.clearRequests();
        console.Click(panel->btnRefreshOutput);
        EXPECT_EQ(device.dev.requestCount(), 0u) << tree->objectName().toStdString();
    }
}

TEST_F(D93InMainWindow, ModifyActsOnTheOutputTreePickedLast)
{
    int edits = 0;
    panel->mul().editProgram = [&](TPrgInfo &program) {
        program.setName("Renamed");
        ++edits;
        return true;
    };
    // Nothing picked yet, then the input tree: Modify says what is missing.
    boxes.clear();
    console.Click(panel->btnModifPrg);
    console.Pick(panel->tvInputProgram, ChNodeByNumber(panel->tvInputProgram, 2));
    console.Click(panel->btnModifPrg);
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(boxes.count(), 2);

    // Output B picked: its program record goes out.
    console.Pick(panel->tvOut2Program, PrgNodeAt(panel->tvOut2Program, 2, 0));
    device.dev.clearRequests();
    console.Click(panel->btnModifPrg);
    EXPECT_EQ(edits, 1);
    ASSERT_EQ(sent("479307").size(), 1u);
    EXPECT_EQ(sent("479307")[0].left(5), QByteArray::fromHex("4793070202"));
}

} // namespace
} // namespace orvik
