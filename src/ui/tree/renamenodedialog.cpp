#include "ui/tree/renamenodedialog.h"

#include "core/nodes/treeeditor.h"
#include "ui/shell/dialogbuttons.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

RenameNodeDialog::RenameNodeDialog(const QString &presentName, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_present(new QLabel(presentName, this)), m_name(new QLineEdit(this)),
      m_ok(new QPushButton(u"&OK"_s, this)), m_cancel(new QPushButton(u"&Cancel"_s, this))
{
    setObjectName(u"RenameNodeDialog"_s);
    setWindowTitle(u"Rename node"_s);

    m_present->setObjectName(u"PresentName"_s);
    // A name is shown as it is, never as markup.
    m_present->setTextFormat(Qt::PlainText);
    auto *label = new QLabel(u"Type new name "_s, this);
    label->setBuddy(m_name);
    m_name->setObjectName(u"NameEdit"_s);
    m_name->setMaxLength(TreeEditor::maxNameLength);
    m_name->setMinimumWidth(220);

    m_ok->setObjectName(u"OK"_s);
    m_ok->setDefault(true);
    m_cancel->setObjectName(u"Cancel"_s);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(u"Present name of node:"_s, this), 0, 0, 1, 2);
    grid->addWidget(m_present, 1, 0, 1, 2);
    grid->addWidget(label, 2, 0);
    grid->addWidget(m_name, 2, 1);
    grid->addLayout(closingButtonRow(m_ok, m_cancel), 3, 0, 1, 2);
    setFixedSize(sizeHint());
}

RenameNodeDialog::~RenameNodeDialog() = default;

QString RenameNodeDialog::newName() const
{
    return m_name->text();
}
