#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Where a segment's begin or end lies in the text as the coding window shows it: the catalog
// position, the displayed line that holds it (from 1) and its column (the position minus the
// position of that line's first character, from 0).
struct ListPlace
{
    qint32 position = 0;
    int line = 0;
    int column = 0;
};

// One line of the coding window's segment list:
//   "- (   3)  :   120/   4: 7 ->   300/   9:12 Alpha\Emotions\Anger"
// The first character is the mark place that the bar painting rewrites ("@", a letter, "+" or
// "-"); then the segment's number, its begin and end places, and the node's path.
QString segmentListLine(qint32 number, const ListPlace &begin, const ListPlace &end,
                        const QString &nodePath);

// The number written between the first "(" and the first ")" of a list line, or nothing when
// the line has none.
std::optional<qint32> segmentListNumber(QStringView line);
