/*
 * Wires the main window's retrieval commands to one shared RetrievalQuery. "Set nodes" enters pick
 * mode, and each picked node goes through the Specify retrieval dialog and is appended to the
 * chain with the chosen operator; the end operator closes the chain and runs a text report. run()
 * asks the editor to save, calls runRetrieval with a WindowObserver, shows the returned document
 * and then the queued notices. selection() gathers conditions in a loop of the limit dialog and
 * applies them to the selected node's table. Tree signals drop the chain or the whole query so
 * that it never points at a dead node.
 */
#include "ui/retrieval/retrievalcommands.h"

#include "core/nodes/nodetree.h"
#include "core/retrieval/conditions.h"
#include "core/retrieval/retrievalreport.h"
#include "core/variables/variabletable.h"
#include "ui/editor/editorwindow.h"
#include "ui/retrieval/specifyretrievaldialog.h"
#include "ui/retrieval/variablelimitdialog.h"
#include "ui/shell/interaction.h"
#include "ui/shell/progresswindow.h"
#include "ui/shell/workbench.h"

#include <QApplication>
#include <QList>
#include <QListWidget>
#include <QPalette>
#include <QTextDocument>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// What a report run tells goes to the main window's status bar and the interaction seam. The
// timed notices (a text without hits) are kept until the report is shown, and then shown
// together above it, so that neither waits for the other.
class WindowObserver final : public RetrievalObserver
{
public:
    explicit WindowObserver(Workbench &w) : m_w(w) {}
    // Timed messages are only queued here, so none is seen until showNotices is called after the
    // report.
    void timedMessage(const QString &text, int seconds) override
    {
        m_notices.append({text, seconds});
    }
    // Shows the queued messages in arrival order and empties the queue, so a second call shows
    // nothing.
    void showNotices()
    {
        for (const auto &[text, seconds] : std::as_const(m_notices))
            m_w.interaction().timedMessage(text, seconds);
        m_notices.clear();
    }
    void statusText(const QString &text) override { m_w.setStatusText(text); }
    // Errors are not queued: they are shown at once, with the main window's widget as parent.
    void error(const QString &caption, const QString &text) override
    {
        m_w.interaction().inform(text, caption, m_w.widget());
    }

private:
    Workbench &m_w;
    QList<std::pair<QString, int>> m_notices;
};

// The neutral status colour, set when picking starts and again after each pick that continues the
// chain.
QColor buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

} // namespace

// Both dialogs are made once, parented to the main window, and reused for every pick and
// selection. The main window's widget is also this object's QObject parent, so this object is
// deleted along with it.
RetrievalCommands::RetrievalCommands(Workbench &w)
    : QObject(w.widget()), m_w(w), m_specify(new SpecifyRetrievalDialog(w.widget())),
      m_limit(new VariableLimitDialog(w.interaction(), w.widget()))
{
    m_limit->variableList()->setFont(w.defaultTextFont());
    // The query refers to nodes: it never outlives them.
    NodeTree &tree = w.state().tree;
    // Only the chain is dropped, and only when it names the node going away; the Selection
    // conditions stay.
    connect(&tree, &NodeTree::nodeAboutToBeDestroyed, this, [this](Node *n) {
        if (m_query.refersTo(n))
            m_query.chain.clear();
    });
    // A reset discards everything: chain, conditions and mode.
    connect(&tree, &NodeTree::aboutToReset, this, [this] { m_query = RetrievalQuery(); });
}

RetrievalCommands::~RetrievalCommands() = default;

// Runs a pending reindex first, then clears the chain but keeps the conditions, and routes every
// later pick in the tree to pick().
void RetrievalCommands::setNodes()
{
    ProjectSession &s = m_w.state();
    if (s.reindexPending)
        m_w.reindexCatalogs();
    m_query.chain.clear();
    m_w.setStatusColor(buttonFace());
    m_w.setStatusText(u"Select a node"_s);
    m_w.requestPick(PickMode::Retrieval, [this](Node *n) { pick(n); });
}

// If the chain is empty, the selected node alone is used, closed with the end operator; with no
// selected node nothing runs. A chain already built is run as it stands.
void RetrievalCommands::retrieve(int mode)
{
    if (m_query.chain.isEmpty()) {
        Node *n = m_w.selectedNode();
        if (!n)
            return;
        // pick() passes whether any Selection conditions exist; this single-node chain always
        // passes false.
        appendNode(m_query.chain, n, false, opEnd);
    }
    run(mode);
}

void RetrievalCommands::retrieveTextAndMemo()
{
    Node *n = m_w.selectedNode();
    if (!n)
        return;
    // Any chain picked so far is discarded, so this report always covers the selected node only.
    m_query.chain.clear();
    appendNode(m_query.chain, n, false, opEnd);
    run(retrieveTextAndMemos);
}

// Shows the Specify dialog once per picked node. Any result other than OK, including closing the
// window, ends picking and drops every node picked so far.
void RetrievalCommands::pick(Node *node)
{
    const int result = m_w.interaction().exec(*m_specify);
    if (result != SpecifyRetrievalDialog::okResult) {
        endPicking();
        m_query.chain.clear();
        return;
    }
    const int choice = m_specify->choice();
    appendNode(m_query.chain, node, !m_query.conditions.empty(), choice);
    // The end choice finishes picking and runs a text-segment report. Overlap or plus leaves pick
    // mode on, so the next pick extends the same chain.
    if (choice == opEnd) {
        endPicking();
        run(retrieveText);
    } else {
        // The next double click picks the next node.
        m_w.setStatusColor(buttonFace());
    }
}

void RetrievalCommands::endPicking()
{
    m_w.endPick();
    m_w.setStatusText(QString());
}

// Does nothing without an editor or when the save check answers false; in both cases the query is
// left as it was. The wait cursor covers only the retrieval itself.
void RetrievalCommands::run(int mode)
{
    EditorWindow *editor = m_w.editor();
    if (!editor)
        return;
    // The report replaces the editor's text: unsaved text there is offered for saving first.
    if (!editor->checkEditorSave())
        return;
    ProjectSession &s = m_w.state();
    WindowObserver observer(m_w);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_query.mode = mode;
    const RetrievalReport report =
        runRetrieval(s, m_query, &observer, QDateTime::currentDateTime(), m_w.progressWindow());
    QApplication::restoreOverrideCursor();
    // The chain is cleared only after a complete run, so after an incomplete run a later retrieve
    // without "Set nodes" uses the same chain again.
    if (report.complete)
        m_query.chain.clear();
    // The report is shown only when runRetrieval produced a document. Its proposed path is the
    // project folder, a slash and reportFileName().
    if (report.document)
        editor->showReport(*report.document, s.projectFolder + u'/' + reportFileName());
    observer.showNotices();
}

// A failed sync is reported but does not stop the command. It stops only when the sync says the
// table can't be shown or the node has no table.
void RetrievalCommands::selection()
{
    Node *node = m_w.selectedNode();
    if (!node)
        return;
    ProjectSession &s = m_w.state();
    const SyncResult synced = syncVariableTable(s.tree, node, s.projectFolder);
    if (!synced.ok())
        m_w.interaction().inform(synced.error, u"Error"_s, m_w.widget());
    VariableTable *table = variableTable(node);
    if (!synced.showable || !table)
        return;

    ConditionList &conditions = m_query.conditions;
    // Each Selection starts from an empty list, so it replaces the conditions of the previous one.
    conditions.clear();
    m_limit->setTable(&table->dbf());
    int result = 0;
    // And and Or each add a condition and ask again; End adds the last one and stops; Cancel all
    // empties the list and stops. Closing the window stops and keeps what was gathered. Example:
    // And, then End gives two conditions joined by joinAnd and then joinEnd.
    do {
        m_limit->clearValue();
        result = m_w.interaction().exec(*m_limit);
        int join = -1;
        if (result == VariableLimitDialog::endResult)
            join = joinEnd;
        else if (result == VariableLimitDialog::andResult)
            join = joinAnd;
        else if (result == VariableLimitDialog::orResult)
            join = joinOr;
        if (join >= 0) {
            // Turns the list row into a table column: row 0 is column 3, the first column the
            // dialog lists.
            conditions.push_back(Condition{m_limit->variableIndex() + 3, m_limit->relation(),
                                           m_limit->value(), join});
        } else if (result == VariableLimitDialog::cancelAllResult) {
            conditions.clear();
        }
    } while (result == VariableLimitDialog::andResult || result == VariableLimitDialog::orResult);
    // Emptying the list makes the next Selection list the variables of whatever table it is given.
    // Setting the table to null leaves the dialog holding no table between runs.
    m_limit->clearList();
    m_limit->setTable(nullptr);

    // An empty list is passed as null, not as an empty list.
    const SelectionResult r =
        applySelection(s.tree, node, table->dbf(), conditions.empty() ? nullptr : &conditions);
    if (!r.ok())
        m_w.interaction().inform(r.error, u"Error"_s, m_w.widget());
}

// The commands capture the raw pointer. The object lives as long as the main window's widget, its
// QObject parent.
RetrievalCommands *installRetrievalCommands(Workbench &w)
{
    auto *c = new RetrievalCommands(w);
    w.setCommand(ActionId::SetNodes, [c] { c->setNodes(); });
    w.setCommand(ActionId::RetrieveSegments, [c] { c->retrieve(retrieveText); });
    w.setCommand(ActionId::RetrieveMemos, [c] { c->retrieve(retrieveMemos); });
    w.setCommand(ActionId::RetrieveBoth, [c] { c->retrieveTextAndMemo(); });
    w.setCommand(ActionId::Selection, [c] { c->selection(); });
    return c;
}
