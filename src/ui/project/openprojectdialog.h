#pragma once

#include <QDialog>

class FolderList;
class PlacesSelector;
class QLabel;
class QPushButton;

// The project folder chooser, for opening a project and for erasing one (the caller sets the
// caption). Only a folder whose name holds ".mpf" can be chosen, and only once the list shows
// it or a folder inside it: the first double click on a project folder moves into it and
// enables "&OK", a second one on its entry chooses it.
class OpenProjectDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OpenProjectDialog)

public:
    explicit OpenProjectDialog(const QFont &listFont, QWidget *parent = nullptr);
    ~OpenProjectDialog() override;

    // Judges the highlighted entry: shows its name and the verdict, enables "&OK" when the
    // entry is a project folder that the list has opened (its name is part of the folder the
    // list shows), and then takes the project folder's own subfolders off the list. Returns
    // whether "&OK" is enabled.
    bool isProjectEntry();

    // The project folder chosen with "&OK" or a double click.
    QString chosenFolder() const { return m_chosen; }

    PlacesSelector *places() const { return m_places; }
    FolderList *folderList() const { return m_folders; }
    QLabel *entryLabel() const { return m_entry; }
    QLabel *verdictLabel() const { return m_verdict; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *okButton() const { return m_ok; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void choose();

    PlacesSelector *m_places;
    FolderList *m_folders;
    QLabel *m_entry;
    QLabel *m_verdict;
    QPushButton *m_cancel;
    QPushButton *m_ok;
    QString m_chosen;
};
