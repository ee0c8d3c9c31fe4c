#include "core/platform/office/officereader.h"

#include "core/platform/office/docxreader.h"
#include "core/platform/office/odtreader.h"
#include "core/platform/office/officepackage.h"
#include "core/platform/office/textwriter.h"

bool OfficeReader::isPackage(QByteArrayView bytes)
{
    return office::OfficePackage::isPackage(bytes);
}

bool OfficeReader::read(const QByteArray &bytes, office::TextSink &sink)
{
    m_format = Format::None;
    m_error.clear();
    office::OfficePackage package;
    if (!package.open(bytes)) {
        m_error = package.errorString();
        return false;
    }
    office::TextWriter writer(sink);
    if (package.kind() == office::OfficePackage::Kind::Word) {
        m_format = Format::Word;
        office::DocxReader reader(package);
        if (!reader.read(writer)) {
            m_error = reader.errorString();
            return false;
        }
    } else {
        m_format = Format::OpenDocument;
        office::OdtReader reader(package);
        if (!reader.read(writer)) {
            m_error = reader.errorString();
            return false;
        }
    }
    writer.finish();
    return true;
}

bool OfficeReader::readText(const QByteArray &bytes, QString *text)
{
    office::PlainTextSink sink(text);
    if (read(bytes, sink))
        return true;
    text->clear();
    return false;
}
