// Feeds OpenDocument texts to LoadedText, and so to the OpenDocument reader. An input that
// starts as a zip archive ("PK") is the document itself (the package: mimetype, manifest,
// parts); any other input is the XML of its parts separated by zero bytes, packed here into a
// package as Writer packs one:
//
//   content.xml \0 styles.xml \0 META-INF/manifest.xml
//
// so that mutations reach the parts' XML past the archive's checksums. Reading must never
// crash, hang or leak; the text read alone must be the document's, and both must fail on the
// same inputs; the catalog positions must convert both ways.
//
// Run (seeded with the fixtures' parts, with the tag dictionary):
//   build-fuzz/fuzz/fuzz_odt -dict=fuzz/fuzz_odt.dict -max_len=49152 CORPUS fuzz/corpus/odt
#include "fuzzoffice.h"

#include "core/exchange/zipfile.h"

#include <QString>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    return fuzzoffice::initialize(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (bytes.startsWith("PK")) {
        fuzzoffice::check(bytes, "fuzz_odt");
        return 0;
    }
    const QList<QByteArray> parts = bytes.split('\0');
    ZipWriter zip;
    zip.add(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text");
    zip.add(QStringLiteral("content.xml"), parts.value(0));
    if (parts.size() > 1)
        zip.add(QStringLiteral("styles.xml"), parts.value(1));
    if (parts.size() > 2)
        zip.add(QStringLiteral("META-INF/manifest.xml"), parts.value(2));
    fuzzoffice::check(zip.finish(), "fuzz_odt");
    return 0;
}
