#include "core/retrieval/retrievalreport.h"

#include "core/catalog/catalog.h"
#include "core/catalog/catalogreindex.h"
#include "core/catalog/segmentmemo.h"
#include "core/nodes/nodetree.h"
#include "core/platform/datetext.h"
#include "core/platform/office/officereader.h"
#include "core/project/projectsession.h"
#include "core/retrieval/textblockset.h"
#include "core/text/loadedtext.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <new>

using namespace Qt::StringLiterals;

void RetrievalObserver::timedMessage(const QString &, int) {}
void RetrievalObserver::statusText(const QString &) {}
void RetrievalObserver::error(const QString &, const QString &) {}
void RetrievalObserver::warning(const QString &text)
{
    error(u"Warning"_s, text);
}

QString reportFileName()
{
    return u"Output.rtf"_s;
}

QString noMemoryToRetrieveText()
{
    return u"Not enough memory to retrieve text."_s;
}

namespace {

const QString errorCaption = u"Error"_s;

// The report under construction: one paragraph per line of its own, in Courier New 10 pt
// black, and copied text and memos with the formatting they have in their files.
class ReportWriter
{
public:
    ReportWriter() : m_document(std::make_unique<QTextDocument>()), m_cursor(m_document.get())
    {
        QFont font(u"Courier New"_s);
        font.setPointSize(10);
        m_document->setDefaultFont(font);
        // Built once and handed over whole: no undo steps, and one edit for all of it.
        m_document->setUndoRedoEnabled(false);
        m_lineFormat.setFontFamilies({u"Courier New"_s});
        m_lineFormat.setFontPointSize(10);
        m_lineFormat.setForeground(Qt::black);
        m_cursor.setCharFormat(m_lineFormat);
        m_cursor.beginEditBlock();
    }

    void line(const QString &text)
    {
        newParagraph(QTextBlockFormat());
        m_cursor.insertText(text, m_lineFormat);
    }

    // Copies the document positions from..to (to not included) of source in a paragraph of
    // their own, with the paragraphs' and characters' formats as they are there. (Texts and
    // memos are loaded as paragraphs of formatted text; a copy straight from their blocks
    // spares the scratch document that a fragment would build for every block.)
    void paste(const QTextDocument &source, int from, int to)
    {
        QTextBlock block = source.findBlock(from);
        newParagraph(block.isValid() ? block.blockFormat() : QTextBlockFormat());
        while (block.isValid()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                const int first = std::max(f.position(), from);
                const int past = std::min(f.position() + f.length(), to);
                if (first < past)
                    m_cursor.insertText(f.text().mid(first - f.position(), past - first),
                                        f.charFormat());
            }
            // The paragraph's end is copied when it lies before to; the next paragraph follows.
            const QTextBlock next = block.next();
            if (!next.isValid() || block.position() + block.length() - 1 >= to)
                break;
            m_cursor.insertBlock(next.blockFormat(), next.charFormat());
            block = next;
        }
    }

    // Copies the catalog positions from..to (to not included) of a plain text's catalog text in
    // a paragraph of its own, as paste would copy them from the text's document: each line
    // break (CR LF) ends a paragraph, a span that begins on a break's LF begins with the break,
    // and one that ends on it ends before the break.
    void pastePlain(const QString &text, int from, int to)
    {
        const qsizetype end = qBound(qsizetype(0), qsizetype(to), text.size());
        qsizetype i = qBound(qsizetype(0), qsizetype(from), end);
        newParagraph(QTextBlockFormat());
        if (i > 0 && i < end && text.at(i) == u'\n' && text.at(i - 1) == u'\r') {
            m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
            ++i;
        }
        while (i < end) {
            const qsizetype brk = text.indexOf(u"\r\n"_s, i);
            if (brk < 0 || brk + 1 >= end) {
                const qsizetype stop = brk >= 0 && brk < end ? brk : end;
                m_cursor.insertText(text.mid(i, stop - i), QTextCharFormat());
                break;
            }
            if (brk > i)
                m_cursor.insertText(text.mid(i, brk - i), QTextCharFormat());
            m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
            i = brk + 2;
        }
    }

    std::unique_ptr<QTextDocument> take()
    {
        m_cursor.endEditBlock();
        return std::move(m_document);
    }

private:
    void newParagraph(const QTextBlockFormat &format)
    {
        if (m_empty) {
            m_empty = false;
            m_cursor.setBlockFormat(format);
            return;
        }
        m_cursor.insertBlock(format, m_lineFormat);
    }

    std::unique_ptr<QTextDocument> m_document;
    QTextCursor m_cursor;
    QTextCharFormat m_lineFormat;
    bool m_empty = true;
};

QString modeLine(int mode)
{
    switch (mode) {
    case retrieveMemos:
        return u"Retrieval of text memos"_s;
    case retrieveTextAndMemos:
        return u"Retrieval of text and memos"_s;
    default:
        return u"Retrieval of text segments"_s;
    }
}

// " : " and the end segment's path when it differs from the start segment's.
QString nodePart(const TextBlock &b)
{
    const QString start = nodePath(b.startSeg->node());
    const QString end = nodePath(b.endSeg->node());
    return end == start ? start : start + u" : "_s + end;
}

QString blockHeader(const QString &kind, const TextBlock &b)
{
    return kind + u"-----  "_s + QString::number(b.start) + u" : "_s + QString::number(b.end) +
           u" --- Node  "_s + nodePart(b) + u"  ---------------------"_s;
}

// One report run over the project's files.
class Run
{
public:
    Run(ProjectSession &session, int mode, RetrievalObserver &observer)
        : m_session(session), m_mode(mode), m_observer(observer)
    {}

    bool withText() const { return m_mode == retrieveText || m_mode == retrieveTextAndMemos; }
    bool withMemos() const { return m_mode == retrieveMemos || m_mode == retrieveTextAndMemos; }

    // False when the run must end at once (a catalog that memory could not hold).
    bool file(Node *f);

    ReportWriter report;
    int filesRetrieved = 0;
    qint64 totalTextLength = 0;

private:
    bool memo(const Segment *s, const TextBlock &b, bool atStart);

    ProjectSession &m_session;
    const int m_mode;
    RetrievalObserver &m_observer;
    // Loads the file at work: a Rich Text file into m_text, a plain one as its catalog text
    // alone (it has no formatting to keep, so no document is built for it).
    bool loadText(const QString &path);

    LoadedText m_text;   // the Rich Text file at work
    QString m_plainText; // or the plain text file's catalog text
    bool m_plain = false;
    LoadedText m_memo; // the memo at work
};

bool Run::file(Node *f)
{
    qint64 fileLength = 0;
    const QString name = f->name();
    m_session.currentTextFile = name;
    m_session.currentFileNode = f;
    m_observer.statusText(u"    "_s + name);

    CatalogContext context;
    context.tree = &m_session.tree;
    context.projectFolder = m_session.projectFolder;
    context.createMissing = false;
    Catalog::OpenResult opened = Catalog::openCatalog(context, f, -1, false);
    if (opened.catalog && opened.message == Catalog::noMemoryText()) {
        m_observer.error(errorCaption, noMemoryToRetrieveText());
        return false;
    }
    if (!opened.catalog) {
        m_observer.error(opened.caption, opened.message);
        report.line(u"------------ TextSeg length 0"_s);
        return true;
    }
    const Catalog &catalog = *opened.catalog;

    // A chain that begins with this file's own node retrieves the file by the rest of the
    // chain; no segment is coded with a file node, so other files get nothing from it.
    const std::vector<ChainUnit> &units = m_session.retrievalChain.units();
    size_t from = 0;
    if (!units.empty() && units.front().node == f)
        from = 1;
    if (from < units.size()) {
        int wrongOps = 0;
        const TextBlockSet set = chainBlocks(catalog, std::span(units).subspan(from), &wrongOps);
        for (int i = 0; i < wrongOps; ++i)
            m_observer.error(errorCaption, wrongOpText());
        if (set.isEmpty()) {
            m_observer.timedMessage(u"Nothing to retrieve from "_s + name, 5);
        } else {
            bool loaded = true;
            if (withText()) {
                loaded = loadText(name);
            }
            ++filesRetrieved;
            report.line(u"  "_s + QString(70, u'-') + u"  File "_s + name);
            for (const TextBlock &b : set) {
                if (withText()) {
                    report.line(blockHeader(u"Text"_s, b));
                    report.line(u" "_s);
                    if (loaded) {
                        // The copy takes end - start characters: the block's end is not copied.
                        if (m_plain) {
                            report.pastePlain(m_plainText, b.start, b.end);
                        } else {
                            const int first = m_text.toDocument(b.start);
                            const int past = m_text.toDocument(b.end);
                            report.paste(*m_text.document(), first, std::max(first, past));
                        }
                    }
                    fileLength += qint64(b.end) - b.start + 1;
                }
                if (withMemos()) {
                    memo(b.startSeg, b, true);
                    if (b.endSeg != b.startSeg)
                        memo(b.endSeg, b, false);
                }
                report.line(u" "_s);
            }
        }
    }
    report.line(u"------------ TextSeg length "_s + QString::number(fileLength));
    totalTextLength += fileLength;
    return true;
}

bool Run::loadText(const QString &path)
{
    QFile file(path);
    // Rich Text, Word and OpenDocument texts are loaded as documents, for their formatting.
    const bool opened = file.open(QIODevice::ReadOnly);
    const QByteArray head = opened ? file.peek(8) : QByteArray();
    m_plain = opened && !head.startsWith("{\\rtf") && !OfficeReader::isPackage(head);
    file.close();
    QString error;
    const bool loaded =
        m_plain ? LoadedText::catalogTextOf(path, &m_plainText, &error) : m_text.load(path);
    if (!loaded)
        m_observer.error(errorCaption, m_plain ? error : m_text.errorString());
    else if (!m_plain && !m_text.warningString().isEmpty())
        m_observer.warning(m_text.warningString());
    return loaded;
}

// The memo of segment s, headed as the block's start memo or joined as its end memo. A
// missing or empty memo adds nothing.
bool Run::memo(const Segment *s, const TextBlock &b, bool atStart)
{
    const QString path =
        segmentMemoPath(m_session.projectFolder, m_session.currentFileNode->data.id, s->number());
    if (!QFileInfo::exists(path))
        return false;
    if (!m_memo.load(path)) {
        m_observer.error(errorCaption, m_memo.errorString());
        return false;
    }
    if (!m_memo.warningString().isEmpty())
        m_observer.warning(m_memo.warningString());
    if (m_memo.length() == 0)
        return false;
    if (atStart) {
        report.line(QString());
        report.line(blockHeader(u"Memo"_s, b));
        report.line(u" "_s);
    } else {
        report.line(QString(13, u'-'));
    }
    report.paste(*m_memo.document(), 0, m_memo.document()->characterCount() - 1);
    return true;
}

} // namespace

RetrievalReport runRetrieval(ProjectSession &session, int mode, RetrievalObserver *observer,
                             const QDateTime &now, ProgressReporter *progress)
{
    RetrievalObserver quiet;
    RetrievalObserver &tell = observer ? *observer : quiet;
    RetrievalReport result;

    if (session.reindexPending) {
        const ReindexResult r = reindexCatalogs(session, progress);
        for (const QString &m : r.messages)
            tell.error(r.caption, m);
    }

    try {
        Run run(session, mode, tell);
        ReportWriter &report = run.report;
        report.line(u"- 0 - 0 - 0 - 0 - 0 - 0 - 0 - 0 - 0 - 0 - 0 - 0 - 0 - 0 - 0 - 0 -"_s);
        report.line(u"Retrieval   "_s + stampText(now));
        report.line(QString()); // the line feed that ends the date line
        report.line(modeLine(mode));
        report.line(u"Nodes to determine retrieval:"_s);
        for (const ChainUnit &u : session.retrievalChain.units()) {
            report.line(nodePath(u.node));
            if (u.conditions)
                report.line(u"VALUE CONDITION"_s);
            if (u.op == opOverlap)
                report.line(u"overlap"_s);
            else if (u.op == opPlus)
                report.line(u"plus"_s);
        }
        report.line(QString());

        Node *files = session.tree.filesNode();
        if (!files) {
            report.line(u" Nothing to retrieve!"_s);
            result.document = report.take();
            return result;
        }
        // The files node's subtree after the files node itself, in tree order.
        std::vector<Node *> fileNodes;
        files->forEach([&](Node *n) {
            if (n != files)
                fileNodes.push_back(n);
        });
        for (Node *f : fileNodes) {
            if (f->state() & nsPassive) {
                report.line(QString(70, u'-') + u" ***** File "_s + f->name() + u" sorted out!"_s);
                report.line(QString());
                continue;
            }
            if (!run.file(f))
                return result;
        }
        report.line(u"- - - - - - - - - - - - - - - -"_s);
        report.line(u"Retrieved from "_s + QString::number(run.filesRetrieved) + u" files"_s);
        report.line(u"------ Total TextSeg length "_s + QString::number(run.totalTextLength));
        tell.statusText(QString());
        session.retrievalChain.clear();
        result.filesRetrieved = run.filesRetrieved;
        result.totalTextLength = run.totalTextLength;
        result.document = report.take();
    } catch (const std::bad_alloc &) {
        tell.error(errorCaption, noMemoryToRetrieveText());
        result.document.reset();
    }
    return result;
}
