#include "core/prestructured/prestructuredparser.h"

PrestructuredParser::PrestructuredParser(const QString &text, bool endClosesLastLine)
    : m_text(text), m_length(text.size()), m_endClosesLastLine(endClosesLastLine)
{}

qsizetype PrestructuredParser::nextLineFeed(qsizetype from) const
{
    if (from >= m_length)
        return -1;
    const qsizetype found = m_text.indexOf(u'\n', from);
    return found < 0 && m_endClosesLastLine ? m_length : found;
}

qsizetype PrestructuredParser::stretchEnd(qsizetype lineStart) const
{
    qsizetype end = nextLineFeed(lineStart);
    if (end < 0)
        return lineStart - 1;
    while (end + 1 < m_length && m_text.at(end + 1) == u' ') {
        const qsizetype next = nextLineFeed(end + 1);
        if (next < 0)
            break; // the last line does not end: it stays out
        end = next;
    }
    return end;
}

QString PrestructuredParser::trimmed(qsizetype begin, qsizetype end) const
{
    while (begin < end && isWhite(m_text.at(begin)))
        ++begin;
    while (end > begin && isWhite(m_text.at(end - 1)))
        --end;
    return m_text.mid(begin, end - begin);
}

qint32 PrestructuredParser::parseOne(qint32 from, PrestructuredSegment *segment, bool *found) const
{
    *found = false;
    qsizetype a = from;
    qsizetype b = -1;
    // Empty lines (nothing before their break) are passed over.
    for (;;) {
        b = nextLineFeed(a);
        if (b < 0)
            return -1; // what is left does not end and is not examined
        if (b != a + 1 || m_text.at(a) != u'\r')
            break;
        a += 2;
    }
    const qsizetype nextLine = b + 1;

    // A space with more than white space after it on the line makes a code line with text.
    qsizetype space = m_text.indexOf(u' ', a);
    if (space >= b || (space >= 0 && trimmed(space, b).isEmpty()))
        space = -1;

    QString code;
    qsizetype begin = 0;
    qsizetype end = b;
    if (space < 0) {
        // A word alone codes the line after it.
        code = trimmed(a, b);
        if (!code.isEmpty()) {
            begin = nextLine;
            end = stretchEnd(nextLine);
        }
    } else {
        // The first word codes its own line; a line that begins with white space codes nothing.
        if (!isWhite(m_text.at(a))) {
            code = trimmed(a, space);
            begin = a;
            end = stretchEnd(a);
        }
    }
    // A code is a node's name, which ends at its line.
    if (code.contains(u'\r'))
        code.clear();

    if (!code.isEmpty()) {
        if (end >= begin) {
            segment->begin = qint32(begin);
            segment->end = qint32(end);
            segment->code = code;
            *found = true;
        } else {
            // The stretch would begin past the last line break: nothing to code, and the
            // parse goes on after the code line.
            end = b;
        }
    }
    return end < a ? -1 : qint32(end + 1);
}

std::vector<PrestructuredSegment> PrestructuredParser::parseAll() const
{
    std::vector<PrestructuredSegment> segments;
    PrestructuredSegment segment;
    bool found = false;
    for (qint32 p = 0; p >= 0 && p < m_length;) {
        p = parseOne(p, &segment, &found);
        if (found)
            segments.push_back(segment);
    }
    return segments;
}
