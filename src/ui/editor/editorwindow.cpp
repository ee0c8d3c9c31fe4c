/*
 * Wraps a QTextEdit in a main window with menus, a tool bar and an indent ruler, and moves text
 * between it and files, reports and the open project. buildUi creates every action, registers it
 * in m_actions under its object name, and wires it to the editor. updateControls copies the
 * caret's format back into the tool bar and ruler, and m_updatingControls keeps that copy from
 * being applied to the text again. Text comes in through loadFile, appendLine and showReport, and
 * goes out through bytesFor, confirmWrite and writeTo. m_fileName is where the next save goes,
 * m_heldFile is the file last loaded or written, and m_fromDocument sends saves of Word or
 * OpenDocument texts to a new .rtf file.
 */
#include "ui/editor/editorwindow.h"

#include "core/platform/programtitle.h"

#include "core/catalog/catalog.h"
#include "core/platform/atomicfile.h"
#include "core/platform/codepage.h"
#include "core/platform/freefilename.h"
#include "core/platform/office/officereader.h"
#include "core/platform/rtf/rtfwriter.h"
#include "core/project/projectsession.h"
#include "core/text/loadedtext.h"
#include "ui/editor/editorruler.h"
#include "ui/shell/interaction.h"
#include "ui/shell/workbench.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QMenuBar>
#include <QPrinter>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A name Word or OpenDocument files go by, or an existing file that is one: the editor never
// writes Rich Text under it.
bool isDocumentName(const QString &path)
{
    // Suffixes are compared lowercased, so "Report.DOCX" matches as well.
    static const QStringList suffixes = {u"docx"_s, u"docm"_s, u"dotx"_s, u"dotm"_s,
                                         u"odt"_s,  u"ott"_s,  u"fodt"_s};
    // A file with any other suffix still counts when OfficeReader::isPackage accepts its first 8
    // bytes; a missing or unreadable file does not count.
    if (suffixes.contains(QFileInfo(path).suffix().toLower()))
        return true;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && OfficeReader::isPackage(file.read(8));
}

// Points to pixels, as a single-precision value the ruler arithmetic truncates with.
constexpr float kPtToPx = 1.3333334f;

// Converts to int toward zero, so 2.9 gives 2 and -2.9 gives -2; the ruler positions rely on this
// rather than on rounding.
int trunc(float v)
{
    return int(v); // towards zero
}

// Paths are compared as written out in full; two names of one existing file (a link, a "..")
// count as the same. QFileInfo's own comparison takes two missing files for one.
bool sameFile(const QString &a, const QString &b)
{
    // An empty name never matches, not even another empty one, so an empty m_heldFile is never
    // taken for the file being saved.
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    // Matches names of the same place even when the file is missing, e.g. "dir/../a.rtf" and
    // "a.rtf" in the same working folder.
    if (QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath()))
        return true;
    // Both files must exist because canonicalFilePath gives an empty string for a missing file,
    // which would make any two missing files equal.
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

} // namespace

// The widgets are created in the initializer list because buildUi lays them out and connects them.
// The window then starts untitled and unmodified.
EditorWindow::EditorWindow(Interaction &ui, ProjectSession &state, QWidget *parent)
    : QMainWindow(parent, Qt::Window), m_ui(ui), m_state(state), m_edit(new QTextEdit(this)),
      m_ruler(new EditorRuler(this)), m_fontName(new QFontComboBox(this)),
      m_size(new QSpinBox(this))
{
    setObjectName(u"EditorWindow"_s);
    setProperty("helpContext", 1900);
    buildUi();
    setEditorFileName(untitled);
    setModified(false);
    resize(640, 480);
}

EditorWindow::~EditorWindow() = default;

// The action is owned by the window and is found again by action(); a second action with the same
// name would replace the first in the hash.
QAction *EditorWindow::makeAction(const QString &name, const QString &text, const QString &hint)
{
    auto *a = new QAction(text, this);
    a->setObjectName(name);
    a->setStatusTip(hint);
    m_actions.insert(name, a);
    return a;
}

// Returns null for an unknown name. updateControls uses the result without checking, so the names
// it asks for must be ones that buildUi registered.
QAction *EditorWindow::action(const QString &objectName) const
{
    return m_actions.value(objectName, nullptr);
}

void EditorWindow::buildUi()
{
    m_edit->setObjectName(u"RichEdit1"_s);
    m_edit->setAcceptRichText(true);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_edit->setLineWrapMode(QTextEdit::WidgetWidth);

    QStyle *st = style();
    QAction *fileNew = makeAction(u"FileNew"_s, u"&New"_s, u"Create a new file"_s);
    QAction *fileOpen = makeAction(u"FileOpen"_s, u"&Open..."_s, u"Open an existing file"_s);
    QAction *fileSave = makeAction(u"FileSave"_s, u"&Save"_s, u"Save current file"_s);
    QAction *fileSaveAs =
        makeAction(u"FileSaveAs"_s, u"Save &As..."_s, u"Save current file under a new name"_s);
    QAction *filePrint = makeAction(u"FilePrint"_s, u"&Print"_s, u"Print current file"_s);
    QAction *fileExit = makeAction(u"FileExit"_s, u"E&xit"_s, u"Close the editor"_s);
    QAction *undo = makeAction(u"EditUndo"_s, u"&Undo"_s, u"Undo the last change"_s);
    QAction *cut = makeAction(u"EditCut"_s, u"Cu&t"_s, u"Cut selection to clipboard"_s);
    QAction *copy = makeAction(u"EditCopy"_s, u"&Copy"_s, u"Copy selection to clipboard"_s);
    QAction *paste = makeAction(u"EditPaste"_s, u"&Paste"_s, u"Paste from clipboard"_s);
    QAction *font = makeAction(u"EditFont"_s, u"&Font..."_s, u"Change the font of the selection"_s);
    QAction *bold = makeAction(u"Bold"_s, u"B"_s, u"Bold"_s);
    QAction *italic = makeAction(u"Italic"_s, u"I"_s, u"Italic"_s);
    QAction *underline = makeAction(u"Underline"_s, u"U"_s, u"Underline"_s);
    QAction *left = makeAction(u"AlignLeft"_s, u"Left"_s, u"Align left"_s);
    QAction *center = makeAction(u"AlignCenter"_s, u"Center"_s, u"Center"_s);
    QAction *right = makeAction(u"AlignRight"_s, u"Right"_s, u"Align right"_s);
    QAction *bullets = makeAction(u"Bullets"_s, u"\u2022"_s, u"Bullets"_s);

    fileOpen->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
    fileSave->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    undo->setIcon(st->standardIcon(QStyle::SP_ArrowBack));
    QFont bf = bold->font();
    bf.setBold(true);
    bold->setFont(bf);
    QFont itf = italic->font();
    itf.setItalic(true);
    italic->setFont(itf);
    QFont uf = underline->font();
    uf.setUnderline(true);
    underline->setFont(uf);
    // These actions are checkable so that updateControls can show the caret's format through their
    // checked state.
    for (QAction *a : {bold, italic, underline, left, center, right, bullets})
        a->setCheckable(true);
    // A QActionGroup is exclusive by default, so at most one alignment button is checked.
    auto *align = new QActionGroup(this);
    align->addAction(left);
    align->addAction(center);
    align->addAction(right);
    fileSave->setShortcut(QKeySequence::Save);
    undo->setShortcut(QKeySequence::Undo);
    cut->setShortcut(QKeySequence::Cut);
    copy->setShortcut(QKeySequence::Copy);
    paste->setShortcut(QKeySequence::Paste);

    QMenu *file = menuBar()->addMenu(u"&File"_s);
    file->addActions({fileNew, fileOpen, fileSave, fileSaveAs, filePrint});
    file->addSeparator();
    file->addAction(fileExit);
    QMenu *edit = menuBar()->addMenu(u"&Edit"_s);
    edit->addActions({undo, cut, copy, paste});
    edit->addSeparator();
    edit->addAction(font);

    auto *bar = addToolBar(u"Tools"_s);
    bar->setObjectName(u"ToolBar"_s);
    bar->setMovable(false);
    bar->addActions({fileOpen, fileSave, filePrint});
    bar->addSeparator();
    bar->addActions({undo, cut, copy, paste});
    bar->addSeparator();
    m_fontName->setObjectName(u"FontName"_s);
    m_fontName->setStatusTip(u"Font name"_s);
    bar->addWidget(m_fontName);
    m_size->setObjectName(u"FontSize"_s);
    m_size->setStatusTip(u"Font size"_s);
    // The box takes any number as typed; out-of-range sizes are answered with a message.
    m_size->setRange(-999999, 999999);
    m_size->setValue(10);
    bar->addWidget(m_size);
    bar->addSeparator();
    bar->addActions({bold, italic, underline});
    bar->addSeparator();
    bar->addActions({left, center, right});
    bar->addSeparator();
    bar->addAction(bullets);

    // The ruler sits flush above the editor with no margin or spacing, which the ruler's pixel
    // arithmetic in updateControls assumes; the editor takes all spare height.
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_ruler);
    layout->addWidget(m_edit, 1);
    setCentralWidget(central);
    statusBar()->setObjectName(u"StatusBar"_s);

    // checkEditorSave runs first, so choosing Cancel in its question keeps the current text and
    // name.
    connect(fileNew, &QAction::triggered, this, [this] {
        if (!checkEditorSave())
            return;
        setEditorFileName(untitled);
        clearText();
        setModified(false);
    });
    connect(fileOpen, &QAction::triggered, this, &EditorWindow::openFile);
    connect(fileSave, &QAction::triggered, this, [this] { save(); });
    // Save As proposes the current name; saveEditorAs turns an untitled or relative name into one
    // in dialogFolder.
    connect(fileSaveAs, &QAction::triggered, this, [this] { saveEditorAs(m_fileName); });
    connect(filePrint, &QAction::triggered, this, &EditorWindow::printText);
    // Exit goes through close(), so closeEvent can still ask about unsaved changes.
    connect(fileExit, &QAction::triggered, this, &QWidget::close);
    connect(undo, &QAction::triggered, m_edit, &QTextEdit::undo);
    connect(cut, &QAction::triggered, m_edit, &QTextEdit::cut);
    connect(copy, &QAction::triggered, m_edit, &QTextEdit::copy);
    connect(paste, &QAction::triggered, m_edit, &QTextEdit::paste);
    connect(font, &QAction::triggered, this, [this] {
        if (const auto f = m_ui.chooseFont(m_edit->currentFont(), this)) {
            QTextCharFormat cf;
            cf.setFont(*f);
            m_edit->mergeCurrentCharFormat(cf);
            updateControls();
        }
    });
    // Each toggle merges only the one property it sets, so the selection's other character
    // properties stay as they are. Like the other handlers here, it does nothing while
    // updateControls is running.
    auto styleToggle = [this](QAction *a, auto apply) {
        connect(a, &QAction::triggered, this, [this, apply](bool on) {
            if (m_updatingControls)
                return;
            QTextCharFormat cf;
            apply(cf, on);
            m_edit->mergeCurrentCharFormat(cf);
        });
    };
    styleToggle(bold, [](QTextCharFormat &cf, bool on) {
        // Turning bold off sets the weight to Normal, not to the weight the text had before.
        cf.setFontWeight(on ? QFont::Bold : QFont::Normal);
    });
    styleToggle(italic, [](QTextCharFormat &cf, bool on) { cf.setFontItalic(on); });
    styleToggle(underline, [](QTextCharFormat &cf, bool on) { cf.setFontUnderline(on); });
    auto alignTo = [this](QAction *a, Qt::Alignment al) {
        connect(a, &QAction::triggered, this, [this, al] {
            if (!m_updatingControls)
                m_edit->setAlignment(al);
        });
    };
    alignTo(left, Qt::AlignLeft);
    alignTo(center, Qt::AlignHCenter);
    alignTo(right, Qt::AlignRight);
    // When the button is checked, the paragraph becomes a disc list; when it is unchecked, only
    // the caret's block leaves its list.
    connect(bullets, &QAction::triggered, this, [this](bool on) {
        if (m_updatingControls)
            return;
        QTextCursor c = m_edit->textCursor();
        if (on) {
            c.createList(QTextListFormat::ListDisc);
        } else if (QTextList *list = c.currentList()) {
            list->remove(c.block());
            QTextBlockFormat bf = c.blockFormat();
            // After the block leaves the list, its indent is set to 0 so the paragraph goes back
            // to the normal left edge.
            bf.setIndent(0);
            c.setBlockFormat(bf);
        }
    });
    // updateControls calls setCurrentFont, which emits this signal; the guard keeps that from
    // being merged back into the text as if the user had picked a font.
    connect(m_fontName, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        if (m_updatingControls)
            return;
        QTextCharFormat cf;
        cf.setFontFamilies({f.family()});
        m_edit->mergeCurrentCharFormat(cf);
    });
    // textChanged fires on every keystroke, so sizeTyped also sees partly typed or empty text.
    connect(m_size, &QSpinBox::textChanged, this, &EditorWindow::sizeTyped);
    connect(m_edit, &QTextEdit::cursorPositionChanged, this, &EditorWindow::updateControls);
    connect(m_edit, &QTextEdit::currentCharFormatChanged, this, &EditorWindow::updateControls);
    // paragraph formats change without the caret moving
    connect(m_edit->document(), &QTextDocument::contentsChanged, this,
            &EditorWindow::updateControls);
    connect(m_ruler, &EditorRuler::markerDropped, this,
            [this](EditorRuler::Marker m) { markerDropped(m); });
    // The margins are set before the first updateControls, because the ruler positions are
    // computed against the laid-out text.
    applyFormattingRectangle();
    updateControls();
}

// Only the file name part goes into the caption, so "/p/memo.rtf" shows as "memo.rtf - " followed
// by the program title.
void EditorWindow::setEditorFileName(const QString &name)
{
    m_fileName = name;
    setWindowTitle(QFileInfo(name).fileName() + u" - "_s + programTitle());
}

// clearText, loadFile and showReport call this again each time they replace the document's
// content, so the margins hold for every text.
void EditorWindow::applyFormattingRectangle()
{
    // The text keeps 6 pixels from the left and right edges and none at the top.
    QTextDocument *doc = m_edit->document();
    const bool modified = doc->isModified(); // the margins are not a change of the text
    QTextFrameFormat ff = doc->rootFrame()->frameFormat();
    ff.setLeftMargin(6);
    ff.setRightMargin(6);
    ff.setTopMargin(0);
    ff.setBottomMargin(0);
    doc->rootFrame()->setFrameFormat(ff);
    doc->setModified(modified);
}

// This resets everything tied to the previous text: the held file, the caret and insert formats,
// the margins and the flags. It leaves the file name and the modified flag alone; callers set
// those.
void EditorWindow::clearText()
{
    m_heldFile.clear();
    m_edit->clear();
    m_edit->setCurrentCharFormat(QTextCharFormat());
    m_insertFormat = QTextCharFormat();
    applyFormattingRectangle();
    m_hasLines = false;
    m_fromDocument = false;
}

// When loading fails, the current text is left unchanged and the error is reported through m_ui.
bool EditorWindow::loadFile(const QString &path)
{
    LoadedText text;
    if (!text.load(path)) {
        m_ui.inform(text.errorString(), u"Error"_s, this);
        return false;
    }
    clearText();
    QTextCursor c(m_edit->document());
    // The whole loaded document goes in as one fragment, which keeps its character and paragraph
    // formats.
    c.insertFragment(QTextDocumentFragment(text.document()));
    // the fragment ends in an empty paragraph the document did not have
    c.movePosition(QTextCursor::End);
    // A block's length counts its separator, so length 1 means an empty block. For a text "a" and
    // "b", the blocks come out as a, b and an empty block, and the empty one is removed.
    if (c.block().length() == 1 && c.block().previous().isValid()) {
        c.deletePreviousChar();
    }
    m_edit->moveCursor(QTextCursor::Start);
    // Clearing the undo stack keeps Undo from taking the loaded text back out.
    m_edit->document()->clearUndoRedoStacks();
    applyFormattingRectangle();
    m_hasLines = !m_edit->document()->isEmpty();
    // Only Word and OpenDocument sources set this flag. save() then redirects writes to a new
    // .rtf, and openFile and editText make the text read-only.
    m_fromDocument = text.format() == LoadedText::Format::Word ||
                     text.format() == LoadedText::Format::OpenDocument;
    m_heldFile = path;
    setModified(false);
    return true;
}

// This is a linear scan of the files node's children. A child matches by exact name first, then
// through sameFile. Empty and untitled names never match.
Node *EditorWindow::projectTextNode(const QString &path) const
{
    const Node *files = m_state.tree.filesNode();
    if (!files || path.isEmpty() || path == untitled)
        return nullptr;
    for (const auto &child : files->children())
        if (child->name() == path || sameFile(child->name(), path))
            return child.get();
    return nullptr;
}

bool EditorWindow::isProjectTextFile(const QString &path) const
{
    return projectTextNode(path) != nullptr;
}

// Output starts a new text, so it no longer counts as coming from a document. Without an open
// project, the name stays relative ("Output.rtf").
void EditorWindow::useOutputName()
{
    m_fromDocument = false;
    const QString name = u"Output.rtf"_s;
    nameReport(m_state.hasProject() ? m_state.projectFolder + u'/' + name : name);
}

// Unlike setEditorFileName, the caption here is only the file name, without the program title.
void EditorWindow::nameReport(const QString &path)
{
    m_fileName = freeFileName(path, m_heldFile);
    setWindowTitle(QFileInfo(m_fileName).fileName());
}

// Only a name that is a project text is replaced; any other name, untitled included, is kept for
// the output.
void EditorWindow::prepareForOutput()
{
    if (isProjectTextFile(m_fileName))
        useOutputName();
}

// The report is copied in, so later changes to the report do not reach the editor.
void EditorWindow::showReport(const QTextDocument &report, const QString &fileName)
{
    clearText();
    QTextCursor c(m_edit->document());
    c.insertFragment(QTextDocumentFragment(&report));
    // a fragment may end in an empty paragraph the report did not have
    c.movePosition(QTextCursor::End);
    // The last block is removed only when the copy has more blocks than the report and the last
    // one is empty. For example, a 3-block report that arrives as 4 blocks ending empty goes back
    // to 3.
    if (m_edit->document()->blockCount() > report.blockCount() && c.block().length() == 1)
        c.deletePreviousChar();
    // The caret goes to the end, so the latest part of the report is in view.
    m_edit->moveCursor(QTextCursor::End);
    m_edit->document()->clearUndoRedoStacks();
    applyFormattingRectangle();
    m_hasLines = !m_edit->document()->isEmpty();
    // The report is proposed under its own name, never under the name of a text it came from.
    nameReport(fileName);
    // Marked changed so that closing or clearing asks whether to save the report.
    setModified(true);
    showModeless();
}

// Each call adds one paragraph at the document's end, not at the caret, formatted with
// m_insertFormat.
void EditorWindow::appendLine(const QString &text)
{
    prepareForOutput();
    QTextCursor c(m_edit->document());
    c.movePosition(QTextCursor::End);
    // In an empty document, the first line fills the existing first block. m_hasLines makes an
    // empty first line count as well: appending "" and then "y" gives two paragraphs, not one.
    if (m_hasLines || !m_edit->document()->isEmpty())
        c.insertBlock();
    c.insertText(text, m_insertFormat);
    m_hasLines = true;
}

void EditorWindow::pasteClipboard()
{
    m_edit->paste();
}

// A pointSize of 0 or less leaves the size out, so the text keeps whatever size applies. The
// format also becomes the caret's current format, so typing picks it up too.
void EditorWindow::setInsertAttributes(const QString &family, const QColor &color, int pointSize)
{
    QTextCharFormat cf;
    cf.setFontFamilies({family});
    cf.setForeground(color);
    if (pointSize > 0)
        cf.setFontPointSize(pointSize);
    m_insertFormat = cf;
    m_edit->setCurrentCharFormat(cf);
}

bool EditorWindow::isModified() const
{
    return m_edit->document()->isModified();
}

void EditorWindow::setModified(bool on)
{
    m_edit->document()->setModified(on);
}

void EditorWindow::setWordWrap(bool on)
{
    m_edit->setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

bool EditorWindow::wordWrap() const
{
    return m_edit->lineWrapMode() != QTextEdit::NoWrap;
}

void EditorWindow::setReadOnly(bool on)
{
    m_edit->setReadOnly(on);
}

bool EditorWindow::isReadOnly() const
{
    return m_edit->isReadOnly();
}

void EditorWindow::showModal()
{
    m_ui.showModal(*this);
}

void EditorWindow::showModeless()
{
    show();
    raise();
    activateWindow();
}

QString EditorWindow::dialogFolder() const
{
    // The folder of the text at hand, else the open project's, else the home folder: the
    // program's own folder is seldom a place for the user's files.
    const QFileInfo fi(m_fileName);
    // An untitled or relative name, or a folder that no longer exists, falls through to the
    // project folder or the home folder.
    if (m_fileName != untitled && fi.isAbsolute() && fi.dir().exists())
        return fi.absolutePath();
    if (m_state.hasProject())
        return m_state.projectFolder;
    return QDir::homePath();
}

QByteArray EditorWindow::bytesFor(const QString &path) const
{
    // The suffix test ignores case, so ".TXT" also saves plain text; every other name gets Rich
    // Text.
    if (path.endsWith(u".txt"_s, Qt::CaseInsensitive)) {
        QString plain = m_edit->document()->toPlainText();
        // Line separators from soft breaks are turned into '\n' first, so the next step makes them
        // CRLF along with the paragraph breaks.
        plain.replace(QChar::LineSeparator, u'\n');
        plain.replace(u'\n', u"\r\n"_s);
        return storedtext::encode(plain);
    }
    return RtfWriter::write(m_edit->document());
}

// Unlike writeTo, this asks no questions and leaves m_heldFile, the name and the modified flag
// unchanged.
bool EditorWindow::saveTo(const QString &path, QString *error)
{
    return writeFileAtomically(path, bytesFor(path), error);
}

bool EditorWindow::confirmWrite(const QString &path, const QByteArray &bytes, bool askReplace)
{
    const QFileInfo fi(path);
    // A broken link exists() reports as missing, so isSymLink also covers it. A file the editor
    // holds is replaced without asking.
    if (askReplace && (fi.exists() || fi.isSymLink()) && !sameFile(path, m_heldFile)) {
        const QString question =
            QDir::toNativeSeparators(path) + u" already exists.\nDo you want to replace it?"_s;
        if (!m_ui.askYesNo(question, u"Confirm Save As"_s, this))
            return false;
    }
    // A file outside the project, or a project text not yet on disk, has no codings to protect.
    Node *text = projectTextNode(path);
    if (!text || !fi.exists())
        return true;
    // A catalog marks its codings by places in the text: a saved text whose characters are
    // no longer where they were leaves every coding after the change on other characters.
    CatalogContext context;
    context.tree = &m_state.tree;
    context.projectFolder = m_state.projectFolder;
    context.createMissing = false;
    // The catalog is opened without creating one. One segment is subtracted to give the coding
    // count, and -1 means the count is unknown because no catalog opened.
    const Catalog::OpenResult opened = Catalog::openCatalog(context, text, -1, false);
    const qint32 codings = opened.catalog ? opened.catalog->segmentCount() - 1 : -1;
    if (codings == 0)
        return true;
    QString before;
    LoadedText after;
    // The text the catalog sees in the file on disk is compared with the text it would see in the
    // new bytes.
    if (LoadedText::catalogTextOf(path, &before) && after.loadBytes(bytes, path) &&
        after.catalogText() == before)
        return true; // only the look changed: every coding keeps its characters
    // Wording for the question: 1 gives "1 coding", 3 gives "3 codings", and an unknown count
    // gives just "codings".
    const QString count = codings < 0    ? u"codings"_s
                          : codings == 1 ? u"1 coding"_s
                                         : QString::number(codings) + u" codings"_s;
    const QString question =
        QDir::toNativeSeparators(path) + u"\n\nThis text of the project has "_s + count +
        u". Codings mark characters by their places in the text; saved with these changes, the "
        u"text has other characters at those places, so its codings will point at other "
        u"characters than they mark now.\n\nSave the text anyway?"_s;
    // Only Yes lets the write go ahead; No or closing the message declines.
    return m_ui.message(question, u"Save file"_s, Interaction::Icon::Warning,
                        Interaction::Yes | Interaction::No, this) == Interaction::Yes;
}

// After a successful write, m_heldFile points at path, so later saves there do not ask about
// replacing. The name and the modified flag are left to the caller.
bool EditorWindow::writeTo(const QString &path, const QByteArray &bytes)
{
    QString error;
    if (!writeFileAtomically(path, bytes, &error)) {
        m_ui.inform(error, u"Error"_s, this);
        return false;
    }
    m_heldFile = path;
    return true;
}

bool EditorWindow::saveEditorAs(const QString &name)
{
    QString proposed = name;
    // For example, "memo.rtf" becomes "<dialogFolder>/memo.rtf", and an empty name becomes
    // "<dialogFolder>/Untitled".
    if (proposed.isEmpty() || proposed == untitled || QFileInfo(proposed).isRelative())
        proposed = dialogFolder() + u'/' + QFileInfo(name.isEmpty() ? untitled : name).fileName();
    if (isDocumentName(proposed)) {
        // A Word or OpenDocument text is saved as Rich Text beside it.
        const QFileInfo fi(proposed);
        // completeBaseName keeps inner dots, so "/p/a.b.docx" is proposed as "/p/a.b.rtf".
        proposed = fi.dir().filePath(fi.completeBaseName() + u".rtf"_s);
    }
    const QString chosen = m_ui.saveFileName(
        u"Save As"_s, proposed, u"Rich Text Files (*.RTF *.rtf);;Text Files (*.TXT *.txt)"_s, this);
    // An empty result means the dialog was cancelled; nothing is written and the name stays.
    if (chosen.isEmpty())
        return false;
    QString path = chosen;
    if (QFileInfo(path).suffix().isEmpty())
        path += u".rtf"_s; // the default extension
    // This refuses both a document suffix and an existing file whose bytes are an office package,
    // whatever its name.
    if (isDocumentName(path)) {
        m_ui.inform(u"Morla saves Rich Text (.rtf) and plain text (.txt), never Word or "
                    u"OpenDocument files: %1 is left as it is. Choose a name that ends in "
                    u".rtf."_s.arg(path),
                    u"Error"_s, this);
        return false;
    }
    // An unchanged text is not written over the file it came from.
    if (isModified() || !sameFile(path, m_heldFile)) {
        // The save dialog asked about the name chosen in it, not about the one the extension
        // made.
        const QByteArray bytes = bytesFor(path);
        // Writing stops if the user declines any question or the write fails; the name and
        // modified flag then stay as they were.
        if (!confirmWrite(path, bytes, path != chosen) || !writeTo(path, bytes))
            return false;
    }
    // The text now belongs to a Rich Text or plain text file, so later saves write to it directly.
    m_fromDocument = false;
    setEditorFileName(path);
    setModified(false);
    return true;
}

bool EditorWindow::save()
{
    // "untitled" in any letter case counts as no name and leads to the Save As dialog.
    if (m_fileName.isEmpty() || m_fileName.compare(untitled, Qt::CaseInsensitive) == 0)
        return saveEditorAs(m_fileName);
    if (m_fromDocument)
        return saveEditorAs(m_fileName); // a new Rich Text file: the document stays as it is
    if (!isModified())
        return true; // the file already holds the text
    const QByteArray bytes = bytesFor(m_fileName);
    // askReplace is true, so an existing file the editor did not load or write is replaced only if
    // the user agrees.
    if (!confirmWrite(m_fileName, bytes, true) || !writeTo(m_fileName, bytes))
        return false;
    setModified(false);
    return true;
}

bool EditorWindow::checkEditorSave()
{
    if (!isModified())
        return true;
    // Yes returns save()'s result, which is false when its dialog is cancelled. No discards the
    // text. Cancel, or closing the message, returns false.
    const int answer =
        m_ui.message(u"Save Changes?"_s, u"Confirmation"_s, Interaction::Icon::Question,
                     Interaction::Yes | Interaction::No | Interaction::Cancel, this);
    if (answer == Interaction::Yes)
        return save();
    if (answer == Interaction::No) {
        // The text is cleared but the name is kept, so the caller can go on without this text.
        clearText();
        setModified(false);
        return true;
    }
    return false;
}

void EditorWindow::openFile()
{
    if (!checkEditorSave())
        return;
    const QString path = m_ui.openFileName(
        u"Open"_s, dialogFolder(),
        u"Rich Text Files (*.RTF *.rtf);;Text Files (*.TXT *.txt);;Word and OpenDocument Files "
        u"(*.docx *.odt);;All Files (*)"_s,
        this);
    // A cancelled dialog, or a file that vanished after being chosen, leaves the current text
    // unchanged.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    if (loadFile(path)) {
        setEditorFileName(path);
        m_edit->setFocus();
        setModified(false);
        // Texts from Word or OpenDocument files are opened read-only; any other loaded text
        // becomes editable again.
        setReadOnly(m_fromDocument);
    }
}

void EditorWindow::printText()
{
    QPrinter printer;
    printer.setDocName(m_fileName);
    // The document is printed only when the user accepts the printer setup.
    if (m_ui.setUpPrinter(printer, this))
        m_edit->document()->print(&printer);
}

void EditorWindow::sizeTyped(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Text that does not parse, such as "" or a lone "-", and 0 are ignored while typing is still
    // going on.
    if (!ok || n == 0)
        return;
    // For example, 2000 shows the message and sets 1638; -5 sets 1.
    if (n < 0 || n > 1638) {
        m_ui.inform(u"The number must be between 1 and 1638."_s, programTitle(), this);
        m_size->setValue(n < 0 ? 1 : 1638); // comes back here with a good size
        return;
    }
    // Sizes pushed by updateControls still go through the range check, but they are not merged
    // back into the text.
    if (m_updatingControls)
        return;
    QTextCharFormat cf;
    cf.setFontPointSize(n);
    m_edit->mergeCurrentCharFormat(cf);
}

void EditorWindow::updateControls()
{
    // The flag stays set until the end, so the signals from setValue and setCurrentFont below are
    // not turned into format changes.
    m_updatingControls = true;
    const QTextCharFormat cf = m_edit->currentCharFormat();
    action(u"Bold"_s)->setChecked(cf.fontWeight() >= QFont::Bold);
    action(u"Italic"_s)->setChecked(cf.fontItalic());
    action(u"Underline"_s)->setChecked(cf.fontUnderline());
    QTextCursor c = m_edit->textCursor();
    action(u"Bullets"_s)->setChecked(c.currentList() != nullptr);
    // When the format has no point size, the document's default is used. For a font sized in
    // pixels, pointSizeF is -1, so size comes out at 0 or below and the box keeps its value.
    // qRound turns 10.5 into 11.
    const int size =
        qRound(cf.fontPointSize() > 0 ? cf.fontPointSize()
                                      : m_edit->document()->defaultFont().pointSizeF());
    if (size > 0)
        m_size->setValue(size);
    const QStringList families = cf.fontFamilies().toStringList();
    // The font box changes only when the format names a family.
    if (!families.isEmpty())
        m_fontName->setCurrentFont(QFont(families.first()));
    const Qt::Alignment al = m_edit->alignment();
    action(u"AlignRight"_s)->setChecked(al & Qt::AlignRight);
    action(u"AlignCenter"_s)->setChecked(al & Qt::AlignHCenter);
    // Left is checked whenever neither right nor center is set, which includes justified text.
    action(u"AlignLeft"_s)->setChecked(!(al & (Qt::AlignRight | Qt::AlignHCenter)));

    // Indents in points, as the ruler's arithmetic has them: the first line starts at the
    // first indent, the other lines at first + left indent.
    const QTextBlockFormat bf = c.blockFormat();
    // For a paragraph with leftMargin 0, textIndent 0 and rightMargin 0, on a ruler 500 pixels
    // wide, the first and left markers go to 2 and the right marker to 500 − 6·1.3333334 − 6 =
    // 486.
    const float firstPt = float(bf.leftMargin() + bf.textIndent()) / kPtToPx;
    const float leftPt = float(-bf.textIndent()) / kPtToPx;
    const float rightPt = float(bf.rightMargin()) / kPtToPx;
    m_ruler->setMarkerLeft(EditorRuler::FirstIndent, trunc(firstPt * kPtToPx + 2));
    m_ruler->setMarkerLeft(EditorRuler::LeftIndent, trunc((leftPt + firstPt) * kPtToPx + 2));
    m_ruler->setMarkerLeft(EditorRuler::RightIndent,
                           trunc(float(m_ruler->width()) - (rightPt + 6) * kPtToPx - 6));
    m_updatingControls = false;
}

void EditorWindow::markerDropped(int marker)
{
    // Only the caret's block is changed, even when the selection covers several paragraphs.
    QTextCursor c = m_edit->textCursor();
    QTextBlockFormat bf = c.blockFormat();
    float firstPt = float(bf.leftMargin() + bf.textIndent()) / kPtToPx;
    float leftPt = float(-bf.textIndent()) / kPtToPx;
    float rightPt = float(bf.rightMargin()) / kPtToPx;
    const float offset = float(m_ruler->dragOffset());
    const float firstLeft = float(m_ruler->markerLeft(EditorRuler::FirstIndent));
    const float leftLeft = float(m_ruler->markerLeft(EditorRuler::LeftIndent));
    const float rightLeft = float(m_ruler->markerLeft(EditorRuler::RightIndent));
    switch (marker) {
    case EditorRuler::FirstIndent:
        // Moving the first marker also recomputes the left indent relative to the new first
        // indent, so the left marker keeps its place on the ruler. A left edge plus offset of 46
        // gives (46 − 6) / 1.3333334 = 30 points.
        firstPt = float(trunc((firstLeft + offset - 6) / kPtToPx));
        leftPt = float(trunc((leftLeft + offset - 6) / kPtToPx - firstPt));
        break;
    case EditorRuler::LeftIndent:
        leftPt = float(trunc((leftLeft + offset - 6) / kPtToPx - firstPt));
        break;
    case EditorRuler::RightIndent:
        // The right indent is measured back from the ruler's right end, and the 12 points are
        // taken off after conversion.
        rightPt = float(trunc((float(m_ruler->width()) + offset - rightLeft - 2) / kPtToPx - 12));
        break;
    default:
        // An unknown marker leaves the paragraph unchanged.
        return;
    }
    // The values go back into the shape updateControls reads: leftMargin is first + left,
    // textIndent is −left, and the right margin is never below 0.
    bf.setLeftMargin(double((firstPt + leftPt) * kPtToPx));
    bf.setTextIndent(double(-leftPt * kPtToPx));
    bf.setRightMargin(double(qMax(0.0f, rightPt) * kPtToPx));
    c.setBlockFormat(bf);
    // Setting the cursor back makes the edited block format the caret's current one.
    m_edit->setTextCursor(c);
    // The markers are redrawn at positions computed from the truncated point values, not where
    // they were dropped.
    updateControls();
}

// The right marker's position depends on the ruler's width, so it is recomputed after every
// resize.
void EditorWindow::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    updateControls();
}

void EditorWindow::closeEvent(QCloseEvent *e)
{
    // Ignoring the event keeps the window open with its text when the user cancels or the save
    // fails.
    if (!checkEditorSave()) {
        e->ignore();
        return;
    }
    e->accept();
}

void EditorWindow::editText(Workbench &main)
{
    setWordWrap(true);
    bool readOnly = false;
    Node *n = main.selectedNode();
    const Node *files = m_state.tree.filesNode();
    // Only a node below the project's files node is loaded. For any other selection, or none, the
    // editor is shown editable with its current text.
    if (n && files && n->isBelow(files)) {
        if (isModified()) {
            // The question shows the current file name. Yes goes through saveEditorAs, so the user
            // confirms the name in a dialog.
            const int answer =
                m_ui.message(m_fileName, u"Save file"_s, Interaction::Icon::Question,
                             Interaction::Yes | Interaction::No | Interaction::Cancel, this);
            if (answer == Interaction::Cancel)
                return;
            if (answer == Interaction::Yes && !saveEditorAs(m_fileName))
                return; // not saved: keep the text rather than lose it
            // Reached on No, or after a successful save: the old text is dropped before the node's
            // file is loaded.
            clearText();
        }
        // Texts flagged nfFixedLines are shown without wrapping. Word wrap was turned on above, so
        // the flag decides it again on each call.
        if (n->data.flags & nfFixedLines)
            setWordWrap(false);
        // On a failed load, loadFile has already shown the error; the editor is not shown and its
        // read-only state is unchanged.
        if (!loadFile(n->name()))
            return;
        setEditorFileName(n->name());
        setModified(false);
        // The text is read-only when its file cannot be written or it came from a Word or
        // OpenDocument document.
        readOnly = !QFileInfo(n->name()).isWritable() || m_fromDocument;
    }
    setReadOnly(readOnly);
    showModeless();
}

// The editor is parented to the workbench's widget, which owns it. The EditText command captures
// the workbench by reference, so the workbench must outlive the command.
EditorWindow *installEditorCommands(Workbench &w)
{
    auto *editor = new EditorWindow(w.interaction(), w.state(), w.widget());
    w.setEditor(editor);
    w.setCommand(ActionId::EditText, [editor, &w] { editor->editText(w); });
    return editor;
}
