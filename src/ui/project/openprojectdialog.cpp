/*
 * Lets the user browse to a project folder and pick it. Every move of the folder list, and every
 * change of its highlight, reruns isProjectEntry, which refreshes both labels, sets whether "&OK"
 * is enabled and prunes the list. choose() accepts only while "&OK" is enabled. It stores the
 * highlighted path and makes it the process's current folder.
 */
#include "ui/project/openprojectdialog.h"

#include "ui/project/folderlist.h"
#include "ui/project/placesselector.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

OpenProjectDialog::OpenProjectDialog(const QFont &listFont, QWidget *parent)
    : QDialog(parent), m_places(new PlacesSelector(this)), m_folders(new FolderList(this)),
      m_entry(new QLabel(this)), m_verdict(new QLabel(this)),
      m_cancel(new QPushButton(u"&Cancel"_s, this)), m_ok(new QPushButton(u"&OK"_s, this))
{
    setObjectName(u"OpenProjectDialog"_s);
    setProperty("helpContext", 3500);

    m_places->setObjectName(u"Places"_s);
    m_places->setToolTip(u"Select the disk drive where to look for the project"_s);
    m_folders->setObjectName(u"FolderList"_s);
    m_folders->setToolTip(u"Select the directory where the project is stored"_s);
    m_folders->setFont(listFont);
    m_folders->setMinimumSize(320, 260);
    m_entry->setObjectName(u"EntryLabel"_s);
    m_verdict->setObjectName(u"VerdictLabel"_s);
    m_cancel->setObjectName(u"Cancel"_s);
    m_cancel->setToolTip(u"Don't open the project"_s);
    m_ok->setObjectName(u"OK"_s);
    m_ok->setToolTip(u"Open project"_s);
    // With "&OK" as the default, Return chooses the highlighted project exactly when "&OK" is
    // enabled.
    m_ok->setDefault(true);

    auto *panel = new QLabel(u"Select folder with your project"_s, this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setAlignment(Qt::AlignCenter);
    panel->setMargin(4);

    auto *disk = new QHBoxLayout;
    disk->addWidget(new QLabel(u"Disk to use  "_s, this));
    disk->addWidget(m_places, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(disk);
    layout->addWidget(panel);
    layout->addWidget(m_folders);
    layout->addWidget(m_entry);
    layout->addWidget(m_verdict);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_places, &PlacesSelector::placeChosen, m_folders, &FolderList::setFolder);
    connect(m_folders, &FolderList::folderChanged, this, [this](const QString &f) {
        m_places->showFolder(f);
        isProjectEntry();
    });
    connect(m_folders, &QListWidget::currentItemChanged, this, [this] { isProjectEntry(); });
    connect(m_folders, &QListWidget::itemClicked, this, [this] { isProjectEntry(); });
    // The entry is made current first so that isProjectEntry judges the entry being opened, not
    // the previous highlight.
    connect(m_folders, &FolderList::aboutToOpen, this, [this](QListWidgetItem *item) {
        m_folders->setCurrentItem(item);
        if (isProjectEntry())
            choose();
    });
    connect(m_ok, &QPushButton::clicked, this, &OpenProjectDialog::choose);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The list starts at the process's current folder.
    m_folders->setFolder(QDir::currentPath());
}

OpenProjectDialog::~OpenProjectDialog() = default;

void OpenProjectDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The entry is judged again when the dialog appears, so the labels and "&OK" match the list as
    // first shown.
    isProjectEntry();
}

bool OpenProjectDialog::isProjectEntry()
{
    const QString text = m_folders->highlightedText();
    m_entry->setText(text);
    // A folder named like a project is one only with its files table: the dialog says the
    // same as opening it would.
    if (!text.contains(u".mpf"_s) ||
        !QFileInfo(m_folders->highlightedPath() + u"/db1.dbf"_s).isFile()) {
        // This branch is reached when the entry's text lacks ".mpf" or when highlightedPath() +
        // "/db1.dbf" is not a regular file. For example, an entry "a.mpf" without that file ends
        // here; a name without ".mpf" ends here without any disk check.
        m_verdict->setText(u"contains no project"_s);
        m_ok->setEnabled(false);
        return false;
    }
    m_verdict->setText(u"is a Morla project folder"_s);
    // "Opened" is a substring test on the shown folder. For an entry "a.mpf", a list showing
    // "/work/a.mpf" passes, while "/work", where the entry is merely listed, fails.
    const bool opened = m_folders->folder().contains(text);
    m_ok->setEnabled(opened);
    if (opened)
        m_folders->dropEntriesAfter(m_folders->currentRow());
    return opened;
}

void OpenProjectDialog::choose()
{
    // This guard covers the double-click path as well as the button; a disabled "&OK" means no
    // project is chosen.
    if (!m_ok->isEnabled())
        return;
    m_chosen = m_folders->highlightedPath();
    // Changing the process's current folder affects relative paths from here on, and it is where
    // the next OpenProjectDialog's list starts.
    QDir::setCurrent(m_chosen);
    accept();
}
