#include "core/prestructured/prestructuredcoding.h"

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

} // namespace

PrestructuredCoding::Plan PrestructuredCoding::makeNodes(NodeTree &tree, const QString &catalogText)
{
    Plan plan;
    Result &r = plan.result;
    Node *top = tree.topNode();
    if (!top)
        return plan;
    QSet<QString> listed;

    const PrestructuredParser parser(catalogText);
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
    if (catalog.unleveledCount() > 0)
        r.problems << Catalog::levelsExhaustedText();
    catalog.setPrestructuredCount(qint16(std::min(r.foundCount, maxStoredCount)));
}

PrestructuredCoding::Result PrestructuredCoding::code(NodeTree &tree, Catalog &catalog,
                                                      const QString &catalogText)
{
    Plan plan = makeNodes(tree, catalogText);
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
    if (!LoadedText::catalogTextOf(path, &text, &error)) {
        run.outcome = Outcome::NotLoaded;
        run.message = path + u" kan ikke åbnes"_s + u"\n\n"_s + error;
        run.caption = Catalog::errorCaption();
        return run;
    }

    Catalog::OpenResult opened = Catalog::openCatalog(context, fileNode, qint32(text.size()), true);
    run.warnings = opened.warnings;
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
    Plan plan = makeNodes(tree, text);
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
    if (catalog.writeCatalog(&error) < 0) {
        run.outcome = Outcome::CatalogFailed;
        run.message = error;
        run.caption = Catalog::writeFailedCaption();
        return run;
    }
    run.outcome = Outcome::Coded;
    return run;
}
