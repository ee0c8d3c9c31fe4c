/*
 * Window for code frequencies per value of a text-file variable. The node and variable choices
 * trigger a full recount, while the measure and per-cent choices only redraw from the figures
 * already held in m_frequencies. count() runs codeFrequencies, keeps the result and calls
 * showFigures, which fills the table model from frequencyTable and then draws the picture through
 * the base class. The view is moved into a splitter next to the table, so both show the same
 * figures under the same choices.
 */
#include "ui/charts/codefrequencieswindow.h"

#include "core/analysis/analysisrun.h"
#include "core/charts/frequencychartpicture.h"
#include "core/nodes/nodetree.h"
#include "ui/charts/chartview.h"
#include "ui/shell/interaction.h"
#include "ui/shell/workbench.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>

using namespace Qt::StringLiterals;

CodeFrequenciesWindow::CodeFrequenciesWindow(Workbench &w)
    : ChartWindow(w, u"CodeFrequenciesWindow"_s, u"Code frequencies by variable"_s),
      m_node(new QComboBox(this)), m_variable(new QComboBox(this)), m_measure(new QComboBox(this)),
      m_percent(new QCheckBox(u"Per cent of &column"_s, this)), m_table(new QTableView(this)),
      m_model(new QStandardItemModel(this))
{
    m_node->setObjectName(u"NodeChoice"_s);
    m_node->setMinimumContentsLength(20);
    m_variable->setObjectName(u"VariableChoice"_s);
    m_measure->setObjectName(u"MeasureChoice"_s);
    // Each item's data is the FrequencyMeasure as an int; measure() converts it back, so the order
    // of the items does not affect the counts.
    m_measure->addItem(u"Segments"_s, int(FrequencyMeasure::Segments));
    m_measure->addItem(u"Characters"_s, int(FrequencyMeasure::Characters));
    m_measure->addItem(u"Texts with the code"_s, int(FrequencyMeasure::Texts));
    m_percent->setObjectName(u"PerCent"_s);
    m_percent->setToolTip(u"Each figure as a share of its value's column: of the value's texts "
                          u"for texts, of all its codes' figures otherwise"_s);
    m_table->setObjectName(u"FigureTable"_s);
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    // Rows are one line of the window's font plus 6 pixels high.
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    const auto labelled = [this](const QString &text, QWidget *buddy) {
        auto *label = new QLabel(text, this);
        label->setBuddy(buddy);
        choices()->addWidget(label);
        choices()->addWidget(buddy);
    };
    labelled(u"&Codes below"_s, m_node);
    labelled(u"&Variable"_s, m_variable);
    labelled(u"C&ount"_s, m_measure);
    choices()->addWidget(m_percent);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(u"ChartSplitter"_s);
    // The splitter first replaces the view in the base layout, then takes the view in as its left
    // pane, with the table on the right; stretch 3:2 and starting sizes 720 and 420 divide the
    // window's width.
    setCentral(split);
    split->addWidget(view());
    split->addWidget(m_table);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setSizes({720, 420});

    // Node and variable decide which codes and texts are counted, so they recount; measure and per
    // cent are drawn from the same figures, so showFigures is enough.
    connect(m_node, &QComboBox::currentIndexChanged, this, &ChartWindow::recalculate);
    connect(m_variable, &QComboBox::currentIndexChanged, this, &ChartWindow::recalculate);
    connect(m_measure, &QComboBox::currentIndexChanged, this, &CodeFrequenciesWindow::showFigures);
    connect(m_percent, &QCheckBox::toggled, this, &CodeFrequenciesWindow::showFigures);
}

CodeFrequenciesWindow::~CodeFrequenciesWindow() = default;

FrequencyMeasure CodeFrequenciesWindow::measure() const
{
    return FrequencyMeasure(m_measure->currentData().toInt());
}

void CodeFrequenciesWindow::refillChoices()
{
    // The top node is preferred when the previous node is no longer offered.
    fillNodeChoice(m_node, chartRoots(), workbench().state().tree.topNode());

    // Variables come from a fresh analysis run over the current state, and the previous variable
    // is kept by its name.
    AnalysisRun run(workbench().state());
    const QStringList variables = fileVariables(run);
    const QString current = m_variable->currentText();
    // Blocked so that refilling does not recount.
    const QSignalBlocker quiet(m_variable);
    m_variable->clear();
    m_variable->addItems(variables);
    // indexOf gives -1 for a name that is gone, such as a renamed variable; max turns that into
    // the first item.
    m_variable->setCurrentIndex(std::max(0, int(variables.indexOf(current))));
}

bool CodeFrequenciesWindow::choose(Node *node)
{
    return chooseNode(m_node, node);
}

void CodeFrequenciesWindow::dropFigures()
{
    m_frequencies = CodeFrequencies();
    // Clearing the codes makes hasFigures false; the model is cleared too, so the table shows no
    // rows whose nodes may be going.
    m_model->clear();
}

bool CodeFrequenciesWindow::count()
{
    Node *root = chosenNode(m_node);
    // An empty node choice gives no root, and the count stops without a message.
    if (!root)
        return false;
    // Without variables there is nothing to group by, so the reason goes on the status line
    // instead of a message box.
    if (m_variable->count() == 0) {
        statusLine()->setText(u"The text files have no variables yet: add them with Edit > File > "
                              u"Variables, and give each text its values."_s);
        return false;
    }
    AnalysisRun run(workbench().state());
    // Progress goes to the workbench's status bar, and it is cleared afterwards whether or not the
    // count succeeded.
    run.status = [this](const QString &text) { workbench().setStatusText(text); };
    CodeFrequencies f = codeFrequencies(run, root, m_variable->currentText());
    workbench().setStatusText(QString());
    if (!f.ok()) {
        workbench().interaction().inform(f.error, f.caption, this);
        return false;
    }
    m_frequencies = std::move(f);
    // Fills the table now; recalculate also draws the picture again after this returns true.
    showFigures();
    return true;
}

void CodeFrequenciesWindow::showFigures()
{
    // The model is rebuilt each time, so the table always matches the current measure and per
    // cent.
    m_model->clear();
    if (hasFigures()) {
        const FigureTable t = figureTable();
        m_model->setHorizontalHeaderLabels(t.header);
        for (int c = 0; c < int(t.rows.size()); ++c) {
            QList<QStandardItem *> row;
            // Row c of the table belongs to codes[c].
            const Node *code = m_frequencies.codes[size_t(c)];
            auto *name =
                new QStandardItem(QString(2 * std::max(0, code->level() - 1), u' ') + code->name());
            // The tooltip holds the row's first cell as frequencyTable gives it, which is what a
            // CSV save writes.
            name->setToolTip(t.rows[c].first());
            row << name;
            for (qsizetype k = 1; k < t.rows[c].size(); ++k) {
                auto *item = new QStandardItem(t.rows[c][k]);
                // Figures from column 1 onward are right-aligned.
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                row << item;
            }
            m_model->appendRow(row);
        }
        m_table->resizeColumnsToContents();
    }
    showPicture();
}

std::unique_ptr<ChartPicture> CodeFrequenciesWindow::makePicture(const ChartStyle &style) const
{
    return std::make_unique<FrequencyChartPicture>(m_frequencies, measure(), m_percent->isChecked(),
                                                   style);
}

FigureTable CodeFrequenciesWindow::figureTable() const
{
    return frequencyTable(m_frequencies, measure(), m_percent->isChecked());
}

QString CodeFrequenciesWindow::describeFigures() const
{
    int texts = 0;
    // Sums the texts of every value, so groups of 4, 0 and 7 give 11.
    for (int n : m_frequencies.groupTexts)
        texts += n;
    QString text = QString::number(m_frequencies.codes.size()) + u" codes below "_s +
                   nodePath(m_frequencies.root) + u" by "_s + m_frequencies.variable +
                   u", over "_s + QString::number(texts) + u" texts"_s;
    if (m_frequencies.textsSortedOut > 0)
        text += u" ("_s + QString::number(m_frequencies.textsSortedOut) +
                u" sorted out by the selection)"_s;
    return text + u". Point at a bar for its figures."_s;
}

QString CodeFrequenciesWindow::fileBaseName() const
{
    // Named after the variable that was counted, which can differ from the one chosen now.
    return u"Code frequencies by "_s + m_frequencies.variable;
}
