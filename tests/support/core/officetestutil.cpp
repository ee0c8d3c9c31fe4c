#include "support/core/officetestutil.h"

#include "core/exchange/zipfile.h"

using namespace Qt::StringLiterals;

namespace officetest {

namespace {

const QString kContentTypes =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>"_s;

QString relationships(const QString &items)
{
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
           "relationships\">"_s +
           items + u"</Relationships>"_s;
}

QString relationship(const QString &id, const QString &type, const QString &target)
{
    return u"<Relationship Id=\"%1\" Type=\"%2\" Target=\"%3\"/>"_s.arg(id, type, target);
}

} // namespace

QByteArray wordDocument(const WordParts &parts)
{
    const QString w = parts.strict
                          ? u"http://purl.oclc.org/ooxml/wordprocessingml/main"_s
                          : u"http://schemas.openxmlformats.org/wordprocessingml/2006/main"_s;
    const QString rel =
        parts.strict ? u"http://purl.oclc.org/ooxml/officeDocument/relationships/"_s
                     : u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"_s;
    const QString head = u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"_s;
    const QString ns =
        u" xmlns:w=\"%1\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
        " xmlns:r=\"%2\""_s.arg(w, rel.chopped(1));
    ZipWriter zip;
    zip.add(u"[Content_Types].xml"_s, kContentTypes.toUtf8());
    zip.add(u"_rels/.rels"_s, relationships(relationship(u"rId1"_s, rel + u"officeDocument"_s,
                                                         u"word/document.xml"_s))
                                  .toUtf8());
    QString documentRels;
    if (!parts.styles.isEmpty()) {
        documentRels += relationship(u"rId1"_s, rel + u"styles"_s, u"styles.xml"_s);
        zip.add(u"word/styles.xml"_s,
                (head + u"<w:styles"_s + ns + u'>' + parts.styles + u"</w:styles>"_s).toUtf8());
    }
    if (!parts.numbering.isEmpty()) {
        documentRels += relationship(u"rId2"_s, rel + u"numbering"_s, u"numbering.xml"_s);
        zip.add(u"word/numbering.xml"_s,
                (head + u"<w:numbering"_s + ns + u'>' + parts.numbering + u"</w:numbering>"_s)
                    .toUtf8());
    }
    zip.add(u"word/_rels/document.xml.rels"_s, relationships(documentRels).toUtf8());
    const QString document = parts.document.isEmpty()
                                 ? head + u"<w:document"_s + ns + u"><w:body>"_s + parts.body +
                                       u"</w:body></w:document>"_s
                                 : parts.document.arg(ns);
    zip.add(u"word/document.xml"_s, document.toUtf8());
    return zip.finish();
}

QByteArray wordDocument(const QString &body)
{
    WordParts parts;
    parts.body = body;
    return wordDocument(parts);
}

QByteArray openDocument(const OpenDocumentParts &parts)
{
    const QString ns =
        u" xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
        " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
        " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
        " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
        " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
        " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
        " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
        " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
        " xmlns:loext=\"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0\""
        " office:version=\"1.3\""_s;
    const QString head = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"_s;
    ZipWriter zip;
    zip.add(u"mimetype"_s, parts.mimetype.toUtf8());
    zip.add(u"META-INF/manifest.xml"_s,
            (head + u"<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:"
                    "manifest:1.0\" manifest:version=\"1.3\"><manifest:file-entry "
                    "manifest:full-path=\"/\" manifest:media-type=\"%1\"/><manifest:file-entry "
                    "manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
                    "</manifest:manifest>"_s.arg(parts.mimetype))
                .toUtf8());
    zip.add(u"styles.xml"_s, (head + u"<office:document-styles"_s + ns + u"><office:styles>"_s +
                              parts.styles + u"</office:styles></office:document-styles>"_s)
                                 .toUtf8());
    const QString content = parts.content.isEmpty()
                                ? head + u"<office:document-content"_s + ns +
                                      u"><office:automatic-styles>"_s + parts.automaticStyles +
                                      u"</office:automatic-styles><office:body><office:text>"_s +
                                      parts.body +
                                      u"</office:text></office:body></office:document-content>"_s
                                : parts.content.arg(ns);
    zip.add(u"content.xml"_s, content.toUtf8());
    return zip.finish();
}

QString interviewText()
{
    return u"Interview 12 — Ana, community garden\r\n"
           "I:\tHow did you come to the garden?\r\n"
           "R:\tA neighbour asked me. We met on Tuesdays after work, and I loved it.\r\n"
           "I:\tWhat did you grow?\r\n"
           "R:\tThree things, in this order:\r\n"
           "1.\tTomatoes\r\n"
           "2.\tBeans and peas\r\n"
           "3.\tHerbs – basil, mint\r\n"
           "I:\tWho came, and how often?\r\n"
           "Name\tVisits\tNote\r\n"
           "Ana\t12\t\r\n"
           "Jonas\t3\tTwo paragraphs:\r\n"
           "first and last year\r\n"
           "R:\tThat was all. Café au lait, »Grüße«, Привет, 😀."_s;
}

QByteArray openDocument(const QString &body)
{
    OpenDocumentParts parts;
    parts.body = body;
    return openDocument(parts);
}

} // namespace officetest
