#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
struct ProjectErasePlan;

// Shows everything that erasing a project removes, the folders above and the files below, and
// asks for "&Erase all". "&Cancel" is the default button, so Enter erases nothing.
class EraseProjectDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EraseProjectDialog)

public:
    explicit EraseProjectDialog(QWidget *parent = nullptr);
    ~EraseProjectDialog() override;

    // Empties both lists and fills them from plan.
    void showPlan(const ProjectErasePlan &plan);

    QListWidget *directoriesList() const { return m_directories; }
    QListWidget *filesList() const { return m_files; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *eraseButton() const { return m_erase; }

private:
    QListWidget *m_directories;
    QListWidget *m_files;
    QPushButton *m_cancel;
    QPushButton *m_erase;
};
