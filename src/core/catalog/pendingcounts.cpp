#include "core/catalog/pendingcounts.h"

#include <algorithm>

#include "core/nodes/nodetree.h"

#include <QStringList>

PendingCounts::PendingCounts(CodingCounter &target, const NodeTree &tree, Mode mode)
    : m_target(target), m_tree(tree), m_mode(mode)
{}

QString PendingCounts::setCount(Node *tableNode, const QString &rowName, int count)
{
    if (m_mode == Mode::Immediate || !tableNode)
        return m_target.setCount(tableNode, rowName, count);
    m_changes.append(Change{tableNode->data.id, rowName, Qt::CaseSensitive, count, true});
    return {};
}

QString PendingCounts::addToCount(Node *tableNode, const QString &rowName, Qt::CaseSensitivity cs,
                                  int delta)
{
    if (!tableNode)
        return {};
    const Change c{tableNode->data.id, rowName, cs, delta};
    if (m_mode == Mode::Deferred) {
        m_changes.append(c);
        return {};
    }
    const QString error = m_target.addToCount(tableNode, rowName, cs, delta);
    if (error.isEmpty())
        m_changes.append(c); // only what was applied is taken back
    return error;
}

QString PendingCounts::apply(const Change &c, int sign)
{
    Node *tableNode = m_tree.findNodeById(c.tableNodeId);
    if (!tableNode)
        return {};
    if (c.set)
        return sign > 0 ? m_target.setCount(tableNode, c.rowName, c.delta) : QString();
    return m_target.addToCount(tableNode, c.rowName, c.cs, sign * c.delta);
}

QString PendingCounts::applyHeld(qsizetype n)
{
    // Tables in the order first changed, each with its changes in their order.
    QList<std::pair<qint32, QList<CodingCounter::Change>>> tables;
    for (qsizetype i = 0; i < n; ++i) {
        const Change &c = m_changes.at(i);
        auto it = std::find_if(tables.begin(), tables.end(),
                               [&](const auto &t) { return t.first == c.tableNodeId; });
        if (it == tables.end())
            it = tables.insert(tables.end(), {c.tableNodeId, {}});
        it->second.append(CodingCounter::Change{c.rowName, c.cs, c.delta, c.set});
    }
    QStringList errors;
    for (const auto &[id, changes] : std::as_const(tables)) {
        Node *tableNode = m_tree.findNodeById(id);
        if (!tableNode)
            continue;
        const QString e = m_target.applyChanges(tableNode, changes);
        for (const QString &line : e.split(u'\n', Qt::SkipEmptyParts)) {
            if (!errors.contains(line))
                errors << line;
        }
    }
    return errors.join(u'\n');
}

QString PendingCounts::commit()
{
    return commitFirst(m_changes.size());
}

QString PendingCounts::commitFirst(qsizetype n)
{
    n = std::clamp<qsizetype>(n, 0, m_changes.size());
    const QString errors = m_mode == Mode::Deferred ? applyHeld(n) : QString();
    m_changes.remove(0, n);
    return errors;
}

QString PendingCounts::rollBack()
{
    QStringList errors;
    if (m_mode == Mode::Immediate) {
        for (auto it = m_changes.crbegin(); it != m_changes.crend(); ++it) {
            const QString e = apply(*it, -1);
            if (!e.isEmpty() && !errors.contains(e))
                errors << e;
        }
    }
    m_changes.clear();
    return errors.join(u'\n');
}
