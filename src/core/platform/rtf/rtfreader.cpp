#include "core/platform/rtf/rtfreader.h"

#include "core/platform/codepage.h"
#include "core/platform/rtf/rtfcodepages.h"
#include "core/platform/rtf/rtfformats.h"
#include "core/platform/rtf/rtfkeywords.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using namespace rtfdetail;

// The reader's own state: the destinations, the group stack and the font table.
enum class Dest : unsigned char {
    Text,       // body text
    Skip,       // everything that is not text
    FontTable,  // \fonttbl
    ColorTable, // \colortbl
};

struct State
{
    Dest dest = Dest::Text;
    bool inObject = false; // inside \object: a \result group shows its text
    int uc = 1;            // \ucN: fallback characters after each \uN
    CharProps chr;
    ParaProps para;
};

struct FontEntry
{
    QString name;
    int charset = -1; // \fcharsetN; -1 when not given
    int cpg = 0;      // \cpgN, 0 when not given
    int codepage = kAnsiCodepage;
    bool symbol = false;
    bool wingdings = false;
};

class Parser
{
public:
    // Reads into doc, or, without one, only the text into *text.
    Parser(QByteArrayView bytes, QTextDocument *doc, QString *text)
        : m_p(reinterpret_cast<const unsigned char *>(bytes.data())), m_end(m_p + bytes.size()),
          m_cursor(doc ? QTextCursor(doc) : QTextCursor()), m_text(doc ? nullptr : text)
    {
        m_stack.reserve(64);
    }

    RtfReader::Status run();

private:
    // --- reading
    void parse();
    void controlWord();
    void controlSymbol(unsigned char c);
    void handleKeyword(std::string_view name, bool hasParam, int param);
    void skipFast();

    // --- text
    void textByte(unsigned char b);
    void plainTextRun();
    void hexByte(unsigned char b);
    void flushBytes();
    void unicodeChar(int value);
    void emitString(QStringView s);
    void emitChar(char16_t c);
    void appendText(QStringView s);
    void beginContent();
    void flushRun();
    void paragraphEnd();
    void newBlock();
    void setParagraphFormat();
    void softBreak();
    void cellEnd();
    void rowEnd();
    void finish();

    // --- tables
    void fontTableText(QStringView s);
    void fontEntryEnd();
    void colorTableText(QStringView s);

    int codepageOf(int font) const;
    int currentCodepage() const;
    QString decode(const QByteArray &bytes, int codepage, int font);
    QTextCharFormat charFormat(const CharProps &props)
    {
        const auto font = m_fonts.constFind(props.font);
        return m_formats.charFormat(props, font != m_fonts.constEnd() ? font->name : QString(),
                                    m_colors);
    }
    QTextBlockFormat blockFormat(const ParaProps &props) { return m_formats.blockFormat(props); }

    bool waitsForTrailByte() const;
    bool consumesSkip()
    {
        if (m_skip <= 0)
            return false;
        --m_skip;
        return true;
    }

    const unsigned char *m_p;
    const unsigned char *m_end;
    QTextCursor m_cursor;
    // The text alone, as the document would hold it (toRawText()), when there is no document.
    QString *m_text;
    RtfReader::Status m_status = RtfReader::Status::Ok;
    bool m_done = false;

    State m_state;
    std::vector<State> m_stack;
    int m_skip = 0;             // fallback characters of a \uN still to skip
    bool m_starPending = false; // the last token was \*
    bool m_afterStar = false;   // the token being handled follows \*
    Dest m_destBeforeStar = Dest::Text;
    int m_footnotes = 0; // footnote marks (\chftn) in the body so far

    // document-wide settings
    int m_ansiCodepage = 1252;
    int m_defaultFont = 0;
    QHash<int, FontEntry> m_fonts;
    QList<QColor> m_colors;

    // font and colour table entries being read
    int m_fontNumber = -1;
    FontEntry m_fontEntry;
    QByteArray m_fontNameBytes;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;

    // pending output
    QByteArray m_bytes;           // \'hh and 8-bit bytes not yet decoded
    int m_bytesCodepage = 0;      // ... in this code page
    int m_bytesFont = -1;         // ... of this font
    char16_t m_highSurrogate = 0; // a \uN high surrogate waiting for its low half
    QString m_run;                // text of equal character properties not yet inserted
    CharProps m_runProps;
    bool m_pendingBreak = false; // a \par whose new paragraph has not begun yet
    // The paragraph properties the current block was made with (none for the document's first).
    std::optional<ParaProps> m_blockMade;
    int m_pendingTabs = 0; // cells ended in the current row, not yet followed by text
    bool m_paragraphHasText = false;
    int m_tabType = 0; // \tqr etc. for the next \tx

    QHash<int, std::shared_ptr<QStringDecoder>> m_decoders;
    FormatCache m_formats;
};

RtfReader::Status Parser::run()
{
    m_colors.clear();
    // One edit of the document, made through the one cursor that writes it: every further
    // cursor on the document would be moved along at every insert.
    m_cursor.beginEditBlock();
    parse();
    if (m_status == RtfReader::Status::Ok && !m_done)
        m_status = RtfReader::Status::Truncated;
    finish();
    m_cursor.endEditBlock();
    return m_status;
}

void Parser::parse()
{
    while (!m_done && m_p < m_end) {
        m_afterStar = std::exchange(m_starPending, false);
        const unsigned char c = *m_p;
        switch (c) {
        case '{':
            ++m_p;
            flushBytes();
            if (int(m_stack.size()) >= RtfReader::maxDepth) {
                m_status = RtfReader::Status::TooDeep;
                return;
            }
            m_stack.push_back(m_state);
            m_skip = 0;
            break;
        case '}':
            ++m_p;
            flushBytes();
            m_skip = 0;
            if (m_state.dest == Dest::FontTable && !m_stack.empty() &&
                m_stack.back().dest == Dest::FontTable && !m_fontEntry.name.isEmpty())
                fontEntryEnd(); // an entry without its ';'
            if (m_stack.size() <= 1) {
                // The outermost group closes: the rest is not read, and its state stays for the
                // last paragraph.
                m_done = true;
                return;
            }
            m_state = std::move(m_stack.back());
            m_stack.pop_back();
            break;
        case '\\':
            ++m_p;
            if (m_p >= m_end)
                return;
            if ((*m_p >= 'a' && *m_p <= 'z') || (*m_p >= 'A' && *m_p <= 'Z'))
                controlWord();
            else
                controlSymbol(*m_p++);
            break;
        case '\r':
        case '\n':
            ++m_p;
            break;
        default:
            if (m_state.dest == Dest::Skip) {
                skipFast();
            } else if (m_state.dest == Dest::Text && m_skip == 0 && m_bytes.isEmpty() &&
                       c >= 0x20 && c < 0x80 && !m_state.chr.hidden) {
                plainTextRun();
            } else {
                ++m_p;
                textByte(c);
            }
            break;
        }
    }
}

// Inside a skipped group: pass over everything up to the next brace or backslash.
void Parser::skipFast()
{
    while (m_p < m_end && *m_p != '{' && *m_p != '}' && *m_p != '\\')
        ++m_p;
}

// Plain ASCII body text up to the next special byte, appended in one piece.
void Parser::plainTextRun()
{
    const unsigned char *start = m_p;
    while (m_p < m_end) {
        const unsigned char c = *m_p;
        if (c < 0x20 || c >= 0x80 || c == '{' || c == '}' || c == '\\')
            break;
        ++m_p;
    }
    const auto n = qsizetype(m_p - start);
    if (m_highSurrogate)
        emitChar(0);
    beginContent();
    if (!(m_state.chr == m_runProps)) {
        flushRun();
        m_runProps = m_state.chr;
    }
    m_run.append(QLatin1StringView(reinterpret_cast<const char *>(start), n));
    m_paragraphHasText = true;
}

// True when the pending bytes end with the lead byte of a double-byte character.
bool Parser::waitsForTrailByte() const
{
    if (m_bytes.isEmpty() || !isDoubleByteCodepage(m_bytesCodepage))
        return false;
    qsizetype i = 0;
    while (i < m_bytes.size())
        i += isLeadByte(m_bytesCodepage, uchar(m_bytes[i])) ? 2 : 1;
    return i > m_bytes.size();
}

void Parser::textByte(unsigned char b)
{
    if (m_state.dest == Dest::Skip)
        return;
    if (consumesSkip())
        return;
    if (b >= 0x80) {
        hexByte(b);
        return;
    }
    // A byte that completes a double-byte character written half in hex.
    if (b >= 0x40 && waitsForTrailByte()) {
        m_bytes.append(char(b));
        return;
    }
    flushBytes();
    if (b == '\t') {
        emitChar(u'\t');
        return;
    }
    if (b < 0x20)
        return;
    if (m_state.dest == Dest::ColorTable) {
        if (b == ';')
            colorTableText(u";");
        return;
    }
    emitChar(char16_t(b));
}

void Parser::hexByte(unsigned char b)
{
    if (m_state.dest == Dest::Skip || m_state.dest == Dest::ColorTable)
        return;
    const int font = m_state.dest == Dest::FontTable ? -1 : m_state.chr.font;
    const int cp = currentCodepage();
    if (!m_bytes.isEmpty() && (cp != m_bytesCodepage || font != m_bytesFont))
        flushBytes();
    m_bytesCodepage = cp;
    m_bytesFont = font;
    m_bytes.append(char(b));
}

void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    const QByteArray bytes = std::exchange(m_bytes, QByteArray());
    emitString(decode(bytes, m_bytesCodepage, m_bytesFont));
}

QString Parser::decode(const QByteArray &bytes, int codepage, int font)
{
    if (codepage == kSymbolCodepage) {
        const auto it = m_fonts.constFind(font);
        const bool wingdings = it != m_fonts.constEnd() && it->wingdings;
        QString s(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            s[i] = QChar(symbolChar(uchar(bytes[i]), wingdings));
        return s;
    }
    if (codepage == 1252 || codepage == kAnsiCodepage)
        return cp1252::decode(bytes);
    auto it = m_decoders.find(codepage);
    if (it == m_decoders.end()) {
        std::shared_ptr<QStringDecoder> d;
        if (const char *name = decoderName(codepage)) {
            d = std::make_shared<QStringDecoder>(name, QStringDecoder::Flag::Stateless);
            if (!d->isValid())
                d.reset();
        }
        it = m_decoders.insert(codepage, d);
    }
    if (!*it)
        return cp1252::decode(bytes);
    return (*it)->decode(bytes);
}

int Parser::codepageOf(int font) const
{
    int cp = kAnsiCodepage;
    const auto it = m_fonts.constFind(font);
    if (it != m_fonts.constEnd())
        cp = it->codepage;
    return cp == kAnsiCodepage ? m_ansiCodepage : cp;
}

int Parser::currentCodepage() const
{
    if (m_state.dest == Dest::FontTable) {
        const int cp =
            m_fontEntry.cpg > 0 ? m_fontEntry.cpg : codepageOfCharset(m_fontEntry.charset);
        return cp == kAnsiCodepage || cp == kSymbolCodepage ? m_ansiCodepage : cp;
    }
    return codepageOf(m_state.chr.font);
}

void Parser::unicodeChar(int value)
{
    flushBytes();
    const auto u = char16_t(value < 0 ? value + 65536 : value);
    if (QChar::isHighSurrogate(u)) {
        if (m_highSurrogate)
            emitChar(0xFFFD);
        m_highSurrogate = u;
        return;
    }
    if (QChar::isLowSurrogate(u)) {
        if (m_highSurrogate) {
            const char16_t pair[2] = {m_highSurrogate, u};
            m_highSurrogate = 0;
            if (m_state.dest == Dest::FontTable)
                fontTableText(QStringView(pair, 2));
            else if (m_state.dest == Dest::Text && !m_state.chr.hidden)
                appendText(QStringView(pair, 2));
        } else {
            emitChar(0xFFFD);
        }
        return;
    }
    emitChar(u);
}

// Text from a code page or \uN: characters that would upset the document or the positions are
// mapped: U+2029 ends the paragraph, other controls but tab go, and the document's own markers
// become U+FFFD.
void Parser::emitString(QStringView s)
{
    if (m_highSurrogate)
        emitChar(0);
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        const bool special = (c < 0x20 && c != u'\t') || c == 0x2029 ||
                             (c >= 0xFDD0 && c <= 0xFDEF) || c == 0xFFFC || c == 0xFFFE ||
                             c == 0xFFFF;
        if (!special)
            continue;
        if (i > start)
            appendText(s.sliced(start, i - start));
        emitChar(c);
        start = i + 1;
    }
    if (start < s.size())
        appendText(s.sliced(start));
}

// One character of text into the current destination; 0 only settles a waiting high surrogate.
void Parser::emitChar(char16_t c)
{
    if (m_highSurrogate) {
        m_highSurrogate = 0;
        emitChar(0xFFFD);
    }
    if (c == 0)
        return;
    if (c == 0x2029) {
        paragraphEnd();
        return;
    }
    if ((c < 0x20 && c != u'\t') || c == 0xFFFE || c == 0xFFFF)
        return;
    if ((c >= 0xFDD0 && c <= 0xFDEF) || c == 0xFFFC)
        c = 0xFFFD;
    if (c == QChar::LineSeparator) {
        softBreak();
        return;
    }
    appendText(QStringView(&c, 1));
}

// Text that needs no more mapping, into the current destination.
void Parser::appendText(QStringView s)
{
    switch (m_state.dest) {
    case Dest::Text:
        if (m_state.chr.hidden)
            return;
        beginContent();
        if (!(m_state.chr == m_runProps)) {
            flushRun();
            m_runProps = m_state.chr;
        }
        m_run.append(s);
        m_paragraphHasText = true;
        return;
    case Dest::FontTable:
        fontTableText(s);
        return;
    case Dest::ColorTable:
        colorTableText(s);
        return;
    case Dest::Skip:
        return;
    }
}

// Before any content: open the paragraph that a \par announced, and put in the tabs of the
// cells that ended before.
void Parser::beginContent()
{
    if (m_pendingBreak) {
        flushRun();
        newBlock();
        m_pendingBreak = false;
    }
    if (m_pendingTabs > 0) {
        const int n = std::exchange(m_pendingTabs, 0);
        if (!(m_state.chr == m_runProps)) {
            flushRun();
            m_runProps = m_state.chr;
        }
        m_run.append(QString(n, u'\t'));
    }
}

void Parser::flushRun()
{
    if (m_run.isEmpty())
        return;
    if (m_text)
        m_text->append(m_run);
    else
        m_cursor.insertText(m_run, charFormat(m_runProps));
    m_run.clear();
}

void Parser::paragraphEnd()
{
    flushBytes();
    if (m_highSurrogate)
        emitChar(0);
    if (m_state.dest != Dest::Text)
        return;
    flushRun();
    if (m_pendingBreak)
        newBlock();
    setParagraphFormat();
    m_pendingBreak = true;
    m_paragraphHasText = false;
}

// A block for the next paragraph, made with the paragraph properties in force now: they are
// most often the ones its \par ends it with, which then need not be set again.
void Parser::newBlock()
{
    m_blockMade = m_state.para;
    if (m_text) {
        m_text->append(QChar::ParagraphSeparator);
        return;
    }
    m_cursor.insertBlock(blockFormat(m_state.para), charFormat(m_state.chr));
}

// The current paragraph's format, from the properties in force at its end.
void Parser::setParagraphFormat()
{
    if (m_text || (m_blockMade && *m_blockMade == m_state.para))
        return;
    m_cursor.setBlockFormat(blockFormat(m_state.para));
    m_blockMade = m_state.para;
}

// \line: a line break inside the paragraph.
void Parser::softBreak()
{
    if (m_state.dest != Dest::Text || m_state.chr.hidden)
        return;
    beginContent();
    const char16_t ls = QChar::LineSeparator;
    if (!(m_state.chr == m_runProps)) {
        flushRun();
        m_runProps = m_state.chr;
    }
    m_run.append(QChar(ls));
    m_paragraphHasText = true;
}

void Parser::cellEnd()
{
    if (m_state.dest != Dest::Text)
        return;
    // The tab between cells goes in when the next cell has text, so that the last cell of a row
    // gets none.
    ++m_pendingTabs;
}

void Parser::rowEnd()
{
    if (m_state.dest != Dest::Text)
        return;
    // n cells give n - 1 tabs, also when the last cells are empty.
    if (m_pendingTabs > 1) {
        m_pendingTabs -= 1;
        beginContent();
    }
    m_pendingTabs = 0;
    paragraphEnd();
}

void Parser::finish()
{
    flushBytes();
    if (m_highSurrogate)
        emitChar(0);
    m_state.dest = Dest::Text;
    flushRun();
    if (!m_pendingBreak)
        setParagraphFormat();
}

void Parser::fontTableText(QStringView s)
{
    for (QChar c : s) {
        if (c == u';') {
            fontEntryEnd();
            continue;
        }
        m_fontEntry.name.append(c);
    }
}

void Parser::fontEntryEnd()
{
    FontEntry e = std::exchange(m_fontEntry, FontEntry());
    if (m_fontNumber < 0)
        return;
    e.name = e.name.trimmed();
    e.codepage = e.cpg > 0 ? e.cpg : codepageOfCharset(e.charset);
    e.symbol = e.codepage == kSymbolCodepage;
    e.wingdings = e.symbol && e.name.startsWith(u"Wingdings"_s, Qt::CaseInsensitive);
    if (e.symbol && e.name.compare(u"Symbol"_s, Qt::CaseInsensitive) != 0 && !e.wingdings)
        e.codepage = kAnsiCodepage; // another symbol font: its bytes as they are
    m_fonts.insert(m_fontNumber, e);
    m_fontNumber = -1;
}

void Parser::colorTableText(QStringView s)
{
    for (QChar c : s) {
        if (c != u';')
            continue;
        m_colors.append(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
        m_red = m_green = m_blue = 0;
        m_colorSet = false;
    }
}

void Parser::controlSymbol(unsigned char c)
{
    if (c == '\'') {
        // \'hh
        int value = 0;
        int digits = 0;
        while (digits < 2 && m_p < m_end) {
            const unsigned char h = *m_p;
            int v;
            if (h >= '0' && h <= '9')
                v = h - '0';
            else if (h >= 'a' && h <= 'f')
                v = h - 'a' + 10;
            else if (h >= 'A' && h <= 'F')
                v = h - 'A' + 10;
            else
                break;
            value = value * 16 + v;
            ++digits;
            ++m_p;
        }
        if (m_state.dest == Dest::Skip)
            return;
        if (consumesSkip())
            return;
        if (value < 0x80 && !waitsForTrailByte()) {
            flushBytes();
            if (m_state.dest == Dest::ColorTable) {
                if (value == ';')
                    colorTableText(u";");
                return;
            }
            emitString(QString(QChar(char16_t(value))));
            return;
        }
        hexByte(uchar(value));
        return;
    }
    if ((c == '\\' || c == '{' || c == '}') && m_state.dest != Dest::Skip && m_skip == 0 &&
        waitsForTrailByte()) {
        m_bytes.append(char(c)); // the trail byte of a double-byte character
        return;
    }
    flushBytes();
    if (c == '*') {
        // An optional destination: skipped, unless the control word after it is one whose text
        // we show (AbiWord writes {\*\fldrslt ...}).
        if (m_state.dest != Dest::Skip) {
            m_destBeforeStar = m_state.dest;
            m_state.dest = Dest::Skip;
            m_starPending = true;
        }
        return;
    }
    if (m_state.dest == Dest::Skip)
        return;
    if (consumesSkip())
        return;
    switch (c) {
    case '\\':
    case '{':
    case '}':
        if (m_state.dest == Dest::ColorTable)
            return;
        emitChar(char16_t(c));
        return;
    case '~':
        emitChar(0x00A0);
        return;
    case '_':
        emitChar(0x2011);
        return;
    case '-':
        emitChar(0x00AD);
        return;
    case '\t':
        emitChar(u'\t');
        return;
    case '\r':
    case '\n':
        paragraphEnd();
        return;
    default:
        return; // \: \| and unknown symbols
    }
}

void Parser::controlWord()
{
    const unsigned char *start = m_p;
    while (m_p < m_end && ((*m_p >= 'a' && *m_p <= 'z') || (*m_p >= 'A' && *m_p <= 'Z')) &&
           m_p - start < 32)
        ++m_p;
    const std::string_view name(reinterpret_cast<const char *>(start), size_t(m_p - start));
    bool hasParam = false;
    bool negative = false;
    long long value = 0;
    if (m_p < m_end && *m_p == '-' && m_p + 1 < m_end && *(m_p + 1) >= '0' && *(m_p + 1) <= '9') {
        negative = true;
        ++m_p;
    }
    int digits = 0;
    while (m_p < m_end && *m_p >= '0' && *m_p <= '9') {
        if (digits < 10)
            value = value * 10 + (*m_p - '0');
        ++digits;
        ++m_p;
        hasParam = true;
    }
    if (m_p < m_end && *m_p == ' ')
        ++m_p;
    if (negative)
        value = -value;
    const int param = int(std::clamp<long long>(value, INT_MIN, INT_MAX));
    handleKeyword(name, hasParam, param);
}

void Parser::handleKeyword(std::string_view name, bool hasParam, int param)
{
    const auto &table = keywords();
    const auto found = table.find(name);
    if (found == table.end()) {
        if (m_state.dest != Dest::Skip)
            flushBytes();
        if (m_state.dest != Dest::Skip)
            consumesSkip();
        return;
    }
    const KwInfo info = found->second;

    if (info.kw == Kw::Bin) {
        // Binary data: skipped whatever the destination.
        flushBytes();
        const long long n = hasParam && param > 0 ? param : 0;
        if (n > m_end - m_p) {
            m_p = m_end;
            m_status = RtfReader::Status::BinPastEnd;
            m_done = true;
            return;
        }
        m_p += n;
        if (m_state.dest != Dest::Skip)
            consumesSkip();
        return;
    }
    if (m_state.dest == Dest::Skip) {
        if (info.kw == Kw::Result && m_state.inObject)
            m_state.dest = Dest::Text;
        else if (info.kw == Kw::Fldrslt && m_afterStar)
            m_state.dest = m_destBeforeStar;
        return;
    }
    if (info.kw == Kw::U) {
        // The character itself is never skipped by an earlier \uN: a new \uN ends that skip.
        m_skip = 0;
        unicodeChar(param);
        m_skip = m_state.uc;
        return;
    }
    flushBytes();
    if (consumesSkip())
        return;

    const int p1 = hasParam ? param : 1; // on/off switches: no parameter means on
    CharProps &chr = m_state.chr;
    ParaProps &para = m_state.para;
    switch (info.kw) {
    case Kw::Rtf:
        break;
    case Kw::Ansi:
        m_ansiCodepage = 1252;
        break;
    case Kw::Mac:
        m_ansiCodepage = 10000;
        break;
    case Kw::Pc:
        m_ansiCodepage = 437;
        break;
    case Kw::Pca:
        m_ansiCodepage = 850;
        break;
    case Kw::AnsiCpg:
        if (param == 1252 || (param > 0 && decoderName(param)))
            m_ansiCodepage = param;
        break;
    case Kw::Deff:
        m_defaultFont = param;
        if (m_stack.size() <= 1)
            chr.font = param;
        break;
    case Kw::FontTbl:
        m_state.dest = Dest::FontTable;
        m_fontNumber = -1;
        m_fontEntry = FontEntry();
        break;
    case Kw::ColorTbl:
        m_state.dest = Dest::ColorTable;
        m_colors.clear();
        m_colorSet = false;
        m_red = m_green = m_blue = 0;
        break;
    case Kw::SkipDest:
        m_state.dest = Dest::Skip;
        break;
    case Kw::Object:
        m_state.dest = Dest::Skip;
        m_state.inObject = true;
        break;
    case Kw::Result:
        break;
    case Kw::F:
        if (m_state.dest == Dest::FontTable) {
            if (!m_fontEntry.name.isEmpty())
                fontEntryEnd();
            m_fontNumber = param;
            m_fontEntry = FontEntry();
        } else {
            chr.font = param;
        }
        break;
    case Kw::FCharset:
        if (m_state.dest == Dest::FontTable)
            m_fontEntry.charset = param;
        break;
    case Kw::Cpg:
        if (m_state.dest == Dest::FontTable)
            m_fontEntry.cpg = param;
        break;
    case Kw::Red:
        m_red = std::clamp(param, 0, 255);
        m_colorSet = true;
        break;
    case Kw::Green:
        m_green = std::clamp(param, 0, 255);
        m_colorSet = true;
        break;
    case Kw::Blue:
        m_blue = std::clamp(param, 0, 255);
        m_colorSet = true;
        break;
    case Kw::Plain:
        chr = CharProps();
        chr.font = m_defaultFont;
        break;
    case Kw::Fs:
        chr.halfPoints = param > 0 ? std::min(param, 3276) : 24;
        break;
    case Kw::B:
        chr.bold = p1 != 0;
        break;
    case Kw::I:
        chr.italic = p1 != 0;
        break;
    case Kw::Ul:
        chr.underline = p1 != 0;
        break;
    case Kw::UlNone:
        chr.underline = false;
        break;
    case Kw::Strike:
        chr.strike = p1 != 0;
        break;
    case Kw::Cf:
        chr.color = std::max(param, 0);
        break;
    case Kw::Highlight:
        chr.background = std::max(param, 0);
        break;
    case Kw::Super:
        chr.vertical = 1;
        break;
    case Kw::Sub:
        chr.vertical = -1;
        break;
    case Kw::NoSuperSub:
        chr.vertical = 0;
        break;
    case Kw::V:
        chr.hidden = p1 != 0;
        break;
    case Kw::Pard:
        para = ParaProps();
        m_tabType = 0;
        break;
    case Kw::Ql:
        para.align = 0;
        break;
    case Kw::Qc:
        para.align = 1;
        break;
    case Kw::Qr:
        para.align = 2;
        break;
    case Kw::Qj:
        para.align = 3;
        break;
    case Kw::Li:
        para.left = std::clamp(param, -31680, 31680);
        break;
    case Kw::Ri:
        para.right = std::clamp(param, -31680, 31680);
        break;
    case Kw::Fi:
        para.first = std::clamp(param, -31680, 31680);
        break;
    case Kw::Sb:
        para.before = std::clamp(param, 0, 31680);
        break;
    case Kw::Sa:
        para.after = std::clamp(param, 0, 31680);
        break;
    case Kw::Tqc:
        m_tabType = 1;
        break;
    case Kw::Tqr:
        m_tabType = 2;
        break;
    case Kw::Tqdec:
        m_tabType = 3;
        break;
    case Kw::Tx:
        if (para.tabs.size() < 64)
            para.tabs.append(Tab{std::clamp(param, 0, 31680), static_cast<signed char>(m_tabType)});
        m_tabType = 0;
        break;
    case Kw::Par:
        paragraphEnd();
        break;
    case Kw::Line:
        softBreak();
        break;
    case Kw::TabChar:
        emitChar(u'\t');
        break;
    case Kw::Cell:
        cellEnd();
        break;
    case Kw::Row:
        rowEnd();
        break;
    case Kw::Page:
    case Kw::Sect:
        if (m_paragraphHasText && !m_pendingBreak)
            paragraphEnd();
        break;
    case Kw::Char:
        emitChar(info.ch);
        break;
    case Kw::Uc:
        m_state.uc = std::clamp(param, 0, 16);
        break;
    case Kw::Chftn:
        // The automatic mark of a footnote, as Word and LibreOffice show it in the text.
        if (m_state.dest == Dest::Text && !chr.hidden)
            emitString(QString::number(++m_footnotes));
        break;
    case Kw::Fldrslt:
    case Kw::U:
    case Kw::Bin:
        break;
    }
}

} // namespace

bool RtfReader::read(QByteArrayView rtf, QTextDocument *document)
{
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    document->clear();
    if (!rtf.startsWith("{\\rtf")) {
        m_status = Status::NotRtf;
        document->setUndoRedoEnabled(undo);
        return false;
    }
    {
        Parser parser(rtf, document, nullptr);
        m_status = parser.run();
    }
    document->setUndoRedoEnabled(undo);
    document->setModified(false);
    return m_status == Status::Ok;
}

bool RtfReader::readText(QByteArrayView rtf, QString *text)
{
    text->clear();
    if (!rtf.startsWith("{\\rtf")) {
        m_status = Status::NotRtf;
        return false;
    }
    Parser parser(rtf, nullptr, text);
    m_status = parser.run();
    return m_status == Status::Ok;
}

QString RtfReader::errorString() const
{
    switch (m_status) {
    case Status::Ok:
        return QString();
    case Status::NotRtf:
        return u"The file is not Rich Text: it does not begin with {\\rtf."_s;
    case Status::Truncated:
        return u"The Rich Text ends before its groups are closed (truncated file)."_s;
    case Status::TooDeep:
        return u"The Rich Text nests groups deeper than %1 levels."_s.arg(maxDepth);
    case Status::BinPastEnd:
        return u"The Rich Text ends inside binary data (\\bin)."_s;
    }
    return QString();
}
