#include "core/platform/office/officepackage.h"

#include "core/platform/office/textwriter.h"

#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace office {

namespace {

constexpr char kCompoundFileMagic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

bool isZip(QByteArrayView bytes)
{
    return bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06");
}

bool isCompoundFile(QByteArrayView bytes)
{
    return bytes.startsWith(QByteArrayView(kCompoundFileMagic, 8));
}

// A stream's name in a compound file's directory: UTF-16, little-endian.
QByteArray directoryName(const char *name)
{
    QByteArray out;
    for (const char *p = name; *p; ++p) {
        out.append(*p);
        out.append('\0');
    }
    return out;
}

const QString kOpenDocumentPrefix = u"application/vnd.oasis.opendocument."_s;

// What an OpenDocument file of another kind is, from its media type's last part.
QString openDocumentKind(const QString &type)
{
    static const struct
    {
        const char16_t *kind;
        const char16_t *name;
    } kinds[] = {
        {u"spreadsheet", u"an OpenDocument spreadsheet (.ods)"},
        {u"presentation", u"an OpenDocument presentation (.odp)"},
        {u"graphics", u"an OpenDocument drawing (.odg)"},
        {u"formula", u"an OpenDocument formula (.odf)"},
        {u"chart", u"an OpenDocument chart (.odc)"},
        {u"database", u"an OpenDocument database (.odb)"},
    };
    const QString kind = type.mid(kOpenDocumentPrefix.size()).section(u'-', 0, 0);
    for (const auto &k : kinds) {
        if (kind == QStringView(k.kind))
            return QString::fromUtf16(k.name);
    }
    return u"an OpenDocument file of the kind \"%1\""_s.arg(kind);
}

const QString kPasswordMessage =
    u"The document is protected with a password, and Morla cannot read it: save a copy "
    u"without the password and use that."_s;

} // namespace

bool OfficePackage::isPackage(QByteArrayView bytes)
{
    return isZip(bytes) || isCompoundFile(bytes);
}

bool OfficePackage::fail(const QString &message)
{
    m_error = message;
    return false;
}

bool OfficePackage::open(const QByteArray &bytes)
{
    m_error.clear();
    if (isCompoundFile(bytes)) {
        // Word keeps a password-protected .docx in a compound file whose streams are its
        // encryption and the encrypted package.
        if (bytes.contains(directoryName("EncryptedPackage")))
            return fail(kPasswordMessage);
        return fail(u"The file is a Word 97-2003 document (.doc) or another file of the older "
                    u"Office formats, which Morla does not read: save it as a Word document "
                    u"(.docx), an OpenDocument text (.odt) or Rich Text (.rtf)."_s);
    }
    if (!isZip(bytes))
        return fail(u"The file is no Word (.docx) or OpenDocument text (.odt) document: it is "
                    u"not a zip archive."_s);
    if (!m_zip.open(bytes))
        return fail(u"The file is a damaged or unsafe zip archive, not a Word or OpenDocument "
                    u"document that can be read. "_s +
                    m_zip.errorString());
    if (m_zip.contains(u"mimetype"_s) || m_zip.contains(u"content.xml"_s))
        return openOpenDocument();
    if (m_zip.contains(u"[Content_Types].xml"_s)) {
        m_kind = Kind::Word;
        return true;
    }
    return fail(u"The file is a zip archive, but no Word (.docx) or OpenDocument text (.odt) "
                u"document."_s);
}

bool OfficePackage::openOpenDocument()
{
    m_kind = Kind::OpenDocument;
    if (m_zip.contains(u"mimetype"_s)) {
        QByteArray bytes;
        if (!read(u"mimetype"_s, &bytes))
            return false;
        const QString type = QString::fromUtf8(bytes).trimmed();
        if (type.startsWith(kOpenDocumentPrefix) &&
            !type.startsWith(kOpenDocumentPrefix + u"text"_s))
            return fail(u"The file is "_s + openDocumentKind(type) + u", not a text document."_s);
        if (!type.startsWith(kOpenDocumentPrefix))
            return fail(u"The file is a zip archive of the type \"%1\", not an OpenDocument "
                        u"text (.odt)."_s.arg(type.left(80)));
    }
    // A document saved with a password keeps its parts encrypted, which its manifest says.
    const QString manifest = u"META-INF/manifest.xml"_s;
    if (m_zip.contains(manifest)) {
        QByteArray bytes;
        if (!read(manifest, &bytes))
            return false;
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            nextToken(xml);
            if (xml.isStartElement() &&
                (xml.name() == u"encryption-data" || xml.name() == u"encrypted-key"))
                return fail(kPasswordMessage);
        }
        if (xml.hasError())
            return fail(xmlProblem(xml, manifest));
    }
    return true;
}

bool OfficePackage::contains(const QString &name)
{
    return m_zip.contains(name);
}

bool OfficePackage::read(const QString &name, QByteArray *data)
{
    if (!m_zip.contains(name))
        return fail(u"The document lacks its part %1: it is damaged."_s.arg(name));
    if (!m_zip.read(name, data))
        return fail(
            u"The document's part %1 cannot be unpacked. %2"_s.arg(name, m_zip.errorString()));
    return true;
}

void nextToken(QXmlStreamReader &xml)
{
    if (xml.readNext() == QXmlStreamReader::DTD)
        xml.raiseError(u"it holds a document type declaration, which these documents never "
                       u"have"_s);
}

void skipElement(QXmlStreamReader &xml)
{
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        nextToken(xml);
        if (xml.isStartElement())
            ++depth;
        else if (xml.isEndElement())
            --depth;
    }
}

bool nextChild(QXmlStreamReader &xml)
{
    while (!xml.atEnd()) {
        nextToken(xml);
        if (xml.isStartElement())
            return true;
        if (xml.isEndElement())
            return false;
    }
    return false;
}

bool PartReader::fail(const QString &message)
{
    if (m_error.isEmpty())
        m_error = message;
    return false;
}

PartReader::Nesting::Nesting(PartReader &reader) : m_reader(reader)
{
    if (++m_reader.m_depth > maxDepth && !m_reader.m_xml.hasError())
        m_reader.m_xml.raiseError(u"it nests elements deeper than %1 levels"_s.arg(maxDepth));
    if (m_reader.m_limited && m_reader.m_limited->overLimit() && !m_reader.m_xml.hasError())
        m_reader.m_xml.raiseError(u"it holds more text than a text may have"_s);
}

bool PartReader::openPart(const QString &name)
{
    QByteArray bytes;
    if (!m_package.read(name, &bytes))
        return fail(m_package.errorString());
    m_xml.clear();
    m_xml.addData(bytes);
    return true;
}

bool PartReader::closePart(const QString &name)
{
    if (m_xml.hasError())
        return fail(xmlProblem(m_xml, name));
    return true;
}

QString xmlProblem(const QXmlStreamReader &xml, const QString &part)
{
    return u"The document's part %1 is damaged: %2 (line %3, column %4)."_s.arg(
        part, xml.errorString(), QString::number(xml.lineNumber()),
        QString::number(xml.columnNumber()));
}

bool isOn(QStringView value, bool absent)
{
    if (value.isNull())
        return absent;
    return !(value == u"0" || value == u"false" || value == u"off" || value == u"none");
}

} // namespace office
