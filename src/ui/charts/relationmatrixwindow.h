#pragma once

#include "core/analysis/coderelations.h"
#include "ui/charts/chartwindow.h"

#include <functional>

class QComboBox;

// "Code relations matrix": every pair of the codes below a chosen node, counted over the texts
// that are not sorted out, as segments, characters or the coincidence coefficient; a double
// click on a cell runs the retrieval "row overlap column" and shows its report. The count
// shows a progress bar with Cancel. "Selection..." chooses the texts as Edit > Selection does
// on the files node, and counts anew.
class RelationMatrixWindow final : public ChartWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RelationMatrixWindow)

public:
    explicit RelationMatrixWindow(Workbench &w);
    ~RelationMatrixWindow() override;

    QComboBox *nodeChoice() const { return m_node; }
    QComboBox *measureChoice() const { return m_measure; }
    const CodeRelations &relations() const { return m_relations; }
    // Sets up each count's progress (the tests make it refresh at every text, or cancel).
    void setProgressSetUp(std::function<void(class ChartProgress &)> setUp)
    {
        m_progressSetUp = std::move(setUp);
    }

    // Runs the retrieval of the cell's pair (row overlap column) into the editor.
    void retrieveCell(int row, int column);

protected:
    bool count() override;
    void dropFigures() override { m_relations = CodeRelations(); }
    bool hasFigures() const override { return !m_relations.codes.empty(); }
    std::unique_ptr<ChartPicture> makePicture(const ChartStyle &style) const override;
    FigureTable figureTable() const override;
    QString describeFigures() const override;
    QString fileBaseName() const override { return QStringLiteral("Code relations"); }
    void refillChoices() override;
    bool choose(Node *node) override;

private:
    RelationMeasure measure() const;
    void selection();

    QComboBox *m_node;
    QComboBox *m_measure;
    CodeRelations m_relations;
    std::function<void(ChartProgress &)> m_progressSetUp;
};
