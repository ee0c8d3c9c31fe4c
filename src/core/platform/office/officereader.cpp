#include "core/platform/office/officereader.h"

#include "core/platform/office/docxreader.h"
#include "core/platform/office/odtreader.h"
#include "core/platform/office/officepackage.h"
#include "core/platform/office/textwriter.h"

using namespace Qt::StringLiterals;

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
    writer.setLimit(m_textLimit);
    const bool word = package.kind() == office::OfficePackage::Kind::Word;
    m_format = word ? Format::Word : Format::OpenDocument;
    // A reader stopped by the limit says its part ends early: the limit is the reason.
    const bool ok = word ? office::readWordDocument(package, writer, &m_error)
                         : office::readOpenDocumentText(package, writer, &m_error);
    if (ok)
        writer.finish();
    if (writer.overLimit()) {
        m_error = u"The document holds more text than the %1 MB a text may have (the setting "
                  u"\"MaxTextMB\")."_s.arg(
                      QString::number(double(m_textLimit) / double(1 << 20), 'f', 1));
        return false;
    }
    return ok;
}

bool OfficeReader::readText(const QByteArray &bytes, QString *text)
{
    office::PlainTextSink sink(text);
    if (read(bytes, sink))
        return true;
    text->clear();
    return false;
}
