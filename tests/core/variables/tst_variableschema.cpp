/*
 * Tests changes to a value table's columns: reading a typed size, the refusals checked before a
 * rebuild, and adding or removing variables by rebuilding the table through a temporary table.
 * addVariables takes names and size texts as parallel lists. A size of "0" gives an Integer column
 * and a positive size gives a string column of that width. After a rebuild the open table is the
 * new one with its column settings kept, and the temporary table is gone. A refused or empty
 * change leaves the file unrewritten. The last test reads the result with Python's dbf module.
 */
#include "core/variables/valuetables.h"
#include "support/core/dbftestutil.h"
#include "support/core/testregistry.h"
#include "support/core/vartestutil.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;
using vartest::Project;

namespace {

// The modification time shows that a no-op removal did not rewrite the file, even with the same
// bytes.
QDateTime modified(const QString &path)
{
    return QFileInfo(path).lastModified();
}

} // namespace

// Adding and removing variables, and the checks made before a table is rebuilt.
class TestVariableSchema final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Blanks anywhere are dropped and only ASCII digits are accepted. The result is the plain
    // number text, so "007" gives "7" and "00" gives "0". Signs, decimals, empty input and other
    // scripts' digits are refused.
    void readSizeText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("sizeText");
        QTest::newRow("plain") << u"20"_s << true << u"20"_s;
        QTest::newRow("blanks inside and around") << u" 2 0 "_s << true << u"20"_s;
        QTest::newRow("zero") << u"0"_s << true << u"0"_s;
        QTest::newRow("zeros are the numerical 0") << u"00"_s << true << u"0"_s;
        QTest::newRow("leading zeros") << u"007"_s << true << u"7"_s;
        QTest::newRow("empty") << QString() << false << QString();
        QTest::newRow("blanks only") << u"  "_s << false << QString();
        QTest::newRow("negative") << u"-1"_s << false << QString();
        QTest::newRow("plus sign") << u"+3"_s << false << QString();
        QTest::newRow("decimal") << u"1.5"_s << false << QString();
        QTest::newRow("letters") << u"abc"_s << false << QString();
        QTest::newRow("arabic-indic digit") << u"\u0662"_s << false << QString();
    }
    void readSizeText()
    {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(QString, sizeText);
        // On refusal the out value is not checked; only the return value matters.
        QString got = u"untouched"_s;
        QCOMPARE(::readSizeText(typed, &got), ok);
        if (ok)
            QCOMPARE(got, sizeText);
    }

    // Names are compared without case against every table column, the program's included, and
    // against names already pending. "Extra" clashes with the pending "extra". Names have at most
    // 10 characters, start with a letter and hold only cp1252 characters. String sizes go up to
    // 255.
    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("says"); // empty: accepted
        QTest::newRow("numerical") << u"income"_s << u"0"_s << QString();
        QTest::newRow("ten characters, cp1252 letter")
            << u"\u00C5lder_2345"_s << u"1"_s << QString();
        QTest::newRow("largest string") << u"note"_s << u"255"_s << QString();
        QTest::newRow("existing variable, other case")
            << u"AGE"_s << u"0"_s << u"already has a column named \"AGE\""_s;
        QTest::newRow("program's column") << u"seqnum"_s << u"0"_s << u"already has a column"_s;
        QTest::newRow("pending already") << u"Extra"_s << u"0"_s << u"already in the list"_s;
        QTest::newRow("too long") << u"abcdefghijk"_s << u"0"_s << u"longer than 10 characters"_s;
        QTest::newRow("digit first") << u"1st"_s << u"0"_s << u"must begin with a letter"_s;
        QTest::newRow("blank inside") << u"my var"_s << u"0"_s << u"contains \" \""_s;
        QTest::newRow("outside cp1252") << u"a\u011Fe"_s << u"0"_s << u"contains \"\u011F\""_s;
        QTest::newRow("string too large") << u"memo"_s << u"256"_s << u"at most 255 characters"_s;
    }
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, size);
        QFETCH(QString, says);
        const QStringList table{u"z__ix"_s,  u"z__id"_s,  u"Name"_s,
                                u"SeqNum"_s, u"NumCod"_s, u"age"_s};
        // The size is checked only when the name passes, so each row expects exactly one reason.
        QString why = variableNameRefusal(name, table, {u"extra"_s});
        if (why.isEmpty())
            why = sizeRefusal(size);
        if (says.isEmpty())
            QVERIFY2(why.isEmpty(), qPrintable(why));
        else
            QVERIFY2(why.contains(says), qPrintable(why));
    }

    // maxVariableTableFields - 1 columns leave room for exactly one more, and a pending name takes
    // a place too, so "last" is refused once "other" is pending.
    void refusal_tableFull()
    {
        QStringList table;
        for (int i = 0; i < maxVariableTableFields - 1; ++i)
            table << u"v"_s + QString::number(i);
        QVERIFY(variableNameRefusal(u"last"_s, table, {}).isEmpty());
        QVERIFY(variableNameRefusal(u"last"_s, table, {u"other"_s}).contains(u"at most 255"_s));
    }

    void add_appendsColumnsAndKeepsEveryRow()
    {
        Project p;
        const QString path = p.path(1);
        const QList<QVariantList> before =
            vartest::rowsOf(path, {u"z__ix"_s, u"z__id"_s, u"Name"_s, u"SeqNum"_s, u"NumCod"_s,
                                   u"age"_s, u"group"_s});
        QVERIFY(!before.isEmpty());
        VariableTable &t = *variableTable(p.files());
        QString error;
        // "0" gives Integer columns, and "30" gives a string column of width 30.
        QVERIFY2(addVariables(t, {u"income"_s, u"town"_s, u"zero"_s}, {u"0"_s, u"30"_s, u"0"_s},
                              p.folder, &error),
                 qPrintable(error));

        QCOMPARE(vartest::fieldNames(path),
                 (QStringList{u"z__ix"_s, u"z__id"_s, u"Name"_s, u"SeqNum"_s, u"NumCod"_s, u"age"_s,
                              u"group"_s, u"income"_s, u"town"_s, u"zero"_s}));
        const QList<DbfField> fields = t.dbf().fields();
        QCOMPARE(fields[5].type, DbfField::Type::Integer);
        QCOMPARE(fields[6], DbfField::string(u"group"_s, 20));
        QCOMPARE(fields[7].type, DbfField::Type::Integer);
        QCOMPARE(fields[8], DbfField::string(u"town"_s, 30));
        QCOMPARE(fields[9].type, DbfField::Type::Integer);
        // Old columns as they were, in the same row order; the new ones empty.
        QCOMPARE(vartest::rowsOf(path, {u"z__ix"_s, u"z__id"_s, u"Name"_s, u"SeqNum"_s, u"NumCod"_s,
                                        u"age"_s, u"group"_s}),
                 before);
        // On existing rows the new Integer column reads as null and the new string column as an
        // empty string.
        for (const QVariantList &row : vartest::rowsOf(path, {u"income"_s, u"town"_s}))
            QCOMPARE(row, (QVariantList{QVariant(), QString()}));
        // The open table is the rebuilt one, with its column settings; the temporary table is
        // gone.
        QCOMPARE(t.dbf().fieldCount(), 10);
        // Column settings carry over to the rebuilt table, while the new column 7 stays editable.
        QVERIFY(t.isHidden(0) && t.isReadOnly(2) && !t.isReadOnly(7));
        QVERIFY(!DbfTable::exists(temporaryTablePath(p.folder)));
        vartest::verifyIndex(path);
    }

    void add_refusedName_changesNothing()
    {
        Project p;
        const QString path = p.path(1);
        const QByteArray before = morlatest::readAll(path);
        QString error;
        // "Group" clashes with "group" without case, so the whole call is refused, even though
        // "ok" alone would pass.
        QVERIFY(!addVariables(*variableTable(p.files()), {u"ok"_s, u"Group"_s}, {u"0"_s, u"5"_s},
                              p.folder, &error));
        QVERIFY2(error.contains(u"\"Group\""_s), qPrintable(error));
        QCOMPARE(morlatest::readAll(path), before);
        QVERIFY(!DbfTable::exists(temporaryTablePath(p.folder)));
    }

    void remove_keepsTableOrderAndEveryRow()
    {
        Project p;
        VariableTable &t = *variableTable(p.files());
        QString error;
        QVERIFY(addVariables(t, {u"c"_s, u"d"_s}, {u"0"_s, u"4"_s}, p.folder, &error));
        // Values in row 1 show that data in added columns survives the later rebuild.
        QVERIFY(t.dbf().updateRow(1, {{u"c"_s, 9}, {u"d"_s, u"dd"_s}}));
        const QString path = p.path(1);
        const QList<QVariantList> kept =
            vartest::rowsOf(path, {u"z__ix"_s, u"z__id"_s, u"Name"_s, u"SeqNum"_s, u"NumCod"_s,
                                   u"group"_s, u"d"_s});
        // Named out of table order: the columns left keep the table's order.
        QVERIFY2(removeVariables(t, {u"c"_s, u"age"_s}, p.folder, &error), qPrintable(error));
        QCOMPARE(vartest::fieldNames(path),
                 (QStringList{u"z__ix"_s, u"z__id"_s, u"Name"_s, u"SeqNum"_s, u"NumCod"_s,
                              u"group"_s, u"d"_s}));
        QCOMPARE(vartest::rowsOf(path, {u"z__ix"_s, u"z__id"_s, u"Name"_s, u"SeqNum"_s, u"NumCod"_s,
                                        u"group"_s, u"d"_s}),
                 kept);
        // Only user columns are listed; the program's columns are left out.
        QCOMPARE(userVariableNames(t.dbf()), (QStringList{u"group"_s, u"d"_s}));
        QVERIFY(!DbfTable::exists(temporaryTablePath(p.folder)));
        vartest::verifyIndex(path);
    }

    void remove_nothingOrNoSuchVariable_leavesTableUntouched_data()
    {
        QTest::addColumn<QStringList>("toRemove");
        QTest::addColumn<bool>("ok");
        // An empty list succeeds without a rebuild. A list with one program column fails as a
        // whole, although "group" exists, and so does an unknown name.
        QTest::newRow("empty list") << QStringList() << true;
        QTest::newRow("program's column") << QStringList{u"group"_s, u"SeqNum"_s} << false;
        QTest::newRow("unknown") << QStringList{u"height"_s} << false;
    }
    void remove_nothingOrNoSuchVariable_leavesTableUntouched()
    {
        QFETCH(QStringList, toRemove);
        QFETCH(bool, ok);
        Project p;
        const QString path = p.path(1);
        const QByteArray before = morlatest::readAll(path);
        const QDateTime stamp = modified(path);
        QString error;
        // Whether it succeeds or fails, the call must not touch the file; the next checks compare
        // its bytes and time.
        QCOMPARE(removeVariables(*variableTable(p.files()), toRemove, p.folder, &error), ok);
        if (!ok)
            QVERIFY2(error.contains(u"has no variable named"_s), qPrintable(error));
        QCOMPARE(morlatest::readAll(path), before);
        QCOMPARE(modified(path), stamp);
    }

    void tableWithVariables_readByPythonDbf()
    {
        // The test is skipped without the Python module, so it passes on machines that lack it.
        if (dbftest::pythonWithDbf().isEmpty())
            QSKIP("python3 with the dbf module (python3-dbf) is not installed");
        Project p;
        VariableTable &t = *variableTable(p.files());
        QString error;
        // Through the same steps the window takes: a rebuild, then values typed into cells.
        QVERIFY(addVariables(t, {u"income"_s}, {u"0"_s}, p.folder, &error));
        QVERIFY(setVariableValue(t, 1, t.dbf().fieldIndex(u"income"_s), u"123456"_s, &error));
        QVERIFY(setVariableValue(t, 2, t.dbf().fieldIndex(u"group"_s), u"\u00C6bler & p\u00E6rer"_s,
                                 &error));
        const QJsonObject dump = dbftest::dumpWithPython(p.path(1), &error);
        QVERIFY2(!dump.isEmpty(), qPrintable(error));

        QStringList names;
        // Names are compared in lower case, so the check does not depend on the case the dump
        // reports.
        for (const QJsonValue &f : dump[u"fields"_s].toArray())
            names << f.toArray()[0].toString().toLower();
        QCOMPARE(names, (QStringList{u"z__ix"_s, u"z__id"_s, u"name"_s, u"seqnum"_s, u"numcod"_s,
                                     u"age"_s, u"group"_s, u"income"_s}));
        const QJsonArray group = dump[u"fields"_s].toArray()[6].toArray();
        // In dBASE terms "C" is a character field, here of width 20, and "N" is a numeric field.
        QCOMPARE(group[1].toString(), u"C"_s);
        QCOMPARE(group[2].toInt(), 20);
        QCOMPARE(dump[u"fields"_s].toArray()[7].toArray()[1].toString(), u"N"_s);

        const QJsonArray records = dump[u"records"_s].toArray();
        QCOMPARE(records.size(), 3);
        // A null JSON value stands for an empty Integer cell. The other values are the Project's
        // fixture data and the edits made above.
        const QList<QJsonArray> want{
            {0, 2, u"/t/one.rtf"_s, 1, 5, 34, u"A"_s, QJsonValue()},
            {1, 3, u"/t/two.rtf"_s, 2, 0, QJsonValue(), u"B\u00E5d"_s, 123456},
            {2, 4, u"/t/three.rtf"_s, 3, 2, -7, u"\u00C6bler & p\u00E6rer"_s, QJsonValue()},
        };
        for (int r = 0; r < 3; ++r) {
            const QJsonObject rec = records[r].toObject();
            QVERIFY(!rec[u"deleted"_s].toBool());
            const QJsonArray values = rec[u"values"_s].toArray();
            for (int i = 0; i < 8; ++i) {
                const QJsonValue w = want[r][i];
                const QByteArray where =
                    "row " + QByteArray::number(r) + " field " + names[i].toLatin1();
                // Strings are compared as text, and nulls must stay null. Numbers are compared as
                // doubles, because JSON numbers carry no integer type.
                if (w.isString())
                    QVERIFY2(values[i].toString() == w.toString(), where.constData());
                else if (w.isNull())
                    QVERIFY2(values[i].isNull(), where.constData());
                else
                    QVERIFY2(values[i].toDouble() == w.toDouble(), where.constData());
            }
        }
    }
};
// Adds the class to the test registry, so the suite runs it.
MORLA_TEST(TestVariableSchema)
#include "tst_variableschema.moc"
