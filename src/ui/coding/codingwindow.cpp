/*
 * Runs unstructured coding of one text at a time. openText checks the file node, loads the text,
 * opens its catalog through the CodingSession and only then hands the text to setUpView, which
 * shows it in the pane with its bars and segment list. Marking a stretch, by a mouse release or
 * the end of a Shift selection, stores it as the held range in catalog positions and asks the main
 * window for a node pick; the pick's callback codes that range. Closing saves through the session,
 * and if saving fails it asks before giving the codings up. Commands installed on the Workbench
 * reach the window for opening, "Code using latest" and cancelling a pick.
 */
#include "ui/coding/codingwindow.h"

#include "core/catalog/catalog.h"
#include "core/catalog/segmentlistline.h"
#include "core/catalog/segmentmemo.h"
#include "core/nodes/nodetree.h"
#include "core/text/loadedtext.h"
#include "ui/coding/barmargin.h"
#include "ui/coding/codingtextpane.h"
#include "ui/coding/codingwindowparts.h"
#include "ui/coding/finddialog.h"
#include "ui/coding/segmentlistmodel.h"
#include "ui/shell/interaction.h"
#include "ui/shell/progresswindow.h"
#include "ui/shell/workbench.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTextCursor>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// This is the window title's prefix; setUpView appends the open text's path.
const QString kCaption = u"Unstructured coding - file: "_s;
// This is the width of each status-bar panel; a press within this many pixels of the bar's left
// edge advances the list order.
constexpr int kPanelWidth = 120;

} // namespace

using codingwindow::kLayoutStep;

CodingWindow::CodingWindow(Workbench &main)
    : QMainWindow(main.widget(), Qt::Window), m_main(main),
      m_session(new CodingSession(main.state().tree, QString(), nullptr, this)),
      m_pane(new CodingTextPane(this)), m_list(new QListView(this)),
      m_listModel(new SegmentListModel(this)), m_splitter(new QSplitter(Qt::Vertical, this)),
      m_findDialog(new FindDialog(this))
{
    setObjectName(u"CodingWindow"_s);
    setProperty("helpContext", 1410);
    setWindowTitle(kCaption);

    m_pane->setObjectName(u"RichEdit1"_s);
    m_pane->setMarginWidth(m_barWidth);

    m_list->setObjectName(u"RichEdit2"_s);
    m_list->setModel(m_listModel);
    m_list->setUniformItemSizes(true);
    // The list keeps no selection of its own; a click or Enter goes through eventFilter to
    // selectFromList.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setWordWrap(false);
    m_list->setTextElideMode(Qt::ElideNone);
    m_list->viewport()->setCursor(Qt::PointingHandCursor);
    QFont listFont(u"Courier New"_s);
    listFont.setStyleHint(QFont::TypeWriter);
    listFont.setPointSize(10);
    m_list->setFont(listFont);
    // Keys arrive at the list itself and mouse presses at its viewport, so both are filtered.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);

    // The list sits 1 pixel from the sides and 5 above the status bar; the splitter's handle
    // is at most 5 pixels high.
    auto *listHolder = new QWidget(this);
    auto *listLayout = new QVBoxLayout(listHolder);
    listLayout->setContentsMargins(1, 0, 1, 5);
    listLayout->addWidget(m_list);
    m_splitter->setObjectName(u"Splitter1"_s);
    m_splitter->setHandleWidth(5);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_pane);
    m_splitter->addWidget(listHolder);
    // The text gets three parts of the splitter's height for each one part the list gets.
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 1);
    setCentralWidget(m_splitter);

    buildMenus();
    buildStatusBar();

    connect(m_pane, &CodingTextPane::mouseButtonPressed, this,
            [this](Qt::MouseButton b) { onPaneMouse(b, false); });
    connect(m_pane, &CodingTextPane::mouseButtonReleased, this,
            [this](Qt::MouseButton b) { onPaneMouse(b, true); });
    connect(m_pane, &CodingTextPane::keyReleased, this, &CodingWindow::onPaneKeyUp);
    connect(m_pane, &CodingTextPane::viewMoved, this, &CodingWindow::onViewMoved);
    connect(m_pane, &CodingTextPane::linesReflowed, this, &CodingWindow::onLinesReflowed);
    // The status bar follows the caret only while the pane shows the loaded text's document and
    // setUpView is not resetting the view.
    connect(m_pane, &QTextEdit::cursorPositionChanged, this, [this] {
        if (isCodingOpen() && !m_settingUp && m_pane->document() == m_text->document())
            updateStatusBar();
    });
    connect(m_session, &CodingSession::segmentAdded, this, &CodingWindow::onSegmentAdded);
    connect(m_session, &CodingSession::segmentAboutToBeRemoved, this,
            &CodingWindow::onSegmentAboutToBeRemoved);
    // When the segments are replaced wholesale, the bar width and the whole list are redone.
    connect(m_session, &CodingSession::segmentsReset, this, [this] {
        updateBarWidth();
        rebuildList();
    });
    connect(m_session, &CodingSession::writeFailed, this, [this](const QString &error) {
        m_main.interaction().inform(error, Catalog::writeFailedCaption(), this);
    });
    connect(m_findDialog, &FindDialog::findNext, this,
            [this](const QString &t, bool c, bool w) { findText(t, c, w); });

    resize(800, 600);
}

CodingWindow::~CodingWindow()
{
    // The pane must let go of the loaded text's document before the text goes.
    m_session->close();
    m_pane->showDocument(nullptr);
}

BarMargin *CodingWindow::barMargin() const
{
    return m_pane->margin();
}

QAction *CodingWindow::makeAction(const QString &objectName, const QString &caption,
                                  const QString &hint)
{
    // Every action is registered in m_actions under its object name, so it can later be found by
    // that name.
    auto *a = new QAction(caption, this);
    a->setObjectName(objectName);
    if (!hint.isEmpty())
        a->setStatusTip(hint);
    m_actions.insert(objectName, a);
    return a;
}

void CodingWindow::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(u"CodingMenu"_s);
    // item adds an entry to a menu, menu adds a top-level menu and registers its menuAction, and
    // top puts an action straight on the menu bar.
    auto item = [this](QMenu *menu, const QString &name, const QString &caption, auto slot,
                       const QString &hint = QString()) {
        QAction *a = makeAction(name, caption, hint);
        menu->addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    auto menu = [this, bar](const QString &name, const QString &caption) {
        QMenu *m = bar->addMenu(caption);
        m->setObjectName(u"menu"_s + name);
        m->menuAction()->setObjectName(name);
        m_actions.insert(name, m->menuAction());
        return m;
    };
    auto top = [this, bar](const QString &name, const QString &caption, auto slot) {
        QAction *a = makeAction(name, caption);
        bar->addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };

    top(u"EditMemo"_s, u"&Edit memo"_s, [this] { editMemo(); });
    QMenu *search = menu(u"SearchText"_s, u"&Search text"_s);
    item(search, u"SearchFromCurrent"_s, u"from Current position"_s, [this] { searchText(true); });
    item(search, u"SearchFromStart"_s, u"from Start of text"_s, [this] { searchText(false); });
    QMenu *find = menu(u"FindSegment"_s, u"&Find segment"_s);
    item(find, u"FindNextSpecified"_s, u"Next specified "_s, [this] { findSpecified(true); });
    item(find, u"FindPreviousSpecified"_s, u"Previous specified"_s,
         [this] { findSpecified(false); });
    QMenu *jump = menu(u"JumpToSegment"_s, u"&Jump to segment"_s);
    item(jump, u"JumpNext"_s, u"Next"_s, [this] { jumpToSegment(true, nullptr); });
    item(jump, u"JumpNextEqual"_s, u"Next equal"_s, [this] { jumpEqual(true); });
    item(jump, u"JumpPrevious"_s, u"Previous"_s, [this] { jumpToSegment(false, nullptr); });
    item(jump, u"JumpPreviousEqual"_s, u"Previous equal"_s, [this] { jumpEqual(false); });
    QMenu *tools = menu(u"CodingTools"_s, u"&Tools"_s);
    item(tools, u"SaveCodings"_s, u"Save codings"_s, [this] { saveCodings(); });
    item(
        tools, u"CodeRest"_s, u"Code all not coded segments"_s, [this] { codeAllNotCoded(); },
        u"Passive nodes are disregarded"_s);
    item(tools, u"PaintAll"_s, u"Paint all segments"_s, [this] { paintAllSegments(); });
    item(tools, u"RemoveCode"_s, u"Remove code for segment"_s, [this] { removeSelectedSegment(); });
    item(tools, u"ExtraCode"_s, u"Extra code to segment"_s, [this] { extraCode(); });
    item(tools, u"ChangeCode"_s, u"Change code of segment"_s, [this] { changeCode(); });
    item(tools, u"CopySegmentCodes"_s, u"Copy all segment codes to a file"_s,
         [this] { copySegmentCodes(); });
    item(tools, u"PrintSegment"_s, u"Print segment"_s, [this] { printSegment(); });
    item(tools, u"PrintNumberedText"_s, u"Print text with line numbers"_s,
         [this] { printNumberedText(); });
    top(u"CodingReturn"_s, u"&Return"_s, [this] { close(); });
    // This is a label-like entry on the menu bar; triggering it does nothing.
    top(u"CodeTextMenuLabel"_s, u"       <---  Code text menu"_s, [] {});
}

void CodingWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(u"StatusBar1"_s);
    bar->setSizeGripEnabled(true);
    // The bar's height is the 19-pixel panel height plus 4.
    bar->setFixedHeight(19 + 4);
    // Presses on the bar and on each panel are filtered, so the leftmost panel area works as a
    // button.
    bar->installEventFilter(this);
    for (size_t i = 0; i < m_panels.size(); ++i) {
        auto *panel = new QLabel(this);
        panel->setObjectName(u"Panel"_s + QString::number(i));
        panel->setFixedSize(kPanelWidth, 19);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->installEventFilter(this);
        bar->addWidget(panel);
        m_panels[i] = panel;
    }
}

// ---- opening and closing ------------------------------------------------------------------

void CodingWindow::openFromMenu()
{
    // Catalogs marked for reindexing are rebuilt before a text opens.
    if (m_main.state().reindexPending)
        m_main.reindexCatalogs();
    openText(m_main.selectedNode());
}

bool CodingWindow::openText(Node *fileNode)
{
    ProjectSession &st = m_main.state();
    Interaction &ui = m_main.interaction();
    // Only one text is coded at a time, so a second request only raises the window.
    if (isCodingOpen()) {
        toFront();
        return true;
    }
    const Node *files = st.tree.filesNode();
    // Only direct children of the files node count as texts.
    if (!fileNode || !files || fileNode->parent() != files) {
        ui.timedMessage(u"Point at a file in the node tree"_s, 10);
        return false;
    }
    const QString path = fileNode->name();
    // A text that is gone says so, rather than that it cannot be opened.
    if (!QFileInfo::exists(path)) {
        ui.timedMessage(u"File "_s + path + u" disappeared"_s, 10);
        return false;
    }
    // The text loads into a local variable; m_text is replaced only after the catalog has also
    // opened.
    auto text = std::make_unique<LoadedText>();
    if (!text->load(path)) {
        ui.message(path + u" kan ikke åbnes"_s + u'\n' + text->errorString(), u"Error"_s,
                   Interaction::Icon::Error, Interaction::Ok, m_main.widget());
        return false;
    }
    if (!text->warningString().isEmpty())
        ui.inform(text->warningString(), u"Warning"_s, m_main.widget());

    // The catalog is read before anything changes, so a catalog that cannot be used leaves the
    // program as it was. The catalog is written in the background; the counts follow every
    // coding at once and are taken back when the codings are given up unsaved.
    m_session->setProjectFolder(st.projectFolder);
    const CodingSession::OpenResult opened = m_session->open(
        fileNode, text->length(), CodingSession::Saving::Background, m_main.progressWindow());
    if (!opened.message.isEmpty())
        ui.inform(opened.message, opened.caption, m_main.widget());
    if (!opened.ok)
        return false;
    if (!opened.warnings.isEmpty())
        ui.inform(opened.warnings.join(u'\n'), u"Warning"_s, m_main.widget());
    if (m_session->catalog()->unleveledCount() > 0)
        ui.inform(Catalog::levelsExhaustedText(), Catalog::errorCaption(), m_main.widget());

    st.currentTextFile = path;
    st.currentFileNode = fileNode;
    m_main.enterCodingState();
    m_text = std::move(text);
    setUpView(fileNode);
    return true;
}

void CodingWindow::setUpView(Node *fileNode)
{
    // m_settingUp silences the caret, scroll and reflow handlers until the view is in place.
    m_settingUp = true;
    m_listOrder = 1;
    m_selectedSegment = nullptr;
    m_selectedListLine = -1;
    m_searchStart = 0;
    m_shiftSelecting = false;
    setWindowTitle(kCaption + m_main.state().currentTextFile);

    // Texts with a fixed line length keep their lines as they are.
    const bool fixedLines = fileNode->data.flags & nfFixedLines;
    // With fixed lines, lines are not wrapped and the horizontal bar is always shown; otherwise
    // lines wrap at the widget's width and there is never a horizontal bar. Printing with line
    // numbers is offered only for fixed lines.
    m_pane->setLineWrapMode(fixedLines ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
    m_pane->setHorizontalScrollBarPolicy(fixedLines ? Qt::ScrollBarAlwaysOn
                                                    : Qt::ScrollBarAlwaysOff);
    m_pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    action(u"PrintNumberedText"_s)->setVisible(fixedLines);

    // Kept by name; the platform shows it through a substitute font.
    QFont textFont(u"MS Sans Serif"_s);
    textFont.setPixelSize(15);
    // The font is set before the pane shows the document, so layout starts with that font.
    m_text->document()->setDefaultFont(textFont);
    m_pane->showDocument(m_text->document());
    m_textLength = m_text->length();
    // Both values are marked unknown (-1) for the new text before updateBarWidth runs.
    m_lineCount = -1;
    m_barWidth = -1;
    updateBarWidth();
    m_panels[0]->setText(u"Click here"_s);

    if (!m_placed) {
        // The first time over the main window's tree, a little inside it.
        m_placed = true;
        const QRect g = m_main.widget()->geometry();
        setGeometry(g.left() + 5, g.top() + 25, std::max(200, g.width() - 10),
                    std::max(150, g.height() - 40));
    }
    // Clears the minimized and maximized states, so the placed geometry is what shows.
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    show();
    toFront();
    // Dragging in the main window's tree is turned off while a text is open.
    m_main.treeView()->setDragEnabled(false);
    m_list->setFocus();

    // The caret and the scroll both start at the top of the text.
    QTextCursor start(m_text->document());
    m_pane->setTextCursor(start);
    m_pane->verticalScrollBar()->setValue(0);
    m_listModel->clear();
    m_settingUp = false;

    // A short text is laid out at once; a long one step by step, its list built at the end.
    m_listPending = true;
    // kLayoutStep characters are laid out at once; a true result means the text was short enough
    // to finish in that step.
    if (m_pane->layOutFurther(kLayoutStep))
        finishLayout();
    else
        scheduleLayout();
    recomputeVisibleRange();
    paintBars(false);
    m_list->setCurrentIndex(m_listModel->index(0));
}

void CodingWindow::closeEvent(QCloseEvent *event)
{
    // If saving failed and the user does not give the codings up, the window stays open.
    if (isCodingOpen() && !finishCoding()) {
        event->ignore();
        return;
    }
    m_findDialog->hide();
    event->accept();
}

bool CodingWindow::finishCoding()
{
    Interaction &ui = m_main.interaction();
    if (const CodingSession::SaveResult saved = m_session->save(); !saved.stored) {
        ui.inform(saved.error, Catalog::writeFailedCaption(), this);
        // The codings since the last save live only in memory: closing would lose them.
        if (!ui.askYesNo(u"The codings of this text could not be saved. Close the coding window "
                         u"and lose the codings since the last save?"_s,
                         u"Question"_s, this))
            return false;
        // The codings given up are not counted either.
        if (const QString e = m_session->giveUp(); !e.isEmpty())
            ui.inform(e, u"Error"_s, this);
    }
    // The main window's pick and the held range are dropped before the coding state ends.
    m_main.endPick();
    m_heldLength = 0;
    m_main.leaveCodingState();
    clearView();
    return true;
}

void CodingWindow::clearView()
{
    m_selectedSegment = nullptr;
    m_selectedListLine = -1;
    m_listModel->clear();
    m_pane->margin()->setBars({});
    // The session closes, then the pane lets go of the document before m_text destroys it.
    m_session->close();
    m_pane->showDocument(nullptr);
    m_text.reset();
    m_listPending = false;
    for (QLabel *p : m_panels)
        p->clear();
}

void CodingWindow::toFront()
{
    // A hidden window stays hidden; only a shown one is raised.
    if (!isVisible())
        return;
    show();
    raise();
    activateWindow();
}

void CodingWindow::bringMainToFront()
{
    m_main.widget()->show();
    m_main.widget()->raise();
    m_main.widget()->activateWindow();
}

// ---- events -------------------------------------------------------------------------------

bool CodingWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Return or Enter selects the current list line, Delete runs deleteFromList and Escape closes
    // the window; any other key goes on to the list.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            selectFromList(m_list->currentIndex().row());
            return true;
        case Qt::Key_Delete:
            deleteFromList();
            return true;
        case Qt::Key_Escape:
            close();
            return true;
        default:
            break;
        }
    }
    // A left press selects the line under it at once; the event is not consumed, so the view
    // handles it as well.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *m = static_cast<QMouseEvent *>(event);
        if (m->button() == Qt::LeftButton) {
            const QModelIndex i = m_list->indexAt(m->position().toPoint());
            if (i.isValid()) {
                m_list->setCurrentIndex(i);
                selectFromList(i.row());
            }
        }
    }
    // The press is mapped into status-bar coordinates, so a press anywhere in the first
    // kPanelWidth pixels, on the bar or on the first panel, advances the list order.
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == statusBar() ||
         std::find(m_panels.begin(), m_panels.end(), watched) != m_panels.end())) {
        auto *m = static_cast<QMouseEvent *>(event);
        const QPoint at =
            static_cast<QWidget *>(watched)->mapTo(statusBar(), m->position().toPoint());
        if (at.x() < kPanelWidth && isCodingOpen()) {
            advanceListOrder();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CodingWindow::onPaneMouse(Qt::MouseButton button, bool released)
{
    if (!isCodingOpen())
        return;
    // Every button refreshes the status bar, the visible range and the bars; only a left release
    // over a selection holds that selection for coding.
    updateStatusBar();
    recomputeVisibleRange();
    paintBars(false);
    if (button == Qt::LeftButton && m_pane->textCursor().hasSelection() && released)
        holdSelection();
}

void CodingWindow::onPaneKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    if (!isCodingOpen())
        return;
    if (key == Qt::Key_Escape) {
        close();
        return;
    }
    // The Shift key's own release says the key went up, whatever its modifiers report.
    const bool shiftHeld = (modifiers & Qt::ShiftModifier) && key != Qt::Key_Shift;
    // m_shiftSelecting spans the key releases of one Shift selection. For example, after
    // Shift+Down twice, the release of Shift itself arrives without shiftHeld and holds the
    // selection.
    if (shiftHeld)
        m_shiftSelecting = true;
    // The bars are repainted only when the visible range changed.
    if (recomputeVisibleRange())
        paintBars(false);
    updateStatusBar();
    if (!shiftHeld && m_shiftSelecting) {
        m_shiftSelecting = false;
        holdSelection();
    }
}

void CodingWindow::onViewMoved()
{
    if (!isCodingOpen() || m_settingUp)
        return;
    if (recomputeVisibleRange())
        paintBars(false);
}

void CodingWindow::onLinesReflowed()
{
    if (!isCodingOpen() || m_settingUp)
        return;
    // Word wrap broke the lines anew: the list's line numbers follow the pane.
    m_lineCount = -1;
    rebuildList();
    paintBars(true);
}

void CodingWindow::holdSelection()
{
    const QTextCursor c = m_pane->textCursor();
    // Both ends are converted to catalog positions, and the length is their difference, not the
    // selection's length in the pane.
    m_heldStart = m_text->toCatalog(c.selectionStart());
    m_heldLength = m_text->toCatalog(c.selectionEnd()) - m_heldStart;
    updateStatusBar();
    // The pick asks for a node, and codeHeldRange codes the held range with it.
    requestPick(PickMode::Code, [this](Node *n) { codeHeldRange(n); });
    // The main window comes forward for the pick.
    bringMainToFront();
}

// ---- tools --------------------------------------------------------------------------------

void CodingWindow::saveCodings()
{
    if (!isCodingOpen())
        return;
    if (const CodingSession::SaveResult saved = m_session->save(); !saved.stored)
        m_main.interaction().inform(saved.error, Catalog::writeFailedCaption(), this);
}

void CodingWindow::holdRange(qint32 begin, qint32 length)
{
    // Works like holdSelection for a range already in catalog positions, but it neither moves a
    // window nor updates the status bar.
    m_heldStart = begin;
    m_heldLength = length;
    requestPick(PickMode::Code, [this](Node *n) { codeHeldRange(n); });
}

void CodingWindow::dropHeldRange()
{
    // The held range is dropped even when no text is open; the caret's selection is cleared only
    // when one is.
    m_heldLength = 0;
    if (!isCodingOpen())
        return;
    QTextCursor c = m_pane->textCursor();
    c.clearSelection();
    m_pane->setTextCursor(c);
}

void CodingWindow::toFrontIfOpen()
{
    if (!isCodingOpen())
        return;
    show();
    raise();
    activateWindow();
}

void CodingWindow::requestPick(PickMode mode, std::function<void(Node *)> onPicked)
{
    m_main.requestPick(mode, [this, onPicked = std::move(onPicked)](Node *n) {
        // Known to the handlers of the command that ran the pick, and to nothing later.
        m_pickCarriedOut = true;
        // A zero-time timer clears the flag once control returns to the event loop, that is, after
        // the handlers of the current command have run.
        QTimer::singleShot(0, this, [this] { m_pickCarriedOut = false; });
        onPicked(n);
    });
}

void CodingWindow::codeUsingLatest()
{
    // The main window has carried out the pick, if one was asked for, before this runs.
    if (isCodingOpen() && !m_pickCarriedOut)
        showNotice(u"Nothing to code: mark a stretch of the text first"_s);
    toFrontIfOpen();
}

void CodingWindow::showNotice(const QString &text)
{
    // The notice stays for 10000 ms.
    statusBar()->showMessage(text, 10000);
}

// ---- installation -------------------------------------------------------------------------

CodingWindow *installCodingCommands(Workbench &w)
{
    // One window is created and reused for every text, and each command captures it.
    auto *window = new CodingWindow(w);
    w.setCommand(ActionId::Unstructured, [window] { window->openFromMenu(); });
    // The main window carries out the pick of "Code using latest" and drops it on "Cancel ";
    // both bring the coding window back to the front.
    w.setCommand(ActionId::CodeUsingLatest, [window] { window->codeUsingLatest(); });
    // Cancel ends the pick in the main window, then drops the held range and the caret's
    // selection, and brings the coding window back.
    w.setCommand(ActionId::CancelPick, [&w, window] {
        w.endPick();
        window->dropHeldRange();
        window->toFrontIfOpen();
    });
    return window;
}
