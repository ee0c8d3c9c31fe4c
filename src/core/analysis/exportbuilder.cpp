/*
 * Fills the ExportData of the SPSS and STATA exports for a values node. After the node's variable
 * table is prepared, its fields from index 3 on become the columns, exportedNodes picks the
 * counted nodes, and the table rows give the v3 labels. The files form reads one catalog per table
 * row and takes each node's segment figures. The values form reads each non-passive file's catalog
 * once, keeps overlapCounts per file, and then lays the records out per value, either summed over
 * the files or one record per file.
 */
#include "core/analysis/exportbuilder.h"

#include "core/analysis/analysisrun.h"
#include "core/analysis/overlapcount.h"
#include "core/catalog/catalog.h"
#include "core/nodes/nodetree.h"
#include "core/project/projectsession.h"
#include "core/project/textfiles.h"
#include "core/variables/variabletable.h"

using namespace Qt::StringLiterals;

namespace {

bool isPassive(const Node *n)
{
    return n->state() & nsPassive;
}

std::vector<Node *> exportedNodes(const NodeTree &tree, const Node *v0)
{
    std::vector<Node *> nodes;
    const Node *top = tree.topNode();
    // With v0 the top node itself is skipped, and a top without children leaves nothing to export.
    const Node *start = v0 ? (top->hasChildren() ? top->child(0) : nullptr) : top;
    const Node *files = tree.filesNode();
    for (const Node *n = start; n; n = nextInTreeOrder(n)) {
        // Leaves out the files node and v0, each with its direct children, and any node whose
        // nodeStatusDepth is above 0.
        if ((files && (n == files || n->parent() == files)) || nodeStatusDepth(n) > 0 ||
            (v0 && (n == v0 || n->parent() == v0)))
            continue;
        nodes.push_back(const_cast<Node *>(n));
    }
    return nodes;
}

// The row's values of the exported columns, strings and others apart.
void fillColumns(ExportRecord &rec, const ExportData &data, const DbfTable &table, int row)
{
    // A row past the table's end gives empty strings and zeros, so every record keeps the same
    // number of fields.
    for (const ExportColumn &c : data.stringColumns)
        rec.strings << (row < table.rowCount() ? table.value(row, c.index).toString() : QString());
    for (const ExportColumn &c : data.otherColumns)
        rec.numbers << (row < table.rowCount() ? table.value(row, c.index).toLongLong() : 0);
}

} // namespace

ExportBuild buildExportData(AnalysisRun &run, Node *selected, bool accumulated)
{
    ExportBuild b;
    ProjectSession &session = run.session;
    QString error;
    if (!prepareVariableTable(session, selected, &error)) {
        // A failure without an error text is reported as a refusal naming the node rather than as
        // an error.
        if (error.isEmpty())
            b.refusal = u"No analyse based on "_s + selected->name();
        b.error = error;
        return b;
    }
    NodeTree &tree = session.tree;
    const bool filesForm = selected == tree.filesNode();
    ExportData &d = b.data;
    d.form = filesForm ? ExportData::Form::Files : ExportData::Form::Values;
    const DbfTable &table = variableTable(selected)->dbf();
    const QList<DbfField> fields = table.fields();
    // Fields 0 to 2 are not exported. Field 3 is both a column and the value of each seqLabels
    // entry, whose text comes from field 2.
    for (int i = 3; i < fields.size(); ++i) {
        const ExportColumn c{i, fields[i].name, fields[i].type == DbfField::Type::String,
                             fields[i].size};
        (c.isString ? d.stringColumns : d.otherColumns) << c;
    }
    const std::vector<Node *> nodes = exportedNodes(tree, filesForm ? nullptr : selected);
    for (const Node *n : nodes)
        d.nodes << ExportNode{n->data.id, n->name()};
    for (int row = 0; row < table.rowCount(); ++row) {
        const QString name = table.value(row, 2).toString();
        d.seqLabels << ExportLabel{table.value(row, 3).toLongLong(),
                                   filesForm ? fileNameOf(name) : name};
    }
    const QList<Node *> files = textFileNodes(tree);

    if (filesForm) {
        // Table rows and text files pair up by position, and counting stops at the shorter of the
        // two lists.
        for (int row = 0; row < table.rowCount() && row < files.size(); ++row) {
            const std::unique_ptr<Catalog> cat = run.openCatalog(files[row], &error);
            if (!cat) {
                b.error = error;
                return b;
            }
            // countByNode leaves this file's figures in each node's data.segCount and segLength,
            // which are copied into the record right after, before the next file is counted.
            cat->countByNode(nodes);
            ExportRecord rec;
            fillColumns(rec, d, table, row);
            for (const Node *n : nodes)
                rec.pairs << std::pair<qint64, qint64>(n->data.segCount, n->data.segLength);
            d.records << rec;
        }
        run.setStatus(QString());
        return b;
    }

    // Values form: every counted file's catalog is read once for all values.
    const std::vector<Node *> values = valueNodes(selected);
    std::vector<const Node *> counted;
    std::vector<std::vector<std::vector<OverlapCount>>> counts; // [file][value][node]
    for (Node *f : files) {
        if (isPassive(f))
            continue;
        d.fileLabels << ExportLabel{f->data.id, fileNameOf(f->name())};
        const std::unique_ptr<Catalog> cat = run.openCatalog(f, &error);
        if (!cat) {
            b.error = error;
            return b;
        }
        // counted and counts stay parallel: counts[f] holds the [value][node] figures of
        // counted[f].
        counted.push_back(f);
        counts.push_back(overlapCounts(*cat, values, nodes));
    }
    // Runs once, and only when at least one file, value and node took part, with the last value
    // and the last node.
    if (!counted.empty() && !values.empty() && !nodes.empty())
        leaveOverlapChain(run, values.back(), nodes.back());
    for (size_t v = 0; v < values.size(); ++v) {
        const int row = int(v);
        if (accumulated) {
            ExportRecord rec;
            fillColumns(rec, d, table, row);
            // This is the last text file in tree order, passive or not, or 0 when there are none.
            rec.fileId = files.isEmpty() ? 0 : files.last()->data.id;
            for (size_t x = 0; x < nodes.size(); ++x) {
                std::pair<qint64, qint64> sum(0, 0);
                for (const auto &fc : counts) {
                    sum.first += fc[v][x].blocks;
                    sum.second += fc[v][x].length;
                }
                rec.pairs << sum;
            }
            d.records << rec;
            continue;
        }
        // One record per counted file for this value, so the records run value by value, with
        // files in tree order within each value.
        for (size_t f = 0; f < counted.size(); ++f) {
            ExportRecord rec;
            fillColumns(rec, d, table, row);
            rec.fileId = counted[f]->data.id;
            for (const OverlapCount &o : counts[f][v])
                rec.pairs << std::pair<qint64, qint64>(o.blocks, o.length);
            d.records << rec;
        }
    }
    run.setStatus(QString());
    return b;
}
