#include "core/catalog/pendingcounts.h"
#include "support/core/catalogtestutil.h"
#include "support/core/testregistry.h"

#include <QTest>

using namespace Qt::StringLiterals;

// A counter whose tables can refuse every write, as a full disk does.
class RefusingCounter final : public CodingCounter
{
public:
    FakeCounter log;
    bool refuse = false;

    QString setCount(Node *tableNode, const QString &rowName, int count) override
    {
        if (refuse)
            return u"full"_s;
        return log.setCount(tableNode, rowName, count);
    }
    QString addToCount(Node *tableNode, const QString &rowName, Qt::CaseSensitivity cs,
                       int delta) override
    {
        if (refuse)
            return u"full"_s;
        return log.addToCount(tableNode, rowName, cs, delta);
    }
};

class TestPendingCounts final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void deferred_countsOnlyWhatWasStored()
    {
        NodeTree tree;
        QVERIFY(buildCodingTree(tree));
        RefusingCounter target;
        PendingCounts counts(target, tree, PendingCounts::Mode::Deferred);
        Node *values = tree.findNodeById(6);
        QCOMPARE(counts.addToCount(values, u"Child"_s, Qt::CaseSensitive, 1), QString());
        QCOMPARE(
            counts.addToCount(tree.filesNode(), u"/T/INTERVIEW1.RTF"_s, Qt::CaseInsensitive, 1),
            QString());
        QVERIFY(target.log.log.isEmpty()); // nothing before the catalog is stored
        QCOMPARE(counts.commit(), QString());
        QCOMPARE(target.log.log, (QStringList{u"add Values Child exact 1"_s,
                                              u"add files /T/INTERVIEW1.RTF nocase 1"_s}));
        // A catalog that could not be stored: its changes never reach the tables.
        counts.addToCount(values, u"Child"_s, Qt::CaseSensitive, -1);
        QCOMPARE(counts.rollBack(), QString());
        QCOMPARE(counts.commit(), QString());
        QCOMPARE(target.log.log.size(), 2);
    }

    void immediate_rollBackTakesBackWhatWasApplied()
    {
        NodeTree tree;
        QVERIFY(buildCodingTree(tree));
        RefusingCounter target;
        PendingCounts counts(target, tree, PendingCounts::Mode::Immediate);
        Node *values = tree.findNodeById(6);
        counts.addToCount(values, u"Child"_s, Qt::CaseSensitive, 1);
        counts.addToCount(values, u"Child"_s, Qt::CaseSensitive, 1);
        target.refuse = true;
        QCOMPARE(counts.addToCount(values, u"Child"_s, Qt::CaseSensitive, 1), u"full"_s);
        target.refuse = false;
        QCOMPARE(counts.rollBack(), QString());
        QCOMPARE(target.log.log,
                 (QStringList{u"add Values Child exact 1"_s, u"add Values Child exact 1"_s,
                              u"add Values Child exact -1"_s, u"add Values Child exact -1"_s}));
        // After a commit there is nothing left to take back.
        counts.addToCount(values, u"Child"_s, Qt::CaseSensitive, 1);
        counts.commit();
        counts.rollBack();
        QCOMPARE(target.log.log.size(), 5);
    }

    // A background write stored the codings made before it began: their changes are final, and
    // only those made while it ran are taken back when the later codings are given up.
    void immediate_commitFirstKeepsLaterChangesForRollBack()
    {
        NodeTree tree;
        QVERIFY(buildCodingTree(tree));
        RefusingCounter target;
        PendingCounts counts(target, tree, PendingCounts::Mode::Immediate);
        Node *values = tree.findNodeById(6);
        counts.addToCount(values, u"Child"_s, Qt::CaseSensitive, 1);
        const qsizetype inWrite = counts.pendingChanges();
        counts.addToCount(values, u"Child"_s, Qt::CaseSensitive, 1); // while the write runs
        QCOMPARE(counts.commitFirst(inWrite), QString());
        QCOMPARE(counts.pendingChanges(), qsizetype(1));
        QCOMPARE(counts.rollBack(), QString());
        QCOMPARE(target.log.log,
                 (QStringList{u"add Values Child exact 1"_s, u"add Values Child exact 1"_s,
                              u"add Values Child exact -1"_s}));
    }
};

MORLA_TEST(TestPendingCounts)
#include "tst_pendingcounts.moc"
