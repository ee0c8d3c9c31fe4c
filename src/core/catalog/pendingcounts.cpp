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
    m_changes.append(Held{tableNode->data.id, {rowName, Qt::CaseSensitive, count, true}});
    return {};
}

QString PendingCounts::addToCount(Node *tableNode, const QString &rowName, Qt::CaseSensitivity cs,
                                  int delta)
{
    if (!tableNode)
        return {};
    const Held held{tableNode->data.id, {rowName, cs, delta, false}};
    if (m_mode == Mode::Deferred) {
        m_changes.append(held);
        return {};
    }
    const QString error = m_target.addToCount(tableNode, rowName, cs, delta);
    if (error.isEmpty())
        m_changes.append(held); // only what was applied is taken back
    return error;
}

QString PendingCounts::takeBack(const Held &held)
{
    const CodingCounter::Change &c = held.change;
    Node *tableNode = m_tree.findNodeById(held.tableNodeId);
    if (!tableNode || c.set)
        return {};
    return m_target.addToCount(tableNode, c.rowName, c.cs, -c.delta);
}

QString PendingCounts::applyHeld(qsizetype n)
{
    // Tables in the order first changed, each with its changes in their order.
    QList<std::pair<qint32, QList<CodingCounter::Change>>> tables;
    for (qsizetype i = 0; i < n; ++i) {
        const Held &held = m_changes.at(i);
        auto it = std::find_if(tables.begin(), tables.end(),
                               [&](const auto &t) { return t.first == held.tableNodeId; });
        if (it == tables.end())
            it = tables.insert(tables.end(), {held.tableNodeId, {}});
        // Additions to one row in a row make one addition: a pass that codes hundreds of
        // segments of one text updates the text's row once.
        CodingCounter::Change *last = it->second.isEmpty() ? nullptr : &it->second.last();
        if (last && !last->set && !held.change.set && last->rowName == held.change.rowName &&
            last->cs == held.change.cs)
            last->delta += held.change.delta;
        else
            it->second.append(held.change);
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
            const QString e = takeBack(*it);
            if (!e.isEmpty() && !errors.contains(e))
                errors << e;
        }
    }
    m_changes.clear();
    return errors.join(u'\n');
}
