// Feeds arbitrary bytes to the catalog reader. The reader must never crash or loop; the three
// orders and their indexes must stay consistent while segments are added and removed; and
// what it writes must read back to the same catalog. The check of a project's catalogs at
// opening reads the same records: every segment read is among the node identifiers it finds.
#include "core/catalog/catalog.h"
#include "core/catalog/cataloglines.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"

#include <QBuffer>
#include <QHash>

#include <cstdlib>
#include <limits>
#include <vector>

namespace {

NodeTree &tree()
{
    static NodeTree *t = [] {
        auto *tree = new NodeTree;
        const QByteArray file = "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n"
                                "2 2 0 8421376 0 /t/a.rtf\r\n3 1 0 0 0 Emotions\r\n"
                                "7 2 0 0 0 Anger\r\n4 1 0 0 1 Passive\r\n5 2 0 0 0 Calm\r\n"
                                "12 1 0 0 0 Work\r\n6 1 0 0 8 Values\r\n8 2 0 0 0 Child\r\n"
                                "9 1 0 0 2 \xFETrash\r\n10 2 0 0 0 Old\r\n";
        if (!parseNodeFile(*tree, file, QStringLiteral("fuzz.nod")).ok)
            std::abort();
        return tree;
    }();
    return *t;
}

Catalog::OpenResult read(const QByteArray &bytes, qint32 length)
{
    CatalogContext context;
    context.tree = &tree();
    context.projectFolder = QStringLiteral("/nonexistent");
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return Catalog::readCatalog(context, tree().findNodeById(2), length, false, buffer);
}

void check(const Catalog &cat)
{
    if (!cat.checkConsistency().isEmpty())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qint32 length = size % 2 ? -1 : 5000;
    auto r = read(bytes, length);
    if (!r.catalog)
        return 0;
    Catalog &cat = *r.catalog;
    check(cat);

    QHash<qint64, int> found;
    cataloglines::forEachRecordNodeId(QByteArrayView(bytes), [&](qint64 id) { ++found[id]; });
    if (found.value(0) < 1)
        std::abort();
    QHash<qint64, int> kept;
    for (const Segment *s = cat.mainSegment()->nextByBegin(); s; s = s->nextByBegin()) {
        if (++kept[s->node()->data.id] > found.value(s->node()->data.id))
            std::abort();
    }

    // Written and read back, the catalog is the same, and a second round changes nothing.
    const QByteArray once = cat.catalogBytes();
    auto back = read(once, length);
    if (!back.catalog || back.catalog->segmentCount() != cat.segmentCount() ||
        back.catalog->nextNumber() > cat.nextNumber() || back.droppedCount != 0)
        std::abort();
    const QByteArray twice = back.catalog->catalogBytes();
    auto again = read(twice, length);
    if (!again.catalog || again.catalog->catalogBytes() != twice)
        std::abort();

    // Segments made from the input's first bytes, then every other one removed.
    static const qint32 codes[] = {3, 7, 4, 5, 12, 6, 8, 9, 10};
    std::vector<Segment *> added;
    for (size_t i = 0; i + 1 < size && i < 32; i += 2) {
        const qint32 b = qint32(data[i]) * 13;
        Segment *s = cat.addSegment(b, b + data[i + 1], tree().findNodeById(codes[data[i] % 9]));
        if (!s) {
            // Only a catalog whose numbers have run out refuses a new segment.
            if (cat.nextNumber() != std::numeric_limits<qint32>::max())
                std::abort();
            break;
        }
        added.push_back(s);
    }
    for (size_t i = 0; i < added.size(); i += 2)
        cat.removeSegment(added[i]);
    check(cat);
    if (cat.maxLevel() > 127 || cat.mainSegment()->level() != 0)
        std::abort();
    return 0;
}
