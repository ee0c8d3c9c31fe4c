#include "ui/project/foldercontents.h"

#include <QDir>
#include <QFileSystemModel>

#include <algorithm>

FolderContents::FolderContents(Kind kind, QObject *parent)
    : QObject(parent), m_kind(kind), m_model(new QFileSystemModel(this))
{
    m_model->setFilter(kind == Kind::Folders ? QDir::Dirs | QDir::NoDotAndDotDot : QDir::Files);
    m_model->setNameFilterDisables(false);
    m_model->setReadOnly(true);
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString &path) {
        if (QDir::cleanPath(path) == m_folder)
            refresh();
    });
    auto underFolder = [this](const QModelIndex &parent) {
        if (!m_folder.isEmpty() && parent == m_model->index(m_folder))
            refresh();
    };
    connect(m_model, &QAbstractItemModel::rowsInserted, this, underFolder);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, underFolder);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { refresh(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { refresh(); });
}

FolderContents::~FolderContents() = default;

void FolderContents::setFolder(const QString &folder)
{
    m_folder = QDir::cleanPath(folder);
    const QModelIndex index = m_model->setRootPath(m_folder);
    if (m_model->canFetchMore(index))
        m_model->fetchMore(index);
    refresh();
}

void FolderContents::setNameFilters(const QStringList &masks)
{
    m_model->setNameFilters(masks);
    refresh();
}

void FolderContents::refresh()
{
    QStringList names;
    const QModelIndex parent = m_folder.isEmpty() ? QModelIndex() : m_model->index(m_folder);
    if (parent.isValid()) {
        const int rows = m_model->rowCount(parent);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex i = m_model->index(r, 0, parent);
            // The model keeps entries that a filter hides as rows of their own; ask again.
            if (m_model->isDir(i) != (m_kind == Kind::Folders))
                continue;
            const QString name = m_model->fileName(i);
            if (name.startsWith(u'.'))
                continue;
            if (m_kind == Kind::Files && !m_model->nameFilters().isEmpty() &&
                !QDir::match(m_model->nameFilters(), name))
                continue;
            names.append(name);
        }
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    if (names == m_entries)
        return;
    m_entries = names;
    Q_EMIT changed();
}
