// Feeds arbitrary bytes to the zip reader of exchange archives. It must never crash, loop or
// unpack past its limits; every entry it lists has a safe name and is found by that name and
// without regard to letter case; and what it reads, written again, reads back the same.
//
// Run: build-fuzz/fuzz/fuzz_zip -max_len=16384 CORPUS fuzz/corpus/zip
#include "core/exchange/zipfile.h"

#include <QList>

#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_zip: %s\n", what);
    std::abort();
}

QString folded(const QString &name)
{
    return QString(name).replace(u'\\', u'/').toCaseFolded();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    ZipLimits limits;
    limits.maxEntrySize = qint64(1) << 20;
    limits.maxTotalSize = qint64(4) << 20;
    limits.maxEntries = 2000;
    ZipReader reader;
    if (!reader.open(bytes, limits)) {
        if (reader.errorString().isEmpty())
            fail("a refusal without a reason");
        return 0;
    }
    const QStringList names = reader.names();
    if (names.size() > limits.maxEntries)
        fail("more entries than allowed");
    QList<std::pair<QString, QByteArray>> read;
    qint64 total = 0;
    for (const QString &name : names) {
        if (!ZipReader::isSafeName(name))
            fail("an unsafe name was let through");
        if (reader.find(name) != name)
            fail("an entry is not found by its own name");
        // In other letters, what is found is that name or one that differs from it only in
        // letter case and "\\" for "/".
        const QString other = name.toUpper();
        const QString found = reader.find(other);
        if (!found.isEmpty() && found != other && folded(found) != folded(other))
            fail("a lookup in other letters found another entry");
        QByteArray entry;
        if (!reader.read(name, &entry)) {
            if (reader.errorString().isEmpty())
                fail("a failed read without a reason");
            continue;
        }
        if (entry.size() > limits.maxEntrySize)
            fail("an entry unpacked past its limit");
        total += entry.size();
        read.append({name, entry});
    }
    if (total > limits.maxTotalSize)
        fail("the entries unpacked past the total limit");

    // What was read, written again, reads back the same.
    ZipWriter writer;
    for (const auto &[name, entry] : read)
        writer.add(name, entry);
    ZipReader again;
    if (!again.open(writer.finish(), limits))
        fail("a written archive cannot be read");
    if (again.names().size() != read.size())
        fail("a written archive lost entries");
    for (const auto &[name, entry] : read) {
        QByteArray back;
        if (!again.read(name, &back) || back != entry)
            fail("a written entry reads back otherwise");
    }
    return 0;
}
