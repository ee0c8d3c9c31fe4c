#include "ui/variables/addvariablesdialog.h"

#include "core/variables/variableschema.h"
#include "ui/shell/interaction.h"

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

AddVariablesDialog::AddVariablesDialog(Interaction &ui, const QStringList &tableFields,
                                       const QFont &listFont, QWidget *parent)
    : QDialog(parent), m_ui(ui), m_tableFields(tableFields), m_name(new QLineEdit(this)),
      m_numerical(new QRadioButton(u"&Numerical"_s, this)),
      m_alphabetical(new QRadioButton(u"Al&phabetical - max size:"_s, this)),
      m_size(new QLineEdit(this)), m_list(new QListWidget(this)),
      m_add(new QPushButton(u"&Add"_s, this)), m_delete(new QPushButton(u"Dele&te"_s, this)),
      m_cancel(new QPushButton(u"&Cancel"_s, this)), m_doIt(new QPushButton(u"&Do it"_s, this))
{
    setObjectName(u"AddVariablesDialog"_s);
    setWindowTitle(u"Add variables"_s);
    setProperty("helpContext", 1238);

    m_name->setObjectName(u"NameBox"_s);
    m_numerical->setObjectName(u"Numerical"_s);
    m_alphabetical->setObjectName(u"Alphabetical"_s);
    m_size->setObjectName(u"SizeBox"_s);
    m_size->setFixedWidth(m_size->fontMetrics().horizontalAdvance(u"00000"_s) + 12);
    m_list->setObjectName(u"PendingList"_s);
    m_list->setFont(listFont);
    m_list->setMinimumSize(180, 150);
    m_add->setObjectName(u"Add"_s);
    m_delete->setObjectName(u"Delete"_s);
    m_cancel->setObjectName(u"Cancel"_s);
    m_doIt->setObjectName(u"DoIt"_s);
    m_numerical->setChecked(true);
    // Enter in the name box adds the variable; "&Do it" is pressed on purpose only.
    for (QPushButton *b : {m_delete, m_cancel, m_doIt})
        b->setAutoDefault(false);
    m_add->setDefault(true);

    auto *type = new QGroupBox(u"Specify type of variable"_s, this);
    type->setObjectName(u"TypeGroup"_s);
    auto *typeLayout = new QGridLayout(type);
    typeLayout->addWidget(m_numerical, 0, 0, 1, 2);
    typeLayout->addWidget(m_alphabetical, 1, 0);
    typeLayout->addWidget(m_size, 1, 1);

    auto *left = new QVBoxLayout;
    auto *nameLabel = new QLabel(u"Type name of variable"_s, this);
    nameLabel->setBuddy(m_name);
    left->addWidget(nameLabel);
    left->addWidget(m_name);
    left->addSpacing(6);
    left->addWidget(type);
    left->addStretch();
    auto *leftButtons = new QHBoxLayout;
    leftButtons->addWidget(m_add);
    leftButtons->addWidget(m_delete);
    left->addLayout(leftButtons);

    auto *right = new QVBoxLayout;
    right->addWidget(m_list, 1);
    auto *rightButtons = new QHBoxLayout;
    rightButtons->addStretch();
    rightButtons->addWidget(m_cancel);
    rightButtons->addWidget(m_doIt);
    right->addLayout(rightButtons);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addSpacing(8);
    layout->addLayout(right, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_add, &QPushButton::clicked, this, &AddVariablesDialog::addPending);
    connect(m_delete, &QPushButton::clicked, this, &AddVariablesDialog::deleteSelected);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_doIt, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QListWidget::itemClicked, this, [this] { m_delete->setEnabled(true); });
}

AddVariablesDialog::~AddVariablesDialog() = default;

void AddVariablesDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Every showing starts from an empty list. (Only when shown: a message box over the dialog
    // takes the activation away and gives it back, and must not empty the list.)
    m_names.clear();
    m_sizes.clear();
    m_list->clear();
    m_delete->setEnabled(false);
    m_name->setFocus();
}

void AddVariablesDialog::addPending()
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty())
        return;
    QString sizeText = u"0"_s;
    if (m_alphabetical->isChecked()) {
        if (!readSizeText(m_size->text(), &sizeText)) {
            m_ui.timedMessage(u"Data error in size"_s, 10);
            m_size->setFocus();
            return;
        }
        if (const QString why = sizeRefusal(sizeText); !why.isEmpty()) {
            m_ui.inform(why, u"Error"_s, this);
            m_size->setFocus();
            m_size->selectAll();
            return;
        }
    }
    if (const QString why = variableNameRefusal(name, m_tableFields, m_names); !why.isEmpty()) {
        m_ui.inform(why, u"Error"_s, this);
        m_name->setFocus();
        m_name->selectAll();
        return;
    }
    m_sizes.append(sizeText);
    m_names.append(name);
    m_list->addItem(name);
    m_name->clear();
    m_name->setFocus();
}

void AddVariablesDialog::deleteSelected()
{
    const int row = m_list->currentRow();
    if (row < 0 || !m_list->currentItem()->isSelected())
        return;
    delete m_list->takeItem(row);
    m_names.removeAt(row);
    m_sizes.removeAt(row);
    m_list->setCurrentRow(-1);
    m_delete->setEnabled(false);
}
