/*
 * Runs the "Compare coders" dialog, which compares the open project's codings with those of
 * another copy of the project in a second folder. It writes the agreement report into the editor.
 * The dialog's signals go to lambdas that capture this function's locals by reference; these
 * locals last until the dialog closes, because ui.exec runs it before the function returns. A
 * successful comparison fills rows, csv and tabText, which copying and saving use; before one,
 * they are empty.
 */
#include "ui/analysis/agreementcommand.h"

#include "core/analysis/agreement.h"
#include "core/analysis/agreementreport.h"
#include "core/analysis/analysisrun.h"
#include "core/nodes/nodetree.h"
#include "core/platform/atomicfile.h"
#include "core/platform/settings.h"
#include "core/project/textfiles.h"
#include "ui/analysis/agreementdialog.h"
#include "ui/analysis/reportoutput.h"
#include "ui/editor/editorwindow.h"
#include "ui/project/openprojectdialog.h"
#include "ui/shell/interaction.h"
#include "ui/shell/workbench.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>

using namespace Qt::StringLiterals;

namespace {

const QString caption = u"Compare coders"_s;

// Whether the codes of node (and below it) can be compared: a code, not the top node, the
// files node with its texts or anything in the Trash.
bool isCode(const NodeTree &tree, const Node *node)
{
    return node && node != tree.topNode() && node != tree.filesNode() && !isTextFileNode(node) &&
           !isInTrash(node);
}

// The table as HTML, so that word processors and spreadsheets paste a table.
QString htmlTable(const QList<QStringList> &rows)
{
    // The first row becomes header cells and the others data cells, each field HTML-escaped.
    QString html = u"<table>"_s;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        html += u"<tr>"_s;
        for (const QString &f : rows[r])
            html += (r == 0 ? u"<th>"_s : u"<td>"_s) + f.toHtmlEscaped() +
                    (r == 0 ? u"</th>"_s : u"</td>"_s);
        html += u"</tr>"_s;
    }
    return html + u"</table>"_s;
}

AnalysisRun runFor(Workbench &w, ProjectSession &session)
{
    AnalysisRun run(session);
    // The run reports its progress in the workbench's status bar.
    run.status = [&w](const QString &text) { w.setStatusText(text); };
    return run;
}

} // namespace

void compareCodersCommand(Workbench &w)
{
    ProjectSession &st = w.state();
    if (!st.hasProject())
        return;
    Interaction &ui = w.interaction();
    Node *selected = w.selectedNode();
    // Only a code selection gives a scope; otherwise the dialog's node-only option has no node.
    const Node *scope = isCode(st.tree, selected) ? selected : nullptr;
    const QList<Node *> texts = textFileNodes(st.tree);
    // Texts without the nsPassive bit count as active; the dialog shows this count beside the
    // total.
    const auto active = std::count_if(texts.begin(), texts.end(),
                                      [](const Node *n) { return !(n->state() & nsPassive); });
    AgreementDialog dialog(w.widget());
    dialog.prepare(scope ? scope->name() : QString(), int(active), int(texts.size()),
                   w.settings().segmentAgreementPercent());

    // The figures of the last comparison, for copying and saving.
    QList<QStringList> rows;
    QByteArray csv;
    QString tabText;

    QObject::connect(&dialog, &AgreementDialog::browseRequested, &dialog, [&] {
        OpenProjectDialog chooser(w.defaultTextFont(), &dialog);
        chooser.setWindowTitle(u"The other coder's project"_s);
        if (ui.exec(chooser) == QDialog::Accepted)
            dialog.folderEdit()->setText(chooser.chosenFolder());
    });

    QObject::connect(&dialog, &AgreementDialog::compareRequested, &dialog, [&] {
        // The checks run in order: a folder is given, it is not this project's folder, and it
        // opens.
        const QString folder = dialog.otherFolder();
        if (folder.isEmpty()) {
            ui.inform(u"Give the project folder of the other coder's copy of the project."_s,
                      caption, &dialog);
            return;
        }
        if (sameProjectFolder(st.projectFolder, folder)) {
            ui.inform(sameProjectText(), u"Error"_s, &dialog);
            return;
        }
        ProjectSession other;
        QStringList warnings;
        // The other project goes into its own session, apart from st; its warnings are kept for
        // the report.
        const ProjectResult opened = openProjectToRead(folder, other, &warnings);
        if (!opened.ok) {
            ui.inform(opened.message, opened.caption, &dialog);
            return;
        }
        AgreementOptions options;
        options.below = dialog.nodeCodesOnly() ? scope : nullptr;
        options.passiveTexts = dialog.allTexts();
        options.threshold = dialog.threshold();
        // The threshold is stored in the settings before the comparison runs, so the dialog's next
        // opening offers it.
        w.settings().setSegmentAgreementPercent(options.threshold);
        AnalysisRun first = runFor(w, st);
        AnalysisRun second = runFor(w, other);
        AgreementResult r = compareCoders(first, second, options);
        // The status text is cleared whether or not the comparison succeeded.
        w.setStatusText(QString());
        if (!r.ok()) {
            ui.inform(r.error, r.caption, &dialog);
            return;
        }
        QStringList opening;
        for (const QString &warning : std::as_const(warnings))
            opening << u"Opening the second project: "_s + warning;
        // The warnings from opening come before those of the comparison, each with its prefix.
        r.warnings = opening + r.warnings;
        EditorWindow *editor = w.editor();
        // Without an editor nothing is shown and the figures of the last comparison stay as they
        // were.
        if (!editor)
            return;
        appendReport(editor, agreementReportLines(r));
        // Named after the lines are in: appending may give the editor the output name.
        nameReport(editor, st.projectFolder, u"Agreement.rtf"_s);
        editor->showModeless();
        // The dialog waits for its Close in front of the report.
        dialog.raise();
        dialog.activateWindow();
        // The figures are stored only after a successful comparison.
        rows = agreementTableRows(r);
        csv = agreementCsv(r);
        tabText = agreementTabText(r);
        // An empty text list still leaves a report in the editor.
        if (r.texts.empty())
            dialog.showOutcome(u"No text was compared: the two projects have no text in common. "
                               u"The report in the editor says why."_s,
                               false);
        else
            dialog.showOutcome(u"Compared %1 text(s) and %2 code(s); the report is in the "
                               u"editor."_s.arg(r.texts.size())
                                   .arg(r.codes.size()),
                               true);
    });

    QObject::connect(&dialog, &AgreementDialog::copyRequested, &dialog, [&] {
        // Text and HTML go together so that a plain editor and a spreadsheet each paste a usable
        // table; the clipboard takes ownership of data.
        auto *data = new QMimeData;
        data->setText(tabText);
        data->setHtml(htmlTable(rows));
        QGuiApplication::clipboard()->setMimeData(data);
        ui.timedMessage(u"The table of figures is on the clipboard."_s, 5);
    });

    QObject::connect(&dialog, &AgreementDialog::saveRequested, &dialog, [&] {
        QString path =
            ui.saveFileName(u"Save the figures as CSV"_s, st.projectFolder + u"/Agreement.csv"_s,
                            u"CSV (*.csv)"_s, &dialog);
        if (path.isEmpty())
            return;
        // A name without a suffix gets ".csv": "figures" becomes "figures.csv", while
        // "figures.txt" is kept.
        if (QFileInfo(path).suffix().isEmpty())
            path += u".csv"_s;
        QString error;
        // On failure the error is shown and no confirmation appears.
        if (!writeFileAtomically(path, csv, &error)) {
            ui.inform(error, u"Error"_s, &dialog);
            return;
        }
        ui.timedMessage(u"The figures are saved in "_s + path, 10);
    });

    // Blocks until the dialog is closed; every lambda above runs inside this call.
    ui.exec(dialog);
}
