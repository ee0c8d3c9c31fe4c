#pragma once

#include <QString>

#include <vector>

// One stretch of a text that its layout codes: begin and end are catalog positions (end is the
// line feed that ends the stretch's last line, or the text's length where the text's end ends
// it), code the word that codes it.
struct PrestructuredSegment
{
    qint32 begin = 0;
    qint32 end = 0;
    QString code;

    bool operator==(const PrestructuredSegment &) const = default;
};

// Reads the codes that a text was typed with, line by line. The text is a catalog text (every
// line break is CR LF), so the positions found are the ones the coding window shows.
//
// A line whose first word is followed by more text codes itself with that word ("Work I like
// my job"); a line that holds only a word codes the line after it ("Work", then the answer).
// Either stretch takes in the lines after it that begin with a space. Empty lines, lines that
// begin with white space and lines of white space only code nothing. In a plain text, a line
// that does not end with a line break (the last line of a text without a final break) is never
// coded, so a code line whose stretch would begin or go on there codes no more than the lines
// before it. A Rich Text document's last paragraph ends with a paragraph mark that its catalog
// text does not hold: with endClosesLastLine, the end of the text ends the last line as a break
// would, and a stretch that ends there ends at the text's length, the mark's place.
class PrestructuredParser final
{
public:
    explicit PrestructuredParser(const QString &text, bool endClosesLastLine = false);

    // Parses from position from (the start of a line) to the end of the next stretch or of the
    // next line that codes nothing. Returns where to go on, or -1 when no line is left to
    // examine; *segment is set when a stretch was found, and its found flag says so.
    qint32 parseOne(qint32 from, PrestructuredSegment *segment, bool *found) const;

    // Every stretch of the text, in text order.
    std::vector<PrestructuredSegment> parseAll() const;

    // White space here is the space, the tab and every other control character.
    static bool isWhite(QChar c) { return c.unicode() <= 0x20; }

private:
    // The line feed that ends the line holding from, or the text's length where the end of the
    // text ends that line; -1 when the line does not end.
    qsizetype nextLineFeed(qsizetype from) const;
    // The end of a stretch whose first line starts at lineStart: the line feed of its last
    // line, taking in the following lines that begin with a space. lineStart - 1 when the first
    // line has no line break.
    qsizetype stretchEnd(qsizetype lineStart) const;
    // The text from begin up to end (not included), without white space at either side.
    QString trimmed(qsizetype begin, qsizetype end) const;

    const QString &m_text;
    qsizetype m_length;
    bool m_endClosesLastLine;
};
