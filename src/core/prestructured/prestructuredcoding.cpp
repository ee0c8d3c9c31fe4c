/*
 * Performs prestructured coding in two stages. makeNodes parses the text with PrestructuredParser,
 * finds or creates the subject node and one child per code, and records each stretch with its node
 * in a Plan. addSegments then makes a catalog segment from every stretch inside one level batch,
 * either directly or through a CodingSession. code runs both stages on a bare tree and catalog.
 * run drives the whole pass: it loads the text, opens the session, refuses an already coded text,
 * writes the node file before any segment refers to new nodes, then codes the catalog and saves
 * it. Counts and problems collect in the plan's Result.
 */
#include "core/prestructured/prestructuredcoding.h"

#include "core/catalog/codingsession.h"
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
    // Once nextNodeId reaches the largest qint32, no further identifier can be taken. Each
    // takeNextNodeId below is guarded by this check so identifiers never wrap.
    return tree.nextNodeId() < std::numeric_limits<qint32>::max();
}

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
    // parseOne returns -1 when no line is left, which ends the loop. A line that codes nothing
    // leaves found false, and the loop moves on to the returned position.
    for (qint32 p = 0; p >= 0;) {
        p = parser.parseOne(p, &segment, &found);
        if (!found)
            continue;

        // The subject node is made when the first code needs it, just before the Trash.
        if (!r.subjectNode) {
            // An existing child with the subject name is reused, so a second text's codes join the
            // same subject node.
            r.subjectNode = findChildByName(top, subjectName());
            if (!r.subjectNode) {
                if (!identifierLeft(tree)) {
                    r.problems << u"No node identifier is left for the node %1."_s.arg(
                        subjectName());
                    break;
                }
                const Node *trash = tree.trashNode();
                // Using the Trash's row places the new node just before it. When the Trash is not
                // a direct child of the top node, -1 is passed.
                const int row = trash && trash->parent() == top ? trash->row() : -1;
                r.subjectNode =
                    tree.insertNode(top, row,
                                    std::make_unique<Node>(subjectName(), nsSubject,
                                                           tree.takeNextNodeId(), 0, codeColor));
                r.subjectCreated = true;
                ++r.nodesCreated;
            }
        }

        // Codes are looked up by name under the subject node only, so a code met again reuses its
        // node.
        Node *node = findChildByName(r.subjectNode, segment.code);
        if (!node) {
            if (!identifierLeft(tree)) {
                r.problems << u"No node identifier is left for the code %1."_s.arg(segment.code);
                break;
            }
            node = tree.appendChild(r.subjectNode, segment.code, 0, tree.takeNextNodeId(), 0,
                                    codeColor);
            ++r.nodesCreated;
            // listed keeps each code to one line in codeLines, in the order first met. For codes
            // A, B, A, where only B already existed, the lines are "* A" and " B".
            listed.insert(segment.code);
            r.codeLines << u"* "_s + segment.code;
        } else if (!listed.contains(segment.code)) {
            listed.insert(segment.code);
            r.codeLines << u" "_s + segment.code;
        }
        // Stretch and node are pushed together, so index i in both vectors refers to the same
        // segment.
        plan.stretches.push_back(segment);
        plan.nodes.push_back(node);
    }
    return plan;
}

namespace {

// Codes the plan's stretches one by one through add(begin, end, node, &error), which gives
// false when a stretch is refused (nothing after it can be coded either: no number left, say).
template <typename Add>
void addStretches(PrestructuredCoding::Plan &plan, Catalog &catalog, Add add)
{
    PrestructuredCoding::Result &r = plan.result;
    {
        Catalog::LevelBatch batch(catalog);
        for (size_t i = 0; i < plan.stretches.size(); ++i) {
            const PrestructuredSegment &s = plan.stretches[i];
            QStringList problems;
            // A refused stretch adds all its problems and stops the loop, so later stretches stay
            // uncoded. After an accepted one, each problem is added only if not listed yet, so a
            // repeated warning appears once.
            if (!add(s.begin, s.end, plan.nodes[i], &problems)) {
                r.problems << problems;
                break;
            }
            for (const QString &p : std::as_const(problems))
                if (!r.problems.contains(p))
                    r.problems << p;
            ++r.foundCount;
        }
    }
    // The inner scope has ended the LevelBatch before unleveledCount is read here.
    if (catalog.unleveledCount() > 0)
        r.problems << Catalog::levelsExhaustedText();
    // The count is clamped to what 16 bits hold. For example, 40000 segments store 32767, which is
    // still positive and refuses a second run.
    catalog.setPrestructuredCount(
        qint16(std::min(r.foundCount, PrestructuredCoding::maxStoredCount)));
}

} // namespace

void PrestructuredCoding::addSegments(Plan &plan, Catalog &catalog)
{
    addStretches(plan, catalog, [&](qint32 begin, qint32 end, Node *node, QStringList *problems) {
        QString error;
        // A non-null result means the segment was added. Its error text is kept even when the
        // segment was added.
        const bool added = catalog.addSegment(begin, end, node, &error) != nullptr;
        if (!error.isEmpty())
            *problems << error;
        return added;
    });
}

void PrestructuredCoding::addSegments(Plan &plan, CodingSession &session)
{
    addStretches(plan, *session.catalog(),
                 [&](qint32 begin, qint32 end, Node *node, QStringList *problems) {
                     const CodingSession::Edit e = session.code(begin, end, node);
                     *problems << (e.done ? e.problems : QStringList{e.refusal});
                     return e.done;
                 });
}

PrestructuredCoding::Result PrestructuredCoding::code(NodeTree &tree, Catalog &catalog,
                                                      const QString &catalogText, bool richText)
{
    // Unlike run, there is no already-coded check and no file is written.
    Plan plan = makeNodes(tree, catalogText, richText);
    addSegments(plan, catalog);
    return plan.result;
}

PrestructuredCoding::Run PrestructuredCoding::run(CodingSession &session, Node *fileNode,
                                                  const std::function<bool()> &writeNodeFile,
                                                  ProgressReporter *progress)
{
    Run run;
    const QString path = fileNode->name();
    QString text;
    QString error;
    QString warning;
    bool richText = false;
    // The text comes as the catalog counts it, with whether it was Rich Text; the parser needs
    // that flag for the last paragraph.
    if (!LoadedText::catalogTextOf(path, &text, &error, &warning, &richText)) {
        run.outcome = Outcome::NotLoaded;
        run.message = path + u" kan ikke åbnes"_s + u"\n\n"_s + error;
        run.caption = Catalog::errorCaption();
        return run;
    }

    const CodingSession::OpenResult opened =
        session.open(fileNode, qint32(text.size()), CodingSession::Saving::OnSave, progress);
    if (!warning.isEmpty())
        run.warnings << warning;
    run.warnings << opened.warnings;
    if (!opened.ok) {
        run.outcome = Outcome::NoCatalog;
        run.message = opened.message;
        run.caption = opened.caption;
        return run;
    }
    // The text's count, refreshed from the catalog as read, stands whatever follows; the
    // counts of the segments made go into the tables only once the catalog is stored.
    session.commitCounts();
    if (!opened.message.isEmpty()) {
        // Memory ran out while the catalog was read: coding on top of a part of it would lose
        // the rest when it is written.
        run.outcome = Outcome::NoCatalog;
        run.message = opened.message;
        run.caption = opened.caption;
        return run;
    }
    Catalog &catalog = *session.catalog();
    // The check comes before makeNodes, so a refused text leaves the tree unchanged.
    if (catalog.prestructuredCount() > 0) {
        run.outcome = Outcome::AlreadyCoded;
        run.message = alreadyCodedText();
        return run;
    }

    NodeTree &tree = session.tree();
    Plan plan = makeNodes(tree, text, richText);
    run.result = plan.result;
    if (plan.result.nodesCreated > 0) {
        // The new nodes reach the node file before any segment refers to them.
        tree.setTreeModified(true);
        // A missing callback counts as a failure. The catalog is not touched here, but the tree
        // keeps its new nodes, marked modified.
        if (!writeNodeFile || !writeNodeFile()) {
            run.outcome = Outcome::NodeFileFailed;
            run.message = u"%1 was not coded: its new nodes could not be written to the node "
                          u"file."_s.arg(QDir::toNativeSeparators(path));
            run.caption = Catalog::errorCaption();
            return run;
        }
    }
    addSegments(plan, session);
    // Taken again because addSegments filled foundCount and problems.
    run.result = plan.result;
    const CodingSession::SaveResult saved = session.save();
    if (!saved.stored) {
        session.giveUp();
        run.outcome = Outcome::CatalogFailed;
        run.message = saved.error;
        run.caption = Catalog::writeFailedCaption();
        return run;
    }
    // Count errors from the save become one problem per line. The outcome is still Coded because
    // the catalog itself was stored.
    run.result.problems << saved.countError.split(u'\n', Qt::SkipEmptyParts);
    run.outcome = Outcome::Coded;
    return run;
}
