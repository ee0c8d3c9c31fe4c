// Feeds arbitrary bytes to the index file reader, as bytes and as the index file of a small
// table. The reader must never crash or loop; what it reads must build into a file that reads
// back the same; and a table must open with whatever index file lies beside it, either taking
// its tags (every tag order a permutation of the rows) or dropping it with a warning.
//
// Run: build-fuzz/fuzz/fuzz_mdx -max_len=8192 CORPUS fuzz/corpus/mdx
// With MORLA_FUZZ_SEED=<folder> set, the index file of the sample table is written there first.
#include "core/platform/dbase/dbftable.h"
#include "core/platform/dbase/mdxfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_mdx: %s\n", what);
    std::abort();
}

QTemporaryDir *g_dir = nullptr;

QString tablePath()
{
    return g_dir->filePath(QStringLiteral("sample.dbf"));
}

QString indexFilePath()
{
    return g_dir->filePath(QStringLiteral("sample.MDX"));
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A table with a number and a text column, both indexed, rows in neither key's order.
void makeSampleTable()
{
    QString error;
    const QList<DbfField> fields = {DbfField::integer(QStringLiteral("FILE")),
                                    DbfField::string(QStringLiteral("NAME"), 8),
                                    DbfField::integer(QStringLiteral("AGE"))};
    const QList<DbfIndex> indexes = {{QStringLiteral("FILE"), QStringLiteral("FILE")},
                                     {QStringLiteral("NAME"), QStringLiteral("NAME")}};
    if (!DbfTable::create(tablePath(), fields, indexes, &error))
        fail("the sample table");
    DbfTable t;
    if (!t.open(tablePath()))
        fail("the sample table does not open");
    const int files[] = {3, -7, 12, 3, 0, 250000};
    const char *names[] = {"Mara", "anna", "Zoe", "", "Mara", "\xE9lise"};
    for (int i = 0; i < 6; ++i) {
        if (!t.appendRow({{QStringLiteral("FILE"), files[i]},
                          {QStringLiteral("NAME"), QString::fromLatin1(names[i])},
                          {QStringLiteral("AGE"), 20 + i}}))
            fail("a row of the sample table");
    }
}

bool sameTag(const MdxFile::Tag &a, const MdxFile::Tag &b)
{
    return a.name == b.name && a.expression == b.expression && a.keyType == b.keyType &&
           a.keyLength == b.keyLength && a.entries == b.entries;
}

// Tags that were read are built into a file again (when they can be stored) and read back.
void checkRebuild(const QList<MdxFile::Tag> &tags)
{
    QString error;
    const QByteArray built = MdxFile::build(QStringLiteral("sample"), tags, &error);
    if (built.isEmpty())
        return;
    MdxFile again;
    if (!again.parse(built, QStringLiteral("again.MDX")))
        fail("a file the builder made does not read");
    if (again.tags().size() != tags.size())
        fail("the tag count changed in a build and read");
    for (qsizetype i = 0; i < tags.size(); ++i) {
        if (!sameTag(tags[i], again.tags()[i]))
            fail("a tag changed in a build and read");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_dir = new QTemporaryDir;
    makeSampleTable();
    const QByteArray seedDir = qgetenv("MORLA_FUZZ_SEED");
    if (!seedDir.isEmpty()) {
        QFile seed(QDir(QString::fromLocal8Bit(seedDir)).filePath(QStringLiteral("sample.mdx")));
        if (seed.open(QIODevice::WriteOnly))
            seed.write(readAll(indexFilePath()));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    MdxFile mdx;
    if (mdx.parse(bytes, QStringLiteral("fuzz.MDX"))) {
        for (const MdxFile::Tag &tag : mdx.tags()) {
            for (const MdxFile::Entry &e : tag.entries) {
                if (e.key.size() != tag.keyLength)
                    fail("a key of the wrong length");
                if (tag.keyType == 'N')
                    MdxFile::numericValue(e.key);
            }
        }
        checkRebuild(mdx.tags());
    } else if (mdx.errorString().isEmpty()) {
        fail("a file refused without a message");
    }

    QFile index(indexFilePath());
    if (!index.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        index.write(bytes) != qint64(size))
        fail("the index file cannot be written");
    index.close();
    DbfTable t;
    if (!t.open(tablePath()))
        fail("the table does not open beside a bad index file");
    if (t.rowCount() != 6)
        fail("rows lost");
    if (t.indexes().isEmpty() && t.indexWarning().isEmpty())
        fail("the index dropped without a warning");
    for (const DbfIndex &i : t.indexes()) {
        QList<int> order = t.rowsInIndexOrder(i.tag);
        std::sort(order.begin(), order.end());
        if (order.size() != t.rowCount())
            fail("an index order that is not a permutation of the rows");
        for (int r = 0; r < order.size(); ++r) {
            if (order[r] != r)
                fail("an index order that is not a permutation of the rows");
        }
    }
    return 0;
}
