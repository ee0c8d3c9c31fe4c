#pragma once

#include <QAbstractTableModel>
#include <QList>

class VariableTable;

// The variable window's grid over a variable table: one row per table row, one column per
// visible field in table order (so "z__ix" and "z__id" are left out and "Name" comes first).
// Only the user's variables are editable; a value set here is stored in the table (and so in
// its file) at once, or refused with the reason.
class VariableTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VariableTableModel)

public:
    explicit VariableTableModel(VariableTable &table, QObject *parent = nullptr);
    ~VariableTableModel() override;

    VariableTable &table() const { return m_table; }
    // The table field shown in column, or -1.
    int fieldOfColumn(int column) const;
    // The column that shows the field named name, or -1 (hidden or no such field).
    int columnOfField(const QString &name) const;
    // Whether text could be stored in column; *why says why not.
    bool check(int column, const QString &text, QString *why) const;
    // Whether column holds whole numbers.
    bool isIntegerColumn(int column) const;
    // The text of the last refusal of setData.
    QString lastError() const { return m_lastError; }

    // Reads the table's columns and rows again: after a rebuild, or when the file changed.
    void reload();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // value is the text typed; it is converted as the column needs.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

Q_SIGNALS:
    // Fired when setData refuses a value: why names the column and the value.
    void valueRefused(const QString &why);

private:
    void readColumns();

    VariableTable &m_table;
    QList<int> m_fields; // table field of each column
    QString m_lastError;
};
