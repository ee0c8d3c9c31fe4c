#include "core/project/memoheader.h"

#include "core/platform/datetext.h"
#include "core/platform/rtf/rtfwriter.h"

#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

QStringList headerAfterTitle(const QString &title, const QDateTime &created, const QString &path)
{
    return {title, u"Created at "_s + stampText(created), QString(),
            u"Name of this file: "_s + path, QString()};
}

} // namespace

QString memoFontFamily()
{
    return u"MS Sans Serif"_s;
}

QStringList nodeMemoHeader(const QString &nodeName, const QDateTime &created, const QString &path)
{
    return headerAfterTitle(u"Memo for node "_s + nodeName, created, path);
}

QStringList segmentMemoHeader(const QString &textFile, const QString &nodeName, qint32 begin,
                              qint32 end, const QDateTime &created, const QString &path)
{
    return headerAfterTitle(u"Memo for file "_s + textFile + u",  Segment  "_s + nodeName +
                                u" position "_s + QString::number(begin) + u"->"_s +
                                QString::number(end),
                            created, path);
}

QByteArray memoRichText(const QStringList &lines)
{
    QTextDocument doc;
    QFont font(memoFontFamily());
    font.setStyleHint(QFont::AnyStyle);
    doc.setDefaultFont(font);
    QTextCharFormat format;
    format.setFontFamilies({memoFontFamily()});
    format.setForeground(QColor(Qt::black));
    QTextCursor c(&doc);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            c.insertBlock();
        c.insertText(lines.at(i), format);
    }
    return RtfWriter::write(&doc);
}
