// Feeds arbitrary bytes to LoadedText, and so to the RTF reader (input that starts with "{\rtf")
// or to the plain text decoder (anything else). Reading must never crash, hang or leak; the
// catalog positions must convert both ways; Rich Text read for its text alone must give the
// document's text; and Rich Text that was read must survive being written by RtfWriter and read
// again with the same text.
//
// Run (seeded with the reader's fixtures, with the keyword dictionary):
//   build-fuzz/fuzz/fuzz_rtf -dict=fuzz/fuzz_rtf.dict -max_total_time=600 CORPUS tests/data/rtf
#include "core/platform/rtf/rtfreader.h"
#include "core/platform/rtf/rtfwriter.h"
#include "core/text/loadedtext.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_rtf: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // QTextDocument lays out with fonts: it needs a QGuiApplication, never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    LoadedText text;
    const bool loaded = text.loadBytes(bytes, QStringLiteral("fuzz"));

    // Read for its text alone, Rich Text gives the document's text and fails where it fails.
    if (bytes.startsWith("{\\rtf")) {
        QString alone;
        RtfReader reader;
        reader.readText(bytes, &alone);
        const bool readable = reader.status() == RtfReader::Status::Ok ||
                              reader.status() == RtfReader::Status::Truncated;
        if (readable != loaded)
            fail("the text alone and the document disagree on whether it reads");
        if (loaded && alone != text.document()->toRawText())
            fail("the text alone differs from the document's");
    }
    if (!loaded)
        return 0;

    // Positions: every catalog position maps into the document and back to itself (or, for the
    // LF of a break, to its CR); checked at a sample of positions to keep runs fast.
    const int length = text.length();
    const int docLength = text.document()->characterCount() - 1;
    if (text.toCatalog(docLength) != length || text.toDocument(length) != docLength)
        fail("ends do not map onto each other");
    const int step = length > 4096 ? length / 4096 : 1;
    for (int c = 0; c <= length; c += step) {
        const int d = text.toDocument(c);
        if (d < 0 || d > docLength)
            fail("document position out of range");
        const int back = text.toCatalog(d);
        const bool lf = c > 0 && text.catalogText().at(c - 1) == u'\r' && c < length &&
                        text.catalogText().at(c) == u'\n';
        if (back != (lf ? c - 1 : c))
            fail("catalog position does not come back");
    }

    // What we read, we write and read again, with the same text.
    if (text.isRichText()) {
        const QByteArray rtf = RtfWriter::write(text.document());
        QTextDocument again;
        RtfReader reader;
        if (!reader.read(rtf, &again))
            fail("the writer's output does not read");
        if (again.toRawText() != text.document()->toRawText())
            fail("the text changed in a write and read");
    }
    return 0;
}
