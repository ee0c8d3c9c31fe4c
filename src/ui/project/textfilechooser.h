#pragma once

#include <QDialog>
#include <QStringList>

class FolderContents;
class FolderList;
class Interaction;
class PlacesSelector;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The file chooser "Locate and select files": the files of the folder shown on the left, the
// files chosen so far on the right. A file is chosen by "Select all", "Select highlighted" or a
// double click; it then leaves the file list, and a file already chosen (the same path, letter
// case counting) is never offered again. "&Done" ends it; the caller reads chosen().
class TextFileChooser final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextFileChooser)

public:
    TextFileChooser(Interaction &ui, const QString &projectName, const QFont &listFont,
                    QWidget *parent = nullptr);
    ~TextFileChooser() override;

    // The files already in the project, shown as chosen and never offered.
    void setChosen(const QStringList &paths);
    QStringList chosen() const;

    // The three ways of choosing.
    void selectAll();
    void selectHighlighted();
    void takeEntry(QListWidgetItem *item);

    PlacesSelector *places() const { return m_places; }
    FolderList *folderList() const { return m_folders; }
    QComboBox *filter() const { return m_filter; }
    QListWidget *fileList() const { return m_files; }
    QListWidget *chosenList() const { return m_chosen; }
    QPushButton *selectAllButton() const { return m_selectAll; }
    QPushButton *selectHighlightedButton() const { return m_selectHighlighted; }
    QPushButton *doneButton() const { return m_done; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fillFiles();
    void hideChosen();
    QString pathOf(const QListWidgetItem *item) const;

    Interaction &m_ui;
    QString m_projectName;
    FolderContents *m_contents;
    PlacesSelector *m_places;
    FolderList *m_folders;
    QComboBox *m_filter;
    QListWidget *m_files;
    QListWidget *m_chosen;
    QPushButton *m_selectAll;
    QPushButton *m_selectHighlighted;
    QPushButton *m_done;
};
