// Feeds arbitrary text to the prestructured parser, as it comes and with its line breaks made CR
// LF as in a catalog text, as a plain text and as a Rich Text document's (whose end ends its last
// line), then codes a catalog with what it found. The parser must never crash or loop; every
// stretch must begin at a line start, end at a line feed (or, for Rich Text, at the text's end)
// and come after the one before; every code must be a name the node file keeps; and the
// catalog's three orders must stay consistent while the nodes and segments are added.
//
// Run: build-fuzz/fuzz/fuzz_prestructured -max_total_time=60 CORPUS tests/data/prestructured
#include "core/catalog/catalog.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/prestructured/prestructuredcoding.h"
#include "core/prestructured/prestructuredparser.h"

#include <QBuffer>

#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_prestructured: %s\n", what);
    std::abort();
}

bool isWhite(QChar c)
{
    return PrestructuredParser::isWhite(c);
}

void checkStretches(const QString &text, const std::vector<PrestructuredSegment> &found,
                    bool catalogText, bool richText)
{
    qint64 previousEnd = -1;
    for (const PrestructuredSegment &s : found) {
        const bool atEnd = s.end == text.size();
        if (s.begin <= previousEnd || s.end < s.begin || s.end > text.size() ||
            (atEnd && !richText))
            fail("a stretch out of order or outside the text");
        if (!atEnd && text.at(s.end) != u'\n')
            fail("a stretch that does not end at a line feed");
        if (s.begin > 0 && text.at(s.begin - 1) != u'\n')
            fail("a stretch that does not begin at a line start");
        if (catalogText && !atEnd && text.at(s.end - 1) != u'\r')
            fail("a stretch that ends inside a line break");
        if (s.code.isEmpty() || isWhite(s.code.front()) || isWhite(s.code.back()) ||
            s.code.contains(u'\n') || s.code.contains(u'\r'))
            fail("a code the node file cannot keep");
        previousEnd = s.end;
    }
}

void codeCatalog(const QString &text, const std::vector<PrestructuredSegment> &found, bool richText)
{
    NodeTree tree;
    const QByteArray nodeFile = "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n"
                                "2 2 0 8421376 0 /t/a.txt\r\n3 1 0 0 0 Work\r\n"
                                "4 1 0 0 4 #Subject\r\n5 2 0 0 0 Home\r\n"
                                "6 1 0 0 2 \xFETrash\r\n";
    if (!parseNodeFile(tree, nodeFile, QStringLiteral("fuzz.nod")).ok)
        fail("the sample tree");
    CatalogContext context;
    context.tree = &tree;
    context.projectFolder = QStringLiteral("/nonexistent");
    QBuffer buffer;
    buffer.setData("0 " + QByteArray::number(text.size()) + " 0 0 0 0\r\n");
    buffer.open(QIODevice::ReadOnly);
    auto opened =
        Catalog::readCatalog(context, tree.findNodeById(2), qint32(text.size()), false, buffer);
    if (!opened.catalog)
        fail("the fresh catalog");
    Catalog &cat = *opened.catalog;
    const PrestructuredCoding::Result r = PrestructuredCoding::code(tree, cat, text, richText);
    if (r.foundCount != int(found.size()) || cat.segmentCount() != r.foundCount + 1)
        fail("a stretch the catalog did not take");
    if (!cat.checkConsistency().isEmpty())
        fail("the catalog's orders disagree");
    if (tree.trashNode() != tree.topNode()->child(tree.topNode()->childCount() - 1))
        fail("the Trash node is not the last");
    if (r.subjectCreated)
        fail("a second subject node");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString raw = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // As a catalog text holds it: every line break CR LF.
    QString text = raw;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    for (const bool richText : {false, true}) {
        checkStretches(raw, PrestructuredParser(raw, richText).parseAll(), false, richText);
        const std::vector<PrestructuredSegment> found =
            PrestructuredParser(text, richText).parseAll();
        checkStretches(text, found, true, richText);
        codeCatalog(text, found, richText);
    }
    return 0;
}
