#pragma once

#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

class VariableTableModel;

// Edits a cell of the variable window's grid in a line edit that checks what is typed against
// the column: a key that would make the text something the column cannot hold (a letter in a
// whole number, a character outside the table's code page, a text longer than the column) is
// refused as it is typed, and inputRefused says why.
class VarCellDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VarCellDelegate)

public:
    explicit VarCellDelegate(VariableTableModel &model, QObject *parent = nullptr);
    ~VarCellDelegate() override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

    // The editor open now, or null.
    QLineEdit *openEditor() const { return m_editor.data(); }
    // Closes the open editor and stores what it held (the window closes, or its table is about
    // to be rebuilt). The editor is gone before the value is stored, so that a refusal shown
    // then cannot make the editor lose its focus and commit a second time. Does nothing when
    // no editor is open.
    void commitOpenEditor();

Q_SIGNALS:
    // Fired when a key typed into the editor is refused; why names the column and the text.
    void inputRefused(const QString &why) const;

private:
    VariableTableModel &m_model;
    mutable QPointer<QLineEdit> m_editor;
    mutable QPersistentModelIndex m_index; // the cell m_editor edits
};
