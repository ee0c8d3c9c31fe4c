/*
 * Wires the Analyze commands and Calculate > Coincidence to the workbench. Table output and the
 * SPSS and STATA exports take one path. They reindex the catalogs if a reindex is pending and take
 * the selected node, refusing it without a variable table. They run a core builder through an
 * AnalysisRun whose status and notices go to the workbench, then hand back any overlap chain the
 * run gathered. Last comes a refusal, an error or the result. The coincidence command is a
 * long-lived object that collects two tree picks between start() and the second pick.
 */
#include "ui/analysis/analysiscommands.h"

#include "core/analysis/analysisrun.h"
#include "core/analysis/codetable.h"
#include "core/analysis/coincidence.h"
#include "core/analysis/exportbuilder.h"
#include "core/analysis/spsssyntax.h"
#include "core/analysis/statadofile.h"
#include "core/nodes/nodetree.h"
#include "ui/analysis/agreementcommand.h"
#include "ui/analysis/coincidencedialog.h"
#include "ui/analysis/reportoutput.h"
#include "ui/editor/editorwindow.h"
#include "ui/shell/interaction.h"
#include "ui/shell/workbench.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace {

// The status area takes the palette's button colour when picking starts and again when it ends.
QColor buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

// The callbacks capture the workbench by reference, so the run must not outlive it. Status lines
// go to the status text and notices to a message box over the main window.
AnalysisRun runFor(Workbench &w)
{
    AnalysisRun run(w.state());
    run.status = [&w](const QString &text) { w.setStatusText(text); };
    run.notice = [&w](const QString &text, const QString &caption) {
        w.interaction().inform(text, caption, w.widget());
    };
    return run;
}

void tableOutput(Workbench &w)
{
    if (w.state().reindexPending)
        w.reindexCatalogs();
    Node *node = w.selectedNode();
    if (!node)
        return;
    // Only nodes with a variable table can be analysed; any other node gets a timed message and
    // nothing runs.
    if (!hasVariableTable(node)) {
        w.interaction().timedMessage(u"No analyse based on "_s + node->name(), 10);
        return;
    }
    EditorWindow *editor = w.editor();
    if (!editor)
        return;
    // The editor is named and shown before the run, so it is already on screen while the table is
    // built.
    nameReport(editor, w.state().projectFolder, u"Output.rtf"_s);
    editor->showModeless();
    AnalysisRun run = runFor(w);
    const CodeTableResult r = codeTableLines(run, node, QDateTime::currentDateTime());
    // Clears whatever status the run left before any outcome is shown.
    w.setStatusText(QString());
    // The chain is handed back before the refusal and error checks, so a run that refuses or fails
    // still leaves it.
    if (!run.overlapChain.isEmpty())
        w.leaveRetrievalChain(run.overlapChain);
    // A refusal becomes a timed message and an error a message box with the run's caption; neither
    // adds anything to the editor.
    if (!r.refusal.isEmpty()) {
        w.interaction().timedMessage(r.refusal, 10);
        return;
    }
    if (!r.error.isEmpty()) {
        w.interaction().inform(r.error, r.caption, w.widget());
        return;
    }
    appendReport(editor, r.lines);
}

enum class Format { Spss, Stata };

void exportNode(Workbench &w, Format format, bool accumulated)
{
    if (w.state().reindexPending)
        w.reindexCatalogs();
    Node *node = w.selectedNode();
    if (!node)
        return;
    if (!hasVariableTable(node)) {
        w.interaction().timedMessage(u"No analyse based on "_s + node->name(), 10);
        return;
    }
    const bool spss = format == Format::Spss;
    // Cancelling the file dialog returns an empty path, which ends the command before any run.
    QString path = w.interaction().saveFileName(
        spss ? u"Save SPSS syntax file"_s : u"Save STATA do-file"_s, w.state().projectFolder,
        spss ? u"SPSS syntax (*.sps)"_s : u"STATA do-file (*.do)"_s, w.widget());
    if (path.isEmpty())
        return;
    // For example, a chosen path "codes" becomes "codes.sps" for SPSS or "codes.do" for STATA,
    // while "codes.txt" keeps its suffix.
    if (QFileInfo(path).suffix().isEmpty())
        path += spss ? u".sps"_s : u".do"_s; // the default extension
    // The absolute path is the one the text is built with, the one written, and the one the
    // success message names.
    path = QFileInfo(path).absoluteFilePath();

    AnalysisRun run = runFor(w);
    const ExportBuild b = buildExportData(run, node, accumulated);
    w.setStatusText(QString());
    if (!run.overlapChain.isEmpty())
        w.leaveRetrievalChain(run.overlapChain);
    if (!b.refusal.isEmpty()) {
        w.interaction().timedMessage(b.refusal, 10);
        return;
    }
    // Errors from building and from writing share this variable, so both end in the same message
    // box.
    QString error = b.error;
    if (error.isEmpty()) {
        const QDateTime now = QDateTime::currentDateTime();
        const QString text =
            spss ? spssSyntaxText(b.data, path, now) : stataDoFileText(b.data, path, now);
        writeExportFile(path, text, &error);
    }
    if (!error.isEmpty()) {
        // Nothing was written: no notice of success.
        w.interaction().inform(error, u"Error"_s, w.widget());
        return;
    }
    w.interaction().timedMessage((spss ? u"Now generated SPSS syntax file named "_s
                                       : u"Now generated STATA do-file named "_s) +
                                     path,
                                 10);
}

// "Calculate" > "Coincidence": the dialog, the two picks and the report.
class CoincidenceCommand final : public QObject
{
public:
    // Parented to the main widget, which deletes it. The tree signals clear m_first, so the second
    // pick never pairs with a node that was destroyed or reset away.
    explicit CoincidenceCommand(Workbench &w)
        : QObject(w.widget()), m_w(w), m_dialog(new CoincidenceDialog(w.widget()))
    {
        // A picked node that goes away before the second pick is forgotten.
        NodeTree &tree = w.state().tree;
        connect(&tree, &NodeTree::nodeAboutToBeDestroyed, this, [this](Node *n) {
            if (n == m_first)
                m_first = nullptr;
        });
        connect(&tree, &NodeTree::aboutToReset, this, [this] { m_first = nullptr; });
    }

    // Restarting discards a first pick left over from an unfinished earlier round.
    void start()
    {
        m_dialog->showBeside(m_w.widget());
        m_w.setStatusColor(buttonFace());
        m_w.setStatusText(u"Select a node"_s);
        m_first = nullptr;
        m_w.requestPick(PickMode::Coincidence, [this](Node *n) { picked(n); });
    }

private:
    void picked(Node *n)
    {
        // A text file's node takes no codings: the pick passes over it.
        const Node *files = m_w.state().tree.filesNode();
        // Null picks and direct children of the files node are ignored, and the pick mode stays
        // on.
        if (!n || (files && n->parent() == files))
            return;
        // The first valid pick is only remembered. The second one, even the same node again, ends
        // the pick, writes the report and hides the dialog.
        if (!m_first) {
            m_first = n;
            m_dialog->firstEdit()->setText(n->name());
            return;
        }
        m_dialog->secondEdit()->setText(n->name());
        m_w.endPick();
        m_w.setStatusColor(buttonFace());
        m_w.setStatusText(QString());
        report(m_first, n);
        m_first = nullptr;
        m_dialog->hide();
    }

    void report(const Node *first, const Node *second)
    {
        EditorWindow *editor = m_w.editor();
        if (!editor)
            return;
        AnalysisRun run = runFor(m_w);
        const CoincidenceResult r = coincidenceLines(run, first, second);
        // On failure nothing is appended and the editor is not shown.
        if (!r.ok()) {
            m_w.interaction().inform(r.error, r.caption, m_w.widget());
            return;
        }
        appendReport(editor, r.lines);
        // Named after the lines are in: appending may give the editor the output name.
        nameReport(editor, m_w.state().projectFolder, u"Coincidence.rtf"_s);
        editor->showModeless();
    }

    Workbench &m_w;
    CoincidenceDialog *m_dialog;
    Node *m_first = nullptr;
};

} // namespace

// The lambdas capture the workbench by reference, so it must outlive the commands.
void installAnalysisCommands(Workbench &w)
{
    w.setCommand(ActionId::TableOutput, [&w] { tableOutput(w); });
    w.setCommand(ActionId::SpssOutput, [&w] { exportNode(w, Format::Spss, false); });
    w.setCommand(ActionId::SpssAccumulated, [&w] { exportNode(w, Format::Spss, true); });
    w.setCommand(ActionId::StataOutput, [&w] { exportNode(w, Format::Stata, false); });
    auto *coincidence = new CoincidenceCommand(w);
    w.setCommand(ActionId::Coincidence, [coincidence] { coincidence->start(); });
    w.setCommand(ActionId::CompareCoders, [&w] { compareCodersCommand(w); });
}
