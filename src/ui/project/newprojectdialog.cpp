/*
 * Collects a new project's name and the folder its project folder goes into. Two connections keep
 * the places selector and the folder list in step: choosing a place moves the list, and moving the
 * list updates the selector. tryAccept decides acceptance and is reached both from "&OK" and from
 * Return in the name box, which the event filter intercepts. makeDir adds a subfolder through
 * MakeFolderDialog and moves the list into it. The dialog only checks its input; the caller reads
 * typedName() and folder() afterwards.
 */
#include "ui/project/newprojectdialog.h"

#include "core/project/projectlifecycle.h"
#include "core/project/projectname.h"
#include "ui/project/folderlist.h"
#include "ui/project/makefolderdialog.h"
#include "ui/project/placesselector.h"
#include "ui/shell/interaction.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

NewProjectDialog::NewProjectDialog(Interaction &ui, const QFont &listFont, QWidget *parent)
    : QDialog(parent), m_ui(ui), m_name(new QLineEdit(this)), m_places(new PlacesSelector(this)),
      m_folders(new FolderList(this)), m_makeDir(new QPushButton(u"&Make dir"_s, this)),
      m_cancel(new QPushButton(u"&Cancel"_s, this)), m_ok(new QPushButton(u"&OK"_s, this))
{
    setObjectName(u"NewProjectDialog"_s);
    setWindowTitle(u"Define new project"_s);
    setProperty("helpContext", 1120);

    m_name->setObjectName(u"NameBox"_s);
    // The length cap applies while typing; the full name check runs only in tryAccept.
    m_name->setMaxLength(maxProjectNameLength);
    m_name->setToolTip(u"Type the name og your new project"_s);
    m_places->setObjectName(u"Places"_s);
    m_places->setToolTip(u"This is the disk where everything is stored"_s);
    m_folders->setObjectName(u"FolderList"_s);
    m_folders->setToolTip(u"Select a folder where a folder to the project can be created"_s);
    m_folders->setFont(listFont);
    m_folders->setMinimumSize(320, 240);
    m_makeDir->setObjectName(u"MakeDir"_s);
    m_cancel->setObjectName(u"Cancel"_s);
    m_cancel->setToolTip(u"You can regret creating a new project"_s);
    m_ok->setObjectName(u"OK"_s);
    m_ok->setToolTip(u"When everything is specified press this button"_s);
    // No button is the default until the name box is left with a name in it.
    for (QPushButton *b : {m_makeDir, m_cancel, m_ok})
        b->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(u"Type name of new project"_s, this), 0, 0);
    grid->addWidget(m_name, 1, 0);
    grid->addWidget(new QLabel(u"Disk to use for project"_s, this), 2, 0);
    grid->addWidget(m_places, 3, 0);
    grid->addWidget(new QLabel(u"Directory where projects subdirectory is created"_s, this), 4, 0);
    grid->addWidget(m_folders, 5, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_makeDir);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    grid->addLayout(buttons, 6, 0);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // The filter sees the name box's key presses and focus loss before the box does (see
    // eventFilter).
    m_name->installEventFilter(this);
    connect(m_places, &PlacesSelector::placeChosen, m_folders, &FolderList::setFolder);
    connect(m_folders, &FolderList::folderChanged, m_places, &PlacesSelector::showFolder);
    connect(m_ok, &QPushButton::clicked, this, &NewProjectDialog::tryAccept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_makeDir, &QPushButton::clicked, this, &NewProjectDialog::makeDir);
}

NewProjectDialog::~NewProjectDialog() = default;

QString NewProjectDialog::typedName() const
{
    return m_name->text();
}

QString NewProjectDialog::folder() const
{
    return m_folders->folder();
}

void NewProjectDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Where the user keeps things, else the root; only when the dialog first shows, so that a
    // folder just made with "Make dir" stays shown.
    if (!m_started) {
        m_started = true;
        const QString home = qEnvironmentVariable("HOME");
        // The list starts at the home folder, or at "/" when HOME is unset or empty.
        m_folders->setFolder(home.isEmpty() ? u"/"_s : home);
    }
    m_name->setFocus();
}

bool NewProjectDialog::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_name) {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Taken here, so the dialog's default button does not run it a second time.
                tryAccept();
                return true;
            }
        } else if (e->type() == QEvent::FocusOut && !m_name->text().isEmpty()) {
            // Leaving a non-empty name box makes "&OK" the default, so Return elsewhere in the
            // dialog also ends in tryAccept. Nothing here clears that default again.
            m_ok->setDefault(true);
        }
    }
    // Every other event, including focus loss with an empty box, goes on to the base class
    // unchanged.
    return QDialog::eventFilter(watched, e);
}

bool NewProjectDialog::folderIsAllowed()
{
    // The folder judged is the one the list currently shows; a folder outside every project passes
    // without a message.
    if (!isInsideProjectFolder(folder()))
        return true;
    m_ui.inform(u"Do not store the project inside another project"_s, u"Directory Error"_s, this);
    return false;
}

void NewProjectDialog::tryAccept()
{
    // Both checks, every time, in this order.
    const ProjectNameCheck name = checkProjectName(m_name->text());
    // A failed name shows the message and caption from checkProjectName, and focus goes back to
    // the name box for retyping.
    if (!name.ok) {
        m_ui.inform(name.message, name.caption, this);
        m_name->setFocus();
    }
    // Because the folder check runs even after a bad name, one press can show two messages, one
    // after the other.
    const bool folderOk = folderIsAllowed();
    if (name.ok && folderOk)
        accept();
}

void NewProjectDialog::makeDir()
{
    // A subfolder is offered only where a project could be stored; otherwise the refusal is shown
    // and no prompt opens.
    if (folderIsAllowed()) {
        MakeFolderDialog ask(this);
        if (m_ui.exec(ask) == QDialog::Accepted) {
            QString made, error;
            // On success makeSubfolder returns the new folder's path in made, and the list moves
            // into it; on failure error holds the reason shown.
            if (makeSubfolder(folder(), ask.name(), &made, &error))
                m_folders->setFolder(made);
            else
                m_ui.inform(error, u"Make directory"_s, this);
        }
    }
    // Focus returns to the name box whether the folder was made, refused or the prompt was
    // cancelled.
    m_name->setFocus();
}
