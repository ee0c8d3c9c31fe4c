#include "core/platform/office/documentsink.h"

#include "core/platform/office/officereader.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>

namespace office {

DocumentSink::DocumentSink(QTextDocument *document) : m_cursor(document)
{
    document->clear();
    // One edit of the document, made through the one cursor that writes it.
    m_cursor.beginEditBlock();
}

DocumentSink::~DocumentSink()
{
    m_cursor.endEditBlock();
}

int DocumentSink::colorIndex(qint64 rgb)
{
    if (rgb < 0)
        return 0;
    const auto it = m_colorIndex.constFind(rgb);
    if (it != m_colorIndex.constEnd())
        return *it;
    const int index = int(m_colors.size());
    m_colors.append(QColor::fromRgb(QRgb(rgb)));
    m_colorIndex.insert(rgb, index);
    return index;
}

int DocumentSink::fontIndex(const QString &family)
{
    if (family.isEmpty())
        return 0;
    const auto it = m_fontIndex.constFind(family);
    if (it != m_fontIndex.constEnd())
        return *it;
    const int index = int(m_fonts.size());
    m_fonts.append(family);
    m_fontIndex.insert(family, index);
    return index;
}

QTextCharFormat DocumentSink::charFormat(const CharProps &props)
{
    if (m_hasLast && props == m_lastProps)
        return m_lastFormat;
    rtfdetail::CharProps p;
    p.font = fontIndex(props.family);
    p.halfPoints = props.halfPoints;
    p.color = colorIndex(props.color);
    p.background = colorIndex(props.background);
    p.bold = props.bold;
    p.italic = props.italic;
    p.underline = props.underline;
    p.strike = props.strike;
    p.vertical = props.vertical;
    m_lastFormat = m_formats.charFormat(p, m_fonts[p.font], m_colors);
    m_lastProps = props;
    m_hasLast = true;
    return m_lastFormat;
}

void DocumentSink::paragraph(const ParaProps &props, const CharProps &mark, bool first)
{
    if (first) {
        m_cursor.setBlockFormat(m_formats.blockFormat(props));
        m_cursor.setBlockCharFormat(charFormat(mark));
    } else {
        m_cursor.insertBlock(m_formats.blockFormat(props), charFormat(mark));
    }
}

void DocumentSink::text(QStringView s, const CharProps &props)
{
    m_cursor.insertText(s.toString(), charFormat(props));
}

} // namespace office

bool OfficeReader::read(const QByteArray &bytes, QTextDocument *document)
{
    bool ok;
    {
        office::DocumentSink sink(document);
        ok = read(bytes, sink);
    }
    if (!ok)
        document->clear();
    document->clearUndoRedoStacks();
    return ok;
}
