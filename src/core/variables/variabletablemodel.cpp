/*
 * Presents an open VariableTable as a flat grid for Qt views. readColumns maps each visible column
 * to its table field, and data, headerData, flags and setData translate between column and field
 * through that map. Values are read straight from the table's dbf, and edits are checked and
 * stored through checkVariableValue and setVariableValue. The column map is rebuilt only in the
 * constructor and in reload, so reload must follow any change to the table's fields or rows.
 */
#include "core/variables/variabletablemodel.h"

#include "core/variables/valuetables.h"
#include "core/variables/variabletable.h"

using namespace Qt::StringLiterals;

VariableTableModel::VariableTableModel(VariableTable &table, QObject *parent)
    : QAbstractTableModel(parent), m_table(table)
{
    readColumns();
}

VariableTableModel::~VariableTableModel() = default;

void VariableTableModel::readColumns()
{
    // Clearing first means a closed table leaves zero columns rather than a stale map.
    m_fields.clear();
    if (!m_table.isOpen())
        return;
    // Hidden fields get no column, so column and field numbers differ: with the first two fields
    // hidden, column 0 shows field 2.
    for (int f = 0; f < m_table.dbf().fieldCount(); ++f) {
        if (!m_table.isHidden(f))
            m_fields.append(f);
    }
}

void VariableTableModel::reload()
{
    // The reset brackets both the refresh and the new column map, because both the row count and
    // the columns may change; views drop every index they hold.
    beginResetModel();
    if (m_table.isOpen())
        m_table.dbf().refresh();
    readColumns();
    endResetModel();
}

int VariableTableModel::fieldOfColumn(int column) const
{
    // Any column outside the map gives -1, which the callers below treat as no field.
    return column >= 0 && column < m_fields.size() ? m_fields[column] : -1;
}

int VariableTableModel::columnOfField(const QString &name) const
{
    if (!m_table.isOpen())
        return -1;
    // A hidden field is not in m_fields, so indexOf gives -1 for it.
    return int(m_fields.indexOf(m_table.dbf().fieldIndex(name)));
}

bool VariableTableModel::check(int column, const QString &text, QString *why) const
{
    return checkVariableValue(m_table, fieldOfColumn(column), text, why);
}

bool VariableTableModel::isIntegerColumn(int column) const
{
    const int f = fieldOfColumn(column);
    // f is tested first because -1 would be out of range for fields().at.
    return f >= 0 && m_table.dbf().fields().at(f).type == DbfField::Type::Integer;
}

int VariableTableModel::rowCount(const QModelIndex &parent) const
{
    // The model is flat: a child index or a closed table has no rows.
    return parent.isValid() || !m_table.isOpen() ? 0 : m_table.rowCount();
}

int VariableTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant VariableTableModel::data(const QModelIndex &index, int role) const
{
    const int f = fieldOfColumn(index.column());
    // rowCount is 0 for a closed table, so no value is read from it.
    if (!index.isValid() || f < 0 || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const QVariant v = m_table.dbf().value(index.row(), f);
        // An invalid value shows as empty text rather than an invalid variant.
        return v.isValid() ? v.toString() : QString();
    }
    case Qt::TextAlignmentRole: {
        const DbfField::Type t = m_table.dbf().fields().at(f).type;
        // Number fields are right-aligned and all others left-aligned.
        const bool number = t == DbfField::Type::Integer || t == DbfField::Type::Numeric ||
                            t == DbfField::Type::Float;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
        return {};
    }
}

QVariant VariableTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const int f = fieldOfColumn(section);
        return f >= 0 ? QVariant(m_table.dbf().fields().at(f).name) : QVariant();
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags VariableTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Editability is decided by isUserVariable on the field, not by the column's isReadOnly
    // setting.
    if (index.isValid() && isUserVariable(m_table, fieldOfColumn(index.column())))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool VariableTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const QString text = value.toString();
    // Committing the text already shown, such as "12" over "12", returns true without any write to
    // the file.
    if (text == data(index, Qt::EditRole).toString())
        return true; // nothing typed: the row is not written
    QString why;
    // On refusal nothing was written, so the cell still shows the stored value; the reason is kept
    // for lastError and sent with valueRefused.
    if (!setVariableValue(m_table, index.row(), fieldOfColumn(index.column()), text, &why)) {
        m_lastError = why;
        Q_EMIT valueRefused(why);
        return false;
    }
    m_lastError.clear();
    // Only the edited cell is announced as changed.
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}
