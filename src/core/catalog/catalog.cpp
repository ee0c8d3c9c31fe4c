#include "core/catalog/catalog.h"

#include "core/catalog/catalogfilename.h"
#include "core/catalog/codingcounter.h"
#include "core/catalog/segmentmemo.h"
#include "core/nodes/nodetree.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qint32 kInt32Max = std::numeric_limits<qint32>::max();
constexpr qint64 kInt32Min = std::numeric_limits<qint32>::min();

} // namespace

// ---- texts -------------------------------------------------------------------------------

QString Catalog::errorCaption()
{
    return u"Error"_s;
}

QString Catalog::levelsExhaustedText()
{
    return u"Kvaj - brug færre niveauer"_s;
}

QString Catalog::mainSegmentText()
{
    return u"Do not remove main segment"_s;
}

QString Catalog::writeFailedCaption()
{
    return u"Can not write registrations to file"_s;
}

QString Catalog::noMemoryText()
{
    return u"Reading catalog, but\n No more memory"_s;
}

QString Catalog::topOrFileNodeText()
{
    return u"Do not use top node or file node for coding"_s;
}

// ---- keys ----------------------------------------------------------------------------------

qint64 Catalog::NodeKey::make(const Node *node, qint32 begin) const
{
    // Begins are never negative in a catalog, so (tree position, begin) packs into one number
    // that sorts the same way.
    return (qint64(tree->treeOrder(node)) << 32) | qint64(quint32(begin));
}

qint64 Catalog::NodeKey::operator()(const Segment *s) const
{
    return make(s->node(), s->begin());
}

// ---- life ----------------------------------------------------------------------------------

Catalog::Catalog(const CatalogContext &context, Node *fileNode)
    : m_context(context), m_fileNode(fileNode), m_nodeRuns(NodeKey{context.tree})
{
    m_fileName = catalogFileName(context.projectFolder, fileNode->name());
}

// ---- operations ----------------------------------------------------------------------------

QString Catalog::updateCounts(const Node *node, int delta)
{
    CodingCounter *counter = m_context.counter;
    if (!counter)
        return {};
    QStringList errors;
    // A code whose parent keeps a variable table counts there; the files node's table counts
    // texts, not codes.
    Node *parent = node->parent();
    if (parent && (parent->state() & nsValues) && parent->data.id != filesNodeId) {
        const QString e = counter->addToCount(parent, node->name(), Qt::CaseSensitive, delta);
        if (!e.isEmpty())
            errors << e;
    }
    if (Node *files = m_fileNode->parent()) {
        const QString e =
            counter->addToCount(files, m_fileNode->name(), Qt::CaseInsensitive, delta);
        if (!e.isEmpty())
            errors << e;
    }
    return errors.join(u'\n');
}

Segment *Catalog::addSegment(qint32 begin, qint32 end, Node *node, QString *error)
{
    auto refuse = [error](const QString &why) -> Segment * {
        if (error)
            *error = why;
        return nullptr;
    };
    const Node *files = m_context.tree->filesNode();
    // A segment of the top node would read back as a second main segment's record.
    if (!node || !node->parent() || (files && (node == files || node->isBelow(files))))
        return refuse(topOrFileNodeText());
    if (begin < 0)
        return refuse(u"The segment's begin %1 lies before the start of the text."_s.arg(begin));
    if (end < begin)
        return refuse(u"The segment's end %1 lies before its begin %2."_s.arg(end).arg(begin));
    if (m_numbersExhausted)
        return refuse(u"The catalog %1 has no segment number left."_s.arg(
            QDir::toNativeSeparators(m_fileName)));

    Segment *s = makeSegment(begin, end, node, m_nextNumber);
    try {
        insert(s);
    } catch (...) {
        freeSegment(s);
        throw;
    }
    if (m_nextNumber == kInt32Max)
        m_numbersExhausted = true;
    else
        ++m_nextNumber;
    ++m_segmentCount;
    if (m_levelBatches == 0)
        assignLevels();
    QString countError = updateCounts(node, +1);
    if (const QString memoError = setAsideStaleMemo(s->number()); !memoError.isEmpty())
        countError += (countError.isEmpty() ? QString() : u"\n"_s) + memoError;
    if (error)
        *error = countError;
    return s;
}

QString Catalog::setAsideStaleMemo(qint32 number)
{
    if (m_context.projectFolder.isEmpty())
        return {};
    // The memo folder is listed once, at the first new segment: every memo there with a number
    // from the next one on belongs to no segment of the catalog as it was read. The program
    // writes memos only for numbers it has given out since, so the list stays true.
    if (!m_staleMemosListed) {
        m_staleMemosListed = true;
        const QDir folder(segmentMemoFolder(m_context.projectFolder, m_fileNode->data.id));
        const QStringList names = folder.entryList({u"mem*.rtf"_s}, QDir::Files);
        for (const QString &name : names) {
            bool ok = false;
            const qint32 n = name.mid(3, name.size() - 7).toInt(&ok);
            if (ok && n >= number && segmentMemoFileName(n) == name)
                m_staleMemoNumbers.push_back(n);
        }
        std::sort(m_staleMemoNumbers.begin(), m_staleMemoNumbers.end());
    }
    const auto it = std::lower_bound(m_staleMemoNumbers.begin(), m_staleMemoNumbers.end(), number);
    if (it == m_staleMemoNumbers.end() || *it != number)
        return {};
    m_staleMemoNumbers.erase(it);
    QString error;
    setAsideStaleSegmentMemo(m_context.projectFolder, m_fileNode->data.id, number, nullptr, &error);
    return error;
}

bool Catalog::removeSegment(Segment *segment, QString *error)
{
    if (error)
        error->clear();
    if (!segment)
        return false;
    if (segment == m_mainSegment || segment->number() == 0) {
        if (error)
            *error = mainSegmentText();
        return false;
    }
    Node *node = segment->node();
    destroy(segment);
    --m_segmentCount;
    if (m_levelBatches == 0)
        assignLevels();
    const QString countError = updateCounts(node, -1);
    if (error)
        *error = countError;
    return true;
}

Segment *Catalog::findSegment(qint32 number) const
{
    for (Segment *s = m_mainSegment; s; s = s->m_nextByBegin) {
        if (s->m_number == number)
            return s;
    }
    return nullptr;
}

void Catalog::countByNode() const
{
    countByNode(m_context.tree->nodesInOrder());
}

void Catalog::countByNode(std::span<Node *const> nodes) const
{
    // One pass over the segments, then one over the nodes, instead of a pass over all segments
    // for every node.
    QHash<qint32, std::pair<qint64, qint64>> byId;
    for (const Segment *s = m_mainSegment; s; s = s->m_nextByBegin) {
        auto &c = byId[s->m_node->data.id];
        c.first += 1;
        c.second += qint64(s->m_end) - s->m_begin + 1;
    }
    auto clamp = [](qint64 v) { return qint32(std::clamp<qint64>(v, kInt32Min, kInt32Max)); };
    for (Node *n : nodes) {
        const auto it = byId.constFind(n->data.id);
        n->data.segCount = it == byId.cend() ? 0 : clamp(it->first);
        n->data.segLength = it == byId.cend() ? 0 : clamp(it->second);
    }
}

Segment *Catalog::firstOfNode(const Node *node) const
{
    if (!node)
        return nullptr;
    if (node == m_mainSegment->m_node)
        return m_mainSegment;
    const NodeKey key{m_context.tree};
    Segment *h = m_nodeRuns.lowerBound(key.make(node, 0));
    return h && h->m_node == node ? h : nullptr;
}

// ---- checks --------------------------------------------------------------------------------

QString Catalog::checkConsistency() const
{
    auto checkChain = [&](int order, const Segment *tail, auto key, const auto &index,
                          const char *name) -> QString {
        const QString n = QString::fromLatin1(name);
        if (m_mainSegment->previous(order))
            return n + u": the main segment is not first"_s;
        qint32 count = 0;
        const Segment *prev = nullptr;
        std::vector<Segment *> heads;
        for (Segment *s = m_mainSegment; s; s = s->next(order)) {
            if (++count > m_segmentCount)
                return n + u": longer than the segment count"_s;
            if (s->previous(order) != prev)
                return n + u": a back link is wrong"_s;
            if (s != m_mainSegment) {
                if (prev != m_mainSegment && key(prev) > key(s))
                    return n + u": not sorted"_s;
                if (prev == m_mainSegment || key(prev) != key(s))
                    heads.push_back(s);
            }
            prev = s;
        }
        if (count != m_segmentCount)
            return n + u": %1 segments, the count says %2"_s.arg(count).arg(m_segmentCount);
        if (prev != tail)
            return n + u": the last segment is wrong"_s;
        if (heads != index.heads())
            return n + u": the index disagrees with the chain"_s;
        return {};
    };
    QString e = checkChain(byBegin, m_lastSegment, BeginKey{}, m_beginRuns, "begin order");
    if (e.isEmpty())
        e = checkChain(byEnd, m_lastByEnd, EndKey{}, m_endRuns, "end order");
    if (e.isEmpty())
        e = checkChain(byNode, m_lastByNode, NodeKey{m_context.tree}, m_nodeRuns, "node order");
    return e;
}
