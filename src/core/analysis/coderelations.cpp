/*
 * Computes the code relations matrix: for each ordered pair of active codes below a node, the
 * blocks and characters they share and the characters either covers, summed over the active text
 * files. codesBelow and codesBelowRefusal choose the codes. codeRelations reads each text's
 * catalog once, builds every code's block set and adds the pair counts from coincidenceCount into
 * a row-by-row cell array, showing progress and asking about cancellation after each text.
 * relationValue, relationText and relationTable turn the cells into figures and a table.
 */
#include "core/analysis/coderelations.h"

#include "core/analysis/analysisrun.h"
#include "core/analysis/overlapcount.h"
#include "core/catalog/catalog.h"
#include "core/nodes/nodetree.h"
#include "core/platform/progress.h"
#include "core/project/projectsession.h"
#include "core/project/textfiles.h"
#include "core/retrieval/textblockset.h"

using namespace Qt::StringLiterals;

std::vector<Node *> codesBelow(const NodeTree &tree, const Node *root)
{
    std::vector<Node *> codes;
    if (!root)
        return codes;
    const Node *files = tree.filesNode();
    root->forEach([&](const Node *n) {
        // The root is not a code of its own chart; the files node and every node below it are
        // skipped too.
        if (n == root || (files && (n == files || n->isBelow(files))))
            return;
        if (nodeStatusDepth(n) != 0) // passive, or in the Trash
            return;
        codes.push_back(const_cast<Node *>(n));
    });
    return codes;
}

QString codesBelowRefusal(const NodeTree &tree, const Node *root)
{
    if (!root)
        return u"Point at a node in the node tree"_s;
    const Node *files = tree.filesNode();
    if (files && root == files)
        return u"The node \""_s + root->name() +
               u"\" holds the text files, not codes: point at a node with codes below it"_s;
    // Any node below the files node is treated as a text file here.
    if (files && root->isBelow(files))
        return u"The node \""_s + root->name() +
               u"\" is a text file, which takes no codings: point at a node with codes below it"_s;
    // Runs the whole walk, so this refusal costs one pass over the branch.
    if (codesBelow(tree, root).empty())
        return u"The node \""_s + root->name() +
               u"\" has no codes below it that are active and out of the Trash"_s;
    return QString();
}

CodeRelations codeRelations(AnalysisRun &run, const Node *root, ProgressReporter *progress,
                            const std::function<bool()> &canceled)
{
    CodeRelations r;
    r.root = root;
    NodeTree &tree = run.session.tree;
    if (const QString refusal = codesBelowRefusal(tree, root); !refusal.isEmpty()) {
        r.error = refusal;
        r.caption = u"Code relations"_s;
        return r;
    }
    r.codes = codesBelow(tree, root);
    const size_t n = r.codes.size();
    // All n*n cells start at zero, so a pair never coded together stays at 0.
    r.cells.assign(n * n, RelationCell());

    const QList<Node *> texts = textFileNodes(tree);
    if (progress) {
        progress->setFilesMaximum(int(texts.size()));
        progress->setFilesPosition(0);
        progress->showProgress(u"Code relations"_s);
    }
    std::vector<TextBlockSet> sets;
    std::vector<qint64> lengths(n);
    std::vector<size_t> coded; // the codes with blocks in the text at hand
    for (qsizetype t = 0; t < texts.size(); ++t) {
        Node *f = texts[t];
        if (f->state() & nsPassive) {
            ++r.textsSortedOut;
        } else {
            QString error;
            const std::unique_ptr<Catalog> cat = run.openCatalog(f, &error);
            if (!cat) {
                r.error = error;
                r.caption = u"Error"_s;
                break;
            }
            ++r.textsCounted;
            // Cleared for each text so that sets[i] always belongs to r.codes[i].
            sets.clear();
            coded.clear();
            for (size_t i = 0; i < n; ++i) {
                sets.push_back(nodeBlocks(*cat, r.codes[i]));
                lengths[i] = totalLength(sets.back());
                if (!sets.back().isEmpty())
                    coded.push_back(i);
            }
            // The pairs of two coded codes are counted as the coincidence report counts them,
            // both ways round (overlap and plus are symmetric); a code not coded here adds
            // nothing to the overlap, and the union is the other code's blocks.
            for (size_t a = 0; a < coded.size(); ++a) {
                const size_t i = coded[a];
                // b starts at a, so each code is also paired with itself once, and each unordered
                // pair of coded codes is counted once.
                for (size_t b = a; b < coded.size(); ++b) {
                    const size_t j = coded[b];
                    const CoincidenceCount c = coincidenceCount(sets[i], sets[j]);
                    // Both (i,j) and (j,i) are filled; on the diagonal the break keeps the same
                    // cell from being added twice.
                    for (RelationCell *cell : {&r.cells[i * n + j], &r.cells[j * n + i]}) {
                        cell->blocks += c.overlapBlocks;
                        cell->overlap += c.overlap;
                        cell->either += c.either;
                        if (i == j)
                            break;
                    }
                }
                // For coded i and uncoded j the union is i's length: i covering 30 characters adds
                // 30 to plus in both cells and nothing to olap, lowering their coefficient.
                for (size_t j = 0; j < n; ++j) {
                    if (sets[j].isEmpty()) {
                        r.cells[i * n + j].either += lengths[i];
                        r.cells[j * n + i].either += lengths[i];
                    }
                }
            }
        }
        // The position also moves for passive texts, so the bar reaches the number of texts.
        if (progress) {
            progress->setFilesPosition(int(t + 1));
            progress->refresh();
        }
        // Cancellation is asked after each text, passive ones too, and stops the loop at once.
        if (canceled && canceled()) {
            r.canceled = true;
            break;
        }
    }
    // Progress is hidden on every way out of the loop, including an error break.
    if (progress)
        progress->hideProgress();
    run.setStatus(QString());
    // After an error or a cancellation the cells are cleared, so no partial matrix is shown.
    if (!r.ok())
        r.cells.clear();
    return r;
}

std::optional<double> relationValue(const RelationCell &cell, RelationMeasure measure)
{
    switch (measure) {
    case RelationMeasure::Segments:
        return double(cell.blocks);
    case RelationMeasure::Characters:
        return double(cell.overlap);
    case RelationMeasure::Coefficient:
        // Without any covered position, as for two codes never coded, there is no coefficient.
        if (cell.either <= 0)
            return std::nullopt;
        // For example olap 20 over plus 80 gives 0.25.
        return double(cell.overlap) / double(cell.either);
    }
    return std::nullopt;
}

QString relationText(const RelationCell &cell, RelationMeasure measure)
{
    switch (measure) {
    case RelationMeasure::Segments:
        return QString::number(cell.blocks);
    case RelationMeasure::Characters:
        return QString::number(cell.overlap);
    case RelationMeasure::Coefficient:
        break;
    }
    const std::optional<double> v = relationValue(cell, measure);
    // Four decimals: 0.25 shows as "0.2500"; a missing value shows as "n/a".
    return v ? QString::number(*v, 'f', 4) : u"n/a"_s;
}

QString relationMeasureName(RelationMeasure measure)
{
    switch (measure) {
    case RelationMeasure::Segments:
        return u"segments"_s;
    case RelationMeasure::Characters:
        return u"characters"_s;
    case RelationMeasure::Coefficient:
        break;
    }
    return u"cc"_s;
}

bool parseRelationMeasure(const QString &name, RelationMeasure *measure)
{
    for (RelationMeasure m :
         {RelationMeasure::Segments, RelationMeasure::Characters, RelationMeasure::Coefficient}) {
        if (name == relationMeasureName(m)) {
            *measure = m;
            return true;
        }
    }
    return false;
}

FigureTable relationTable(const CodeRelations &relations, RelationMeasure measure)
{
    FigureTable t;
    t.header << u"code"_s;
    for (const Node *c : relations.codes)
        t.header << nodePath(c);
    // The table is square: one row and one header column per code, in the same order.
    for (int i = 0; i < relations.size(); ++i) {
        QStringList row{nodePath(relations.codes[size_t(i)])};
        for (int j = 0; j < relations.size(); ++j)
            row << relationText(relations.cell(i, j), measure);
        t.rows << row;
    }
    return t;
}
