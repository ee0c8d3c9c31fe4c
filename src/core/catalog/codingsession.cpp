#include "core/catalog/codingsession.h"

#include "core/catalog/catalog.h"
#include "core/catalog/catalogsaver.h"
#include "core/catalog/segmentmemo.h"
#include "core/catalog/variabletablecounter.h"
#include "core/nodes/nodetree.h"

#include <algorithm>

using namespace Qt::StringLiterals;

CodingSession::CodingSession(NodeTree &tree, const QString &projectFolder, CodingCounter *counter,
                             QObject *parent)
    : QObject(parent), m_tree(tree), m_projectFolder(projectFolder), m_counter(counter),
      m_saver(new CatalogSaver(this))
{
    // Counts of codings a background write has stored are final; later ones wait for theirs.
    connect(m_saver, &CatalogSaver::writeBegun, this,
            [this] { m_countsInWrite = m_counts ? m_counts->pendingChanges() : 0; });
    connect(m_saver, &CatalogSaver::written, this, [this] {
        if (m_counts)
            m_counts->commitFirst(m_countsInWrite);
        m_countsInWrite = 0;
    });
    connect(m_saver, &CatalogSaver::writeFailed, this, &CodingSession::writeFailed);
}

CodingSession::~CodingSession()
{
    close();
}

CodingSession::OpenResult CodingSession::open(Node *fileNode, qint32 textLength, Saving saving,
                                              ProgressReporter *progress)
{
    close();
    OpenResult result;
    // The catalog is read before anything of the session changes, so a catalog that cannot be
    // used leaves it closed.
    auto tables = m_counter ? nullptr : std::make_unique<VariableTableCounter>(m_projectFolder);
    auto counts = std::make_unique<PendingCounts>(m_counter ? *m_counter : *tables, m_tree,
                                                  saving == Saving::Background
                                                      ? PendingCounts::Mode::Immediate
                                                      : PendingCounts::Mode::Deferred);
    CatalogContext context;
    context.tree = &m_tree;
    context.projectFolder = m_projectFolder;
    context.counter = counts.get();
    context.progress = progress;
    Catalog::OpenResult opened = Catalog::openCatalog(context, fileNode, textLength, true);
    result.message = opened.message;
    result.caption = opened.caption;
    result.warnings = opened.warnings;
    result.created = opened.created;
    if (!opened.catalog)
        return result;
    result.ok = true;
    m_fileNode = fileNode;
    m_tables = std::move(tables);
    m_counts = std::move(counts);
    m_catalog = std::move(opened.catalog);
    if (saving == Saving::Background)
        m_saver->setCatalog(m_catalog.get());
    return result;
}

void CodingSession::close()
{
    m_saver->setCatalog(nullptr);
    m_catalog.reset();
    m_counts.reset();
    m_tables.reset();
    m_fileNode = nullptr;
    m_countsInWrite = 0;
}

bool CodingSession::refusesNode(const Node *node) const
{
    const Node *files = m_tree.filesNode();
    return !node || node == m_tree.topNode() || node->data.id == topNodeId ||
           (files && (node == files || node->isBelow(files)));
}

void CodingSession::noteEdit()
{
    m_saver->changed();
    Q_EMIT edited();
}

CodingSession::Edit CodingSession::code(qint32 begin, qint32 end, Node *node, qint32 memoOf)
{
    Edit edit;
    if (!m_catalog)
        return edit;
    QString error;
    Segment *s = refusesNode(node) ? nullptr : m_catalog->addSegment(begin, end, node, &error);
    if (!s) {
        edit.refusal = refusesNode(node) ? Catalog::topOrFileNodeText() : error;
        return edit;
    }
    edit.done = true;
    edit.segment = s;
    edit.number = s->number();
    // The segment stands; a count the variable tables could not take, or a memo left under its
    // number that could not be set aside, is said.
    if (!error.isEmpty())
        edit.problems << error;
    Q_EMIT segmentAdded(s);
    if (memoOf > 0) {
        QString memoError;
        if (!moveSegmentMemo(m_projectFolder, m_fileNode->data.id, memoOf, s->number(), &memoError))
            edit.problems << memoError;
    }
    noteEdit();
    return edit;
}

CodingSession::Edit CodingSession::uncode(qint32 number, MemoRule memo)
{
    if (!m_catalog)
        return {};
    Segment *s = m_catalog->findSegment(number);
    if (!s) {
        Edit edit;
        edit.refusal = u"Segment not found"_s;
        return edit;
    }
    return uncode(s, memo);
}

CodingSession::Edit CodingSession::uncode(Segment *segment, MemoRule memo)
{
    Edit edit;
    if (!m_catalog || !segment)
        return edit;
    // The main segment is refused before its memo is touched.
    if (segment == m_catalog->mainSegment()) {
        edit.refusal = Catalog::mainSegmentText();
        return edit;
    }
    const qint32 number = segment->number();
    if (memo == MemoRule::Delete) {
        QString memoError;
        if (!deleteSegmentMemo(m_projectFolder, m_fileNode->data.id, number, &memoError))
            edit.problems << memoError;
    }
    Q_EMIT segmentAboutToBeRemoved(segment);
    QString error;
    if (!m_catalog->removeSegment(segment, &error)) {
        edit.refusal = error;
        return edit;
    }
    edit.done = true;
    edit.number = number;
    if (!error.isEmpty())
        edit.problems << error;
    Q_EMIT segmentRemoved(number);
    noteEdit();
    return edit;
}

CodingSession::Edit CodingSession::changeCode(qint32 number, Node *node)
{
    if (!m_catalog)
        return {};
    Segment *s = m_catalog->findSegment(number);
    if (s && refusesNode(node)) {
        Edit edit;
        edit.refusal = Catalog::topOrFileNodeText();
        return edit;
    }
    const qint32 begin = s ? s->begin() : 0;
    const qint32 end = s ? s->end() : 0;
    Edit removed = uncode(number, MemoRule::Keep);
    if (!removed.done)
        return removed;
    Edit coded = code(begin, end, node, number);
    coded.problems = removed.problems + coded.problems;
    return coded;
}

CodingSession::RestEdit CodingSession::codeRest(Node *node)
{
    RestEdit rest;
    if (!m_catalog)
        return rest;
    if (refusesNode(node)) {
        rest.refusal = Catalog::topOrFileNodeText();
        return rest;
    }
    const qint32 textEnd = m_catalog->mainSegment()->end();
    qint32 a = 0;
    {
        Catalog::LevelBatch levels(*m_catalog);
        Segment *s = m_catalog->mainSegment()->nextSegment(byBegin);
        for (;;) {
            if (s && a >= s->begin()) {
                a = std::max(a, s->end() + 1);
            } else {
                const qint32 b = s ? s->begin() - 1 : textEnd;
                if (b > a) {
                    QString error;
                    Segment *added = m_catalog->addSegment(a, b, node, &error);
                    if (!added) {
                        rest.refusal = error;
                        break;
                    }
                    if (!error.isEmpty())
                        rest.problems << error;
                    rest.segments.push_back(added);
                }
                a = s ? s->end() + 1 : 0;
            }
            if (!s)
                break;
            s = s->nextSegment(byBegin);
        }
    }
    if (!rest.segments.empty()) {
        Q_EMIT segmentsReset();
        noteEdit();
    }
    return rest;
}

Segment *CodingSession::jumpTarget(qint32 from, bool forward, const Node *node) const
{
    if (!m_catalog)
        return nullptr;
    auto matches = [&](const Segment *s) {
        if (forward ? !(from < s->begin()) : !(s->begin() < from))
            return false;
        return !node || (s->node() && s->node()->name() == node->name());
    };
    if (forward) {
        for (Segment *s = m_catalog->mainSegment()->nextSegment(byBegin); s;
             s = s->nextSegment(byBegin))
            if (matches(s))
                return s;
    } else {
        for (Segment *s = m_catalog->lastSegment(); s; s = s->previousSegment(byBegin))
            if (matches(s))
                return s;
    }
    return nullptr;
}

CodingSession::SaveResult CodingSession::save()
{
    SaveResult result;
    if (!m_catalog)
        return result;
    m_saver->settle();
    if (m_catalog->writeCatalog(&result.error) < 0)
        return result;
    result.stored = true;
    result.countError = m_counts->commit();
    return result;
}

QString CodingSession::giveUp()
{
    return m_counts ? m_counts->rollBack() : QString();
}

QString CodingSession::commitCounts()
{
    return m_counts ? m_counts->commit() : QString();
}
