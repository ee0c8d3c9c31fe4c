#include "upgrade/upgradewindow.h"

#include "upgrade/upgradefiles.h"

#include "ui/project/folderlist.h"
#include "ui/project/placesselector.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

UpgradeWindow::UpgradeWindow(const QString &installFolder, QWidget *parent)
    : QWidget(parent), m_installFolder(installFolder), m_places(new PlacesSelector(this)),
      m_folders(new FolderList(this)), m_group(new QGroupBox(u"Upgrade"_s, this)),
      m_program(new QCheckBox(u"Velmoran Morla program"_s, m_group)),
      m_help(new QCheckBox(u"Velmoran Morla help file"_s, m_group)),
      m_cancel(new QPushButton(u"&Cancel"_s, this)),
      m_upgrade(new QPushButton(u"&Upgrade"_s, this)),
      m_message([this](const QString &text, const QString &caption) {
          QMessageBox::information(this, caption, text);
      })
{
    setObjectName(u"UpgradeWindow"_s);
    setWindowTitle(u"Upgrade Morla"_s);
    m_places->setObjectName(u"Places"_s);
    m_folders->setObjectName(u"FolderList"_s);
    m_folders->setMinimumSize(300, 240);
    m_group->setObjectName(u"UpgradeGroup"_s);
    m_program->setObjectName(u"ProgramBox"_s);
    m_help->setObjectName(u"HelpBox"_s);
    m_cancel->setObjectName(u"Cancel"_s);
    m_upgrade->setObjectName(u"Upgrade"_s);

    auto *boxes = new QVBoxLayout(m_group);
    boxes->addWidget(m_program);
    boxes->addWidget(m_help);
    m_group->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_upgrade);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u"Location of new files "_s, this));
    layout->addWidget(m_places);
    layout->addWidget(m_folders);
    layout->addWidget(m_group);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The list starts at the current folder (the one Morla had when it started the tool);
    // the files there are looked at only once the user moves.
    m_folders->setFolder(QDir::currentPath());
    m_places->showFolder(m_folders->folder());
    connect(m_places, &PlacesSelector::placeChosen, m_folders, &FolderList::setFolder);
    connect(m_folders, &FolderList::folderChanged, this, [this](const QString &folder) {
        m_places->showFolder(folder);
        folderShown(folder);
    });
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_upgrade, &QPushButton::clicked, this, &UpgradeWindow::upgrade);
}

UpgradeWindow::~UpgradeWindow() = default;

void UpgradeWindow::folderShown(const QString &folder)
{
    m_group->hide();
    m_program->setChecked(false);
    m_help->setChecked(false);
    const upgrade::FolderOffer offer = upgrade::offerIn(folder);
    m_program->setChecked(offer.program);
    m_help->setChecked(offer.help);
    // The group shows for any Morla-like file, even when neither box could be checked.
    m_group->setVisible(offer.anyMorlaFile);
}

void UpgradeWindow::upgrade()
{
    const QString source = m_folders->folder();
    if (!m_program->isChecked() && !m_help->isChecked()) {
        m_message(u"Nothing to do"_s, u"Upgrade?"_s);
        return;
    }
    if (upgrade::sameFolder(source, m_installFolder)) {
        m_message(u"Do not copy files to itself"_s, u"Error"_s);
        return;
    }
    bool programDone = true;
    if (m_program->isChecked()) {
        programDone = upgrade::replaceFile(upgrade::programFile(), source, m_installFolder);
        if (programDone)
            m_message(u"Done"_s, u"Upgrade Morla program"_s);
        else
            m_message(u"Not upgraded"_s, u"Morla program"_s);
    }
    if (m_help->isChecked()) {
        // A help file never goes in beside a program that stayed behind.
        if (programDone && upgrade::replaceFile(upgrade::helpFile(), source, m_installFolder))
            m_message(u"Done"_s, u"Upgrade Morla help file"_s);
        else
            m_message(u"Not upgraded"_s, u"Morla help file"_s);
    }
    close();
}
