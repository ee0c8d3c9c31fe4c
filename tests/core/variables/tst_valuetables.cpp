/*
 * Tests creating and removing a node's value table, and storing a value typed into a table cell.
 * Each test builds its own vartest::Project, whose tree, folder and table files the calls change.
 * The refusal functions return an empty string when the action is allowed and a reason otherwise.
 * The actions report failure through an error out-parameter and must leave the files and the tree
 * unchanged when they fail. Results are checked on disk through separate reads and an index check,
 * not only through the open table.
 */
#include "core/variables/valuetables.h"
#include "support/core/testregistry.h"
#include "support/core/vartestutil.h"

using namespace Qt::StringLiterals;
using vartest::Project;

// Tools > "Values" > "Create" and "Remove", and values typed into a cell.
class TestValueTables final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // After creation the node carries nsValues, the tree is marked modified, and the new table is
    // open with column 1 hidden and column 4 read-only. Its rows give the node's children in
    // order, numbered 1 and 2 with their names.
    void create_rowPerChildNumberedFromOne()
    {
        Project p;
        Node *n = p.emotions();
        QVERIFY(createValueTableRefusal(p.tree, n).isEmpty());
        QString error;
        QVERIFY2(createValueTable(p.tree, n, p.folder, &error), qPrintable(error));
        QCOMPARE(n->state() & nsValues, int(nsValues));
        QVERIFY(p.tree.treeModified());
        QVERIFY(variableTable(n) && variableTable(n)->isOpen());
        QVERIFY(variableTable(n)->isHidden(1) && variableTable(n)->isReadOnly(4));
        QCOMPARE(vartest::keptFilesRows(p.path(9)),
                 (QList<QVariantList>{{1, 10, u"Anger"_s, 1, 0}, {2, 11, u"Joy"_s, 2, 0}}));
        vartest::verifyIndex(p.path(9));
        // Now it has a table: "Create" no longer applies, "Remove" does.
        QVERIFY(!createValueTableRefusal(p.tree, n).isEmpty());
        QVERIFY(removeValueTableRefusal(p.tree, n).isEmpty());
    }

    // Only the values node may lose its table. The files node has one but cannot lose it, and only
    // a node with children and no table may get one.
    void refusals_data()
    {
        QTest::addColumn<qint32>("id");
        QTest::addColumn<QString>("create"); // what the refusal says; empty: allowed
        QTest::addColumn<QString>("remove");
        QTest::newRow("top node") << 0 << u"top node"_s << u"has no variable table"_s;
        QTest::newRow("files node") << 1 << u"already has"_s << u"files node"_s;
        QTest::newRow("values node") << 5 << u"already has"_s << QString();
        QTest::newRow("leaf") << 6 << u"has no sub nodes"_s << u"has no variable table"_s;
        QTest::newRow("node with children") << 9 << QString() << u"has no variable table"_s;
    }
    void refusals()
    {
        QFETCH(qint32, id);
        QFETCH(QString, create);
        QFETCH(QString, remove);
        Project p;
        const Node *n = p.tree.findNodeById(id);
        QVERIFY(n);
        // Pairing each actual refusal with the expected one lets both actions share one check.
        // Matching a fragment with contains keeps the rows to the key words of each message.
        for (const auto &[got, want] : {std::pair{createValueTableRefusal(p.tree, n), create},
                                        std::pair{removeValueTableRefusal(p.tree, n), remove}}) {
            if (want.isEmpty())
                QVERIFY2(got.isEmpty(), qPrintable(got));
            else
                QVERIFY2(got.contains(want), qPrintable(got));
        }
    }

    void remove_deletesTableAndIndexAndClearsState()
    {
        Project p;
        Node *n = p.work();
        // The index file sits beside the table at DbfTable::indexPath and must go with it.
        const QString mdx = DbfTable::indexPath(p.path(5));
        QVERIFY(QFileInfo::exists(mdx));
        QString error;
        QVERIFY2(removeValueTable(p.tree, n, p.folder, &error), qPrintable(error));
        QVERIFY(!QFileInfo::exists(p.path(5)));
        QVERIFY(!QFileInfo::exists(mdx));
        QCOMPARE(n->state() & nsValues, 0);
        // The table pointer is cleared as well as the state flag, so nothing keeps using the
        // deleted file.
        QVERIFY(!n->data.varTable);
        QVERIFY(p.tree.treeModified());
        // The files table is not touched.
        vartest::verifyIndex(p.path(1));
    }

    void remove_filesCannotGo_nodeKeepsItsTable()
    {
        Project p;
        Node *n = p.work();
        // The folder write-protected: the table file cannot be deleted.
        QFile::Permissions perms = QFile::permissions(p.folder);
        QVERIFY(QFile::setPermissions(p.folder, QFile::ReadOwner | QFile::ExeOwner));
        // remove() really deletes the file if it can, so success here means the write protection
        // does not hold for this user. The permissions are put back before QSKIP returns.
        if (QFileInfo(p.folder).isWritable() || QFile(p.path(5)).remove()) {
            QFile::setPermissions(p.folder, perms);
            QSKIP("files can be deleted from a write-protected folder here (running as root?)");
        }
        QString error;
        const bool ok = removeValueTable(p.tree, n, p.folder, &error);
        // Permissions are restored before the checks, so a failing QVERIFY does not leave a folder
        // the temporary cleanup cannot empty.
        QFile::setPermissions(p.folder, perms);
        QVERIFY(!ok);
        QVERIFY2(error.contains(u"db5"_s), qPrintable(error));
        // A failed removal keeps the flag, the open table and an unmodified tree, so the node
        // still matches the files on disk.
        QCOMPARE(n->state() & nsValues, int(nsValues));
        QVERIFY(variableTable(n) && variableTable(n)->isOpen());
        QVERIFY(!p.tree.treeModified());
    }

    // Number fields take trimmed whole numbers that fit in 32 bits, and empty input empties the
    // cell. Text fields take at most 20 characters that code page 1252 can encode. Program and
    // hidden columns refuse all input.
    void setValue_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored"); // invalid QVariant: refused, nothing stored
        QTest::addColumn<QString>("says");
        QTest::newRow("whole number") << u"age"_s << u"42"_s << QVariant(42) << QString();
        QTest::newRow("blanks around a number")
            << u"age"_s << u" -3 "_s << QVariant(-3) << QString();
        QTest::newRow("empty empties") << u"age"_s << QString() << QVariant(QString()) << QString();
        QTest::newRow("letters in a number") << u"age"_s << u"abc"_s << QVariant() << u"\"abc\""_s;
        QTest::newRow("decimal in a number")
            << u"age"_s << u"4.5"_s << QVariant() << u"whole numbers"_s;
        QTest::newRow("beyond 32 bits")
            << u"age"_s << u"3000000000"_s << QVariant() << u"outside"_s;
        QTest::newRow("text") << u"group"_s << u"\u00C5rhus"_s << QVariant(u"\u00C5rhus"_s)
                              << QString();
        QTest::newRow("text of the full size")
            << u"group"_s << QString(20, u'x') << QVariant(QString(20, u'x')) << QString();
        QTest::newRow("text too long")
            << u"group"_s << QString(21, u'x') << QVariant() << u"at most 20"_s;
        QTest::newRow("outside cp1252")
            << u"group"_s << u"\u4E2D"_s << QVariant() << u"code page 1252"_s;
        QTest::newRow("program's column")
            << u"NumCod"_s << u"1"_s << QVariant() << u"cannot be edited"_s;
        QTest::newRow("hidden column")
            << u"z__id"_s << u"1"_s << QVariant() << u"cannot be edited"_s;
    }
    void setValue()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QFETCH(QString, says);
        Project p;
        VariableTable &t = *variableTable(p.files());
        const QByteArray before = morlatest::readAll(p.path(1));
        QString why;
        // The edit goes to row 0, the first row of the files table.
        const bool ok = setVariableValue(t, 0, t.dbf().fieldIndex(field), typed, &why);
        QCOMPARE(ok, stored.isValid());
        if (!ok) {
            QVERIFY2(why.contains(says), qPrintable(why));
            // A refusal must leave the file byte for byte as it was.
            QCOMPARE(morlatest::readAll(p.path(1)), before);
            return;
        }
        // In the file at once, read through another handle.
        const QVariant got = vartest::rowsOf(p.path(1), {field}).value(0).value(0);
        // An emptied cell may read back as null or as an empty string, so either is accepted.
        if (stored.toString().isEmpty())
            QVERIFY(got.isNull() || got.toString().isEmpty());
        else
            QCOMPARE(got.toString(), stored.toString());
        // Editing a user column must not change the program's columns of the same row.
        QCOMPARE(vartest::rowsOf(p.path(1), {u"z__ix"_s, u"z__id"_s, u"SeqNum"_s}).value(0),
                 (QVariantList{0, 2, 1}));
        vartest::verifyIndex(p.path(1));
    }
};
// Adds the class to the test registry, so the suite runs it.
MORLA_TEST(TestValueTables)
#include "tst_valuetables.moc"
