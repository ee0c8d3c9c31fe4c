#include "core/prestructured/prestructuredcoding.h"

#include "core/catalog/codingcounter.h"
#include "core/nodes/nodetree.h"
#include "core/text/loadedtext.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

QString PrestructuredCoding::subjectName()
{
    return u"#Subject"_s;
}

QString PrestructuredCoding::alreadyCodedText()
{
    return u"File already coded using pre-structured coding"_s;
}

QString PrestructuredCoding::windowCaption()
{
    return u"Pre structured coding"_s;
}

QString PrestructuredCoding::listHeading()
{
    return u"Codes found"_s;
}

QString PrestructuredCoding::foundText(int count)
{
    return u" Number of segments found : "_s + QString::number(count);
}

namespace {

bool identifierLeft(const NodeTree &tree)
{
    return tree.nextNodeId() < std::numeric_limits<qint32>::max();
}

// Gathers the counts that every added segment adds in the variable tables and puts each into
// its table once at the end: a table row is written (and synced) per update, and a pass makes
// hundreds of segments. What is set passes through at once.
class CountBatch final : public CodingCounter
{
public:
    explicit CountBatch(CodingCounter *target) : m_target(target) {}

    QString setCount(Node *tableNode, const QString &rowName, int count) override
    {
        return m_target ? m_target->setCount(tableNode, rowName, count) : QString();
    }

    QString addToCount(Node *tableNode, const QString &rowName, Qt::CaseSensitivity cs,
                       int delta) override
    {
        for (Pending &p : m_pending) {
            if (p.tableNode == tableNode && p.rowName == rowName && p.cs == cs) {
                p.delta += delta;
                return {};
            }
        }
        m_pending.push_back({tableNode, rowName, cs, delta});
        return {};
    }

    // Puts the gathered counts into their tables; what could not be kept, one line each.
    QStringList flush()
    {
        QStringList errors;
        for (const Pending &p : m_pending) {
            if (!m_target || p.delta == 0)
                continue;
            const QString e = m_target->addToCount(p.tableNode, p.rowName, p.cs, p.delta);
            if (!e.isEmpty())
                errors << e;
        }
        m_pending.clear();
        return errors;
    }

private:
    struct Pending
    {
        Node *tableNode;
        QString rowName;
        Qt::CaseSensitivity cs;
        int delta;
    };
    CodingCounter *m_target;
    std::vector<Pending> m_pending;
};

} // namespace

PrestructuredCoding::Plan PrestructuredCoding::makeNodes(NodeTree &tree, const QString &catalogText,
                                                         bool richText)
{
    Plan plan;
    Result &r = plan.result;
    Node *top = tree.topNode();
    if (!top)
        return plan;
    QSet<QString> listed;

    const PrestructuredParser parser(catalogText, richText);
    PrestructuredSegment segment;
    bool found = false;
    for (qint32 p = 0; p >= 0;) {
        p = parser.parseOne(p, &segment, &found);
        if (!found)
            continue;

        // The subject node is made when the first code needs it, just before the Trash.
        if (!r.subjectNode) {
            r.subjectNode = findChildByName(top, subjectName());
            if (!r.subjectNode) {
                if (!identifierLeft(tree)) {
                    r.problems << u"No node identifier is left for the node %1."_s.arg(
                        subjectName());
                    break;
                }
                const Node *trash = tree.trashNode();
                const int row = trash && trash->parent() == top ? trash->row() : -1;
                r.subjectNode =
                    tree.insertNode(top, row,
                                    std::make_unique<Node>(subjectName(), nsSubject,
                                                           tree.takeNextNodeId(), 0, codeColor));
                r.subjectCreated = true;
                ++r.nodesCreated;
            }
        }

        Node *node = findChildByName(r.subjectNode, segment.code);
        if (!node) {
            if (!identifierLeft(tree)) {
                r.problems << u"No node identifier is left for the code %1."_s.arg(segment.code);
                break;
            }
            node = tree.appendChild(r.subjectNode, segment.code, 0, tree.takeNextNodeId(), 0,
                                    codeColor);
            ++r.nodesCreated;
            listed.insert(segment.code);
            r.codeLines << u"* "_s + segment.code;
        } else if (!listed.contains(segment.code)) {
            listed.insert(segment.code);
            r.codeLines << u" "_s + segment.code;
        }
        plan.stretches.push_back(segment);
        plan.nodes.push_back(node);
    }
    return plan;
}

void PrestructuredCoding::addSegments(Plan &plan, Catalog &catalog)
{
    Result &r = plan.result;
    {
        Catalog::LevelBatch batch(catalog);
        for (size_t i = 0; i < plan.stretches.size(); ++i) {
            const PrestructuredSegment &s = plan.stretches[i];
            QString error;
            if (!catalog.addSegment(s.begin, s.end, plan.nodes[i], &error)) {
                // Nothing after this can be coded either (no number left, say).
                r.problems << error;
                break;
            }
            if (!error.isEmpty() && !r.problems.contains(error))
                r.problems << error;
            ++r.foundCount;
        }
    }
    if (catalog.unleveledCount() > 0)
        r.problems << Catalog::levelsExhaustedText();
    catalog.setPrestructuredCount(qint16(std::min(r.foundCount, maxStoredCount)));
}

PrestructuredCoding::Result PrestructuredCoding::code(NodeTree &tree, Catalog &catalog,
                                                      const QString &catalogText, bool richText)
{
    Plan plan = makeNodes(tree, catalogText, richText);
    addSegments(plan, catalog);
    return plan.result;
}

PrestructuredCoding::Run PrestructuredCoding::run(const CatalogContext &context, Node *fileNode,
                                                  const std::function<bool()> &writeNodeFile)
{
    Run run;
    const QString path = fileNode->name();
    QString text;
    QString error;
    QString warning;
    bool richText = false;
    if (!LoadedText::catalogTextOf(path, &text, &error, &warning, &richText)) {
        run.outcome = Outcome::NotLoaded;
        run.message = path + u" kan ikke åbnes"_s + u"\n\n"_s + error;
        run.caption = Catalog::errorCaption();
        return run;
    }

    CountBatch counts(context.counter);
    CatalogContext batched = context;
    batched.counter = &counts;
    Catalog::OpenResult opened = Catalog::openCatalog(batched, fileNode, qint32(text.size()), true);
    if (!warning.isEmpty())
        run.warnings << warning;
    run.warnings << opened.warnings;
    if (!opened.catalog) {
        run.outcome = Outcome::NoCatalog;
        run.message = opened.message;
        run.caption = opened.caption;
        return run;
    }
    if (!opened.message.isEmpty()) {
        // Memory ran out while the catalog was read: coding on top of a part of it would lose
        // the rest when it is written.
        run.outcome = Outcome::NoCatalog;
        run.message = opened.message;
        run.caption = opened.caption;
        return run;
    }
    Catalog &catalog = *opened.catalog;
    if (catalog.prestructuredCount() > 0) {
        run.outcome = Outcome::AlreadyCoded;
        run.message = alreadyCodedText();
        return run;
    }

    NodeTree &tree = *context.tree;
    Plan plan = makeNodes(tree, text, richText);
    run.result = plan.result;
    if (plan.result.nodesCreated > 0) {
        // The new nodes reach the node file before any segment refers to them.
        tree.setTreeModified(true);
        if (!writeNodeFile || !writeNodeFile()) {
            run.outcome = Outcome::NodeFileFailed;
            run.message = u"%1 was not coded: its new nodes could not be written to the node "
                          u"file."_s.arg(QDir::toNativeSeparators(path));
            run.caption = Catalog::errorCaption();
            return run;
        }
    }
    addSegments(plan, catalog);
    run.result = plan.result;
    // The counts go into the tables only once the codings they count are stored.
    if (catalog.writeCatalog(&error) < 0) {
        run.outcome = Outcome::CatalogFailed;
        run.message = error;
        run.caption = Catalog::writeFailedCaption();
        return run;
    }
    run.result.problems << counts.flush();
    run.outcome = Outcome::Coded;
    return run;
}
