#include "core/platform/settings.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSettings final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void read_noSettings_givesDefaults()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(u"m.ini"_s));
        const StoredSettings s = store.read();
        QCOMPARE(s.lastProject, QString());
        QCOMPARE(s.top, 100);
        QCOMPARE(s.left, 200);
        QCOMPARE(s.width, 500);
        QCOMPARE(s.height, 350);
    }

    void write_thenRead_roundTripsAsStrings()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(u"m.ini"_s);
        {
            SettingsStore store(ini);
            QVERIFY(store.write({u"/home/ann/Alpha.mpf"_s, -5, 30, 800, 600}));
        }
        const QByteArray raw = morlatest::readAll(ini);
        QVERIFY(raw.contains("[Project]"));
        QVERIFY(raw.contains("Mtop=-5"));
        const StoredSettings s = SettingsStore(ini).read();
        QCOMPARE(s.lastProject, u"/home/ann/Alpha.mpf"_s);
        QCOMPARE(s.top, -5);
        QCOMPARE(s.width, 800);
    }

    void read_garbageNumbers_giveDefaults()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(u"m.ini"_s);
        QVERIFY(morlatest::writeAll(ini, "[Project]\nMtop=abc\nMleft=12x\nMwidth=\nMheight=640\n"));
        const StoredSettings s = SettingsStore(ini).read();
        QCOMPARE(s.top, 100);
        QCOMPARE(s.left, 200);
        QCOMPARE(s.width, 500);
        QCOMPARE(s.height, 640);
    }

    void maxTextBytes_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("not set") << QByteArray("[Project]\nMtop=1\n") << (qint64(64) << 20);
        QTest::newRow("set") << QByteArray("[Limits]\nMaxTextMB=300\n") << (qint64(300) << 20);
        QTest::newRow("nonsense") << QByteArray("[Limits]\nMaxTextMB=-5\n") << (qint64(64) << 20);
    }
    void maxTextBytes()
    {
        QFETCH(QByteArray, ini);
        QFETCH(qint64, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"m.ini"_s);
        QVERIFY(morlatest::writeAll(path, ini));
        QCOMPARE(SettingsStore(path).maxTextBytes(), bytes);
    }
};

MORLA_TEST(TestSettings)
#include "tst_settings.moc"
