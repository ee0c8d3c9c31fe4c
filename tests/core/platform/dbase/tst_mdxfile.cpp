#include "core/platform/dbase/dbftable.h"
#include "core/platform/dbase/mdxfile.h"
#include "support/core/dbftestutil.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace dbftest;

namespace {

// Reads the table and its index file and checks that every tag walks the table's records in
// key order (equal keys by record number) with keys equal to the column values. The tables
// here have no deleted records, so record n is row n - 1.
void verifyIndex(const QString &tablePath)
{
    DbfTable t;
    QVERIFY2(t.open(tablePath), qPrintable(t.errorString()));
    QVERIFY2(t.indexWarning().isEmpty(), qPrintable(t.indexWarning()));
    QVERIFY(!t.indexes().isEmpty());
    const QByteArray table = morlatest::readAll(tablePath);
    QCOMPARE(uchar(table[28]), uchar(1));
    MdxFile mdx;
    QVERIFY2(mdx.read(DbfTable::indexPath(tablePath)), qPrintable(mdx.errorString()));
    QCOMPARE(mdx.tags().size(), t.indexes().size());
    for (qsizetype i = 0; i < mdx.tags().size(); ++i) {
        const MdxFile::Tag &tag = mdx.tags()[i];
        const DbfIndex index = t.indexes().at(i); // indexes() returns a copy
        QCOMPARE(tag.name, index.tag);
        QCOMPARE(tag.expression.toLower(), index.field.toLower());
        QCOMPARE(tag.keyType, 'N');
        QCOMPARE(tag.entries.size(), qsizetype(t.rowCount()));
        QList<int> walked;
        double previous = -1e300;
        quint32 previousRecord = 0;
        for (const MdxFile::Entry &e : tag.entries) {
            QVERIFY(e.record >= 1 && e.record <= quint32(t.rowCount()));
            const auto key = MdxFile::numericValue(e.key);
            QVERIFY(key.has_value());
            const QVariant cell = t.value(int(e.record) - 1, index.field);
            QCOMPARE(*key, cell.isValid() ? cell.toDouble() : 0.0);
            QVERIFY(*key > previous || (*key == previous && e.record > previousRecord));
            previous = *key;
            previousRecord = e.record;
            walked.append(int(e.record) - 1);
        }
        QCOMPARE(walked, t.rowsInIndexOrder(index.tag));
    }
}

QString makeTable(const QTemporaryDir &dir, int rows)
{
    const QString path = dir.filePath(u"db9.dbf"_s);
    QString error;
    if (!DbfTable::create(path, variableFields(), variableIndexes(), &error))
        return {};
    DbfTable t;
    if (!t.open(path))
        return {};
    QList<QVariantMap> all;
    for (int i = 0; i < rows; ++i) {
        // A scrambled z__ix with repeats and negatives; z__id falling, some empty.
        QVariantMap row{{u"z__ix"_s, (i * 7919) % 101 - 50}, {u"Name"_s, QString::number(i)}};
        if (i % 13 != 5)
            row.insert(u"z__id"_s, 1000000 - i * 3);
        all.append(row);
    }
    return t.appendRows(all) ? path : QString();
}

} // namespace

class TestMdxFile final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numericKey_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("zero") << QByteArray("0") << QByteArray::fromHex("3401");
        QTest::newRow("20.50") << QByteArray("20.50") << QByteArray::fromHex("360d2050");
        QTest::newRow("100") << QByteArray("100") << QByteArray::fromHex("370510");
        QTest::newRow("-7") << QByteArray("-7") << QByteArray::fromHex("358570");
        QTest::newRow("0.05") << QByteArray("0.05") << QByteArray::fromHex("330550");
        QTest::newRow("int max") << QByteArray("2147483647")
                                 << QByteArray::fromHex("3e292147483647");
        QTest::newRow("int min") << QByteArray("-2147483648")
                                 << QByteArray::fromHex("3ea92147483648");
        QTest::newRow("decimals") << QByteArray("-123456.789")
                                  << QByteArray::fromHex("3aa51234567890");
    }
    void numericKey()
    {
        QFETCH(QByteArray, number);
        QFETCH(QByteArray, key);
        QByteArray padded = key;
        padded.append(QByteArray(12 - key.size(), '\0'));
        QCOMPARE(MdxFile::numericKey(number).toHex(), padded.toHex());
        const auto back = MdxFile::numericValue(padded);
        QVERIFY(back.has_value());
        QCOMPARE(*back, number.toDouble());
        QCOMPARE(MdxFile::numericKey(number.toDouble()).toHex(), padded.toHex());
    }

    void numericValue_rejectsNonBcd()
    {
        QVERIFY(!MdxFile::numericValue(QByteArray::fromHex("3405")).has_value()); // short
        QVERIFY(
            !MdxFile::numericValue(QByteArray(QByteArray::fromHex("3509AB") + QByteArray(9, '\0')))
                 .has_value()); // a nibble above 9
    }

    void index_walksBothTagsInKeyOrder_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("empty") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("one full leaf") << 63;
        QTest::newRow("two leaves") << 64;
        QTest::newRow("a few leaves") << 200;
        QTest::newRow("three levels") << 4100;
    }
    void index_walksBothTagsInKeyOrder()
    {
        QFETCH(int, rows);
        QTemporaryDir dir;
        const QString path = makeTable(dir, rows);
        QVERIFY(!path.isEmpty());
        verifyIndex(path);
    }

    void index_layoutIsDbase4()
    {
        // Fixed places of the multiple-index format, read without our reader.
        QTemporaryDir dir;
        const QString path = makeTable(dir, 200);
        const QByteArray b = morlatest::readAll(dir.filePath(u"db9.MDX"_s));
        QCOMPARE(b.size() % 512, 0);
        QCOMPARE(uchar(b[0]), uchar(2));
        QCOMPARE(b.mid(4, 4), QByteArray("DB9\0", 4));
        QCOMPARE(u16(b, 20), 2u);    // pages per block
        QCOMPARE(u16(b, 22), 1024u); // bytes per block
        QCOMPARE(uchar(b[24]), uchar(1));
        QCOMPARE(int(uchar(b[25])), 48);
        QCOMPARE(u16(b, 26), 32u);
        QCOMPARE(u16(b, 28), 2u);
        QCOMPARE(qsizetype(u32(b, 32)) * 512, b.size());
        const QStringList names{u"SortIx"_s, u"NodeId"_s};
        const QList<QByteArray> expressions{"z__ix", "z__id"};
        for (int t = 0; t < 2; ++t) {
            const int entry = 544 + 32 * t;
            QCOMPARE(QString::fromLatin1(b.mid(entry + 4, 11).constData()), names[t]);
            QCOMPARE(b[entry + 20], 'N');
            const qsizetype header = qsizetype(u32(b, entry)) * 512;
            QCOMPARE(b[header + 9], 'N');
            QCOMPARE(u16(b, int(header) + 12), 12u);
            QCOMPARE(u16(b, int(header) + 14), 63u);
            QCOMPARE(u16(b, int(header) + 18), 16u);
            QCOMPARE(b.mid(header + 24, 6), expressions[t] + '\0');
            // 200 keys: four leaves under one root of three keys.
            const qsizetype root = qsizetype(u32(b, int(header))) * 512;
            QCOMPARE(u32(b, int(root)), 3u);
            QVERIFY(u32(b, int(root) + 8 + 3 * 16) != 0);
            const qsizetype firstLeaf = qsizetype(u32(b, int(root) + 8)) * 512;
            QCOMPARE(u32(b, int(header) + 248) * 512, quint32(firstLeaf));
            const quint32 keys = u32(b, int(firstLeaf));
            QVERIFY(keys >= 1 && keys <= 63);
            QCOMPARE(u32(b, int(firstLeaf + 8 + keys * 16)), 0u); // a leaf
        }
        // SortIx's binary tree over the tag names: NodeId sorts before SortIx.
        QCOMPARE(int(b[544 + 16]), 2);
        QCOMPARE(int(b[576 + 18]), 1);
    }

    void index_keptInStepWithEveryChange()
    {
        QTemporaryDir dir;
        const QString path = makeTable(dir, 70);
        DbfTable t;
        QVERIFY(t.open(path));
        QVERIFY(t.setValue(3, u"z__ix"_s, 1000));
        verifyIndex(path);
        QVERIFY(t.updateRow(10, {{u"z__id"_s, QVariant()}, {u"Name"_s, u"x"_s}}));
        verifyIndex(path);
        QVERIFY(t.appendRow({{u"z__ix"_s, -1000}, {u"z__id"_s, 7}}));
        verifyIndex(path);

        const QString temp = dir.filePath(u"_$tbl.dbf"_s);
        QString error;
        QVERIFY(DbfTable::create(temp, variableFields(), variableIndexes(), &error));
        verifyIndex(temp);
        DbfTable rebuilt;
        QVERIFY(rebuilt.open(temp));
        QVERIFY(rebuilt.copyRowsFrom(t, DbfTable::CopyMode::Append));
        verifyIndex(temp);
        rebuilt.close();
        t.close();

        QVERIFY(DbfTable::remove(path, &error));
        QVERIFY(DbfTable::rename(temp, path, &error));
        verifyIndex(path);
        QCOMPARE(morlatest::readAll(dir.filePath(u"db9.MDX"_s)).mid(4, 6),
                 QByteArray("DB9\0\0\0", 6));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{u"db9.MDX"_s, u"db9.dbf"_s}));
    }

    void open_missingIndex_dropsTheMarkUntilIndexesAreSetAgain()
    {
        QTemporaryDir dir;
        const QString path = makeTable(dir, 5);
        QVERIFY(QFile::remove(dir.filePath(u"db9.MDX"_s)));
        DbfTable t;
        QVERIFY(t.open(path));
        QVERIFY2(t.indexWarning().contains(u"db9.MDX"_s), qPrintable(t.indexWarning()));
        QVERIFY(t.indexes().isEmpty());
        QVERIFY(t.rowsInIndexOrder(u"SortIx"_s).isEmpty());
        QVERIFY(t.setValue(0, u"NumCod"_s, 1));
        QCOMPARE(uchar(morlatest::readAll(path)[28]), uchar(0));
        QVERIFY(!QFile::exists(dir.filePath(u"db9.MDX"_s)));

        QVERIFY2(t.setIndexes(variableIndexes()), qPrintable(t.errorString()));
        verifyIndex(path);
        QVERIFY(t.setIndexes({}));
        QCOMPARE(uchar(morlatest::readAll(path)[28]), uchar(0));
        QVERIFY(!QFile::exists(dir.filePath(u"db9.MDX"_s)));
    }

    void open_staleIndex_reportedAndRebuiltAtNextChange()
    {
        // As after a crash between writing the table and writing its index.
        QTemporaryDir dir;
        const QString path = makeTable(dir, 10);
        const QByteArray old = morlatest::readAll(dir.filePath(u"db9.MDX"_s));
        {
            DbfTable t;
            QVERIFY(t.open(path));
            QVERIFY(t.appendRow({{u"z__ix"_s, -99}}));
            QVERIFY(t.setValue(0, u"z__id"_s, 5));
        }
        QVERIFY(morlatest::writeAll(dir.filePath(u"db9.MDX"_s), old));
        const QByteArray table = morlatest::readAll(path);
        {
            // Opening only reads: the index is reported, not written.
            DbfTable t;
            QVERIFY(t.open(path));
            QVERIFY2(t.indexWarning().contains(u"does not match its table"_s),
                     qPrintable(t.indexWarning()));
            QCOMPARE(morlatest::readAll(dir.filePath(u"db9.MDX"_s)), old);
            QCOMPARE(morlatest::readAll(path), table);
            // A change of a column no index uses brings the index up to date.
            QVERIFY(t.setValue(1, u"NumCod"_s, 1));
        }
        verifyIndex(path);
        QVERIFY(morlatest::readAll(dir.filePath(u"db9.MDX"_s)) != old);
    }

    void open_indexOfAnotherProgram_keepsItsTags()
    {
        // Tag names and key expressions in capitals, as dBase itself writes them.
        QTemporaryDir dir;
        const QString path = makeTable(dir, 20);
        DbfTable t;
        QVERIFY(t.open(path));
        QList<MdxFile::Tag> tags(2);
        tags[0].name = u"SORTIX"_s;
        tags[0].expression = u"Z__IX"_s;
        tags[1].name = u"NODEID"_s;
        tags[1].expression = u"Z__ID"_s;
        QString error;
        QVERIFY(morlatest::writeAll(dir.filePath(u"db9.MDX"_s),
                                    MdxFile::build(u"db9"_s, tags, &error)));
        t.close();
        QVERIFY(t.open(path));
        QVERIFY2(t.indexWarning().contains(u"does not match"_s), qPrintable(t.indexWarning()));
        QVERIFY(t.hasIndex(u"SortIx"_s) && t.hasIndex(u"nodeid"_s));
        QCOMPARE(t.rowsInIndexOrder(u"SortIx"_s).size(), 20);
        QVERIFY(t.setValue(0, u"NumCod"_s, 1)); // the stale keys are made anew
        verifyIndex(path);

        // A tag on an expression cannot be kept up to date: the table goes without its index.
        tags[1].expression = u"STR(Z__ID)+NAME"_s;
        QVERIFY(morlatest::writeAll(dir.filePath(u"db9.MDX"_s),
                                    MdxFile::build(u"db9"_s, tags, &error)));
        QVERIFY(t.open(path));
        QVERIFY2(t.indexWarning().contains(u"STR(Z__ID)+NAME"_s), qPrintable(t.indexWarning()));
        QVERIFY(t.indexes().isEmpty());
    }

    void read_damagedIndex_failsNamingTheFile_data()
    {
        // Damage done to the index of a 200-row table (tag 1: header at page 4, leaves at pages
        // 6 to 12, root at page 14).
        using Damage = std::function<void(QByteArray &)>;
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<QString>("says");
        QTest::newRow("shorter than its header")
            << Damage([](QByteArray &b) { b.truncate(1000); }) << u"shorter"_s;
        QTest::newRow("cut in the nodes")
            << Damage([](QByteArray &b) { b.truncate(7 * 512); }) << u"outside the file"_s;
        QTest::newRow("block size 0")
            << Damage([](QByteArray &b) { putU16(b, 20, 0); }) << u"block size"_s;
        QTest::newRow("too many tags")
            << Damage([](QByteArray &b) { putU16(b, 28, 99); }) << u"tag table"_s;
        QTest::newRow("no tags") << Damage([](QByteArray &b) { putU16(b, 28, 0); })
                                 << u"no index tags"_s;
        QTest::newRow("tag header outside")
            << Damage([](QByteArray &b) { putU32(b, 544, 99999); }) << u"outside the file"_s;
        QTest::newRow("key type") << Damage([](QByteArray &b) { b[4 * 512 + 9] = 'X'; })
                                  << u"key type"_s;
        QTest::newRow("key length")
            << Damage([](QByteArray &b) { putU16(b, 4 * 512 + 12, 300); }) << u"key length"_s;
        QTest::newRow("expression not ended")
            << Damage([](QByteArray &b) { b.replace(4 * 512 + 24, 221, QByteArray(221, 'x')); })
            << u"not terminated"_s;
        QTest::newRow("root outside")
            << Damage([](QByteArray &b) { putU32(b, 4 * 512, 4000000); }) << u"outside the file"_s;
        QTest::newRow("root into the header")
            << Damage([](QByteArray &b) { putU32(b, 4 * 512, 1); }) << u"outside the file"_s;
        QTest::newRow("too many keys")
            << Damage([](QByteArray &b) { putU32(b, 14 * 512, 5000); }) << u"at most 63"_s;
        QTest::newRow("root its own child")
            << Damage([](QByteArray &b) { putU32(b, 14 * 512 + 8, 14); }) << u"more than once"_s;
    }
    void read_damagedIndex_failsNamingTheFile()
    {
        QFETCH(std::function<void(QByteArray &)>, damage);
        QFETCH(QString, says);
        QTemporaryDir dir;
        QVERIFY(!makeTable(dir, 200).isEmpty());
        const QString path = dir.filePath(u"db9.MDX"_s);
        QByteArray bytes = morlatest::readAll(path);
        QCOMPARE(u32(bytes, 544), 4u);
        QCOMPARE(u32(bytes, 4 * 512), 14u);
        damage(bytes);
        QVERIFY(morlatest::writeAll(path, bytes));

        MdxFile mdx;
        QVERIFY(!mdx.read(path));
        QVERIFY2(mdx.errorString().contains(u"db9.MDX"_s), qPrintable(mdx.errorString()));
        QVERIFY2(mdx.errorString().contains(says), qPrintable(mdx.errorString()));
        QVERIFY(mdx.tags().isEmpty());

        // The table itself still opens, without its index.
        DbfTable t;
        QVERIFY(t.open(dir.filePath(u"db9.dbf"_s)));
        QCOMPARE(t.rowCount(), 200);
        QVERIFY(!t.indexWarning().isEmpty());
    }
};

MORLA_TEST(TestMdxFile)
#include "tst_mdxfile.moc"
