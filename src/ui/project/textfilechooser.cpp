/*
 * Builds the list of text-file paths for a project. The places selector and folder list drive
 * FolderContents, which lists the shown folder's files under the current name filter. Each refill
 * of the file box, and each change of its highlight, runs hideChosen so that a file already chosen
 * is not offered again. Files reach the chosen list only through takeEntry, which checks each path
 * and either appends it or shows why not. chosen() returns that list in order, starting with the
 * paths given to setChosen.
 */
#include "ui/project/textfilechooser.h"

#include "core/project/textfiles.h"
#include "core/text/textfilebytes.h"
#include "ui/project/foldercontents.h"
#include "ui/project/folderlist.h"
#include "ui/project/placesselector.h"
#include "ui/shell/interaction.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

TextFileChooser::TextFileChooser(Interaction &ui, const QString &projectName, const QFont &listFont,
                                 QWidget *parent)
    : QDialog(parent), m_ui(ui), m_projectName(projectName),
      m_contents(new FolderContents(FolderContents::Kind::Files, this)),
      m_places(new PlacesSelector(this)), m_folders(new FolderList(this)),
      m_filter(new QComboBox(this)), m_files(new QListWidget(this)),
      m_chosen(new QListWidget(this)), m_selectAll(new QPushButton(u"Select &all"_s, this)),
      m_selectHighlighted(new QPushButton(u"Select high&lighted"_s, this)),
      m_done(new QPushButton(u"&Done"_s, this))
{
    setObjectName(u"TextFileChooser"_s);
    setToolTip(u"You can now select your text files"_s);

    m_places->setObjectName(u"Places"_s);
    m_places->setToolTip(u"Select the disk with the files"_s);
    m_folders->setObjectName(u"FolderList"_s);
    m_folders->setToolTip(u"Select folder with text files"_s);
    m_filter->setObjectName(u"Filter"_s);
    m_filter->setToolTip(u"Select type of text file"_s);
    // "*.*" of the old masks meant every file, with or without a dot.
    m_filter->addItem(u"Rich Text Files (*.rtf)"_s, u"*.rtf"_s);
    m_filter->addItem(u"Text Files (*.txt)"_s, u"*.txt"_s);
    m_filter->addItem(u"All files (*.*)"_s, u"*"_s);
    m_filter->addItem(u"Word Files (*.docx)"_s, u"*.docx"_s);
    m_filter->addItem(u"OpenDocument Text Files (*.odt)"_s, u"*.odt"_s);
    m_files->setObjectName(u"FileList"_s);
    m_files->setToolTip(u"Highlight one or several files"_s);
    m_files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_chosen->setObjectName(u"ChosenList"_s);
    m_chosen->setToolTip(u"This is your already selected files"_s);
    m_selectAll->setObjectName(u"SelectAll"_s);
    m_selectAll->setToolTip(u"All files in the file box is selected "_s);
    m_selectHighlighted->setObjectName(u"SelectHighlighted"_s);
    m_selectHighlighted->setToolTip(u"All highlighted files are selected"_s);
    m_done->setObjectName(u"Done"_s);
    m_done->setToolTip(u"End selecting files"_s);
    for (QWidget *w : {static_cast<QWidget *>(m_folders), static_cast<QWidget *>(m_files),
                       static_cast<QWidget *>(m_chosen)})
        w->setFont(listFont);
    m_folders->setMinimumSize(300, 200);
    m_files->setMinimumSize(300, 180);
    m_chosen->setMinimumSize(380, 400);
    for (QPushButton *b : {m_selectAll, m_selectHighlighted, m_done})
        b->setAutoDefault(false);

    auto *from = new QGroupBox(u"Select files from"_s, this);
    auto *fromLayout = new QGridLayout(from);
    fromLayout->addWidget(new QLabel(u"Disk "_s, from), 0, 0);
    fromLayout->addWidget(m_places, 0, 1);
    fromLayout->addWidget(m_folders, 1, 0, 1, 2);
    fromLayout->addWidget(new QLabel(u"File filter "_s, from), 2, 0);
    fromLayout->addWidget(m_filter, 2, 1);
    fromLayout->setColumnStretch(1, 1);
    auto *left = new QVBoxLayout;
    left->addWidget(from);
    left->addWidget(m_files, 1);

    auto *already = new QGroupBox(u"Files already in project"_s, this);
    auto *alreadyLayout = new QVBoxLayout(already);
    alreadyLayout->addWidget(m_chosen);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_selectAll);
    buttons->addWidget(m_selectHighlighted);
    buttons->addStretch();
    buttons->addWidget(m_done);

    auto *grid = new QGridLayout(this);
    grid->addLayout(left, 0, 0);
    grid->addWidget(already, 0, 1);
    grid->addLayout(buttons, 1, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_places, &PlacesSelector::placeChosen, m_folders, &FolderList::setFolder);
    // The contents are pointed at the new folder before the box is refilled from them.
    connect(m_folders, &FolderList::folderChanged, this, [this](const QString &f) {
        m_places->showFolder(f);
        m_contents->setFolder(f);
        fillFiles();
    });
    connect(m_filter, &QComboBox::currentIndexChanged, this, [this] {
        m_contents->setNameFilters({m_filter->currentData().toString()});
        fillFiles();
    });
    // Any change FolderContents reports refills the box.
    connect(m_contents, &FolderContents::changed, this, &TextFileChooser::fillFiles);
    connect(m_files, &QListWidget::currentItemChanged, this, &TextFileChooser::hideChosen);
    connect(m_files, &QListWidget::itemDoubleClicked, this, &TextFileChooser::takeEntry);
    connect(m_selectAll, &QPushButton::clicked, this, &TextFileChooser::selectAll);
    connect(m_selectHighlighted, &QPushButton::clicked, this, &TextFileChooser::selectHighlighted);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);

    // This is set by hand because the filter's first item was added before the connection existed,
    // so the handler never ran for it. The first listing is already filtered.
    m_contents->setNameFilters({m_filter->currentData().toString()});
    m_folders->setFolder(QDir::currentPath());
}

TextFileChooser::~TextFileChooser() = default;

void TextFileChooser::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    setWindowTitle(u"Locate and select files - using project "_s + m_projectName);
}

void TextFileChooser::setChosen(const QStringList &paths)
{
    m_chosen->clear();
    m_chosen->addItems(paths);
    // Entries already in the box that match the new chosen list disappear at once.
    hideChosen();
}

QStringList TextFileChooser::chosen() const
{
    QStringList out;
    for (int i = 0; i < m_chosen->count(); ++i)
        out.append(m_chosen->item(i)->text());
    return out;
}

QString TextFileChooser::pathOf(const QListWidgetItem *item) const
{
    // An entry's full path joins the shown folder with its text. That form is what the chosen list
    // stores and what hideChosen compares.
    return textFilePath(m_folders->folder(), item->text());
}

void TextFileChooser::fillFiles()
{
    m_files->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const QString &name : m_contents->entries())
        new QListWidgetItem(icon, name, m_files);
    hideChosen();
}

void TextFileChooser::hideChosen()
{
    // Exact comparison: the same file under a path in other letters is offered again.
    const QSignalBlocker quiet(m_files); // a removal moves the highlight; no second round
    // For each chosen path at most one box entry goes, the first whose full path matches.
    for (int c = 0; c < m_chosen->count(); ++c) {
        const QString chosen = m_chosen->item(c)->text();
        for (int f = 0; f < m_files->count(); ++f) {
            if (pathOf(m_files->item(f)) == chosen) {
                // takeItem returns ownership, hence the delete.
                delete m_files->takeItem(f);
                break;
            }
        }
    }
}

void TextFileChooser::takeEntry(QListWidgetItem *item)
{
    // A null item, or one not in the box (row -1), is ignored.
    const int row = item ? m_files->row(item) : -1;
    if (row < 0)
        return;
    // Chosen or refused, the file leaves the list until the list is filled anew. It leaves
    // first: taking it out moves the highlight, which hides what is chosen.
    const std::unique_ptr<QListWidgetItem> taken(m_files->takeItem(row));
    const QString path = pathOf(taken.get());
    QString message;
    // The content check runs only after the path check passes, and message holds whichever failure
    // came first. Each refused file shows its own error message.
    if (checkTextFilePath(path, &message) && checkTextFileContent(path, &message))
        m_chosen->addItem(path);
    else
        m_ui.message(message, u"Error"_s, Interaction::Icon::Error, Interaction::Cancel, this);
}

void TextFileChooser::selectAll()
{
    // Each call removes row 0, whether the file is accepted or refused, so the loop ends after as
    // many calls as there were entries.
    while (m_files->count() > 0)
        takeEntry(m_files->item(0));
}

void TextFileChooser::selectHighlighted()
{
    // row advances only past unselected entries. For example, with rows 0 to 3 and rows 1 and 2
    // selected: row 1 is taken, the old row 2 moves up and is taken at row 1, then the old row 3
    // now sits at row 1 and is skipped.
    int row = 0;
    while (row < m_files->count()) {
        if (m_files->item(row)->isSelected())
            takeEntry(m_files->item(row)); // the entries below move up
        else
            ++row;
    }
}
