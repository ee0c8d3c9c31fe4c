#pragma once

#include "core/catalog/codingsession.h"

#include <QHash>
#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>
#include <utility>

class BarMargin;
class CodingTextPane;
class FindDialog;
class LoadedText;
class Node;
class QAction;
class QLabel;
class QListView;
class QSplitter;
class SegmentListModel;
class Workbench;
enum class PickMode;
class Catalog;
class Segment;

// The unstructured coding window: one text shown read-only with the bar margin beside it, and
// below a splitter the list of the text's segments. The user marks a stretch of text and picks a
// node in the main window's tree; the stretch becomes a segment coded with that node. The
// catalog stays in memory while the window is open; it is written shortly after every change,
// when the window closes and on "Save codings". Made once at start and hidden when not in use.
//
// Positions that the catalog, the main window's held range and the status bar speak of are
// catalog positions (a line break counts two); the text pane works in document positions, and
// the loaded text converts between them.
class CodingWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CodingWindow)

public:
    explicit CodingWindow(Workbench &main);
    ~CodingWindow() override;

    // Code > "Unstructured" with the node selected in the tree.
    void openFromMenu();
    // Opens the text of a text-file node; false (after saying why) when it does not open.
    bool openText(Node *fileNode);
    bool isCodingOpen() const { return m_session->isOpen(); }

    // What a node picked in the main window does.
    void codeHeldRange(Node *node); // the Code, ExtraCode and ChangeCode picks
    void codeRest(Node *node);      // the CodeRest pick
    // The range a coding pick codes, as catalog positions.
    qint32 heldStart() const { return m_heldStart; }
    qint32 heldLength() const { return m_heldLength; }
    // Holds a range as a selection in the pane does, ready for a Code pick.
    void holdRange(qint32 begin, qint32 length);
    // "Cancel ": the held range and the pane's selection are dropped.
    void dropHeldRange();
    // Shows the window in front when a text is open in it.
    void toFrontIfOpen();
    // "Code using latest": carries out the pick, or says why there is nothing to code.
    void codeUsingLatest();
    // A short notice in the window's status bar, for a few seconds.
    void showNotice(const QString &text);
    // the FindNext and FindPrevious picks, and the menu's jumps (node null: any segment).
    void jumpToSegment(bool forward, const Node *node);

    // The window's commands, as its menu and keys run them.
    void editMemo();
    void printSegment();
    void printNumberedText();
    void copySegmentCodes();
    void removeSelectedSegment();
    void paintAllSegments();
    void extraCode();
    void changeCode();
    void codeAllNotCoded();
    void saveCodings();
    void findSpecified(bool forward);
    void jumpEqual(bool forward);
    // "Search text": from the caret or from the start; opens the find dialog.
    void searchText(bool fromCurrentPosition);
    // One find of the dialog; true when found.
    bool findText(const QString &text, bool matchCase, bool wholeWord);
    // Selecting from the list at line k (mouse, Enter).
    void selectFromList(int line);
    // The Delete key in the list.
    void deleteFromList();
    // A click on the first status panel.
    void advanceListOrder();

    // Lays the rest of the text out now and builds a list that was waiting for it.
    void finishLayout();
    bool isListPending() const { return m_listPending; }

    // Parts and state, for the tests and the benchmark.
    Catalog *catalog() const { return m_session->catalog(); }
    CodingSession *session() const { return m_session; }
    LoadedText *loadedText() const { return m_text.get(); }
    CodingTextPane *textPane() const { return m_pane; }
    QListView *segmentList() const { return m_list; }
    SegmentListModel *listModel() const { return m_listModel; }
    BarMargin *barMargin() const;
    FindDialog *findDialog() const { return m_findDialog; }
    CatalogSaver *catalogSaver() const { return m_session->saver(); }
    QLabel *statusPanel(int i) const { return m_panels[size_t(i)]; }
    QAction *action(const QString &objectName) const { return m_actions.value(objectName); }
    Segment *selectedSegment() const { return m_selectedSegment; }
    int selectedListLine() const { return m_selectedListLine; }
    int listOrder() const { return m_listOrder; }
    int barWidth() const { return m_barWidth; }
    int firstVisibleLine() const { return m_firstVisibleLine; }
    int lineBelowView() const { return m_lineBelowView; }
    int textLength() const { return m_textLength; }
    QStringList listLines() const;
    // The caret of the text pane as a catalog position.
    qint32 caretPosition() const;
    // Selects count characters from begin (catalog positions) in the text pane.
    void selectSpan(qint32 begin, qint32 count);
    // The displayed line (from 0) and column of a catalog position.
    std::pair<int, int> lineAndColumn(qint32 position) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *makeAction(const QString &objectName, const QString &caption,
                        const QString &hint = QString());
    void buildMenus();
    void buildStatusBar();
    void setUpView(Node *fileNode);
    bool finishCoding();
    void clearView();

    void onPaneMouse(Qt::MouseButton button, bool released);
    void onPaneKeyUp(int key, Qt::KeyboardModifiers modifiers);
    void onViewMoved();
    void onLinesReflowed();
    void holdSelection();
    // Asks the main window for a node pick that onPicked carries out.
    void requestPick(PickMode mode, std::function<void(Node *)> onPicked);
    void bringMainToFront();
    void toFront();

    // Says what went wrong in an edit of the session; true when the edit was done.
    bool reportEdit(const CodingSession::Edit &edit);
    // The view follows the session.
    void onSegmentAdded(Segment *segment);
    void onSegmentAboutToBeRemoved(Segment *segment);
    void colourSpan(qint32 begin, qint32 count, const QColor &color);
    void updateBarWidth();

    // The list: built whole, or a line added or taken out with the same result.
    void rebuildList();
    void buildList();
    void addListLine(Segment *segment);
    void removeListLine(Segment *segment);
    QString listLine(const Segment *segment) const;
    void resetMarks();
    void setMark(const Segment *segment, QChar mark);
    void scheduleLayout();
    void layoutStep();

    // Recomputes firstVisibleLine and lineBelowView; true when either changed.
    bool recomputeVisibleRange();
    void paintBars(bool recomputeRange);
    void updateStatusBar();
    void scrollToPosition(qint32 position);
    // The segment of a line of the list, or null.
    Segment *segmentAtListLine(int line) const;

    Workbench &m_main;

    // The text's codings; the window shows them and edits them through it.
    CodingSession *m_session;

    // Window state.
    Segment *m_selectedSegment = nullptr;
    int m_selectedListLine = -1;
    int m_listOrder = 1;
    qint32 m_searchStart = 0;
    int m_barWidth = 14;
    int m_lineCount = -1; // known once the text is laid out
    int m_firstVisibleLine = 0;
    int m_lineBelowView = 0;
    qint32 m_textLength = 0;
    qint32 m_heldStart = 0;
    qint32 m_heldLength = 0;
    qint32 m_changedNumber = 0; // the removed segment whose code "Change code" gives anew
    bool m_shiftSelecting = false;
    bool m_pickCarriedOut = false; // a pick of this window ran in the command now running
    bool m_placed = false;

    std::unique_ptr<LoadedText> m_text;
    bool m_listPending = false;
    bool m_layoutScheduled = false;
    bool m_settingUp = false;

    // Controls.
    CodingTextPane *m_pane;
    QListView *m_list;
    SegmentListModel *m_listModel;
    QSplitter *m_splitter;
    FindDialog *m_findDialog;
    std::array<QLabel *, 4> m_panels{};
    QHash<QString, QAction *> m_actions;
};

// Makes the coding window and sets Code > "Unstructured" and the picks it carries out.
CodingWindow *installCodingCommands(Workbench &w);
