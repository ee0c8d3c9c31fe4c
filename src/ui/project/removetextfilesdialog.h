#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

#include <functional>

class QListWidget;
class QListWidgetItem;
class QPushButton;

// "Remove file from project": the project's text files; "&Remove " takes the highlighted ones
// out and closes, a double click takes one out and keeps the dialog open, "&Done" closes.
class RemoveTextFilesDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemoveTextFilesDialog)

public:
    // Takes the text file with this node identifier out of the project.
    using Remover = std::function<void(qint32 nodeId)>;

    // files: each text file's path and its node's identifier, in tree order.
    RemoveTextFilesDialog(const QList<QPair<QString, qint32>> &files, Remover remove,
                          const QFont &listFont, QWidget *parent = nullptr);
    ~RemoveTextFilesDialog() override;

    QListWidget *fileList() const { return m_list; }
    QPushButton *removeButton() const { return m_remove; }
    QPushButton *doneButton() const { return m_done; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void removeHighlighted();
    void removeOne(QListWidgetItem *item);

    Remover m_removeFile;
    QListWidget *m_list;
    QPushButton *m_remove;
    QPushButton *m_done;
};
