#pragma once

#include <QListWidget>

class FolderContents;

// The folder list of the project dialogs: the folders from the root down to the folder shown
// (each one step further in), then that folder's subfolders. The folder shown is highlighted
// after each move. A double click moves into the entry; every move makes the folder shown the
// process's current folder. The subfolders come in from the disk a moment after a move.
class FolderList final : public QListWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FolderList)

public:
    explicit FolderList(QWidget *parent = nullptr);
    ~FolderList() override;

    QString folder() const { return m_folder; }
    void setFolder(const QString &path);

    // The full path an entry stands for.
    static QString entryPath(const QListWidgetItem *item);
    // The highlighted entry's name ("/" for the root) and path; empty when none.
    QString highlightedText() const;
    QString highlightedPath() const;
    // The number of entries from the root down to the folder shown.
    int pathEntryCount() const { return m_pathEntries; }
    // Takes every entry after row off the list until the next move (the subfolders that come
    // in later stay away too).
    void dropEntriesAfter(int row);

Q_SIGNALS:
    // Fired after each move, with the folder now shown.
    void folderChanged(const QString &folder);
    // Fired on a double click on an entry, before the list moves into it.
    void aboutToOpen(QListWidgetItem *item);

private:
    void fillSubfolders();

    FolderContents *m_contents;
    QString m_folder;
    int m_pathEntries = 0;
    bool m_dropped = false;
};
