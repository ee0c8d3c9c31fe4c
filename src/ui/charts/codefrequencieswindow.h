#pragma once

#include "core/analysis/codefrequencies.h"
#include "ui/charts/chartwindow.h"

class QCheckBox;
class QComboBox;
class QTableView;
class QStandardItemModel;

// "Code frequencies by variable": for the codes below a chosen node, coded segments (or
// characters, or texts with the code) per value of a variable of the text files, as grouped
// bars with the figures on hover, and in a table beside; per cent of each value's column on
// request.
class CodeFrequenciesWindow final : public ChartWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CodeFrequenciesWindow)

public:
    explicit CodeFrequenciesWindow(Workbench &w);
    ~CodeFrequenciesWindow() override;

    QComboBox *nodeChoice() const { return m_node; }
    QComboBox *variableChoice() const { return m_variable; }
    QComboBox *measureChoice() const { return m_measure; }
    QCheckBox *percentBox() const { return m_percent; }
    QTableView *table() const { return m_table; }
    const CodeFrequencies &frequencies() const { return m_frequencies; }

protected:
    bool count() override;
    void dropFigures() override;
    bool hasFigures() const override { return !m_frequencies.codes.empty(); }
    std::unique_ptr<ChartPicture> makePicture(const ChartStyle &style) const override;
    FigureTable figureTable() const override;
    QString describeFigures() const override;
    QString fileBaseName() const override;
    void refillChoices() override;
    bool choose(Node *node) override;

private:
    FrequencyMeasure measure() const;
    // The picture and the table beside it, for the choices of measure and per cent.
    void showFigures();

    QComboBox *m_node;
    QComboBox *m_variable;
    QComboBox *m_measure;
    QCheckBox *m_percent;
    QTableView *m_table;
    QStandardItemModel *m_model;
    CodeFrequencies m_frequencies;
};
