#pragma once

#include <QDialog>

class DbfTable;
class Interaction;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

// "Specify variable and limiting value": one condition of "Selection" at a time, a variable of
// the selected node's table, a relation and a limiting value; the button pressed says how the
// condition joins the next one or that the list ends. The variables are listed from the table
// given with setTable each time the dialog becomes active with an empty list.
class VariableLimitDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VariableLimitDialog)

public:
    // What exec() gives for each button; closing the window gives 0.
    static constexpr int endResult = 1;
    static constexpr int cancelAllResult = 2;
    static constexpr int andResult = 6;
    static constexpr int orResult = 7;

    VariableLimitDialog(Interaction &ui, QWidget *parent = nullptr);

    // The table whose variables are offered; not owned, and read only while the dialog is shown.
    void setTable(const DbfTable *table) { m_table = table; }
    // Empties the list, so that it is filled afresh when the dialog next becomes active.
    void clearList();
    void clearValue();

    // The chosen list entry (0 for the first variable listed, the table's fourth column), or -1.
    int variableIndex() const;
    void setVariableIndex(int index);
    // The chosen relation, 0 "Less than" to 5 "Not equal".
    int relation() const;
    void setRelation(int relation);
    QString value() const;

    QListWidget *variableList() const { return m_list; }
    QLineEdit *valueBox() const { return m_value; }
    QString typeText() const;
    QString nameText() const;

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillList();
    void showVariable();

    Interaction &m_ui;
    const DbfTable *m_table = nullptr;
    QListWidget *m_list;
    QRadioButton *m_relations[6];
    QLineEdit *m_value;
    QLabel *m_type;
    QLabel *m_name;
};
