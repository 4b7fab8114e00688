/*
 * Drives a two-output program routing engine against a scripted fake device and checks both sides:
 * the datagrams the device received and what the three trees then show. The fixture fills the
 * input tree with one channel of three programs; each test scripts further replies, puts a node in
 * focus, clears the request log and calls the engine. Routing follows one path: read the whole
 * table, write it back changed, read the channel's output list again. The tests stop that path at
 * different steps by silence, a wrong echo or Cancel, and check that captions and selection stay
 * put.
 */
#include "pages/mux4_trees.h"

#include "support/exchange_failure_recorder.h"
#include "support/fake_device.h"
#include "support/job_cancel.h"
#include "support/write_job_cancel.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/transport/exchange_notes.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QTreeWidget>

#include <functional>

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

using pages::TwoOutMuxEngine;

// Takes ints so that callers can mix constants with computed values such as a list size, which a
// braced list of char would refuse as narrowing. Each value keeps its low byte only.
QByteArray treesBytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A compact list of one channel: the header, then per program {routing, name} with one video stream.
QByteArray treesList(int command, int channel, const std::vector<std::pair<int, QByteArray>> &programs)
{
    QByteArray out = treesBytes({0x47, 0x47, command, channel, 0, 0, 0, int(programs.size())});
    int n = 0;
    // Each program takes 18 fixed bytes plus its name, and the last fixed byte is the name's
    // length. The running number n starts at 1, so records differ even with equal routing. For
    // News, Sport and Film the list is 8 + 3 * 18 + 13 = 75 bytes.
    for (const auto &[routing, name] : programs) {
        ++n;
        out += treesBytes({0, 0, 0, routing, 0, 0x01, n, 0x00, n, 0x01, 0x00 + n, 0, 3, 2, 0x02, n, 0, int(name.size())});
        out += name;
    }
    return out;
}

// The reply is a 9-byte head followed by the table; the table write checked below has the same
// layout, 9 + 1024 bytes.
QByteArray treesSelectionReply(const QByteArray &table)
{
    return treesBytes({0x47, 0x47, 0x01, 0x06, 0x00, 3, 0, 0, 0}) + table;
}

// Holds one engine wired to three trees and a device, already loaded with channel 3. Tests add
// reply rules to the ones set here, for instance a longer prefix that names the channel.
class Mux4TreesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (auto [tree, root] : {std::pair{&input, "Input Program Information"}, std::pair{&outA, "Output A"},
                                  std::pair{&outB, "Output B"}})
            TwoOutMuxEngine::InitTree(tree, QString::fromLatin1(root));
        engine.Programs.setDevice(device.ip(), device.port());
        // The time-out is a callback, so a test can replace it midway. It is short here because
        // several tests let a read run out.
        engine.ListTimeoutMs = [] { return 300; };
        // Channel 3 has three programs; output lists follow the routing the test scripts.
        device.reply(treesBytes({0x47, 0x47, 0x03, 3}),
                     treesList(0x03, 3, {{0, "News"}, {0, "Sport"}, {0, "Film"}}));
        // The table starts with all 1024 bytes at zero, so a byte found set in a later write was
        // put there by the engine.
        device.reply(treesBytes({0x47, 0x47, 0x01, 0x06, 0x00}), treesSelectionReply(QByteArray(1024, '\0')));
        device.reply(treesBytes({0x47, 0x47, 0x02, 0x06}), treesBytes({0x47, 0x47, 0x02}));
        // The refresh reads the channel of the current node, so the node is selected first.
        input.setCurrentItem(ChNodeByNumber(&input, 3));
        engine.RefreshInput();
    }

    // Keeps the order of arrival, so a test can check one kind of request without regard to the
    // others sent around it.
    std::vector<QByteArray> requestsStarting(const QByteArray &prefix) const
    {
        std::vector<QByteArray> out;
        for (const QByteArray &r : device.requests())
            if (r.startsWith(prefix))
                out.push_back(r);
        return out;
    }

    FakeDevice device;
    QTreeWidget input, outA, outB;
    // Declared after the trees because it is built from their addresses; members are destroyed in
    // reverse order, so the engine goes before the trees it points to.
    TwoOutMuxEngine engine{&input, &outA, &outB};
};

TEST_F(Mux4TreesTest, RoutingWritesTheTableAndRefreshesBothOutputs)
{
    ASSERT_EQ(ChNodeByNumber(&input, 3)->childCount(), 3);
    // The device now reports Sport with routing 1, which is Output A. The trees must follow this
    // second reading.
    device.reply(treesBytes({0x47, 0x47, 0x08, 3}), treesList(0x08, 3, {{0, "News"}, {1, "Sport"}, {0, "Film"}}));
    input.setCurrentItem(PrgNodeAt(&input, 3, 1));
    device.clearRequests();
    engine.SelectToA();

    const auto writes = requestsStarting(treesBytes({0x47, 0x47, 0x02, 0x06}));
    ASSERT_EQ(writes.size(), 1u);
    ASSERT_EQ(writes[0].size(), 9 + 1024);
    EXPECT_EQ(writes[0].left(9), treesBytes({0x47, 0x47, 0x02, 0x06, 0x00, 3, 0, 0, 4}));
    // The table has 128 bytes per channel, eight channels in 1024 bytes. Channel 3 starts at 2 *
    // 128 = 256, so its second program is at 257. The count below shows that no other byte was set
    // to 1.
    EXPECT_EQ(writes[0].mid(9).indexOf(char(1)), 2 * 128 + 1); // channel 3, program index 1
    EXPECT_EQ(writes[0].mid(9).count(char(1)), 1);
    EXPECT_EQ(requestsStarting(treesBytes({0x47, 0x47, 0x08})), std::vector{treesBytes({0x47, 0x47, 0x08, 3, 1})});

    EXPECT_EQ(PrgNodeAt(&input, 3, 1)->text(0), QStringLiteral("Program 2 Sport-->A"));
    EXPECT_EQ(input.currentItem(), PrgNodeAt(&input, 3, 2)); // on to the next program
    ASSERT_EQ(ChNodeByNumber(&outA, 3)->childCount(), 1);
    // The node is the first child under Output A, yet its data is 1: it carries the program's
    // index in the channel, not its row in the output tree.
    EXPECT_EQ(PrgNodeData(ChNodeByNumber(&outA, 3)->child(0)), 1);
    EXPECT_EQ(ChNodeByNumber(&outB, 3)->childCount(), 0);
}

// A routing reads the table, writes it back and reads the channel's output list again, each waiting
// for its answer: a job with the progress form, whose Cancel sends nothing more, leaves the trees as
// they were and is told once, naming what the unit may hold.
TEST_F(Mux4TreesTest, RoutingIsAJobThatCancelEnds)
{
    // Long enough for the job to be still waiting when Cancel is pressed; with the fixture's 300
    // ms the read could time out first and be told as another failure.
    engine.ListTimeoutMs = [] { return 3000; };
    // Only the last step is silent, so the table has already been written when Cancel comes. That
    // is why the text told names a routing the unit may hold.
    device.silence(treesBytes({0x47, 0x47, 0x08, 3}));
    const QString before = PrgNodeAt(&input, 3, 1)->text(0);
    input.setCurrentItem(PrgNodeAt(&input, 3, 1));
    device.clearRequests();
    ExchangeFailureRecorder told;
    const JobCancelled cancel = PressAndCancelTheJob(device, [this] { engine.SelectToA(); });
    ASSERT_TRUE(cancel.formUp);
    // The wait has to run out: one more datagram within 300 ms would make it return true.
    EXPECT_FALSE(device.waitForRequests(cancel.sentAtCancel + 1, 300)) << "nothing more after the Cancel";
    EXPECT_EQ(requestsStarting(treesBytes({0x47, 0x47, 0x02, 0x06})).size(), 1u);
    EXPECT_EQ(requestsStarting(treesBytes({0x47, 0x47, 0x08})), std::vector{treesBytes({0x47, 0x47, 0x08, 3, 1})});
    EXPECT_EQ(PrgNodeAt(&input, 3, 1)->text(0), before);
    EXPECT_EQ(input.currentItem(), PrgNodeAt(&input, 3, 1));
    ASSERT_EQ(told.rows.size(), 1u);
    EXPECT_EQ(told.rows[0].kind, ExchangeFailureKind::Cancelled);
    EXPECT_EQ(told.rows[0].detail,
              QStringLiteral("cancelled; the unit may hold the routing of program 2 of CH3, its output list not read again"));
}

// Refresh Input, an output channel's refresh and Modify wait up to the typed time-out: device jobs
// whose progress form comes up, whose Cancel sends nothing more, is told once, and leaves the trees
// as they were.
TEST_F(Mux4TreesTest, ChannelReadsAndModifyAreJobsThatCancelEnds)
{
    // The prefix names no channel, so it answers the output list read of whichever channel is
    // asked.
    device.reply(treesBytes({0x47, 0x47, 0x08}), treesList(0x08, 3, {{1, "News"}}));
    engine.RefreshOutputA();
    ASSERT_EQ(ChNodeByNumber(&outA, 3)->childCount(), 1);
    engine.ListTimeoutMs = [] { return 3000; };
    // Takes the place of the operator's editing; returning true accepts the edit and lets the
    // record be sent.
    engine.EditProgram = [](TPrgInfo &record) {
        record.pmtPid = 0x1ABC;
        return true;
    };
    struct Case {
        const char *name;
        QByteArray silent; // the request the unit holds when Cancel is pressed
        QString told;
        std::function<void()> act;
    };
    // The two reads end with the plain read text, since they change nothing in the unit. Modify
    // has already sent its record when Cancel comes, so its text says what the unit may hold.
    const Case cases[] = {
        {"Refresh Input", treesBytes({0x47, 0x47, 0x03, 3}), ReadJobCancelText(),
         [&] {
             input.setCurrentItem(ChNodeByNumber(&input, 3));
             engine.RefreshInput();
         }},
        {"Refresh Output", treesBytes({0x47, 0x47, 0x08, 3}), ReadJobCancelText(),
         [&] {
             engine.SetActiveTree(&outA);
             outA.setCurrentItem(ChNodeByNumber(&outA, 3));
             engine.RefreshOutputChannel();
         }},
        {"Modify", treesBytes({0x47, 0x47, 0x07}), QStringLiteral("cancelled; the unit may hold the program record"),
         [&] {
             engine.SetActiveTree(&outA);
             outA.setCurrentItem(ChNodeByNumber(&outA, 3)->child(0));
             engine.ModifyProgram();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the rules of the fixture and of the case before, so that the held request is the
        // only one scripted.
        device.clearScript();
        device.clearRequests();
        const HeldAnswer held(device, c.silent, {});
        ExchangeFailureRecorder told;
        // The last argument delays Cancel until the device holds the request; without it the form
        // could be cancelled before anything was sent.
        const JobCancelled cancel = PressAndCancelTheJob(device, c.act, {}, [&] { return held.holding(); });
        ASSERT_TRUE(cancel.formUp);
        EXPECT_FALSE(device.waitForRequests(cancel.sentAtCancel + 1, 300)) << "nothing more after the Cancel";
        EXPECT_EQ(device.requestCount(), 1u);
        EXPECT_TRUE(device.lastRequest().startsWith(c.silent));
        ASSERT_EQ(told.rows.size(), 1u);
        EXPECT_EQ(told.rows[0].kind, ExchangeFailureKind::Cancelled);
        EXPECT_EQ(told.rows[0].detail, c.told);
        EXPECT_EQ(ChNodeByNumber(&input, 3)->childCount(), 3);
        // Besides showing that the tree was kept, this guards the Modify case, which selects the
        // first program under this node.
        ASSERT_EQ(ChNodeByNumber(&outA, 3)->childCount(), 1);
    }
}

// The write carries the whole table, so without a table read there is nothing to change and send.
// One request in all means no write, no output list read and no second try.
TEST_F(Mux4TreesTest, AFailedTableReadChangesNothing)
{
    device.silence(treesBytes({0x47, 0x47, 0x01, 0x06, 0x00}));
    const QString before = PrgNodeAt(&input, 3, 0)->text(0);
    input.setCurrentItem(PrgNodeAt(&input, 3, 0));
    device.clearRequests();
    engine.SelectToB();
    EXPECT_EQ(device.requests(), std::vector{treesBytes({0x47, 0x47, 0x01, 0x06, 0x00})});
    EXPECT_EQ(PrgNodeAt(&input, 3, 0)->text(0), before);
    EXPECT_EQ(input.currentItem(), PrgNodeAt(&input, 3, 0));
}

TEST_F(Mux4TreesTest, CancellingTheLastProgramSelectsTheOneBefore)
{
    device.reply(treesBytes({0x47, 0x47, 0x08}), treesList(0x08, 3, {{2, "News"}, {2, "Sport"}, {2, "Film"}}));
    engine.RefreshOutputB();
    ASSERT_EQ(ChNodeByNumber(&outB, 3)->childCount(), 3);
    const int outputReads = int(requestsStarting(treesBytes({0x47, 0x47, 0x08})).size());
    // One read per channel, matching the eight 128-byte rows of the table.
    EXPECT_EQ(outputReads, 8);

    // After the cancel the device reports Film with routing 0, so it leaves Output B while News
    // and Sport stay.
    device.reply(treesBytes({0x47, 0x47, 0x08, 3}), treesList(0x08, 3, {{2, "News"}, {2, "Sport"}, {0, "Film"}}));
    outB.setCurrentItem(ChNodeByNumber(&outB, 3)->child(2));
    device.clearRequests();
    engine.Unselect();
    const auto writes = requestsStarting(treesBytes({0x47, 0x47, 0x02, 0x06}));
    ASSERT_EQ(writes.size(), 1u);
    // The entry of a program taken off an output is 0, so every byte of the table written is zero.
    EXPECT_EQ(writes[0].mid(9).count(char(0)), 1024);
    ASSERT_EQ(ChNodeByNumber(&outB, 3)->childCount(), 2);
    // The removed row was the last, index 2, so the selection falls back to index 1.
    EXPECT_EQ(outB.currentItem(), ChNodeByNumber(&outB, 3)->child(1));
    EXPECT_EQ(PrgNodeAt(&input, 3, 2)->text(0), QStringLiteral("Program 3 Film"));

    // Without an output tree in use Unselect does nothing.
    engine.SetActiveTree(&input);
    device.clearRequests();
    engine.Unselect();
    EXPECT_EQ(device.requestCount(), 0u);
}

// A table write the unit does not echo (another command's reply) routes nothing: the caption stays,
// no output list is read and the selection stays on the program.
TEST_F(Mux4TreesTest, ARoutingTheUnitDidNotEchoChangesNothing)
{
    device.reply(treesBytes({0x47, 0x47, 0x02, 0x06}), treesBytes({0x47, 0x47, 0x03}));
    ExchangeNotes notes;
    const QString before = PrgNodeAt(&input, 3, 1)->text(0);
    input.setCurrentItem(PrgNodeAt(&input, 3, 1));
    device.clearRequests();
    engine.SelectToA();
    // The write went out once and was not repeated after the wrong answer.
    EXPECT_EQ(requestsStarting(treesBytes({0x47, 0x47, 0x02, 0x06})).size(), 1u);
    EXPECT_TRUE(requestsStarting(treesBytes({0x47, 0x47, 0x08})).empty());
    EXPECT_EQ(PrgNodeAt(&input, 3, 1)->text(0), before);
    EXPECT_EQ(input.currentItem(), PrgNodeAt(&input, 3, 1));
    EXPECT_EQ(notes.failures, std::vector{ExchangeFailureKind::NotEchoed});
}

// Covers Modify in three states: no program selected, a record echoed late, and a record never
// echoed. The channel is read again only after an echo.
TEST_F(Mux4TreesTest, ModifySendsTheEditedRecordAndReadsTheChannelAgain)
{
    ExchangeNotes notes;
    MessageBoxRecorder boxes;
    engine.SetActiveTree(&input);
    engine.ModifyProgram();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Please Select Program Number"));

    device.reply(treesBytes({0x47, 0x47, 0x08}), treesList(0x08, 3, {{1, "News"}}));
    engine.RefreshOutputA();
    outA.setCurrentItem(ChNodeByNumber(&outA, 3)->child(0));
    engine.EditProgram = [](TPrgInfo &record) {
        record.pmtPid = 0x1ABC;
        return true;
    };
    // The unit echoes the record a while after it came: that is no failure.
    device.replyLate(treesBytes({0x47, 0x47, 0x07}), treesBytes({0x47, 0x47, 0x07}), 20);
    device.clearRequests();
    engine.ModifyProgram();
    ASSERT_TRUE(device.waitForRequests(2));
    const auto requests = device.requests();
    EXPECT_TRUE(requests[0].startsWith(treesBytes({0x47, 0x47, 0x07, 3})));
    EXPECT_EQ(quint8(requests[0][7]), 1); // index 0 + 1
    EXPECT_EQ(requests[1], treesBytes({0x47, 0x47, 0x08, 3, 0}));
    // The one box is the request for a program number from the start of the test; the successful
    // Modify adds none.
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(notes.failures.empty());

    // A record the unit does not echo is told once and the channel is not read as if it had been.
    device.silence(treesBytes({0x47, 0x47, 0x07}));
    // The channel has been read again since, so the node is looked up afresh instead of being kept
    // from before.
    outA.setCurrentItem(ChNodeByNumber(&outA, 3)->child(0));
    device.clearRequests();
    notes.clear();
    engine.ModifyProgram();
    EXPECT_EQ(device.requestCount(), 1u);
    // Silence is told as NoReply, apart from the NotEchoed that a wrong answer gives.
    EXPECT_EQ(notes.failures, std::vector{ExchangeFailureKind::NoReply});
}

} // namespace
} // namespace orvik::test
