/*
 * Tests the zip reader and writer. Archives built by ZipWriter are read back by ZipReader, checked
 * by Python's zipfile where python3 is available, or patched by hand and then offered to the
 * reader. Each ZipReader::open either succeeds or leaves a reason in errorString(), which the
 * tests match by substring. The patches use standard ZIP offsets into the local header, the
 * directory entry and the end record. Hostile names, size bombs, entry counts past 65,535, zip64
 * extra fields, archives from other tools and damaged data each get their own case.
 */
#include "core/exchange/zipfile.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// Three entries: a 500-byte repetition that packs well, a name and content outside ASCII, and an
// empty entry. Together they cover packed, plain and zero-length data.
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
    // Assumes the archive has no comment, so the end record is the last 22 bytes; its 32-bit field
    // at offset 16 is where the central directory starts.
    return qFromLittleEndian<quint32>(zip.constData() + zip.size() - 22 + 16);
}

void patch32(QByteArray &b, qint64 at, quint32 v)
{
    // Writes v little-endian over four bytes at `at`. The caller must keep at + 4 within b.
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
        // Names come back in the order they were added.
        QCOMPARE(r.names(),
                 (QStringList{u"project.qde"_s, u"Sources/ä.txt"_s, u"Sources/empty.txt"_s}));
        QByteArray data;
        QVERIFY(r.read(u"project.qde"_s, &data));
        QCOMPARE(data, QByteArray("<Project/>").repeated(50));
        QVERIFY(r.read(u"Sources/ä.txt"_s, &data));
        QCOMPARE(data, QByteArray("Grüße\n"));
        QVERIFY(r.read(u"Sources/empty.txt"_s, &data));
        QCOMPARE(data, QByteArray());
        // An unknown name makes read() return false.
        QVERIFY(!r.read(u"missing"_s, &data));
    }

    // Python's zipfile module is an independent reader: it checks every entry's checksum.
    void written_readByAnotherReader()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"a.zip"_s);
        QVERIFY(morlatest::writeAll(path, sample()));
        QProcess p;
        // The path travels as sys.argv[1]. testzip() returns None only when every entry's CRC
        // matches, so the assert fails on any bad checksum.
        p.start(u"python3"_s,
                {u"-c"_s,
                 u"import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is "
                 u"None\nprint('|'.join(z.namelist()))\nprint(z.read('Sources/ä.txt').decode())"_s,
                 path});
        // A process that cannot start means python3 is missing, so the case is skipped rather than
        // failed.
        if (!p.waitForStarted())
            QSKIP("python3 is not installed");
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        // The names are joined by '|'. The entry's own "Grüße\n" is followed by print's newline,
        // which is why the output ends in two line breaks.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
                 u"project.qde|Sources/ä.txt|Sources/empty.txt\nGrüße\n\n"_s);
    }

    void hostile_refusedWithReason_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("message");
        // Each hostile archive also holds a harmless entry first. Its refusal therefore comes from
        // the bad name alone, whatever its position.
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
        // Chopping 30 bytes removes the 22-byte end record and part of the directory, so no end
        // record can be found.
        cut.chop(30);
        QTest::newRow("cut short") << cut << u"no zip archive"_s;
        QByteArray encrypted = sample();
        const qint64 dir = directoryAt(encrypted);
        // Byte 8 of the first directory entry is the low byte of its general-purpose flags;
        // setting bit 0 there marks the entry encrypted.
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
        // 1 << 20 is 1,048,576 bytes of 'a'.
        w.add(u"big"_s, QByteArray(1 << 20, 'a')); // packs to about a kilobyte
        const QByteArray zip = w.finish();
        ZipReader r;
        ZipLimits small;
        // The first open fails on the per-entry limit alone. The second raises that limit to 1 <<
        // 30 bytes and lowers the total to 4096, so the total limit fails alone. The same reader
        // is reused for both.
        small.maxEntrySize = 1000;
        QVERIFY(!r.open(zip, small));
        QVERIFY2(r.errorString().contains(u"more than the 1000"_s), qPrintable(r.errorString()));
        small.maxEntrySize = qint64(1) << 30;
        small.maxTotalSize = 4096;
        QVERIFY(!r.open(zip, small));
        QVERIFY2(r.errorString().contains(u"more than the 4096"_s), qPrintable(r.errorString()));

        // Both size fields say 100, so they agree and open() accepts the archive. The read must
        // then stop at 100 of the 1,048,576 bytes, fail, and leave data empty.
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

    // Past 65,535 entries the count needs the zip64 end record: without it the archive would
    // hold 70,000 entries and say 4,464. Python's zipfile reads it as an independent reader.
    void manyEntries_zip64()
    {
        constexpr int count = 70000;
        ZipWriter w;
        for (int i = 0; i < count; ++i)
            w.add(u"Sources/%1.txt"_s.arg(i), QByteArray::number(i));
        const QByteArray zip = w.finish();
        ZipReader r;
        QVERIFY2(r.open(zip), qPrintable(r.errorString()));
        QCOMPARE(r.names().size(), count);
        QByteArray data;
        QVERIFY(r.read(u"Sources/69999.txt"_s, &data));
        QCOMPARE(data, QByteArray("69999"));

        QTemporaryDir dir;
        const QString path = dir.filePath(u"many.zip"_s);
        QVERIFY(morlatest::writeAll(path, zip));
        QProcess p;
        p.start(u"python3"_s, {u"-c"_s,
                               u"import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\n"
                               u"n=z.namelist()\n"
                               u"print(len(n), n[-1], z.read(n[-1]).decode())"_s,
                               path});
        if (!p.waitForStarted())
            QSKIP("python3 is not installed");
        // Reading 70,000 entries in Python can take longer than the 30-second default wait, so the
        // wait is two minutes.
        QVERIFY(p.waitForFinished(120000));
        // An empty stderr also rules out warnings from Python's reader.
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QString());
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
                 u"70000 Sources/69999.txt 69999\n"_s);
    }

    // Other tools write sizes and offsets into the zip64 extra field even when they would fit
    // (the directory's fields then hold 0xffffffff); a field it lacks is damage.
    void zip64ExtraField_data()
    {
        QTest::addColumn<QByteArray>("extra"); // the directory entry's zip64 extra field
        QTest::addColumn<QString>("error");    // empty when the entry reads back
        // Builds a zip64 extra field: header id 0x0001, then the data size (8 per value), then
        // each value as 64 bits. For {5, 5, 0} that is 4 + 24 = 28 bytes.
        auto field = [](const QList<quint64> &values) {
            QByteArray b(4 + 8 * values.size(), '\0');
            qToLittleEndian<quint16>(0x0001, b.data());
            qToLittleEndian<quint16>(quint16(8 * values.size()), b.data() + 2);
            for (int i = 0; i < values.size(); ++i)
                qToLittleEndian<quint64>(values[i], b.data() + 4 + 8 * i);
            return b;
        };
        // The three values fill in the uncompressed size, the compressed size and the local header
        // offset, which the saturated entry below leaves at 0xffffffff.
        QTest::newRow("sizes and offset") << field({5, 5, 0}) << QString();
        QTest::newRow("offset missing") << field({5, 5}) << u"directory entry 1"_s;
        QTest::newRow("no zip64 field") << QByteArray() << u"directory entry 1"_s;
        // Keeping 20 of the 28 bytes leaves the header claiming 24 bytes of data while only 16
        // follow.
        QTest::newRow("field longer than the extra")
            << field({5, 5, 0}).left(20) << u"directory entry 1"_s;
    }
    void zip64ExtraField()
    {
        QFETCH(QByteArray, extra);
        QFETCH(QString, error);
        // One stored entry "a.txt" holding "hello", its directory entry saturated.
        const QByteArray name = "a.txt";
        const QByteArray data = "hello";
        // A 30-byte local header, all zero except the fields set below. Method 0 stores "hello" as
        // it is.
        QByteArray zip(30, '\0');
        qToLittleEndian<quint32>(0x04034b50, zip.data());
        qToLittleEndian<quint16>(45, zip.data() + 4);
        qToLittleEndian<quint32>(
            quint32(crc32(0, reinterpret_cast<const Bytef *>(data.data()), uInt(data.size()))),
            zip.data() + 14);
        qToLittleEndian<quint32>(5, zip.data() + 18);
        qToLittleEndian<quint32>(5, zip.data() + 22);
        qToLittleEndian<quint16>(quint16(name.size()), zip.data() + 26);
        zip += name + data;
        const qint64 directoryAt = zip.size();
        QByteArray central(46, '\0');
        qToLittleEndian<quint32>(0x02014b50, central.data());
        qToLittleEndian<quint16>(45, central.data() + 6);
        central.replace(16, 4, zip.mid(14, 4)); // the checksum
        // Compressed size, uncompressed size and, below at 42, the local header offset all hold
        // 0xffffffff. The reader must take all three from the zip64 field, so a field with only
        // two values is damage.
        patch32(central, 20, 0xffffffff);
        patch32(central, 24, 0xffffffff);
        qToLittleEndian<quint16>(quint16(name.size()), central.data() + 28);
        qToLittleEndian<quint16>(quint16(extra.size()), central.data() + 30);
        patch32(central, 42, 0xffffffff);
        zip += central + name + extra;
        // End record: offsets 8 and 10 hold one entry on this disk and one in total, 12 the
        // directory's size, and 16 its start.
        QByteArray end(22, '\0');
        qToLittleEndian<quint32>(0x06054b50, end.data());
        qToLittleEndian<quint16>(1, end.data() + 8);
        qToLittleEndian<quint16>(1, end.data() + 10);
        patch32(end, 12, quint32(zip.size() - directoryAt));
        patch32(end, 16, quint32(directoryAt));
        zip += end;

        ZipReader r;
        const bool opened = r.open(zip);
        if (!error.isEmpty()) {
            QVERIFY(!opened);
            QVERIFY2(r.errorString().contains(error), qPrintable(r.errorString()));
            return;
        }
        QVERIFY2(opened, qPrintable(r.errorString()));
        QByteArray back;
        QVERIFY2(r.read(u"a.txt"_s, &back), qPrintable(r.errorString()));
        QCOMPARE(back, data);
    }

    // Archives as other tools write them: a zip64 end record for a few entries, zip64 extra
    // fields for sizes that would fit, and a name in a code page with its UTF-8 form beside it.
    void archivesOfOtherTools_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QByteArray>("last"); // the last entry's bytes
        QTest::newRow("zip64 end record")
            << u"zip64-end-record.zip"_s << QStringList{u"project.qde"_s, u"Sources/d1.txt"_s}
            << QByteArray("Hallo\r\nWelt");
        QTest::newRow("zip64 extra fields")
            << u"zip64-extra-fields.zip"_s << QStringList{u"project.qde"_s, u"Sources/d1.txt"_s}
            << QByteArray("Hallo\r\nWelt");
        QTest::newRow("code page name, UTF-8 beside it")
            << u"codepage-name.zip"_s << QStringList{u"Sources/ü.txt"_s} << QByteArray("Grüße");
    }
    void archivesOfOtherTools()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, names);
        QFETCH(QByteArray, last);
        ZipReader r;
        // The archives come from the test data folder under exchange/, as other tools wrote them.
        QVERIFY2(r.open(morlatest::readAll(morlatest::dataPath(u"exchange/"_s + file))),
                 qPrintable(r.errorString()));
        QCOMPARE(r.names(), names);
        QByteArray data;
        QVERIFY2(r.read(names.last(), &data), qPrintable(r.errorString()));
        QCOMPARE(data, last);
    }

    void damagedData_failsChecksum()
    {
        ZipWriter w;
        w.add(u"a.txt"_s, "ab"); // too short to pack: stored as it is
        QByteArray zip = w.finish();
        // The 30-byte local header plus the 5-byte name "a.txt" puts the data at 35. This holds
        // only if the writer adds no extra field, which the QCOMPARE below confirms before the
        // byte is changed.
        const qint64 dataAt = 30 + 5;
        QCOMPARE(zip.mid(dataAt, 2), QByteArray("ab"));
        zip[dataAt] = 'x';
        ZipReader r;
        // open() reads only the directory, so the damage is found when the data is read and its
        // checksum compared.
        QVERIFY(r.open(zip));
        QByteArray data;
        QVERIFY(!r.read(u"a.txt"_s, &data));
        QVERIFY2(r.errorString().contains(u"checksum"_s), qPrintable(r.errorString()));
    }
};

MORLA_TEST(TestZipFile)
#include "tst_zipfile.moc"
