/*
 * Checks how conditions filter the rows of the fixture project's files table, how compareOrdinal
 * orders strings, and how applySelection marks the files node's children. parse turns phrases such
 * as "age < 0 or age > 30" into a ConditionList. passes() evaluates that list on each row and
 * writes one character per row, so each data row states its expected result as a short pattern.
 */
#include "core/retrieval/conditions.h"
#include "support/core/testregistry.h"
#include "support/core/vartestutil.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The files table of the fixture: column 5 "age" (a number), 6 "group" (a string); rows
// (34, "A"), (empty, "Båd"), (-7, empty).
constexpr int kAge = 5;
constexpr int kGroup = 6;

// "age<0 or age>30 and group=A" as conditions: column, relation and value per triple, joined
// by the words between them.
ConditionList parse(const QString &text)
{
    // parse stores each relation word's position in this list, so "<" becomes 0 and "<>" becomes
    // 5; an unknown word becomes -1.
    static const QStringList relations = {u"<"_s, u"<="_s, u"="_s, u">="_s, u">"_s, u"<>"_s};
    ConditionList list;
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    // Words come in fours: column, relation, value and the word joining to the next condition, so
    // "age < 0 or age > 30" gives two conditions, the first joined by or.
    for (qsizetype i = 0; i < words.size(); i += 4) {
        Condition c;
        // Any column word but age and group, such as Name, maps to column 2.
        c.column = words.at(i) == u"age"_s ? kAge : words.at(i) == u"group"_s ? kGroup : 2;
        c.relation = int(relations.indexOf(words.at(i + 1)));
        // Two single quotes stand for an empty value, since a split on spaces cannot yield an
        // empty word.
        c.value = words.at(i + 2) == u"''"_s ? QString() : words.at(i + 2);
        if (i + 3 < words.size())
            c.join = words.at(i + 3) == u"and"_s ? joinAnd : joinOr;
        list.push_back(c);
    }
    return list;
}

// Returns one character per table row: '!' where evaluation reports an error, otherwise '1' or '0'
// for pass, so the three fixture rows give a pattern such as "001".
QString passes(const DbfTable &table, const ConditionList &list)
{
    QString out;
    for (int row = 0; row < table.rowCount(); ++row) {
        const ConditionResult r = evaluateConditions(table, row, &list);
        // ok() is checked first, so a row with an error shows '!' whatever its pass flag holds.
        out += !r.ok() ? u'!' : r.pass ? u'1' : u'0';
    }
    return out;
}

} // namespace

class ConditionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void evaluateConditions_data()
    {
        QTest::addColumn<QString>("conditions");
        QTest::addColumn<QString>("rows");
        QTest::newRow("one number condition") << u"age < 0"_s << u"001"_s;
        // The second row's empty age compares as 0, so only that row passes.
        QTest::newRow("empty number counts as 0") << u"age = 0"_s << u"010"_s;
        QTest::newRow("one string condition") << u"group = A"_s << u"100"_s;
        // Conditions join strictly left to right: (age < 0 or age > 30) and group = A passes only
        // row one; with and before or, the third row, age -7, would pass too and give 101.
        QTest::newRow("left to right, no precedence")
            << u"age < 0 or age > 30 and group = A"_s << u"100"_s;
        QTest::newRow("and then or") << u"group = A and age > 0 or age < 0"_s << u"101"_s;
        // '' parses to an empty value, so <> fails only the third row, whose group is empty.
        QTest::newRow("not equal, empty string") << u"group <> ''"_s << u"110"_s;
        QTest::newRow("column before the variables") << u"Name >= /t/th"_s << u"011"_s;
        QTest::newRow("value not a number") << u"age > 3x"_s << u"!!!"_s;
        QTest::newRow("equal bound") << u"age >= 34"_s << u"100"_s;
    }
    void evaluateConditions()
    {
        QFETCH(QString, conditions);
        QFETCH(QString, rows);
        vartest::Project p;
        QCOMPARE(passes(variableTable(p.files())->dbf(), parse(conditions)), rows);
    }

    void evaluateConditions_noList_passes()
    {
        vartest::Project p;
        QVERIFY(::evaluateConditions(variableTable(p.files())->dbf(), 0, nullptr).pass);
    }

    void evaluateConditions_badValue_namesValueAndVariable()
    {
        vartest::Project p;
        const ConditionList list = parse(u"age > 3x"_s);
        const ConditionResult r = ::evaluateConditions(variableTable(p.files())->dbf(), 0, &list);
        QVERIFY(r.error.contains(u"\"3x\""_s));
        QVERIFY(r.error.contains(u"\"age\""_s));
    }

    void compareOrdinal_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("capital before small") << u"B"_s << u"a"_s << -1;
        QTest::newRow("by character") << u"abc"_s << u"abd"_s << -1;
        QTest::newRow("prefix first") << u"ab"_s << u"abc"_s << -1;
        QTest::newRow("case matters") << u"a"_s << u"A"_s << 1;
        QTest::newRow("equal") << u"Båd"_s << u"Båd"_s << 0;
        // By cp1252 byte: the euro sign is 0x80, before Å (0xC5), though its code is higher.
        QTest::newRow("code page order") << u"\u20AC"_s << u"\u00C5"_s << -1;
    }
    void compareOrdinal()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int c = ::compareOrdinal(a, b);
        // Only the sign of compareOrdinal's result is fixed, so it is folded to -1, 0 or 1.
        QCOMPARE((c > 0) - (c < 0), sign);
    }

    void applySelection_marksChildrenAndKeepsModifiedMark()
    {
        vartest::Project p;
        Node *files = p.files();
        p.tree.setState(files->child(0), nsPassive);
        const ConditionList list = parse(u"age < 0"_s);
        const SelectionResult r = applySelection(p.tree, files, variableTable(files)->dbf(), &list);
        QVERIFY(r.ok());
        // Children pair with table rows in order; only row three, age -7, passes age < 0, so
        // children 0 and 1 end passive and child 2 active.
        QCOMPARE(r.visited, 3);
        QCOMPARE(files->child(0)->state(), int(nsPassive));
        QCOMPARE(files->child(1)->state(), int(nsPassive));
        QCOMPARE(files->child(2)->state(), 0);
        QVERIFY(!p.tree.treeModified());

        // No conditions: every child becomes active; other state bits stay.
        p.tree.setState(files->child(1), nsPassive | nsValues);
        // A null list selects every child, clearing only the passive bit.
        QVERIFY(applySelection(p.tree, files, variableTable(files)->dbf(), nullptr).ok());
        QCOMPARE(files->child(0)->state(), 0);
        QCOMPARE(files->child(1)->state(), int(nsValues));
    }

    // A value that is no number stops the run where it is first tested; every condition is
    // tested on every row, so that is the first row, and every mark stays as it was.
    void applySelection_badValue_stopsWhereItFails()
    {
        vartest::Project p;
        Node *files = p.files();
        p.tree.setState(files->child(2), nsPassive);
        // group = A already passes row 0, yet age = x is still tested there, so the run fails
        // before any child is counted.
        const ConditionList list = parse(u"group = A or age = x"_s);
        const SelectionResult r = applySelection(p.tree, files, variableTable(files)->dbf(), &list);
        QVERIFY(!r.ok());
        QCOMPARE(r.visited, 0);
        QCOMPARE(files->child(2)->state(), int(nsPassive));
    }
};

MORLA_TEST(ConditionsTest)
#include "tst_conditions.moc"
