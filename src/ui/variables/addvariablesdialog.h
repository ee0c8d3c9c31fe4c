#pragma once

#include <QDialog>
#include <QStringList>

class Interaction;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// "Add variables": the user names variables one at a time, each numerical or alphabetical with
// a maximum size, and collects them in a list; "&Do it" closes with OK and the list is added to
// the table. Names the table cannot take (see variableNameRefusal) and sizes it cannot hold are
// refused at "&Add" with the reason, so that the list holds only what the rebuild will accept.
class AddVariablesDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddVariablesDialog)

public:
    // tableFields: the names of the columns the table has now.
    AddVariablesDialog(Interaction &ui, const QStringList &tableFields, const QFont &listFont,
                       QWidget *parent = nullptr);
    ~AddVariablesDialog() override;

    // The pending variables: names and their size texts ("0" numerical, else the maximum size
    // of an alphabetical variable); entry k of one belongs to entry k of the other.
    QStringList names() const { return m_names; }
    QStringList sizeTexts() const { return m_sizes; }

    QLineEdit *nameEdit() const { return m_name; }
    QRadioButton *numericalButton() const { return m_numerical; }
    QRadioButton *alphabeticalButton() const { return m_alphabetical; }
    QLineEdit *sizeEdit() const { return m_size; }
    QListWidget *pendingList() const { return m_list; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *doItButton() const { return m_doIt; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void addPending();
    void deleteSelected();

    Interaction &m_ui;
    QStringList m_tableFields;
    QStringList m_names;
    QStringList m_sizes;
    QLineEdit *m_name;
    QRadioButton *m_numerical;
    QRadioButton *m_alphabetical;
    QLineEdit *m_size;
    QListWidget *m_list;
    QPushButton *m_add;
    QPushButton *m_delete;
    QPushButton *m_cancel;
    QPushButton *m_doIt;
};
