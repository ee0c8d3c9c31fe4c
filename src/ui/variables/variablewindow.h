#pragma once

#include <QFont>
#include <QMainWindow>

class Interaction;
class QLabel;
class QTableView;
class VarCellDelegate;
class VariableTable;
class VariableTableModel;

// The variable window ("DataBase"): a values node's table in a grid, the user's variables
// editable, and the menu that adds and removes variables. It is shown modally by the commands
// that show a table; the table stays open in the node's data when it closes.
class VariableWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VariableWindow)

public:
    // What the window does when it comes up.
    enum Mode { ShowTable = 0, AddOnShow = 1, RemoveOnShow = -1 };

    // mainWindow places the window and its dialogs; projectFolder is where a rebuilt table is
    // written; textFont is the font of the dialogs' lists.
    VariableWindow(Interaction &ui, QWidget &mainWindow, VariableTable &table,
                   const QString &projectFolder, const QFont &textFont, QWidget *parent = nullptr);
    ~VariableWindow() override;

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    // Whether the window has been given its place (the first time it comes up); a window
    // given a remembered place by the caller counts as placed.
    bool isPlaced() const { return m_placed; }
    void setPlaced(bool placed) { m_placed = placed; }

    QTableView *grid() const { return m_grid; }
    VariableTableModel *model() const { return m_model; }
    VarCellDelegate *delegate() const { return m_delegate; }
    QString statusText() const;

    // The window menu's commands.
    void addVariables();
    void removeVariables();
    // Stores the value being typed into a cell, if any, and closes its editor.
    void commitEdit();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void placeFirstTime();
    void setFirstColumnWidth();
    void runMode();
    void afterRebuild(bool ok, const QString &error);
    void showRefusal(const QString &why);

    Interaction &m_ui;
    QWidget &m_mainWindow;
    VariableTable &m_table;
    QString m_projectFolder;
    QFont m_textFont;
    Mode m_mode = ShowTable;
    bool m_placed = false;
    QTableView *m_grid;
    VariableTableModel *m_model;
    VarCellDelegate *m_delegate;
    QLabel *m_status;
};
