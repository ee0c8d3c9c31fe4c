/*
 * Window for the code relations matrix below a chosen node. The node choice recounts through
 * codeRelations under a ChartProgress that can cancel it, while the measure choice only redraws
 * from the m_relations already held. A double-click on a cell builds a retrieval chain from its
 * row and column codes and triggers the retrieval command. The selection button runs the Selection
 * command on the files node and then recounts.
 */
#include "ui/charts/relationmatrixwindow.h"

#include "core/analysis/analysisrun.h"
#include "core/charts/relationmatrixpicture.h"
#include "core/nodes/nodetree.h"
#include "core/retrieval/retrievalchain.h"
#include "ui/charts/chartprogress.h"
#include "ui/charts/chartview.h"
#include "ui/retrieval/retrievalcommands.h"
#include "ui/shell/interaction.h"
#include "ui/shell/workbench.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

RelationMatrixWindow::RelationMatrixWindow(Workbench &w)
    : ChartWindow(w, u"RelationMatrixWindow"_s, u"Code relations matrix"_s),
      m_node(new QComboBox(this)), m_measure(new QComboBox(this))
{
    m_node->setObjectName(u"NodeChoice"_s);
    m_node->setMinimumContentsLength(24);
    m_measure->setObjectName(u"MeasureChoice"_s);
    m_measure->addItem(u"Segments"_s, int(RelationMeasure::Segments));
    m_measure->addItem(u"Characters"_s, int(RelationMeasure::Characters));
    m_measure->addItem(u"Coincidence coefficient"_s, int(RelationMeasure::Coefficient));
    m_measure->setItemData(0, u"The blocks of the retrieval row overlap column"_s, Qt::ToolTipRole);
    m_measure->setItemData(1, u"The length of those blocks (olap)"_s, Qt::ToolTipRole);
    m_measure->setItemData(2, u"olap / plus over all texts, as the coincidence report's totals"_s,
                           Qt::ToolTipRole);
    auto *selectionButton = new QPushButton(u"&Selection..."_s, this);
    selectionButton->setObjectName(u"TextSelection"_s);
    selectionButton->setToolTip(u"Choose the texts by their variables, as Edit > Selection does "
                                u"on the files node"_s);

    auto *nodeLabel = new QLabel(u"&Codes below"_s, this);
    nodeLabel->setBuddy(m_node);
    auto *measureLabel = new QLabel(u"C&ells"_s, this);
    measureLabel->setBuddy(m_measure);
    choices()->addWidget(nodeLabel);
    choices()->addWidget(m_node);
    choices()->addWidget(measureLabel);
    choices()->addWidget(m_measure);
    choices()->addWidget(selectionButton);

    connect(m_node, &QComboBox::currentIndexChanged, this, &ChartWindow::recalculate);
    // Measures are all drawn from the same relations, so a redraw suffices.
    connect(m_measure, &QComboBox::currentIndexChanged, this, [this] { showPicture(); });
    connect(selectionButton, &QPushButton::clicked, this, &RelationMatrixWindow::selection);
    connect(view(), &ChartView::doubleClicked, this, [this](const QPointF &point) {
        const auto *picture = static_cast<const RelationMatrixPicture *>(view()->picture());
        if (!picture)
            return;
        const QPoint cell = picture->cellAt(point);
        // Only x is checked here; retrieveCell checks row and column against the matrix size.
        if (cell.x() >= 0)
            retrieveCell(cell.y(), cell.x());
    });
}

RelationMatrixWindow::~RelationMatrixWindow() = default;

RelationMeasure RelationMatrixWindow::measure() const
{
    return RelationMeasure(m_measure->currentData().toInt());
}

void RelationMatrixWindow::refillChoices()
{
    // The top node is preferred when the previous node is no longer offered.
    fillNodeChoice(m_node, chartRoots(), workbench().state().tree.topNode());
}

bool RelationMatrixWindow::choose(Node *node)
{
    return chooseNode(m_node, node);
}

bool RelationMatrixWindow::count()
{
    Node *root = chosenNode(m_node);
    if (!root)
        return false;
    AnalysisRun run(workbench().state());
    run.status = [this](const QString &text) { workbench().setStatusText(text); };
    ChartProgress progress(this);
    // m_progressSetUp, when set, is given the progress object before counting starts.
    if (m_progressSetUp)
        m_progressSetUp(progress);
    // Cancelling is polled through the progress object during the count.
    CodeRelations r = codeRelations(run, root, &progress, [&] { return progress.canceled(); });
    workbench().setStatusText(QString());
    // Checked before ok(): on cancel the figures stay dropped, and only the status line says why.
    if (r.canceled) {
        statusLine()->setText(u"Canceled: no figures were counted."_s);
        return false;
    }
    if (!r.ok()) {
        workbench().interaction().inform(r.error, r.caption, this);
        return false;
    }
    m_relations = std::move(r);
    return true;
}

std::unique_ptr<ChartPicture> RelationMatrixWindow::makePicture(const ChartStyle &style) const
{
    return std::make_unique<RelationMatrixPicture>(m_relations, measure(), style);
}

FigureTable RelationMatrixWindow::figureTable() const
{
    return relationTable(m_relations, measure());
}

QString RelationMatrixWindow::describeFigures() const
{
    const int n = m_relations.size();
    QString text = QString::number(n) + u" codes below "_s + nodePath(m_relations.root) +
                   u", over "_s + QString::number(m_relations.textsCounted) + u" texts"_s;
    if (m_relations.textsSortedOut > 0)
        text += u" ("_s + QString::number(m_relations.textsSortedOut) +
                u" sorted out by the selection)"_s;
    return text + u". Double-click a cell for the retrieval of its two codes."_s;
}

void RelationMatrixWindow::retrieveCell(int row, int column)
{
    // Both indexes must lie within the counted codes; otherwise nothing is retrieved.
    if (!hasFigures() || row < 0 || column < 0 || row >= m_relations.size() ||
        column >= m_relations.size())
        return;
    // The two codes under the conditions the retrieval holds now, as "Set nodes" would take
    // them; the retrieval command then runs by this chain.
    const auto *retrieval = workbench().widget()->findChild<RetrievalCommands *>();
    const bool conditions = retrieval && !retrieval->query().conditions.empty();
    RetrievalChain chain;
    // The row code is appended with opOverlap and the column code with opEnd, matching the cell's
    // "row overlaps column" figures.
    appendNode(chain, m_relations.codes[size_t(row)], conditions, opOverlap);
    appendNode(chain, m_relations.codes[size_t(column)], conditions, opEnd);
    // The chain must be in place before the action fires.
    workbench().leaveRetrievalChain(chain);
    workbench().action(ActionId::RetrieveSegments)->trigger();
}

void RelationMatrixWindow::selection()
{
    Node *files = workbench().state().tree.filesNode();
    // Without a files node there is nothing to select by.
    if (!files)
        return;
    // The files node is made current first so the Selection command acts on it; the recount
    // afterwards uses the new selection.
    workbench().selectNode(files);
    workbench().action(ActionId::Selection)->trigger();
    recalculate();
}
