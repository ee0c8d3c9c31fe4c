#include "ui/shell/mainwindow.h"

#include "core/commands/selectionstates.h"
#include "core/platform/delayedwriter.h"
#include "core/platform/programtitle.h"

#include "core/catalog/catalogreindex.h"
#include "core/nodes/nodefile.h"
#include "core/platform/settings.h"
#include "core/platform/wincolor.h"
#include "core/project/projectlifecycle.h"
#include "core/project/projectopener.h"
#include "core/variables/variabletable.h"
#include "ui/project/openprojectdialog.h"
#include "ui/retrieval/retrievalcommands.h"
#include "ui/shell/aboutdialog.h"
#include "ui/shell/helpwindow.h"
#include "ui/shell/installcommands.h"
#include "ui/shell/interaction.h"
#include "ui/shell/messagewindow.h"
#include "ui/shell/progresswindow.h"
#include "ui/tree/nodetreemodel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

const QString kCodingStatus = u" To activate menues:  return from coding"_s;

// The commands that change a project, off while it is open read-only. The node editing menu
// bar is reached through "Edit" only; the popup's items change the tree but its memo item,
// which shows the memo.
const QLatin1StringView kChangingCommands[] = {
    ActionId::Edit,    ActionId::Code,       ActionId::Save,     ActionId::PopAddSub,
    ActionId::PopName, ActionId::PopAddSide, ActionId::PopColor, ActionId::PopStatus};

} // namespace

MainWindow::MainWindow(Interaction &ui, SettingsStore &settings, QWidget *parent)
    : QMainWindow(parent), m_ui(ui), m_settings(settings), m_treeView(new QTreeView(this)),
      m_model(new NodeTreeModel(m_state.tree, this)), m_status(new QLabel(this)),
      m_bar(new QMenuBar(this))
{
    setObjectName(u"MainWindow"_s);
    setProperty("helpContext", 1000);
    setWindowTitle(programTitle());

    m_state.programFolder = QCoreApplication::applicationDirPath() + u'/';
    // Kept by name; the platform shows it through a substitute font.
    m_defaultTextFont = QFont(u"MS Sans Serif"_s, 8);

    m_treeView->setObjectName(u"TreeView1"_s);
    m_treeView->setModel(m_model);
    m_treeView->setHeaderHidden(true);
    m_treeView->setIndentation(19);
    m_treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_treeView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_treeView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_treeView->setUniformRowHeights(true);
    m_treeView->setExpandsOnDoubleClick(false);
    m_treeView->installEventFilter(this);
    setCentralWidget(m_treeView);

    m_status->setObjectName(u"StatusText"_s);
    m_status->setAutoFillBackground(true);
    m_status->setContentsMargins(4, 1, 4, 1);
    statusBar()->setObjectName(u"StatusBar1"_s);
    statusBar()->addWidget(m_status, 1);
    statusBar()->setSizeGripEnabled(true);

    m_bar->setObjectName(u"MenuBar"_s);
    setMenuBar(m_bar);
    buildMenus();
    buildPopup();
    showMenuBar(MainMenu1);

    connect(m_treeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &MainWindow::onSelectionChanged);
    connect(m_treeView, &QTreeView::doubleClicked, this, [this] { runPick(); });
    connect(m_treeView, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The popup acts on the selected node; a right click does not change the selection.
        if (selectedNode())
            m_popup->popup(m_treeView->viewport()->mapToGlobal(pos));
    });

    // The windows that live for the whole run, in the order the program makes them.
    m_message = new MessageWindow(this);
    m_about = new AboutDialog(this);
    m_progress = new ProgressWindow(this);

    // Start-up state and the settings kept between runs.
    action(ActionId::Analyze)->setEnabled(false);
    const StoredSettings s = m_settings.read();
    m_state.lastProject = s.lastProject;
    move(s.left, s.top);
    resize(s.width, s.height);
    updateLastProjectItem();
    setCommandState(false);

    qApp->installEventFilter(this);

    keepNodeFileWritten();

    // Each subsystem's windows and the commands they carry out.
    installCommands(*this);
}

void MainWindow::keepNodeFileWritten()
{
    m_nodeFileWriter = new DelayedWriter(this);
    m_nodeFileWriter->setDocument([this] {
        DelayedWriter::Snapshot s;
        const QString path = m_state.nodeFilePath();
        s.skip = path.isEmpty() || m_state.readOnly() || !m_state.tree.topNode() ||
                 !m_state.tree.treeModified();
        if (!s.skip && nodeFileBytes(m_state.tree, path, &s.bytes, &s.error))
            s.path = path;
        return s;
    });
    connect(&m_state.tree, &NodeTree::markedModified, m_nodeFileWriter, &DelayedWriter::changed);
    // A tree that goes (a project closing) is written by its closing, not behind it.
    connect(&m_state.tree, &NodeTree::aboutToReset, m_nodeFileWriter, &DelayedWriter::settle);
    connect(m_nodeFileWriter, &DelayedWriter::written, this, [this] {
        // The file holds the tree unless it changed while the file was written.
        if (!m_nodeFileWriter->isPending())
            m_state.tree.setTreeModified(false);
    });
    connect(m_nodeFileWriter, &DelayedWriter::writeFailed, this, [this](const QString &error) {
        const NodeFileResult r = nodeFileWriteFailure(error);
        m_ui.inform(r.message, r.caption, this);
    });
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
    // A write under way ends before the tree it reports to goes.
    delete m_nodeFileWriter;
}

QAction *MainWindow::action(const QString &objectName) const
{
    return m_actions.value(objectName, nullptr);
}

void MainWindow::setCommand(const QString &objectName, std::function<void()> handler)
{
    QAction *a = action(objectName);
    Q_ASSERT_X(a, "MainWindow::setCommand", "no such action");
    if (!a)
        return;
    if (const auto old = m_commands.take(objectName))
        disconnect(old);
    m_commands.insert(objectName,
                      connect(a, &QAction::triggered, this, [h = std::move(handler)] { h(); }));
}

void MainWindow::showMenuBar(MenuBar bar)
{
    // One QMenuBar whose top-level items are swapped: the three bars keep their menus.
    for (QAction *a : m_bar->actions())
        m_bar->removeAction(a);
    m_bar->addActions(m_barActions[bar]);
    m_menuBar = bar;
}

Node *MainWindow::selectedNode() const
{
    return m_model->nodeAt(m_treeView->currentIndex());
}

void MainWindow::selectNode(Node *node)
{
    const QModelIndex i = m_model->indexOf(node);
    m_treeView->setCurrentIndex(i);
    if (i.isValid())
        m_treeView->scrollTo(i);
}

QString MainWindow::statusText() const
{
    return m_status->text();
}

QColor MainWindow::statusColor() const
{
    return m_status->palette().color(QPalette::Window);
}

void MainWindow::setStatus(const QString &text)
{
    m_status->setText(text);
}

void MainWindow::setStatusColor(const QColor &c)
{
    QPalette pal = m_status->palette();
    pal.setColor(QPalette::Window, c);
    // Black or white text by how light the colour looks: pure blue has the lightness of a
    // mid grey by the numbers, yet black on it cannot be read.
    const double luma = 0.299 * c.redF() + 0.587 * c.greenF() + 0.114 * c.blueF();
    pal.setColor(QPalette::WindowText, luma < 0.5 ? Qt::white : Qt::black);
    m_status->setPalette(pal);
}

void MainWindow::setCommandState(bool open)
{
    m_state.projectOpen = open;
    for (QLatin1StringView n : ActionId::ProjectCommands)
        action(n)->setEnabled(open);
    action(ActionId::Upgrade)->setEnabled(!open);
    if (open) {
        if (offersCoding(m_state.tree, selectedNode()))
            action(ActionId::Code)->setEnabled(true);
    } else {
        action(ActionId::Code)->setEnabled(false);
    }
    updateLastProjectItem();
    action(ActionId::Cleanup)->setVisible(!open);
    applyReadOnly();
}

void MainWindow::applyReadOnly()
{
    if (!m_state.readOnly())
        return;
    for (QLatin1StringView n : kChangingCommands)
        action(n)->setEnabled(false);
    m_treeView->setDragEnabled(false);
}

void MainWindow::updateLastProjectItem()
{
    // Shown while no project is open and there is a last project to offer: one that is still
    // there (not erased meanwhile).
    const bool show = !m_state.projectOpen && !m_state.lastProject.isEmpty() &&
                      QFileInfo(m_state.lastProject).isDir();
    QAction *item = action(ActionId::LastProject);
    item->setText(m_state.lastProject);
    item->setVisible(show);
    action(ActionId::LastProjectSeparator)->setVisible(show);
}

void MainWindow::updateTitle()
{
    QString title = programTitle();
    if (m_state.hasProject())
        title += u" - using project "_s + m_state.projectName;
    if (m_state.hasProject() && m_state.readOnly())
        title += u" (read-only)"_s;
    setWindowTitle(title);
}

void MainWindow::onSelectionChanged()
{
    Node *n = selectedNode();
    if (!n)
        return;
    const NodeData &d = n->data;
    // 1. whether the node has a memo
    const QString memo = ProjectPaths::nodeMemoIn(m_state.projectFolder, d.id);
    setStatus(m_state.hasProject() && QFileInfo(memo).isFile() ? u"Memo exist"_s : QString());
    // 2. the current variable table follows the selection
    m_state.currentVarNode = d.varTable ? n : nullptr;
    // 3. the node's colour
    setStatusColor(fromWinColor(d.color));
    // 4. the commands the node offers
    for (const CommandChange &c : selectionCommandChanges(m_state.tree, n)) {
        QAction *a = action(c.action);
        if (c.what == CommandChange::Enabled)
            a->setEnabled(c.on);
        else if (c.what == CommandChange::Visible)
            a->setVisible(c.on);
        else
            a->setChecked(c.on);
    }
    applyReadOnly();
}

void MainWindow::requestPick(PickMode mode, std::function<void(Node *)> onPicked)
{
    m_pickMode = onPicked ? mode : PickMode::None;
    m_onPicked = std::move(onPicked);
}

void MainWindow::endPick()
{
    m_pickMode = PickMode::None;
    m_onPicked = nullptr;
}

void MainWindow::runPick()
{
    if (m_pickMode == PickMode::None || !m_onPicked)
        return;
    Node *n = selectedNode();
    if (!n)
        return;
    // The handler may request the next pick or end this one: it runs on its own copy.
    const std::function<void(Node *)> onPicked = m_onPicked;
    onPicked(n);
}

bool MainWindow::writeNodeFile(bool clearAfter)
{
    // No write begun before may land after this one.
    m_nodeFileWriter->settle();
    const NodeFileResult r = ::writeNodeFile(m_state.tree, m_state.nodeFilePath());
    if (!r.ok) {
        // The tree stays, and with it the mark that it still has to be written.
        m_ui.inform(r.message, r.caption, this);
        return false;
    }
    // The current variable table is the last values node's, in tree order.
    if (Node *top = m_state.tree.topNode()) {
        top->forEach([this](Node *n) {
            if (n->state() > 0 && (n->state() & nsValues))
                m_state.currentVarNode = n->data.varTable ? n : nullptr;
        });
    }
    if (clearAfter)
        m_state.tree.clear();
    return true;
}

void MainWindow::presentOpenReport(const ProjectOpenReport &r)
{
    if (Node *top = m_state.tree.topNode())
        m_treeView->scrollTo(m_model->indexOf(top));
    m_treeView->expandAll();
    if (!r.ok) {
        if (!r.lockRefused)
            m_ui.inform(r.message, r.caption, this);
        return;
    }
    if (!r.readWarnings.isEmpty())
        m_ui.inform(r.readWarnings.join(u'\n'), u"Warning"_s, this); // read, but not as written
    if (!r.identifiersRaised.isEmpty())
        m_ui.inform(r.identifiersRaised, u"Warning"_s, this);
    if (!r.findings.isEmpty())
        m_ui.inform(r.findings.join(u"\n\n"_s), u"Warning"_s, this);
    Node *top = m_state.tree.topNode();
    if (!top)
        return;
    if (!r.recoveredTable.isEmpty())
        m_ui.inform(r.recoveredTable, u"Warning"_s, this);
    for (const QString &error : r.tableErrors)
        m_ui.inform(error, u"Error"_s, this);
    if (!r.tableWarnings.isEmpty())
        m_ui.inform(r.tableWarnings.join(u'\n'), u"Warning"_s, this);
    top->forEach([this, top](Node *n) {
        if (n != top && n->state() > 0 && (n->state() & nsPassive))
            m_treeView->collapse(m_model->indexOf(n));
    });
    selectNode(top);
}

bool MainWindow::loadProjectTree()
{
    const ProjectOpenReport r = ProjectOpener::read(m_state.projectFolder, m_state.tree);
    if (r.ok) {
        // Every values node keeps its variable table open; the last one is the current table.
        m_state.currentVarNode = r.currentTable;
        m_state.lastProject = m_state.projectFolder;
    }
    presentOpenReport(r);
    return r.ok;
}

void MainWindow::leaveRetrievalChain(const RetrievalChain &chain)
{
    if (auto *retrieval = findChild<RetrievalCommands *>())
        retrieval->setChain(chain);
}

bool MainWindow::openProject(const QString &path)
{
    const bool fromDialog = path.isEmpty();
    QString folder = path;
    if (fromDialog) {
        OpenProjectDialog chooser(m_defaultTextFont, this);
        chooser.setWindowTitle(u"Open project"_s);
        if (m_ui.exec(chooser) == QDialog::Accepted)
            folder = chooser.chosenFolder();
    }
    // A node file that cannot be read whole fails the open too: with a part of the tree open,
    // the next save would write that part over the whole.
    bool opened = false;
    if (!folder.isEmpty()) {
        ProjectOpener::Options options;
        options.fromDialog = fromDialog;
        options.lockRefused = [this](const ProjectOpenReport &r) { return askReadOnly(r); };
        const ProjectOpenReport r = ProjectOpener::open(m_state, folder, options);
        updateTitle();
        presentOpenReport(r);
        opened = r.ok;
    }
    if (!opened) {
        m_state.clearProject();
        m_treeView->setCurrentIndex(QModelIndex());
        m_state.tree.clear();
        updateTitle();
    }
    updateLastProjectItem();
    return opened;
}

bool MainWindow::askReadOnly(const ProjectOpenReport &r)
{
    QString why = r.lockError;
    if (r.lock == ProjectLock::Outcome::Held)
        why = ProjectLock::heldMessage(r.paths.folder, r.holder);
    else
        why += u"\n\nWithout it no change to the project can be kept safe from another program."_s;
    const int answer = m_ui.message(why + u"\n\nOpen the project read-only? Nothing in it is "
                                          u"then changed."_s,
                                    u"Project in use"_s, Interaction::Icon::Question,
                                    Interaction::OpenReadOnly | Interaction::Cancel, this);
    return answer == Interaction::OpenReadOnly;
}

void MainWindow::saveProject()
{
    if (m_state.readOnly())
        return;
    if (m_state.reindexPending)
        reindexCatalogs();
    if (m_state.tree.treeModified())
        writeNodeFile(false);
}

void MainWindow::closeProject()
{
    m_treeView->collapseAll();
    if (m_state.readOnly()) {
        // Nothing of a read-only project is written; the tree is only let go.
        m_state.tree.clear();
    } else if (m_state.reindexPending) {
        reindexCatalogs();
    }
    if (m_state.hasProject() && !m_state.readOnly() && !writeNodeFile(true)) {
        // The node file could not be written: closing now would lose the tree's changes. The
        // project stays open so the user can free the disk or folder and save again.
        return;
    }
    m_state.clearProject();
    m_treeView->setCurrentIndex(QModelIndex());
    m_state.tree.clear();
    updateTitle();
    StoredSettings s;
    s.lastProject = m_state.lastProject;
    s.top = pos().y();
    s.left = pos().x();
    s.width = width();
    s.height = height();
    m_settings.write(s);
    m_state.projectOpen = false;
    updateLastProjectItem();
}

void MainWindow::reindexCatalogs()
{
    // Each catalog read and written back in the progress window; what could not be brought in
    // line is said afterwards, once.
    const ReindexResult r = ::reindexCatalogs(m_state, m_progress);
    if (!r.ok())
        m_ui.inform(r.messages.join(u'\n'), r.caption, this);
}

void MainWindow::enterCodingState()
{
    showMenuBar(MainMenu3);
    for (QLatin1StringView n : ActionId::NodeEditingCommands)
        action(n)->setEnabled(false);
    setStatus(kCodingStatus);
    m_treeView->setDragEnabled(false);
    m_state.codingOpen = true;
}

void MainWindow::leaveCodingState()
{
    setStatus(QString());
    if (m_state.tree.treeModified())
        writeNodeFile(false);
    m_treeView->setDragEnabled(true);
    m_state.codingOpen = false;
    for (QLatin1StringView n : ActionId::NodeEditingCommands)
        action(n)->setEnabled(true);
    showMenuBar(MainMenu1);
}

void MainWindow::becomeActive()
{
    setCommandState(m_treeView->currentIndex().isValid());
    updateLastProjectItem();
    m_treeView->setDragEnabled(!m_state.codingOpen && !m_state.readOnly());
    // A pending reindex stays pending: the commands that read catalogs reindex first.
}

void MainWindow::notAvailable()
{
    m_ui.inform(u"Not available yet"_s, u"Morla"_s, this);
}

void MainWindow::chooseDefaultFont()
{
    if (const std::optional<QFont> f = m_ui.chooseFont(QFont(u"MS Sans Serif"_s, 8), this)) {
        m_defaultTextFont = *f;
        m_treeView->setFont(*f);
    }
}

HelpWindow *MainWindow::helpWindow()
{
    if (!m_help)
        m_help = new HelpWindow(m_state.programFolder + u"morla.hlp"_s, this);
    return m_help;
}

void MainWindow::showHelpTopic(const QString &anchor)
{
    helpWindow()->showTopic(anchor);
}

void MainWindow::showHelp(int context)
{
    if (context <= 0)
        helpWindow()->showContents();
    else
        helpWindow()->showTopic(context);
}

int MainWindow::helpContextAt(QObject *o) const
{
    for (; o; o = o->parent()) {
        const int c = o->property("helpContext").toInt();
        if (c > 0)
            return c;
    }
    return 0;
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    // A coding window is open: refuse silently.
    if (!action(ActionId::Delete)->isEnabled()) {
        e->ignore();
        return;
    }
    if (m_state.projectOpen &&
        m_ui.message(u"Exit "_s + programTitle() + u'?', u"Question"_s, Interaction::Icon::Question,
                     Interaction::Yes | Interaction::No, this) != Interaction::Yes) {
        e->ignore();
        return;
    }
    closeProject();
    if (m_state.hasProject()) {
        e->ignore(); // the node file could not be written; closeProject said so
        return;
    }
    if (m_help)
        m_help->close();
    e->accept();
}

bool MainWindow::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        becomeActive();
    return QMainWindow::event(e);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_F1) {
            // The highlighted menu item's topic, else the focused window's.
            int context = 0;
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                QAction *a = menu->activeAction() ? menu->activeAction() : m_hoveredAction;
                context = a ? helpContextAt(a) : 0;
                if (!context)
                    context = helpContextAt(menu->menuAction());
            } else if (QWidget *w = QApplication::focusWidget()) {
                context = helpContextAt(w);
            } else if (QWidget *w = QApplication::activeWindow()) {
                context = helpContextAt(w);
            }
            showHelp(context ? context : 1000);
            return true;
        }
        if (watched == m_treeView) {
            switch (k->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                runPick();
                return true;
            case Qt::Key_Insert:
            case Qt::Key_Delete:
                return true;
            default:
                break;
            }
        }
    }
    return QMainWindow::eventFilter(watched, e);
}
