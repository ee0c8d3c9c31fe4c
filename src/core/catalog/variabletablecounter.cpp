/*
 * Writes coding counts into variable tables through one helper that finds or opens a node's table
 * for a single update and then restores its open state. Single counts read and write the table on
 * each call. applyChanges folds a list of changes into one final count per row and writes them
 * together. While batching, setCount only collects counts per node, and flush writes them table by
 * table.
 */
#include "core/catalog/variabletablecounter.h"

#include "core/nodes/node.h"
#include "core/variables/variabletable.h"

#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// Runs update on tableNode's table, opened for the moment if it is closed.
template <typename F> QString withTable(Node *tableNode, const QString &projectFolder, F update)
{
    // A null node or a missing table file is no error: an empty string comes back and nothing is
    // written.
    if (!tableNode)
        return {};
    VariableTable *table = variableTable(tableNode);
    // When the node has no table object, one is built from the file and owned here, and it is
    // freed on return.
    std::unique_ptr<VariableTable> own;
    if (!table) {
        const QString path = variableTablePath(projectFolder, tableNode->data.id);
        if (!QFileInfo::exists(path))
            return {};
        own = std::make_unique<VariableTable>(path);
        table = own.get();
    }
    const bool wasOpen = table->isOpen();
    if (!wasOpen && !table->open())
        return table->errorString();
    const bool ok = update(*table);
    const QString error = ok ? QString() : table->errorString();
    // The table is closed only when this call opened it, on success and failure alike.
    if (!wasOpen)
        table->close();
    return error;
}

} // namespace

VariableTableCounter::VariableTableCounter(const QString &projectFolder)
    : m_projectFolder(projectFolder)
{}

QString VariableTableCounter::setCount(Node *tableNode, const QString &rowName, int count)
{
    if (m_batching) {
        if (!tableNode)
            return {};
        // Pending counts are grouped by node in the order the nodes first arrive, and each node's
        // counts keep the order they were given in.
        auto it = std::find_if(m_pending.begin(), m_pending.end(),
                               [&](const auto &p) { return p.first == tableNode; });
        if (it == m_pending.end())
            it = m_pending.insert(m_pending.end(), {tableNode, {}});
        it->second.emplace_back(rowName, count);
        return {};
    }
    return withTable(tableNode, m_projectFolder, [&](VariableTable &t) {
        const int row = t.findRowByName(rowName, Qt::CaseSensitive);
        // A row name that is not in the table is no error: the lambda reports success and the
        // count is dropped.
        return row < 0 || t.setNumCod(row, count);
    });
}

QString VariableTableCounter::addToCount(Node *tableNode, const QString &rowName,
                                         Qt::CaseSensitivity cs, int delta)
{
    return withTable(tableNode, m_projectFolder, [&](VariableTable &t) {
        const int row = t.findRowByName(rowName, cs);
        return row < 0 || t.addToNumCod(row, delta);
    });
}

QString VariableTableCounter::applyChanges(Node *tableNode, const QList<Change> &changes)
{
    if (m_batching)
        return CodingCounter::applyChanges(tableNode, changes);
    return withTable(tableNode, m_projectFolder, [&](VariableTable &t) {
        // Each row's count after the changes so far, rows in the order first changed.
        QList<std::pair<int, qint64>> counts;
        for (const Change &c : changes) {
            const int row = t.findRowByName(c.rowName, c.set ? Qt::CaseSensitive : c.cs);
            if (row < 0)
                continue;
            auto it = std::find_if(counts.begin(), counts.end(),
                                   [row](const auto &rc) { return rc.first == row; });
            if (it == counts.end())
                it = counts.insert(
                    counts.end(),
                    {row, t.dbf().value(row, kFieldNumCod).toLongLong()}); // empty counts 0
            // A set replaces the running count and an addition adds to it. For row 4 holding 10,
            // the changes +2, set 5 and −1 give 12, then 5, then 4, and only 4 is written.
            it->second = c.set ? qint64(c.delta) : it->second + c.delta;
        }
        if (counts.isEmpty())
            return true;
        QList<std::pair<int, int>> rows;
        rows.reserve(counts.size());
        for (const auto &[row, count] : counts)
            rows.append({row, int(std::clamp<qint64>(count, INT_MIN, INT_MAX))});
        return t.setNumCods(rows);
    });
}

QStringList VariableTableCounter::flush()
{
    QStringList errors;
    for (const auto &pending : m_pending) {
        const auto &counts = pending.second;
        const QString e = withTable(pending.first, m_projectFolder, [&](VariableTable &t) {
            QList<std::pair<int, int>> rows;
            rows.reserve(qsizetype(counts.size()));
            for (const auto &[name, count] : counts) {
                const int row = t.findRowByName(name, Qt::CaseSensitive);
                if (row >= 0)
                    rows.append({row, count});
            }
            return t.setNumCods(rows);
        });
        if (!e.isEmpty())
            errors << e;
    }
    // The pending counts are cleared whether or not each table was written, and batching stays on.
    m_pending.clear();
    return errors;
}
