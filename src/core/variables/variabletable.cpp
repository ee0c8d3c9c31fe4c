/*
 * Manages the dBase variable tables of values nodes. VariableTable wraps a DbfTable with
 * per-column hidden and read-only settings and a cached lookup of rows by name; the free functions
 * create a table with five base columns and two index tags, open every values node's table when a
 * project is loaded, restore a table lost during an interrupted rebuild, and bring a table in line
 * with its node's children. Every change of layout or of the row set goes through the temporary
 * table, which is written whole, then renamed over the real file by replaceTable and reopened.
 * Opening clears the column settings, so each open is followed by applyColumnSettings.
 */
#include "core/variables/variabletable.h"
#include "core/project/projectpaths.h"

#include "core/nodes/nodetree.h"
#include "core/platform/atomicfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

namespace {

bool isValuesNode(const Node *n)
{
    return n->state() > 0 && (n->state() & nsValues);
}

bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// VariableTable

VariableTable::VariableTable(const QString &path) : m_path(path) {}

VariableTable::~VariableTable()
{
    // Closing on destruction lets dropping a node's table pointer close its files, as
    // removeValueTable relies on.
    close();
}

bool VariableTable::open()
{
    // The settings are cleared on each open; callers reapply them through applyColumnSettings.
    m_hidden.clear();
    m_readOnly.clear();
    m_error.clear();
    if (!m_table.open(m_path))
        return false;
    // A variable table always has its two index tags: one lost with its index file is made
    // anew at the next change of the table.
    if (!m_table.indexWarning().isEmpty())
        m_table.restoreIndexes(variableTableIndexes());
    return true;
}

void VariableTable::close()
{
    m_table.close();
}

QString VariableTable::errorString() const
{
    // m_error holds only the row error of addToNumCod and is cleared by the NumCod setters, so the
    // DbfTable's own message shows otherwise.
    return m_error.isEmpty() ? m_table.errorString() : m_error;
}

bool VariableTable::isHidden(int field) const
{
    return m_hidden.contains(field);
}

bool VariableTable::isReadOnly(int field) const
{
    return m_readOnly.contains(field);
}

void VariableTable::setColumnSetting(int field, bool hidden, bool readOnly)
{
    // Removing first keeps a field from being listed twice and lets false clear a setting made
    // earlier.
    m_hidden.removeAll(field);
    m_readOnly.removeAll(field);
    if (hidden)
        m_hidden.append(field);
    if (readOnly)
        m_readOnly.append(field);
}

const VariableTable::NameIndex &VariableTable::nameIndex() const
{
    // The cache is keyed by the change stamp of the Name column and rebuilt whenever it differs;
    // with no Name column both maps stay empty and every lookup gives -1.
    const int field = m_table.fieldIndex(kFieldName);
    const quint64 stamp = m_table.changeStamp(field);
    if (m_names.built && m_names.stamp == stamp)
        return m_names;
    m_names.exact.clear();
    m_names.folded.clear();
    if (field >= 0) {
        const int rows = m_table.rowCount();
        m_names.exact.reserve(rows);
        m_names.folded.reserve(rows);
        // Last row first, so that of rows with the same name the first is kept.
        for (int row = rows - 1; row >= 0; --row) {
            const QString name = m_table.value(row, field).toString();
            // Case folding makes "ANN" and "ann" share one key in the folded map, while the exact
            // map keeps them apart.
            m_names.folded.insert(name.toCaseFolded(), row);
            m_names.exact.insert(name, row);
        }
    }
    m_names.stamp = stamp;
    m_names.built = true;
    return m_names;
}

int VariableTable::findRowByName(const QString &name, Qt::CaseSensitivity cs) const
{
    const NameIndex &index = nameIndex();
    // Names equal without regard to case are those whose case-folded forms are equal.
    if (cs == Qt::CaseSensitive)
        return index.exact.value(name, -1);
    // A name that is not found gives -1 in both modes.
    return index.folded.value(name.toCaseFolded(), -1);
}

bool VariableTable::addToNumCod(int row, int delta)
{
    if (row < 0 || row >= rowCount()) {
        // The row number in the message counts from 1.
        m_error = u"Table "_s + QDir::toNativeSeparators(m_path) + u" has no row "_s +
                  QString::number(row + 1) + u'.';
        return false;
    }
    // The sum is taken in 64 bits and clamped, so adding 1 to INT_MAX stays INT_MAX instead of
    // wrapping; an empty cell counts as 0.
    const qint64 count = m_table.value(row, kFieldNumCod).toLongLong() + delta;
    return setNumCod(row, int(std::clamp<qint64>(count, INT_MIN, INT_MAX)));
}

bool VariableTable::setNumCod(int row, int count)
{
    // Clearing the error lets errorString report the DbfTable's message should this write fail.
    m_error.clear();
    return m_table.setValue(row, kFieldNumCod, count);
}

bool VariableTable::setNumCods(const QList<std::pair<int, int>> &counts)
{
    m_error.clear();
    QList<std::pair<int, QVariantMap>> changes;
    // All counts go to the table in one updateRows call rather than one write per row.
    changes.reserve(counts.size());
    for (const auto &[row, count] : counts)
        changes.append({row, QVariantMap{{kFieldNumCod, count}}});
    return m_table.updateRows(changes);
}

// ---------------------------------------------------------------------------------------------
// Files and columns

VariableTable *variableTable(const Node *node)
{
    // A null node gives null, as does a node without a table.
    return node ? static_cast<VariableTable *>(node->data.varTable.get()) : nullptr;
}

QString variableTablePath(const QString &projectFolder, qint32 nodeId)
{
    return ProjectPaths::tableFileIn(projectFolder, nodeId);
}

QString temporaryTablePath(const QString &projectFolder)
{
    return ProjectPaths::temporaryTableIn(projectFolder);
}

QList<DbfField> baseVariableFields()
{
    // The order matters: applyColumnSettings goes by position, hiding "z__ix" and "z__id" and
    // making the other three read-only.
    return {DbfField::integer(kFieldIx), DbfField::integer(kFieldId),
            DbfField::string(kFieldName, 255), DbfField::integer(kFieldSeqNum),
            DbfField::integer(kFieldNumCod)};
}

QList<DbfIndex> variableTableIndexes()
{
    return {DbfIndex{kIndexSort, kFieldIx}, DbfIndex{kIndexNodeId, kFieldId}};
}

void applyColumnSettings(VariableTable &table)
{
    const int n = table.dbf().fieldCount();
    // The f < n bound keeps a table with fewer columns than the base count from being given
    // settings for columns it lacks.
    for (int f = 0; f < n && f < baseFieldCount; ++f)
        table.setColumnSetting(f, f < 2, f >= 2);
}

// ---------------------------------------------------------------------------------------------
// Creating and opening

bool createVariableTable(const QString &path, QString *error)
{
    return DbfTable::create(path, baseVariableFields(), variableTableIndexes(), error);
}

bool createVariableTableFor(Node *owner, const QString &projectFolder, int firstIndex,
                            QString *error)
{
    const QString path = variableTablePath(projectFolder, owner->data.id);
    if (!createVariableTable(path, error))
        return false;
    auto table = std::make_unique<VariableTable>(path);
    QList<QVariantMap> rows;
    int k = 0;
    // For children A, B and C with firstIndex 1 the rows get "z__ix" 1, 2, 3, the children's ids,
    // their names, "SeqNum" 1, 2, 3 and "NumCod" 0.
    for (const auto &child : owner->children()) {
        rows.append(QVariantMap{{kFieldIx, firstIndex + k},
                                {kFieldId, child->data.id},
                                {kFieldName, child->name()},
                                {kFieldSeqNum, k + 1},
                                {kFieldNumCod, 0}});
        ++k;
    }
    if (!table->open() || !table->dbf().appendRows(rows)) {
        setError(error, table->errorString());
        table->close();
        // A table without its rows would pass for a whole one later.
        DbfTable::remove(path, nullptr);
        return false;
    }
    applyColumnSettings(*table);
    // The node gets the table only once its rows are written and its settings applied.
    owner->data.varTable = std::move(table);
    return true;
}

bool createFilesTable(Node *filesNode, const QString &projectFolder, QString *error)
{
    return createVariableTableFor(filesNode, projectFolder, 0, error);
}

bool openVariableTable(Node *node, const QString &projectFolder, QString *error)
{
    // The node's current table is replaced only when the new one opens.
    auto table = std::make_unique<VariableTable>(variableTablePath(projectFolder, node->data.id));
    if (!table->open())
        return setError(error, table->errorString());
    applyColumnSettings(*table);
    node->data.varTable = std::move(table);
    return true;
}

TableLoadResult openVariableTables(NodeTree &tree, const QString &projectFolder)
{
    TableLoadResult r;
    Node *top = tree.topNode();
    if (!top)
        return r;
    // Leftover temporaries are cleared and the interrupted rebuild recovered before any table is
    // opened, so a restored table is opened with the rest.
    removeLeftoverTemporaries(projectFolder);
    QString error;
    if (!recoverTemporaryTable(tree, projectFolder, &r.recovered, &error))
        r.errors.append(error);
    // A table that fails to open is recorded and the walk goes on with the other nodes; r.current
    // ends as the last node opened in walk order.
    top->forEach([&](Node *n) {
        if (n == top || !isValuesNode(n))
            return;
        QString why;
        if (!openVariableTable(n, projectFolder, &why)) {
            r.errors.append(why);
            return;
        }
        r.current = n;
        const DbfTable &dbf = variableTable(n)->dbf();
        if (!dbf.damage().isEmpty())
            r.warnings.append(dbf.damage() +
                              u" The file as it is now will be kept beside it as \""_s +
                              QFileInfo(dbf.path()).fileName() +
                              u".damaged-<date>\" before it is next written."_s);
        if (!dbf.indexWarning().isEmpty())
            r.warnings.append(dbf.indexWarning());
    });
    return r;
}

bool recoverTemporaryTable(NodeTree &tree, const QString &projectFolder, QString *recovered,
                           QString *error)
{
    const QString temp = temporaryTablePath(projectFolder);
    // With no temporary table or no tree there is nothing to restore.
    if (!DbfTable::exists(temp) || !tree.topNode())
        return true;
    QList<Node *> missing;
    tree.topNode()->forEach([&](Node *n) {
        if (n != tree.topNode() && isValuesNode(n) &&
            !DbfTable::exists(variableTablePath(projectFolder, n->data.id)))
            missing.append(n);
    });
    // Every table is there: the rebuild stopped before its rename, and the old table is whole.
    if (missing.isEmpty())
        return DbfTable::remove(temp, error);

    DbfTable t;
    if (!t.open(temp) || t.fieldIndex(kFieldId) < 0)
        return true; // not readable as a variable table: nothing to restore it to
    QSet<qint64> ids;
    // The temporary table's node identifiers tell which node it was built for.
    for (int row = 0; row < t.rowCount(); ++row)
        ids.insert(t.value(row, kFieldId).toLongLong());
    t.close();
    for (Node *n : std::as_const(missing)) {
        QSet<qint64> children;
        for (const auto &c : n->children())
            children.insert(c->data.id);
        // QSet::contains with a set is true when every id is present: ids {4, 7} match a node with
        // children {4, 7, 9} but not one with {4}.
        if (!children.contains(ids))
            continue;
        const QString target = variableTablePath(projectFolder, n->data.id);
        // The first matching node receives the table; a failed rename returns false with the
        // error.
        if (!DbfTable::rename(temp, target, error))
            return false;
        if (recovered)
            *recovered = u"The variable table "_s + QDir::toNativeSeparators(target) +
                         u" was missing. It has been restored from \"_$tbl.dbf\", which an "
                         u"interrupted operation had left in the project folder."_s;
        return true;
    }
    // When no missing node matches, the temporary table is left where it is.
    return true;
}

// ---------------------------------------------------------------------------------------------
// Bringing a table in line with the children

namespace {

// Finishes a rebuild whose new table is complete at temp: replaces the table by rename and
// reopens it. On failure the old table is opened again and the temporary one deleted.
bool replaceTable(VariableTable &table, const QString &temp, QString *error)
{
    // A table that was read with damage is kept as it was before the new one takes its name,
    // as before a write over it in place.
    if (!table.dbf().damage().isEmpty()) {
        QString why;
        // keepDamagedCopy gives an empty path on failure; then the new table is discarded and the
        // damaged one is left unreplaced.
        if (keepDamagedCopy(table.path(), &why).isEmpty()) {
            DbfTable::remove(temp, nullptr);
            return setError(error, why + u" The table was not written."_s);
        }
    }
    // The table is closed before its files are replaced by the rename.
    table.close();
    if (!DbfTable::rename(temp, table.path(), error)) {
        DbfTable::remove(temp, nullptr);
        // After a failed rename the old table is reopened, its result not checked, and given its
        // settings again.
        table.open();
        applyColumnSettings(table);
        return false;
    }
    // When the renamed table cannot be opened, the table object stays closed and the open error is
    // returned.
    if (!table.open())
        return setError(error, table.errorString());
    applyColumnSettings(table);
    return true;
}

} // namespace

// r.dropped reports that the node lost its table, r.rebuilt that the table was replaced,
// r.showable that there are children to show; r.error may hold non-fatal name problems even when
// rebuilt is set.
SyncResult syncVariableTable(NodeTree &tree, Node *node, const QString &projectFolder)
{
    SyncResult r;
    VariableTable *table = variableTable(node);
    if (!table)
        return r;
    if (!table->isOpen() && !table->open()) {
        r.error = table->errorString();
        return r;
    }
    DbfTable &dbf = table->dbf();
    const int rows = dbf.rowCount();
    const bool hasChildren = node->hasChildren();
    // An empty table of a childless node is already in line.
    if (rows == 0 && !hasChildren)
        return r;

    // The files node keeps its table even with no children.
    if (!hasChildren && node->data.id != filesNodeId) {
        // Every child is gone: the node is no longer a values node.
        const QString path = table->path();
        table->close();
        // When the files cannot be deleted, the table is reopened and the node stays a values
        // node.
        if (!DbfTable::remove(path, &r.error)) {
            table->open();
            applyColumnSettings(*table);
            return r;
        }
        node->data.varTable.reset();
        tree.setState(node, node->state() & ~nsValues);
        tree.setTreeModified(true);
        r.dropped = true;
        return r;
    }

    // Compare the rows with the children, by name and number.
    const int nameField = dbf.fieldIndex(kFieldName);
    int i = 0;
    int row = 0;
    bool differ = false;
    // Rows and children are compared in order: with rows A, B, C and children A, B, C the loop
    // ends with i equal to 3 and nothing differs; a fourth child D is compared with row C and
    // differs, and children A, B end with i 2, below the 3 rows, so both cases rebuild.
    for (const auto &child : node->children()) {
        if (differ)
            break;
        // A table without a Name column always differs and is rebuilt.
        if (row >= rows || nameField < 0 || dbf.value(row, nameField).toString() != child->name())
            differ = true;
        ++i;
        if (!differ && i < rows)
            ++row;
    }
    if (!differ && i == rows) {
        // A matching table still counts as showable only when the node has children.
        r.showable = hasChildren;
        return r;
    }

    // Rebuild through the temporary table.
    qint64 highest = 0;
    // Old rows with "SeqNum" 1, 2 and 5 give 5 here, so the next new child gets 6.
    for (int k = 0; k < rows; ++k)
        highest = std::max(highest, dbf.value(k, kFieldSeqNum).toLongLong());

    const QString temp = temporaryTablePath(projectFolder);
    QList<QVariantMap> fresh;
    for (const auto &child : node->children()) {
        fresh.append(QVariantMap{{kFieldIx, i}, {kFieldId, child->data.id}, {kFieldNumCod, 0}});
        ++i;
    }
    {
        DbfTable t;
        // The new table keeps the current table's columns, so user variables survive the rebuild.
        if (!DbfTable::create(temp, dbf.fields(), variableTableIndexes(), &r.error))
            return r;
        // The new rows take every value of the child's old row, found by its identifier; rows
        // of nodes that are no longer children are left behind.
        if (!t.open(temp) || !t.appendRows(fresh) ||
            !t.copyRowsFrom(dbf, DbfTable::CopyMode::Update, kFieldId)) {
            // On failure the temporary table is closed and deleted, and the current table has not
            // been touched.
            r.error = t.errorString();
            t.close();
            DbfTable::remove(temp, nullptr);
            return r;
        }
    }
    // rebuilt is set only once the new table has taken the old one's name.
    if (!replaceTable(*table, temp, &r.error))
        return r;
    r.rebuilt = true;

    // New rows get sequence numbers above the highest; renamed nodes their new names.
    QStringList problems;
    DbfTable &rebuilt = table->dbf();
    for (int k = 0; k < rebuilt.rowCount(); ++k) {
        QVariantMap update;
        const QVariant seq = rebuilt.value(k, kFieldSeqNum);
        // A null or 0 "SeqNum" marks a row that was not copied from an old one.
        if (seq.isNull() || seq.toLongLong() == 0)
            update.insert(kFieldSeqNum, ++highest);
        const Node *n = tree.findNodeById(rebuilt.value(k, kFieldId).toInt());
        if (n && rebuilt.value(k, kFieldName).toString() != n->name()) {
            QString why;
            // A name the column cannot hold is reported and left unstored, and the other rows are
            // still updated.
            if (rebuilt.checkValue(kFieldName, n->name(), &why))
                update.insert(kFieldName, n->name());
            else
                problems.append(u"The name of node "_s + QString::number(n->data.id) +
                                u" cannot be stored in "_s +
                                QDir::toNativeSeparators(table->path()) + u": "_s + why);
        }
        // A failed write stops here with rebuilt still true, since the new table is already in
        // place.
        if (!update.isEmpty() && !rebuilt.updateRow(k, update)) {
            r.error = rebuilt.errorString();
            return r;
        }
    }
    // Joined with newlines, empty when every name was stored.
    r.error = problems.join(u'\n');
    r.showable = hasChildren;
    return r;
}

bool rebuildVariableTable(VariableTable &table, const QList<DbfField> &fields,
                          const QString &projectFolder, QString *error)
{
    if (!table.isOpen() && !table.open())
        return setError(error, table.errorString());
    const QString temp = temporaryTablePath(projectFolder);
    // The temporary table gets the new column list and the standard index tags; the real table is
    // untouched until replaceTable.
    if (!DbfTable::create(temp, fields, variableTableIndexes(), error))
        return false;
    {
        DbfTable t;
        // The old table's rows are appended to the new layout; on failure the temporary table is
        // deleted and the old one stays open as it was.
        if (!t.open(temp) || !t.copyRowsFrom(table.dbf(), DbfTable::CopyMode::Append)) {
            setError(error, t.errorString());
            t.close();
            DbfTable::remove(temp, nullptr);
            return false;
        }
    }
    return replaceTable(table, temp, error);
}
