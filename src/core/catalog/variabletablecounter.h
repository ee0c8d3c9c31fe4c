#pragma once

#include "core/catalog/codingcounter.h"

#include <QStringList>

#include <utility>
#include <vector>

// Keeps the coding counts in the project's variable tables (db<id>.dbf). A values node's
// table that is open stays open; one that is closed is opened for the update and closed again.
// A node that has no table file leaves its counts alone.
class VariableTableCounter final : public CodingCounter
{
public:
    explicit VariableTableCounter(const QString &projectFolder);

    QString setCount(Node *tableNode, const QString &rowName, int count) override;
    QString addToCount(Node *tableNode, const QString &rowName, Qt::CaseSensitivity cs,
                       int delta) override;
    // The changes' counts go into the table in one write (while batching, one by one as above).
    QString applyChanges(Node *tableNode, const QList<Change> &changes) override;

    // From here on the counts given to setCount are kept, and written by flush(): one write per
    // table for all of them, where each would otherwise read and write the table on its own
    // (reindexing sets the count of every text). addToCount still writes at once.
    void beginBatch() { m_batching = true; }
    // Writes the counts kept since beginBatch or the last flush; the messages of the tables
    // that could not be written, one per table.
    QStringList flush();

private:
    QString m_projectFolder;
    bool m_batching = false;
    std::vector<std::pair<Node *, std::vector<std::pair<QString, int>>>> m_pending;
};
