/*
 * Window showing, for one chosen text file, where each code lies along the text. Every change of
 * the text choice recounts through codeLine, and the picture is redrawn on each resize so that its
 * width follows the view. A click on the picture is mapped to a strip and a coded span, or else to
 * a text position, and handed to the ShowInCoding callback given at construction.
 */
#include "ui/charts/codelinewindow.h"

#include "core/analysis/analysisrun.h"
#include "core/charts/codelinepicture.h"
#include "core/nodes/nodetree.h"
#include "core/project/textfiles.h"
#include "ui/charts/chartview.h"
#include "ui/shell/interaction.h"
#include "ui/shell/workbench.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>

using namespace Qt::StringLiterals;

CodeLineWindow::CodeLineWindow(Workbench &w, ShowInCoding showInCoding)
    : ChartWindow(w, u"CodeLineWindow"_s, u"Code line of a text"_s), m_text(new QComboBox(this)),
      m_showInCoding(std::move(showInCoding))
{
    m_text->setObjectName(u"TextChoice"_s);
    m_text->setMinimumContentsLength(24);
    auto *label = new QLabel(u"&Text"_s, this);
    label->setBuddy(m_text);
    choices()->addWidget(label);
    choices()->addWidget(m_text);
    connect(m_text, &QComboBox::currentIndexChanged, this, &ChartWindow::recalculate);
    connect(view(), &ChartView::clicked, this, &CodeLineWindow::clickAt);
}

CodeLineWindow::~CodeLineWindow() = default;

void CodeLineWindow::refillChoices()
{
    const NodeTree &tree = workbench().state().tree;
    const QList<Node *> texts = textFileNodes(tree);
    // Texts are listed by file name, with no preferred node, so a lost choice falls back to the
    // first text.
    fillNodeChoice(m_text, std::vector<Node *>(texts.begin(), texts.end()), nullptr, true);
}

bool CodeLineWindow::choose(Node *node)
{
    return chooseNode(m_text, node);
}

bool CodeLineWindow::count()
{
    Node *text = chosenNode(m_text);
    // An empty choice means the tree offers no text files, which is said on the status line.
    if (!text) {
        statusLine()->setText(u"The project has no text files."_s);
        return false;
    }
    AnalysisRun run(workbench().state());
    CodeLine line = codeLine(run, text);
    if (!line.ok()) {
        workbench().interaction().inform(line.error, line.caption, this);
        return false;
    }
    m_line = std::move(line);
    return true;
}

std::unique_ptr<ChartPicture> CodeLineWindow::makePicture(const ChartStyle &style) const
{
    // Laid out once to measure what the names and margins take, then again with the strips
    // taking the rest of the view's width (never less than a short line).
    constexpr int shortest = 240;
    const CodeLinePicture measure(m_line, style, shortest);
    const int beside = measure.size().width() - shortest;
    // For example, if the layout at 240 is 400 wide, names and margins take 160: a 1000-wide
    // viewport gives the strips 840, and a 300-wide one keeps them at 240.
    const int width = std::max(shortest, view()->viewport()->width() - beside);
    return std::make_unique<CodeLinePicture>(m_line, style, width);
}

void CodeLineWindow::resizeEvent(QResizeEvent *event)
{
    ChartWindow::resizeEvent(event);
    // Each resize redraws the whole picture to fit the new width.
    if (hasFigures())
        showPicture();
}

QString CodeLineWindow::describeFigures() const
{
    return QString::number(m_line.strips.size()) + u" codes in "_s + m_line.text->name() +
           u". Click a strip to open the text in the coding window there."_s;
}

QString CodeLineWindow::fileBaseName() const
{
    QString name = fileNameOf(m_line.text ? m_line.text->name() : QString());
    // Cuts the extension at the last dot, but not when the dot comes first: "notes.txt" gives
    // "Code line of notes", while ".profile" stays whole.
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot > 0)
        name.truncate(dot);
    return u"Code line of "_s + name;
}

void CodeLineWindow::clickAt(const QPointF &point)
{
    const auto *picture = static_cast<const CodeLinePicture *>(view()->picture());
    // Nothing happens without a picture, figures or callback, or when the point is on no strip.
    if (!picture || !hasFigures() || !m_showInCoding)
        return;
    const int strip = picture->stripAt(point);
    if (strip < 0)
        return;
    const int span = picture->spanAt(point, strip);
    if (span >= 0) {
        const CodeLineSpan &s = m_line.strips[size_t(strip)].spans[size_t(span)];
        // A span's end is inclusive: start 10 and end 14 select 5 positions.
        m_showInCoding(m_line.text, s.start, s.end - s.start + 1);
    } else {
        // A click on a strip between spans places a caret at the text position under x, with a
        // count of 0.
        m_showInCoding(m_line.text, picture->positionAt(point.x()), 0);
    }
}
