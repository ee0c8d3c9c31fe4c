#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class EditorWindow;
class Interaction;
class QWidget;

// A memo, a node's or a segment's, as the editor opens it.
struct MemoToEdit
{
    QString path;                // the memo's Rich Text file
    QStringList newHeader;       // the lines a memo starts with while it has no file yet
    std::function<void()> onNew; // called when a new memo is started; may be empty
};

// Edits a memo modally in the text editor, for node memos and segment memos alike. What the
// editor holds unsaved is offered for saving first ("Save file"): Cancel, or a save that fails,
// keeps it and opens nothing. A memo that has a file is loaded as it is; a new one starts with
// its header lines in the memo font and is marked changed, so that leaving it asks to save (the
// file exists only once the user saved it). Returns once the editor was closed; false when
// nothing was opened.
bool editMemo(EditorWindow &editor, Interaction &ui, const MemoToEdit &memo, QWidget *parent);
