#pragma once

#include "core/platform/rtf/rtfformats.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <limits>
#include <vector>

// What the Word and OpenDocument readers make of a document: paragraphs of runs, written either
// into a QTextDocument (DocumentSink) or as the text alone (PlainTextSink), through one
// TextWriter that keeps the structure both share: tables as text, page breaks, paragraphs whose
// end was deleted.
namespace office {

// A run's character properties, resolved from the document's styles and the run's own.
struct CharProps
{
    QString family;         // the font family; empty for the document's default
    int halfPoints = 24;    // the size in half points
    qint64 color = -1;      // 0xRRGGBB, or -1 for automatic
    qint64 background = -1; // highlight or shading, 0xRRGGBB; -1 for none
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;      // not shown, so left out of the text
    signed char vertical = 0; // 1 superscript, -1 subscript

    bool operator==(const CharProps &) const = default;
};

// A paragraph's properties: alignment, indents, spacing (twips) and tab stops, as Rich Text
// has them.
using ParaProps = rtfdetail::ParaProps;
using Tab = rtfdetail::Tab;

// Where the text goes. The first paragraph exists before anything is written (a document always
// has one); every further one is announced by paragraph().
class TextSink
{
public:
    virtual ~TextSink() = default;
    // Sets the properties of the first paragraph (first true) or starts a new paragraph.
    virtual void paragraph(const ParaProps &props, const CharProps &mark, bool first) = 0;
    // Appends text of equal properties to the current paragraph; s holds no paragraph break.
    virtual void text(QStringView s, const CharProps &props) = 0;
};

// The text alone, as a QTextDocument built from the same calls would hold it (its toRawText():
// paragraphs separated by U+2029, line breaks U+2028).
class PlainTextSink final : public TextSink
{
public:
    explicit PlainTextSink(QString *text) : m_text(text) { m_text->clear(); }
    void paragraph(const ParaProps &, const CharProps &, bool first) override
    {
        if (!first)
            m_text->append(QChar::ParagraphSeparator);
    }
    void text(QStringView s, const CharProps &) override { m_text->append(s); }

private:
    QString *m_text;
};

// The structure of the text, shared by both readers:
// - paragraphs in order, each begun and ended (an empty paragraph is an empty line);
// - tables as the Rich Text reader writes them: each row one paragraph with its cells separated
//   by tabs, a cell's further paragraphs paragraphs of their own after its first, a nested table's
//   rows in its cell's place;
// - a page or column break inside a paragraph ends it there, when it has text before the break;
// - a paragraph whose end was deleted (a tracked change, accepted) goes on in the next one;
// - hidden text is left out; control characters other than tab become spaces.
class TextWriter final
{
public:
    explicit TextWriter(TextSink &sink) : m_sink(sink) {}

    void beginParagraph(const ParaProps &props, const CharProps &mark);
    // endDeleted: the paragraph's end is a deletion, so the next paragraph continues this one.
    void endParagraph(bool endDeleted = false);
    bool inParagraph() const { return m_inParagraph; }
    // The next paragraph goes on in the last one, whose end was deleted: it gets no list label.
    bool continuesDeleted() const { return m_joinDeleted; }

    // Text of the current paragraph (one is begun when none is).
    void text(QStringView s, const CharProps &props);
    void lineBreak(const CharProps &props);
    void tab(const CharProps &props);
    void pageBreak();

    void beginTable();
    void endTable();
    void beginRow();
    void endRow();
    void beginCell();
    void endCell();

    // Holds back what is written from here until endHold(), which writes it or leaves it out
    // with everything it did (a table row that turns out to be a deletion). Holds do not nest:
    // a hold begun while one is held is part of it.
    void beginHold();
    void endHold(bool keep);
    bool holding() const { return m_holding; }

    // Ends the last paragraph; nothing may be written after it.
    void finish();

    // At most this many characters (paragraph breaks counting one) reach the sink; what comes
    // after is dropped and overLimit() is true. Text held back counts when it is written, even
    // when it is left out later: the limit bounds the memory a document takes while it is read.
    void setLimit(qint64 characters) { m_limit = characters; }
    bool overLimit() const { return m_overLimit; }

private:
    void flushRun();
    void sinkParagraph(const ParaProps &props, const CharProps &mark, bool first);
    void sinkText(QStringView s, const CharProps &props);
    void append(QStringView s, const CharProps &props);
    void startBlock(const ParaProps &props, const CharProps &mark);

    struct Level
    {
        bool firstCell = true;         // no cell of the current row has begun yet
        bool cellHasParagraph = false; // the current cell has begun a paragraph
    };

    TextSink &m_sink;
    qint64 m_limit = std::numeric_limits<qint64>::max();
    qint64 m_written = 0; // characters given to the sink or held back
    bool m_overLimit = false;
    QString m_run; // text of equal properties not yet handed to the sink
    CharProps m_runProps;
    ParaProps m_paraProps; // the current paragraph's, for a page break's second half
    CharProps m_markProps;
    bool m_started = false;      // the document's first paragraph has been given its properties
    bool m_inParagraph = false;  // a paragraph is begun and not ended
    bool m_hasText = false;      // the current block has text
    bool m_joinCell = false;     // the next paragraph continues the row after a tab
    bool m_joinDeleted = false;  // the next paragraph continues the last one (its end deleted)
    std::vector<Level> m_tables; // one per table the writer is in, innermost last

    // What a hold keeps back, and the state to go back to when it is left out.
    struct Held
    {
        bool paragraph;
        bool first;
        ParaProps para;
        CharProps props;
        QString text;
    };
    bool m_holding = false;
    int m_holdDepth = 0;
    std::vector<Held> m_held;
    struct State
    {
        bool started, hasText;
        ParaProps paraProps;
        CharProps markProps;
    } m_beforeHold{};
};

} // namespace office
