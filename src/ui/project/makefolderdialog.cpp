/*
 * Asks for one folder name in a small fixed-size dialog. The line edit starts with a preset name,
 * fully selected so that the first keystroke replaces it. "&OK" or "&Cancel" ends the dialog,
 * after which name() returns the box's text; the caller makes the folder.
 */
#include "ui/project/makefolderdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

MakeFolderDialog::MakeFolderDialog(QWidget *parent)
    : QDialog(parent), m_name(new QLineEdit(u"MyProject"_s, this)),
      m_cancel(new QPushButton(u"&Cancel"_s, this)), m_ok(new QPushButton(u"&OK"_s, this))
{
    setObjectName(u"MakeFolderDialog"_s);
    setWindowTitle(u"Make directory"_s);
    m_name->setObjectName(u"NameBox"_s);
    m_cancel->setObjectName(u"Cancel"_s);
    m_ok->setObjectName(u"OK"_s);
    // Because "&OK" is the default button, Return in the name box accepts the dialog.
    m_ok->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u"Type name of new subdirectory"_s, this));
    layout->addWidget(m_name);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_name->setMinimumWidth(260);
    m_name->selectAll();

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

MakeFolderDialog::~MakeFolderDialog() = default;

QString MakeFolderDialog::name() const
{
    // The text comes back exactly as typed, possibly empty or with spaces; nothing here checks it.
    return m_name->text();
}
