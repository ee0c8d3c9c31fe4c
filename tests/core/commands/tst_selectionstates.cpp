// The menu commands a selected node offers, for each kind of node in a tree.
#include "core/commands/selectionstates.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "support/core/testregistry.h"

#include <QHash>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Emotions has children but no table; Work is a values node; Joy is a leaf; notes.txt is a
// fixed-line text.
const QByteArray kTree = "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n"
                         "2 2 0 8421376 0 /home/ann/interview1.rtf\r\n"
                         "3 2 1 8421376 0 /home/ann/notes.txt\r\n"
                         "4 1 0 255 0 Emotions\r\n5 2 0 32768 0 Joy\r\n"
                         "7 1 0 16711680 8 Work\r\n8 2 0 0 0 Paid\r\n";

// The states the changes leave, written "Name" (enabled), "Name:visible", "Name:checked".
QHash<QString, bool> applied(const std::vector<CommandChange> &changes)
{
    // Keys are the action name plus a suffix, and QHash::insert replaces, so a later change to the
    // same action and aspect overrides an earlier one.
    QHash<QString, bool> s;
    for (const CommandChange &c : changes) {
        // A change that is neither Visible nor Checked gets no suffix and stands for the enabled
        // state. For example, {action "EditValues", what Visible, on true} becomes
        // "EditValues:visible" → true.
        const QString suffix = c.what == CommandChange::Visible   ? u":visible"_s
                               : c.what == CommandChange::Checked ? u":checked"_s
                                                                  : QString();
        s.insert(c.action + suffix, c.on);
    }
    return s;
}

} // namespace

// Each row selects one node of kTree by its id and checks only the actions it lists. Actions
// missing from both lists may take any state.
class TestSelectionStates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Ids are the first field of each kTree line: 0 Alpha, 1 files, 2 the .rtf, 3 notes.txt, 4
    // Emotions, 5 Joy, 7 Work.
    void selectionCommandChanges_byKindOfNode_data()
    {
        QTest::addColumn<qint32>("id");
        QTest::addColumn<QStringList>("on");
        QTest::addColumn<QStringList>("off");
        QTest::newRow("top node") << 0 << QStringList{u"NodeName"_s}
                                  << QStringList{u"SubNode"_s,     u"SideNode"_s,
                                                 u"PopAddSub"_s,   u"CodingAddSide"_s,
                                                 u"ToolsValues"_s, u"Code"_s,
                                                 u"Selection"_s,   u"EditValues:visible"_s};
        QTest::newRow("files node")
            << 1
            << QStringList{u"SideNode"_s, u"EditValues:visible"_s, u"Selection"_s, u"Analyze"_s}
            << QStringList{u"SubNode"_s,
                           u"PopAddSub"_s,
                           u"CodingAddSub"_s,
                           u"ToolsValues"_s,
                           u"SpssAccumulated:visible"_s,
                           u"Code"_s};
        // The two text files differ in the third field of their kTree lines (1 for notes.txt, 0
        // for the .rtf), and FixedLineLength:checked follows it.
        QTest::newRow("text file, fixed lines")
            << 3 << QStringList{u"Code"_s, u"FixedLineLength:checked"_s}
            << QStringList{u"SubNode"_s, u"SideNode"_s, u"PopAddSide"_s, u"NodeName"_s,
                           u"PopName"_s};
        QTest::newRow("text file") << 2 << QStringList{u"Code"_s}
                                   << QStringList{u"FixedLineLength:checked"_s, u"NodeName"_s};
        QTest::newRow("node with children, no table")
            << 4 << QStringList{u"ToolsValues"_s, u"ValuesCreate"_s, u"SubNode"_s, u"NodeName"_s}
            << QStringList{u"ValuesRemove"_s, u"Selection"_s, u"EditValues:visible"_s, u"Code"_s};
        QTest::newRow("values node")
            << 7 << QStringList{u"ToolsValues"_s,        u"ValuesRemove"_s,
                                u"Selection"_s,          u"SpssAccumulated:visible"_s,
                                u"EditValues:visible"_s, u"SubNode"_s}
            << QStringList{u"ValuesCreate"_s, u"Code"_s};
        QTest::newRow("leaf") << 5 << QStringList{u"SubNode"_s, u"SideNode"_s}
                              << QStringList{u"ToolsValues"_s, u"NodeValues"_s, u"Code"_s};
    }
    void selectionCommandChanges_byKindOfNode()
    {
        QFETCH(qint32, id);
        QFETCH(QStringList, on);
        QFETCH(QStringList, off);
        NodeTree tree;
        // The rows depend on this tree, so a failed parse stops the row before any node is looked
        // up.
        QVERIFY(parseNodeFile(tree, kTree, u"Alpha.nod"_s).ok);
        const QHash<QString, bool> s =
            applied(selectionCommandChanges(tree, tree.findNodeById(id)));
        for (const QString &a : on)
            QVERIFY2(s.value(a, false), qPrintable(a + u" should be on"_s));
        for (const QString &a : off)
            QVERIFY2(s.contains(a) && !s.value(a), qPrintable(a + u" should be off"_s));
        // Every row puts "Code" in one of its two lists, so offersCoding is checked against a
        // stated expectation for each kind of node.
        QCOMPARE(offersCoding(tree, tree.findNodeById(id)), on.contains(u"Code"_s));
    }

    void selectionCommandChanges_noNode_changesNothing()
    {
        NodeTree tree;
        // With no selected node, even an empty tree gives an empty change list.
        QVERIFY(selectionCommandChanges(tree, nullptr).empty());
    }
};

MORLA_TEST(TestSelectionStates)
#include "tst_selectionstates.moc"
