#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QFileSystemModel;

// The folders or the files in one folder, as the folder and file lists of the project dialogs
// show them. The file system model gathers the entries in the background and watches the folder,
// so the entries come in a moment after setFolder and follow the disk afterwards; changed()
// says when they are different. Hidden entries (names beginning with ".") are left out.
class FolderContents final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FolderContents)

public:
    enum class Kind { Folders, Files };

    explicit FolderContents(Kind kind, QObject *parent = nullptr);
    ~FolderContents() override;

    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }
    // Masks such as "*.rtf" for the files (letter case does not count); empty: every file.
    void setNameFilters(const QStringList &masks);

    // The entries' names, sorted without regard to letter case.
    QStringList entries() const { return m_entries; }

Q_SIGNALS:
    // Fired when entries() is different from what it was, after setFolder, a new filter, or a
    // change on the disk.
    void changed();

private:
    void refresh();

    Kind m_kind;
    QFileSystemModel *m_model;
    QString m_folder;
    QStringList m_entries;
};
