#include "core/platform/codepage.h"
#include "support/core/testregistry.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestCodepage final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decodeEncode_allBytes_roundTrip()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = cp1252::decode(all);
        QCOMPARE(text.size(), 256);
        QByteArray back;
        QVERIFY(cp1252::encode(text, &back));
        QCOMPARE(back, all);
    }

    void decode_highRange_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("unicode");
        QTest::newRow("euro") << 0x80 << 0x20AC;
        QTest::newRow("undefined 81") << 0x81 << 0x81;
        QTest::newRow("low quote") << 0x82 << 0x201A;
        QTest::newRow("Z caron") << 0x8E << 0x017D;
        QTest::newRow("left single quote") << 0x91 << 0x2018;
        QTest::newRow("em dash") << 0x97 << 0x2014;
        QTest::newRow("Y diaeresis") << 0x9F << 0x0178;
        QTest::newRow("nbsp") << 0xA0 << 0xA0;
        QTest::newRow("thorn") << 0xFE << 0xFE;
    }
    void decode_highRange()
    {
        QFETCH(int, byte);
        QFETCH(int, unicode);
        QCOMPARE(int(cp1252::toUnicode(uchar(byte))), unicode);
        QCOMPARE(cp1252::fromUnicode(char16_t(unicode)), byte);
    }

    void encode_unrepresentable_refusesAndKeepsOutput()
    {
        QByteArray out("kept");
        QVERIFY(!cp1252::encode(u"Ærø и"_s, &out));
        QCOMPARE(out, QByteArray("kept"));
        QVERIFY(!cp1252::canEncode(u"\u0100"_s));
        QVERIFY(cp1252::canEncode(u"þTrash €"_s));
    }

    void storedText_choosesEncoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("ascii") << u"Alpha"_s << false;
        QTest::newRow("cp1252") << u"þTrash — “quoted”"_s << false;
        QTest::newRow("cyrillic") << u"Интервью"_s << true;
        QTest::newRow("emoji") << u"note \U0001F600"_s << true;
        // U+FEFF looks like the mark itself, and is text all the same.
        QTest::newRow("zero width no-break space first") << u"\uFEFFnote"_s << true;
        QTest::newRow("zero width no-break space alone") << u"\uFEFF"_s << true;
        // In cp1252 these three letters are the bytes of the mark.
        QTest::newRow("cp1252 letters that spell the mark") << u"\u00EF\u00BB\u00BFnote"_s << true;
    }
    void storedText_choosesEncoding()
    {
        QFETCH(QString, text);
        QFETCH(bool, utf8);
        const QByteArray bytes = storedtext::encode(text);
        QCOMPARE(storedtext::hasUtf8Bom(bytes), utf8);
        QVERIFY(!bytes.contains('?') || text.contains(u'?'));
        QCOMPARE(storedtext::decode(bytes), text);
    }
};

MORLA_TEST(TestCodepage)
#include "tst_codepage.moc"
