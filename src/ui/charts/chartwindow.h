#pragma once

#include "core/analysis/figuretable.h"

#include <QWidget>

#include <memory>

class ChartPicture;
class ChartView;
class Node;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class Workbench;
struct ChartStyle;

// What the three chart windows share: a row of choices and buttons on top ("Save picture...",
// "Save figures..."), a line saying what the figures are (or that they are out of date), and
// the picture below. A window keeps its figures until the tree changes: a node that goes takes
// the figures with it at once (they refer to it), any other change marks them out of date
// until "Recalculate". The picture follows the system palette and font; saved pictures are drawn
// on paper white.
class ChartWindow : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChartWindow)

public:
    ~ChartWindow() override;

    ChartView *view() const { return m_view; }
    QLabel *statusLine() const { return m_status; }
    QPushButton *recalculateButton() const { return m_recalculate; }
    bool isOutOfDate() const { return m_outOfDate; }

    // Counts anew with the choices made and shows the picture.
    void recalculate();
    // Chooses node (when the window's choice offers it), counts and shows the window in front.
    void openAt(Node *node);
    // "Save picture...": PNG or SVG by the name's suffix (PNG when it has none).
    void savePicture();
    // "Save figures...": the figures as CSV.
    void saveFigures();

protected:
    ChartWindow(Workbench &w, const QString &objectName, const QString &title);

    Workbench &workbench() const { return m_w; }
    // The row of choices, to which a window adds its own before the buttons.
    QHBoxLayout *choices() const { return m_choices; }
    // The view's part of the window, for a window that puts more beside it.
    void setCentral(QWidget *central);

    // Counts the figures; false (after saying why) when there are none.
    virtual bool count() = 0;
    // Forgets the figures (their nodes may be going).
    virtual void dropFigures() = 0;
    virtual bool hasFigures() const = 0;
    // The picture of the figures in a style.
    virtual std::unique_ptr<ChartPicture> makePicture(const ChartStyle &style) const = 0;
    virtual FigureTable figureTable() const = 0;
    // What the figures are, for the status line; the name files are proposed under.
    virtual QString describeFigures() const = 0;
    virtual QString fileBaseName() const = 0;

    // Shows the picture of the figures anew (after a choice that needs no count).
    void showPicture();
    // The style of the window's palette and font.
    ChartStyle windowStyle() const;
    // Fills a node choice with nodes (by identifier), names indented by level (or the file
    // names of text files), keeping the current node when it is among them and else choosing
    // preferred (when among them). Fires no signal of the box.
    static void fillNodeChoice(QComboBox *box, const std::vector<Node *> &nodes,
                               const Node *preferred, bool fileNames = false);
    // The nodes a chart of the codes below them can be made for, in tree order.
    std::vector<Node *> chartRoots() const;
    // The node a node choice names, or null.
    Node *chosenNode(const QComboBox *box) const;
    // Makes node the current item of a node choice, firing no signal of the box; false when
    // the choice does not offer it.
    static bool chooseNode(QComboBox *box, const Node *node);
    // Called when the tree's nodes changed, to refill the window's node choices.
    virtual void refillChoices() = 0;
    // Makes node the window's node choice; false when the choice does not offer it.
    virtual bool choose(Node *node) = 0;

    void changeEvent(QEvent *event) override;

private:
    // Asks where to save, proposing the file base name with suffix in the project folder; the
    // absolute path, with suffix added when the name has none, or empty (no figures, or the
    // user cancelled).
    QString askSavePath(const QString &caption, const QString &suffix, const QString &filter);
    void treeChanged();
    void nodeGoing();

    Workbench &m_w;
    QHBoxLayout *m_choices;
    QLabel *m_status;
    QPushButton *m_recalculate;
    ChartView *m_view;
    bool m_outOfDate = false;
};
