#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "support/core/testregistry.h"
#include "ui/tree/nodetreemodel.h"
#include "ui/tree/stateimages.h"

#include <QAbstractItemModelTester>
#include <QPixmap>
#include <QTest>

using namespace Qt::StringLiterals;

class TestNodeTreeModel final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The model follows every kind of change of the tree consistently.
    void model_followsTreeEdits()
    {
        NodeTree tree;
        NodeTreeModel model(tree);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(parseNodeFile(tree,
                              "0 0 0 0 0 A\r\n1 1 0 0 8 files\r\n2 1 0 0 0 b\r\n"
                              "3 2 0 0 0 c\r\n4 1 0 0 0 d\r\n",
                              u"m.nod"_s)
                    .ok);
        QCOMPARE(model.rowCount(), 1);
        Node *top = tree.topNode();
        QCOMPARE(model.rowCount(model.indexOf(top)), 3);
        Node *e = tree.appendChild(tree.findNodeById(2), u"e"_s, 0, tree.takeNextNodeId(), 0, 0);
        QCOMPARE(model.indexOf(e).row(), 1);
        QVERIFY(tree.moveNode(tree.findNodeById(4), tree.findNodeById(2), 0));
        QCOMPARE(model.parent(model.indexOf(tree.findNodeById(4))),
                 model.indexOf(tree.findNodeById(2)));
        tree.sortChildren(tree.findNodeById(2),
                          [](const Node *a, const Node *b) { return a->name() > b->name(); });
        QCOMPARE(model.data(model.index(0, 0, model.indexOf(tree.findNodeById(2))), Qt::DisplayRole)
                     .toString(),
                 u"e"_s);
        tree.setName(e, u"renamed"_s);
        QCOMPARE(model.data(model.indexOf(e), Qt::DisplayRole).toString(), u"renamed"_s);
        tree.removeNode(tree.findNodeById(2));
        QCOMPARE(model.rowCount(model.indexOf(top)), 1);
        tree.clear();
        QCOMPARE(model.rowCount(), 0);
    }

    void stateImages_oneDistinctPicturePerValue()
    {
        QVERIFY(stateimages::picture(0).isNull());
        QVERIFY(stateimages::picture(14).isNull());
        QSet<qint64> seen;
        for (int s = 1; s < stateimages::count; ++s) {
            const QPixmap pm = stateimages::picture(s);
            QVERIFY(!pm.isNull());
            QCOMPARE(pm.deviceIndependentSize().toSize(), QSize(16, 16));
            const QImage img = pm.toImage();
            qint64 sum = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    sum = sum * 31 + img.pixel(x, y);
            seen.insert(sum);
        }
        QCOMPARE(seen.size(), stateimages::count - 1);
    }
};

MORLA_TEST(TestNodeTreeModel)
#include "tst_nodetreemodel.moc"
