/*
 * Maps the variables, cases and sets of an exchange project onto variable tables: the files table
 * for texts, and for codes the table of a code's parent. TableImporter::run indexes variables by
 * GUID, then classifyCases ties each case to its texts or its one code, gatherValues collects each
 * row's values, and planVariables, planCaseColumn and planSets build one TablePlan per table
 * owner. applyPlans then makes the tables, adds the columns, writes the values, records GUIDs in
 * the ids and turns descriptions into memo entries. What finds no place goes to notCarried, and
 * renamings go to notes. The files plan is made first and stays first in m_plans, where the
 * planning steps find it.
 */
#include "core/exchange/importtables.h"

#include "core/exchange/asciinames.h"
#include "core/exchange/exchangeids.h"
#include "core/nodes/nodetree.h"
#include "core/project/textfiles.h"
#include "core/variables/valuetables.h"
#include "core/variables/variableschema.h"
#include "core/variables/variabletable.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

namespace exchange {

namespace {

using Ids = ExchangeIds;

// A name another program gave, made a column name: its letters in ASCII, then letters, digits
// and "_", a letter first, at most 10 characters, unique without regard to case and none of
// the program's own.
QString columnName(const QString &name, const QStringList &taken)
{
    // Example: "Age group" gives "Age_group" and "2nd wave" gives "V2nd_wave", cut to
    // DbfField::maxNameLength. Characters that are neither ASCII letters, digits, "_", blanks nor
    // "-" after transliteration are dropped.
    QString s;
    for (QChar c : asciiTransliteration(name)) {
        if (c.isSpace() || c == u'-')
            s += u'_';
        else if ((c.unicode() < 128 && c.isLetterOrNumber()) || c == u'_')
            s += c;
    }
    // An empty result or one not starting with a letter gets a "V" in front, so "" becomes "V".
    if (s.isEmpty() || !s[0].isLetter())
        s.prepend(u'V');
    s = s.left(DbfField::maxNameLength);
    auto used = [&](const QString &n) {
        return isBaseFieldName(n) || taken.contains(n, Qt::CaseInsensitive);
    };
    const QString base = s;
    // The number replaces the end of the base, so the name stays within the limit. Example: with
    // "Age" taken, the next tries are "Age2", "Age3" and so on. It is checked ignoring case
    // against the base fields and the list given, which is the plan's own columns.
    for (int k = 2; used(s); ++k) {
        const QString suffix = QString::number(k);
        s = base.left(DbfField::maxNameLength - int(suffix.size())) + suffix;
    }
    return s;
}

QString quotedList(const QStringList &names)
{
    QStringList quoted;
    for (const QString &n : names)
        quoted << u'"' + n + u'"';
    return quoted.join(u", "_s);
}

// One column an import adds to a table: its values by the row's node.
struct Column
{
    QString name;
    // Either "0" for a numeric column or the text width as a decimal string.
    QString size; // as addVariables takes it: "0" numeric
    Ids::Kind kind = Ids::Kind::Variable;
    QString guid;
    QString givenName; // the name the exchange file gave it
    QString description;
    bool caseVariable = false;
    QString typeNote;
    // Keyed by the row's node: a text in the files table, or a child code in a code's table.
    QHash<Node *, QString> values;
};

struct TablePlan
{
    // The node whose variable table receives these columns.
    Node *owner = nullptr;
    QList<Column> columns;
    QHash<QString, int> byVariable; // variable GUID -> index into columns
    // Case descriptions that go into the memo of the owner, after the column entries.
    QList<MemoEntry> caseEntries;
};

class TableImporter
{
public:
    // Keeps references to the input, which must outlive the importer.
    explicit TableImporter(TableImport &in) : m_in(in), m_model(*in.model) {}

    bool run()
    {
        // The files plan goes in first, which lets m_plans.first() stand for the files table
        // everywhere below.
        m_plans.append(TablePlan{m_in.tree->filesNode(), {}, {}, {}});
        for (const Variable &v : m_model.variables) {
            // The first variable with a given GUID wins. planVariables skips later duplicates by
            // comparing pointers.
            if (!v.guid.isEmpty() && !m_variables.contains(v.guid))
                m_variables.insert(v.guid, &v);
        }
        classifyCases();
        gatherValues();
        planVariables();
        planCaseColumn();
        planSets();
        return applyPlans();
    }

private:
    struct CaseInfo
    {
        const Case *c = nullptr;
        QList<Node *> texts;
        // Set only when the case has no texts; the case's values then go to this code's row.
        Node *code = nullptr; // the one code whose row the case is, when it has no texts
        // The case's single code, set only when that code's parent can hold rows.
        Node *codeRef = nullptr;
    };

    // A node whose table can hold rows of its sub nodes: a code below the top.
    bool canOwnRows(const Node *p) const
    {
        // Rules out the top node, the files node, text files, anything in the trash and the root.
        return p && p != m_in.tree->topNode() && p->data.id != filesNodeId && !isTextFileNode(p) &&
               !isInTrash(p) && p->parent();
    }

    // A returned reference holds only until another plan is appended.
    TablePlan &planFor(Node *owner)
    {
        for (TablePlan &p : m_plans) {
            if (p.owner == owner)
                return p;
        }
        m_plans.append(TablePlan{owner, {}, {}, {}});
        return m_plans.last();
    }

    // An unnamed case is shown by its GUID.
    QString caseLabel(const Case &c) const { return c.name.isEmpty() ? c.guid : c.name; }

    QString codeNames(const QStringList &guids) const
    {
        QStringList names;
        for (const QString &g : guids) {
            const Node *n = m_in.codes.value(g);
            names << (n ? n->name() : g);
        }
        return quotedList(names);
    }

    void classifyCases()
    {
        for (const Case &c : m_model.cases) {
            CaseInfo info;
            info.c = &c;
            int missing = 0;
            // A text named twice counts once; sources that were not carried over are counted as
            // missing.
            for (const QString &s : c.sources) {
                if (Node *t = m_in.texts.value(s); t && !info.texts.contains(t))
                    info.texts << t;
                else if (!t)
                    ++missing;
            }
            if (missing > 0)
                m_in.notCarried << u"%1 sources of the case \"%2\": they are not among the "
                                   u"texts carried over"_s.arg(missing)
                                       .arg(caseLabel(c));
            // Only a case naming exactly one code can become a code's row.
            if (c.codes.size() == 1) {
                Node *code = m_in.codes.value(c.codes.first());
                if (code && canOwnRows(code->parent()))
                    info.codeRef = code;
            }
            if (!c.codes.isEmpty() && !info.codeRef)
                m_in.notCarried << u"The case \"%1\" refers to the codes %2: a project keeps a "
                                   u"case of codes as the row of one code in the table of the "
                                   u"code above it"_s.arg(caseLabel(c), codeNames(c.codes));
            if (!c.selections.isEmpty())
                m_in.notCarried << u"%1 selections of the case \"%2\" (a project keeps cases of "
                                   u"texts and of codes)"_s.arg(c.selections.size())
                                       .arg(caseLabel(c));
            // A case with texts keeps its values on the texts even when it also has a code.
            if (info.texts.isEmpty() && info.codeRef)
                info.code = info.codeRef;
            // The GUID is kept under the code even when the case has texts. The name is stored
            // only when it differs from the code's name.
            if (info.codeRef && isValidGuid(c.guid))
                m_in.ids->set(Ids::Kind::Case, u"code:"_s + Ids::nodeKey(info.codeRef->data.id),
                              c.guid, c.name == info.codeRef->name() ? QString() : c.name);
            if (info.code && c.name != info.code->name() && !c.name.isEmpty())
                m_in.notes << u"The case \"%1\" is the row of the code \"%2\" in the table of "
                              u"\"%3\"."_s.arg(c.name, info.code->name(),
                                               info.code->parent()->name());
            if (info.texts.isEmpty() && !info.code && !c.values.isEmpty())
                m_in.notCarried << u"The %1 variable values of the case \"%2\": it has no text "
                                   u"or code of the project"_s.arg(c.values.size())
                                       .arg(caseLabel(c));
            if (info.texts.isEmpty() && !info.code && !c.description.isEmpty())
                m_in.notCarried << u"The description of the case \"%1\": it has no text or code "
                                   u"of the project"_s.arg(caseLabel(c));
            // The description goes to the memo of the table that holds the code's row, which is
            // the code's parent.
            if (info.code && !c.description.isEmpty())
                planFor(info.code->parent())
                    .caseEntries.append(
                        MemoEntry{MemoEntry::Kind::Case, info.code->name(), c.description});
            m_cases << info;
        }
    }

    struct Value
    {
        const VarValue *value = nullptr;
        bool ofCase = false;
    };

    // The values each text and each case's code get: a text's own, then those of its cases
    // (the first value of a variable counts; another one is said).
    void gatherValues()
    {
        // Per row, the first value of a variable wins. A later, different value (compared trimmed)
        // is reported; an equal one is dropped silently. Example: a text with Age "30" whose case
        // gives "31" keeps "30".
        auto add = [&](Node *row, const VarValue &v, bool ofCase, const QString &owner) {
            auto &values = m_values[row];
            for (const Value &have : std::as_const(values)) {
                if (have.value->variable == v.variable) {
                    if (have.value->value.trimmed() != v.value.trimmed())
                        m_in.notCarried << u"The value \"%1\" of %2 for the variable \"%3\": "
                                           u"it already has the value \"%4\""_s.arg(
                                               v.value.trimmed(), owner, variableLabel(v.variable),
                                               have.value->value.trimmed());
                    return;
                }
            }
            values.append(Value{&v, ofCase});
        };
        // Texts come before cases, so a text's own value goes ahead of its cases' values.
        // m_seenTexts gives a node reached from two sources the values of the first only.
        for (const TextSource &t : m_model.texts) {
            Node *node = m_in.texts.value(t.guid);
            if (!node || m_seenTexts.contains(node))
                continue;
            m_seenTexts.insert(node);
            for (const VarValue &v : t.values)
                add(node, v, false, u"the text \"%1\""_s.arg(t.name));
        }
        for (const CaseInfo &info : std::as_const(m_cases)) {
            for (const VarValue &v : info.c->values) {
                if (info.code) {
                    add(info.code, v, true, u"the case \"%1\""_s.arg(caseLabel(*info.c)));
                    continue;
                }
                // A case's values are copied to every text of the case.
                for (Node *t : info.texts)
                    add(t, v, true, u"the case \"%1\""_s.arg(caseLabel(*info.c)));
            }
        }
    }

    QString variableLabel(const QString &guid) const
    {
        const Variable *v = m_variables.value(guid);
        return v ? v->name : guid;
    }

    QStringList columnNames(const TablePlan &plan) const
    {
        QStringList names;
        for (const Column &c : plan.columns)
            names << c.name;
        return names;
    }

    Column &addColumn(TablePlan &plan, const QString &given, const QString &size, Ids::Kind kind)
    {
        Column c;
        c.name = columnName(given, columnNames(plan));
        c.size = size;
        c.kind = kind;
        c.givenName = given;
        plan.columns.append(c);
        return plan.columns.last();
    }

    // Each variable becomes a column of every table one of its values goes to: the files
    // table for values of texts (and for a variable no one has a value of), the table above a
    // case's code for that case's values.
    void planVariables()
    {
        QHash<QString, QList<Node *>> owners; // variable GUID -> tables, files first
        for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) {
            Node *owner = isTextFileNode(it.key()) ? m_in.tree->filesNode() : it.key()->parent();
            for (const Value &v : it.value()) {
                // Values of a variable GUID the model does not define are reported and skipped.
                if (!m_variables.contains(v.value->variable)) {
                    m_in.notCarried << u"A value of %1 for the variable %2: there is no "
                                       u"variable with that identifier"_s.arg(rowLabel(it.key()),
                                                                              v.value->variable);
                    continue;
                }
                QList<Node *> &list = owners[v.value->variable];
                if (!list.contains(owner))
                    list << owner;
            }
        }
        for (const Variable &v : m_model.variables) {
            // Skips variables without a GUID and the duplicates that lost in run().
            if (v.guid.isEmpty() || m_variables.value(v.guid) != &v)
                continue;
            QList<Node *> tables = owners.value(v.guid);
            // A variable with no values still gets a files column, so it is carried over.
            if (tables.isEmpty())
                tables << m_in.tree->filesNode();
            // Stable sort that moves the files table to the front; the other tables keep their
            // order.
            std::stable_sort(tables.begin(), tables.end(), [](const Node *a, const Node *b) {
                return a->data.id == filesNodeId && b->data.id != filesNodeId;
            });
            for (Node *owner : tables) {
                TablePlan &plan = planFor(owner);
                // The width is the longest trimmed value among this table's rows, at least 1,
                // capped at maxStringSize. Example: values "a" and "abcd" give "4".
                int longest = 1;
                for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) {
                    for (const Value &val : it.value()) {
                        if (val.value->variable == v.guid && rowOwner(it.key()) == owner)
                            longest = std::max(longest, int(val.value->value.trimmed().size()));
                    }
                }
                // Only "Integer" becomes numeric. Any other type but "Text" is stored as text and
                // noted.
                const bool integer = v.type == u"Integer"_s;
                Column &c = addColumn(
                    plan, v.name,
                    integer ? u"0"_s : QString::number(std::min(longest, DbfField::maxStringSize)),
                    Ids::Kind::Variable);
                c.guid = v.guid;
                c.description = v.description;
                if (!integer && v.type != u"Text"_s)
                    c.typeNote = u"The variable \"%1\" (%2) is kept as text."_s.arg(v.name, v.type);
                for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) {
                    if (rowOwner(it.key()) != owner)
                        continue;
                    for (const Value &val : it.value()) {
                        if (val.value->variable != v.guid)
                            continue;
                        c.values.insert(it.key(), val.value->value.trimmed());
                        // Marks a files column that got a value from a case, so the ids record
                        // that its values belong to cases.
                        c.caseVariable =
                            c.caseVariable || (val.ofCase && owner->data.id == filesNodeId);
                    }
                }
                // The index of the column just added.
                plan.byVariable.insert(v.guid, int(plan.columns.size()) - 1);
            }
        }
    }

    Node *rowOwner(Node *row) const
    {
        return isTextFileNode(row) ? m_in.tree->filesNode() : row->parent();
    }

    QString rowLabel(const Node *row) const
    {
        return isTextFileNode(row) ? u"the text \"%1\""_s.arg(QFileInfo(row->name()).fileName())
                                   : u"the code \"%1\""_s.arg(row->name());
    }

    // The files table's column "Case" names each text's cases.
    void planCaseColumn()
    {
        // For each text, the labels of every case it belongs to.
        QHash<Node *, QStringList> names;
        QList<const CaseInfo *> withTexts;
        for (const CaseInfo &info : std::as_const(m_cases)) {
            if (info.texts.isEmpty())
                continue;
            withTexts << &info;
            for (Node *t : info.texts)
                names[t] << caseLabel(*info.c);
        }
        if (withTexts.isEmpty())
            return;
        // The case column exists only in the files table.
        TablePlan &files = m_plans.first();
        int longest = 1;
        // The width comes from the longest joined list. Example: a text in "Ann" and "Bob" holds
        // "Ann; Bob", 8 characters.
        for (const QStringList &n : std::as_const(names))
            longest = std::max(longest, int(n.join(u"; "_s).size()));
        Column &c =
            addColumn(files, u"Case"_s, QString::number(std::min(longest, DbfField::maxStringSize)),
                      Ids::Kind::CaseColumn);
        // A case column keeps no given name, so listLost shows its column name instead.
        c.givenName.clear();
        for (auto it = names.constBegin(); it != names.constEnd(); ++it)
            c.values.insert(it.key(), it.value().join(u"; "_s));
        for (const CaseInfo *info : std::as_const(withTexts)) {
            const QString name = caseLabel(*info->c);
            // Stored under the case's label, so renameCase can move it when the column holds the
            // name in ASCII.
            if (isValidGuid(info->c->guid))
                m_in.ids->set(Ids::Kind::Case, u"name:"_s + name, info->c->guid);
            if (!info->c->description.isEmpty())
                files.caseEntries.append(
                    MemoEntry{MemoEntry::Kind::Case, name, info->c->description});
        }
    }

    QString setLabel(const Set &s) const { return s.name.isEmpty() ? s.guid : s.name; }

    void planSets()
    {
        for (const Set &s : m_model.sets) {
            QList<Node *> texts;
            QList<Node *> codes;
            int missing = 0;
            for (const QString &g : s.sources) {
                if (Node *t = m_in.texts.value(g); t && !texts.contains(t))
                    texts << t;
                else if (!t)
                    ++missing;
            }
            for (const QString &g : s.codes) {
                if (Node *c = m_in.codes.value(g); c && !codes.contains(c))
                    codes << c;
                else if (!c)
                    ++missing;
            }
            if (missing > 0)
                m_in.notCarried << u"%1 members of the set \"%2\": they are not among the texts "
                                   u"and codes carried over"_s.arg(missing)
                                       .arg(setLabel(s));
            if (!s.notes.isEmpty())
                m_in.notCarried << u"The %1 notes in the set \"%2\" (a project keeps sets of "
                                   u"texts and codes)"_s.arg(s.notes.size())
                                       .arg(setLabel(s));
            // Passive sets are recognised by name, ignoring case. They become no column: their
            // members are made passive in the tree at once, before any table changes.
            const bool passiveTexts = s.name.compare(kPassiveTextsSet, Qt::CaseInsensitive) == 0;
            if (passiveTexts || s.name.compare(kPassiveCodesSet, Qt::CaseInsensitive) == 0) {
                for (Node *n : texts + codes)
                    m_in.tree->setState(n, n->state() | nsPassive);
                // The set's name is stored only when it differs from the standard spelling.
                if (isValidGuid(s.guid))
                    m_in.ids->set(Ids::Kind::Set,
                                  passiveTexts ? u"passive-texts"_s : u"passive-codes"_s, s.guid,
                                  s.name == (passiveTexts ? kPassiveTextsSet : kPassiveCodesSet)
                                      ? QString()
                                      : s.name);
                if (!s.description.isEmpty())
                    m_in.notCarried << u"The description of the set \"%1\" (its members are "
                                       u"made passive)"_s.arg(s.name);
                continue;
            }
            // A set gets a files column when it has texts here, or when the exchange file gave it
            // no members other than sources, so an empty set still carries over. A set whose only
            // members are missing codes gets none.
            if (!texts.isEmpty() || (codes.isEmpty() && s.codes.isEmpty() && s.notes.isEmpty())) {
                TablePlan &files = m_plans.first();
                Column &c = addColumn(files, s.name, u"0"_s, Ids::Kind::Set);
                c.guid = s.guid;
                c.description = s.description;
                // Every text of the project gets a row value: 1 if it is in the set, 0 if not.
                for (Node *t : textFileNodes(*m_in.tree))
                    c.values.insert(t, texts.contains(t) ? u"1"_s : u"0"_s);
            }
            if (codes.isEmpty())
                continue;
            // A set of codes is a column in the table of their common parent, 1 or 0 for each
            // child.
            Node *parent = codes.first()->parent();
            const bool oneParent = std::all_of(
                codes.begin(), codes.end(), [&](const Node *c) { return c->parent() == parent; });
            // Refused when the codes have different parents, or when their parent cannot hold
            // rows, as for top codes.
            if (!oneParent || !canOwnRows(parent)) {
                QStringList names;
                for (const Node *c : codes)
                    names << c->name();
                m_in.notCarried << u"The set \"%1\" of the codes %2: %3"_s.arg(
                    setLabel(s), quotedList(names),
                    oneParent ? u"a project marks a set of codes in the table of the code "
                                u"above them, and these are top codes"_s
                              : u"a project marks a set of codes in the table of the code "
                                u"above them, and these lie below different codes"_s);
                continue;
            }
            TablePlan &plan = planFor(parent);
            Column &c = addColumn(plan, s.name, u"0"_s, Ids::Kind::Set);
            c.guid = s.guid;
            c.description = s.description;
            for (const auto &child : parent->children())
                c.values.insert(child.get(), codes.contains(child.get()) ? u"1"_s : u"0"_s);
        }
    }

    QString rowName(const Node *row) const { return row->name(); }

    // The variable table of owner, made when it has none.
    VariableTable *tableOf(Node *owner, QString *why)
    {
        // An existing table is reused; otherwise one is made for the owner.
        if (VariableTable *t = variableTable(owner))
            return t;
        if (!createValueTable(*m_in.tree, owner, m_in.projectFolder, why))
            return nullptr;
        return variableTable(owner);
    }

    bool applyPlans()
    {
        for (TablePlan &plan : m_plans) {
            // A plan with only case entries needs no table, but its entries still reach the memo
            // below.
            if (plan.columns.isEmpty() && plan.caseEntries.isEmpty())
                continue;
            QString why;
            VariableTable *table = plan.columns.isEmpty() ? nullptr : tableOf(plan.owner, &why);
            const bool files = plan.owner->data.id == filesNodeId;
            // A failure on the files table stops the whole import with in.error. A failure on a
            // code's table lists its columns as lost, and the other plans go on.
            if (!plan.columns.isEmpty() && !table) {
                if (files) {
                    m_in.error = why.isEmpty() ? u"The new project has no files table."_s : why;
                    return false;
                }
                listLost(plan, why);
                continue;
            }
            if (table && !addColumns(plan, *table, &why)) {
                if (files) {
                    m_in.error = why;
                    return false;
                }
                listLost(plan, why);
                continue;
            }
            // Appends to the memo entries already gathered for this owner's node identifier.
            QList<MemoEntry> &entries = m_in.entries[plan.owner->data.id];
            for (const Column &c : std::as_const(plan.columns)) {
                if (!c.typeNote.isEmpty())
                    m_in.notes << c.typeNote;
                if (c.kind != Ids::Kind::CaseColumn && c.name != c.givenName)
                    m_in.notes << u"The %1 \"%2\" is the column %3%4."_s.arg(
                        c.kind == Ids::Kind::Set ? u"set"_s : u"variable"_s, c.givenName, c.name,
                        files ? QString() : u" of the table of \"%1\""_s.arg(plan.owner->name()));
                const QString key = Ids::tableKey(plan.owner->data.id, c.name);
                // A case column is marked without a GUID; other columns are stored only with a
                // valid GUID. The given name is stored only when the column's name differs from
                // it.
                if (c.kind == Ids::Kind::CaseColumn)
                    m_in.ids->set(Ids::Kind::CaseColumn, key, {});
                else if (isValidGuid(c.guid))
                    m_in.ids->set(c.kind, key, c.guid,
                                  c.givenName == c.name ? QString() : c.givenName);
                if (c.caseVariable)
                    m_in.ids->set(Ids::Kind::CaseVariable, key, {});
                if (!c.description.isEmpty())
                    entries.append(MemoEntry{c.kind == Ids::Kind::Set ? MemoEntry::Kind::Set
                                                                      : MemoEntry::Kind::Variable,
                                             c.name, c.description});
            }
            // Case entries follow the column entries. renameCase runs inside addColumns before
            // this line, so renamed cases arrive here already renamed.
            entries += plan.caseEntries;
        }
        return true;
    }

    void listLost(const TablePlan &plan, const QString &why)
    {
        QStringList names;
        for (const Column &c : plan.columns)
            names << (c.givenName.isEmpty() ? c.name : c.givenName);
        m_in.notCarried << u"The variables and sets %1 of the codes below \"%2\": %3"_s.arg(
            quotedList(names), plan.owner->name(), why);
    }

    bool addColumns(TablePlan &plan, VariableTable &table, QString *why)
    {
        QStringList names;
        QStringList sizes;
        for (const Column &c : std::as_const(plan.columns)) {
            names << c.name;
            sizes << c.size;
        }
        const QStringList existing = userVariableNames(table.dbf());
        // Checked before anything is added, so a table either gets all of the plan's columns or
        // none.
        if (existing.size() + names.size() > maxVariableTableFields - baseFieldCount) {
            *why = u"%1 variables are more than a table can hold"_s.arg(names.size());
            return false;
        }
        if (!addVariables(table, names, sizes, m_in.projectFolder, why))
            return false;
        QHash<int, QVariantMap> rows;
        for (const Column &c : std::as_const(plan.columns)) {
            for (auto it = c.values.constBegin(); it != c.values.constEnd(); ++it) {
                // Rows are found by the node's name; a row the table lacks is skipped silently.
                const int row = table.findRowByName(rowName(it.key()));
                if (row < 0)
                    continue;
                QVariant value;
                if (!valueFor(c, it.key(), it.value(), &value))
                    continue;
                QString refused;
                // A refused case-column value is tried again in ASCII. When that passes, each name
                // in the "; " list is moved to its ASCII form in the ids and memo entries.
                if (!table.dbf().checkValue(c.name, value, &refused)) {
                    if (c.kind == Ids::Kind::CaseColumn &&
                        table.dbf().checkValue(c.name, asciiTransliteration(it.value()),
                                               &refused)) {
                        value = asciiTransliteration(it.value());
                        m_in.notes << u"The case \"%1\" is named \"%2\" in the column %3."_s.arg(
                            it.value(), value.toString(), c.name);
                        for (const QString &name : it.value().split(u"; "_s))
                            renameCase(name, asciiTransliteration(name));
                    } else {
                        m_in.notCarried << u"The value \"%1\" of \"%2\" for %3: %4"_s.arg(
                            it.value(), c.name, rowLabel(it.key()), refused);
                        continue;
                    }
                }
                rows[row].insert(c.name, value);
            }
        }
        // The row changes are sorted by row number and applied in one updateRows call.
        QList<std::pair<int, QVariantMap>> changes;
        for (auto it = rows.constBegin(); it != rows.constEnd(); ++it)
            changes.append({it.key(), it.value()});
        std::sort(changes.begin(), changes.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        if (!changes.isEmpty() && !table.dbf().updateRows(changes)) {
            *why = table.dbf().errorString();
            return false;
        }
        return true;
    }

    // A case whose name the column holds in other letters keeps its name for the export.
    void renameCase(const QString &name, const QString &stored)
    {
        // Only cases stored under a "name:" key can move, and an unchanged name needs nothing.
        const Ids::Entry *e = m_in.ids->find(Ids::Kind::Case, u"name:"_s + name);
        if (!e || name == stored)
            return;
        const QString guid = e->guid;
        m_in.ids->remove(Ids::Kind::Case, u"name:"_s + name);
        // The entry now keyed by the stored name keeps the original name as its name.
        m_in.ids->set(Ids::Kind::Case, u"name:"_s + stored, guid, name);
        // Only the files plan holds case entries named by label, so only it is searched.
        for (MemoEntry &entry : m_plans.first().caseEntries) {
            if (entry.kind == MemoEntry::Kind::Case && entry.name == name)
                entry.name = stored;
        }
    }

    bool valueFor(const Column &c, const Node *row, const QString &text, QVariant *value)
    {
        // A text column takes at most maxStringSize characters; anything cut off is reported.
        if (c.size != u"0"_s) {
            *value = text.left(DbfField::maxStringSize);
            if (text.size() > DbfField::maxStringSize)
                m_in.notCarried << u"The end of the value of \"%1\" for %2 beyond %3 "
                                   u"characters"_s.arg(c.name, rowLabel(row))
                                       .arg(DbfField::maxStringSize);
            return true;
        }
        bool ok = false;
        // A numeric column takes only a whole number within int. Example: "12" gives 12, while
        // "3.5" or "" is reported and left out.
        const qint64 n = text.toLongLong(&ok);
        if (!ok || n < INT_MIN || n > INT_MAX) {
            m_in.notCarried << u"The value \"%1\" of \"%2\" for %3: it is no whole number a "
                               u"column can hold"_s.arg(text, c.name, rowLabel(row));
            return false;
        }
        *value = int(n);
        return true;
    }

    TableImport &m_in;
    const Project &m_model;
    QList<TablePlan> m_plans;
    QList<CaseInfo> m_cases;
    QHash<QString, const Variable *> m_variables;
    // Each row's gathered values, in the order gatherValues added them.
    QHash<Node *, QList<Value>> m_values;
    QSet<Node *> m_seenTexts;
};

} // namespace

// Returns false only when the files table cannot take its columns; in.error then says why.
bool importTables(TableImport &in)
{
    TableImporter importer(in);
    return importer.run();
}

} // namespace exchange
