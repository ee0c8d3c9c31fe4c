#include "core/exchange/textpositions.h"
#include "support/core/testregistry.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Catalog text: "ab", CR LF, "ü", an emoji (two UTF-16 units), "c", CR LF, CR LF, "d".
// Catalog:  a0 b1 CR2 LF3 ü4 😀5,6 c7 CR8 LF9 CR10 LF11 d12 | 13
// Plain:    a0 b1 LF2     ü3 😀4   c5 LF6     LF7       d8  | 9
static const QString kCatalog = u"ab\r\n\u00fc\U0001F600c\r\n\r\nd"_s;

class TestTextPositions final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fromCatalog_plainTextHasOneCharacterPerBreak()
    {
        const TextPositions t = TextPositions::fromCatalogText(kCatalog);
        QCOMPARE(t.plainText(), u"ab\n\u00fc\U0001F600c\n\nd"_s);
        QCOMPARE(t.plainLength(), 9);
        QCOMPARE(t.catalogLength(), 13);
    }

    // Each catalog position as the begin and as the end of a span. A begin inside a break or a
    // surrogate pair goes to the character's start, an end there to its end; the columns
    // "beginBack" and "endBack" say whether the plain position leads back to the same one.
    void fromCatalog_positions_data()
    {
        QTest::addColumn<qint64>("catalog");
        QTest::addColumn<qint64>("begin");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<bool>("beginBack");
        QTest::addColumn<bool>("endBack");
        QTest::newRow("start") << qint64(0) << qint64(0) << qint64(0) << true << true;
        QTest::newRow("before break") << qint64(2) << qint64(2) << qint64(2) << true << true;
        // The end of a stretch of whole lines (the LF of its last break) takes in the break,
        // and comes back there.
        QTest::newRow("inside CR LF") << qint64(3) << qint64(2) << qint64(3) << false << true;
        // The start of the next line, as an end, comes back at the LF before it: the plain
        // text has one position for both.
        QTest::newRow("after break") << qint64(4) << qint64(3) << qint64(3) << true << false;
        QTest::newRow("umlaut counts one") << qint64(5) << qint64(4) << qint64(4) << true << true;
        QTest::newRow("inside surrogates") << qint64(6) << qint64(4) << qint64(5) << false << false;
        QTest::newRow("after emoji") << qint64(7) << qint64(5) << qint64(5) << true << true;
        QTest::newRow("inside first of two breaks")
            << qint64(9) << qint64(6) << qint64(7) << false << true;
        QTest::newRow("empty line") << qint64(10) << qint64(7) << qint64(7) << true << false;
        QTest::newRow("inside second break")
            << qint64(11) << qint64(7) << qint64(8) << false << true;
        QTest::newRow("last char") << qint64(12) << qint64(8) << qint64(8) << true << false;
        QTest::newRow("end") << qint64(13) << qint64(9) << qint64(9) << true << true;
        QTest::newRow("past end clamps") << qint64(99) << qint64(9) << qint64(9) << false << false;
    }
    void fromCatalog_positions()
    {
        QFETCH(qint64, catalog);
        QFETCH(qint64, begin);
        QFETCH(qint64, end);
        QFETCH(bool, beginBack);
        QFETCH(bool, endBack);
        using Side = TextPositions::Side;
        const TextPositions t = TextPositions::fromCatalogText(kCatalog);
        QCOMPARE(t.toPlain(catalog, Side::Begin), begin);
        QCOMPARE(t.toPlain(catalog, Side::End), end);
        if (beginBack)
            QCOMPARE(t.toCatalog(begin, Side::Begin), catalog);
        if (endBack)
            QCOMPARE(t.toCatalog(end, Side::End), catalog);
    }

    // As a begin, each plain position goes to its place in the catalog; as an end, a position
    // just after a break of one character goes to that break's LF.
    void fromPlain_anyLineEnd_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QList<qint64>>("catalogOfEach"); // toCatalog(0..plainLength, Begin)
        QTest::addColumn<QList<qint64>>("endOfEach");     // toCatalog(0..plainLength, End)
        // "a", break, "b": the catalog always has CR LF.
        QTest::newRow("LF") << u"a\nb"_s << QList<qint64>{0, 1, 3, 4} << QList<qint64>{0, 1, 2, 4};
        QTest::newRow("CR") << u"a\rb"_s << QList<qint64>{0, 1, 3, 4} << QList<qint64>{0, 1, 2, 4};
        QTest::newRow("CR LF counts two")
            << u"a\r\nb"_s << QList<qint64>{0, 1, 2, 3, 4} << QList<qint64>{0, 1, 2, 3, 4};
        QTest::newRow("paragraph separator")
            << u"a\u2029b"_s << QList<qint64>{0, 1, 3, 4} << QList<qint64>{0, 1, 2, 4};
        QTest::newRow("LF CR is two breaks")
            << u"a\n\rb"_s << QList<qint64>{0, 1, 3, 5, 6} << QList<qint64>{0, 1, 2, 4, 6};
        QTest::newRow("emoji") << u"\U0001F600b"_s << QList<qint64>{0, 2, 3}
                               << QList<qint64>{0, 2, 3};
    }
    void fromPlain_anyLineEnd()
    {
        QFETCH(QString, plain);
        QFETCH(QList<qint64>, catalogOfEach);
        QFETCH(QList<qint64>, endOfEach);
        const TextPositions t = TextPositions::fromPlainText(plain);
        QCOMPARE(t.plainLength(), catalogOfEach.size() - 1);
        QList<qint64> got;
        QList<qint64> gotEnds;
        for (qint64 p = 0; p <= t.plainLength(); ++p) {
            got << t.toCatalog(p, TextPositions::Side::Begin);
            gotEnds << t.toCatalog(p, TextPositions::Side::End);
        }
        QCOMPARE(got, catalogOfEach);
        QCOMPARE(gotEnds, endOfEach);
        QVERIFY(t.catalogText().endsWith(u'b'));
        QCOMPARE(t.catalogText().count(u"\r\n"_s), plain.count(u'\n') + plain.count(u'\r') -
                                                       plain.count(u"\r\n"_s) +
                                                       plain.count(u'\u2029'));
    }
};

MORLA_TEST(TestTextPositions)
#include "tst_textpositions.moc"
