#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSplitter;

// "Remove variables": the table's variables in "to keep" (left) and "to remove" (right); the
// user moves names between the lists and "&Do it" closes with OK. Closing it any other way
// changes nothing.
class RemoveVariablesDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemoveVariablesDialog)

public:
    // variables: the user's variables of the table, in table order; they start in "to keep".
    RemoveVariablesDialog(const QStringList &variables, const QFont &listFont,
                          QWidget *parent = nullptr);
    ~RemoveVariablesDialog() override;

    QStringList toKeep() const;
    QStringList toRemove() const;

    QListWidget *keepList() const { return m_keep; }
    QListWidget *removeList() const { return m_remove; }
    QSplitter *splitter() const { return m_splitter; }
    QPushButton *removeButton() const { return m_removeButton; }
    QPushButton *doItButton() const { return m_doIt; }
    QPushButton *keepButton() const { return m_keepButton; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    // Appends the selected names of from, in their order, to the end of to.
    void moveSelected(QListWidget *from, QListWidget *to);
    void moveOne(QListWidgetItem *item);
    // The user has turned to list: its move button works, the other one does not.
    void turnTo(QListWidget *list);

    QSplitter *m_splitter;
    QListWidget *m_keep;
    QListWidget *m_remove;
    QPushButton *m_removeButton;
    QPushButton *m_doIt;
    QPushButton *m_keepButton;
};
