#pragma once

#include "core/analysis/codeline.h"
#include "ui/charts/chartwindow.h"

#include <functional>

class QComboBox;

// "Code line of a text": for a chosen text, a strip per code along the text's length showing
// where it is coded, with the stretches where codes meet above; the picture fits the window's
// width. A click on a strip opens the text in the coding window there (a coded stretch
// selected).
class CodeLineWindow final : public ChartWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CodeLineWindow)

public:
    // Shows a text in the coding window: its node, and the span (catalog positions, a count of
    // 0 for a caret) to select there.
    using ShowInCoding = std::function<void(Node *text, qint32 begin, qint32 count)>;

    CodeLineWindow(Workbench &w, ShowInCoding showInCoding);
    ~CodeLineWindow() override;

    QComboBox *textChoice() const { return m_text; }
    const CodeLine &line() const { return m_line; }
    // A click at point of the picture.
    void clickAt(const QPointF &point);

protected:
    bool count() override;
    void dropFigures() override { m_line = CodeLine(); }
    bool hasFigures() const override { return m_line.text != nullptr; }
    std::unique_ptr<ChartPicture> makePicture(const ChartStyle &style) const override;
    FigureTable figureTable() const override { return codeLineTable(m_line); }
    QString describeFigures() const override;
    QString fileBaseName() const override;
    void refillChoices() override;
    bool choose(Node *node) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QComboBox *m_text;
    CodeLine m_line;
    ShowInCoding m_showInCoding;
};
