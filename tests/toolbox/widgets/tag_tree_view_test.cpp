/*
 * Exercises the tag tree through its public calls, with a real shown window for the selection
 * part. One test builds a small tree through the different insertion calls, then checks sibling
 * order, depth-first walking, indexing and visibility against that one structure. The other clicks
 * a node and compares a shared log, written by both the changed signal and the derived tree's
 * Change, so that order and count are checked together.
 */
#include "toolbox/widgets/tag_tree_view.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

// A derived tree that records what reaches its own Change, and in which order.
class RecordingTree : public TTagTreeView
{
public:
    // Borrowed from the test. Change dereferences it unchecked, so it must be set before the
    // selection can change.
    QStringList *log = nullptr;

protected:
    void Change(TTagTreeNode *node) override { log->append(QStringLiteral("Change ") + (node ? node->GetText() : QString())); }
};

TEST(TTagTreeView, NodesAreMadeByTheTreeWithTagMinusOne)
{
    TTagTreeView tree;
    int data = 5;
    TTagTreeNode *root = tree.Items().Add(nullptr, QStringLiteral("root"));
    TTagTreeNode *b = tree.Items().AddChild(root, QStringLiteral("b"));
    TTagTreeNode *a = tree.Items().AddChildFirst(root, QStringLiteral("a"));
    TTagTreeNode *c = tree.Items().AddChildObject(root, QStringLiteral("c"), &data);
    // Insert places the new node before b under the same parent, giving a, ab, b, c. Add(root,
    // ...) below makes a sibling of root, not a child.
    TTagTreeNode *ab = tree.Items().Insert(b, QStringLiteral("ab"));
    TTagTreeNode *second = tree.Items().Add(root, QStringLiteral("second"));

    EXPECT_EQ(root->tag(), -1);
    EXPECT_EQ(c->tag(), -1);
    EXPECT_EQ(c->nodeData(), &data);
    EXPECT_EQ(b->nodeData(), nullptr);
    EXPECT_EQ(root->getFirstChild(), a);
    EXPECT_EQ(root->GetLastChild(), c);
    EXPECT_EQ(root->GetItem(1), ab);
    EXPECT_EQ(a->getNextSibling(), ab);
    EXPECT_EQ(root->GetNextChild(ab), b);
    EXPECT_EQ(root->GetPrevChild(ab), a);
    EXPECT_EQ(b->GetParent(), root);
    EXPECT_EQ(root->getNextSibling(), second);

    // Depth-first order over the whole tree: root a ab b c second.
    EXPECT_EQ(tree.Items().Count(), 6);
    EXPECT_EQ(tree.Items().GetFirstNode(), root);
    EXPECT_EQ(tree.Items().GetNodeFromIndex(4), c);
    // Six nodes have indexes 0 to 5, so 6 is the first one past the end and yields null.
    EXPECT_EQ(tree.Items().GetNodeFromIndex(6), nullptr);
    EXPECT_EQ(c->GetNext(), second);
    EXPECT_EQ(second->GetPrev(), c);
    EXPECT_EQ(a->GetPrev(), root);
    // Collapsed, root's children are not visible.
    root->setExpanded(false);
    EXPECT_EQ(root->GetNextVisible(), second);
    EXPECT_EQ(second->GetPrevVisible(), root);
    root->setExpanded(true);
    EXPECT_EQ(second->GetPrevVisible(), c);

    b->SetText(QStringLiteral("renamed"));
    EXPECT_EQ(b->GetText(), QStringLiteral("renamed"));
    EXPECT_EQ(b->text(0), QStringLiteral("renamed"));
}

TEST(TTagTreeView, SelectionChangeReachesSignalThenDerivedTreeOnce)
{
    QStringList log;
    RecordingTree tree;
    tree.log = &log;
    TTagTreeNode *first = tree.Items().Add(nullptr, QStringLiteral("first"));
    TTagTreeNode *second = tree.Items().Add(nullptr, QStringLiteral("second"));
    QObject::connect(&tree, &TTagTreeView::changed, &tree, [&](TTagTreeNode *node) {
        log.append(QStringLiteral("changed ") + node->GetText());
        // The selection must already be the new node when the signal fires.
        EXPECT_EQ(tree.GetSelected(), node);
    });
    tree.resize(200, 200);
    tree.show();
    // The click position comes from the item's laid-out rectangle, so the window has to be on
    // screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    tree.SetSelected(first);
    // Drops whatever selecting from code logged, leaving only the click's entries to compare.
    log.clear();

    // The operator clicks the second node.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(second).center());
    EXPECT_EQ(log, (QStringList{QStringLiteral("changed second"), QStringLiteral("Change second")}));
    EXPECT_EQ(tree.GetSelected(), second);

    // Clicking the node already selected changes nothing.
    log.clear();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(second).center());
    EXPECT_TRUE(log.isEmpty());
}

} // namespace
