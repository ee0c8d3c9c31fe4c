#include "ui/coding/codingwindow.h"

#include "ui/shell/workbench.h"
#include "ui/shell/progresswindow.h"
#include "ui/coding/barmargin.h"
#include "ui/coding/codingtextpane.h"
#include "ui/editor/editorwindow.h"
#include "ui/coding/finddialog.h"
#include "core/text/loadedtext.h"
#include "core/catalog/catalog.h"
#include "core/catalog/segmentlistline.h"
#include "ui/coding/segmentlistmodel.h"
#include "core/catalog/segmentmemo.h"
#include "core/catalog/pendingcounts.h"
#include "core/catalog/variabletablecounter.h"
#include "core/nodes/nodetree.h"
#include "core/platform/atomicfile.h"
#include "core/platform/codepage.h"
#include "core/platform/datetext.h"
#include "ui/shell/interaction.h"
#include "core/platform/rtf/rtfwriter.h"
#include "core/platform/wincolor.h"

#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kCaption = u"Unstructured coding - file: "_s;
const QString kSequence = u"Sequence: "_s;
const QString kOrderLabels[] = {u"Beg."_s, u"End."_s, u"Nod."_s};
const QString kSeparator =
    u" <> <>  <>  <>  <>  <>  <> <>  <>  <>  <>  <>  <> <>  <>  <>  <>  <>  <>"_s;
// What the pane lays out in one go: about 20 ms of work, so a long text opens at once and is
// laid out to its end while the user already reads and codes.
constexpr int kLayoutStep = 48 * 1024;
constexpr int kPanelWidth = 120;

QColor nodeColor(const Node *node)
{
    return node ? fromWinColor(node->data.color) : QColor(Qt::black);
}

} // namespace

CodingWindow::CodingWindow(Workbench &main)
    : QMainWindow(main.widget(), Qt::Window), m_main(main), m_pane(new CodingTextPane(this)),
      m_list(new QListView(this)), m_listModel(new SegmentListModel(this)),
      m_splitter(new QSplitter(Qt::Vertical, this)), m_findDialog(new FindDialog(this))
{
    setObjectName(u"CodingWindow"_s);
    setProperty("helpContext", 1410);
    setWindowTitle(kCaption);

    m_pane->setObjectName(u"RichEdit1"_s);
    m_pane->setMarginWidth(m_barWidth);

    m_list->setObjectName(u"RichEdit2"_s);
    m_list->setModel(m_listModel);
    m_list->setUniformItemSizes(true);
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
    connect(m_pane, &QTextEdit::cursorPositionChanged, this, [this] {
        if (m_codingCatalog && !m_settingUp && m_pane->document() == m_text->document())
            updateStatusBar();
    });
    connect(m_findDialog, &FindDialog::findNext, this,
            [this](const QString &t, bool c, bool w) { findText(t, c, w); });

    resize(800, 600);
}

CodingWindow::~CodingWindow()
{
    // The pane must let go of the loaded text's document before the text goes.
    m_codingCatalog.reset();
    m_pane->showDocument(nullptr);
}

BarMargin *CodingWindow::barMargin() const
{
    return m_pane->margin();
}

QAction *CodingWindow::makeAction(const QString &objectName, const QString &caption,
                               const QString &hint)
{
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
    auto item = [this](QMenu *menu, const QString &name, const QString &caption,
                       auto slot, const QString &hint = QString()) {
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
    item(tools, u"CodeRest"_s, u"Code all not coded segments"_s, [this] { codeAllNotCoded(); },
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
    top(u"CodeTextMenuLabel"_s, u"       <---  Code text menu"_s, [] {});
}

void CodingWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(u"StatusBar1"_s);
    bar->setSizeGripEnabled(true);
    bar->setFixedHeight(19 + 4);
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
    if (m_main.state().reindexPending)
        m_main.reindexCatalogs();
    openText(m_main.selectedNode());
}

bool CodingWindow::openText(Node *fileNode)
{
    ProjectSession &st = m_main.state();
    Interaction &ui = m_main.interaction();
    if (m_codingCatalog) {
        toFront();
        return true;
    }
    const Node *files = st.tree.filesNode();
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
    auto text = std::make_unique<LoadedText>();
    if (!text->load(path)) {
        ui.message(path + u" kan ikke åbnes"_s + u'\n' + text->errorString(), u"Error"_s,
                   Interaction::Icon::Error, Interaction::Ok, m_main.widget());
        return false;
    }

    // The catalog is read before anything changes, so a catalog that cannot be used leaves the
    // program as it was.
    auto counter = std::make_unique<VariableTableCounter>(st.projectFolder);
    // The counts follow every coding at once and are taken back when the codings are given up
    // unsaved.
    auto counts =
        std::make_unique<PendingCounts>(*counter, st.tree, PendingCounts::Mode::Immediate);
    CatalogContext context;
    context.tree = &st.tree;
    context.projectFolder = st.projectFolder;
    context.counter = counts.get();
    context.progress = m_main.progressWindow();
    Catalog::OpenResult opened =
        Catalog::openCatalog(context, fileNode, text->length(), true);
    if (!opened.message.isEmpty())
        ui.inform(opened.message, opened.caption, m_main.widget());
    if (!opened.catalog)
        return false;
    if (!opened.warnings.isEmpty())
        ui.inform(opened.warnings.join(u'\n'), u"Warning"_s, m_main.widget());
    if (opened.catalog->unleveledCount() > 0)
        ui.inform(Catalog::levelsExhaustedText(), Catalog::errorCaption(), m_main.widget());

    st.currentTextFile = path;
    st.currentFileNode = fileNode;
    m_main.enterCodingState();
    m_fileId = fileNode->data.id;
    m_counter = std::move(counter);
    m_counts = std::move(counts);
    m_text = std::move(text);
    m_codingCatalog = std::move(opened.catalog);
    setUpView(fileNode);
    return true;
}

void CodingWindow::setUpView(Node *fileNode)
{
    m_settingUp = true;
    m_listOrder = 1;
    m_selectedSegment = nullptr;
    m_selectedListLine = -1;
    m_searchStart = 0;
    m_shiftSelecting = false;
    setWindowTitle(kCaption + m_main.state().currentTextFile);

    // Texts with a fixed line length keep their lines as they are.
    const bool fixedLines = fileNode->data.flags & nfFixedLines;
    m_pane->setLineWrapMode(fixedLines ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
    m_pane->setHorizontalScrollBarPolicy(fixedLines ? Qt::ScrollBarAlwaysOn
                                                    : Qt::ScrollBarAlwaysOff);
    m_pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    action(u"PrintNumberedText"_s)->setVisible(fixedLines);

    // Kept by name; the platform shows it through a substitute font.
    QFont textFont(u"MS Sans Serif"_s);
    textFont.setPixelSize(15);
    m_text->document()->setDefaultFont(textFont);
    m_pane->showDocument(m_text->document());
    m_textLength = m_text->length();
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
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    show();
    toFront();
    m_main.treeView()->setDragEnabled(false);
    m_list->setFocus();

    QTextCursor start(m_text->document());
    m_pane->setTextCursor(start);
    m_pane->verticalScrollBar()->setValue(0);
    m_listModel->clear();
    m_settingUp = false;

    // A short text is laid out at once; a long one step by step, its list built at the end.
    m_listPending = true;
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
    if (m_codingCatalog && !finishCoding()) {
        event->ignore();
        return;
    }
    m_findDialog->hide();
    event->accept();
}

bool CodingWindow::finishCoding()
{
    Interaction &ui = m_main.interaction();
    QString error;
    if (m_codingCatalog->writeCatalog(&error) < 0) {
        ui.inform(error, Catalog::writeFailedCaption(), this);
        // The codings since the last save live only in memory: closing would lose them.
        if (!ui.askYesNo(u"The codings of this text could not be saved. Close the coding window "
                         u"and lose the codings since the last save?"_s,
                         u"Question"_s, this))
            return false;
        // The codings given up are not counted either.
        if (const QString e = m_counts->rollBack(); !e.isEmpty())
            ui.inform(e, u"Error"_s, this);
    } else {
        m_counts->commit();
    }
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
    m_codingCatalog.reset();
    m_pane->showDocument(nullptr);
    m_counts.reset();
    m_counter.reset();
    m_text.reset();
    m_listPending = false;
    for (QLabel *p : m_panels)
        p->clear();
}

void CodingWindow::toFront()
{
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
    if (event->type() == QEvent::MouseButtonPress
        && (watched == statusBar() || std::find(m_panels.begin(), m_panels.end(), watched)
                                          != m_panels.end())) {
        auto *m = static_cast<QMouseEvent *>(event);
        const QPoint at = static_cast<QWidget *>(watched)->mapTo(statusBar(),
                                                                  m->position().toPoint());
        if (at.x() < kPanelWidth && m_codingCatalog) {
            advanceListOrder();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CodingWindow::onPaneMouse(Qt::MouseButton button, bool released)
{
    if (!m_codingCatalog)
        return;
    updateStatusBar();
    recomputeVisibleRange();
    paintBars(false);
    if (button == Qt::LeftButton && m_pane->textCursor().hasSelection() && released)
        holdSelection();
}

void CodingWindow::onPaneKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    if (!m_codingCatalog)
        return;
    if (key == Qt::Key_Escape) {
        close();
        return;
    }
    // The Shift key's own release says the key went up, whatever its modifiers report.
    const bool shiftHeld = (modifiers & Qt::ShiftModifier) && key != Qt::Key_Shift;
    if (shiftHeld)
        m_shiftSelecting = true;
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
    if (!m_codingCatalog || m_settingUp)
        return;
    if (recomputeVisibleRange())
        paintBars(false);
}

void CodingWindow::onLinesReflowed()
{
    if (!m_codingCatalog || m_settingUp)
        return;
    // Word wrap broke the lines anew: the list's line numbers follow the pane.
    m_lineCount = -1;
    rebuildList();
    paintBars(true);
}

void CodingWindow::holdSelection()
{
    const QTextCursor c = m_pane->textCursor();
    m_heldStart = m_text->toCatalog(c.selectionStart());
    m_heldLength = m_text->toCatalog(c.selectionEnd()) - m_heldStart;
    updateStatusBar();
    m_main.requestPick(PickMode::Code, [this](Node *n) { codeHeldRange(n); });
    bringMainToFront();
}

// ---- coding -------------------------------------------------------------------------------

bool CodingWindow::refusedForCoding(const Node *node) const
{
    const ProjectSession &st = m_main.state();
    const Node *files = st.tree.filesNode();
    return !node || node == st.tree.topNode() || node->data.id == topNodeId
           || (files && (node == files || node->isBelow(files)));
}

Segment *CodingWindow::addCoding(qint32 begin, qint32 end, Node *node)
{
    Interaction &ui = m_main.interaction();
    QString error;
    Segment *s = m_codingCatalog->addSegment(begin, end, node, &error);
    if (!s) {
        ui.inform(error, Catalog::errorCaption(), this);
        return nullptr;
    }
    // The segment stands; a count the variable tables could not take is said.
    if (!error.isEmpty())
        ui.inform(error, Catalog::errorCaption(), this);
    // A memo under the new segment's number was left by a removed segment: keep it aside.
    QString memoError;
    if (!setAsideStaleSegmentMemo(m_main.state().projectFolder, m_fileId, s->number(), nullptr,
                                  &memoError))
        ui.inform(memoError, Catalog::errorCaption(), this);
    return s;
}

bool CodingWindow::removeCoding(Segment *segment)
{
    Interaction &ui = m_main.interaction();
    if (segment == m_codingCatalog->mainSegment()) {
        ui.inform(Catalog::mainSegmentText(), Catalog::errorCaption(), this);
        return false;
    }
    removeListLine(segment);
    if (segment == m_selectedSegment)
        m_selectedSegment = nullptr;
    QString error;
    if (!m_codingCatalog->removeSegment(segment, &error)) {
        ui.inform(error, Catalog::errorCaption(), this);
        return false;
    }
    if (!error.isEmpty())
        ui.inform(error, Catalog::errorCaption(), this);
    return true;
}

void CodingWindow::colourSpan(qint32 begin, qint32 count, const QColor &color)
{
    QTextCursor c(m_text->document());
    c.setPosition(m_text->toDocument(begin));
    c.setPosition(m_text->toDocument(begin + count), QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setForeground(color);
    c.mergeCharFormat(f);
}

void CodingWindow::selectSpan(qint32 begin, qint32 count)
{
    if (!m_text)
        return;
    QTextCursor c(m_text->document());
    c.setPosition(m_text->toDocument(begin));
    c.setPosition(m_text->toDocument(begin + count), QTextCursor::KeepAnchor);
    m_pane->setTextCursor(c);
}

void CodingWindow::updateBarWidth()
{
    const int width = std::max(0, m_codingCatalog->maxLevel()) * 7 + 14;
    if (width == m_barWidth)
        return;
    m_barWidth = width;
    m_pane->setMarginWidth(width);
}

void CodingWindow::codeHeldRange(Node *node)
{
    ProjectSession &st = m_main.state();
    // The memo of a segment whose code is changed goes with its new segment.
    const qint32 changedNumber = m_main.pickMode() == PickMode::ChangeCode ? m_changedNumber : 0;
    m_changedNumber = 0;
    if (!m_codingCatalog) {
        m_main.endPick();
        return;
    }
    if (refusedForCoding(node)) {
        m_main.interaction().timedMessage(Catalog::topOrFileNodeText(), 5);
    } else if (Segment *s = addCoding(m_heldStart, m_heldStart + m_heldLength, node)) {
        m_selectedSegment = s;
        if (changedNumber > 0) {
            QString error;
            if (!moveSegmentMemo(st.projectFolder, m_fileId, changedNumber, s->number(), &error))
                m_main.interaction().inform(error, Catalog::errorCaption(), this);
        }
        if (m_codingCatalog->unleveledCount() > 0)
            m_main.interaction().inform(Catalog::levelsExhaustedText(),
                                        Catalog::errorCaption(), this);
        updateBarWidth();
        colourSpan(m_heldStart, m_heldLength, nodeColor(node));
        QTextCursor c(m_text->document());
        c.setPosition(m_text->toDocument(m_heldStart));
        m_pane->setTextCursor(c);
        addListLine(s);
    }
    m_main.endPick();
    toFront();
    paintBars(false);
}

void CodingWindow::codeAllNotCoded()
{
    if (!m_codingCatalog)
        return;
    m_main.requestPick(PickMode::CodeRest, [this](Node *n) { codeRest(n); });
    bringMainToFront();
}

void CodingWindow::codeRest(Node *node)
{
    Interaction &ui = m_main.interaction();
    if (!m_codingCatalog) {
        m_main.endPick();
        return;
    }
    if (refusedForCoding(node)) {
        // Said once: no stretch can be coded with this node.
        ui.timedMessage(Catalog::topOrFileNodeText(), 5);
    } else {
        const qint32 textEnd = m_codingCatalog->mainSegment()->end();
        const QColor color = nodeColor(node);
        qint32 a = 0;
        int count = 0;
        // One edit of the document for all the colouring: the text is laid out once.
        QTextCursor batch(m_text->document());
        batch.beginEditBlock();
        Segment *s = m_codingCatalog->mainSegment()->nextSegment(byBegin);
        for (;;) {
            if (s && a >= s->begin()) {
                a = std::max(a, s->end() + 1);
            } else {
                const qint32 b = s ? s->begin() - 1 : textEnd;
                if (b > a) {
                    m_heldStart = a;
                    m_heldLength = b - a;
                    Segment *added = addCoding(a, b, node);
                    if (!added)
                        break;
                    m_selectedSegment = added;
                    colourSpan(a, b - a, color);
                    ++count;
                }
                a = s ? s->end() + 1 : 0;
            }
            if (!s)
                break;
            s = s->nextSegment(byBegin);
        }
        batch.endEditBlock();
        if (count > 0) {
            if (m_codingCatalog->unleveledCount() > 0)
                ui.inform(Catalog::levelsExhaustedText(), Catalog::errorCaption(), this);
            updateBarWidth();
            rebuildList();
            ui.message(u"Coded "_s + QString::number(count) + u" rest segments."_s,
                       u"Information"_s, Interaction::Icon::Information, Interaction::Ok, this);
        }
    }
    m_main.endPick();
    m_heldLength = 0;
    QTextCursor c = m_pane->textCursor();
    c.clearSelection();
    m_pane->setTextCursor(c);
    toFront();
    paintBars(false);
}

void CodingWindow::extraCode()
{
    Segment *s = m_selectedSegment;
    if (!m_codingCatalog || !s)
        return;
    m_heldStart = s->begin();
    m_heldLength = s->end() - s->begin();
    selectSpan(m_heldStart, m_heldLength);
    m_main.requestPick(PickMode::ExtraCode, [this](Node *n) { codeHeldRange(n); });
    bringMainToFront();
}

void CodingWindow::changeCode()
{
    Segment *s = m_selectedSegment;
    if (!m_codingCatalog || !s)
        return;
    const qint32 begin = s->begin();
    const qint32 length = s->end() - s->begin();
    const qint32 number = s->number();
    // The main segment stays; nothing is to be coded anew then.
    if (!removeCoding(s))
        return;
    m_changedNumber = number;
    m_selectedSegment = nullptr;
    m_selectedListLine = -1;
    updateBarWidth();
    paintBars(false);
    m_heldStart = begin;
    m_heldLength = length;
    selectSpan(begin, length);
    m_main.requestPick(PickMode::ChangeCode, [this](Node *n) { codeHeldRange(n); });
    bringMainToFront();
}

void CodingWindow::removeSelectedSegment()
{
    Segment *s = m_selectedSegment;
    if (!m_codingCatalog || !s)
        return;
    Interaction &ui = m_main.interaction();
    const QString question = s->node()->name() + u" : "_s + QString::number(s->begin()) + u"->"_s
                             + QString::number(s->end());
    if (!ui.askYesNo(question, u"Remove segment"_s, this))
        return;
    // The main segment is refused before its memo or its colour is touched.
    if (s == m_codingCatalog->mainSegment()) {
        ui.inform(Catalog::mainSegmentText(), Catalog::errorCaption(), this);
        return;
    }
    QString error;
    if (!deleteSegmentMemo(m_main.state().projectFolder, m_fileId, s->number(), &error))
        ui.inform(error, Catalog::errorCaption(), this);
    const qint32 begin = s->begin();
    const qint32 count = s->end() - s->begin() + 1;
    selectSpan(begin, count);
    colourSpan(begin, count, Qt::black);
    if (!removeCoding(s))
        return;
    m_selectedSegment = nullptr;
    m_selectedListLine = -1;
    updateBarWidth();
    paintBars(false);
}

void CodingWindow::deleteFromList()
{
    if (!m_codingCatalog)
        return;
    selectFromList(m_list->currentIndex().row());
    if (Segment *s = m_selectedSegment) {
        const QString question = s->node()->name() + u" : "_s + QString::number(s->begin())
                                 + u"->"_s + QString::number(s->end());
        if (m_main.interaction().askYesNo(question, u"Remove segment"_s, this)
            && removeCoding(s)) {
            updateBarWidth();
            paintBars(false);
        }
    }
    m_selectedSegment = nullptr;
    m_selectedListLine = -1;
}

void CodingWindow::paintAllSegments()
{
    if (!m_codingCatalog)
        return;
    const int caret = m_pane->textCursor().position();
    QTextCursor batch(m_text->document());
    batch.beginEditBlock();
    for (Segment *s = m_codingCatalog->mainSegment(); s; s = s->next(m_listOrder))
        colourSpan(s->begin(), s->end() - s->begin() + 1, nodeColor(s->node()));
    batch.endEditBlock();
    QTextCursor c(m_text->document());
    c.setPosition(std::min(caret, m_text->document()->characterCount() - 1));
    m_pane->setTextCursor(c);
    paintBars(false);
}

// ---- list ---------------------------------------------------------------------------------

std::pair<int, int> CodingWindow::lineAndColumn(qint32 position) const
{
    const int docPos = m_text->toDocument(position);
    const int line = m_pane->lineOf(docPos);
    const int start = m_pane->lineStart(line);
    return {line, position - m_text->toCatalog(std::max(0, start))};
}

QString CodingWindow::listLine(const Segment *s) const
{
    const auto [bl, bc] = lineAndColumn(s->begin());
    const auto [el, ec] = lineAndColumn(s->end());
    return segmentListLine(s->number(), ListPlace{s->begin(), bl + 1, bc},
                           ListPlace{s->end(), el + 1, ec}, nodePath(s->node()));
}

void CodingWindow::rebuildList()
{
    if (!m_codingCatalog)
        return;
    if (m_pane->isLaidOut() || m_pane->layOutFurther(kLayoutStep)) {
        buildList();
    } else {
        // Built when the layout reaches the end; the lines shown meanwhile stay.
        m_listPending = true;
        scheduleLayout();
    }
}

void CodingWindow::buildList()
{
    std::vector<SegmentListModel::Line> lines;
    lines.reserve(size_t(m_codingCatalog->segmentCount()));
    for (const Segment *s = m_codingCatalog->mainSegment(); s; s = s->nextSegment(m_listOrder))
        lines.push_back({listLine(s), nodeColor(s->node()), s->number()});
    const int row = m_list->currentIndex().row();
    const int scroll = m_list->verticalScrollBar()->value();
    m_listModel->setLines(std::move(lines));
    if (m_listModel->count() > 0)
        m_list->setCurrentIndex(m_listModel->index(std::clamp(row, 0, m_listModel->count() - 1)));
    m_list->verticalScrollBar()->setValue(scroll);
    m_listPending = false;
    m_selectedListLine = -1;
}

void CodingWindow::addListLine(Segment *segment)
{
    if (m_listPending) {
        rebuildList();
        return;
    }
    // The line goes where a rebuilt list would have it; every mark starts again from "-", as
    // in a rebuilt list, and the bar painting sets them.
    int row = 0;
    const Segment *s = m_codingCatalog->mainSegment();
    for (; s && s != segment; s = s->nextSegment(m_listOrder))
        ++row;
    resetMarks();
    if (s)
        m_listModel->insertLine(row, {listLine(segment), nodeColor(segment->node()),
                                      segment->number()});
    m_selectedListLine = -1;
}

void CodingWindow::removeListLine(Segment *segment)
{
    if (m_listPending)
        return;
    resetMarks();
    m_listModel->removeLine(m_listModel->rowOfNumber(segment->number()));
    m_selectedListLine = -1;
}

void CodingWindow::resetMarks()
{
    for (int row = 0; row < m_listModel->count(); ++row)
        if (m_listModel->mark(row) != u'-')
            m_listModel->setMark(row, u'-');
}

void CodingWindow::setMark(const Segment *segment, QChar mark)
{
    m_listModel->setMark(m_listModel->rowOfNumber(segment->number()), mark);
}

QStringList CodingWindow::listLines() const
{
    QStringList out;
    out.reserve(m_listModel->count());
    for (int row = 0; row < m_listModel->count(); ++row)
        out << m_listModel->line(row).text;
    return out;
}

qint32 CodingWindow::segmentNumberAtListLine(int line, bool *ok) const
{
    *ok = false;
    if (line < 0 || line >= m_listModel->count())
        return 0;
    const std::optional<qint32> n = segmentListNumber(m_listModel->line(line).text);
    *ok = n.has_value();
    return n.value_or(0);
}

void CodingWindow::selectFromList(int line)
{
    if (!m_codingCatalog)
        return;
    if (line == m_selectedListLine)
        return;
    if (line >= 0 && line < m_listModel->count()) {
        m_selectedListLine = line;
        bool ok = false;
        const qint32 number = segmentNumberAtListLine(line, &ok);
        m_selectedSegment = ok ? m_codingCatalog->findSegment(number) : nullptr;
        if (Segment *s = m_selectedSegment) {
            const qint32 count = s->end() - s->begin() + 1;
            selectSpan(s->begin(), count);
            colourSpan(s->begin(), count, nodeColor(s->node()));
            scrollToPosition(s->begin());
            updateStatusBar();
            recomputeVisibleRange();
            paintBars(false);
        } else {
            m_main.interaction().inform(u"Segment not found"_s, u"Error"_s, this);
        }
        m_list->setCurrentIndex(m_listModel->index(line));
    }
}

void CodingWindow::advanceListOrder()
{
    if (!m_codingCatalog)
        return;
    m_listOrder = m_listOrder % 3 + 1;
    m_panels[0]->setText(kSequence + kOrderLabels[m_listOrder - 1]);
    rebuildList();
    paintBars(false);
}

void CodingWindow::scheduleLayout()
{
    if (m_layoutScheduled)
        return;
    m_layoutScheduled = true;
    QTimer::singleShot(0, this, &CodingWindow::layoutStep);
}

void CodingWindow::layoutStep()
{
    m_layoutScheduled = false;
    if (!m_codingCatalog)
        return;
    if (!m_pane->layOutFurther(kLayoutStep)) {
        scheduleLayout();
        return;
    }
    finishLayout();
}

void CodingWindow::finishLayout()
{
    if (!m_codingCatalog)
        return;
    while (!m_pane->layOutFurther(1 << 30)) {
    }
    m_lineCount = m_pane->lineCount();
    if (m_listPending) {
        buildList();
        paintBars(false);
    }
}

// ---- bars and status ----------------------------------------------------------------------

bool CodingWindow::recomputeVisibleRange()
{
    if (!m_codingCatalog)
        return false;
    const int first = m_pane->firstVisibleLine();
    const int below = m_pane->lineBelowView();
    const bool changed = first != m_firstVisibleLine || below != m_lineBelowView;
    m_firstVisibleLine = first;
    m_lineBelowView = below;
    return changed;
}

void CodingWindow::paintBars(bool recomputeRange)
{
    if (!m_codingCatalog)
        return;
    if (recomputeRange)
        recomputeVisibleRange();
    setMark(m_codingCatalog->mainSegment(), u'@');
    const qint32 b = m_text->toCatalog(std::max(0, m_pane->lineStart(m_firstVisibleLine)));
    const int below = m_pane->lineStart(m_lineBelowView);
    const qint32 c = below < 0 ? m_textLength : m_text->toCatalog(below);
    std::vector<SegmentBar> bars;
    int letter = 0;
    for (const Segment *s = m_codingCatalog->mainSegment()->nextSegment(byBegin); s;
         s = s->nextSegment(byBegin)) {
        if (s->begin() < c && b < s->end()) {
            const QChar mark = letter < 26 ? QChar(u'a' + letter) : QChar(u'+');
            ++letter;
            SegmentBar bar;
            bar.x = s->level() * 7;
            bar.top = m_pane->lineTop(m_text->toDocument(s->begin()));
            // An end at or below the first line under the view needs no layout to know that
            // its hook is out of sight.
            if (s->end() < c)
                bar.bottom = m_pane->nextLineTop(m_text->toDocument(s->end()));
            else
                bar.bottomBelowView = true;
            bar.color = nodeColor(s->node());
            bar.letter = mark;
            bars.push_back(bar);
            setMark(s, mark);
        } else {
            setMark(s, u'-');
        }
        if (c < s->begin())
            break;
    }
    m_pane->margin()->setBars(std::move(bars));
    updateStatusBar();
}

void CodingWindow::updateStatusBar()
{
    if (!m_codingCatalog)
        return;
    const qint32 caret = caretPosition();
    const auto [line, column] = lineAndColumn(caret);
    m_panels[1]->setText(QString::number(caret));
    m_panels[2]->setText(QString::number(line + 1) + u':' + QString::number(column));
    m_panels[3]->setText(u"#seg="_s + QString::number(m_codingCatalog->segmentCount()));
}

qint32 CodingWindow::caretPosition() const
{
    return m_text ? m_text->toCatalog(m_pane->textCursor().position()) : 0;
}

void CodingWindow::scrollToPosition(qint32 position)
{
    m_pane->scrollToLine(m_pane->lineOf(m_text->toDocument(position)));
}

// ---- jumps and search ---------------------------------------------------------------------

void CodingWindow::jumpToSegment(bool forward, const Node *node)
{
    if (!m_codingCatalog) {
        m_main.endPick();
        return;
    }
    // Without the text pane's focus the jump starts from the segment of the list's caret
    // line. The window's own focus widget counts, so a pick in the main window finds it too.
    if (focusWidget() != m_pane) {
        bool ok = false;
        const qint32 number = segmentNumberAtListLine(m_list->currentIndex().row(), &ok);
        if (const Segment *s = ok ? m_codingCatalog->findSegment(number) : nullptr) {
            QTextCursor c(m_text->document());
            c.setPosition(m_text->toDocument(s->begin()));
            m_pane->setTextCursor(c);
        }
    }
    const qint32 q = caretPosition();
    auto matches = [&](const Segment *s) {
        if (forward ? !(q < s->begin()) : !(s->begin() < q))
            return false;
        return !node || (s->node() && s->node()->name() == node->name());
    };
    const Segment *found = nullptr;
    if (forward) {
        for (const Segment *s = m_codingCatalog->mainSegment()->nextSegment(byBegin); s;
             s = s->nextSegment(byBegin))
            if (matches(s)) {
                found = s;
                break;
            }
    } else {
        for (const Segment *s = m_codingCatalog->lastSegment(); s; s = s->previousSegment(byBegin))
            if (matches(s)) {
                found = s;
                break;
            }
    }
    if (found) {
        const qint32 count = found->end() - found->begin() + 1;
        selectSpan(found->begin(), count);
        colourSpan(found->begin(), count, nodeColor(found->node()));
        QTextCursor c(m_text->document());
        c.setPosition(m_text->toDocument(found->begin()));
        m_pane->setTextCursor(c);
        scrollToPosition(found->begin());
        m_pane->setFocus();
        paintBars(true);
    }
    m_main.endPick();
    toFront();
}

void CodingWindow::jumpEqual(bool forward)
{
    if (m_selectedSegment)
        jumpToSegment(forward, m_selectedSegment->node());
}

void CodingWindow::findSpecified(bool forward)
{
    if (!m_codingCatalog)
        return;
    m_main.requestPick(forward ? PickMode::FindNext : PickMode::FindPrevious,
                       [this, forward](Node *n) { jumpToSegment(forward, n); });
    bringMainToFront();
}

void CodingWindow::searchText(bool fromCurrentPosition)
{
    if (!m_codingCatalog)
        return;
    m_searchStart = fromCurrentPosition ? caretPosition() : 0;
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
}

bool CodingWindow::findText(const QString &text, bool matchCase, bool wholeWord)
{
    if (!m_codingCatalog || text.isEmpty())
        return false;
    QTextDocument::FindFlags flags;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWord)
        flags |= QTextDocument::FindWholeWords;
    const QTextCursor found =
        m_text->document()->find(text, m_text->toDocument(m_searchStart), flags);
    if (found.isNull())
        return false;
    const qint32 p = m_text->toCatalog(found.selectionStart());
    m_pane->setTextCursor(found);
    m_searchStart = p + 1;
    scrollToPosition(p);
    m_pane->setFocus();
    return true;
}

// ---- tools --------------------------------------------------------------------------------

void CodingWindow::saveCodings()
{
    if (!m_codingCatalog)
        return;
    QString error;
    if (m_codingCatalog->writeCatalog(&error) < 0)
        m_main.interaction().inform(error, Catalog::writeFailedCaption(), this);
    else
        m_counts->commit();
}

void CodingWindow::editMemo()
{
    if (!m_codingCatalog)
        return;
    Interaction &ui = m_main.interaction();
    const QString folder = segmentMemoFolder(m_main.state().projectFolder, m_fileId);
    if (!QDir().mkpath(folder)) {
        ui.inform(u"The memo folder %1 cannot be made, so the memo cannot be kept."_s.arg(
                      QDir::toNativeSeparators(folder)),
                  u"Error"_s, this);
        return;
    }
    Segment *s = m_selectedSegment;
    EditorWindow *editor = m_main.editor();
    if (!s || !editor)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = folder + u'/' + segmentMemoFileName(s->number());

    // The editor may hold a report not yet saved: it is offered for saving before it goes.
    if (editor->isModified()) {
        const int answer = ui.message(editor->editorFileName(), u"Save file"_s,
                                      Interaction::Icon::Question,
                                      Interaction::Yes | Interaction::No | Interaction::Cancel,
                                      this);
        if (answer == Interaction::Cancel)
            return;
        if (answer == Interaction::Yes && !editor->saveEditorAs(editor->editorFileName()))
            return;
    }
    editor->clearText();
    editor->hide();
    editor->setEditorFileName(path);
    if (!QFileInfo::exists(path)) {
        QFont f(u"MS Sans Serif"_s);
        f.setStyleHint(QFont::AnyStyle);
        editor->textArea()->document()->setDefaultFont(f);
        editor->setInsertAttributes(u"MS Sans Serif"_s, Qt::black, 0);
        editor->appendLine(u"Memo for file "_s + m_main.state().currentTextFile + u",  Segment  "_s
                           + s->node()->name() + u" position "_s + QString::number(s->begin())
                           + u"->"_s + QString::number(s->end()));
        // The stamp ends in a line feed of its own, as memo headers always had.
        editor->appendLine(u"Created at "_s + stampText(now) + u'\n');
        editor->appendLine(u"Name of this file: "_s + path);
        editor->appendLine(QString());
        // Leaving a new memo asks to save it; the file exists only once saved.
        editor->setModified(true);
    } else if (!editor->loadFile(path)) {
        editor->setEditorFileName(QString());
        return;
    } else {
        editor->setModified(false);
    }
    editor->setReadOnly(false);
    editor->setWordWrap(true);
    editor->showModal();
    editor->clearText();
    editor->setModified(false);
    editor->setEditorFileName(QString());
}

void CodingWindow::printSegment()
{
    Segment *s = m_selectedSegment;
    EditorWindow *editor = m_main.editor();
    if (!m_codingCatalog || !s || !editor)
        return;
    // A later "Save" writes the output into the project folder, never into whatever folder
    // the program happens to run in.
    editor->setEditorFileName(m_main.state().projectFolder + u"/Output.rtf"_s);
    editor->setWindowTitle(u"Output.rtf"_s);
    const qint32 count = s->end() - s->begin() + 1;
    selectSpan(s->begin(), count);
    const QTextDocumentFragment copy = m_pane->textCursor().selection();

    QTextEdit *area = editor->textArea();
    QTextDocument *doc = area->document();
    QTextCursor end(doc);
    end.movePosition(QTextCursor::End);
    area->setTextCursor(end);
    editor->setInsertAttributes(u"Courier New"_s, Qt::black, 12);
    QTextCharFormat courier;
    courier.setFontFamilies({u"Courier New"_s});
    courier.setForeground(QColor(Qt::black));
    courier.setFontPointSize(12);
    // The header lines take Courier New; the copy keeps the formatting it has in the text.
    auto appendLines = [&](const QStringList &lines) {
        const int from = doc->characterCount() - 1;
        for (const QString &l : lines)
            editor->appendLine(l);
        QTextCursor c(doc);
        c.setPosition(from);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        c.mergeCharFormat(courier);
    };
    appendLines({kSeparator,
                 u"Direct copy of segment: "_s + s->node()->name() + u": "_s
                     + QString::number(s->begin()) + u"->"_s + QString::number(s->end()),
                 u"from file "_s + m_main.state().currentTextFile, u" "_s});
    QTextCursor at(doc);
    at.movePosition(QTextCursor::End);
    at.insertBlock();
    at.insertFragment(copy);
    appendLines({u" "_s});
    QTextCursor last(doc);
    last.movePosition(QTextCursor::End);
    area->setTextCursor(last);
    editor->showModeless();
}

void CodingWindow::printNumberedText()
{
    EditorWindow *editor = m_main.editor();
    if (!m_codingCatalog || !editor)
        return;
    finishLayout();
    // The numbers go into a copy of the shown text, so the coding view never shows them.
    std::unique_ptr<QTextDocument> copy(m_text->document()->clone());
    QTextCursor c(copy.get());
    c.beginEditBlock();
    for (int line = m_pane->lineCount() - 1; line >= 0; --line) {
        const int start = m_pane->lineStart(line);
        if (start < 0)
            continue;
        c.setPosition(start);
        QTextCharFormat f = c.charFormat();
        f.setFontFamilies({u"Courier New"_s});
        c.insertText(QString::asprintf("%5d  ", line + 1), f);
    }
    c.endEditBlock();
    QTextCursor at = editor->textArea()->textCursor();
    at.insertFragment(QTextDocumentFragment(copy.get()));
    editor->textArea()->setTextCursor(at);
    editor->showModeless();
}

void CodingWindow::copySegmentCodes()
{
    if (!m_codingCatalog)
        return;
    Interaction &ui = m_main.interaction();
    QString path = ui.saveFileName(u"Save As"_s, m_main.state().projectFolder,
                                   u"Rich Text Format (*.rtf);;Plain text *.txt) (*.txt)"_s, this);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += u".rtf"_s; // the default extension
    // The dialog's plain-text choice gives a .txt name.
    const bool plain = QFileInfo(path).suffix().compare(u"txt"_s, Qt::CaseInsensitive) == 0;
    finishLayout();
    const QStringList lines = listLines();
    QByteArray bytes;
    if (plain) {
        QString text;
        for (const QString &l : lines)
            text += l + u"\r\n"_s;
        bytes = storedtext::encode(text);
    } else {
        QTextDocument doc;
        QFont f(u"Courier New"_s);
        f.setPointSize(10);
        doc.setDefaultFont(f);
        QTextCursor c(&doc);
        for (int row = 0; row < m_listModel->count(); ++row) {
            if (row > 0)
                c.insertBlock();
            QTextCharFormat cf;
            cf.setFontFamilies({u"Courier New"_s});
            cf.setForeground(m_listModel->line(row).color);
            c.insertText(m_listModel->line(row).text, cf);
        }
        bytes = RtfWriter::write(&doc);
    }
    QString error;
    if (!writeFileAtomically(path, bytes, &error))
        ui.inform(error, u"Error"_s, this);
}

void CodingWindow::holdRange(qint32 begin, qint32 length)
{
    m_heldStart = begin;
    m_heldLength = length;
    m_main.requestPick(PickMode::Code, [this](Node *n) { codeHeldRange(n); });
}

void CodingWindow::dropHeldRange()
{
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

// ---- installation -------------------------------------------------------------------------

CodingWindow *installCodingCommands(Workbench &w)
{
    auto *window = new CodingWindow(w);
    w.setCommand(u"Unstructured"_s, [window] { window->openFromMenu(); });
    // "Code using latest" carries out the pick on the selected node and "Cancel " drops it;
    // both bring the coding window back to the front.
    w.setCommand(u"CodeUsingLatest"_s, [&w, window] {
        w.runPick();
        window->toFrontIfOpen();
    });
    w.setCommand(u"CancelPick"_s, [&w, window] {
        w.endPick();
        window->dropHeldRange();
        window->toFrontIfOpen();
    });
    return window;
}
