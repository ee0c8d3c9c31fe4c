#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QString>

#include <vector>

// The lines of the coding window's segment list, one per listed segment, each shown in its
// node's colour. The window fills it; the model only holds the lines and announces changes, so
// a line's mark can change without the list being built again.
class SegmentListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SegmentListModel)

public:
    struct Line
    {
        QString text;
        QColor color;
        qint32 number = 0; // the segment's number, as the text writes it
    };

    explicit SegmentListModel(QObject *parent = nullptr);
    ~SegmentListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setLines(std::vector<Line> lines);
    void insertLine(int row, Line line);
    void removeLine(int row);
    void clear() { setLines({}); }

    const Line &line(int row) const { return m_lines[size_t(row)]; }
    int count() const { return int(m_lines.size()); }
    // The row whose line is of the segment with this number, or -1.
    int rowOfNumber(qint32 number) const;
    // Replaces the first character of a line (its mark).
    void setMark(int row, QChar mark);
    QChar mark(int row) const;

private:
    void invalidateRows() { m_rowsValid = false; }

    std::vector<Line> m_lines;
    mutable std::vector<std::pair<qint32, int>> m_rows; // number -> row, sorted by number
    mutable bool m_rowsValid = false;
};
