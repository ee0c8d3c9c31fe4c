#include "ui/project/folderlist.h"

#include "ui/project/foldercontents.h"

#include <QDir>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

using namespace Qt::StringLiterals;

namespace {

constexpr int PathRole = Qt::UserRole;
constexpr int LevelRole = Qt::UserRole + 1;

// Each entry is indented by its depth below the root, so the path reads as a staircase.
class IndentDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem o = option;
        o.rect.adjust(indent(index), 0, 0, 0);
        QStyledItemDelegate::paint(painter, o, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(indent(index), 0);
    }

private:
    static int indent(const QModelIndex &index) { return 10 * index.data(LevelRole).toInt(); }
};

} // namespace

FolderList::FolderList(QWidget *parent)
    : QListWidget(parent), m_contents(new FolderContents(FolderContents::Kind::Folders, this))
{
    setItemDelegate(new IndentDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_contents, &FolderContents::changed, this, &FolderList::fillSubfolders);
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        const QString path = entryPath(item);
        Q_EMIT aboutToOpen(item);
        setFolder(path);
    });
}

FolderList::~FolderList() = default;

void FolderList::setFolder(const QString &path)
{
    m_folder = QDir::cleanPath(QDir(path).absolutePath());
    m_dropped = false;
    // The program's folder lists make the folder shown the current one, as the old lists did.
    QDir::setCurrent(m_folder);

    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    QStringList parts = m_folder.split(u'/', Qt::SkipEmptyParts);
    QString at = u"/"_s;
    auto add = [&](const QString &text, const QString &entryPath, int level) {
        auto *item = new QListWidgetItem(open, text, this);
        item->setData(PathRole, entryPath);
        item->setData(LevelRole, level);
    };
    add(u"/"_s, at, 0);
    for (int i = 0; i < parts.size(); ++i) {
        at = at.endsWith(u'/') ? QString(at + parts[i]) : QString(at + u'/' + parts[i]);
        add(parts[i], at, i + 1);
    }
    m_pathEntries = count();
    setCurrentRow(m_pathEntries - 1);
    m_contents->setFolder(m_folder);
    fillSubfolders();
    Q_EMIT folderChanged(m_folder);
}

void FolderList::fillSubfolders()
{
    if (m_dropped)
        return;
    const QString highlighted = highlightedPath();
    while (count() > m_pathEntries)
        delete takeItem(count() - 1);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (const QString &name : m_contents->entries()) {
        auto *item = new QListWidgetItem(closed, name, this);
        item->setData(PathRole, m_folder.endsWith(u'/') ? QString(m_folder + name)
                                                        : QString(m_folder + u'/' + name));
        item->setData(LevelRole, m_pathEntries);
        if (entryPath(item) == highlighted)
            setCurrentItem(item);
    }
}

QString FolderList::entryPath(const QListWidgetItem *item)
{
    return item ? item->data(PathRole).toString() : QString();
}

QString FolderList::highlightedText() const
{
    return currentItem() ? currentItem()->text() : QString();
}

QString FolderList::highlightedPath() const
{
    return entryPath(currentItem());
}

void FolderList::dropEntriesAfter(int row)
{
    m_dropped = true;
    while (count() > row + 1)
        delete takeItem(count() - 1);
}
