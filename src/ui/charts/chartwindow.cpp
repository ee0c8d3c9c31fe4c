/*
 * Base of the chart windows: it builds the shared frame (choices row, buttons, status line, view)
 * and leaves counting, drawing and describing to the subclass's virtual methods. Recalculate drops
 * the old figures, calls count() and, only when that returns true, showPicture(), which draws in
 * the window's palette and font and writes the status line. The window follows the node tree: most
 * changes refill the choices and mark the figures out of date, while a node about to go or a reset
 * drops them at once. The m_outOfDate flag is shared by these handlers, recalculate and
 * showPicture. Saving asks for a path first, then redraws in paper style as PNG or SVG, or writes
 * the figure table as CSV.
 */
#include "ui/charts/chartwindow.h"

#include "core/analysis/analysisrun.h"
#include "core/analysis/coderelations.h"
#include "core/charts/chartfiles.h"
#include "core/charts/chartpicture.h"
#include "core/charts/chartstyle.h"
#include "core/nodes/nodetree.h"
#include "ui/charts/chartview.h"
#include "ui/shell/interaction.h"
#include "ui/shell/workbench.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The workbench's widget is the parent, and Qt::Window makes this a top-level window of its own.
// m_choices has no parent until top->addLayout takes it in below.
ChartWindow::ChartWindow(Workbench &w, const QString &objectName, const QString &title)
    : QWidget(w.widget(), Qt::Window), m_w(w), m_choices(new QHBoxLayout),
      m_status(new QLabel(this)), m_recalculate(new QPushButton(u"&Recalculate"_s, this)),
      m_view(new ChartView(this))
{
    setObjectName(objectName);
    setWindowTitle(title);
    resize(900, 640);
    m_status->setObjectName(u"ChartStatus"_s);
    m_status->setWordWrap(true);
    m_recalculate->setObjectName(u"Recalculate"_s);
    auto *savePicture = new QPushButton(u"Save &picture..."_s, this);
    savePicture->setObjectName(u"SavePicture"_s);
    auto *saveFigures = new QPushButton(u"Save &figures..."_s, this);
    saveFigures->setObjectName(u"SaveFigures"_s);

    auto *top = new QHBoxLayout;
    top->addLayout(m_choices);
    top->addStretch(1);
    top->addWidget(m_recalculate);
    top->addWidget(savePicture);
    top->addWidget(saveFigures);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_status);
    // Stretch 1 gives the view all the height that the buttons row and the status line leave;
    // setCentral hands that factor on to whatever replaces the view.
    layout->addWidget(m_view, 1);

    connect(m_recalculate, &QPushButton::clicked, this, &ChartWindow::recalculate);
    connect(savePicture, &QPushButton::clicked, this, &ChartWindow::savePicture);
    connect(saveFigures, &QPushButton::clicked, this, &ChartWindow::saveFigures);

    NodeTree &tree = w.state().tree;
    connect(&tree, &NodeTree::aboutToReset, this, [this] {
        // Another project (or none): these figures are of no use any more.
        nodeGoing();
        hide();
    });
    // After a reset the choices are filled from the new tree; the figures were already dropped by
    // aboutToReset.
    connect(&tree, &NodeTree::resetDone, this, [this] { refillChoices(); });
    // Bound to the about-to-be-destroyed signal rather than to the removal, so figures that refer
    // to the node are dropped while it still exists.
    connect(&tree, &NodeTree::nodeAboutToBeDestroyed, this, &ChartWindow::nodeGoing);
    // These changes only mark the figures out of date; the figures stay shown until Recalculate.
    connect(&tree, &NodeTree::nodeRemoved, this, &ChartWindow::treeChanged);
    connect(&tree, &NodeTree::nodeInserted, this, &ChartWindow::treeChanged);
    connect(&tree, &NodeTree::nodeMoved, this, &ChartWindow::treeChanged);
    connect(&tree, &NodeTree::childrenReordered, this, &ChartWindow::treeChanged);
    connect(&tree, &NodeTree::nodeChanged, this, &ChartWindow::treeChanged);
}

ChartWindow::~ChartWindow() = default;

// Puts central where the view was in the vertical layout and gives it the view's stretch. The view
// is not deleted, and the caller places it inside central, as CodeFrequenciesWindow does with its
// splitter. The static_cast relies on the QVBoxLayout built in the constructor.
void ChartWindow::setCentral(QWidget *central)
{
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->replaceWidget(m_view, central);
    layout->setStretchFactor(central, 1);
}

void ChartWindow::recalculate()
{
    // Reindexes first when the state asks for it, so the count works on current catalogs.
    if (m_w.state().reindexPending)
        m_w.reindexCatalogs();
    // Figures and picture are cleared before counting, so a failed or empty count leaves an empty
    // view rather than the old figures.
    dropFigures();
    m_view->setPicture(nullptr);
    // The flag is cleared even when count fails; with no figures, showPicture and treeChanged do
    // not read it.
    m_outOfDate = false;
    // A count that finds nothing says why on the status line.
    m_status->setText(QString());
    // count() returns false both when there is nothing to count and on errors. The status line
    // then holds whatever count wrote, or stays empty.
    if (count())
        showPicture();
}

void ChartWindow::openAt(Node *node)
{
    // Choices are refilled before choosing so that node can be found among them. A node the choice
    // does not offer is ignored, and the previous choice stays.
    refillChoices();
    if (node)
        choose(node);
    show();
    raise();
    activateWindow();
    // chooseNode blocks the box's signals, so this call is the one count for the new choice. It
    // counts on every opening, even when figures exist.
    recalculate();
}

// Called after a count, on palette, font or style changes, and by subclasses after a choice that
// changes only how the held figures are drawn.
void ChartWindow::showPicture()
{
    if (!hasFigures()) {
        m_view->setPicture(nullptr);
        return;
    }
    m_view->setPicture(makePicture(windowStyle()));
    // While the figures are out of date, the notice stays on the status line in place of the
    // description.
    m_status->setText(m_outOfDate ? u"The node tree changed since these figures were counted: "
                                    u"Recalculate to count them anew."_s
                                  : describeFigures());
}

ChartStyle ChartWindow::windowStyle() const
{
    return ChartStyle::fromPalette(palette(), font());
}

void ChartWindow::treeChanged()
{
    // Refilling keeps the current node when it is still offered. Only the first change after a
    // count writes the notice; later changes find the flag already set.
    refillChoices();
    if (hasFigures() && !m_outOfDate) {
        m_outOfDate = true;
        m_status->setText(u"The node tree changed since these figures were counted: "
                          u"Recalculate to count them anew."_s);
    }
}

void ChartWindow::nodeGoing()
{
    // With no figures, nothing refers to nodes, so the status line is left alone.
    if (!hasFigures())
        return;
    dropFigures();
    m_view->setPicture(nullptr);
    // The flag is set although the figures are gone; recalculate clears it.
    m_outOfDate = true;
    m_status->setText(u"Nodes of these figures were deleted: Recalculate to count anew."_s);
}

void ChartWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A redraw is needed because windowStyle reads the palette and font at drawing time.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange ||
        event->type() == QEvent::StyleChange)
        showPicture();
}

void ChartWindow::savePicture()
{
    const QString path =
        askSavePath(u"Save picture"_s, u"png"_s, u"PNG image (*.png);;SVG drawing (*.svg)"_s);
    if (path.isEmpty())
        return;
    Interaction &ui = m_w.interaction();
    const QFileInfo info(path);
    // The path comes from askSavePath, which has already added .png when the name had no suffix:
    // "chart" arrives as "chart.png", and "chart.jpg" is refused with a message.
    const QString suffix = info.suffix().toLower();
    if (suffix != u"png"_s && suffix != u"svg"_s) {
        ui.inform(
            u"A picture is saved as PNG (a name ending in .png) or as SVG (.svg), not as \""_s +
                info.suffix() + u"\"."_s,
            u"Save picture"_s, this);
        return;
    }
    // Drawn anew in paper style rather than in the window style, so a saved picture does not
    // follow a dark palette.
    const std::unique_ptr<ChartPicture> picture = makePicture(ChartStyle::paper());
    QString error;
    // Only "svg" (compared in lower case) goes to SVG; everything else that reaches this line is
    // png.
    const bool saved = suffix == u"svg"_s ? writeSvgFile(path, *picture, &error)
                                          : writePngFile(path, *picture, &error);
    if (!saved) {
        ui.inform(error, u"Error"_s, this);
        return;
    }
    m_status->setText(u"The picture is saved as "_s + path);
}

QString ChartWindow::askSavePath(const QString &caption, const QString &suffix,
                                 const QString &filter)
{
    // Nothing to save gives empty before any dialog is shown.
    if (!hasFigures())
        return QString();
    const QString path = m_w.interaction().saveFileName(
        caption, m_w.state().projectFolder + u'/' + fileBaseName() + u'.' + suffix, filter, this);
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    // Adds the suffix only when the chosen name has none: "out" becomes "out.csv", while "out.txt"
    // stays as it is.
    return info.absoluteFilePath() + (info.suffix().isEmpty() ? u'.' + suffix : QString());
}

void ChartWindow::saveFigures()
{
    const QString path =
        askSavePath(u"Save figures"_s, u"csv"_s, u"Comma-separated values (*.csv)"_s);
    if (path.isEmpty())
        return;
    QString error;
    // figureTable() is built at saving time, so it follows the subclass's current display choices.
    if (!writeCsvFile(path, figureTable(), &error)) {
        m_w.interaction().inform(error, u"Error"_s, this);
        return;
    }
    m_status->setText(u"The figures are saved as "_s + path);
}

void ChartWindow::fillNodeChoice(QComboBox *box, const std::vector<Node *> &nodes,
                                 const Node *preferred, bool fileNames)
{
    // The current item's data, a node identifier, is read before clearing, so the same node stays
    // current when it is still offered.
    const QVariant current = box->currentData();
    // Signals are blocked for the whole refill, because clear and addItem would fire
    // currentIndexChanged, on which subclasses recalculate.
    const QSignalBlocker quiet(box);
    box->clear();
    for (const Node *n : nodes) {
        const QString name = fileNames ? fileNameOf(n->name()) : n->name();
        // Tree names are indented two spaces per level, so level 3 gives six spaces; file names
        // are not indented. Each item's data is the node identifier.
        box->addItem(fileNames ? name : QString(2 * n->level(), u' ') + name, n->data.id);
        box->setItemData(box->count() - 1, fileNames ? n->name() : nodePath(n), Qt::ToolTipRole);
    }
    int at = current.isValid() ? box->findData(current) : -1;
    // Falls back to preferred, then to the first item.
    if (at < 0 && preferred)
        at = box->findData(preferred->data.id);
    box->setCurrentIndex(std::max(0, at));
}

std::vector<Node *> ChartWindow::chartRoots() const
{
    const NodeTree &tree = m_w.state().tree;
    std::vector<Node *> roots;
    // Walks the tree from its top node in forEach order and keeps each node for which
    // codesBelowRefusal gives an empty reason. Without a top node, the list is empty.
    if (Node *top = tree.topNode()) {
        top->forEach([&](Node *n) {
            if (codesBelowRefusal(tree, n).isEmpty())
                roots.push_back(n);
        });
    }
    return roots;
}

Node *ChartWindow::chosenNode(const QComboBox *box) const
{
    const QVariant id = box->currentData();
    // An empty box has no current data and gives null; otherwise the node is looked up by
    // identifier in the current tree.
    return id.isValid() ? m_w.state().tree.findNodeById(id.toInt()) : nullptr;
}

bool ChartWindow::chooseNode(QComboBox *box, const Node *node)
{
    // A null node, or one the box does not hold, gives false and leaves the box as it is.
    const int at = node ? box->findData(node->data.id) : -1;
    if (at < 0)
        return false;
    // The index is changed with signals blocked, so no recalculation follows from it.
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(at);
    return true;
}
