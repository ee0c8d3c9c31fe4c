/*
 * Holds the segment-list lines in a vector and exposes them as a flat Qt list model with text and
 * colour roles. Each change to the vector goes through the matching begin and end notification and
 * drops the number-to-row index, which rowOfNumber rebuilds on its next call.
 */
#include "ui/coding/segmentlistmodel.h"

#include <QBrush>

#include <algorithm>

SegmentListModel::SegmentListModel(QObject *parent) : QAbstractListModel(parent) {}

SegmentListModel::~SegmentListModel() = default;

int SegmentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant SegmentListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_lines.size()))
        return {};
    const Line &l = m_lines[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return l.text;
    case Qt::ForegroundRole:
        return QBrush(l.color);
    default:
        return {};
    }
}

void SegmentListModel::setLines(std::vector<Line> lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    invalidateRows();
    endResetModel();
}

void SegmentListModel::insertLine(int row, Line line)
{
    // An out-of-range row is clamped rather than refused: in a three-line list row 99 appends at 3
    // and -1 inserts at 0.
    row = std::clamp(row, 0, int(m_lines.size()));
    beginInsertRows(QModelIndex(), row, row);
    m_lines.insert(m_lines.begin() + row, std::move(line));
    invalidateRows();
    endInsertRows();
}

void SegmentListModel::removeLine(int row)
{
    if (row < 0 || row >= int(m_lines.size()))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_lines.erase(m_lines.begin() + row);
    invalidateRows();
    endRemoveRows();
}

int SegmentListModel::rowOfNumber(qint32 number) const
{
    if (!m_rowsValid) {
        m_rows.clear();
        m_rows.reserve(m_lines.size());
        for (size_t i = 0; i < m_lines.size(); ++i)
            m_rows.emplace_back(m_lines[i].number, int(i));
        // stable_sort keeps rows with the same number in row order, so lower_bound lands on the
        // first of them. Numbers 7, 3, 7 in rows 0 to 2 give (3,1), (7,0), (7,2): rowOfNumber(7)
        // is 0, while rowOfNumber(5) meets (7,0) and returns -1.
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        m_rowsValid = true;
    }
    // The first line with the number, as a search through the list text would find it.
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), number,
                                     [](const auto &e, qint32 n) { return e.first < n; });
    return it != m_rows.end() && it->first == number ? it->second : -1;
}

void SegmentListModel::setMark(int row, QChar mark)
{
    if (row < 0 || row >= int(m_lines.size()))
        return;
    QString &text = m_lines[size_t(row)].text;
    // An empty line has no mark to replace, and an unchanged mark emits no dataChanged. The number
    // index stays valid since only the text changes.
    if (text.isEmpty() || text.at(0) == mark)
        return;
    text[0] = mark;
    const QModelIndex i = index(row);
    Q_EMIT dataChanged(i, i, {Qt::DisplayRole});
}

QChar SegmentListModel::mark(int row) const
{
    if (row < 0 || row >= int(m_lines.size()) || m_lines[size_t(row)].text.isEmpty())
        return {};
    return m_lines[size_t(row)].text.at(0);
}
