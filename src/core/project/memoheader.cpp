/*
 * Builds and recognises the header at the top of project memos. The header functions give five
 * lines (title, creation stamp, blank, file name, blank). memoRichText renders lines as Rich Text
 * through a QTextDocument and RtfWriter. memoHeaderLineCount recognises such a header, so that the
 * two "without header" functions can strip it from plain text, or from Rich Text read back with
 * RtfReader.
 */
#include "core/project/memoheader.h"

#include "core/platform/datetext.h"
#include "core/platform/rtf/rtfreader.h"
#include "core/platform/rtf/rtfwriter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

const QString kNodeTitle = u"Memo for node "_s;
const QString kFileTitle = u"Memo for file "_s;
const QString kCreated = u"Created at "_s;
const QString kFileName = u"Name of this file: "_s;

QStringList headerAfterTitle(const QString &title, const QDateTime &created, const QString &path)
{
    // The empty QStrings are the blank lines; only the title differs between node and segment
    // memos.
    return {title, kCreated + stampText(created), QString(), kFileName + path, QString()};
}

} // namespace

QString memoFontFamily()
{
    return u"MS Sans Serif"_s;
}

QStringList nodeMemoHeader(const QString &nodeName, const QDateTime &created, const QString &path)
{
    return headerAfterTitle(kNodeTitle + nodeName, created, path);
}

QStringList segmentMemoHeader(const QString &textFile, const QString &nodeName, qint32 begin,
                              qint32 end, const QDateTime &created, const QString &path)
{
    // For example, file "a.txt", node "Work", begin 10 and end 25 give "Memo for file a.txt,
    // Segment  Work position 10->25".
    return headerAfterTitle(kFileTitle + textFile + u",  Segment  "_s + nodeName + u" position "_s +
                                QString::number(begin) + u"->"_s + QString::number(end),
                            created, path);
}

QByteArray memoRichText(const QStringList &lines)
{
    QTextDocument doc;
    QFont font(memoFontFamily());
    font.setStyleHint(QFont::AnyStyle);
    doc.setDefaultFont(font);
    QTextCharFormat format;
    // The family and a black foreground are set on each run as well as the default, so every run
    // carries its font and colour itself.
    format.setFontFamilies({memoFontFamily()});
    format.setForeground(QColor(Qt::black));
    QTextCursor c(&doc);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A block is inserted before every line but the first, so there is one paragraph per line
        // and no trailing empty one.
        if (i > 0)
            c.insertBlock();
        c.insertText(lines.at(i), format);
    }
    return RtfWriter::write(&doc);
}

int memoHeaderLineCount(const QStringList &lines)
{
    // A title line and a "Created at" line are required; otherwise the result is 0.
    if (lines.size() < 2 || !(lines[0].startsWith(kNodeTitle) || lines[0].startsWith(kFileTitle)) ||
        !lines[1].startsWith(kCreated))
        return 0;
    // The blank line, the file-name line and its blank line count only in that order. For example,
    // title, created, "", "Name of this file: x", "", "notes" gives 5, while title, created,
    // "notes" gives 2.
    qsizetype n = 2;
    if (n < lines.size() && lines[n].isEmpty())
        ++n;
    if (n < lines.size() && lines[n].startsWith(kFileName)) {
        ++n;
        if (n < lines.size() && lines[n].isEmpty())
            ++n;
    }
    return int(n);
}

QString memoTextWithoutHeader(const QString &text)
{
    const QStringList lines = text.split(u'\n');
    // Joining with LF again keeps the body's own lines as they were.
    return lines.mid(memoHeaderLineCount(lines)).join(u'\n');
}

QByteArray memoRichTextWithoutHeader(const QByteArray &rtf)
{
    QTextDocument doc;
    RtfReader reader;
    if (!reader.read(rtf, &doc))
        return rtf;
    QStringList firstLines;
    // Only the first five paragraphs are read, the most a header has.
    for (QTextBlock b = doc.begin(); b.isValid() && firstLines.size() < 5; b = b.next())
        firstLines << b.text();
    const int header = memoHeaderLineCount(firstLines);
    if (header == 0)
        return rtf;
    QTextCursor c(&doc);
    const QTextBlock after = doc.findBlockByNumber(header);
    // The cursor is at 0, so this selects the header paragraphs with their breaks. When the header
    // is the whole memo, the selection runs to the end.
    if (after.isValid())
        c.setPosition(after.position(), QTextCursor::KeepAnchor);
    else
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    return RtfWriter::write(&doc);
}
