#pragma once

#include "core/catalog/codingcounter.h"

#include <QList>
#include <QString>

class NodeTree;

// Keeps the coding counts in step with the catalog that they count, so that a coding that was
// not stored is never counted. Counts go to the target counter either after the catalog is
// stored (Deferred: held here until commit(), in their order) or at once (Immediate: changes
// are kept here, so that rollBack() can take them back when the catalog cannot be stored and
// its codings are given up; a count set outright, the count of what is stored, stays).
class PendingCounts final : public CodingCounter
{
public:
    enum class Mode { Deferred, Immediate };

    // Table nodes are remembered by identifier and found again in tree when the changes are
    // applied or taken back: a node deleted in between is skipped.
    PendingCounts(CodingCounter &target, const NodeTree &tree, Mode mode);

    QString setCount(Node *tableNode, const QString &rowName, int count) override;
    QString addToCount(Node *tableNode, const QString &rowName, Qt::CaseSensitivity cs,
                       int delta) override;

    // The catalog was stored: Deferred applies the held changes, Immediate forgets the kept
    // ones. Returns the error texts of changes that could not be applied, empty when all went.
    QString commit();
    // As commit(), for the first n changes only: those a write of the catalog had taken in
    // when it began (the catalog changed since).
    QString commitFirst(qsizetype n);
    qsizetype pendingChanges() const { return m_changes.size(); }
    // The catalog's codings since it was last stored are given up: Immediate takes the kept
    // changes back (latest first), Deferred drops the held ones.
    QString rollBack();
    bool isEmpty() const { return m_changes.isEmpty(); }

private:
    struct Held
    {
        qint32 tableNodeId = 0;
        CodingCounter::Change change;
    };
    // Takes an applied addition back (Immediate keeps no set counts).
    QString takeBack(const Held &held);
    // Applies the first n held changes, those of one table together in one call of the
    // target, so that a table is written once and never left between two of them.
    QString applyHeld(qsizetype n);

    CodingCounter &m_target;
    const NodeTree &m_tree;
    Mode m_mode;
    QList<Held> m_changes;
};
