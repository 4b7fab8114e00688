/*
 * Drives the TD93Mul model without its panel: three plain tree widgets serve as the input, output
 * A and output B trees, and a fake device answers from scripted program lists. The tests select
 * tree nodes where an action needs one, call the model, then check the bytes the device received,
 * the tree rows and the model's own lists. The trees show no programs until a refresh has read
 * them, so a program node can be looked up only after one. Silenced commands show what a refresh
 * keeps when no answer comes.
 */
#include "panels/d93/d93_tuner_mux_model.h"

#include "editors/programs/program_tree.h"
#include "panels/d93/d93_tuner_mux_device.h"
#include "panels/panel_fixture.h"
#include "toolbox/dialogs/channel_tree_helpers.h"

#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::test;

namespace {

class D93ModelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        model.GetIp = [this] { return device.dev.ip(); };
        model.GetPort = [this] { return int(device.dev.port()); };
        model.BuildTrees();
        panels::g_d93MuxTimeout = 200;
        // Routing 1, 0 and 2: the input lists three programs, while output A gets only the first
        // and output B only the third.
        device.setPrograms(2, {D93TestProgram(2, 0, 1), D93TestProgram(2, 1, 0), D93TestProgram(2, 2, 2)});
    }
    // The time-out is a global, so the short test value would otherwise carry over into later
    // tests.
    void TearDown() override { panels::g_d93MuxTimeout = 20000; }

    std::vector<QByteArray> sent(const char *hexPrefix) const
    {
        std::vector<QByteArray> found;
        for (const QByteArray &r : device.dev.requests())
            if (r.startsWith(QByteArray::fromHex(hexPrefix)))
                found.push_back(r);
        return found;
    }

    // Declared first and so destroyed last: the model's callbacks read the device, and the model
    // holds pointers to the trees.
    D93TunerMuxDevice device;
    MessageBoxRecorder boxes;
    QTreeWidget input, outA, outB;
    TD93Mul model{&input, &outA, &outB};
};

} // namespace

TEST_F(D93ModelTest, RefreshInputReadsTheChannelAboveTheSelectionAndASilentChannelKeepsItsPrograms)
{
    input.setCurrentItem(ChNodeByNumber(&input, 2));
    model.RefreshInput(true);
    ASSERT_EQ(ChNodeByNumber(&input, 2)->childCount(), 3);
    EXPECT_EQ(ChNodeByNumber(&input, 2)->text(0), ChannelCaption(2, 3));
    EXPECT_TRUE(ChNodeByNumber(&input, 2)->child(0)->text(0).endsWith(QStringLiteral("-->A")));

    // From a program node the walk goes up to its channel; 0x08 without the parse flag.
    device.dev.clearRequests();
    input.setCurrentItem(PrgNodeAt(&input, 2, 1));
    model.RefreshInput(false);
    EXPECT_EQ(device.dev.requests(), std::vector<QByteArray>{QByteArray::fromHex("47930802")});

    // The root is no channel: nothing is sent.
    device.dev.clearRequests();
    input.setCurrentItem(input.topLevelItem(0));
    model.RefreshInput(true);
    EXPECT_EQ(device.dev.requestCount(), 0u);

    // A channel that does not answer keeps the programs it showed, and its list.
    device.silence(0x03);
    // The parsing refresh asks with 0x03, the command just silenced; 0x08 would still be answered.
    input.setCurrentItem(PrgNodeAt(&input, 2, 0));
    model.RefreshInput(true);
    EXPECT_EQ(ChNodeByNumber(&input, 2)->childCount(), 3);
    EXPECT_EQ(ChNodeByNumber(&input, 2)->text(0), ChannelCaption(2, 3));
    EXPECT_EQ(model.list(2).count, 3u);
}

TEST_F(D93ModelTest, AnOutputRefreshKeepsTheProgramsOfAChannelThatDoesNotAnswer)
{
    model.RefreshOutputB();
    ASSERT_EQ(ChNodeByNumber(&outB, 2)->childCount(), 1);

    // Channel 2 silent, channel 1 routes a program to B now: only channel 1 changes.
    device.setPrograms(1, {D93TestProgram(1, 0, 2)});
    // The second argument is the channel byte after the command, so the other channels still
    // answer.
    device.silence(0x09, 2);
    model.RefreshOutputB();
    EXPECT_EQ(ChNodeByNumber(&outB, 1)->childCount(), 1);
    EXPECT_EQ(ChNodeByNumber(&outB, 2)->childCount(), 1);
    EXPECT_EQ(ChNodeByNumber(&outB, 2)->text(0), ChannelCaption(2, 1));
    EXPECT_EQ(model.list(TD93Mul::OutputListNumber(2, 2)).count, 1u);
}

TEST_F(D93ModelTest, SelectNeedsAProgramAndMovesToTheNextOneWhenThereIsOne)
{
    model.RefreshAllInputs();
    EXPECT_EQ(sent("479308").size(), 8u);
    device.dev.clearRequests();

    input.setCurrentItem(ChNodeByNumber(&input, 2));
    model.SelectToA();
    EXPECT_EQ(device.dev.requestCount(), 0u);

    input.setCurrentItem(PrgNodeAt(&input, 2, 1));
    model.SelectToB();
    // The bytes after 05 are channel, program counted from 1, and output: child 1 of channel 2
    // sent to B gives 02 02 02.
    EXPECT_EQ(device.dev.requests(), std::vector<QByteArray>{QByteArray::fromHex("479305020202")});
    EXPECT_EQ(input.currentItem(), PrgNodeAt(&input, 2, 2));
    model.SelectToA();
    EXPECT_EQ(device.dev.lastRequest(), QByteArray::fromHex("479305020301"));
    // Child 2 is the last program, so the selection has nowhere to go and stays.
    EXPECT_EQ(input.currentItem(), PrgNodeAt(&input, 2, 2));
}

TEST_F(D93ModelTest, UnselectAndModifyActOnlyOnTheOutputTreeTheyAreGiven)
{
    model.RefreshOutputB();
    ASSERT_EQ(ChNodeByNumber(&outB, 2)->childCount(), 1);
    EXPECT_EQ(model.list(18).count, 1u);
    device.dev.clearRequests();

    input.setCurrentItem(PrgNodeAt(&input, 2, 0));
    outB.setCurrentItem(PrgNodeAt(&outB, 2, 0));
    model.Unselect(&input);
    model.ModifyProgram(&input, nullptr);
    EXPECT_EQ(device.dev.requestCount(), 0u);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Please Select Program Number"));

    // Output list 18 holds channel 2 of output B: the program is the first of that list.
    model.Unselect(&outB);
    // The program byte counts within the output's list: this is the input's third program, yet 01
    // is sent, not 03.
    EXPECT_EQ(device.dev.lastRequest(), QByteArray::fromHex("479306020102"));

    int edits = 0;
    model.editProgram = [&](TPrgInfo &program) {
        ++edits;
        program.programNumber = 0x4242;
        return true;
    };
    device.dev.clearRequests();
    outB.setCurrentItem(PrgNodeAt(&outB, 2, 0));
    model.ModifyProgram(&outB, nullptr);
    EXPECT_EQ(edits, 1);
    // Two requests are due: the 0x07 write, then the 0x09 read of the same channel and output.
    ASSERT_TRUE(device.dev.waitForRequests(2));
    const std::vector<QByteArray> requests = device.dev.requests();
    EXPECT_EQ(requests[0].left(5).toHex(), QByteArray("4793070202"));
    EXPECT_EQ(requests[0][8], char(1));
    EXPECT_EQ(requests[1], QByteArray::fromHex("4793090202"));
    // The fake does not store the write, so the second read returns the scripted program again.
    EXPECT_EQ(ChNodeByNumber(&outB, 2)->childCount(), 1);
}
