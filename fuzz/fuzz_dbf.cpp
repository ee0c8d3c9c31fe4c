// Feeds arbitrary bytes to the dBase table reader and the index file reader. The input is a
// table file; when it holds the marker "MDXSPLIT", the bytes after it are the table's index
// file. The readers must never crash or loop, and a table that opens must be walkable: every
// cell readable, every index order a permutation of the rows, every text cell writable back
// unless it holds a line break.
#include "core/platform/dbase/dbftable.h"
#include "core/platform/dbase/mdxfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString tablePath = dir.filePath(QStringLiteral("fuzz.dbf"));
    const QString indexPath = dir.filePath(QStringLiteral("fuzz.MDX"));

    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = input.indexOf("MDXSPLIT");
    const QByteArray table = split < 0 ? input : input.left(split);
    const QByteArray index = split < 0 ? QByteArray() : input.mid(split + 8);

    MdxFile mdx;
    if (mdx.parse(split < 0 ? input : index, QStringLiteral("fuzz.MDX"))) {
        for (const MdxFile::Tag &tag : mdx.tags()) {
            for (const MdxFile::Entry &e : tag.entries) {
                if (tag.keyType == 'N')
                    MdxFile::numericValue(e.key);
            }
        }
    }

    writeFile(tablePath, table);
    if (split < 0)
        QFile::remove(indexPath);
    else
        writeFile(indexPath, index);

    DbfTable t;
    if (!t.open(tablePath))
        return 0;
    const QList<DbfField> fields = t.fields();
    for (int row = 0; row < t.rowCount(); ++row) {
        for (int f = 0; f < t.fieldCount(); ++f) {
            const QVariant v = t.value(row, f);
            if (fields[f].type != DbfField::Type::String)
                continue;
            // A line break another program left in a cell reads as it stands; writing it back
            // is refused with a message, as for any text holding one.
            const QString text = v.toString();
            const bool lineBreak = text.contains(u'\n') || text.contains(u'\r');
            QString why;
            if (t.checkValue(fields[f].name, v, &why) == lineBreak)
                std::abort();
            if (lineBreak && !why.contains(QStringLiteral("line break")))
                std::abort();
        }
    }
    if (t.rowCount() > 0 && t.fieldCount() > 0)
        t.findRow(fields[0].name, t.value(t.rowCount() - 1, 0));
    for (const DbfIndex &i : t.indexes()) {
        QList<int> order = t.rowsInIndexOrder(i.tag);
        std::sort(order.begin(), order.end());
        for (int r = 0; r < order.size(); ++r) {
            if (order[r] != r)
                std::abort();
        }
        if (order.size() != t.rowCount())
            std::abort();
    }
    return 0;
}
