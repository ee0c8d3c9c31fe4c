/*
 * Checks node-tree lookups and edits against one sample tree read from a node file. Each test
 * builds a fresh NodeTree through buildSample, which parses node-file text with parseNodeFile. It
 * then compares what nodeStatusDepth, nodePath, isInTrash, findChildByName, treeOrder, moveNode
 * and removeNode report. Every test parses the same text, so identifiers such as 3 for Emotions or
 * 9 for the Trash node mean the same node throughout.
 */
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "support/core/testregistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Alpha
//   files (8)
//     /t/a.rtf
//   Emotions (1, passive)
//     Anger
//       Hot
//   Work
//     Paid (9, passive values)
//       Shift
//   þTrash (2)
//     Old
//       Older
//   Values (8)
//     Child
void buildSample(NodeTree &tree)
{
    // Each line holds an identifier, the node's level below the top node and three more numbers,
    // the last of which is the value the diagram shows in parentheses. Lines run in the diagram's
    // nesting order.
    const QByteArray file =
        "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n2 2 0 8421376 0 /t/a.rtf\r\n"
        "3 1 0 0 1 Emotions\r\n4 2 0 0 0 Anger\r\n5 3 0 0 0 Hot\r\n"
        "6 1 0 0 0 Work\r\n7 2 0 0 9 Paid\r\n8 3 0 0 0 Shift\r\n"
        "9 1 0 0 2 \xFETrash\r\n10 2 0 0 0 Old\r\n11 3 0 0 0 Older\r\n"
        "12 1 0 0 8 Values\r\n13 2 0 0 0 Child\r\n";
    // QVERIFY returns only from this helper, so a parse failure is recorded but the calling test
    // goes on with whatever tree was built.
    QVERIFY(parseNodeFile(tree, file, u"s.nod"_s).ok);
}

} // namespace

class TestNodeTree final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The sign of the expected depth tells a passive subtree (negative) from the Trash subtree
    // (positive), and its size is the node's level. Every other node gives 0, including the nodes
    // under the passive values node 7.
    void nodeStatusDepth_cases_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("depth");
        QTest::newRow("passive level-1 node") << 3 << -1;
        QTest::newRow("child of passive level-1 node") << 4 << -2;
        QTest::newRow("grandchild of passive") << 5 << -3;
        QTest::newRow("trash node") << 9 << 1;
        QTest::newRow("grandchild of trash") << 11 << 3;
        QTest::newRow("text-file node") << 2 << 0;
        QTest::newRow("passive values node (9) counts as neither") << 7 << 0;
        QTest::newRow("below passive values node") << 8 << 0;
        QTest::newRow("top node") << 0 << 0;
        QTest::newRow("plain code") << 6 << 0;
    }
    void nodeStatusDepth_cases()
    {
        QFETCH(int, id);
        QFETCH(int, depth);
        NodeTree tree;
        buildSample(tree);
        Node *n = tree.findNodeById(id);
        // Stops here rather than pass a null node to nodeStatusDepth.
        QVERIFY(n);
        QCOMPARE(nodeStatusDepth(n), depth);
    }

    void helpers_lookups()
    {
        NodeTree tree;
        buildSample(tree);
        QCOMPARE(tree.findNodeById(1)->name(), u"files"_s);
        QCOMPARE(tree.findNodeById(99), nullptr);
        // Paths join names from the top node down with backslashes and end with the node itself.
        QCOMPARE(nodePath(tree.findNodeById(4)), u"Alpha\\Emotions\\Anger"_s);
        QCOMPARE(nodePath(tree.topNode()), u"Alpha"_s);
        // The Trash node counts as in Trash, and so do all its descendants.
        QVERIFY(isInTrash(tree.findNodeById(11)));
        QVERIFY(isInTrash(tree.findNodeById(9)));
        QVERIFY(!isInTrash(tree.findNodeById(5)));
        QCOMPARE(findChildByName(tree.topNode(), u"Work"_s), tree.findNodeById(6));
        // Name matching is case-sensitive, so lower-case work finds nothing.
        QCOMPARE(findChildByName(tree.topNode(), u"work"_s), nullptr);
        QCOMPARE(tree.trashNode(), tree.findNodeById(9));

        // A tree that never parsed a file has no nodes, so even identifier 0 is not found.
        NodeTree empty;
        QCOMPARE(empty.findNodeById(0), nullptr);
    }

    void resetNodeCounters_clearsAll()
    {
        NodeTree tree;
        buildSample(tree);
        // Every node's counters are made non-zero first, so the check below shows that
        // resetNodeCounters reaches each node and not just the top.
        for (Node *n : tree.nodesInOrder()) {
            n->data.segCount = 3;
            n->data.segLength = 4;
            n->data.spareCount = 5;
        }
        tree.resetNodeCounters();
        for (Node *n : tree.nodesInOrder())
            QVERIFY(n->data.segCount == 0 && n->data.segLength == 0 && n->data.spareCount == 0);
    }

    void treeOrder_followsEdits()
    {
        NodeTree tree;
        buildSample(tree);
        Node *work = tree.findNodeById(6);
        Node *emotions = tree.findNodeById(3);
        // treeOrder is the pre-order position: Alpha 0, files 1, a.rtf 2, Emotions 3, Anger 4, Hot
        // 5, Work 6.
        QCOMPARE(tree.treeOrder(work), 6);
        // Moving Work to Emotions' row puts it before Emotions, so the order becomes Work 3, Paid
        // 4, Shift 5, Emotions 6.
        QVERIFY(tree.moveNode(work, tree.topNode(), emotions->row()));
        QCOMPARE(tree.treeOrder(work), 3);
        QCOMPARE(tree.treeOrder(emotions), 6);
        // Removing Paid takes Shift with it, so Emotions moves up two places to 4 and Shift's
        // identifier no longer resolves.
        tree.removeNode(tree.findNodeById(7));
        QCOMPARE(tree.treeOrder(emotions), 4);
        QCOMPARE(tree.findNodeById(8), nullptr);
    }

    void moveNode_intoOwnSubtree_refused()
    {
        NodeTree tree;
        buildSample(tree);
        Node *emotions = tree.findNodeById(3);
        // Hot (5) is a grandchild of Emotions, so this move would make Emotions its own ancestor.
        // Both refusals must leave the tree as it was, which Hot's grandparent confirms below.
        QVERIFY(!tree.moveNode(emotions, tree.findNodeById(5), 0));
        QVERIFY(!tree.moveNode(emotions, emotions, 0));
        QCOMPARE(tree.findNodeById(5)->parent()->parent(), emotions);
    }

    void removeNode_announcesEverySubtreeNode()
    {
        NodeTree tree;
        buildSample(tree);
        // The spy counts one signal per removed node: Trash, Old and Older make 3.
        QSignalSpy destroyed(&tree, &NodeTree::nodeAboutToBeDestroyed);
        tree.removeNode(tree.trashNode());
        QCOMPARE(destroyed.count(), 3);
        // Removing the Trash node also clears the tree's Trash pointer.
        QCOMPARE(tree.trashNode(), nullptr);
    }
};

MORLA_TEST(TestNodeTree)
#include "tst_nodetree.moc"
