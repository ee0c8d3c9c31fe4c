// Feeds arbitrary bytes to the reader of an exchange project's description (project.qde). It
// must never crash, loop or recurse without bound; a description it accepts is a well-formed
// code tree no deeper than the import allows; and the positions of each text given inline
// convert to the catalog and back to the same place, at either end of a span.
//
// Run: build-fuzz/fuzz/fuzz_qde -dict=fuzz/fuzz_qde.dict -max_len=16384 CORPUS fuzz/corpus/qde
#include "core/exchange/qdereader.h"
#include "core/exchange/textpositions.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_qde: %s\n", what);
    std::abort();
}

// Every code is reached once from the top codes, no deeper than allowed.
void checkTree(const exchange::Project &p)
{
    std::vector<int> seen(size_t(p.codes.size()), 0);
    std::vector<std::pair<int, int>> stack; // code, depth
    for (int top : p.topCodes)
        stack.emplace_back(top, 1);
    while (!stack.empty()) {
        const auto [code, depth] = stack.back();
        stack.pop_back();
        if (code < 0 || code >= p.codes.size())
            fail("a code index outside the codes");
        if (depth > exchange::maxCodeDepth)
            fail("codes deeper than allowed were accepted");
        if (++seen[size_t(code)] > 1)
            fail("a code is reached twice");
        for (int child : p.codes[code].children)
            stack.emplace_back(child, depth + 1);
    }
    for (int s : seen) {
        if (s != 1)
            fail("a code is not in the tree");
    }
}

void checkPositions(const QString &plain)
{
    using Side = TextPositions::Side;
    const TextPositions t = TextPositions::fromPlainText(plain);
    qint64 lastBegin = 0;
    qint64 lastEnd = 0;
    for (qint64 p = 0; p <= t.plainLength(); ++p) {
        const qint64 begin = t.toCatalog(p, Side::Begin);
        const qint64 end = t.toCatalog(p, Side::End);
        if (begin < lastBegin || end < lastEnd || begin > t.catalogLength() ||
            end > t.catalogLength())
            fail("catalog positions out of order or range");
        if (t.toPlain(begin, Side::Begin) != p || t.toPlain(end, Side::End) != p)
            fail("a position does not come back");
        lastBegin = begin;
        lastEnd = end;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    exchange::Project project;
    QString error;
    if (!exchange::readProjectXml(bytes, &project, &error)) {
        if (error.isEmpty())
            fail("a refusal without a reason");
        return 0;
    }
    checkTree(project);
    for (const exchange::TextSource &text : project.texts) {
        if (text.hasPlainContent)
            checkPositions(text.plainContent);
    }
    return 0;
}
