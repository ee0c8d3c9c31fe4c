// Feeds Word documents to LoadedText, and so to the Word reader. An input that starts as a zip
// archive ("PK") is the document itself, which exercises the package (the zip reader's limits,
// the relationships, the content types); any other input is the XML of its parts separated by
// zero bytes (which XML never holds), packed here into a package as Word packs one:
//
//   word/document.xml \0 word/styles.xml \0 word/numbering.xml
//
// so that mutations reach the parts' XML past the archive's checksums. Reading must never
// crash, hang or leak; the text read alone must be the document's, and both must fail on the
// same inputs; the catalog positions must convert both ways.
//
// Run (seeded with the fixtures' parts, with the tag dictionary):
//   build-fuzz/fuzz/fuzz_docx -dict=fuzz/fuzz_docx.dict -max_len=49152 CORPUS fuzz/corpus/docx
#include "fuzzoffice.h"

#include "core/exchange/zipfile.h"

#include <QString>

namespace {

const char kContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/"
    "package/2006/content-types\"><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-"
    "officedocument.wordprocessingml.document.main+xml\"/></Types>";
const char kPackageRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas."
    "openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://"
    "schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";
const char kDocumentRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas."
    "openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://"
    "schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/numbering\" Target=\"numbering.xml\"/></Relationships>";

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    return fuzzoffice::initialize(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (bytes.startsWith("PK")) {
        fuzzoffice::check(bytes, "fuzz_docx");
        return 0;
    }
    const QList<QByteArray> parts = bytes.split('\0');
    ZipWriter zip;
    zip.add(QStringLiteral("[Content_Types].xml"), kContentTypes);
    zip.add(QStringLiteral("_rels/.rels"), kPackageRels);
    zip.add(QStringLiteral("word/_rels/document.xml.rels"), kDocumentRels);
    zip.add(QStringLiteral("word/document.xml"), parts.value(0));
    if (parts.size() > 1)
        zip.add(QStringLiteral("word/styles.xml"), parts.value(1));
    if (parts.size() > 2)
        zip.add(QStringLiteral("word/numbering.xml"), parts.value(2));
    fuzzoffice::check(zip.finish(), "fuzz_docx");
    return 0;
}
