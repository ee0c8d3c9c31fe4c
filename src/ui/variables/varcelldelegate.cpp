#include "ui/variables/varcelldelegate.h"

#include "core/variables/variabletablemodel.h"

#include <QLineEdit>
#include <QValidator>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Accepts the texts the column can hold; a sign alone may still become a whole number.
class CellValidator final : public QValidator
{
public:
    using Check = std::function<bool(const QString &, QString *)>;
    using Refused = std::function<void(const QString &)>;

    CellValidator(Check check, bool integer, Refused refused, QObject *parent)
        : QValidator(parent), m_check(std::move(check)), m_integer(integer),
          m_refused(std::move(refused))
    {}

    State validate(QString &input, int &) const override
    {
        if (m_integer) {
            const QString t = input.trimmed();
            if (t == u"-"_s || t == u"+"_s)
                return Intermediate;
        }
        QString why;
        if (m_check(input, &why))
            return Acceptable;
        m_refused(why);
        return Invalid;
    }

    // Called by the grid when the user tries to store an unfinished text (Return, or leaving
    // the cell): the text stays unstored, and this says why.
    void fixup(QString &input) const override
    {
        QString why;
        if (!m_check(input, &why))
            m_refused(why);
    }

private:
    Check m_check;
    bool m_integer;
    Refused m_refused;
};

} // namespace

VarCellDelegate::VarCellDelegate(VariableTableModel &model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{}

VarCellDelegate::~VarCellDelegate() = default;

QWidget *VarCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                       const QModelIndex &index) const
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(u"CellEditor"_s);
    edit->setFrame(false);
    const int column = index.column();
    const bool integer = m_model.isIntegerColumn(column);
    edit->setValidator(
        new CellValidator([this, column](const QString &text,
                                         QString *why) { return m_model.check(column, text, why); },
                          integer, [this](const QString &why) { Q_EMIT inputRefused(why); }, edit));
    if (integer)
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_editor = edit;
    m_index = index;
    return edit;
}

void VarCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(index.data(Qt::EditRole).toString());
}

void VarCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                   const QModelIndex &index) const
{
    // The text goes to the model whole, so that the table's own check refuses what the
    // validator let through as unfinished (a sign alone).
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
}

void VarCellDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    if (editor == m_editor.data())
        m_editor.clear();
    QStyledItemDelegate::destroyEditor(editor, index);
}

void VarCellDelegate::commitOpenEditor()
{
    QLineEdit *edit = m_editor.data();
    if (!edit)
        return;
    const QPersistentModelIndex index = m_index;
    const QString text = edit->text();
    m_editor.clear();
    Q_EMIT closeEditor(edit, QAbstractItemDelegate::NoHint);
    if (index.isValid())
        m_model.setData(index, text, Qt::EditRole);
}
