#pragma once

#include <QMainWindow>
#include <QTextCharFormat>

class Node;
class ProjectSession;
class EditorRuler;
class Interaction;
class QAction;
class QFontComboBox;
class QSpinBox;
class QTextDocument;
class QTextEdit;
class Workbench;

// The program's rich text editor: memos are written in it, printed segments and reports are
// collected in it, and project texts can be read and edited in it. Saves Rich Text (a name
// ending in .txt saves plain text).
class EditorWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditorWindow)

public:
    EditorWindow(Interaction &ui, ProjectSession &state, QWidget *parent = nullptr);
    ~EditorWindow() override;

    static inline const QString untitled = QStringLiteral("Untitled");

    QTextEdit *textArea() const { return m_edit; }
    EditorRuler *ruler() const { return m_ruler; }
    QSpinBox *sizeBox() const { return m_size; }
    QFontComboBox *fontNameBox() const { return m_fontName; }
    QAction *action(const QString &objectName) const;

    QString editorFileName() const { return m_fileName; }
    // The file the text belongs to; the caption becomes "<name without folder> - <title>".
    void setEditorFileName(const QString &name);

    // Operations the other windows call.
    void clearText();
    // Loads a text file (Rich Text, Word and OpenDocument shown formatted); false and a message
    // through the seam when it cannot be read.
    bool loadFile(const QString &path);
    // Whether the text came from a Word or OpenDocument document: it is shown read-only, and a
    // save writes a new Rich Text file, never the document.
    bool isFromDocument() const { return m_fromDocument; }
    // Appends a paragraph at the end, as output (see prepareForOutput).
    void appendLine(const QString &text);
    // Before output is added: an editor that holds a text file of the open project takes the
    // output name first, so that no save can write the output into the text file.
    void prepareForOutput();
    // Takes the output name "Output.rtf" in the project folder (see nameReport).
    void useOutputName();
    // Names the text as a report whose first choice of name is path: path itself when no file
    // is there or the editor holds that file, else the first free "<stem>-2.<suffix>", ...
    // beside it, so that saving a report never replaces an earlier one. The caption is the
    // name without its folder.
    void nameReport(const QString &path);
    // Whether path is one of the open project's text files.
    bool isProjectTextFile(const QString &path) const;
    // Shows a report built elsewhere: the text becomes a copy of report, marked changed, named
    // as nameReport(fileName) names it; a save goes there. The window is shown.
    void showReport(const QTextDocument &report, const QString &fileName);
    // Pastes the clipboard at the caret.
    void pasteClipboard();
    // The font, colour and size that text typed or inserted at the caret gets.
    void setInsertAttributes(const QString &family, const QColor &color, int pointSize);
    bool isModified() const;
    void setModified(bool on);
    void setWordWrap(bool on);
    bool wordWrap() const;
    void setReadOnly(bool on);
    bool isReadOnly() const;
    void showModal();
    void showModeless();

    // Offers the save dialog with name proposed; on OK saves there and takes the name. False
    // when cancelled or not saved.
    bool saveEditorAs(const QString &name);
    // Saves to editorFileName (the save dialog for an untitled text, and with the name's
    // ".rtf" for a text from a Word or OpenDocument document). A text that was not changed is
    // not written. A file the editor did not load or write itself is replaced only when the
    // user says so.
    bool save();
    // Writes the text to path (Rich Text, or plain text for a .txt name), atomically.
    bool saveTo(const QString &path, QString *error);
    // The file the text was loaded from or last saved to; empty when the text is none of them
    // (new, cleared, or a report not yet saved).
    QString heldFile() const { return m_heldFile; }
    // Before the text is lost: asks "Save Changes?" when it is modified. True when the caller
    // may go on (saved, or the user chose No and the text is cleared).
    bool checkEditorSave();

    // Edit > "Text" of the main window for the selected node (or none).
    void editText(Workbench &main);

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    QAction *makeAction(const QString &name, const QString &text, const QString &hint);
    void buildUi();
    void updateControls(); // tool bar and ruler in line with the selection
    void markerDropped(int marker);
    void applyFormattingRectangle();
    void sizeTyped(const QString &text);
    void printText();
    void openFile();
    QString dialogFolder() const;
    // The bytes saveTo writes to path.
    QByteArray bytesFor(const QString &path) const;
    // The text-file node of the open project whose file is path, or null.
    Node *projectTextNode(const QString &path) const;
    // Asks before bytes replace a file: a file the editor does not hold (with askReplace), and a
    // project text whose codings the new bytes would shift. False when the user declines.
    bool confirmWrite(const QString &path, const QByteArray &bytes, bool askReplace);
    bool writeTo(const QString &path, const QByteArray &bytes);

    Interaction &m_ui;
    ProjectSession &m_state;
    QTextEdit *m_edit;
    EditorRuler *m_ruler;
    QFontComboBox *m_fontName;
    QSpinBox *m_size;
    QHash<QString, QAction *> m_actions;
    QString m_fileName;
    QString m_heldFile;              // see heldFile()
    bool m_updatingControls = false; // updatingControls
    bool m_hasLines = false;         // appendLine has added a paragraph since the last clear
    bool m_fromDocument = false;     // the text was loaded from a Word or OpenDocument file
    QTextCharFormat m_insertFormat;  // what appended lines get, wherever the caret stands
};

// Sets the main window's Edit > "Text" and makes the editor.
EditorWindow *installEditorCommands(Workbench &w);
