#include "ui/exchange/exchangecommands.h"

#include "core/exchange/codebookimport.h"
#include "core/exchange/projectexport.h"
#include "core/exchange/projectimport.h"
#include "core/nodes/nodetree.h"
#include "core/platform/settings.h"
#include "core/project/textfiles.h"
#include "ui/shell/interaction.h"
#include "ui/shell/workbench.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kCaption = u"Exchange"_s;

// A wait cursor for the span of an export or import.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

QString startFolder(Workbench &w)
{
    if (w.state().hasProject())
        return QFileInfo(w.state().projectFolder).path();
    if (!w.state().lastProject.isEmpty())
        return QFileInfo(QDir::cleanPath(w.state().lastProject)).path();
    return QDir::homePath();
}

} // namespace

QString exchangeReport(const QString &first, const QString &heading, const QStringList &lines,
                       int maxLines)
{
    QString text = first;
    if (lines.isEmpty())
        return text;
    text += u"\n\n"_s + heading + u'\n';
    for (qsizetype i = 0; i < lines.size() && i < maxLines; ++i)
        text += u"- "_s + lines[i] + u'\n';
    if (lines.size() > maxLines)
        text += u"... and %1 more"_s.arg(lines.size() - maxLines);
    return text.trimmed();
}

void exportProject(Workbench &w, bool codebook)
{
    if (!w.state().hasProject())
        return;
    if (w.state().codingOpen) {
        w.interaction().inform(u"Close the coding window first: its codings are saved when it "
                               u"closes."_s,
                               kCaption, w.widget());
        return;
    }
    QString path = w.interaction().saveFileName(
        codebook ? u"Export codebook"_s : u"Export project"_s,
        startFolder(w) + u'/' + w.state().projectName + (codebook ? u".qdc"_s : u".qdpx"_s),
        codebook ? u"Codebook (*.qdc)"_s : u"Exchange project (*.qdpx)"_s, w.widget());
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += codebook ? u".qdc"_s : u".qdpx"_s;
    // What is on disk is what goes out: the tree and pending reindexing are saved first.
    w.action(u"Save"_s)->trigger();
    if (w.state().tree.treeModified())
        return; // the node file could not be written; the save has said why
    ExportResult r;
    {
        WaitCursor wait;
        ExportOptions options;
        options.userName = w.settings().exchangeUserName();
        r = codebook ? exportCodebook(w.state().projectFolder, path)
                     : exportProjectArchive(w.state().projectFolder, path, options);
    }
    if (!r.ok) {
        w.interaction().message(r.message, u"Error"_s, Interaction::Icon::Error, Interaction::Ok,
                                w.widget());
        return;
    }
    const QString first = codebook
                              ? u"%1 written: %2 codes."_s.arg(path).arg(r.codes)
                              : u"%1 written: %2 codes, %3 texts, %4 codings, %5 memos."_s.arg(path)
                                    .arg(r.codes)
                                    .arg(r.sources)
                                    .arg(r.codings)
                                    .arg(r.notes);
    w.interaction().message(exchangeReport(first, u"Left out:"_s, r.leftOut), kCaption,
                            r.leftOut.isEmpty() ? Interaction::Icon::Information
                                                : Interaction::Icon::Warning,
                            Interaction::Ok, w.widget());
}

bool importProject(Workbench &w)
{
    if (w.state().hasProject()) {
        w.closeProject();
        if (w.state().hasProject())
            return false;
        w.setCommandState(false);
    }
    const QString archive = w.interaction().openFileName(
        u"Import project"_s, startFolder(w), u"Exchange project (*.qdpx)"_s, w.widget());
    if (archive.isEmpty())
        return false;
    // The new project's place and name, as a "file" NAME.mpf in the parent folder.
    const QString target = w.interaction().saveFileName(
        u"Place and name of the new project"_s,
        QFileInfo(archive).path() + u'/' + QFileInfo(archive).completeBaseName() + u".mpf"_s,
        u"Project folder (*.mpf)"_s, w.widget());
    if (target.isEmpty())
        return false;
    const QFileInfo t(target);
    QString name = t.fileName();
    if (name.endsWith(u".mpf"_s, Qt::CaseInsensitive))
        name.chop(4);
    ImportResult r;
    {
        WaitCursor wait;
        r = importProjectArchive(archive, t.path(), ImportLimits(), name);
    }
    if (!r.ok) {
        w.interaction().message(r.message + u"\n\nNothing was made."_s, u"Error"_s,
                                Interaction::Icon::Error, Interaction::Ok, w.widget());
        return false;
    }
    const QString first = u"The project %1 was made: %2 codes, %3 texts (copied into %4), %5 "
                          u"codings, %6 memos."_s.arg(r.projectFolder)
                              .arg(r.codes)
                              .arg(r.texts)
                              .arg(r.textFolder)
                              .arg(r.codings)
                              .arg(r.memos);
    QString report = exchangeReport(first, u"Changed on the way:"_s, r.notes);
    if (!r.notCarried.isEmpty())
        report += u"\n\n"_s + exchangeReport(QString(), u"Not carried over:"_s, r.notCarried);
    w.interaction().message(report.trimmed(), kCaption,
                            r.notCarried.isEmpty() ? Interaction::Icon::Information
                                                   : Interaction::Icon::Warning,
                            Interaction::Ok, w.widget());
    if (!w.openProject(r.projectFolder))
        return false;
    w.setCommandState(true);
    return true;
}

void importCodebookIntoProject(Workbench &w)
{
    if (!w.state().hasProject())
        return;
    if (w.state().readOnly() || w.state().codingOpen) {
        w.interaction().message(
            w.state().readOnly() ? u"The project is open read-only: another program holds "
                                   u"it. Nothing was changed."_s
                                 : u"Close the coding window first; codes are added when it "
                                   u"is closed."_s,
            kCaption, Interaction::Icon::Information, Interaction::Ok, w.widget());
        return;
    }
    // Below the selected code, or the top node when no code is selected.
    Node *under = w.selectedNode();
    if (!under || under->data.id == filesNodeId || isTextFileNode(under) || isInTrash(under) ||
        under == w.state().tree.trashNode())
        under = w.state().tree.topNode();
    const QString path =
        w.interaction().openFileName(u"Import codebook below \"%1\""_s.arg(under->name()),
                                     startFolder(w), u"Codebook (*.qdc)"_s, w.widget());
    if (path.isEmpty())
        return;
    CodebookImportResult r;
    {
        WaitCursor wait;
        r = importCodebook(w.state().tree, w.state().paths(), under, path);
    }
    if (!r.ok) {
        w.interaction().message(r.message + u"\n\nNothing was changed."_s, u"Error"_s,
                                Interaction::Icon::Error, Interaction::Ok, w.widget());
        return;
    }
    w.writeNodeFile(false);
    QString report =
        exchangeReport(u"%1 codes were added below \"%2\"."_s.arg(r.codes).arg(under->name()),
                       u"Existing already:"_s, r.existing);
    if (!r.notes.isEmpty())
        report += u"\n\n"_s + exchangeReport(QString(), u"Changed on the way:"_s, r.notes);
    if (!r.notCarried.isEmpty())
        report += u"\n\n"_s + exchangeReport(QString(), u"Not carried over:"_s, r.notCarried);
    w.interaction().message(report.trimmed(), kCaption,
                            r.notCarried.isEmpty() ? Interaction::Icon::Information
                                                   : Interaction::Icon::Warning,
                            Interaction::Ok, w.widget());
}

void editExchangeUserName(Workbench &w)
{
    QDialog dialog(w.widget());
    dialog.setWindowTitle(u"User name in exchange files"_s);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(u"The name written as the user into exported exchange "
                                 u"projects (empty: \"Morla user\"):"_s));
    auto *edit = new QLineEdit(w.settings().exchangeUserName());
    edit->setObjectName(u"exchangeUserName"_s);
    layout->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (w.interaction().exec(dialog) != QDialog::Accepted)
        return;
    if (!w.settings().setExchangeUserName(edit->text()))
        w.interaction().message(u"The user name could not be stored in the settings."_s, u"Error"_s,
                                Interaction::Icon::Error, Interaction::Ok, w.widget());
}

void installExchangeCommands(Workbench &w)
{
    w.setCommand(ActionId::ImportQdc, [&w] { importCodebookIntoProject(w); });
    w.setCommand(ActionId::ExchangeUserName, [&w] { editExchangeUserName(w); });
    w.setCommand(ActionId::ExportQdpx, [&w] { exportProject(w, false); });
    w.setCommand(ActionId::ExportQdc, [&w] { exportProject(w, true); });
    w.setCommand(ActionId::Import, [&w] { importProject(w); });
}
