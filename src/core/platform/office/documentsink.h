#pragma once

#include "core/platform/office/textwriter.h"
#include "core/platform/rtf/rtfformats.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QTextCursor>

class QTextDocument;

namespace office {

// Writes the text into a QTextDocument with the formats the editor shows, through one cursor
// in one edit block, the formats made once for runs of equal properties (as the Rich Text
// reader makes them).
class DocumentSink final : public TextSink
{
public:
    // Clears the document.
    explicit DocumentSink(QTextDocument *document);
    ~DocumentSink() override;
    DocumentSink(const DocumentSink &) = delete;
    DocumentSink &operator=(const DocumentSink &) = delete;

    void paragraph(const ParaProps &props, const CharProps &mark, bool first) override;
    void text(QStringView s, const CharProps &props) override;

private:
    QTextCharFormat charFormat(const CharProps &props);
    int colorIndex(qint64 rgb);
    int fontIndex(const QString &family);

    QTextCursor m_cursor;
    rtfdetail::FormatCache m_formats;
    CharProps m_lastProps; // the properties of the last format made, and the format
    QTextCharFormat m_lastFormat;
    bool m_hasLast = false;
    QList<QColor> m_colors{QColor()}; // index 0: automatic
    QHash<qint64, int> m_colorIndex;
    QList<QString> m_fonts{QString()}; // index 0: the document's default
    QHash<QString, int> m_fontIndex;
};

} // namespace office
