#include "fuzzoffice.h"

#include "core/platform/office/officereader.h"
#include "core/text/loadedtext.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>

namespace fuzzoffice {

namespace {

[[noreturn]] void fail(const char *target, const char *what)
{
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

} // namespace

int initialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

void check(const QByteArray &document, const char *target)
{
    LoadedText text;
    const bool loaded = text.loadBytes(document, QStringLiteral("fuzz"));
    // Bytes that do not begin as a package ("PK" and something else) are a plain text.
    if (OfficeReader::isPackage(document)) {
        OfficeReader reader;
        QString alone;
        if (reader.readText(document, &alone) != loaded)
            fail(target, "the text alone and the document disagree on whether it reads");
        if (loaded && alone != text.document()->toRawText())
            fail(target, "the text alone differs from the document's");
    }
    if (!loaded) {
        if (text.errorString().isEmpty() || !text.catalogText().isEmpty())
            fail(target, "a refused document leaves no message or some text");
        return;
    }

    // Every catalog position maps into the document and back to itself (or, for the LF of a
    // break, to its CR); checked at a sample of positions to keep runs fast.
    const int length = text.length();
    const int docLength = text.document()->characterCount() - 1;
    if (text.toCatalog(docLength) != length || text.toDocument(length) != docLength)
        fail(target, "ends do not map onto each other");
    const int step = length > 4096 ? length / 4096 : 1;
    for (int c = 0; c <= length; c += step) {
        const int d = text.toDocument(c);
        if (d < 0 || d > docLength)
            fail(target, "document position out of range");
        const bool lf = c > 0 && text.catalogText().at(c - 1) == u'\r' && c < length &&
                        text.catalogText().at(c) == u'\n';
        if (text.toCatalog(d) != (lf ? c - 1 : c))
            fail(target, "catalog position does not come back");
    }
}

} // namespace fuzzoffice
