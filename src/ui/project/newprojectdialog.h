#pragma once

#include <QDialog>

class FolderList;
class Interaction;
class PlacesSelector;
class QLineEdit;
class QPushButton;

// "Define new project": the project's name and the folder in which its folder is made. "&OK"
// closes it only when the name passes the name check and the folder lies in no project folder;
// "&Make dir" makes a subfolder there first.
class NewProjectDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewProjectDialog)

public:
    NewProjectDialog(Interaction &ui, const QFont &listFont, QWidget *parent = nullptr);
    ~NewProjectDialog() override;

    // The name box's text as typed, and the folder the list shows.
    QString typedName() const;
    QString folder() const;

    QLineEdit *nameBox() const { return m_name; }
    PlacesSelector *places() const { return m_places; }
    FolderList *folderList() const { return m_folders; }
    QPushButton *makeDirButton() const { return m_makeDir; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *okButton() const { return m_ok; }

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void tryAccept();
    void makeDir();
    bool folderIsAllowed();

    Interaction &m_ui;
    QLineEdit *m_name;
    PlacesSelector *m_places;
    FolderList *m_folders;
    QPushButton *m_makeDir;
    QPushButton *m_cancel;
    QPushButton *m_ok;
    bool m_started = false;
};
