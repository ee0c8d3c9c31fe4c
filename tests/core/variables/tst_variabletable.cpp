#include "core/nodes/nodetree.h"
#include "core/project/projectlifecycle.h"
#include "core/variables/variabletable.h"
#include "support/core/projecttestutil.h"
#include "support/core/testregistry.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A project folder with a tree of three text files, the files table, and a values node "Work"
// (identifier 5) with three children.
struct Fixture
{
    QTemporaryDir dir;
    QString folder;
    NodeTree tree;
    QString error;

    Fixture()
    {
        folder = dir.filePath(u"Alpha.mpf"_s);
        QDir().mkpath(folder);
        buildProjectTree(tree, u"Alpha"_s, {u"/t/one.rtf"_s, u"/t/two.rtf"_s, u"/t/three.rtf"_s});
        if (!createFilesTable(tree.filesNode(), folder, &error))
            qWarning("%s", qPrintable(error));
        Node *work =
            tree.appendChild(tree.topNode(), u"Work"_s, nsValues, tree.takeNextNodeId(), 0, 0);
        for (const QString &n : {u"Paid"_s, u"Unpaid"_s, u"Other"_s})
            tree.appendChild(work, n, 0, tree.takeNextNodeId(), 0, 0);
        if (!createVariableTableFor(work, folder, 1, &error))
            qWarning("%s", qPrintable(error));
    }
    Node *files() { return tree.filesNode(); }
    Node *work() { return tree.findNodeById(5); }
    VariableTable *table(Node *n) { return variableTable(n); }
    QString path(qint32 id) const { return variableTablePath(folder, id); }
    // (z__ix, z__id, Name, SeqNum, NumCod) of every row, as text.
    QStringList baseRows(qint32 id) const
    {
        QStringList out;
        for (const QVariantList &r : projecttest::rowsOf(path(id))) {
            QStringList cells;
            for (int i = 0; i < baseFieldCount; ++i)
                cells << r.value(i).toString();
            out << cells.join(u'|');
        }
        return out;
    }
    bool addColumn(Node *n, const DbfField &f)
    {
        QList<DbfField> fields = table(n)->dbf().fields();
        fields << f;
        return rebuildVariableTable(*table(n), fields, folder, &error);
    }
};

} // namespace

class TestVariableTable final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void create_rowsPerChildAndColumnSettings()
    {
        Fixture f;
        QVERIFY2(f.error.isEmpty(), qPrintable(f.error));
        QCOMPARE(f.baseRows(1), (QStringList{u"0|2|/t/one.rtf|1|0"_s, u"1|3|/t/two.rtf|2|0"_s,
                                             u"2|4|/t/three.rtf|3|0"_s}));
        QCOMPARE(f.baseRows(5),
                 (QStringList{u"1|6|Paid|1|0"_s, u"2|7|Unpaid|2|0"_s, u"3|8|Other|3|0"_s}));
        const DbfTable &t = f.table(f.files())->dbf();
        QCOMPARE(t.fields(), baseVariableFields());
        QVERIFY(t.hasIndex(u"SortIx"_s) && t.hasIndex(u"NodeId"_s));
        QVERIFY(QFileInfo::exists(f.folder + u"/db1.MDX"_s));
        QVERIFY(f.addColumn(f.files(), DbfField::integer(u"age"_s)));
        VariableTable *v = f.table(f.files());
        const QList<bool> hidden = {true, true, false, false, false, false};
        const QList<bool> readOnly = {false, false, true, true, true, false};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(v->isHidden(i), hidden[i]);
            QCOMPARE(v->isReadOnly(i), readOnly[i]);
        }
    }

    void filesTable_readByPythonDbf()
    {
        Fixture f;
        QString error;
        const QJsonObject o = projecttest::readWithPythonDbf(f.path(1), &error);
        QVERIFY2(!o.isEmpty(), qPrintable(error));
        QCOMPARE(o.value(u"fields"_s).toArray(),
                 QJsonArray({u"z__ix"_s, u"z__id"_s, u"name"_s, u"seqnum"_s, u"numcod"_s}));
        const QJsonArray rows = o.value(u"rows"_s).toArray();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].toArray(), QJsonArray({0, 2, u"/t/one.rtf"_s, 1, 0}));
        QCOMPARE(rows[2].toArray(), QJsonArray({2, 4, u"/t/three.rtf"_s, 3, 0}));
    }

    void sync_matchingRows_rewritesNothing()
    {
        Fixture f;
        const QByteArray before = morlatest::readAll(f.path(1));
        const SyncResult r = syncVariableTable(f.tree, f.files(), f.folder);
        QVERIFY(r.ok());
        QVERIFY(r.showable);
        QVERIFY(!r.rebuilt);
        QCOMPARE(morlatest::readAll(f.path(1)), before);
    }

    void sync_newChild_getsNextSeqNumAndKeepsValues()
    {
        Fixture f;
        QVERIFY2(f.addColumn(f.files(), DbfField::integer(u"age"_s)), qPrintable(f.error));
        QVERIFY(f.addColumn(f.files(), DbfField::string(u"grp"_s, 20)));
        DbfTable &t = f.table(f.files())->dbf();
        QVERIFY(t.updateRow(0, {{u"age"_s, 31}, {u"grp"_s, u"A"_s}}));
        QVERIFY(t.updateRow(2, {{u"age"_s, 45}, {u"grp"_s, u"C"_s}}));
        QVERIFY(f.table(f.files())->setNumCod(1, 7));
        f.tree.appendChild(f.files(), u"/t/four.rtf"_s, 0, f.tree.takeNextNodeId(), 0,
                           filesNodeColor);

        const SyncResult r = syncVariableTable(f.tree, f.files(), f.folder);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QVERIFY(r.rebuilt && r.showable);
        QVERIFY(!QFileInfo::exists(temporaryTablePath(f.folder)));
        const auto rows = projecttest::rowsOf(f.path(1));
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].mid(2), (QVariantList{u"/t/one.rtf"_s, 1, 0, 31, u"A"_s}));
        QCOMPARE(rows[1].mid(2), (QVariantList{u"/t/two.rtf"_s, 2, 7, QVariant(), QString()}));
        QCOMPARE(rows[2].mid(2), (QVariantList{u"/t/three.rtf"_s, 3, 0, 45, u"C"_s}));
        QCOMPARE(rows[3].mid(1), (QVariantList{9, u"/t/four.rtf"_s, 4, 0, QVariant(), QString()}));
        // The table in memory is the rebuilt one, with its column settings.
        QCOMPARE(f.table(f.files())->rowCount(), 4);
        QVERIFY(f.table(f.files())->isHidden(0));
    }

    void sync_removedAndRenamedChildren_dropRowsKeepSeqNums()
    {
        Fixture f;
        f.tree.removeNode(f.tree.findNodeById(7)); // Unpaid
        f.tree.setName(f.tree.findNodeById(8), u"Unpaid work"_s);
        f.tree.appendChild(f.work(), u"Voluntary"_s, 0, f.tree.takeNextNodeId(), 0, 0);
        const SyncResult r = syncVariableTable(f.tree, f.work(), f.folder);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QVERIFY(r.rebuilt);
        QStringList seqAndName;
        for (const QVariantList &row : projecttest::rowsOf(f.path(5)))
            seqAndName << row[3].toString() + u' ' + row[2].toString();
        // The gap of the removed row stays; the new row gets a number above the highest.
        QCOMPARE(seqAndName, (QStringList{u"1 Paid"_s, u"3 Unpaid work"_s, u"4 Voluntary"_s}));
        // A second run finds the rows in line.
        QVERIFY(!syncVariableTable(f.tree, f.work(), f.folder).rebuilt);
    }

    void sync_reorderedChildren_rowsFollowTheChildren()
    {
        Fixture f;
        f.tree.sortChildren(f.work(),
                            [](const Node *a, const Node *b) { return a->name() < b->name(); });
        QVERIFY(syncVariableTable(f.tree, f.work(), f.folder).rebuilt);
        QStringList names;
        for (const QVariantList &row : projecttest::rowsOf(f.path(5)))
            names << row[2].toString() + u' ' + row[3].toString();
        QCOMPARE(names, (QStringList{u"Other 3"_s, u"Paid 1"_s, u"Unpaid 2"_s}));
    }

    void sync_valuesNodeWithoutChildren_losesTable()
    {
        Fixture f;
        const QString mdx = f.folder + u"/db5.MDX"_s;
        QVERIFY(QFileInfo::exists(mdx));
        while (f.work()->hasChildren())
            f.tree.removeNode(f.work()->child(0));
        f.tree.setTreeModified(false);
        const SyncResult r = syncVariableTable(f.tree, f.work(), f.folder);
        QVERIFY(r.ok());
        QVERIFY(r.dropped && !r.showable);
        QVERIFY(!QFileInfo::exists(f.path(5)));
        QVERIFY(!QFileInfo::exists(mdx));
        QCOMPARE(f.work()->state() & nsValues, 0);
        QVERIFY(!f.work()->data.varTable);
        QVERIFY(f.tree.treeModified());
    }

    void sync_filesNodeWithoutChildren()
    {
        Fixture f;
        while (f.files()->hasChildren())
            f.tree.removeNode(f.files()->child(0));
        // The rows of the removed files go; the files node keeps its table.
        SyncResult r = syncVariableTable(f.tree, f.files(), f.folder);
        QVERIFY(r.ok() && r.rebuilt && !r.showable && !r.dropped);
        QCOMPARE(f.table(f.files())->rowCount(), 0);
        QVERIFY(QFileInfo::exists(f.path(1)));
        // Empty table, no children: nothing to show, nothing done.
        r = syncVariableTable(f.tree, f.files(), f.folder);
        QVERIFY(r.ok() && !r.rebuilt && !r.showable);
    }

    void sync_nameTheTableCannotHold_reportedOtherRowsDone()
    {
        Fixture f;
        f.tree.appendChild(f.work(), u"\u6124\u6012"_s, 0, f.tree.takeNextNodeId(), 0, 0);
        f.tree.appendChild(f.work(), u"Later"_s, 0, f.tree.takeNextNodeId(), 0, 0);
        const SyncResult r = syncVariableTable(f.tree, f.work(), f.folder);
        QVERIFY(r.rebuilt);
        QVERIFY2(r.error.contains(u"node 9"_s), qPrintable(r.error));
        const auto rows = projecttest::rowsOf(f.path(5));
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[3][3].toInt(), 4);
        QCOMPARE(rows[4][2].toString(), u"Later"_s);
        QCOMPARE(rows[4][3].toInt(), 5);
    }

    void numCod_findByNameAndCount()
    {
        Fixture f;
        VariableTable *t = f.table(f.files());
        QCOMPARE(t->findRowByName(u"/t/two.rtf"_s), 1);
        QCOMPARE(t->findRowByName(u"/T/TWO.rtf"_s), -1);
        QCOMPARE(t->findRowByName(u"/T/TWO.rtf"_s, Qt::CaseInsensitive), 1);
        QVERIFY(t->addToNumCod(1, 1));
        QVERIFY(t->addToNumCod(1, 1));
        QVERIFY(t->addToNumCod(1, -1));
        QCOMPARE(projecttest::rowsOf(f.path(1))[1][4].toInt(), 1);
        QVERIFY(t->setNumCod(2, 12));
        QCOMPARE(projecttest::rowsOf(f.path(1))[2][4].toInt(), 12);
        QVERIFY(!t->addToNumCod(3, 1));
        QVERIFY(t->errorString().contains(u"no row 4"_s));
    }

    void findRowByName_followsEveryChangeOfTheRows()
    {
        Fixture f;
        VariableTable *t = f.table(f.files());
        DbfTable &dbf = t->dbf();
        QCOMPARE(t->findRowByName(u"/t/two.rtf"_s), 1);
        // Rows added, one of them a second "two" and one differing from "four" in case only:
        // the first of equal names is found.
        QVERIFY(dbf.appendRows({{{kFieldName, u"/t/four.rtf"_s}},
                                {{kFieldName, u"/t/two.rtf"_s}},
                                {{kFieldName, u"/T/Four.rtf"_s}}}));
        QCOMPARE(t->findRowByName(u"/t/four.rtf"_s), 3);
        QCOMPARE(t->findRowByName(u"/t/two.rtf"_s), 1);
        QCOMPARE(t->findRowByName(u"/T/Four.rtf"_s), 5);
        QCOMPARE(t->findRowByName(u"/T/FOUR.RTF"_s), -1);
        QCOMPARE(t->findRowByName(u"/T/FOUR.RTF"_s, Qt::CaseInsensitive), 3);
        // A row renamed: its old name leads to the later row that has it.
        QVERIFY(dbf.setValue(1, kFieldName, u"/t/renamed.rtf"_s));
        QCOMPARE(t->findRowByName(u"/t/two.rtf"_s), 4);
        QCOMPARE(t->findRowByName(u"/T/RENAMED.rtf"_s, Qt::CaseInsensitive), 1);
        QVERIFY(t->setNumCod(1, 3)); // another column: the names stay
        QCOMPARE(t->findRowByName(u"/t/renamed.rtf"_s), 1);
        // Rows removed through a rebuild, which reopens the table.
        f.tree.removeNode(f.files()->child(0));
        QVERIFY(syncVariableTable(f.tree, f.files(), f.folder).rebuilt);
        QCOMPARE(t->findRowByName(u"/t/two.rtf"_s), 0);
        QCOMPARE(t->findRowByName(u"/t/three.rtf"_s), 1);
        QCOMPARE(t->findRowByName(u"/t/one.rtf"_s), -1);
        QCOMPARE(t->findRowByName(u"/t/four.rtf"_s, Qt::CaseInsensitive), -1);
        // A name written through another handle, read again.
        {
            DbfTable other;
            QVERIFY(other.open(f.path(1)));
            QVERIFY(other.setValue(0, kFieldName, u"/t/outside.rtf"_s));
        }
        QVERIFY(dbf.refresh());
        QCOMPARE(t->findRowByName(u"/t/outside.rtf"_s), 0);
        QCOMPARE(t->findRowByName(u"/t/two.rtf"_s), -1);
    }

    void openVariableTables_opensEveryValuesNode()
    {
        Fixture f;
        f.files()->data.varTable.reset();
        f.work()->data.varTable.reset();
        Node *broken = f.tree.appendChild(f.tree.topNode(), u"Broken"_s, nsValues, 40, 0, 0);
        f.tree.appendChild(broken, u"x"_s, 0, 41, 0, 0);
        const TableLoadResult r = openVariableTables(f.tree, f.folder);
        QVERIFY(f.table(f.files()) && f.table(f.files())->isOpen());
        QVERIFY(f.table(f.work()) && f.table(f.work())->isOpen());
        QCOMPARE(r.current, f.work());
        QCOMPARE(r.errors.size(), 1);
        QVERIFY2(r.errors[0].contains(u"db40.dbf"_s), qPrintable(r.errors[0]));
        QVERIFY(!broken->data.varTable);
        QCOMPARE(broken->state(), int(nsValues));
    }

    void recoverTemporaryTable_data()
    {
        QTest::addColumn<bool>("tableMissing");
        QTest::addColumn<bool>("fitsWork");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<bool>("tempLeft");
        QTest::newRow("table missing: restored") << true << true << true << false;
        QTest::newRow("every table there: discarded") << false << true << false << false;
        QTest::newRow("fits no missing table: left") << true << false << false << true;
    }
    void recoverTemporaryTable()
    {
        QFETCH(bool, tableMissing);
        QFETCH(bool, fitsWork);
        QFETCH(bool, restored);
        QFETCH(bool, tempLeft);
        Fixture f;
        const QString temp = temporaryTablePath(f.folder);
        // The half-done rebuild: a copy of the table (of node 5's rows, or of the files node's).
        f.table(f.work())->close();
        f.table(f.files())->close();
        QVERIFY(QFile::copy(f.path(fitsWork ? 5 : 1), temp));
        const auto tempRows = projecttest::rowsOf(temp);
        if (tableMissing)
            QVERIFY(DbfTable::remove(f.path(5), nullptr));
        QString recovered, error;
        QVERIFY2(::recoverTemporaryTable(f.tree, f.folder, &recovered, &error), qPrintable(error));
        QCOMPARE(QFileInfo::exists(temp), tempLeft);
        QCOMPARE(!recovered.isEmpty(), restored);
        if (restored) {
            QVERIFY(recovered.contains(u"db5.dbf"_s));
            QCOMPARE(projecttest::rowsOf(f.path(5)), tempRows);
        }
    }
};

MORLA_TEST(TestVariableTable)
#include "tst_variabletable.moc"
