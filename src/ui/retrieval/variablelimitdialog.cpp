/*
 * Builds the dialog that collects one Selection condition per exec(): a list of the table's
 * variables, six relation radio buttons, a value box, and four buttons whose results tell the
 * caller how the condition joins the next. The variable list is filled from the table given with
 * setTable only when the dialog is shown with an empty list, so it survives the repeated execs of
 * one Selection until clearList() empties it. Choosing a row shows that column's type and name;
 * the labels are cleared each time the dialog hides. An event filter keeps focus away from the
 * value box until a variable is chosen.
 */
#include "ui/retrieval/variablelimitdialog.h"

#include "core/platform/dbase/dbftable.h"
#include "ui/shell/interaction.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The first column listed: the table's columns before it are the program's keys and names.
constexpr int firstListedColumn = 3;

} // namespace

VariableLimitDialog::VariableLimitDialog(Interaction &ui, QWidget *parent)
    : QDialog(parent), m_ui(ui)
{
    setObjectName(u"VariableLimit"_s);
    setWindowTitle(u"Specify variable and limiting value"_s);

    m_list = new QListWidget(this);
    m_list->setObjectName(u"Variables"_s);
    // Every change of the current row refreshes the type and name labels.
    connect(m_list, &QListWidget::currentRowChanged, this, &VariableLimitDialog::showVariable);

    auto *relationBox = new QGroupBox(u"Relation"_s, this);
    auto *relationLayout = new QVBoxLayout(relationBox);
    auto *group = new QButtonGroup(this);
    const QString relations[] = {u"&Less than"_s,    u"L&Ess than or equal to"_s,
                                 u"E&Qual to"_s,     u"G&Reater than or equal to"_s,
                                 u"&Greater than"_s, u"&Not equal"_s};
    // Each relation's group id is its index, 0 to 5, matching what relation() returns.
    for (int i = 0; i < 6; ++i) {
        m_relations[i] = new QRadioButton(relations[i], relationBox);
        m_relations[i]->setObjectName(u"Relation%1"_s.arg(i));
        group->addButton(m_relations[i], i);
        relationLayout->addWidget(m_relations[i]);
    }
    m_relations[0]->setChecked(true);
    // A relation chosen, the value comes next.
    connect(group, &QButtonGroup::idClicked, this, [this] { m_value->setFocus(); });

    m_value = new QLineEdit(this);
    m_value->setObjectName(u"Value"_s);
    // Watched by eventFilter below, which refuses focus here while no variable is chosen.
    m_value->installEventFilter(this);

    m_type = new QLabel(this);
    m_type->setObjectName(u"TypeLabel"_s);
    m_name = new QLabel(this);
    m_name->setObjectName(u"NameLabel"_s);

    auto *labels = new QGridLayout;
    labels->addWidget(new QLabel(u"Type"_s, this), 0, 0);
    labels->addWidget(m_type, 0, 1);
    labels->addWidget(new QLabel(u"limiting"_s, this), 1, 0);
    labels->addWidget(new QLabel(u"value"_s, this), 2, 0);
    labels->addWidget(m_value, 2, 1);
    labels->addWidget(new QLabel(u"for"_s, this), 3, 0);
    labels->addWidget(new QLabel(u"variabel"_s, this), 4, 0);
    labels->addWidget(m_name, 4, 1);

    auto *buttons = new QHBoxLayout;
    // One entry per closing button: its object name, its caption and the result that done()
    // returns for it.
    const struct
    {
        const char16_t *name;
        const char16_t *text;
        int result;
    } specs[] = {{u"CancelAll", u"&Cancel all", cancelAllResult},
                 {u"And", u"&And", andResult},
                 {u"Or", u"&Or", orResult},
                 {u"End", u"en&D", endResult}};
    for (const auto &s : specs) {
        auto *b = new QPushButton(QString::fromUtf16(s.text), this);
        b->setObjectName(QString::fromUtf16(s.name));
        // Auto-default is off for every button and only End is the default, so Enter anywhere in
        // the dialog means End.
        b->setAutoDefault(false);
        b->setDefault(s.result == endResult);
        const int result = s.result;
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        buttons->addWidget(b);
    }

    auto *right = new QVBoxLayout;
    right->addWidget(relationBox);
    right->addLayout(labels);
    right->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

void VariableLimitDialog::clearList()
{
    m_list->clear();
}

void VariableLimitDialog::clearValue()
{
    m_value->clear();
}

// This is the list row, not the table column; it is -1 while no variable is chosen.
int VariableLimitDialog::variableIndex() const
{
    return m_list->currentRow();
}

void VariableLimitDialog::setVariableIndex(int index)
{
    m_list->setCurrentRow(index);
}

int VariableLimitDialog::relation() const
{
    for (int i = 0; i < 6; ++i) {
        if (m_relations[i]->isChecked())
            return i;
    }
    return 0;
}

void VariableLimitDialog::setRelation(int relation)
{
    // Out-of-range relations are clamped to 0..5.
    m_relations[qBound(0, relation, 5)]->setChecked(true);
}

QString VariableLimitDialog::value() const
{
    return m_value->text();
}

QString VariableLimitDialog::typeText() const
{
    return m_type->text();
}

QString VariableLimitDialog::nameText() const
{
    return m_name->text();
}

// Does nothing without a table. A table with fewer than three fields gives a ten-second warning. A
// table with exactly three fields lists nothing and gives no warning.
void VariableLimitDialog::fillList()
{
    if (!m_table)
        return;
    const QList<DbfField> fields = m_table->fields();
    if (fields.size() < firstListedColumn) {
        m_ui.timedMessage(u"Warning: no variables !!"_s, 10);
        return;
    }
    // Skips the first three columns: a table with five fields lists two entries, columns 3 and 4.
    for (qsizetype i = firstListedColumn; i < fields.size(); ++i)
        m_list->addItem(fields.at(i).name);
}

// The type and name of the chosen variable.
void VariableLimitDialog::showVariable()
{
    // Row 0 maps to column 3. Any field type other than String is shown as "integer".
    const int row = m_list->currentRow();
    if (row < 0 || !m_table)
        return;
    const QList<DbfField> fields = m_table->fields();
    const int column = row + firstListedColumn;
    if (column >= fields.size())
        return;
    m_type->setText(fields.at(column).type == DbfField::Type::String ? u"string"_s : u"integer"_s);
    m_name->setText(fields.at(column).name);
}

void VariableLimitDialog::showEvent(QShowEvent *e)
{
    // Filled only when the list is empty, so the chosen row carries over between the execs of one
    // Selection.
    if (m_list->count() == 0)
        fillList();
    QDialog::showEvent(e);
}

void VariableLimitDialog::hideEvent(QHideEvent *e)
{
    m_type->clear();
    m_name->clear();
    QDialog::hideEvent(e);
}

bool VariableLimitDialog::eventFilter(QObject *watched, QEvent *event)
{
    // When focus enters the value box with no variable chosen, a five-second hint is shown and
    // focus goes back to the list. The event is still passed on to the base class.
    if (watched == m_value && event->type() == QEvent::FocusIn && m_list->currentRow() < 0) {
        m_ui.timedMessage(u"Select variable"_s, 5);
        m_list->setFocus();
    }
    return QDialog::eventFilter(watched, event);
}
