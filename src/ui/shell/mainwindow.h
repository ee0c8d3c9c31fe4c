#pragma once

#include "core/project/projectsession.h"

#include <QFont>
#include <QHash>
#include <QMainWindow>

#include <array>
#include <functional>

class HelpWindow;
class Interaction;
class NodeTreeModel;
class QLabel;
class QMenu;
class QTreeView;
class SettingsStore;
class AboutDialog;
class EditorWindow;
class ProgressWindow;
class MessageWindow;

// The main window: the program. It holds the program state (ProjectSession), shows the node tree,
// switches between its three menu bars (main, node editing, coding), and carries out picks on
// the tree for the coding, retrieval and coincidence windows.
class MainWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    enum MenuBar { MainMenu1 = 1, MainMenu2 = 2, MainMenu3 = 3 };

    MainWindow(Interaction &ui, SettingsStore &settings, QWidget *parent = nullptr);
    ~MainWindow() override;

    ProjectSession &state() { return m_state; }
    Interaction &interaction() { return m_ui; }
    QTreeView *treeView() const { return m_treeView; }
    NodeTreeModel *treeModel() const { return m_model; }
    MessageWindow *messageWindow() const { return m_message; }
    ProgressWindow *progressWindow() const { return m_progress; }
    QMenu *popupMenu() const { return m_popup; }
    // The text editor, the output surface of memos, printouts and reports.
    EditorWindow *editor() const { return m_editor; }
    void setEditor(EditorWindow *editor) { m_editor = editor; }
    MenuBar currentMenuBar() const { return m_menuBar; }
    // The action with this objectName (every menu item has one).
    QAction *action(const QString &objectName) const;
    QFont defaultTextFont() const { return m_defaultTextFont; }
    QString statusText() const;
    QColor statusColor() const;

    // The selected node of the tree view, or null.
    Node *selectedNode() const;
    void selectNode(Node *node);

    // Sets projectOpen and the main menu's states for a project open or not.
    void setCommandState(bool open);
    // Carries out pickMode on the selected node.
    void runPick();
    // The coding, retrieval and coincidence windows say here what a pick does for them.
    void setPickHandler(PickMode mode, std::function<void(Node *)> handler);

    // Project lifecycle.
    bool openProject(const QString &path);
    void saveProject();
    void closeProject();
    // Writes the node file; reports a failure ("Node File problem") and then keeps the tree and
    // its modified mark. With clearAfter (and a successful write) the tree is emptied.
    bool writeNodeFile(bool clearAfter);
    // Rebuilds the tree from the node file and expands it; reports a file it cannot read.
    bool readNodeFile();
    // The load sequence of opening a project: read, attach tables, collapse passive nodes,
    // select the top node, clear the modified mark, remember the project as the last one.
    bool loadProjectTree();
    // Brings every catalog in line with the tree after moves and purges.
    void reindexCatalogs();

    // The coding window opens and closes through these (menu bar 3 and its states).
    void enterCodingState();
    void leaveCodingState();

    // Makes the named menu command run handler, in place of what it ran before (at first
    // "Not available yet" for the commands whose windows come with other subsystems).
    void setCommand(const QString &objectName, std::function<void()> handler);

    // Shows the help topic of a context number; 0 shows the contents.
    void showHelp(int context);
    HelpWindow *helpWindow();

Q_SIGNALS:
    // Fired by "Code using latest" and "Cancel " after their work: the coding window comes to
    // the front.
    void codingWindowToFront();
    // Fired by "Cancel ": the coding window drops its selection.
    void codingSelectionCancelled();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QAction *makeAction(const QString &objectName, const QString &caption, int helpContext = 0,
                        const QString &hint = QString());
    QMenu *makeMenu(const QString &objectName, const QString &caption, int helpContext = 0,
                    const QString &hint = QString());
    void buildMenus();
    void buildPopup();
    void showMenuBar(MenuBar bar);
    void onSelectionChanged();
    void becomeActive();
    void updateLastProjectItem();
    void updateTitle();
    void setStatus(const QString &text);
    void setStatusColor(const QColor &c);
    void notAvailable();
    void chooseDefaultFont();
    int helpContextAt(QObject *o) const;

    Interaction &m_ui;
    SettingsStore &m_settings;
    ProjectSession m_state;
    QTreeView *m_treeView;
    NodeTreeModel *m_model;
    QLabel *m_status;
    QMenuBar *m_bar;
    std::array<QList<QAction *>, 4> m_barActions; // the top-level items of bars 1 to 3
    MenuBar m_menuBar = MainMenu1;
    QMenu *m_popup = nullptr;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMetaObject::Connection> m_commands;
    QFont m_defaultTextFont;
    std::array<std::function<void(Node *)>, 9> m_pickHandlers;
    QAction *m_hoveredAction = nullptr;

    MessageWindow *m_message = nullptr;
    AboutDialog *m_about = nullptr;
    ProgressWindow *m_progress = nullptr;
    HelpWindow *m_help = nullptr;
    EditorWindow *m_editor = nullptr;
};
