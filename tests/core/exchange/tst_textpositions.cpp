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

    void fromCatalog_positions_data()
    {
        QTest::addColumn<qint64>("catalog");
        QTest::addColumn<qint64>("plain");
        QTest::addColumn<bool>("both"); // the plain position leads back to the same catalog one
        QTest::newRow("start") << qint64(0) << qint64(0) << true;
        QTest::newRow("before break") << qint64(2) << qint64(2) << true;
        QTest::newRow("inside CR LF") << qint64(3) << qint64(2) << false;
        QTest::newRow("after break") << qint64(4) << qint64(3) << true;
        QTest::newRow("umlaut counts one") << qint64(5) << qint64(4) << true;
        QTest::newRow("inside surrogates") << qint64(6) << qint64(4) << false;
        QTest::newRow("after emoji") << qint64(7) << qint64(5) << true;
        QTest::newRow("empty line") << qint64(10) << qint64(7) << true;
        QTest::newRow("last char") << qint64(12) << qint64(8) << true;
        QTest::newRow("end") << qint64(13) << qint64(9) << true;
        QTest::newRow("past end clamps") << qint64(99) << qint64(9) << false;
    }
    void fromCatalog_positions()
    {
        QFETCH(qint64, catalog);
        QFETCH(qint64, plain);
        QFETCH(bool, both);
        const TextPositions t = TextPositions::fromCatalogText(kCatalog);
        QCOMPARE(t.toPlain(catalog), plain);
        if (both)
            QCOMPARE(t.toCatalog(plain), catalog);
    }

    void fromPlain_anyLineEnd_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QList<qint64>>("catalogOfEach"); // toCatalog(0..plainLength)
        // "a", break, "b": the catalog always has CR LF.
        QTest::newRow("LF") << u"a\nb"_s << QList<qint64>{0, 1, 3, 4};
        QTest::newRow("CR") << u"a\rb"_s << QList<qint64>{0, 1, 3, 4};
        QTest::newRow("CR LF counts two") << u"a\r\nb"_s << QList<qint64>{0, 1, 2, 3, 4};
        QTest::newRow("paragraph separator") << u"a\u2029b"_s << QList<qint64>{0, 1, 3, 4};
        QTest::newRow("LF CR is two breaks") << u"a\n\rb"_s << QList<qint64>{0, 1, 3, 5, 6};
        QTest::newRow("emoji") << u"\U0001F600b"_s << QList<qint64>{0, 2, 3};
    }
    void fromPlain_anyLineEnd()
    {
        QFETCH(QString, plain);
        QFETCH(QList<qint64>, catalogOfEach);
        const TextPositions t = TextPositions::fromPlainText(plain);
        QCOMPARE(t.plainLength(), catalogOfEach.size() - 1);
        QList<qint64> got;
        for (qint64 p = 0; p <= t.plainLength(); ++p)
            got << t.toCatalog(p);
        QCOMPARE(got, catalogOfEach);
        QVERIFY(t.catalogText().endsWith(u'b'));
        QCOMPARE(t.catalogText().count(u"\r\n"_s), plain.count(u'\n') + plain.count(u'\r') -
                                                       plain.count(u"\r\n"_s) +
                                                       plain.count(u'\u2029'));
    }
};

MORLA_TEST(TestTextPositions)
#include "tst_textpositions.moc"
