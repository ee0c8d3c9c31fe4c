/*
 * Exercises DbfTable, which reads and writes dBase tables and their index files, on files made in
 * temporary directories and on fixtures from the test data. Most tests build the sample table with
 * makeSample, open it through one or more handles, and check both the values read back and the raw
 * bytes on disk, read with morlatest::readAll and the u16 and u32 helpers. Tests that hold two
 * handles on one file show that each write starts from the file as it is on disk. The failure
 * tests check that a refused write or open leaves every byte as it was.
 */
#include "core/platform/dbase/dbftable.h"
#include "support/core/dbftestutil.h"
#include "support/core/fulldisk.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace dbftest;

namespace {

// Gives the file's inode, or 0 when stat fails. An unchanged inode after a write shows the file
// was written in place; a new one shows it was replaced.
quint64 inode(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

// A variable table with two user variables, three rows and values that test the encoding:
// cp1252 punctuation, the 32-bit extremes, empty cells, leading blanks, a full-width string.
QList<DbfField> sampleFields()
{
    // variableFields supplies five columns, four numeric and Name as 255-wide text, so the table
    // has seven, with a record length of 1 + 5 × 11 + 255 + 20.
    return variableFields() +
           QList<DbfField>{DbfField::integer(u"age"_s), DbfField::string(u"group"_s, 20)};
}

QList<QVariantMap> sampleRows()
{
    // Row 1 leaves age and group out, so those cells are written empty. Row 2 passes SeqNum as
    // text and NumCod as a double, which the numeric columns accept as whole numbers.
    return {
        {{u"z__ix"_s, 0},
         {u"z__id"_s, 12},
         {u"Name"_s, u"Århus – “quoted” €.rtf"_s},
         {u"SeqNum"_s, 1},
         {u"NumCod"_s, 0},
         {u"age"_s, 34},
         {u"group"_s, u"A"_s}},
        {{u"z__ix"_s, 1},
         {u"z__id"_s, 2147483647},
         {u"Name"_s, u"/home/ann/x.txt"_s},
         {u"SeqNum"_s, 2},
         {u"NumCod"_s, qlonglong(-2147483648LL)}},
        {{u"z__ix"_s, 2},
         {u"z__id"_s, -1},
         {u"Name"_s, u"   leading blanks"_s},
         {u"SeqNum"_s, u"3"_s},
         {u"NumCod"_s, 7.0},
         {u"age"_s, -5},
         {u"group"_s, u"twenty chars exactly"_s}},
    };
}

bool makeSample(const QString &path)
{
    QString error;
    // create is static and reports through its error out-parameter, which is printed here because
    // makeSample returns only a bool.
    if (!DbfTable::create(path, sampleFields(), variableIndexes(), &error)) {
        qWarning() << error;
        return false;
    }
    DbfTable t;
    // Rows go in through a separately opened handle after create.
    return t.open(path) && t.appendRows(sampleRows());
}

// The row as a fresh reader of the file sees it.
void verifyRow(const QString &path, int row, const QVariantMap &values)
{
    // A fresh handle, so the values come from the file and not from whichever handle wrote them.
    DbfTable t;
    QVERIFY2(t.open(path), qPrintable(t.errorString()));
    for (auto it = values.begin(); it != values.end(); ++it)
        QCOMPARE(t.value(row, it.key()), it.value());
}

} // namespace

class TestDbfTable final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void create_writesDbase4TableOtherProgramsRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"db1.dbf"_s);
        QVERIFY(makeSample(path));
        {
            // The inner scope closes the handle before the raw bytes are read.
            DbfTable t;
            QVERIFY2(t.open(path), qPrintable(t.errorString()));
            // Filling one empty age cell means the Python check below also sees an updated record.
            QVERIFY2(t.setValue(1, u"age"_s, 99), qPrintable(t.errorString()));
        }

        const QByteArray b = morlatest::readAll(path);
        // 32 bytes of header, 32 per descriptor for seven fields and one terminator byte make 257.
        const int headerLength = 32 + 7 * 32 + 1;
        const int recordLength = 1 + 5 * 11 + 255 + 20;
        QCOMPARE(uchar(b[0]), uchar(0x03));
        const QDate today = QDate::currentDate();
        // Bytes 1 to 3 hold the date of last update as years since 1900, month and day.
        QCOMPARE(int(uchar(b[1])), today.year() - 1900);
        QCOMPARE(int(uchar(b[2])), today.month());
        QCOMPARE(int(uchar(b[3])), today.day());
        // The record count is at offset 4, the header length at 8 and the record length at 10.
        QCOMPARE(u32(b, 4), 3u);
        QCOMPARE(u16(b, 8), quint32(headerLength));
        QCOMPARE(u16(b, 10), quint32(recordLength));
        QCOMPARE(uchar(b[28]), uchar(1));    // production index
        QCOMPARE(uchar(b[29]), uchar(0x57)); // ANSI language driver
        QCOMPARE(b[headerLength - 1], '\x0D');
        // Header, three records and one end-of-file byte, with nothing before or after.
        QCOMPARE(b.size(), headerLength + 3 * recordLength + 1);
        QCOMPARE(b.back(), '\x1A');
        // z__ix: N 11.0 marked indexed; Name: C 255 not indexed.
        QCOMPARE(b.mid(32, 6), QByteArray("z__ix\0", 6));
        // In each descriptor the type is at 11, the width at 16 and the index flag at 31; the Name
        // descriptor is the third, at 96.
        QCOMPARE(b[32 + 11], 'N');
        QCOMPARE(int(uchar(b[32 + 16])), 11);
        QCOMPARE(uchar(b[32 + 31]), uchar(1));
        QCOMPARE(b[96 + 11], 'C');
        QCOMPARE(int(uchar(b[96 + 16])), 255);
        QCOMPARE(uchar(b[96 + 31]), uchar(0));
        // First record: live, numbers right-aligned, text space-padded cp1252.
        const QByteArray rec = b.mid(headerLength, recordLength);
        // Each record opens with a blank deletion mark, then z__ix and z__id right-aligned in 11
        // characters each, so Name starts at 1 + 11 + 11 = 23.
        QCOMPARE(rec.left(23),
                 " " + QByteArray("0").rightJustified(11) + QByteArray("12").rightJustified(11));
        // Name is stored one byte per character in code page 1252.
        QCOMPARE(rec.mid(23, 4), QByteArray("\xC5rhu"));
        // The name is 22 characters long, so padding blanks start at 23 + 22.
        QCOMPARE(rec.mid(23 + 22, 3), QByteArray("   "));

        // The cross-check with a second reader is skipped, not failed, where python3-dbf is
        // missing.
        if (pythonWithDbf().isEmpty())
            QSKIP("python3 with the dbf module (python3-dbf) is not installed");
        QString error;
        const QJsonObject dump = dumpWithPython(path, &error);
        QVERIFY2(!dump.isEmpty(), qPrintable(error));
        const QJsonArray fields = dump[u"fields"_s].toArray();
        QCOMPARE(fields.size(), 7);
        const QList<DbfField> defs = sampleFields();
        for (int i = 0; i < 7; ++i) {
            const QJsonArray f = fields[i].toArray();
            // Names are compared without case; the other reader must see numeric columns as N 11
            // and text as C with its own width.
            QCOMPARE(f[0].toString().toLower(), defs[i].name.toLower());
            QCOMPARE(f[1].toString(), defs[i].type == DbfField::Type::String ? u"C"_s : u"N"_s);
            QCOMPARE(f[2].toInt(), defs[i].type == DbfField::Type::String ? defs[i].size : 11);
        }
        const QJsonArray records = dump[u"records"_s].toArray();
        QCOMPARE(records.size(), 3);
        QList<QVariantMap> expected = sampleRows();
        // Row 1's age was set to 99 above.
        expected[1][u"age"_s] = 99;
        for (int r = 0; r < 3; ++r) {
            const QJsonObject rec = records[r].toObject();
            QCOMPARE(rec[u"deleted"_s].toBool(), false);
            const QJsonArray values = rec[u"values"_s].toArray();
            for (int i = 0; i < 7; ++i) {
                const QVariant want = expected[r].value(defs[i].name);
                const QJsonValue got = values[i];
                if (defs[i].type == DbfField::Type::String) {
                    QCOMPARE(got.toString(), want.toString());
                } else if (!want.isValid()) {
                    QVERIFY2(got.isNull(), qPrintable(defs[i].name));
                } else {
                    QCOMPARE(got.toDouble(), want.toDouble());
                }
            }
        }
    }

    void readBack_givesValuesAsWritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"db1.dbf"_s);
        QVERIFY(makeSample(path));
        DbfTable t;
        QVERIFY(t.open(path));
        // Tables written by create are level 4.
        QCOMPARE(t.level(), 4);
        QCOMPARE(t.fields(), sampleFields());
        QCOMPARE(t.indexes(), variableIndexes());
        QCOMPARE(t.rowCount(), 3);
        QCOMPARE(t.value(0, u"Name"_s), QVariant(u"Århus – “quoted” €.rtf"_s));
        // The 32-bit extremes read back exactly, as int.
        QCOMPARE(t.value(1, u"z__id"_s), QVariant(2147483647));
        QCOMPARE(t.value(1, u"NumCod"_s), QVariant(int(-2147483648LL)));
        // An empty numeric cell reads as an invalid QVariant; an empty text cell reads as an empty
        // QString.
        QCOMPARE(t.value(1, u"age"_s), QVariant());
        QCOMPARE(t.value(1, u"group"_s), QVariant(QString()));
        // Leading blanks are kept.
        QCOMPARE(t.value(2, u"Name"_s), QVariant(u"   leading blanks"_s));
        // The text "3" and the double 7.0 both read back as int.
        QCOMPARE(t.value(2, u"SeqNum"_s), QVariant(3));
        QCOMPARE(t.value(2, u"NumCod"_s), QVariant(7));
        // Column names are looked up without regard to case.
        QCOMPARE(t.value(2, u"GROUP"_s), QVariant(u"twenty chars exactly"_s));
        QCOMPARE(t.value(3, u"Name"_s), QVariant()); // no such row
        // An unknown column also gives an invalid QVariant.
        QCOMPARE(t.value(0, u"nope"_s), QVariant());
    }

    void setValue_refusesWhatTheColumnCannotHold_data()
    {
        // Each row names a column, a value it cannot hold and a phrase the message must contain.
        // group is 20 wide, Name takes only code page 1252 characters, and age takes whole numbers
        // within 32 bits.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("says");
        QTest::newRow("text too long")
            << u"group"_s << QVariant(QString(21, u'x')) << u"at most 20"_s;
        QTest::newRow("not cp1252") << u"Name"_s << QVariant(u"Интервью"_s) << u"U+0418"_s;
        QTest::newRow("emoji") << u"Name"_s << QVariant(u"note \U0001F600"_s)
                               << u"code page 1252"_s;
        QTest::newRow("letters in a number")
            << u"age"_s << QVariant(u"abc"_s) << u"whole numbers"_s;
        QTest::newRow("fraction") << u"age"_s << QVariant(1.5) << u"whole numbers"_s;
        QTest::newRow("logical") << u"age"_s << QVariant(true) << u"whole numbers"_s;
        QTest::newRow("above 32 bits")
            << u"age"_s << QVariant(qlonglong(3000000000LL)) << u"outside"_s;
        QTest::newRow("below 32 bits") << u"age"_s << QVariant(u"-2147483649"_s) << u"outside"_s;
    }
    void setValue_refusesWhatTheColumnCannotHold()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"db1.dbf"_s);
        QVERIFY(makeSample(path));
        const QByteArray before = morlatest::readAll(path);
        DbfTable t;
        QVERIFY(t.open(path));
        const QVariant old = t.value(0, column);

        QString why;
        // checkValue must refuse without writing, and its reason must be the same text that
        // setValue then puts in errorString.
        QVERIFY(!t.checkValue(column, value, &why));
        QVERIFY(!t.setValue(0, column, value));
        QVERIFY2(t.errorString().contains(u'"' + column + u'"'), qPrintable(t.errorString()));
        QVERIFY2(t.errorString().contains(says), qPrintable(t.errorString()));
        QCOMPARE(t.errorString(), why);
        // A row to append with the bad value is refused whole, even though its Name is fine.
        QVERIFY(!t.appendRow({{u"Name"_s, u"ok"_s}, {column, value}}));

        QCOMPARE(t.value(0, column), old);
        QCOMPARE(t.rowCount(), 3);
        // Neither the cached value, the row count nor any byte of the file changed.
        QCOMPARE(morlatest::readAll(path), before);
    }

    void setValue_writesTheRecordInPlace()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"db1.dbf"_s);
        QVERIFY(makeSample(path));
        const QByteArray before = morlatest::readAll(path);
        const quint64 node = inode(path);
        DbfTable t;
        QVERIFY(t.open(path));
        // The text " 41 " is accepted for a numeric column and read back as 41.
        QVERIFY(t.updateRow(2, {{u"group"_s, u"B"_s}, {u"age"_s, u" 41 "_s}}));
        // Same inode: the record was rewritten in the existing file, not through a replacement.
        QCOMPARE(inode(path), node);

        // Only the third record and the date of last update changed.
        const QByteArray after = morlatest::readAll(path);
        QCOMPARE(after.size(), before.size());
        const int headerLength = int(u16(before, 8));
        const int recordLength = int(u16(before, 10));
        // Row 2 is the third record; for the sample table it starts at 257 + 2 × 331.
        const int changedAt = headerLength + 2 * recordLength;
        for (int i = 0; i < after.size(); ++i) {
            // Bytes 1 to 3 hold the update date and may change.
            if ((i >= 1 && i <= 3) || (i >= changedAt && i < changedAt + recordLength))
                continue;
            QVERIFY2(after[i] == before[i], qPrintable(u"byte %1 changed"_s.arg(i)));
        }
        DbfTable again;
        QVERIFY(again.open(path));
        QCOMPARE(again.value(2, u"group"_s), QVariant(u"B"_s));
        QCOMPARE(again.value(2, u"age"_s), QVariant(41));
        // Cells not named in updateRow keep their values.
        QCOMPARE(again.value(2, u"Name"_s), QVariant(u"   leading blanks"_s));
    }

    void openFixture_level4_data()
    {
        QTest::addColumn<int>("row");
        // Values are listed in column order and compared by index: text, integer, numeric with 2
        // decimals, logical, date and float.
        QTest::addColumn<QVariantList>("values");
        QTest::newRow("full row") << 0 << QVariantList{u"Århus – “quoted” €"_s, 5,  1.25, true,
                                                       QDate(1970, 1, 2),       3.5};
        // Empty text reads as an empty QString; an empty integer, logical or date cell reads as an
        // invalid QVariant.
        QTest::newRow("empty cells")
            << 1 << QVariantList{QString(), QVariant(), -0.5, QVariant(), QVariant(), -12.125};
        QTest::newRow("extremes") << 2 << QVariantList{u"last"_s, int(-2147483648LL), 99999.99,
                                                       false,     QDate(2024, 2, 29), 0.0};
    }
    void openFixture_level4()
    {
        // Written by python3-dbf; its second record is deleted and is no row.
        QFETCH(int, row);
        QFETCH(QVariantList, values);
        DbfTable t;
        QVERIFY2(t.open(morlatest::dataPath(u"dbase/level4.dbf"_s)), qPrintable(t.errorString()));
        QCOMPARE(t.level(), 4);
        // Three rows: the deleted record is skipped, and the records after it move up one row.
        QCOMPARE(t.rowCount(), 3);
        // Each field gives name, type, width and decimal count as the header states them.
        const QList<DbfField> expected{{u"NAME"_s, DbfField::Type::String, 30, 0},
                                       {u"COUNT"_s, DbfField::Type::Integer, 11, 0},
                                       {u"RATIO"_s, DbfField::Type::Numeric, 8, 2},
                                       {u"DONE"_s, DbfField::Type::Logical, 1, 0},
                                       {u"BORN"_s, DbfField::Type::Date, 8, 0},
                                       {u"WEIGHT"_s, DbfField::Type::Float, 10, 3}};
        QCOMPARE(t.fields(), expected);
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(t.value(row, i), values[i]);
    }

    void openFixture_level7_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QVariantList>("values");
        // Ten columns in order; the last row shows an empty level-7 integer reads as an invalid
        // QVariant.
        QTest::newRow("full row") << 0 << QVariantList{0,       12,   u"Interview Århus.rtf"_s,
                                                       1,       3,    34,
                                                       12.5,    true, QDate(2001, 2, 3),
                                                       u"Ann"_s};
        QTest::newRow("negative and empty")
            << 1 << QVariantList{2,          14,         u"C:\\texts\\b.txt"_s,
                                 3,          -5,         QVariant(),
                                 QVariant(), QVariant(), QVariant(),
                                 QString()};
        QTest::newRow("empty integer")
            << 2
            << QVariantList{
                   3, 15, u"x"_s, 4, QVariant(), -7, -0.25, false, QDate(1999, 12, 31), u"Bo"_s};
    }
    void openFixture_level7()
    {
        // Made by tests/data/dbase/make_fixtures.py: "I" integers, 48-byte descriptors, a
        // properties block after the terminator, a deleted second record.
        QFETCH(int, row);
        QFETCH(QVariantList, values);
        DbfTable t;
        QVERIFY2(t.open(morlatest::dataPath(u"dbase/level7.dbf"_s)), qPrintable(t.errorString()));
        QCOMPARE(t.level(), 7);
        QCOMPARE(t.rowCount(), 3);
        QCOMPARE(t.fieldCount(), 10);
        // Level-7 integers are 4-byte binary fields, hence width 4.
        QCOMPARE(t.fields()[0], (DbfField{u"z__ix"_s, DbfField::Type::Integer, 4, 0}));
        QCOMPARE(t.fields()[9].name, u"Interviewer"_s);
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(t.value(row, i), values[i]);
    }

    void level7_updatesInItsOwnFormat()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"db1.dbf"_s);
        QVERIFY(QFile::copy(morlatest::dataPath(u"dbase/level7.dbf"_s), path));
        // A copy can carry the fixture's permissions, so owner read and write are set to let the
        // table be changed.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        DbfTable t;
        QVERIFY(t.open(path));
        QVERIFY2(t.setValue(1, u"NumCod"_s, -6), qPrintable(t.errorString()));
        // Columns not named in the map are left empty in the new record, as NumCod shows below.
        QVERIFY(t.appendRow(
            {{u"z__ix"_s, 4}, {u"Name"_s, u"new"_s}, {u"Joined"_s, QDate(2020, 1, 31)}}));
        // The smallest 32-bit value would read back as empty.
        QVERIFY(!t.setValue(0, u"NumCod"_s, int(-2147483648LL)));

        const QByteArray b = morlatest::readAll(path);
        const int headerLength = int(u16(b, 8));
        // NumCod in the third record lies after the deletion mark (1), z__ix and z__id (4 each),
        // Name (40) and SeqNum (4).
        const int recordLength = int(u16(b, 10));
        // NumCod of the third record (the second row): -6 big-endian with the sign bit flipped.
        QCOMPARE(b.mid(headerLength + 2 * recordLength + 1 + 4 + 4 + 40 + 4, 4),
                 QByteArray("\x7F\xFF\xFF\xFA", 4));
        DbfTable again;
        QVERIFY(again.open(path));
        // Updates keep the level-7 layout.
        QCOMPARE(again.level(), 7);
        QCOMPARE(again.rowCount(), 4);
        QCOMPARE(again.value(1, u"NumCod"_s), QVariant(-6));
        QCOMPARE(again.value(3, u"Name"_s), QVariant(u"new"_s));
        QCOMPARE(again.value(3, u"NumCod"_s), QVariant());
        QCOMPARE(again.value(3, u"Joined"_s), QVariant(QDate(2020, 1, 31)));
        QCOMPARE(again.value(0, u"Age"_s), QVariant(34));
    }

    void open_badTable_failsNamingTheFile_data()
    {
        // Damage done to a small table: two fields (Name C 10, n N 11), two records.
        // Header 32 + 2 * 32 + 1 = 97 bytes, records of 22 bytes.
        using Damage = std::function<void(QByteArray &)>;
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<QString>("says");
        // Each damage is checked by open through a phrase its message must contain.
        QTest::newRow("empty file") << Damage([](QByteArray &b) { b.clear(); }) << u"truncated"_s;
        QTest::newRow("cut in the header")
            << Damage([](QByteArray &b) { b.truncate(20); }) << u"truncated"_s;
        QTest::newRow("cut in the records")
            << Damage([](QByteArray &b) { b.truncate(97 + 30); }) << u"truncated"_s;
        QTest::newRow("count past the end")
            << Damage([](QByteArray &b) { putU32(b, 4, 1000); }) << u"truncated"_s;
        // Even a record count of 0xFFFFFFFF is reported as truncation.
        QTest::newRow("count huge")
            << Damage([](QByteArray &b) { putU32(b, 4, 0xFFFFFFFF); }) << u"truncated"_s;
        // A header length past the file's end and one too small for the descriptors are both
        // refused.
        QTest::newRow("header length past the end")
            << Damage([](QByteArray &b) { putU16(b, 8, 5000); }) << u"header length"_s;
        QTest::newRow("header length too small")
            << Damage([](QByteArray &b) { putU16(b, 8, 20); }) << u"header length"_s;
        // 30 differs from the 22 that the descriptors add up to.
        QTest::newRow("record length disagrees")
            << Damage([](QByteArray &b) { putU16(b, 10, 30); }) << u"record length"_s;
        // Byte 96 is the terminator after two 32-byte descriptors.
        QTest::newRow("terminator missing")
            << Damage([](QByteArray &b) { b[96] = 'x'; }) << u"terminator"_s;
        QTest::newRow("garbage name")
            << Damage([](QByteArray &b) { b[32] = '\x01'; }) << u"no valid name"_s;
        QTest::newRow("empty name")
            << Damage([](QByteArray &b) { b.replace(32, 11, QByteArray(11, '\0')); })
            << u"no valid name"_s;
        // Offset 32 + 16 is the width byte of the Name descriptor, and 32 + 17 is the byte after
        // it; setting the latter to 1 is refused as text longer than 255.
        QTest::newRow("size 0") << Damage([](QByteArray &b) { b[32 + 16] = 0; }) << u"size 0"_s;
        QTest::newRow("text over 255")
            << Damage([](QByteArray &b) { b[32 + 17] = 1; }) << u"longer than 255"_s;
        QTest::newRow("unknown type")
            << Damage([](QByteArray &b) { b[32 + 11] = 'M'; }) << u"type \"M\""_s;
        // n's descriptor is at 64; 11 decimals in an 11-wide number are refused.
        QTest::newRow("decimals as wide as the number")
            << Damage([](QByteArray &b) { b[64 + 17] = 11; }) << u"width"_s;
        // The level-7 binary integer type is refused in a level-4 table.
        QTest::newRow("level 7 integer in level 4")
            << Damage([](QByteArray &b) { b[64 + 11] = 'I'; }) << u"level 7"_s;
        // The second descriptor is renamed NAME and ended with a zero byte; it clashes with Name
        // because names are compared without case.
        QTest::newRow("duplicate name") << Damage([](QByteArray &b) {
            b.replace(64, 4, "NAME");
            b[68] = 0;
        }) << u"twice"_s;
        QTest::newRow("not a dBase table")
            << Damage([](QByteArray &b) { b[0] = 0x30; }) << u"not a dBase table"_s;
        // Record 1 starts at 97, and its first byte must be a deletion mark.
        QTest::newRow("bad deletion mark")
            << Damage([](QByteArray &b) { b[97] = 'x'; }) << u"record 1"_s;
        // n's cell starts at 97 + 1 + 10 = 108, and the last four of its 11 characters get a
        // letter among the digits.
        QTest::newRow("garbage in a number")
            << Damage([](QByteArray &b) { b.replace(97 + 11 + 7, 4, "12x4"); })
            << u"not a valid number"_s;
    }
    void open_badTable_failsNamingTheFile()
    {
        QFETCH(std::function<void(QByteArray &)>, damage);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"bad.dbf"_s);
        QString error;
        QVERIFY(DbfTable::create(path, {DbfField::string(u"Name"_s, 10), DbfField::integer(u"n"_s)},
                                 {}, &error));
        {
            DbfTable t;
            QVERIFY(t.open(path));
            QVERIFY(t.appendRows(
                {{{u"Name"_s, u"a"_s}, {u"n"_s, 1}}, {{u"Name"_s, u"b"_s}, {u"n"_s, 2}}}));
        }
        QByteArray bytes = morlatest::readAll(path);
        // A 97-byte header, two 22-byte records and the end-of-file byte.
        QCOMPARE(bytes.size(), 97 + 2 * 22 + 1);
        damage(bytes);
        QVERIFY(morlatest::writeAll(path, bytes));

        DbfTable t;
        // A failed open leaves the handle closed, so appendRow is refused, and the open never
        // writes to the damaged file.
        QVERIFY(!t.open(path));
        QVERIFY(!t.isOpen());
        QVERIFY2(t.errorString().contains(u"bad.dbf"_s), qPrintable(t.errorString()));
        QVERIFY2(t.errorString().contains(says), qPrintable(t.errorString()));
        QVERIFY(!t.appendRow());
        QCOMPARE(morlatest::readAll(path), bytes);
    }

    void create_refusesBadDefinitions_data()
    {
        QTest::addColumn<QList<DbfField>>("fields");
        QTest::addColumn<QList<DbfIndex>>("indexes");
        QTest::addColumn<QString>("says");
        // Messages must name the target file and the problem. Tags are compared without case like
        // columns, and a 255-wide text column cannot carry an index.
        QTest::newRow("no columns") << QList<DbfField>{} << QList<DbfIndex>{} << u"1 to 255"_s;
        QTest::newRow("size 0") << QList<DbfField>{DbfField::string(u"a"_s, 0)} << QList<DbfIndex>{}
                                << u"size 0"_s;
        QTest::newRow("size 256") << QList<DbfField>{DbfField::string(u"a"_s, 256)}
                                  << QList<DbfIndex>{} << u"size 256"_s;
        QTest::newRow("duplicate")
            << QList<DbfField>{DbfField::integer(u"age"_s), DbfField::string(u"AGE"_s, 3)}
            << QList<DbfIndex>{} << u"twice"_s;
        QTest::newRow("long name") << QList<DbfField>{DbfField::integer(u"elevenchars"_s)}
                                   << QList<DbfIndex>{} << u"longer than 10"_s;
        QTest::newRow("tag on no column")
            << variableFields() << QList<DbfIndex>{{u"SortIx"_s, u"zz"_s}} << u"no column"_s;
        QTest::newRow("tag on long text")
            << variableFields() << QList<DbfIndex>{{u"ByName"_s, u"Name"_s}}
            << u"cannot be indexed"_s;
        QTest::newRow("tag twice")
            << variableFields()
            << QList<DbfIndex>{{u"SortIx"_s, u"z__ix"_s}, {u"sortix"_s, u"z__id"_s}} << u"twice"_s;
    }
    void create_refusesBadDefinitions()
    {
        QFETCH(QList<DbfField>, fields);
        QFETCH(QList<DbfIndex>, indexes);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"_$tbl.dbf"_s);
        QString error;
        QVERIFY(!DbfTable::create(path, fields, indexes, &error));
        QVERIFY2(error.contains(u"_$tbl.dbf"_s) && error.contains(says), qPrintable(error));
        // A refused create leaves the directory empty, with neither a table nor an index file.
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void checkName_data()
    {
        // Names take at most ten characters and start with a letter, code page 1252 letters such
        // as ø included. After that come letters, digits or underscores.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << u"age"_s << true;
        QTest::newRow("ten characters") << u"abcdefghij"_s << true;
        QTest::newRow("digits and underscore") << u"q_12"_s << true;
        QTest::newRow("Danish letters") << u"Køn"_s << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("eleven characters") << u"abcdefghijk"_s << false;
        QTest::newRow("digit first") << u"1st"_s << false;
        QTest::newRow("underscore first") << u"_x"_s << false;
        QTest::newRow("blank inside") << u"two words"_s << false;
        QTest::newRow("not in cp1252") << u"Пол"_s << false;
    }
    void checkName()
    {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        QString why;
        QCOMPARE(DbfField::checkName(name, &why), ok);
        // why is filled exactly when the name is refused.
        QCOMPARE(why.isEmpty(), ok);
    }

    void findRow_comparesAsTheColumnStores()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"db1.dbf"_s);
        QVERIFY(makeSample(path));
        DbfTable t;
        QVERIFY(t.open(path));
        // Row 3 repeats row 1's Name and row 0's z__id, so a search from a later start row finds
        // the later copy.
        QVERIFY(t.appendRow({{u"Name"_s, u"/home/ann/x.txt"_s}, {u"z__id"_s, 12}}));
        QCOMPARE(t.findRow(u"Name"_s, u"/home/ann/x.txt"_s), 1);
        QCOMPARE(t.findRow(u"name"_s, u"/home/ann/x.txt  "_s), 1); // trailing blanks are padding
        // The third argument skips the rows before it, so from row 2 the match is row 3.
        QCOMPARE(t.findRow(u"Name"_s, u"/home/ann/x.txt"_s, 2), 3);
        QCOMPARE(t.findRow(u"Name"_s, u"/HOME/ann/x.txt"_s), -1); // letter case counts
        QCOMPARE(t.findRow(u"Name"_s, u"   leading blanks"_s), 2);
        QCOMPARE(t.findRow(u"Name"_s, u"leading blanks"_s), -1);
        // Numeric columns compare by value, so 12, "12" and 12.0 all match row 0.
        QCOMPARE(t.findRow(u"z__id"_s, 12), 0);
        QCOMPARE(t.findRow(u"z__id"_s, u"12"_s), 0);
        QCOMPARE(t.findRow(u"z__id"_s, 12.0, 1), 3);
        QCOMPARE(t.findRow(u"z__id"_s, 13), -1);
        // An invalid QVariant matches an empty cell; row 1 is the first row with no age.
        QCOMPARE(t.findRow(u"age"_s, QVariant()), 1);
        // Text that is not a number matches no numeric cell, and an unknown column gives -1.
        QCOMPARE(t.findRow(u"age"_s, u"abc"_s), -1);
        QCOMPARE(t.findRow(u"missing"_s, 1), -1);
    }

    void rowsInIndexOrder_byKeyThenFileOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"db5.dbf"_s);
        QString error;
        QVERIFY(DbfTable::create(path, variableFields(), variableIndexes(), &error));
        DbfTable t;
        QVERIFY(t.open(path));
        // An empty key counts as 0, as in dBase.
        const QList<QVariant> ix{3, 1, QVariant(), 1, -2};
        const QList<QVariant> id{50, 40, 30, 20, 10};
        for (int i = 0; i < ix.size(); ++i)
            QVERIFY(t.appendRow({{u"z__ix"_s, ix[i]}, {u"z__id"_s, id[i]}}));
        // SortIx orders by z__ix: -2 (row 4), empty as 0 (row 2), 1 (rows 1 and 3 in file order),
        // then 3 (row 0).
        QCOMPARE(t.rowsInIndexOrder(u"SortIx"_s), (QList<int>{4, 2, 1, 3, 0}));
        // nodeid follows z__id from 10 to 50, which reverses the rows; an unknown tag gives an
        // empty list.
        QCOMPARE(t.rowsInIndexOrder(u"nodeid"_s), (QList<int>{4, 3, 2, 1, 0}));
        QCOMPARE(t.rowsInIndexOrder(u"Other"_s), QList<int>{});
        QVERIFY(t.setValue(4, u"z__ix"_s, 9));
        // The order reflects the change: row 4's new key 9 puts it last.
        QCOMPARE(t.rowsInIndexOrder(u"SortIx"_s), (QList<int>{2, 1, 3, 0, 4}));
    }

    void copyRows_append_matchesColumnsByNameThroughANewFile()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(u"db1.dbf"_s);
        const QString target = dir.filePath(u"_$tbl.dbf"_s);
        QVERIFY(makeSample(source));
        QString error;
        // The target spells Name as NAME, widens group to 30, lacks the other sample columns and
        // adds note, which the source lacks.
        QVERIFY(
            DbfTable::create(target,
                             {DbfField::string(u"NAME"_s, 255), DbfField::integer(u"z__ix"_s),
                              DbfField::string(u"group"_s, 30), DbfField::string(u"note"_s, 10)},
                             {{u"SortIx"_s, u"z__ix"_s}}, &error));
        DbfTable from, to;
        QVERIFY(from.open(source));
        QVERIFY(to.open(target));
        const quint64 before = inode(target);
        // Columns are matched by name without case, and source columns the target lacks are left
        // behind.
        QVERIFY2(to.copyRowsFrom(from, DbfTable::CopyMode::Append), qPrintable(to.errorString()));
        // A new inode: Append writes the result to a new file that takes the target's place.
        QVERIFY(inode(target) != before);

        DbfTable again;
        QVERIFY(again.open(target));
        QCOMPARE(again.rowCount(), 3);
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(again.value(r, u"Name"_s), from.value(r, u"Name"_s));
            QCOMPARE(again.value(r, u"z__ix"_s), from.value(r, u"z__ix"_s));
            QCOMPARE(again.value(r, u"group"_s), from.value(r, u"group"_s));
            // note has no source column, so it stays empty.
            QCOMPARE(again.value(r, u"note"_s), QVariant(QString()));
        }
        // Appending again adds behind the rows already there.
        QVERIFY(to.copyRowsFrom(from, DbfTable::CopyMode::Append));
        QCOMPARE(to.rowCount(), 6);
        QCOMPARE(to.value(5, u"Name"_s), from.value(2, u"Name"_s));
    }

    void copyRows_update_takesValuesOfRowsWithTheSameKey()
    {
        // The rebuild of a variable table: the new table has one row per child, in the
        // children's order; the old table gives its values to the rows of the same node.
        QTemporaryDir dir;
        const QString oldPath = dir.filePath(u"db7.dbf"_s);
        const QString newPath = dir.filePath(u"_$tbl.dbf"_s);
        const QList<DbfField> fields =
            variableFields() + QList<DbfField>{DbfField::integer(u"age"_s)};
        QString error;
        QVERIFY(DbfTable::create(oldPath, fields, variableIndexes(), &error));
        QVERIFY(DbfTable::create(newPath, fields, variableIndexes(), &error));
        DbfTable old, rebuilt;
        QVERIFY(old.open(oldPath));
        QVERIFY(old.appendRows({
            {{u"z__ix"_s, 1},
             {u"z__id"_s, 10},
             {u"Name"_s, u"a"_s},
             {u"SeqNum"_s, 1},
             {u"NumCod"_s, 4},
             {u"age"_s, 30}},
            {{u"z__ix"_s, 2},
             {u"z__id"_s, 11},
             {u"Name"_s, u"b"_s},
             {u"SeqNum"_s, 2},
             {u"NumCod"_s, 5},
             {u"age"_s, 40}},
            {{u"z__ix"_s, 3},
             {u"z__id"_s, 12},
             {u"Name"_s, u"c"_s},
             {u"SeqNum"_s, 3},
             {u"NumCod"_s, 6}},
        }));
        QVERIFY(rebuilt.open(newPath));
        int i = 0;
        // The rebuilt rows carry z__id 11, 13 and 10, in that order; 12 has no row.
        for (int id : {11, 13, 10})
            QVERIFY(rebuilt.appendRow({{u"z__ix"_s, i++}, {u"z__id"_s, id}, {u"NumCod"_s, 0}}));

        // Update fills each target row from the source row with the same z__id, leaves rows
        // without a match as they were and adds no rows.
        QVERIFY2(rebuilt.copyRowsFrom(old, DbfTable::CopyMode::Update, u"z__id"_s),
                 qPrintable(rebuilt.errorString()));
        QCOMPARE(rebuilt.rowCount(), 3);
        QCOMPARE(rebuilt.value(0, u"Name"_s), QVariant(u"b"_s));
        QCOMPARE(rebuilt.value(0, u"SeqNum"_s), QVariant(2));
        QCOMPARE(rebuilt.value(0, u"NumCod"_s), QVariant(5));
        QCOMPARE(rebuilt.value(0, u"age"_s), QVariant(40));
        QCOMPARE(rebuilt.value(1, u"z__id"_s), QVariant(13)); // a new child: untouched
        QCOMPARE(rebuilt.value(1, u"Name"_s), QVariant(QString()));
        QCOMPARE(rebuilt.value(1, u"SeqNum"_s), QVariant());
        // Its own NumCod of 0 stays.
        QCOMPARE(rebuilt.value(1, u"NumCod"_s), QVariant(0));
        QCOMPARE(rebuilt.value(2, u"Name"_s), QVariant(u"a"_s));
        QCOMPARE(rebuilt.value(2, u"age"_s), QVariant(30));
        QVERIFY(rebuilt.findRow(u"Name"_s, u"c"_s) < 0); // no longer a child: not copied

        // An unknown key column is refused, and the message names it.
        QVERIFY(!rebuilt.copyRowsFrom(old, DbfTable::CopyMode::Update, u"nokey"_s));
        QVERIFY(rebuilt.errorString().contains(u"nokey"_s));
    }

    void copyRows_fromLevel7_keepsValues()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"_$tbl.dbf"_s);
        QString error;
        QVERIFY(DbfTable::create(target,
                                 variableFields() + QList<DbfField>{DbfField::integer(u"Age"_s)},
                                 variableIndexes(), &error));
        DbfTable from, to;
        QVERIFY(from.open(morlatest::dataPath(u"dbase/level7.dbf"_s)));
        QVERIFY(to.open(target));
        // The fixture's binary integers go into N columns with the same values, and its deleted
        // record is skipped.
        QVERIFY2(to.copyRowsFrom(from, DbfTable::CopyMode::Append), qPrintable(to.errorString()));
        QCOMPARE(to.rowCount(), 3);
        for (int r = 0; r < 3; ++r) {
            for (const QString &f :
                 {u"z__ix"_s, u"z__id"_s, u"Name"_s, u"SeqNum"_s, u"NumCod"_s, u"Age"_s})
                QCOMPARE(to.value(r, f), from.value(r, f));
        }
    }

    void copyRows_valueThatDoesNotFit_leavesTargetAsItWas()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(u"db1.dbf"_s);
        const QString target = dir.filePath(u"_$tbl.dbf"_s);
        QVERIFY(makeSample(source));
        QString error;
        // group is only 5 wide: the sample's third row (twenty chars exactly) cannot fit, though
        // the first two would.
        QVERIFY(DbfTable::create(target, {DbfField::string(u"group"_s, 5)}, {}, &error));
        DbfTable from, to;
        QVERIFY(from.open(source));
        QVERIFY(to.open(target));
        QVERIFY(to.appendRow({{u"group"_s, u"keep"_s}}));
        const QByteArray before = morlatest::readAll(target);
        // The copy is all or nothing, so rows 1 and 2 are not added either.
        QVERIFY(!to.copyRowsFrom(from, DbfTable::CopyMode::Append));
        // Row numbers in the message count from 1.
        QVERIFY2(to.errorString().contains(u"row 3"_s) && to.errorString().contains(u"\"group\""_s),
                 qPrintable(to.errorString()));
        QCOMPARE(to.rowCount(), 1);
        QCOMPARE(morlatest::readAll(target), before);
    }

    void removeAndRename_takeTheIndexFileAlong()
    {
        QTemporaryDir dir;
        QDir d(dir.path());
        const QString table = dir.filePath(u"db3.dbf"_s);
        const QString temp = dir.filePath(u"_$tbl.dbf"_s);
        QString error;
        QVERIFY(DbfTable::create(table, variableFields(), variableIndexes(), &error));
        // An older program wrote the index file's name in small letters.
        QVERIFY(QFile::rename(dir.filePath(u"db3.MDX"_s), dir.filePath(u"db3.mdx"_s)));
        // indexPath finds the lower-case .mdx that is actually there.
        QCOMPARE(DbfTable::indexPath(table), dir.filePath(u"db3.mdx"_s));
        QVERIFY(DbfTable::create(temp, variableFields(), variableIndexes(), &error));
        {
            DbfTable t;
            QVERIFY(t.open(temp));
            QVERIFY(t.appendRow({{u"Name"_s, u"rebuilt"_s}}));
        }
        const QByteArray tempBytes = morlatest::readAll(temp);
        const QByteArray tempIndex = morlatest::readAll(dir.filePath(u"_$tbl.MDX"_s));

        // rename moves the table and its index over the old pair; the lower-case db3.mdx is gone,
        // and the index keeps the extension of the one moved.
        QVERIFY2(DbfTable::rename(temp, table, &error), qPrintable(error));
        QCOMPARE(d.entryList(QDir::Files, QDir::Name), (QStringList{u"db3.MDX"_s, u"db3.dbf"_s}));
        QCOMPARE(morlatest::readAll(table), tempBytes);
        // The same index, now naming its new table.
        const QByteArray movedIndex = morlatest::readAll(dir.filePath(u"db3.MDX"_s));
        // Bytes 4 to 19 of the index hold the table name in capitals, padded with zero bytes; all
        // other bytes equal the temp index.
        QCOMPARE(movedIndex.mid(4, 16), QByteArray("DB3").leftJustified(16, '\0'));
        QCOMPARE(movedIndex.left(4) + movedIndex.mid(20), tempIndex.left(4) + tempIndex.mid(20));
        DbfTable t;
        QVERIFY(t.open(table));
        QCOMPARE(t.value(0, u"Name"_s), QVariant(u"rebuilt"_s));
        QVERIFY(t.indexWarning().isEmpty());
        t.close();

        // A table without an index replacing one with an index leaves no stale index behind.
        QVERIFY(DbfTable::create(temp, {DbfField::integer(u"x"_s)}, {}, &error));
        QVERIFY(DbfTable::rename(temp, table, &error));
        // The old db3 index is removed along with the table it belonged to.
        QCOMPARE(d.entryList(QDir::Files), QStringList{u"db3.dbf"_s});

        // The temp table is already gone, so a second rename fails and names it.
        QVERIFY(!DbfTable::rename(temp, table, &error));
        QVERIFY(error.contains(u"_$tbl.dbf"_s));
        QVERIFY(DbfTable::create(temp, variableFields(), variableIndexes(), &error));
        // remove deletes the index file too, as the empty directory below shows.
        QVERIFY2(DbfTable::remove(temp, &error), qPrintable(error));
        QVERIFY(DbfTable::remove(table, &error));
        QVERIFY(d.isEmpty());
        QVERIFY(DbfTable::remove(table, &error)); // already gone
    }

    void twoHandles_noOldCopyIsWrittenBackOrCopied()
    {
        // The variable window holds the table open while the catalog code opens it again to
        // update a coding count.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"db1.dbf"_s);
        QVERIFY(makeSample(path));
        DbfTable window, counts;
        QVERIFY(window.open(path));
        QVERIFY(counts.open(path));
        // counts writes through its own handle while window still holds the rows it read at open.
        QVERIFY(counts.setValue(0, u"NumCod"_s, 5));
        QVERIFY(counts.appendRow({{u"Name"_s, u"added"_s}, {u"z__ix"_s, 3}}));

        // window's write starts from the file as it is, so counts' NumCod and appended row survive
        // instead of window's old copy being written back.
        QVERIFY2(window.setValue(0, u"age"_s, 50), qPrintable(window.errorString()));
        QCOMPARE(window.value(0, u"NumCod"_s), QVariant(5));
        QCOMPARE(window.rowCount(), 4);
        verifyRow(path, 0, {{u"NumCod"_s, 5}, {u"age"_s, 50}});
        verifyRow(path, 3, {{u"Name"_s, u"added"_s}});

        QCOMPARE(counts.value(0, u"age"_s), QVariant(34)); // read before the window's edit
        QVERIFY(counts.refresh());
        QCOMPARE(counts.value(0, u"age"_s), QVariant(50));

        // A rebuild from the window's handle copies the table as it is on disk.
        QVERIFY(counts.setValue(1, u"NumCod"_s, 9));
        const QString temp = dir.filePath(u"_$tbl.dbf"_s);
        QString error;
        QVERIFY(DbfTable::create(temp, sampleFields(), variableIndexes(), &error));
        DbfTable rebuilt;
        QVERIFY(rebuilt.open(temp));
        // Copying from window reads the file, so row 1's NumCod of 9, set through counts, arrives
        // though window never refreshed.
        QVERIFY(rebuilt.copyRowsFrom(window, DbfTable::CopyMode::Append));
        QCOMPARE(rebuilt.rowCount(), 4);
        QCOMPARE(rebuilt.value(1, u"NumCod"_s), QVariant(9));

        // After the rebuild replaced the table, refresh() reads the new one.
        rebuilt.close();
        QVERIFY(rebuilt.open(temp));
        QVERIFY(rebuilt.setValue(2, u"group"_s, u"new"_s));
        rebuilt.close();
        QVERIFY(DbfTable::rename(temp, path, &error));
        QVERIFY(!window.setValue(0, u"age"_s, 1)); // its rows belong to the old file
        // refresh reopens the file now at the path, after which writes go through again.
        QVERIFY(window.refresh());
        QCOMPARE(window.value(2, u"group"_s), QVariant(u"new"_s));
        QVERIFY(window.setValue(0, u"age"_s, 1));
        verifyRow(path, 0, {{u"age"_s, 1}, {u"NumCod"_s, 5}});
    }

    void updateRows_writesThemInOneGoOverTheRowsOnDisk()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"db1.dbf"_s);
        QVERIFY(makeSample(path));
        const quint64 node = inode(path);
        DbfTable t, other;
        QVERIFY(t.open(path));
        QVERIFY(other.open(path));
        // Written through another handle after t read the table: the row between the two that
        // t changes goes out in t's write, as it is on the disk now.
        QVERIFY(other.setValue(1, u"age"_s, 77));

        // Row 0 is named twice and the later entry, 6, wins. Row 1, between the changed rows, goes
        // out as other left it, with age 77.
        QVERIFY2(t.updateRows({{0, {{u"NumCod"_s, 5}}},
                               {2, {{u"NumCod"_s, 9}, {u"group"_s, u"C"_s}}},
                               {0, {{u"NumCod"_s, 6}}}}),
                 qPrintable(t.errorString()));
        // Same inode: all the changes were written in place.
        QCOMPARE(inode(path), node);
        verifyRow(path, 0, {{u"NumCod"_s, 6}, {u"age"_s, 34}});
        verifyRow(path, 1, {{u"age"_s, 77}, {u"Name"_s, u"/home/ann/x.txt"_s}});
        verifyRow(path, 2, {{u"NumCod"_s, 9}, {u"group"_s, u"C"_s}, {u"age"_s, -5}});
        QCOMPARE(t.value(1, u"age"_s), QVariant(77));
        QCOMPARE(t.value(0, u"NumCod"_s), QVariant(6));

        // One change that cannot be made, and none is.
        const QByteArray before = morlatest::readAll(path);
        // A bad value in the second entry stops the first as well.
        QVERIFY(!t.updateRows({{0, {{u"NumCod"_s, 1}}}, {2, {{u"group"_s, QString(21, u'x')}}}}));
        QVERIFY(t.errorString().contains(u"at most 20"_s));
        // Row indexes count from 0 but the message from 1, so index 3 is reported as row 4.
        QVERIFY(!t.updateRows({{0, {{u"NumCod"_s, 1}}}, {3, {{u"NumCod"_s, 1}}}}));
        QVERIFY(t.errorString().contains(u"no row 4"_s));
        QCOMPARE(morlatest::readAll(path), before);
        QCOMPARE(t.value(0, u"NumCod"_s), QVariant(6));
    }

    void write_afterTheFileWasReplaced_refusesAndTouchesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"db1.dbf"_s);
        const QString other = dir.filePath(u"_$tbl.dbf"_s);
        QVERIFY(makeSample(path));
        QVERIFY(makeSample(other)); // same shape, so only the file's identity tells them apart
        DbfTable t;
        QVERIFY(t.open(path));
        QString error;
        // The rename puts a different file of the same shape at the same path, so t's file
        // identity no longer matches.
        QVERIFY(DbfTable::rename(other, path, &error));
        const QByteArray replaced = morlatest::readAll(path);
        QVERIFY(!t.setValue(0, u"age"_s, 1));
        QVERIFY2(t.errorString().contains(u"changed on disk"_s), qPrintable(t.errorString()));
        QVERIFY(!t.appendRow());
        QCOMPARE(morlatest::readAll(path), replaced);
        QVERIFY(DbfTable::remove(path, &error));
        // After removal, writes are still refused and the path is not created again.
        QVERIFY(!t.setValue(0, u"age"_s, 1));
        QVERIFY(!QFile::exists(path));
    }

    // A table whose header counts fewer records than its file holds (0 here, as a writer that
    // died before its header update leaves it): the rows are read and said to be there, and the
    // file as it was is kept beside the table before the first change.
    void headerCountsTooFew_rowsReadAndFileKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"db1.dbf"_s);
        QString error;
        QVERIFY2(DbfTable::create(path, dbftest::variableFields(), {}, &error), qPrintable(error));
        {
            DbfTable t;
            QVERIFY(t.open(path));
            QVERIFY(t.appendRows({{{u"Name"_s, u"first"_s}}, {{u"Name"_s, u"second"_s}}}));
        }
        QByteArray bytes = morlatest::readAll(path);
        bytes.replace(4, 4, QByteArray(4, '\0')); // the record count
        QVERIFY(morlatest::writeAll(path, bytes));

        DbfTable t;
        // Open succeeds and takes the rows from the records present rather than from the header's
        // count.
        QVERIFY2(t.open(path), qPrintable(t.errorString()));
        QCOMPARE(t.rowCount(), 2);
        QCOMPARE(t.value(1, u"Name"_s).toString(), u"second"_s);
        QVERIFY2(t.damage().contains(u"counts 0 records, but the file holds 2"_s),
                 qPrintable(t.damage()));
        // The first change keeps the damaged bytes in a db1.dbf.damaged- file beside the table
        // before writing.
        QVERIFY(t.setValue(0, u"NumCod"_s, 7));
        const QStringList kept = QDir(dir.path()).entryList({u"db1.dbf.damaged-*"_s}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(morlatest::readAll(dir.filePath(kept.first())), bytes);
        DbfTable again;
        QVERIFY(again.open(path));
        // A new handle finds no damage, since the header now counts 2.
        QVERIFY(again.damage().isEmpty());
        QCOMPARE(again.rowCount(), 2);
        QCOMPARE(again.value(0, u"NumCod"_s).toInt(), 7);
    }

    void missingIndex_madeAnewAtNextChange()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"db4.dbf"_s);
        QString error;
        QVERIFY(
            DbfTable::create(path, dbftest::variableFields(), dbftest::variableIndexes(), &error));
        QVERIFY(QFile::remove(DbfTable::indexPath(path)));
        DbfTable t;
        QVERIFY(t.open(path));
        QVERIFY2(t.indexWarning().contains(u"missing"_s), qPrintable(t.indexWarning()));
        QVERIFY(!QFileInfo::exists(DbfTable::indexPath(path)));
        // restoreIndexes alone writes no index file; the file appears with the next write.
        t.restoreIndexes(dbftest::variableIndexes());
        QVERIFY(!QFileInfo::exists(DbfTable::indexPath(path)));
        QVERIFY(t.appendRow({{u"z__ix"_s, 1}}));
        DbfTable again;
        QVERIFY(again.open(path));
        QVERIFY2(again.indexWarning().isEmpty(), qPrintable(again.indexWarning()));
        // Both index definitions were written back.
        QCOMPARE(again.indexes().size(), 2);
    }

    void lineBreakInText_refused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"db1.dbf"_s);
        QString error;
        QVERIFY(DbfTable::create(path, dbftest::variableFields(), {}, &error));
        DbfTable t;
        QVERIFY(t.open(path));
        QVERIFY(t.appendRow({{u"Name"_s, u"one"_s}}));
        const QByteArray before = morlatest::readAll(path);
        // A lone LF and a lone CR are both refused, and neither refusal writes.
        for (const QString &value : {u"two\nlines"_s, u"two\rlines"_s}) {
            QVERIFY(!t.setValue(0, u"Name"_s, value));
            QVERIFY2(t.errorString().contains(u"line break"_s), qPrintable(t.errorString()));
        }
        QCOMPARE(morlatest::readAll(path), before);
    }

    void writeThroughLink_refused()
    {
        QTemporaryDir dir;
        const QString real = dir.filePath(u"elsewhere.dbf"_s);
        QString error;
        QVERIFY(DbfTable::create(real, dbftest::variableFields(), {}, &error));
        const QString link = dir.filePath(u"db1.dbf"_s);
        QVERIFY(QFile::link(real, link));
        const QByteArray before = morlatest::readAll(real);
        DbfTable t;
        // Opening through the symbolic link works; only the write is refused.
        QVERIFY(t.open(link));
        QVERIFY(!t.appendRow({{u"Name"_s, u"one"_s}}));
        QVERIFY2(t.errorString().contains(u"db1.dbf"_s) &&
                     t.errorString().contains(u"symbolic link"_s),
                 qPrintable(t.errorString()));
        QCOMPARE(morlatest::readAll(real), before);
    }

    // Rows appended on a full disk: the failure is reported and the table is as it was, not
    // left with part of a row or a header that counts rows that are not there.
    void appendOnFullDisk_failsAndTableUnchanged()
    {
        morlatest::FullDisk disk;
        MORLA_REQUIRE_FULL_DISK(disk);
        const QString path = disk.filePath(u"db1.dbf"_s);
        QString error;
        QVERIFY(DbfTable::create(path, dbftest::variableFields(), {}, &error));
        DbfTable t;
        QVERIFY(t.open(path));
        QVERIFY(t.appendRow({{u"Name"_s, u"one"_s}}));
        const QByteArray before = morlatest::readAll(path);
        // fill leaves no room, so the 40 rows cannot be written.
        QVERIFY(disk.fill());
        QList<QVariantMap> rows(40, QVariantMap{{u"Name"_s, u"a row that needs room"_s}});
        // Refused whole: neither part of a row nor a raised record count reaches the file.
        QVERIFY(!t.appendRows(rows));
        QVERIFY2(t.errorString().contains(u"db1.dbf"_s), qPrintable(t.errorString()));
        QCOMPARE(morlatest::readAll(path), before);
        QCOMPARE(t.rowCount(), 1);
        // With room again, the same rows go in after the one already there, making 41.
        disk.makeRoom();
        QVERIFY2(t.appendRows(rows), qPrintable(t.errorString()));
        QCOMPARE(t.rowCount(), 41);
    }
};

MORLA_TEST(TestDbfTable)
#include "tst_dbftable.moc"
