#pragma once

#include <QDialog>

class Workbench;
class Node;
class QLabel;
class QListWidget;

// The window of prestructured coding ("Pre structured coding"): Code > "Prestructured" codes
// the selected text from the codes it was typed with, and this window then reports what was
// found: the codes under "Codes found", "* " before a code whose node was made in this run and
// " " before one that was there, and the number of segments in its status bar. The codings
// are written before the user sees it. Made once at start; closing it clears the list.
class PrestructuredWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrestructuredWindow)

public:
    explicit PrestructuredWindow(Workbench &main);
    ~PrestructuredWindow() override;

    // Code > "Prestructured" with the node selected in the tree.
    void startFromMenu();
    // Codes the text of a text-file node and shows what was found; false (after saying why)
    // when nothing was coded.
    bool codeText(Node *fileNode);

    // The controls, for the tests.
    QListWidget *codeList() const { return m_list; }
    QLabel *statusPanel() const { return m_status; }
    QLabel *heading() const { return m_heading; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    Workbench &m_main;
    QLabel *m_heading;
    QListWidget *m_list;
    QLabel *m_status;
};

// Makes the window and sets Code > "Prestructured".
PrestructuredWindow *installPrestructuredCommands(Workbench &w);
