/*
 * Checks how nodes of a channel tree are classified, numbered and selected again after a rebuild,
 * and how records attached to list rows are freed. The fixture can build its tree with or without
 * the second program, which lets a test save a selection, replace every item and see what the
 * saved path still finds. The record test uses a plain list of its own.
 */
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/dialogs/list_item_records.h"

#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

namespace orvik {
namespace {

// Title node, channels 1 and 2, programs with their list index as data, one information row.
class ChannelTree : public ::testing::Test {
protected:
    void SetUp() override { build(true); }

    // Clearing deletes the items, so the pointers are valid only for the latest build; `prg2` and
    // `info` may be used only after build(true).
    void build(bool withSecondProgram)
    {
        tree.clear();
        title = new QTreeWidgetItem(&tree, {QStringLiteral("Inputs")});
        ch1 = new QTreeWidgetItem(title, {QStringLiteral("Channel 1")});
        ch2 = new QTreeWidgetItem(title, {QStringLiteral("Channel 2")});
        prg = new QTreeWidgetItem(ch2, {QStringLiteral("Program A")});
        // The data values 7 and 9 differ from the positions 0 and 1, so that a mix-up of
        // PrgNodeData and PrgNodeIndex shows.
        SetNodeData(prg, 7);
        if (withSecondProgram) {
            prg2 = new QTreeWidgetItem(ch2, {QStringLiteral("Program B")});
            SetNodeData(prg2, 9);
            info = new QTreeWidgetItem(prg2, {QStringLiteral("PMT PID 0x100")});
        }
    }

    QTreeWidget tree;
    QTreeWidgetItem *title = nullptr;
    QTreeWidgetItem *ch1 = nullptr;
    QTreeWidgetItem *ch2 = nullptr;
    QTreeWidgetItem *prg = nullptr;
    QTreeWidgetItem *prg2 = nullptr;
    QTreeWidgetItem *info = nullptr;
};

TEST_F(ChannelTree, ClassifiesAndNumbersNodes)
{
    EXPECT_TRUE(IsPrgNode(prg2));
    EXPECT_FALSE(IsChNode(prg2));
    EXPECT_TRUE(IsChNode(ch2));
    EXPECT_FALSE(IsPrgNode(ch2));
    EXPECT_FALSE(IsChNode(nullptr));
    EXPECT_FALSE(IsPrgNode(nullptr));

    EXPECT_EQ(ChNodeNumber(ch2), 2);
    EXPECT_EQ(ChNodeNumber(prg), -1);
    // ChNodeNumber takes the channel node itself and gives -1 for a program, while this one climbs
    // from any depth: from the PMT row over Program B to Channel 2. Without a channel above, the
    // answer is 0.
    EXPECT_EQ(ChNumberOfNode(info), 2);
    EXPECT_EQ(ChNumberOfNode(title), 0);
    EXPECT_EQ(ChNumberOfNode(nullptr), 0);
    EXPECT_EQ(ChNodeOf(info), ch2);
    EXPECT_EQ(ChNodeOf(ch1), ch1);
    EXPECT_EQ(ChNodeOf(title), nullptr);

    EXPECT_EQ(PrgNodeData(prg2), 9);
    EXPECT_EQ(PrgNodeData(ch2), -1);
    EXPECT_EQ(PrgNodeIndex(prg2), 1);
    EXPECT_EQ(PrgNodeIndex(info), -1);

    EXPECT_EQ(ChNodeByNumber(&tree, 0), nullptr);
    // Channels count from 1 and the tree has two, so 0 and 3 are the nearest numbers outside.
    EXPECT_EQ(ChNodeByNumber(&tree, 3), nullptr);
    EXPECT_EQ(ChNodeByNumber(&tree, 1), ch1);
    EXPECT_EQ(PrgNodeAt(&tree, 2, 1), prg2);
    // Programs count from 0 within their channel: 1 is Program B and 2 is past the end.
    EXPECT_EQ(PrgNodeAt(&tree, 2, 2), nullptr);
    EXPECT_EQ(PrgNodeAt(&tree, 1, 0), nullptr);
    QTreeWidget empty;
    EXPECT_EQ(ChNodeByNumber(&empty, 1), nullptr);

    // The typical handler: act only on a program node, channel from its parent.
    EXPECT_EQ(ChNodeNumber(prg2->parent()), 2);
}

TEST_F(ChannelTree, SelectionPathSurvivesARebuild)
{
    TTreeSelPath path;
    tree.setCurrentItem(prg2);
    SaveTreeSelPath(path, &tree);
    // One step for each level: the title, Channel 2 and Program B.
    EXPECT_EQ(path.depth, 3);

    build(true);
    RestoreTreeSelPath(path);
    // `prg2` is the new item here; the one that was selected went with the old tree, so the path
    // cannot rest on item pointers.
    EXPECT_EQ(tree.currentItem(), prg2);

    // The program is gone: its channel stays selected.
    build(false);
    RestoreTreeSelPath(path);
    EXPECT_EQ(tree.currentItem(), ch2);

    // Without a selected node the path keeps what it held; after clearing nothing is restored.
    tree.setCurrentItem(nullptr);
    SaveTreeSelPath(path, &tree);
    EXPECT_EQ(path.depth, 3);
    ClearTreeSelPath(path);
    RestoreTreeSelPath(path);
    EXPECT_EQ(tree.currentItem(), nullptr);
}

struct Row {
    int id = 0;
    QString name;
};

TEST(ListItemRecords, RowsOwnTheirRecords)
{
    QTreeWidget list;
    auto *a = new QTreeWidgetItem(&list, {QStringLiteral("a")});
    auto *b = new QTreeWidgetItem(&list, {QStringLiteral("b")});
    new QTreeWidgetItem(&list, {QStringLiteral("no record")});
    SetListItemRecord(a, Row{1, QStringLiteral("one")});
    SetListItemRecord(b, Row{2, QStringLiteral("two")});
    // An assertion that ends the test, because the next line reads through the optional and an
    // empty one must not be dereferenced.
    ASSERT_TRUE(ListItemRecord<Row>(b).has_value());
    EXPECT_EQ(ListItemRecord<Row>(b)->name, QStringLiteral("two"));

    DeleteListItemAndData(a);
    EXPECT_EQ(list.topLevelItemCount(), 2);

    FreeListItemsData(&list);
    // With `a` gone, row 0 is `b`, which had a record. The freeing takes the records and keeps the
    // rows, and it also passes over the row that never had one.
    EXPECT_FALSE(HasListItemRecord(list.topLevelItem(0)));
    EXPECT_EQ(list.topLevelItemCount(), 2);

    // Gives one row a record again, so that the clearing meets a row with a record and one
    // without.
    SetListItemRecord(list.topLevelItem(0), Row{3, {}});
    ClearListItemsAndData(&list);
    EXPECT_EQ(list.topLevelItemCount(), 0);
}

} // namespace
} // namespace orvik
