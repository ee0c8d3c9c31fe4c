/*
 * Builds the lines of the segment list and reads a segment's number back out of one.
 */
#include "core/catalog/segmentlistline.h"

using namespace Qt::StringLiterals;

QString segmentListLine(qint32 number, const ListPlace &begin, const ListPlace &end,
                        const QString &nodePath)
{
    // The third conversion is always a space: the place once meant for a kind of segment.
    return QString::asprintf("- (%4d) %c: %5d/%4d:%2d -> %5d/%4d:%2d ", int(number), ' ',
                             int(begin.position), begin.line, begin.column, int(end.position),
                             end.line, end.column) +
           nodePath;
}

std::optional<qint32> segmentListNumber(QStringView line)
{
    const qsizetype open = line.indexOf(u'(');
    const qsizetype close = line.indexOf(u')');
    if (open < 0 || close <= open)
        return std::nullopt;
    bool ok = false;
    // The text between the brackets is trimmed before conversion, so "(  12)" gives 12. Text that
    // is not an integer, such as "(ab)", gives nothing.
    const qint32 n = line.sliced(open + 1, close - open - 1).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}
