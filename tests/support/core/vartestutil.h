#pragma once

#include "core/nodes/nodetree.h"
#include "core/platform/dbase/dbftable.h"
#include "core/platform/dbase/mdxfile.h"
#include "core/project/projectlifecycle.h"
#include "core/variables/variableschema.h"
#include "core/variables/variabletable.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantList>

// Fixtures of the variables tests: a project folder whose files table already has user
// variables with values, the rows of a table as read from its file, and a check of the index
// file against the table.
namespace vartest {

using namespace Qt::StringLiterals;

// A project "Alpha" with three text files, whose files table db1.dbf has the variables "age"
// (numerical) and "group" (alphabetical, 20) filled in, a values node "Work" (identifier 5) with
// three children, and a node "Emotions" (identifier 9) with two children and no table.
struct Project
{
    QTemporaryDir dir;
    QString folder;
    NodeTree tree;
    QString error;

    Project()
    {
        folder = dir.filePath(u"Alpha.mpf"_s);
        QDir().mkpath(folder);
        buildProjectTree(tree, u"Alpha"_s, {u"/t/one.rtf"_s, u"/t/two.rtf"_s, u"/t/three.rtf"_s});
        bool ok = createFilesTable(tree.filesNode(), folder, &error);
        Node *work =
            tree.appendChild(tree.topNode(), u"Work"_s, nsValues, tree.takeNextNodeId(), 0, 0);
        for (const QString &n : {u"Paid"_s, u"Unpaid"_s, u"Other"_s})
            tree.appendChild(work, n, 0, tree.takeNextNodeId(), 0, 0);
        ok = ok && createVariableTableFor(work, folder, 1, &error);
        Node *emotions =
            tree.appendChild(tree.topNode(), u"Emotions"_s, 0, tree.takeNextNodeId(), 0, 0);
        for (const QString &n : {u"Anger"_s, u"Joy"_s})
            tree.appendChild(emotions, n, 0, tree.takeNextNodeId(), 0, 0);

        VariableTable *t = variableTable(tree.filesNode());
        ok = ok && addVariables(*t, {u"age"_s, u"group"_s}, {u"0"_s, u"20"_s}, folder, &error);
        ok = ok && t->dbf().updateRow(0, {{u"age"_s, 34}, {u"group"_s, u"A"_s}});
        ok = ok && t->dbf().updateRow(1, {{u"group"_s, u"B\u00E5d"_s}});
        ok = ok && t->dbf().updateRow(2, {{u"age"_s, -7}});
        ok = ok && t->setNumCod(0, 5) && t->setNumCod(2, 2);
        if (!ok)
            qWarning("fixture: %s", qPrintable(error.isEmpty() ? t->errorString() : error));
        tree.setTreeModified(false);
    }

    Node *files() const { return tree.filesNode(); }
    Node *work() const { return tree.findNodeById(5); }
    Node *emotions() const { return tree.findNodeById(9); }
    QString path(qint32 id) const { return variableTablePath(folder, id); }
};

// The field names of the table at path.
inline QStringList fieldNames(const QString &path)
{
    DbfTable t;
    QStringList out;
    if (t.open(path)) {
        for (const DbfField &f : t.fields())
            out << f.name;
    }
    return out;
}

// Every row of the table at path, as read from its file: the values of the named columns.
inline QList<QVariantList> rowsOf(const QString &path, const QStringList &columns)
{
    DbfTable t;
    QList<QVariantList> out;
    if (!t.open(path))
        return out;
    for (int r = 0; r < t.rowCount(); ++r) {
        QVariantList row;
        for (const QString &c : columns)
            row << t.value(r, c);
        out << row;
    }
    return out;
}

// The rows of the files table of Project, with the columns that every operation must keep.
inline QList<QVariantList> keptFilesRows(const QString &path)
{
    return rowsOf(path, {u"z__ix"_s, u"z__id"_s, u"Name"_s, u"SeqNum"_s, u"NumCod"_s});
}

// The table's index file walks both tags, "SortIx" on "z__ix" and "NodeId" on "z__id", over
// every row in key order, and the table is marked as having it.
inline void verifyIndex(const QString &tablePath)
{
    DbfTable t;
    QVERIFY2(t.open(tablePath), qPrintable(t.errorString()));
    QVERIFY2(t.indexWarning().isEmpty(), qPrintable(t.indexWarning()));
    QFile raw(tablePath);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QCOMPARE(uchar(raw.read(29).at(28)), uchar(1)); // production index mark
    MdxFile mdx;
    QVERIFY2(mdx.read(DbfTable::indexPath(tablePath)), qPrintable(mdx.errorString()));
    QCOMPARE(mdx.tags().size(), qsizetype(2));
    const QList<std::pair<QString, QString>> expected{{u"SortIx"_s, u"z__ix"_s},
                                                      {u"NodeId"_s, u"z__id"_s}};
    for (qsizetype i = 0; i < 2; ++i) {
        const MdxFile::Tag &tag = mdx.tags()[i];
        QCOMPARE(tag.name, expected[i].first);
        QCOMPARE(tag.expression.toLower(), expected[i].second.toLower());
        QCOMPARE(tag.entries.size(), qsizetype(t.rowCount()));
        double previous = -1e300;
        QList<int> walked;
        for (const MdxFile::Entry &e : tag.entries) {
            QVERIFY(e.record >= 1 && e.record <= quint32(t.rowCount()));
            const auto key = MdxFile::numericValue(e.key);
            QVERIFY(key.has_value());
            QCOMPARE(*key, t.value(int(e.record) - 1, expected[i].second).toDouble());
            QVERIFY(*key >= previous);
            previous = *key;
            walked << int(e.record) - 1;
        }
        QCOMPARE(walked, t.rowsInIndexOrder(tag.name));
    }
}

} // namespace vartest
