/*
 * Writes the plain-text analysis report for a node that owns a variable table: a heading with the
 * time, the table's variables, then counts from each active text's catalog. For the files node the
 * counts are each node's segments and characters per text. For another values node they are the
 * overlaps of each of its active values with the other nodes, with a sum per value, and the last
 * value and column are left as the overlap chain for a later retrieval. codeTableLines checks and
 * prepares the table and then picks one of the two counts; an unreadable catalog empties the
 * report and returns the error.
 */
#include "core/analysis/codetable.h"

#include "core/analysis/analysisrun.h"
#include "core/analysis/overlapcount.h"
#include "core/catalog/catalog.h"
#include "core/nodes/nodetree.h"
#include "core/platform/datetext.h"
#include "core/project/projectsession.h"
#include "core/project/textfiles.h"
#include "core/variables/variabletable.h"

using namespace Qt::StringLiterals;

namespace {

// printf's "%-W.Ws", "%W.Ws", "%Ws" and "%Wd".
QString leftCut(const QString &s, int w)
{
    // Truncation is on, so longer text is cut: "abcdefghijkl" at width 10 gives "abcdefghij".
    return s.leftJustified(w, u' ', true);
}
QString rightCut(const QString &s, int w)
{
    return s.rightJustified(w, u' ', true);
}
QString num(qint64 v, int w)
{
    // Numbers are padded but never cut, so a wider number widens its line.
    return QString::number(v).rightJustified(w);
}

bool isPassive(const Node *n)
{
    return n && (n->state() & nsPassive);
}

Node *nextSibling(const Node *n)
{
    const Node *p = n->parent();
    // Null for a last child or a node without a parent.
    return p && n->row() + 1 < p->childCount() ? p->child(n->row() + 1) : nullptr;
}

// The count columns: the nodes in tree order from start, leaving out the files node's branch
// and the values node v0 with its children, and ending before the Trash node.
std::vector<Node *> columnNodes(const NodeTree &tree, const Node *start, const Node *v0)
{
    std::vector<Node *> columns;
    const Node *files = tree.filesNode();
    // Pre-order from start to the end of the tree, stopping at the Trash, so the Trash and every
    // node after it are left out; only direct children of the files node and of v0 are skipped.
    for (const Node *n = start; n; n = nextInTreeOrder(n)) {
        if (n == tree.trashNode())
            break;
        if ((files && (n == files || n->parent() == files)) ||
            (v0 && (n == v0 || n->parent() == v0)))
            continue;
        columns.push_back(const_cast<Node *>(n));
    }
    return columns;
}

// The variable listing: one row per child with the columns from the fourth on, six a group.
void appendVariables(QStringList &lines, const AnalysisRun &run, const Node *selected,
                     const DbfTable &table)
{
    const QList<DbfField> fields = table.fields();
    const int columnCount = int(fields.size());
    // Columns 0 to 2 are the program's own; the user columns come in groups of six: 10 columns
    // give 7 user columns and 2 groups, 3 to 8 and 9. With none, one group with only headings
    // remains.
    const int n = columnCount - 3;
    const int groups = (n - 1) / 6 + 1;
    for (int g = 0; g < groups; ++g) {
        const int from = 3 + 6 * g;
        const int to = std::min(from + 6, columnCount);
        lines << u"Node                      Variables"_s;
        QString heading = u' ' + leftCut(columnCount > 2 ? fields[2].name : QString(), 20);
        for (int c = from; c < to; ++c)
            heading += u' ' + fields[c].name.rightJustified(10);
        lines << heading << QString();
        // The child walks alongside the rows, so row k is marked by the k-th child's state;
        // prepareVariableTable brought rows and children in line before.
        const Node *child = selected->hasChildren() ? selected->child(0) : nullptr;
        // The files node's rows name texts by their paths, shown by file name; the values of
        // any other node are names as they stand ("18/25").
        const bool paths = selected->data.id == filesNodeId;
        for (int row = 0; row < table.rowCount(); ++row) {
            const QString value = table.value(row, 2).toString();
            const QString name = paths ? fileNameOf(value) : value;
            // The "ø" mark flags a passive child.
            QString line = u' ' + leftCut((isPassive(child) ? u"\u00F8 "_s : u"  "_s) + name, 20);
            for (int c = from; c < to; ++c) {
                const QVariant v = table.value(row, c);
                line +=
                    u' ' + (fields[c].type == DbfField::Type::String ? rightCut(v.toString(), 10)
                                                                     : num(v.toLongLong(), 10));
            }
            lines << line;
            const Node *next = child ? nextSibling(child) : nullptr;
            // Listing stops at a child whose next sibling is the Trash, after a notice.
            if (next && next == run.session.tree.trashNode()) {
                run.tell(u"Trash"_s, u"Now"_s);
                break;
            }
            child = next;
        }
        lines << QString();
    }
}

// The segments and characters of every node per text file.
bool appendFileCounts(QStringList &lines, AnalysisRun &run, QString *error)
{
    NodeTree &tree = run.session.tree;
    // Starting at the top node includes the top node itself as a column.
    const std::vector<Node *> columns = columnNodes(tree, tree.topNode(), nullptr);
    lines << u" Node   Node"_s << u"   Id   Name"_s;
    for (const Node *x : columns)
        lines << u' ' + num(x->data.id, 4) + u"   "_s + nodePath(x);
    lines << QString();

    // Each file's catalog is read once; its counts serve every group.
    const VariableTable *filesTable = variableTable(tree.filesNode());
    struct FileRow
    {
        qint64 seq = 0;
        std::vector<std::pair<qint32, qint32>> counts;
    };
    std::vector<FileRow> rows;
    int row = 0;
    for (Node *f : textFileNodes(tree)) {
        // r counts passive texts too, so it stays the files table row of this text.
        const int r = row++;
        if (isPassive(f))
            continue;
        const std::unique_ptr<Catalog> cat = run.openCatalog(f, error);
        if (!cat)
            return false;
        cat->countByNode(columns);
        FileRow fr;
        if (filesTable && r < filesTable->rowCount())
            fr.seq = filesTable->dbf().value(r, 3).toLongLong();
        for (const Node *x : columns)
            fr.counts.emplace_back(x->data.segCount, x->data.segLength);
        rows.push_back(std::move(fr));
    }

    const int c = int(columns.size());
    // Six columns per block: 14 columns give blocks of 6, 6 and 2.
    const int groups = (c - 1) / 6 + 1;
    for (int g = 0; g < groups; ++g) {
        const int from = 6 * g;
        const int to = std::min(from + 6, c);
        QString heading = u" seq"_s;
        for (int k = from; k < to; ++k)
            heading += u"  "_s + num(columns[k]->data.id, 3) + u" N "_s +
                       num(columns[k]->data.id, 3) + u" L"_s;
        lines << u" File \\ Node ID's"_s << heading << QString();
        for (const FileRow &fr : rows) {
            QString line;
            // Room for the usual widths, so that the pieces do not reallocate the line.
            line.reserve(5 + 13 * (to - from));
            line += u' ' + num(fr.seq, 3) + u' ';
            for (int k = from; k < to; ++k)
                line +=
                    u' ' + num(fr.counts[k].first, 5) + u' ' + num(fr.counts[k].second, 5) + u' ';
            lines << line;
        }
        lines << QString() << QString();
    }
    return true;
}

// The overlap of every value with every other node per text file, with a sum per value.
bool appendOverlapCounts(QStringList &lines, AnalysisRun &run, Node *v0, QString *error)
{
    NodeTree &tree = run.session.tree;
    const Node *top = tree.topNode();
    // The columns start at the top's first child, so unlike the file counts the top node is not a
    // column.
    const std::vector<Node *> columns =
        top->hasChildren() ? columnNodes(tree, top->child(0), v0) : std::vector<Node *>();
    lines << u"Nodes"_s << u"    Node ID    Node text"_s;
    for (const Node *x : columns)
        lines << u"    "_s + num(x->data.id, 4) + u"       "_s + x->name();
    lines << QString();

    std::vector<Node *> values;
    // Passive values get no rows.
    for (Node *v : valueNodes(v0)) {
        if (!isPassive(v))
            values.push_back(v);
    }
    // counts[file][value][column], each file's catalog read once.
    struct FileCounts
    {
        QString name;
        std::vector<std::vector<OverlapCount>> counts;
    };
    std::vector<FileCounts> files;
    for (Node *f : textFileNodes(tree)) {
        if (isPassive(f))
            continue;
        const std::unique_ptr<Catalog> cat = run.openCatalog(f, error);
        if (!cat)
            return false;
        files.push_back({fileNameOf(f->name()), overlapCounts(*cat, values, columns)});
    }
    // The chain is left only when at least one file, value and column were counted.
    if (!files.empty() && !values.empty() && !columns.empty())
        leaveOverlapChain(run, values.back(), columns.back());

    const int c = int(columns.size());
    // Five columns per block here, each a pair of N and L.
    const int groups = (c - 1) / 5 + 1;
    for (int g = 0; g < groups; ++g) {
        const int from = 5 * g;
        const int to = std::min(from + 5, c);
        QString heading = u' ' + leftCut(v0->name(), 10) + u" file ID   "_s;
        for (int k = from; k < to; ++k)
            heading += u"  "_s + num(columns[k]->data.id, 3) + u" N "_s +
                       num(columns[k]->data.id, 3) + u" L"_s;
        lines << heading;
        for (size_t v = 0; v < values.size(); ++v) {
            // Sums for one value over all files, only for this block's columns.
            std::vector<OverlapCount> totals(size_t(std::max(0, to - from)));
            for (const FileCounts &fc : files) {
                QString line =
                    u' ' + leftCut(values[v]->name(), 10) + u' ' + leftCut(fc.name, 10) + u' ';
                for (int k = from; k < to; ++k) {
                    const OverlapCount &o = fc.counts[v][size_t(k)];
                    line += u' ' + num(o.blocks, 5) + u' ' + num(o.length, 5) + u' ';
                    totals[size_t(k - from)].blocks += o.blocks;
                    totals[size_t(k - from)].length += o.length;
                }
                lines << line;
            }
            QString sum = u' ' + leftCut(values[v]->name(), 10) + u"  file sum  "_s;
            for (const OverlapCount &t : totals)
                sum += u' ' + num(t.blocks, 5) + u' ' + num(t.length, 5) + u' ';
            lines << sum << QString();
        }
        lines << QString() << QString();
    }
    return true;
}

} // namespace

CodeTableResult codeTableLines(AnalysisRun &run, Node *selected, const QDateTime &when)
{
    CodeTableResult r;
    ProjectSession &session = run.session;
    // A node without a variable table is refused without an error box.
    if (!hasVariableTable(selected)) {
        r.refusal = u"No analyse based on "_s + selected->name();
        return r;
    }
    QString error;
    if (!prepareVariableTable(session, selected, &error)) {
        // An empty error means the table is absent, which is a refusal; any other error is shown.
        if (error.isEmpty()) {
            r.refusal = u"No analyse based on "_s + selected->name();
        } else {
            r.error = error;
            r.caption = u"Error"_s;
        }
        return r;
    }
    const Node *files = session.tree.filesNode();

    r.lines << u"Analysis of "_s + selected->name() + u" at "_s + stampText(when) + u'\n';
    appendVariables(r.lines, run, selected, variableTable(selected)->dbf());
    // The files node gets the file counts; any other values node gets the overlap counts with
    // itself as v0.
    const bool counted = selected == files ? appendFileCounts(r.lines, run, &error)
                                           : appendOverlapCounts(r.lines, run, selected, &error);
    run.setStatus(QString());
    if (!counted) {
        // A failed count drops the heading and the variable listing too, so only the error
        // remains.
        r.lines.clear();
        r.error = error;
        r.caption = u"Error"_s;
        return r;
    }
    r.lines << u"N : number of occurrences, L : number of characters"_s << QString() << QString();
    return r;
}
