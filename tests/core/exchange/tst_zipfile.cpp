#include "core/exchange/zipfile.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

QByteArray sample()
{
    ZipWriter w;
    w.add(u"project.qde"_s, QByteArray("<Project/>").repeated(50));
    w.add(u"Sources/ä.txt"_s, "Grüße\n");
    w.add(u"Sources/empty.txt"_s, QByteArray());
    return w.finish();
}

// Offset of the first local header's and the first directory entry's fields.
qint64 directoryAt(const QByteArray &zip)
{
    return qFromLittleEndian<quint32>(zip.constData() + zip.size() - 22 + 16);
}

void patch32(QByteArray &b, qint64 at, quint32 v)
{
    qToLittleEndian<quint32>(v, b.data() + at);
}

} // namespace

class TestZipFile final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_readsWhatWasWritten()
    {
        ZipReader r;
        QVERIFY2(r.open(sample()), qPrintable(r.errorString()));
        QCOMPARE(r.names(),
                 (QStringList{u"project.qde"_s, u"Sources/ä.txt"_s, u"Sources/empty.txt"_s}));
        QByteArray data;
        QVERIFY(r.read(u"project.qde"_s, &data));
        QCOMPARE(data, QByteArray("<Project/>").repeated(50));
        QVERIFY(r.read(u"Sources/ä.txt"_s, &data));
        QCOMPARE(data, QByteArray("Grüße\n"));
        QVERIFY(r.read(u"Sources/empty.txt"_s, &data));
        QCOMPARE(data, QByteArray());
        QVERIFY(!r.read(u"missing"_s, &data));
    }

    // Python's zipfile module is an independent reader: it checks every entry's checksum.
    void written_readByAnotherReader()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"a.zip"_s);
        QVERIFY(morlatest::writeAll(path, sample()));
        QProcess p;
        p.start(u"python3"_s,
                {u"-c"_s,
                 u"import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is "
                 u"None\nprint('|'.join(z.namelist()))\nprint(z.read('Sources/ä.txt').decode())"_s,
                 path});
        if (!p.waitForStarted())
            QSKIP("python3 is not installed");
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
                 u"project.qde|Sources/ä.txt|Sources/empty.txt\nGrüße\n\n"_s);
    }

    void hostile_refusedWithReason_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("message");
        auto named = [](const QString &name) {
            ZipWriter w;
            w.add(u"project.qde"_s, "x");
            w.add(name, "evil");
            return w.finish();
        };
        QTest::newRow("climbs") << named(u"Sources/../../etc/passwd"_s) << u"leads out"_s;
        QTest::newRow("absolute") << named(u"/etc/passwd"_s) << u"leads out"_s;
        QTest::newRow("backslash climbs") << named(u"..\\x"_s) << u"leads out"_s;
        QTest::newRow("drive letter") << named(u"C:/x"_s) << u"leads out"_s;
        QTest::newRow("not a zip")
            << QByteArray("PK this is no zip archive at all, really") << u"no zip archive"_s;
        QTest::newRow("empty") << QByteArray() << u"no zip archive"_s;
        QByteArray cut = sample();
        cut.chop(30);
        QTest::newRow("cut short") << cut << u"no zip archive"_s;
        QByteArray encrypted = sample();
        const qint64 dir = directoryAt(encrypted);
        encrypted[dir + 8] = char(encrypted[dir + 8] | 1);
        QTest::newRow("encrypted") << encrypted << u"encrypted"_s;
    }
    void hostile_refusedWithReason()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, message);
        ZipReader r;
        QVERIFY(!r.open(archive));
        QVERIFY2(r.errorString().contains(message), qPrintable(r.errorString()));
    }

    // A bomb: entries that unpack to more than allowed are refused before anything is
    // unpacked; an entry whose directory understates its size stops at that size.
    void bomb_limitsHold()
    {
        ZipWriter w;
        w.add(u"big"_s, QByteArray(1 << 20, 'a')); // packs to about a kilobyte
        const QByteArray zip = w.finish();
        ZipReader r;
        ZipLimits small;
        small.maxEntrySize = 1000;
        QVERIFY(!r.open(zip, small));
        QVERIFY2(r.errorString().contains(u"more than the 1000"_s), qPrintable(r.errorString()));
        small.maxEntrySize = qint64(1) << 30;
        small.maxTotalSize = 4096;
        QVERIFY(!r.open(zip, small));
        QVERIFY2(r.errorString().contains(u"more than the 4096"_s), qPrintable(r.errorString()));

        QByteArray lying = zip;
        patch32(lying, 22, 100);                      // local header: unpacked size
        patch32(lying, directoryAt(lying) + 24, 100); // directory: unpacked size
        QVERIFY(r.open(lying));
        QByteArray data;
        QVERIFY(!r.read(u"big"_s, &data));
        QVERIFY2(r.errorString().contains(u"does not unpack to its size"_s),
                 qPrintable(r.errorString()));
        QVERIFY(data.isEmpty());
    }

    void damagedData_failsChecksum()
    {
        ZipWriter w;
        w.add(u"a.txt"_s, "ab"); // too short to pack: stored as it is
        QByteArray zip = w.finish();
        const qint64 dataAt = 30 + 5;
        QCOMPARE(zip.mid(dataAt, 2), QByteArray("ab"));
        zip[dataAt] = 'x';
        ZipReader r;
        QVERIFY(r.open(zip));
        QByteArray data;
        QVERIFY(!r.read(u"a.txt"_s, &data));
        QVERIFY2(r.errorString().contains(u"checksum"_s), qPrintable(r.errorString()));
    }
};

MORLA_TEST(TestZipFile)
#include "tst_zipfile.moc"
