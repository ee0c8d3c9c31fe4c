/*
 * Counts each active code below a chosen node in groups of text files, grouping the texts by their
 * value of one variable of the files node, and turns those counts into figures and a table.
 * codeFrequencies first refuses a root without codes and brings the files node's variable table in
 * line. It then pairs table rows with text file nodes by index to give each active text a group. A
 * second pass opens each active text's catalog once, lets it count every code and adds the counts
 * into a code-by-group cell array, which frequencyValue, frequencyText and frequencyTable only
 * read.
 */
#include "core/analysis/codefrequencies.h"

#include "core/analysis/analysisrun.h"
#include "core/analysis/coderelations.h"
#include "core/catalog/catalog.h"
#include "core/nodes/nodetree.h"
#include "core/project/projectsession.h"
#include "core/project/textfiles.h"
#include "core/retrieval/conditions.h"
#include "core/variables/variableschema.h"
#include "core/variables/variabletable.h"

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Integer, Numeric and Float columns sort their groups by numeric value; any other column type
// sorts them as text.
bool isNumberColumn(const DbfField &f)
{
    return f.type == DbfField::Type::Integer || f.type == DbfField::Type::Numeric ||
           f.type == DbfField::Type::Float;
}

// A value as the groups name it; empty for no value.
QString valueText(const QVariant &v, const DbfField &field)
{
    // A null cell gives the empty text, which later puts the text into the no-value group.
    if (v.isNull())
        return QString();
    // Integer values are formatted from the number itself; other values are trimmed, so " 7" and
    // "7" fall into one group.
    if (field.type == DbfField::Type::Integer)
        return QString::number(v.toLongLong());
    return v.toString().trimmed();
}

} // namespace

QString noValueText()
{
    return u"(no value)"_s;
}

QStringList fileVariables(AnalysisRun &run)
{
    // A files node without an open table yields an empty list rather than a failure.
    const VariableTable *table = variableTable(run.session.tree.filesNode());
    return table ? userVariableNames(table->dbf()) : QStringList();
}

CodeFrequencies codeFrequencies(AnalysisRun &run, const Node *root, const QString &variable)
{
    CodeFrequencies f;
    f.root = root;
    NodeTree &tree = run.session.tree;
    // The refusal is checked first, so a root without active codes returns before any table or
    // catalog is touched.
    if (const QString refusal = codesBelowRefusal(tree, root); !refusal.isEmpty()) {
        f.error = refusal;
        f.caption = u"Code frequencies"_s;
        return f;
    }
    Node *files = tree.filesNode();
    QString error;
    if (!prepareVariableTable(run.session, files, &error)) {
        // An empty error means the files node has no table at all, which gets its own message.
        f.error = error.isEmpty() ? u"The project has no variables of its text files"_s : error;
        f.caption = u"Code frequencies"_s;
        return f;
    }
    const DbfTable &table = variableTable(files)->dbf();
    const QList<DbfField> fields = table.fields();
    const int column = table.fieldIndex(variable);
    // Indexes below baseFieldCount, the program's own columns, are refused, so only a user
    // variable can group the texts.
    if (column < baseFieldCount) {
        const QStringList names = fileVariables(run);
        f.error = u"The text files have no variable \""_s + variable + u"\"; "_s +
                  (names.isEmpty() ? u"they have no variables yet"_s
                                   : u"their variables are "_s + names.join(u", "_s));
        f.caption = u"Code frequencies"_s;
        return f;
    }
    const DbfField &field = fields[column];
    f.variable = field.name;
    f.codes = codesBelow(tree, root);

    // Each counted text's group, by its row: rows and texts pair up in order.
    const QList<Node *> texts = textFileNodes(tree);
    // Indexed like texts; passive texts keep an empty entry but are skipped in the counting pass,
    // so they never join the no-value group.
    std::vector<QString> textGroup(size_t(texts.size()));
    std::vector<QString> values;
    bool noValue = false;
    for (qsizetype t = 0; t < texts.size(); ++t) {
        if (texts[t]->state() & nsPassive)
            continue;
        // A text beyond the table's last row has no value and falls into the no-value group.
        const QString v =
            t < table.rowCount() ? valueText(table.value(int(t), column), field) : QString();
        textGroup[size_t(t)] = v;
        // noValue is set only when an active text lacks a value, so the "(no value)" group appears
        // only then; values keeps each distinct text once.
        if (v.isEmpty())
            noValue = true;
        else if (std::find(values.begin(), values.end(), v) == values.end())
            values.push_back(v);
    }
    // Numeric order puts "2", "9", "10" in that order, where text order would give "10", "2", "9".
    if (isNumberColumn(field)) {
        std::sort(values.begin(), values.end(),
                  [](const QString &a, const QString &b) { return a.toDouble() < b.toDouble(); });
    } else {
        // As the conditions of "Selection" compare them.
        std::sort(values.begin(), values.end(),
                  [](const QString &a, const QString &b) { return compareOrdinal(a, b) < 0; });
    }
    std::map<QString, int> groupOf;
    for (const QString &v : values) {
        groupOf[v] = int(f.groups.size());
        f.groups << v;
    }
    // The empty key maps to a group appended after every real value, so "(no value)" always comes
    // last.
    if (noValue) {
        groupOf[QString()] = int(f.groups.size());
        f.groups << noValueText();
    }
    const size_t groupCount = size_t(f.groups.size());
    f.groupTexts.assign(groupCount, 0);
    // Cells are laid out code by code: with 3 groups, code 2 in group 1 is cell 2*3+1 = 7, as
    // CodeFrequencies::cell reads it.
    f.cells.assign(f.codes.size() * groupCount, FrequencyCell());

    for (qsizetype t = 0; t < texts.size(); ++t) {
        Node *file = texts[t];
        if (file->state() & nsPassive) {
            // Passive texts are counted as sorted out only in this pass, so each is counted once.
            ++f.textsSortedOut;
            continue;
        }
        const std::unique_ptr<Catalog> cat = run.openCatalog(file, &error);
        // The first unreadable catalog ends the run; the cells are cleared so no partial figures
        // remain.
        if (!cat) {
            f.error = error;
            f.caption = u"Error"_s;
            f.cells.clear();
            break;
        }
        // Every active text's value was entered into groupOf in the first pass, so this lookup
        // finds an existing group.
        const size_t g = size_t(groupOf[textGroup[size_t(t)]]);
        ++f.groupTexts[g];
        // The code table's counts: each code's own segments and their characters.
        cat->countByNode(f.codes);
        for (size_t c = 0; c < f.codes.size(); ++c) {
            const NodeData &d = f.codes[c]->data;
            FrequencyCell &cell = f.cells[c * groupCount + g];
            cell.segments += d.segCount;
            cell.characters += d.segLength;
            // A text adds 1 for a code when it holds at least one of the code's segments, however
            // many.
            cell.texts += d.segCount > 0 ? 1 : 0;
        }
    }
    // Clears the status text left by opening the catalogs.
    run.setStatus(QString());
    return f;
}

double frequencyValue(const CodeFrequencies &f, int code, int group, FrequencyMeasure measure,
                      bool percent)
{
    const auto figure = [&](const FrequencyCell &c) -> qint64 {
        switch (measure) {
        case FrequencyMeasure::Segments:
            return c.segments;
        case FrequencyMeasure::Characters:
            return c.characters;
        case FrequencyMeasure::Texts:
            // Texts leaves the switch and is answered by the return below it.
            break;
        }
        return c.texts;
    };
    const double value = double(figure(f.cell(code, group)));
    if (!percent)
        return value;
    qint64 whole = 0;
    // For Texts the base is the group's texts: 4 of 10 gives 40.0. For other measures it is the
    // sum over all codes of the group, so such a column adds up to 100.
    if (measure == FrequencyMeasure::Texts) {
        whole = f.groupTexts[size_t(group)];
    } else {
        for (int c = 0; c < int(f.codes.size()); ++c)
            whole += figure(f.cell(c, group));
    }
    // A base of 0 (an empty group) gives 0 instead of dividing by zero.
    return whole > 0 ? 100.0 * value / double(whole) : 0.0;
}

QString frequencyText(double value, bool percent)
{
    // Without percent the value is a whole count, so the cast loses nothing.
    return percent ? QString::number(value, 'f', 1) : QString::number(qint64(value));
}

QString frequencyMeasureName(FrequencyMeasure measure)
{
    switch (measure) {
    case FrequencyMeasure::Segments:
        return u"segments"_s;
    case FrequencyMeasure::Characters:
        return u"characters"_s;
    case FrequencyMeasure::Texts:
        break;
    }
    return u"texts"_s;
}

bool parseFrequencyMeasure(const QString &name, FrequencyMeasure *measure)
{
    for (FrequencyMeasure m :
         {FrequencyMeasure::Segments, FrequencyMeasure::Characters, FrequencyMeasure::Texts}) {
        // Names must match exactly in lower case; on no match measure is left as it was.
        if (name == frequencyMeasureName(m)) {
            *measure = m;
            return true;
        }
    }
    return false;
}

FigureTable frequencyTable(const CodeFrequencies &f, FrequencyMeasure measure, bool percent)
{
    FigureTable t;
    // Column g+1 of every row belongs to group g, since the header lists the groups in their
    // order.
    t.header << u"code"_s << f.groups;
    for (int c = 0; c < int(f.codes.size()); ++c) {
        QStringList row{nodePath(f.codes[size_t(c)])};
        for (int g = 0; g < int(f.groups.size()); ++g)
            row << frequencyText(frequencyValue(f, c, g, measure, percent), percent);
        t.rows << row;
    }
    return t;
}
