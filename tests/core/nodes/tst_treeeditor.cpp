// Random sequences of node edits: after every edit the node file holds the tree and reads it
// back identically, and the tree keeps its invariants (one top node, the files node with exactly
// its text files, at most one Trash node and that one last, unique identifiers that only grow).
#include "core/nodes/nodefile.h"
#include "core/nodes/treeeditor.h"
#include "core/platform/codepage.h"
#include "core/project/projectsession.h"
#include "support/core/testregistry.h"

#include <QCollator>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Two text files, 2 and 3, sit under the files node; checkInvariants expects exactly that set of
// children to survive every edit.
const QByteArray kStart = "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n"
                          "2 2 0 8421376 0 /home/ann/interview1.rtf\r\n"
                          "3 2 1 8421376 0 /home/ann/notes.txt\r\n"
                          "4 1 0 255 0 Emotions\r\n5 2 0 33023 0 Anger\r\n6 2 0 32768 1 Joy\r\n"
                          "7 1 0 16711680 8 Work\r\n8 2 0 0 0 Paid\r\n";

// Names a user might type or paste, the awkward ones included.
const QStringList kNames = {u"Anger"_s,   u"anger"_s,   u"Ärger"_s,        u""_s,
                            u"   lead"_s, u"trail  "_s, u"two\r\nlines"_s, u"\u00feTrash"_s,
                            u"中文"_s,    u"Id"_s,      u"a b  c"_s,       u"\ttab"_s};

// What is wrong with the tree, or empty.
QString checkInvariants(const NodeTree &tree, const QSet<qint32> &textFiles, qint32 &lastNextId)
{
    const Node *top = tree.topNode();
    if (!top || top->data.id != topNodeId)
        return u"no top node with identifier 0"_s;
    const Node *files = tree.filesNode();
    if (!files || files->parent() != top)
        return u"the files node is not a child of the top node"_s;
    // The files node's children are compared as a set: their order may change, but no text file
    // may be added, lost or given children.
    QSet<qint32> below;
    for (const auto &c : files->children()) {
        below.insert(c->data.id);
        if (c->hasChildren())
            return u"a text-file node has children"_s;
    }
    if (below != textFiles)
        return u"the files node's children changed"_s;
    QSet<qint32> ids;
    int trashes = 0;
    // One pre-order pass checks that identifiers are unique and below nextNodeId. It also checks
    // that a node carrying nsTrash is the tree's trashNode, a child of the top node and in its
    // last row.
    for (const Node *n : tree.nodesInOrder()) {
        if (ids.contains(n->data.id))
            return u"identifier used twice: "_s + QString::number(n->data.id);
        ids.insert(n->data.id);
        if (n->data.id >= tree.nextNodeId())
            return u"identifier not below nextNodeId"_s;
        if (n->state() & nsTrash) {
            ++trashes;
            if (n != tree.trashNode() || n->parent() != top || n->row() != top->childCount() - 1)
                return u"the Trash node is not the top node's last child"_s;
        }
    }
    // Catches both a second Trash node and a trashNode pointer left over when no node carries
    // nsTrash.
    if (trashes > 1 || (trashes == 0 && tree.trashNode()))
        return u"Trash nodes: "_s + QString::number(trashes);
    // lastNextId is in and out: it is compared with the value from the previous call, then
    // advanced, so a drop in nextNodeId between any two steps is caught.
    if (tree.nextNodeId() < lastNextId)
        return u"nextNodeId went down"_s;
    lastNextId = tree.nextNodeId();
    return {};
}

} // namespace

class TestTreeEditor final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void randomEdits_roundTripAndInvariants_data()
    {
        QTest::addColumn<quint32>("seed");
        // Twelve fixed seeds, so any failing sequence can be replayed from its row name.
        for (quint32 seed = 1; seed <= 12; ++seed)
            QTest::newRow(qPrintable(u"seed "_s + QString::number(seed))) << seed;
    }
    void randomEdits_roundTripAndInvariants()
    {
        QFETCH(quint32, seed);
        QRandomGenerator rng(seed);
        ProjectSession state;
        QVERIFY(parseNodeFile(state.tree, kStart, u"start"_s).ok);
        TreeEditor ed(state);
        const QCollator collator = TreeEditor::sortCollator();
        const QSet<qint32> textFiles{2, 3};
        // Starts from the parsed value so the first check has a baseline.
        qint32 lastNextId = state.tree.nextNodeId();
        // Identifiers removed by purge; none may resolve again in any later step.
        QSet<qint32> purged;
        QStringList done;

        for (int step = 0; step < 250; ++step) {
            const std::vector<Node *> all = state.tree.nodesInOrder();
            // Source and target are drawn independently from all nodes. The top node, the files
            // node, text files, the Trash node and s equal to t all come up, and the editor has to
            // refuse what it cannot do.
            Node *s = all[rng.bounded(int(all.size()))];
            Node *t = all[rng.bounded(int(all.size()))];
            // The file text before the edit; a refused edit must reproduce it exactly.
            const QString before = nodeFileText(state.tree.topNode());
            bool refused = false;
            QString op;
            // Nine outcomes: add takes two, the default (7 and 8) goes to delete, and each other
            // edit takes one.
            switch (rng.bounded(9)) {
            case 0:
            case 1: {
                const auto place =
                    rng.bounded(2) ? TreeEditor::Place::Sub : TreeEditor::Place::Side;
                op = u"add"_s;
                const QString name = TreeEditor::typedName(kNames[rng.bounded(kNames.size())]);
                refused = !ed.addNode(s, place, name, rng.generate());
                // What addNode returned must agree with addRefusal's answer for the same node and
                // place.
                QCOMPARE(refused, !ed.addRefusal(s, place).isEmpty());
                break;
            }
            case 2: {
                op = u"rename"_s;
                const QString name = TreeEditor::typedName(kNames[rng.bounded(kNames.size())]);
                // Only names that renameRefusal allows are passed on, so rename is never called
                // with a refused name.
                refused = !ed.renameRefusal(s, name).isEmpty();
                if (!refused)
                    ed.rename(s, name);
                break;
            }
            case 3:
                op = u"colour"_s;
                // The random value from 0 to 2 is cast straight to a ColorScope.
                ed.setColor(s, TreeEditor::ColorScope(rng.bounded(3)), rng.generate());
                break;
            case 4:
                op = u"pacify"_s;
                rng.bounded(2) ? ed.pacify(s) : ed.activate(s);
                break;
            case 5: {
                op = u"move"_s;
                const auto place =
                    rng.bounded(2) ? TreeEditor::DropPlace::Into : TreeEditor::DropPlace::Before;
                refused = !ed.dropNode(s, t, place);
                QCOMPARE(refused, !ed.dropRefusal(s, t).isEmpty());
                break;
            }
            case 6:
                op = u"sort"_s;
                refused = !ed.sortSubTree(s, collator);
                break;
            default: {
                const bool lower = rng.bounded(2);
                // deleteStep chooses what a delete does to s; with lower set, only s's children
                // are affected and s stays.
                switch (ed.deleteStep(s, lower)) {
                case TreeEditor::DeleteStep::None:
                    op = u"delete"_s;
                    refused = true;
                    break;
                case TreeEditor::DeleteStep::ToTrash:
                    op = u"to Trash"_s;
                    ed.moveToTrash(s, lower);
                    QVERIFY(lower ? !s->hasChildren() : isInTrash(s));
                    break;
                case TreeEditor::DeleteStep::Purge: {
                    op = u"purge"_s;
                    QSet<qint32> gone;
                    // The subtree's identifiers are collected before the purge. With lower set, s
                    // stays in the tree and is dropped from the set.
                    s->forEach([&](const Node *n) { gone.insert(n->data.id); });
                    if (lower)
                        gone.remove(s->data.id);
                    ed.purge(s, lower);
                    purged += gone;
                    // A purge must leave a reindex pending in the session.
                    QVERIFY(state.reindexPending);
                    break;
                }
                }
            }
            }
            // A log of every operation so far, with refusals marked, so a failure names the step's
            // operation.
            done << op + (refused ? u" (refused)"_s : QString());
            const QString context = u"seed "_s + QString::number(seed) + u", step "_s +
                                    QString::number(step) + u": "_s + done.last();
            const QString text = nodeFileText(state.tree.topNode());
            // Only refusals are required to leave the text unchanged; accepted edits are checked
            // through the round trip and the invariants.
            if (refused)
                QVERIFY2(text == before, qPrintable(context + u": a refusal changed the tree"_s));

            NodeTree back;
            // The round trip goes through bytes: storedtext::encode turns the text into the stored
            // encoding, and parseNodeFile reads it into a fresh tree that must print back to the
            // same text.
            const NodeFileResult r = parseNodeFile(back, storedtext::encode(text), u"x"_s);
            QVERIFY2(r.ok, qPrintable(context + u": "_s + r.message));
            QVERIFY2(nodeFileText(back.topNode()) == text,
                     qPrintable(context + u": the node file does not read back identically"_s));
            // The Trash node is compared by identifier, with -1 when a tree has none.
            QCOMPARE(back.trashNode() ? back.trashNode()->data.id : -1,
                     state.tree.trashNode() ? state.tree.trashNode()->data.id : -1);
            const QString wrong = checkInvariants(state.tree, textFiles, lastNextId);
            QVERIFY2(wrong.isEmpty(), qPrintable(context + u": "_s + wrong));
            for (qint32 id : std::as_const(purged))
                QVERIFY2(!state.tree.findNodeById(id),
                         qPrintable(context + u": purged node back"_s));
        }
        // After all 250 steps, no delete may still be marked as in progress in the session.
        QVERIFY(!state.deletingNodes);
    }

    void typedName_keepsWhatTheFileKeeps_data()
    {
        // Each row pairs what the user typed with what typedName keeps and whether nameProblem
        // objects. Leading blanks go, while inner and trailing blanks stay. Each line break, CR LF
        // or a lone LF, becomes one space and is flagged. 201 characters are kept whole but
        // flagged, while 200 pass.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("problem");
        QTest::newRow("plain") << u"Anger"_s << u"Anger"_s << false;
        QTest::newRow("leading spaces") << u"  Anger"_s << u"Anger"_s << false;
        QTest::newRow("inner and trailing spaces") << u"a  b "_s << u"a  b "_s << false;
        QTest::newRow("CR LF") << u"a\r\nb"_s << u"a b"_s << true;
        QTest::newRow("lone LF") << u"a\nb"_s << u"a b"_s << true;
        QTest::newRow("200 characters") << QString(200, u'x') << QString(200, u'x') << false;
        QTest::newRow("201 characters") << QString(201, u'x') << QString(201, u'x') << true;
    }
    void typedName_keepsWhatTheFileKeeps()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(bool, problem);
        QCOMPARE(TreeEditor::typedName(typed), kept);
        QCOMPARE(!TreeEditor::nameProblem(typed).isEmpty(), problem);
    }
};

MORLA_TEST(TestTreeEditor)
#include "tst_treeeditor.moc"
