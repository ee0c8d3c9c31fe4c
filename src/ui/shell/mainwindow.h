#pragma once

#include "core/project/projectsession.h"
#include "ui/shell/workbench.h"

#include <QFont>
#include <QHash>
#include <QMainWindow>

#include <array>
#include <functional>

class DelayedWriter;
struct ProjectOpenReport;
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

// The main window: the program. It holds the open project (ProjectSession), shows the node tree,
// switches between its three menu bars (main, node editing, coding), routes each menu command to
// the feature that set it, and carries out the node picks features request. Features see it as
// a Workbench.
class MainWindow final : public QMainWindow, public Workbench
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    enum MenuBar { MainMenu1 = 1, MainMenu2 = 2, MainMenu3 = 3 };

    MainWindow(Interaction &ui, SettingsStore &settings, QWidget *parent = nullptr);
    ~MainWindow() override;

    ProjectSession &state() override { return m_state; }
    Interaction &interaction() override { return m_ui; }
    QTreeView *treeView() const override { return m_treeView; }
    NodeTreeModel *treeModel() const override { return m_model; }
    MessageWindow *messageWindow() const { return m_message; }
    ProgressWindow *progressWindow() const override { return m_progress; }
    QMenu *popupMenu() const { return m_popup; }
    // The text editor, the output surface of memos, printouts and reports.
    EditorWindow *editor() const override { return m_editor; }
    void setEditor(EditorWindow *editor) override { m_editor = editor; }
    MenuBar currentMenuBar() const { return m_menuBar; }
    // The action with this objectName (every menu item has one).
    QAction *action(const QString &objectName) const override;
    QFont defaultTextFont() const override { return m_defaultTextFont; }
    SettingsStore &settings() override { return m_settings; }
    QString statusText() const;
    QColor statusColor() const;

    // The selected node of the tree view, or null.
    Node *selectedNode() const override;
    void selectNode(Node *node) override;

    // Sets projectOpen and the main menu's states for a project open or not.
    void setCommandState(bool open) override;
    // Carries out pickMode on the selected node.
    void runPick() override;
    void requestPick(PickMode mode, std::function<void(Node *)> onPicked) override;
    void endPick() override;
    PickMode pickMode() const override { return m_pickMode; }
    QWidget *widget() override { return this; }
    void setStatusText(const QString &text) override { setStatus(text); }
    void setStatusColor(const QColor &c) override;
    void updateTitle() override;

    // Project lifecycle.
    bool openProject(const QString &path) override;
    void saveProject();
    void closeProject() override;
    // Writes the node file; reports a failure ("Node File problem") and then keeps the tree and
    // its modified mark. With clearAfter (and a successful write) the tree is emptied.
    bool writeNodeFile(bool clearAfter) override;
    // Writes the node file shortly after every change of the tree (a burst of changes makes one
    // write), so that a crash or a kill loses at most that last moment of tree editing.
    DelayedWriter *nodeFileWriter() const { return m_nodeFileWriter; }
    // Reads the open project's tree anew as opening it does (ProjectOpener::read) and shows it:
    // what the reading found, passive nodes collapsed, the top node selected; remembers the
    // project as the last one.
    bool loadProjectTree() override;
    void leaveRetrievalChain(const RetrievalChain &chain) override;
    // Brings every catalog in line with the tree after moves and purges.
    void reindexCatalogs() override;

    // The coding window opens and closes through these (menu bar 3 and its states).
    void enterCodingState() override;
    void leaveCodingState() override;

    // Makes the named menu command run handler, in place of what it ran before (at first
    // "Not available yet" for the commands whose windows come with other subsystems).
    void setCommand(const QString &objectName, std::function<void()> handler) override;

    // Shows the help topic of a context number; 0 shows the contents.
    void showHelp(int context);
    void showHelpTopic(const QString &anchor) override;
    HelpWindow *helpWindow();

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
    void setStatus(const QString &text);
    void notAvailable();
    // When another program holds the lock of the project being opened (or none can be taken),
    // asks whether to open it read-only. False when the user declines.
    bool askReadOnly(const ProjectOpenReport &r);
    // Shows the tree just read and what opening it found, each group in a message of its own.
    void presentOpenReport(const ProjectOpenReport &r);
    // Turns off the commands that change the project while it is open read-only.
    void applyReadOnly();
    void chooseDefaultFont();
    // What the node file writer writes: the open, writable project's tree while it is marked
    // modified; nothing otherwise.
    void keepNodeFileWritten();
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
    PickMode m_pickMode = PickMode::None;
    std::function<void(Node *)> m_onPicked;
    QAction *m_hoveredAction = nullptr;

    MessageWindow *m_message = nullptr;
    AboutDialog *m_about = nullptr;
    ProgressWindow *m_progress = nullptr;
    HelpWindow *m_help = nullptr;
    EditorWindow *m_editor = nullptr;
    DelayedWriter *m_nodeFileWriter = nullptr;
};
