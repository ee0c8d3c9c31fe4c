#include "core/prestructured/prestructuredparser.h"
#include "support/core/testregistry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// "begin-end code" per stretch, for readable failures.
QStringList describe(const std::vector<PrestructuredSegment> &segments)
{
    QStringList out;
    for (const PrestructuredSegment &s : segments)
        out << u"%1-%2 %3"_s.arg(s.begin).arg(s.end).arg(s.code);
    return out;
}

// Lines joined with CR LF, each ended by one unless lastBreak is false.
QString lines(const QStringList &l, bool lastBreak = true)
{
    QString t = l.join(u"\r\n"_s);
    if (lastBreak && !l.isEmpty())
        t += u"\r\n"_s;
    return t;
}

} // namespace

class TestPrestructuredParser final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");

        // Line 1 "Work I like my job" is 0..19 with its break, line 2 " and my boss" 20..33,
        // line 3 "Home I live alone" 34..52.
        QTest::newRow("code with text and a continuation")
            << lines({u"Work I like my job"_s, u" and my boss"_s, u"Home I live alone"_s})
            << QStringList{u"0-33 Work"_s, u"34-52 Home"_s};
        // "Work" 0..5, "I like my job" 6..20, "Home" 21..26, "alone" 27..33.
        QTest::newRow("code alone codes the next line")
            << lines({u"Work"_s, u"I like my job"_s, u"Home"_s, u"alone"_s})
            << QStringList{u"6-20 Work"_s, u"27-33 Home"_s};
        QTest::newRow("empty lines between codes belong to nothing")
            << lines({u""_s, u"Work yes"_s, u""_s, u""_s, u"Home no"_s})
            << QStringList{u"2-11 Work"_s, u"16-24 Home"_s};
        QTest::newRow("a space line after an empty line is no continuation")
            << lines({u"Work yes"_s, u""_s, u" and more"_s, u"Home no"_s})
            << QStringList{u"0-9 Work"_s, u"23-31 Home"_s};
        QTest::newRow("a line of one tab is skipped")
            << lines({u"\t"_s, u"Work yes"_s}) << QStringList{u"3-12 Work"_s};
        QTest::newRow("tab and one word is a code alone")
            << lines({u"\tHome"_s, u"alone"_s}) << QStringList{u"7-13 Home"_s};
        QTest::newRow("a tab is not a continuation")
            << lines({u"Work yes"_s, u"\tno more"_s}) << QStringList{u"0-9 Work"_s};
        QTest::newRow("line beginning with white space codes nothing")
            << lines({u" Work yes"_s, u"\tHome is here"_s}) << QStringList{};
        QTest::newRow("trailing white space after a word alone")
            << lines({u"Work \t"_s, u"yes"_s}) << QStringList{u"8-12 Work"_s};
        QTest::newRow("the word keeps what is not a space, less trailing tabs")
            << lines({u"Wo:rk\t yes"_s}) << QStringList{u"0-11 Wo:rk"_s};
        QTest::newRow("code alone takes its next line whatever it begins with")
            << lines({u"Work"_s, u" yes"_s, u" and more"_s, u"no"_s})
            << QStringList{u"6-22 Work"_s};
        QTest::newRow("code alone followed by an empty line")
            << lines({u"Work"_s, u""_s, u"Home no"_s})
            << QStringList{u"6-7 Work"_s, u"8-16 Home"_s};
        QTest::newRow("a code met twice is two stretches")
            << lines({u"Work a"_s, u"Work b"_s}) << QStringList{u"0-7 Work"_s, u"8-15 Work"_s};
        QTest::newRow("no line break at all: nothing is parsed")
            << u"Work I like my job"_s << QStringList{};
        QTest::newRow("last line without a break stays uncoded")
            << lines({u"Work yes"_s, u"Home no"_s}, false) << QStringList{u"0-9 Work"_s};
        QTest::newRow("a continuation without a break stays out")
            << lines({u"Work yes"_s, u" and no"_s}, false) << QStringList{u"0-9 Work"_s};
        QTest::newRow("code alone before a last line without a break codes nothing")
            << lines({u"Work yes"_s, u"Home"_s, u"alone"_s}, false) << QStringList{u"0-9 Work"_s};
        QTest::newRow("code alone as the last line codes nothing")
            << lines({u"Work yes"_s, u"Home"_s}) << QStringList{u"0-9 Work"_s};
        QTest::newRow("empty text") << QString() << QStringList{};
        QTest::newRow("only breaks") << u"\r\n\r\n\r\n"_s << QStringList{};
    }

    // A Rich Text document's last paragraph ends with its paragraph mark, which the catalog
    // text does not hold: the end of the text ends the last line, at the mark's place.
    void parse_endClosesLastLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // "Work yes" 0..9 with its break, "Home no" 10..16, the text's length 17.
        QTest::newRow("the last line codes itself") << lines({u"Work yes"_s, u"Home no"_s}, false)
                                                    << QStringList{u"0-9 Work"_s, u"10-17 Home"_s};
        QTest::newRow("a continuation as the last line")
            << lines({u"Work yes"_s, u" and no"_s}, false) << QStringList{u"0-17 Work"_s};
        QTest::newRow("code alone before the last line")
            << lines({u"Work yes"_s, u"Home"_s, u"alone"_s}, false)
            << QStringList{u"0-9 Work"_s, u"16-21 Home"_s};
        QTest::newRow("code alone as the last line codes nothing")
            << lines({u"Work yes"_s, u"Home"_s}, false) << QStringList{u"0-9 Work"_s};
        QTest::newRow("one line, no break at all")
            << u"Work I like my job"_s << QStringList{u"0-18 Work"_s};
        QTest::newRow("a final break ends the text as before")
            << lines({u"Work yes"_s, u"Home no"_s}) << QStringList{u"0-9 Work"_s, u"10-18 Home"_s};
        QTest::newRow("empty text") << QString() << QStringList{};
    }
    void parse_endClosesLastLine()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        const std::vector<PrestructuredSegment> found = PrestructuredParser(text, true).parseAll();
        QCOMPARE(describe(found), expected);
        for (const PrestructuredSegment &s : found)
            QVERIFY(s.end == text.size() || text.at(s.end) == u'\n');
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        const std::vector<PrestructuredSegment> found = PrestructuredParser(text).parseAll();
        QCOMPARE(describe(found), expected);
        for (const PrestructuredSegment &s : found) {
            // Every stretch ends at the line feed of its last line.
            QVERIFY(s.begin <= s.end);
            QCOMPARE(text.at(s.end), u'\n');
        }
    }
};

MORLA_TEST(TestPrestructuredParser)
#include "tst_prestructuredparser.moc"
