#include "core/platform/office/textwriter.h"

#include "core/platform/office/listnumbers.h"

namespace office {

namespace {

// A character as the document shows it: control characters (a line end in an XML text, a stray
// byte) are spaces, the two that QTextDocument takes for frame markers the replacement
// character, and the private-use characters of a symbol font the characters they show.
char16_t shownChar(char16_t c, QStringView family)
{
    if (c < 0x20 && c != u'\t')
        return u' ';
    if (c == 0xFDD0 || c == 0xFDD1)
        return 0xFFFD;
    if (c >= 0xF020 && c <= 0xF0FF)
        return symbolFontChar(c, family);
    return c;
}

bool needsCleaning(QStringView s)
{
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t') || u == 0xFDD0 || u == 0xFDD1 || (u >= 0xF020 && u <= 0xF0FF))
            return true;
    }
    return false;
}

} // namespace

void TextWriter::startBlock(const ParaProps &props, const CharProps &mark)
{
    flushRun();
    sinkParagraph(props, mark, !m_started);
    m_started = true;
    m_hasText = false;
    m_paraProps = props;
    m_markProps = mark;
}

void TextWriter::beginParagraph(const ParaProps &props, const CharProps &mark)
{
    if (m_inParagraph)
        endParagraph();
    if (!m_tables.empty())
        m_tables.back().cellHasParagraph = true;
    m_inParagraph = true;
    if (m_joinCell) {
        // The row goes on: the cell's first paragraph follows a tab in the row's paragraph.
        m_joinCell = false;
        m_joinDeleted = false;
        append(u"\t", mark);
        return;
    }
    if (m_joinDeleted) {
        m_joinDeleted = false;
        return;
    }
    startBlock(props, mark);
}

void TextWriter::endParagraph(bool endDeleted)
{
    if (!m_inParagraph)
        return;
    m_inParagraph = false;
    m_joinDeleted = endDeleted;
}

void TextWriter::flushRun()
{
    if (m_run.isEmpty())
        return;
    sinkText(m_run, m_runProps);
    m_run.clear();
}

void TextWriter::append(QStringView s, const CharProps &props)
{
    if (s.isEmpty() || m_overLimit)
        return;
    m_written += s.size();
    if (m_written > m_limit) {
        m_overLimit = true;
        return;
    }
    if (!(props == m_runProps)) {
        flushRun();
        m_runProps = props;
    }
    if (needsCleaning(s)) {
        for (QChar c : s)
            m_run.append(QChar(shownChar(c.unicode(), props.family)));
    } else {
        m_run.append(s);
    }
    m_hasText = true;
}

void TextWriter::text(QStringView s, const CharProps &props)
{
    if (props.hidden || s.isEmpty())
        return;
    if (!m_inParagraph)
        beginParagraph(m_paraProps, props);
    append(s, props);
}

void TextWriter::lineBreak(const CharProps &props)
{
    text(QStringView(u"\u2028"), props);
}

void TextWriter::tab(const CharProps &props)
{
    text(QStringView(u"\t"), props);
}

void TextWriter::pageBreak()
{
    // The text after the break is a paragraph of its own, with the same properties.
    if (m_inParagraph && m_hasText)
        startBlock(m_paraProps, m_markProps);
}

void TextWriter::beginTable()
{
    if (m_inParagraph)
        endParagraph();
    m_joinDeleted = false;
    m_tables.push_back(Level());
}

void TextWriter::endTable()
{
    if (m_tables.empty())
        return;
    if (m_inParagraph)
        endParagraph();
    m_tables.pop_back();
    m_joinCell = false;
    m_joinDeleted = false;
}

void TextWriter::beginRow()
{
    if (m_tables.empty())
        return;
    if (m_inParagraph)
        endParagraph();
    m_tables.back().firstCell = true;
    m_joinCell = false;
    m_joinDeleted = false;
}

void TextWriter::endRow()
{
    if (m_tables.empty())
        return;
    if (m_inParagraph)
        endParagraph();
    m_joinCell = false;
    m_joinDeleted = false;
}

void TextWriter::beginCell()
{
    if (m_tables.empty())
        return;
    if (m_inParagraph)
        endParagraph();
    Level &level = m_tables.back();
    m_joinCell = !level.firstCell;
    m_joinDeleted = false;
    level.firstCell = false;
    level.cellHasParagraph = false;
}

void TextWriter::endCell()
{
    if (m_tables.empty())
        return;
    // A cell without a paragraph is an empty one: it still takes its place in the row.
    if (!m_tables.back().cellHasParagraph)
        beginParagraph(m_paraProps, m_markProps);
    endParagraph();
    m_joinDeleted = false;
}

void TextWriter::sinkParagraph(const ParaProps &props, const CharProps &mark, bool first)
{
    if (m_overLimit)
        return;
    if (!first && ++m_written > m_limit) {
        m_overLimit = true;
        return;
    }
    if (m_holding)
        m_held.push_back({true, first, props, mark, QString()});
    else
        m_sink.paragraph(props, mark, first);
}

void TextWriter::sinkText(QStringView s, const CharProps &props)
{
    if (m_holding)
        m_held.push_back({false, false, ParaProps(), props, s.toString()});
    else
        m_sink.text(s, props);
}

void TextWriter::beginHold()
{
    if (m_holding) {
        ++m_holdDepth;
        return;
    }
    flushRun();
    m_holding = true;
    m_holdDepth = 0;
    m_beforeHold = {m_started, m_hasText, m_paraProps, m_markProps};
}

void TextWriter::endHold(bool keep)
{
    if (!m_holding)
        return;
    if (m_holdDepth > 0) {
        --m_holdDepth;
        return;
    }
    flushRun();
    m_holding = false;
    std::vector<Held> held;
    held.swap(m_held);
    if (!keep) {
        m_started = m_beforeHold.started;
        m_hasText = m_beforeHold.hasText;
        m_paraProps = m_beforeHold.paraProps;
        m_markProps = m_beforeHold.markProps;
        return;
    }
    for (const Held &h : held) {
        if (h.paragraph)
            m_sink.paragraph(h.para, h.props, h.first);
        else
            m_sink.text(h.text, h.props);
    }
}

void TextWriter::finish()
{
    if (m_inParagraph)
        endParagraph();
    flushRun();
    m_holdDepth = 0;
    endHold(true);
    if (!m_started) {
        m_sink.paragraph(ParaProps(), CharProps(), true);
        m_started = true;
    }
}

} // namespace office
