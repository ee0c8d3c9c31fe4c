#include "ui/project/eraseprojectdialog.h"

#include "core/project/projectcleanup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

EraseProjectDialog::EraseProjectDialog(QWidget *parent)
    : QDialog(parent), m_directories(new QListWidget(this)), m_files(new QListWidget(this)),
      m_cancel(new QPushButton(u"&Cancel"_s, this)), m_erase(new QPushButton(u"&Erase all"_s, this))
{
    setObjectName(u"EraseProjectDialog"_s);
    setWindowTitle(u"Erase project from disk"_s);
    QFont f(u"MS Sans Serif"_s);
    f.setPointSizeF(7.5);
    setFont(f);

    m_directories->setObjectName(u"Directories"_s);
    m_files->setObjectName(u"Files"_s);
    m_cancel->setObjectName(u"Cancel"_s);
    m_erase->setObjectName(u"EraseAll"_s);
    // Enter must never erase: "&Cancel" is the default.
    m_erase->setAutoDefault(false);
    m_cancel->setDefault(true);

    auto *warning = new QLabel(
        u"The directory, subdirectories  and files  will be erased from the disk !"_s, this);
    warning->setFrameShape(QFrame::Panel);
    warning->setFrameShadow(QFrame::Raised);
    warning->setMargin(6);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_erase);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(warning);
    layout->addWidget(new QLabel(u"Directories"_s, this));
    layout->addWidget(m_directories, 1);
    layout->addWidget(new QLabel(u"Files"_s, this));
    layout->addWidget(m_files, 4);
    layout->addLayout(buttons);
    resize(560, 420);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_erase, &QPushButton::clicked, this, &QDialog::accept);
}

EraseProjectDialog::~EraseProjectDialog() = default;

void EraseProjectDialog::showPlan(const ProjectErasePlan &plan)
{
    m_directories->clear();
    m_files->clear();
    m_directories->addItems(plan.directories);
    m_files->addItems(plan.fileLines());
}
