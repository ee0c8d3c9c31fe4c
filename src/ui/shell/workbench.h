#pragma once

#include "core/commands/actionids.h"
#include "core/project/projectsession.h"

#include <QString>

#include <functional>

class EditorWindow;
class Interaction;
class NodeTreeModel;
class ProgressWindow;
class QAction;
class QColor;
class QFont;
class QTreeView;
class QWidget;
class RetrievalChain;
class SettingsStore;

// What a tree pick does with the node chosen by a double click, Enter or "Code using latest".
enum class PickMode {
    None,
    Code,         // code the coding window's held range with the node
    Retrieval,    // offer the node to the retrieval dialog
    FindNext,     // find the next segment coded with the node
    FindPrevious, // find the previous segment coded with the node
    ExtraCode,    // as Code, on the current segment's range
    ChangeCode,   // as Code; the old segment is already removed
    Coincidence,  // take the node as first, then second node of the coefficient
    CodeRest,     // code every stretch that no segment covers with the node
};

// The main window as the features see it: the open project, the seam to the user, the tree's
// selection, the menu commands they carry out, node picks, the status bar and the editor that
// receives output. Features are given a Workbench and never the main window itself.
class Workbench
{
public:
    Workbench() = default;
    virtual ~Workbench();
    Workbench(const Workbench &) = delete;
    Workbench &operator=(const Workbench &) = delete;

    // The main window as a widget: parent and placement anchor of the features' windows.
    virtual QWidget *widget() = 0;
    virtual ProjectSession &state() = 0;
    virtual Interaction &interaction() = 0;
    virtual QTreeView *treeView() const = 0;
    virtual NodeTreeModel *treeModel() const = 0;
    virtual ProgressWindow *progressWindow() const = 0;
    // The text editor, the output surface of memos, printouts and reports.
    virtual EditorWindow *editor() const = 0;
    virtual void setEditor(EditorWindow *editor) = 0;
    virtual QFont defaultTextFont() const = 0;
    // The values kept between runs.
    virtual SettingsStore &settings() = 0;

    // The menu command with this objectName (every menu item has one).
    virtual QAction *action(const QString &objectName) const = 0;
    // Makes the named menu command run handler, in place of what it ran before.
    virtual void setCommand(const QString &objectName, std::function<void()> handler) = 0;
    // Sets projectOpen and the main menu's states for a project open or not.
    virtual void setCommandState(bool open) = 0;

    // The selected node of the tree view, or null.
    virtual Node *selectedNode() const = 0;
    virtual void selectNode(Node *node) = 0;

    // Asks for node picks: from now on a double click, Enter or "Code using latest" on a tree
    // node calls onPicked with it, until another request or endPick(). The request replaces
    // any earlier one.
    virtual void requestPick(PickMode mode, std::function<void(Node *)> onPicked) = 0;
    // Carries out the requested pick on the selected node (nothing without a request).
    virtual void runPick() = 0;
    virtual void endPick() = 0;
    virtual PickMode pickMode() const = 0;

    virtual void setStatusText(const QString &text) = 0;
    virtual void setStatusColor(const QColor &color) = 0;

    // Project lifecycle and the node file (see MainWindow).
    virtual bool openProject(const QString &path) = 0;
    virtual void closeProject() = 0;
    virtual bool writeNodeFile(bool clearAfter) = 0;
    // Hands the chain an analysis leaves ("value overlap node") to the retrieval, which runs by
    // it when a retrieval follows without "Set nodes".
    virtual void leaveRetrievalChain(const RetrievalChain &chain) = 0;
    // Reads the node file anew and shows the tree as opening a project does.
    virtual bool loadProjectTree() = 0;
    virtual void reindexCatalogs() = 0;
    // Shows a topic of the help document by its anchor (a context number's, or a name such as
    // "IDH_Upgrade").
    virtual void showHelpTopic(const QString &anchor) = 0;
    // The caption follows the open project.
    virtual void updateTitle() = 0;

    // The coding window opens and closes through these (menu bar 3 and its states).
    virtual void enterCodingState() = 0;
    virtual void leaveCodingState() = 0;
};
