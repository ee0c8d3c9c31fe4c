/*
 * Hosts the modal report of prestructured coding: a heading, the list of codes found and a status
 * line. startFromMenu refuses while a coding window is open, reindexes if that is pending, and
 * passes the selected node to codeText. codeText checks the node, runs PrestructuredCoding in its
 * own CodingSession, reports warnings and failures, and only when coding succeeded fills the list
 * and runs the dialog. A hide caused by the program clears the list for the next run.
 */
#include "ui/coding/prestructuredwindow.h"

#include "core/catalog/codingsession.h"
#include "core/nodes/nodetree.h"
#include "core/prestructured/prestructuredcoding.h"
#include "ui/shell/interaction.h"
#include "ui/shell/progresswindow.h"
#include "ui/shell/workbench.h"
#include "ui/tree/nodetreemodel.h"

#include <QFileInfo>
#include <QHideEvent>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

PrestructuredWindow::PrestructuredWindow(Workbench &main) : QDialog(main.widget()), m_main(main)
{
    setObjectName(u"PrestructuredWindow"_s);
    setProperty("helpContext", 1420);
    setWindowTitle(PrestructuredCoding::windowCaption());
    setModal(true);
    resize(360, 420);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_heading = new QLabel(PrestructuredCoding::listHeading(), this);
    m_heading->setObjectName(u"Panel1"_s);
    m_heading->setAlignment(Qt::AlignCenter);
    m_heading->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_heading->setMinimumHeight(32);
    layout->addWidget(m_heading);
    m_list = new QListWidget(this);
    m_list->setObjectName(u"ListBox1"_s);
    layout->addWidget(m_list, 1);
    auto *bar = new QStatusBar(this);
    bar->setObjectName(u"StatusBar1"_s);
    bar->setSizeGripEnabled(false);
    m_status = new QLabel(bar);
    m_status->setObjectName(u"StatusPanel"_s);
    bar->addWidget(m_status, 1);
    layout->addWidget(bar);
}

PrestructuredWindow::~PrestructuredWindow() = default;

void PrestructuredWindow::startFromMenu()
{
    ProjectSession &st = m_main.state();
    // The coding window holds its text's catalog in memory; it is the one to change it.
    if (st.codingOpen)
        return;
    if (st.reindexPending)
        m_main.reindexCatalogs();
    codeText(m_main.selectedNode());
}

bool PrestructuredWindow::codeText(Node *fileNode)
{
    ProjectSession &st = m_main.state();
    Interaction &ui = m_main.interaction();
    const Node *files = st.tree.filesNode();
    // Only a direct child of the files node is accepted; a node deeper in that branch or elsewhere
    // in the tree is refused like a missing one.
    if (!fileNode || !files || fileNode->parent() != files) {
        ui.timedMessage(u"Point at a file in the node tree"_s, 10);
        return false;
    }
    const QString path = fileNode->name();
    // The current text file and node are set before the file's existence is checked, so they name
    // the file even when it has disappeared.
    st.currentTextFile = path;
    st.currentFileNode = fileNode;
    if (!QFileInfo::exists(path)) {
        ui.timedMessage(u"File "_s + path + u" disappeared"_s, 10);
        return false;
    }

    m_list->clear();
    m_list->setFont(m_main.defaultTextFont());
    m_status->clear();

    // The session lives only for the run and is closed right after it, whatever the outcome; the
    // callback lets the run write the node file through the main window.
    CodingSession session(st.tree, st.projectFolder);
    const PrestructuredCoding::Run run = PrestructuredCoding::run(
        session, fileNode, [this] { return m_main.writeNodeFile(false); }, m_main.progressWindow());
    session.close();

    // Warnings are shown for every outcome, before the outcome decides what else is said.
    if (!run.warnings.isEmpty())
        ui.inform(run.warnings.join(u'\n'), u"Warning"_s, m_main.widget());
    using Outcome = PrestructuredCoding::Outcome;
    switch (run.outcome) {
    case Outcome::AlreadyCoded:
        ui.timedMessage(run.message, 10);
        return false;
    case Outcome::NodeFileFailed:
        // The main window has said why the node file could not be written; the new nodes stay
        // in the tree, which is marked as still to be written.
    case Outcome::NotLoaded:
    case Outcome::NoCatalog:
    case Outcome::CatalogFailed:
        ui.inform(run.message, run.caption, m_main.widget());
        return false;
    case Outcome::Coded:
        break;
    }

    // The codes are found under the subject node: it is shown open.
    if (Node *subject = run.result.subjectNode)
        m_main.treeView()->expand(m_main.treeModel()->indexOf(subject));
    m_list->addItems(run.result.codeLines);
    m_status->setText(PrestructuredCoding::foundText(run.result.foundCount));
    if (!run.result.problems.isEmpty())
        ui.inform(run.result.problems.join(u'\n'), u"Warning"_s, m_main.widget());
    ui.exec(*this);
    return true;
}

void PrestructuredWindow::hideEvent(QHideEvent *event)
{
    // Only a hide the program causes, such as exec ending, clears the list; a hide from the window
    // system keeps it.
    if (!event->spontaneous())
        m_list->clear();
    QDialog::hideEvent(event);
}

PrestructuredWindow *installPrestructuredCommands(Workbench &w)
{
    // The window gets the main widget as parent, and the command keeps a plain pointer to it.
    auto *window = new PrestructuredWindow(w);
    w.setCommand(ActionId::Prestructured, [window] { window->startFromMenu(); });
    return window;
}
