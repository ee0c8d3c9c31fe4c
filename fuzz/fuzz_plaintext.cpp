// Feeds arbitrary bytes to the plain text decoding: the text of a file read for its catalog
// text alone must be the text of the loaded document, every break in it CR LF; and the code
// page functions must give back what they were given (cp1252 bytes, stored text).
//
// Run: build-fuzz/fuzz/fuzz_plaintext -max_len=4096 CORPUS fuzz/corpus/plaintext
#include "core/platform/codepage.h"
#include "core/platform/office/officereader.h"
#include "core/text/loadedtext.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_plaintext: %s\n", what);
    std::abort();
}

QTemporaryDir *g_dir = nullptr;

bool validUtf16(const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        else if (s[i].isSurrogate())
            return false;
    }
    return true;
}

void checkBreaks(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool cr = text[i] == u'\r';
        const bool lf = text[i] == u'\n';
        if ((cr && (i + 1 == text.size() || text[i + 1] != u'\n')) ||
            (lf && (i == 0 || text[i - 1] != u'\r')))
            fail("a break that is not CR LF");
        if (text[i] == QChar::ParagraphSeparator || text[i] == QChar::LineSeparator)
            fail("a separator left in the catalog text");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // QTextDocument lays out with fonts: it needs a QGuiApplication, never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    g_dir = new QTemporaryDir;
    // Reading a file reserves room up to the size limit: far beyond any input here, and under
    // AddressSanitizer that room costs most of the time of a run.
    LoadedText::setSizeLimit(qint64(1) << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // Every byte is a cp1252 character, and it encodes back to itself.
    const QString decoded = cp1252::decode(bytes);
    QByteArray encoded;
    if (!cp1252::encode(decoded, &encoded) || encoded != bytes)
        fail("cp1252 bytes do not come back");
    // Stored text comes back as it was stored, in whichever encoding it was written.
    for (const QString &text : {decoded, QString::fromUtf8(bytes)}) {
        if (validUtf16(text) && storedtext::decode(storedtext::encode(text)) != text)
            fail("stored text does not come back");
    }

    if (bytes.startsWith("{\\rtf"))
        return 0; // Rich Text: the RTF reader's target
    if (OfficeReader::isPackage(bytes))
        return 0; // a zip archive or compound file is never plain text: the document targets' own
    const QString path = g_dir->filePath(QStringLiteral("text.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != qint64(size))
        fail("the text file cannot be written");
    file.close();
    QString catalogText;
    QString error;
    if (!LoadedText::catalogTextOf(path, &catalogText, &error))
        fail("a plain text file that does not read");
    LoadedText loaded;
    if (!loaded.loadBytes(bytes, QStringLiteral("fuzz")))
        fail("plain text bytes that do not load");
    if (loaded.catalogText() != catalogText)
        fail("the catalog text differs from the loaded document's");
    checkBreaks(catalogText);
    return 0;
}
