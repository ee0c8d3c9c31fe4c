#include "core/platform/office/docxreader.h"

#include "core/platform/office/listnumbers.h"
#include "core/platform/office/officepackage.h"
#include "core/platform/office/styleformats.h"
#include "core/platform/office/textwriter.h"

#include <QHash>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace office {

namespace {

constexpr QStringView kW = u"http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr QStringView kWStrict = u"http://purl.oclc.org/ooxml/wordprocessingml/main";
constexpr QStringView kMc = u"http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr QStringView kDrawing = u"http://schemas.openxmlformats.org/drawingml/2006/main";

// The elements the reader acts on; every other element is skipped whole.
enum class Tag : unsigned char {
    Other,
    // markup compatibility
    AlternateContent,
    Fallback,
    // blocks
    Body,
    P,
    Tbl,
    Tr,
    Tc,
    Sdt,
    SdtContent,
    CustomXml,
    // paragraph properties
    PPr,
    PStyle,
    NumPr,
    Ilvl,
    NumId,
    Jc,
    Ind,
    Spacing,
    Tabs,
    TabStop, // w:tab inside w:tabs
    // inline
    R,
    Hyperlink,
    FldSimple,
    Ins,
    Del,
    MoveTo,
    MoveFrom,
    SmartTag,
    Dir,
    Bdo,
    Ruby,
    RubyBase,
    // run properties
    RPr,
    RStyle,
    RFonts,
    B,
    I,
    U,
    Strike,
    DStrike,
    Vanish,
    VertAlign,
    Sz,
    Color,
    Highlight,
    Shd,
    // run content
    T,
    Tab,
    PTab,
    Br,
    Cr,
    NoBreakHyphen,
    SoftHyphen,
    Sym,
    FldChar,
    FootnoteReference,
    EndnoteReference,
    // table
    TrPr,
    // styles and numbering
    Style,
    BasedOn,
    DocDefaults,
    RPrDefault,
    PPrDefault,
    AbstractNum,
    Num,
    AbstractNumId,
    Lvl,
    Start,
    NumFmt,
    LvlText,
    Suff,
    IsLgl,
    LvlOverride,
    StartOverride,
    NumStyleLink,
};

const std::unordered_map<std::u16string_view, Tag> &wordTags()
{
    static const std::unordered_map<std::u16string_view, Tag> tags = {
        {u"body", Tag::Body},
        {u"p", Tag::P},
        {u"tbl", Tag::Tbl},
        {u"tr", Tag::Tr},
        {u"tc", Tag::Tc},
        {u"sdt", Tag::Sdt},
        {u"sdtContent", Tag::SdtContent},
        {u"customXml", Tag::CustomXml},
        {u"pPr", Tag::PPr},
        {u"pStyle", Tag::PStyle},
        {u"numPr", Tag::NumPr},
        {u"ilvl", Tag::Ilvl},
        {u"numId", Tag::NumId},
        {u"jc", Tag::Jc},
        {u"ind", Tag::Ind},
        {u"spacing", Tag::Spacing},
        {u"tabs", Tag::Tabs},
        {u"r", Tag::R},
        {u"hyperlink", Tag::Hyperlink},
        {u"fldSimple", Tag::FldSimple},
        {u"ins", Tag::Ins},
        {u"del", Tag::Del},
        {u"moveTo", Tag::MoveTo},
        {u"moveFrom", Tag::MoveFrom},
        {u"smartTag", Tag::SmartTag},
        {u"dir", Tag::Dir},
        {u"bdo", Tag::Bdo},
        {u"ruby", Tag::Ruby},
        {u"rubyBase", Tag::RubyBase},
        {u"rPr", Tag::RPr},
        {u"rStyle", Tag::RStyle},
        {u"rFonts", Tag::RFonts},
        {u"b", Tag::B},
        {u"i", Tag::I},
        {u"u", Tag::U},
        {u"strike", Tag::Strike},
        {u"dstrike", Tag::DStrike},
        {u"vanish", Tag::Vanish},
        {u"vertAlign", Tag::VertAlign},
        {u"sz", Tag::Sz},
        {u"color", Tag::Color},
        {u"highlight", Tag::Highlight},
        {u"shd", Tag::Shd},
        {u"t", Tag::T},
        {u"tab", Tag::Tab},
        {u"ptab", Tag::PTab},
        {u"br", Tag::Br},
        {u"cr", Tag::Cr},
        {u"noBreakHyphen", Tag::NoBreakHyphen},
        {u"softHyphen", Tag::SoftHyphen},
        {u"sym", Tag::Sym},
        {u"fldChar", Tag::FldChar},
        {u"footnoteReference", Tag::FootnoteReference},
        {u"endnoteReference", Tag::EndnoteReference},
        {u"trPr", Tag::TrPr},
        {u"style", Tag::Style},
        {u"basedOn", Tag::BasedOn},
        {u"docDefaults", Tag::DocDefaults},
        {u"rPrDefault", Tag::RPrDefault},
        {u"pPrDefault", Tag::PPrDefault},
        {u"abstractNum", Tag::AbstractNum},
        {u"num", Tag::Num},
        {u"abstractNumId", Tag::AbstractNumId},
        {u"lvl", Tag::Lvl},
        {u"start", Tag::Start},
        {u"numFmt", Tag::NumFmt},
        {u"lvlText", Tag::LvlText},
        {u"suff", Tag::Suff},
        {u"isLgl", Tag::IsLgl},
        {u"lvlOverride", Tag::LvlOverride},
        {u"startOverride", Tag::StartOverride},
        {u"numStyleLink", Tag::NumStyleLink},
    };
    return tags;
}

bool isWordNamespace(QStringView ns)
{
    return ns == kW || ns == kWStrict;
}

std::u16string_view view(QStringView s)
{
    return {reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size())};
}

Tag tagOf(const QXmlStreamReader &x)
{
    const QStringView ns = x.namespaceUri();
    if (isWordNamespace(ns)) {
        const auto &tags = wordTags();
        const auto it = tags.find(view(x.name()));
        return it == tags.end() ? Tag::Other : it->second;
    }
    if (ns == kMc) {
        if (x.name() == u"AlternateContent")
            return Tag::AlternateContent;
        if (x.name() == u"Fallback")
            return Tag::Fallback;
    }
    return Tag::Other;
}

// An attribute of a Word element by its local name.
QStringView wordAttribute(const QXmlStreamAttributes &attributes, QStringView name)
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.name() == name && isWordNamespace(a.namespaceUri()))
            return a.value();
    }
    return QStringView();
}

qint64 hexColor(QStringView s)
{
    if (s.size() != 6)
        return -1;
    bool ok = false;
    const uint v = s.toUInt(&ok, 16);
    return ok ? qint64(v) : -1;
}

qint64 highlightColor(QStringView name)
{
    static const struct
    {
        const char16_t *name;
        qint64 rgb;
    } colors[] = {{u"black", 0x000000},    {u"blue", 0x0000FF},       {u"cyan", 0x00FFFF},
                  {u"green", 0x00FF00},    {u"magenta", 0xFF00FF},    {u"red", 0xFF0000},
                  {u"yellow", 0xFFFF00},   {u"white", 0xFFFFFF},      {u"darkBlue", 0x000080},
                  {u"darkCyan", 0x008080}, {u"darkGreen", 0x008000},  {u"darkMagenta", 0x800080},
                  {u"darkRed", 0x800000},  {u"darkYellow", 0x808000}, {u"darkGray", 0x808080},
                  {u"lightGray", 0xC0C0C0}};
    for (const auto &c : colors) {
        if (name == QStringView(c.name))
            return c.rgb;
    }
    return -1;
}

NumberFormat numberFormatOf(QStringView s)
{
    if (s == u"none")
        return NumberFormat::None;
    if (s == u"bullet")
        return NumberFormat::Bullet;
    if (s == u"decimalZero")
        return NumberFormat::DecimalZero;
    if (s == u"lowerLetter")
        return NumberFormat::LowerLetter;
    if (s == u"upperLetter")
        return NumberFormat::UpperLetter;
    if (s == u"lowerRoman")
        return NumberFormat::LowerRoman;
    if (s == u"upperRoman")
        return NumberFormat::UpperRoman;
    return NumberFormat::Decimal; // decimal and the many forms of it Word has
}

struct Style
{
    QString basedOn;
    QString numStyleNum; // for numbering styles: unused here
    RunFormat run;
    ParaFormat para;
    bool paragraph = true;
    // The style with those it is based on, applied once and kept.
    bool flattening = false;
    bool flat = false;
    RunFormat flatRun;
    ParaFormat flatPara;
};

struct Level
{
    int start = 1;
    NumberFormat format = NumberFormat::Decimal;
    QString text; // "%1." and the like; for a bullet its character
    QString suffix = u"\t"_s;
    bool legal = false; // isLgl: the numbers of the levels above in decimal
    RunFormat run;
    ParaFormat para; // the indents of the level's paragraphs
    bool defined = false;
};

constexpr int kLevels = 9;
constexpr int kMaxStyleChain = 64;

struct AbstractNum
{
    std::array<Level, kLevels> levels;
    QString numStyleLink; // the numbering style whose list this one is
};

struct Num
{
    int abstractId = -1;
    std::array<std::optional<int>, kLevels> startOverride;
    std::array<std::optional<Level>, kLevels> levelOverride;
    bool used = false;
};

struct Counters
{
    std::array<int, kLevels> value{};
    std::array<bool, kLevels> started{};
};

struct Relationship
{
    QString type;
    QString target; // the part's name in the package, resolved
};

// The folder of a part name ("word/" for "word/document.xml").
QString folderOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// The part a relationship's target names, relative to the folder of its source part; empty
// when it leads out of the package.
QString resolveTarget(const QString &folder, QStringView target)
{
    QString path = QUrl::fromPercentEncoding(target.toUtf8());
    path.replace(u'\\', u'/');
    if (path.startsWith(u'/'))
        path.remove(0, 1);
    else
        path.prepend(folder);
    QStringList out;
    for (const QString &part : path.split(u'/')) {
        if (part.isEmpty() || part == u".")
            continue;
        if (part == u"..") {
            if (out.isEmpty())
                return QString();
            out.removeLast();
            continue;
        }
        out.append(part);
    }
    return out.join(u'/');
}

class WordReader final : public PartReader
{
public:
    explicit WordReader(OfficePackage &package) : PartReader(package) {}

    bool read(TextWriter &out);

private:
    bool findMainPart();
    bool readRelationships(const QString &part, QList<Relationship> *out);
    QString contentTypeOf(const QString &part);
    bool readTheme(const QString &part);
    bool readStyles(const QString &part);
    bool readNumbering(const QString &part);
    bool readBody();

    // Properties
    void runFormat(RunFormat *format, QString *style, bool *deleted = nullptr);
    void paraFormat(ParaFormat *format, QString *style, RunFormat *mark, QString *markStyle,
                    bool *markDeleted);
    QString fontOf(const QXmlStreamAttributes &a) const;
    const Style *flatStyle(const QString &id, int depth = 0);
    void level(Level *level);
    void levelContent();

    // Body
    void blockContent();
    void blockElement(Tag tag);
    void alternate(void (WordReader::*content)());
    void paragraph();
    void beginParagraph();
    void inlineContent();
    void inlineElement(Tag tag);
    void run();
    void runContent(const CharProps &props);
    void table();
    void tableContent();
    void row();
    void rowContent();
    void cell();
    QString label(const ParaFormat &para, CharProps *props, const Level **level);
    bool fieldShows() const { return m_fieldShown == int(m_fields.size()); }
    void fieldChar(QStringView type);

    TextWriter *m_out = nullptr;
    QString m_mainPart;
    QString m_minorFont, m_majorFont;

    QHash<QString, Style> m_styles;
    QString m_defaultParagraphStyle;
    RunFormat m_defaultRun;
    ParaFormat m_defaultPara;
    QHash<int, AbstractNum> m_abstractNums;
    QHash<int, Num> m_nums;
    QHash<int, Counters> m_counters; // by abstract numbering: lists of one definition count on
    Level *m_level = nullptr;        // the numbering level being read

    // The paragraph being read: its properties, and those of its style and its own apart, for
    // a list level's indents to go between the defaults and them.
    ParaFormat m_para;
    ParaFormat m_styleFormat;
    ParaFormat m_directFormat;
    RunFormat m_paraRun; // the defaults with the paragraph style's run properties
    bool m_paragraphBegun = false;
    bool m_markDeleted = false;

    // Fields: for each field begun and not ended, whether its result is being read.
    std::vector<bool> m_fields;
    int m_fieldShown = 0; // how many of m_fields, from the outermost, show their result
    int m_footnotes = 0;
    int m_endnotes = 0;
};

bool WordReader::readRelationships(const QString &part, QList<Relationship> *out)
{
    if (!m_package.contains(part))
        return true;
    if (!openPart(part))
        return false;
    // "_rels/x.xml.rels" describes "x.xml": targets are relative to x's folder.
    QString source = part;
    source.remove(u"_rels/"_s);
    const QString folder = folderOf(source);
    while (!m_xml.atEnd()) {
        nextToken(m_xml);
        if (!m_xml.isStartElement() || m_xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = m_xml.attributes();
        if (a.value(u"TargetMode"_s) == u"External")
            continue;
        const QString target = resolveTarget(folder, a.value(u"Target"_s));
        if (!target.isEmpty())
            out->append({a.value(u"Type"_s).toString(), target});
    }
    return closePart(part);
}

// The media type the package's content types give the part; empty when they give none (or
// cannot be read: the part is then taken for what its relationship says).
QString WordReader::contentTypeOf(const QString &part)
{
    if (!m_package.contains(u"[Content_Types].xml"_s) || !openPart(u"[Content_Types].xml"_s))
        return QString();
    QString byDefault;
    const QString partName = u'/' + part;
    const QString extension = part.section(u'.', -1);
    while (!m_xml.atEnd()) {
        nextToken(m_xml);
        if (!m_xml.isStartElement())
            continue;
        const QXmlStreamAttributes a = m_xml.attributes();
        if (m_xml.name() == u"Override" &&
            a.value(u"PartName"_s).compare(partName, Qt::CaseInsensitive) == 0)
            return a.value(u"ContentType"_s).toString();
        if (m_xml.name() == u"Default" &&
            a.value(u"Extension"_s).compare(extension, Qt::CaseInsensitive) == 0)
            byDefault = a.value(u"ContentType"_s).toString();
    }
    return byDefault;
}

bool WordReader::findMainPart()
{
    QList<Relationship> rels;
    if (!readRelationships(u"_rels/.rels"_s, &rels))
        return false;
    for (const Relationship &r : std::as_const(rels)) {
        if (r.type.endsWith(u"/officeDocument") && m_package.contains(r.target)) {
            m_mainPart = r.target;
            break;
        }
    }
    if (m_mainPart.isEmpty() && m_package.contains(u"word/document.xml"_s))
        m_mainPart = u"word/document.xml"_s;
    const QString type = m_mainPart.isEmpty() ? QString() : contentTypeOf(m_mainPart);
    if (type.contains(u"spreadsheetml") || type.contains(u"ms-excel"))
        return fail(u"The file is a spreadsheet (.xlsx), not a Word document."_s);
    if (type.contains(u"presentationml") || type.contains(u"ms-powerpoint"))
        return fail(u"The file is a presentation (.pptx), not a Word document."_s);
    if (m_mainPart.isEmpty() ||
        (!type.isEmpty() && !type.contains(u"wordprocessingml") && !type.contains(u"ms-word")))
        return fail(u"The file is a zip archive with the parts of an Office document, but no "
                    u"Word document: it has no main document part."_s);
    return true;
}

QString WordReader::fontOf(const QXmlStreamAttributes &a) const
{
    // A theme font, where the document has a theme, comes before the font named beside it.
    const QStringView theme = wordAttribute(a, u"asciiTheme");
    if (theme.startsWith(u"minor") && !m_minorFont.isEmpty())
        return m_minorFont;
    if (theme.startsWith(u"major") && !m_majorFont.isEmpty())
        return m_majorFont;
    QStringView name = wordAttribute(a, u"ascii");
    if (name.isEmpty())
        name = wordAttribute(a, u"hAnsi");
    return name.toString();
}

bool WordReader::readTheme(const QString &part)
{
    if (!openPart(part))
        return false;
    QString *font = nullptr;
    while (!m_xml.atEnd()) {
        nextToken(m_xml);
        if (!m_xml.isStartElement() || m_xml.namespaceUri() != kDrawing)
            continue;
        if (m_xml.name() == u"majorFont")
            font = &m_majorFont;
        else if (m_xml.name() == u"minorFont")
            font = &m_minorFont;
        else if (m_xml.name() == u"latin" && font && font->isEmpty())
            *font = m_xml.attributes().value(u"typeface"_s).toString();
    }
    return closePart(part);
}

// Reads the children of an rPr element into format. style gets a character style's name;
// deleted, when given, whether the element marks a deletion (a paragraph's end).
void WordReader::runFormat(RunFormat *format, QString *style, bool *deleted)
{
    while (nextChild(m_xml)) {
        const Tag tag = tagOf(m_xml);
        const QXmlStreamAttributes a = m_xml.attributes();
        const QStringView val = wordAttribute(a, u"val");
        CharProps &p = format->props;
        switch (tag) {
        case Tag::RStyle:
            if (style)
                *style = val.toString();
            break;
        case Tag::RFonts: {
            const QString family = fontOf(a);
            if (!family.isEmpty()) {
                p.family = family;
                format->set |= RunFormat::Family;
            }
            break;
        }
        case Tag::B:
            p.bold = isOn(val);
            format->set |= RunFormat::Bold;
            break;
        case Tag::I:
            p.italic = isOn(val);
            format->set |= RunFormat::Italic;
            break;
        case Tag::U:
            p.underline = isOn(val);
            format->set |= RunFormat::Underline;
            break;
        case Tag::Strike:
        case Tag::DStrike:
            p.strike = isOn(val);
            format->set |= RunFormat::Strike;
            break;
        case Tag::Vanish:
            p.hidden = isOn(val);
            format->set |= RunFormat::Hidden;
            break;
        case Tag::VertAlign:
            p.vertical = val == u"superscript" ? 1 : val == u"subscript" ? -1 : 0;
            format->set |= RunFormat::Vertical;
            break;
        case Tag::Sz:
            if (const auto n = intOf(val); n && *n > 0) {
                p.halfPoints = std::min(*n, 3276);
                format->set |= RunFormat::Size;
            }
            break;
        case Tag::Color:
            p.color = hexColor(val);
            format->set |= RunFormat::Color;
            break;
        case Tag::Highlight:
            format->highlight = highlightColor(val);
            format->set |= RunFormat::Highlight;
            break;
        case Tag::Shd:
            format->shading = hexColor(wordAttribute(a, u"fill"));
            format->set |= RunFormat::Shading;
            break;
        case Tag::Del:
            if (deleted)
                *deleted = true;
            break;
        default:
            break;
        }
        skipElement(m_xml);
    }
}

// Reads the children of a pPr element.
void WordReader::paraFormat(ParaFormat *format, QString *style, RunFormat *mark, QString *markStyle,
                            bool *markDeleted)
{
    ParaProps &p = format->props;
    while (nextChild(m_xml)) {
        const Tag tag = tagOf(m_xml);
        switch (tag) {
        case Tag::PStyle:
            if (style)
                *style = wordAttribute(m_xml.attributes(), u"val").toString();
            break;
        case Tag::NumPr:
            while (nextChild(m_xml)) {
                const Tag t = tagOf(m_xml);
                const auto n = intOf(wordAttribute(m_xml.attributes(), u"val"));
                if (t == Tag::NumId && n) {
                    format->numId = *n;
                    format->set |= ParaFormat::NumId;
                } else if (t == Tag::Ilvl && n) {
                    format->level = std::clamp(*n, 0, kLevels - 1);
                    format->set |= ParaFormat::Level;
                }
                skipElement(m_xml);
            }
            continue;
        case Tag::Jc: {
            const QStringView v = wordAttribute(m_xml.attributes(), u"val");
            p.align = (v == u"center")                 ? 1
                      : (v == u"right" || v == u"end") ? 2
                      : (v == u"both" || v == u"distribute" || v.endsWith(u"Kashida") ||
                         v == u"thaiDistribute")
                          ? 3
                          : 0;
            format->set |= ParaFormat::Align;
            break;
        }
        case Tag::Ind: {
            const QXmlStreamAttributes a = m_xml.attributes();
            const auto setTwips = [&](std::initializer_list<QStringView> names, int *field,
                                      quint16 bit, int sign) {
                for (QStringView n : names) {
                    if (const auto v = twipsOf(wordAttribute(a, n))) {
                        *field = sign * *v;
                        format->set |= bit;
                        return;
                    }
                }
            };
            setTwips({u"left", u"start"}, &p.left, ParaFormat::Left, 1);
            setTwips({u"right", u"end"}, &p.right, ParaFormat::Right, 1);
            setTwips({u"firstLine"}, &p.first, ParaFormat::First, 1);
            setTwips({u"hanging"}, &p.first, ParaFormat::First, -1);
            break;
        }
        case Tag::Spacing: {
            const QXmlStreamAttributes a = m_xml.attributes();
            if (const auto v = twipsOf(wordAttribute(a, u"before"))) {
                p.before = *v;
                format->set |= ParaFormat::Before;
            }
            if (const auto v = twipsOf(wordAttribute(a, u"after"))) {
                p.after = *v;
                format->set |= ParaFormat::After;
            }
            break;
        }
        case Tag::Tabs:
            while (nextChild(m_xml)) {
                if (tagOf(m_xml) == Tag::Tab) {
                    const QXmlStreamAttributes a = m_xml.attributes();
                    const QStringView v = wordAttribute(a, u"val");
                    if (const auto pos = twipsOf(wordAttribute(a, u"pos"))) {
                        const signed char type = (v == u"center")                 ? 1
                                                 : (v == u"right" || v == u"end") ? 2
                                                 : (v == u"decimal")              ? 3
                                                                                  : 0;
                        if (v == u"clear")
                            format->clearedTabs.append({*pos, 0});
                        else if (v != u"bar" && v != u"num" && p.tabs.size() < 64)
                            p.tabs.append({*pos, type});
                        format->set |= ParaFormat::Tabs;
                    }
                }
                skipElement(m_xml);
            }
            continue;
        case Tag::RPr:
            if (mark) {
                runFormat(mark, markStyle, markDeleted);
                continue;
            }
            break;
        default:
            break;
        }
        skipElement(m_xml);
    }
}

void WordReader::level(Level *level)
{
    level->defined = true;
    m_level = level;
    levelContent();
}

// The children of a w:lvl (or of the fallback of a choice in one), into m_level.
void WordReader::levelContent()
{
    const Nesting nesting(*this);
    Level *level = m_level;
    while (nextChild(m_xml)) {
        const Tag tag = tagOf(m_xml);
        if (tag == Tag::AlternateContent) {
            // Word 2010 writes newer number formats as a choice with a fallback: the fallback.
            alternate(&WordReader::levelContent);
            continue;
        }
        const QStringView val = wordAttribute(m_xml.attributes(), u"val");
        switch (tag) {
        case Tag::Start:
            if (const auto n = intOf(val))
                level->start = *n;
            break;
        case Tag::NumFmt:
            level->format = numberFormatOf(val);
            break;
        case Tag::LvlText:
            level->text = val.left(64).toString();
            break;
        case Tag::Suff:
            level->suffix = val == u"space" ? u" "_s : val == u"nothing" ? QString() : u"\t"_s;
            break;
        case Tag::IsLgl:
            level->legal = isOn(val);
            break;
        case Tag::RPr:
            runFormat(&level->run, nullptr);
            continue;
        case Tag::PPr: {
            bool deleted = false;
            paraFormat(&level->para, nullptr, nullptr, nullptr, &deleted);
            continue;
        }
        default:
            break;
        }
        skipElement(m_xml);
    }
}

bool WordReader::readStyles(const QString &part)
{
    if (!openPart(part))
        return false;
    Style *style = nullptr;
    QString dummy;
    bool markDeleted = false;
    while (!m_xml.atEnd()) {
        nextToken(m_xml);
        if (m_xml.isEndElement() && tagOf(m_xml) == Tag::Style)
            style = nullptr;
        if (!m_xml.isStartElement())
            continue;
        switch (tagOf(m_xml)) {
        case Tag::Style: {
            const QXmlStreamAttributes a = m_xml.attributes();
            const QString id = wordAttribute(a, u"styleId").toString();
            const QStringView type = wordAttribute(a, u"type");
            style = &m_styles[id];
            *style = Style();
            style->paragraph = type != u"character";
            if (type == u"paragraph" && isOn(wordAttribute(a, u"default"), false))
                m_defaultParagraphStyle = id;
            if (type == u"table") {
                skipElement(m_xml); // table styles format cells, which the text leaves as is
                style = nullptr;
            }
            break;
        }
        case Tag::BasedOn:
            if (style)
                style->basedOn = wordAttribute(m_xml.attributes(), u"val").toString();
            break;
        case Tag::RPr:
            runFormat(style ? &style->run : &m_defaultRun, nullptr);
            break;
        case Tag::PPr:
            if (style)
                paraFormat(&style->para, nullptr, nullptr, nullptr, &markDeleted);
            else
                paraFormat(&m_defaultPara, &dummy, nullptr, nullptr, &markDeleted);
            break;
        case Tag::Other:
            // w:name, w:latentStyles and the like; the root is read on
            if (m_xml.name() != u"styles")
                skipElement(m_xml);
            break;
        default:
            break;
        }
    }
    return closePart(part);
}

const Style *WordReader::flatStyle(const QString &id, int depth)
{
    const auto it = m_styles.find(id);
    if (it == m_styles.end())
        return nullptr;
    Style &s = *it;
    if (s.flat)
        return &s;
    if (s.flattening)
        return nullptr; // a style based on itself, through others
    s.flattening = true;
    RunFormat run;
    ParaFormat para;
    // A chain of styles far longer than any document has is cut (each link costs a call).
    if (!s.basedOn.isEmpty() && s.basedOn != id && depth < kMaxStyleChain) {
        if (const Style *base = flatStyle(s.basedOn, depth + 1)) {
            run = base->flatRun;
            para = base->flatPara;
        }
    }
    // The lookup above may have grown the table: find the style again.
    Style &again = m_styles[id];
    run.apply(again.run);
    para.apply(again.para);
    again.flatRun = run;
    again.flatPara = para;
    again.flattening = false;
    again.flat = true;
    return &again;
}

bool WordReader::readNumbering(const QString &part)
{
    if (!openPart(part))
        return false;
    while (!m_xml.atEnd()) {
        nextToken(m_xml);
        if (!m_xml.isStartElement())
            continue;
        const Tag tag = tagOf(m_xml);
        if (tag == Tag::AbstractNum) {
            const auto id = intOf(wordAttribute(m_xml.attributes(), u"abstractNumId"));
            AbstractNum abstract;
            while (nextChild(m_xml)) {
                const Tag t = tagOf(m_xml);
                const QXmlStreamAttributes a = m_xml.attributes();
                if (t == Tag::Lvl) {
                    const auto l = intOf(wordAttribute(a, u"ilvl"));
                    if (l && *l >= 0 && *l < kLevels) {
                        level(&abstract.levels[size_t(*l)]);
                        continue;
                    }
                } else if (t == Tag::NumStyleLink) {
                    abstract.numStyleLink = wordAttribute(a, u"val").toString();
                }
                skipElement(m_xml);
            }
            if (id)
                m_abstractNums.insert(*id, abstract);
        } else if (tag == Tag::Num) {
            const auto id = intOf(wordAttribute(m_xml.attributes(), u"numId"));
            Num num;
            while (nextChild(m_xml)) {
                const Tag t = tagOf(m_xml);
                const QXmlStreamAttributes a = m_xml.attributes();
                if (t == Tag::AbstractNumId) {
                    num.abstractId = intOf(wordAttribute(a, u"val")).value_or(-1);
                } else if (t == Tag::LvlOverride) {
                    const auto l = intOf(wordAttribute(a, u"ilvl"));
                    const size_t li = size_t(std::clamp(l.value_or(0), 0, kLevels - 1));
                    while (nextChild(m_xml)) {
                        const Tag o = tagOf(m_xml);
                        if (o == Tag::StartOverride) {
                            num.startOverride[li] =
                                intOf(wordAttribute(m_xml.attributes(), u"val"));
                        } else if (o == Tag::Lvl) {
                            Level lvl;
                            level(&lvl);
                            num.levelOverride[li] = lvl;
                            continue;
                        }
                        skipElement(m_xml);
                    }
                    continue;
                }
                skipElement(m_xml);
            }
            if (id)
                m_nums.insert(*id, num);
        }
    }
    return closePart(part);
}

bool WordReader::read(TextWriter &out)
{
    m_out = &out;
    m_limited = &out;
    if (!findMainPart())
        return false;
    QList<Relationship> rels;
    const QString mainFolder = folderOf(m_mainPart);
    const QString relsPart =
        mainFolder + u"_rels/"_s + m_mainPart.mid(mainFolder.size()) + u".rels"_s;
    if (!readRelationships(relsPart, &rels))
        return false;
    const auto partOf = [&](QStringView type) {
        for (const Relationship &r : std::as_const(rels)) {
            if (r.type.endsWith(type) && m_package.contains(r.target))
                return r.target;
        }
        return QString();
    };
    // The parts a document may lack: without them, it has Word's defaults.
    if (const QString theme = partOf(u"/theme"); !theme.isEmpty() && !readTheme(theme))
        return false;
    if (const QString styles = partOf(u"/styles"); !styles.isEmpty() && !readStyles(styles))
        return false;
    if (const QString numbering = partOf(u"/numbering");
        !numbering.isEmpty() && !readNumbering(numbering))
        return false;
    return readBody();
}

bool WordReader::readBody()
{
    if (!openPart(m_mainPart))
        return false;
    bool sawBody = false;
    while (!m_xml.atEnd()) {
        nextToken(m_xml);
        if (m_xml.isStartElement() && tagOf(m_xml) == Tag::Body) {
            sawBody = true;
            blockContent();
        }
    }
    if (!closePart(m_mainPart))
        return false;
    if (!sawBody)
        return fail(
            u"The Word document's main part %1 holds no body: it is damaged."_s.arg(m_mainPart));
    return true;
}

// The elements of a body, a cell or a content control, to the end of the element at hand.
void WordReader::blockContent()
{
    const Nesting nesting(*this);
    while (nextChild(m_xml))
        blockElement(tagOf(m_xml));
}

void WordReader::blockElement(Tag tag)
{
    switch (tag) {
    case Tag::P:
        paragraph();
        return;
    case Tag::Tbl:
        table();
        return;
    case Tag::Sdt:
    case Tag::CustomXml:
    case Tag::SdtContent:
    case Tag::Ins:
    case Tag::MoveTo:
        // content controls and custom markup around blocks: their content
        blockContent();
        return;
    case Tag::AlternateContent:
        alternate(&WordReader::blockContent);
        return;
    default:
        skipElement(m_xml);
        return;
    }
}

// mc:AlternateContent: the content of its fallback, which every reader understands.
void WordReader::alternate(void (WordReader::*content)())
{
    const Nesting nesting(*this);
    while (nextChild(m_xml)) {
        if (tagOf(m_xml) == Tag::Fallback)
            (this->*content)();
        else
            skipElement(m_xml);
    }
}

QString WordReader::label(const ParaFormat &para, CharProps *props, const Level **found)
{
    if (!(para.set & ParaFormat::NumId) || para.numId <= 0)
        return QString();
    auto numIt = m_nums.find(para.numId);
    if (numIt == m_nums.end())
        return QString();
    Num &num = *numIt;
    int abstractId = num.abstractId;
    // A list defined through a numbering style uses the numbering of that style's list.
    for (int hop = 0; hop < 4; ++hop) {
        const auto a = m_abstractNums.constFind(abstractId);
        if (a == m_abstractNums.constEnd())
            return QString();
        if (a->numStyleLink.isEmpty())
            break;
        const Style *s = flatStyle(a->numStyleLink);
        if (!s || !(s->flatPara.set & ParaFormat::NumId))
            break;
        const auto linked = m_nums.constFind(s->flatPara.numId);
        if (linked == m_nums.constEnd() || linked->abstractId == abstractId)
            break;
        abstractId = linked->abstractId;
    }
    const auto abstractIt = m_abstractNums.constFind(abstractId);
    if (abstractIt == m_abstractNums.constEnd())
        return QString();
    const auto levelOf = [&](int l) -> const Level & {
        const auto &o = num.levelOverride[size_t(l)];
        return o ? *o : abstractIt->levels[size_t(l)];
    };
    const auto startOf = [&](int l) {
        const auto &o = num.startOverride[size_t(l)];
        return o ? *o : levelOf(l).start;
    };
    Counters &c = m_counters[abstractId];
    if (!num.used) {
        // A list that restarts its numbering does so where it is first used.
        num.used = true;
        for (int l = 0; l < kLevels; ++l) {
            if (num.startOverride[size_t(l)] || num.levelOverride[size_t(l)])
                c.started[size_t(l)] = false;
        }
    }
    const int level = para.level;
    const Level &lvl = levelOf(level);
    if (!lvl.defined)
        return QString();
    *found = &lvl;
    const size_t li = size_t(level);
    c.value[li] = c.started[li] ? c.value[li] + 1 : startOf(level);
    c.started[li] = true;
    for (int l = level + 1; l < kLevels; ++l)
        c.started[size_t(l)] = false;

    RunFormat run = m_paraRun;
    run.apply(lvl.run);
    *props = run.resolved();
    props->hidden = false;
    QString text;
    if (lvl.format == NumberFormat::Bullet) {
        text = lvl.text;
        for (QChar &ch : text)
            ch = QChar(symbolFontChar(ch.unicode(), props->family));
    } else {
        const QString &pattern = lvl.text;
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            const QChar ch = pattern[i];
            if (ch == u'%' && i + 1 < pattern.size() && pattern[i + 1] >= u'1' &&
                pattern[i + 1] <= u'9') {
                const int l = pattern[i + 1].unicode() - u'1';
                const int value =
                    l == level || c.started[size_t(l)] ? c.value[size_t(l)] : startOf(l);
                const NumberFormat f =
                    lvl.legal && l != level ? NumberFormat::Decimal : levelOf(l).format;
                text += formatNumber(value, f);
                ++i;
            } else {
                text += ch;
            }
        }
    }
    return text.isEmpty() ? QString() : text + lvl.suffix;
}

void WordReader::paragraph()
{
    const Nesting nesting(*this);
    m_para = m_defaultPara;
    m_paraRun = m_defaultRun;
    m_styleFormat = ParaFormat();
    m_directFormat = ParaFormat();
    m_paragraphBegun = false;
    m_markDeleted = false;
    while (nextChild(m_xml)) {
        const Tag tag = tagOf(m_xml);
        if (tag == Tag::PPr && !m_paragraphBegun) {
            ParaFormat direct;
            QString style;
            RunFormat mark;
            QString markStyle;
            paraFormat(&direct, &style, &mark, &markStyle, &m_markDeleted);
            if (style.isEmpty())
                style = m_defaultParagraphStyle;
            if (const Style *s = flatStyle(style)) {
                m_styleFormat = s->flatPara;
                m_paraRun.apply(s->flatRun);
            }
            m_directFormat = direct;
            m_para.apply(m_styleFormat);
            m_para.apply(direct);
            continue;
        }
        beginParagraph();
        inlineElement(tag);
    }
    beginParagraph();
    m_out->endParagraph(m_markDeleted);
}

void WordReader::beginParagraph()
{
    if (m_paragraphBegun)
        return;
    m_paragraphBegun = true;
    const bool continues = m_out->continuesDeleted();
    CharProps labelProps;
    const Level *level = nullptr;
    const QString text = label(m_para, &labelProps, &level);
    if (level && level->para.set) {
        // A list's paragraphs have its level's indents, unless their style or they set others.
        ParaFormat p = m_defaultPara;
        p.apply(level->para);
        p.apply(m_styleFormat);
        p.apply(m_directFormat);
        m_para.props = p.props;
    }
    CharProps mark = m_paraRun.resolved();
    mark.hidden = false;
    m_out->beginParagraph(m_para.props, mark);
    if (!text.isEmpty() && !continues)
        m_out->text(text, labelProps);
}

// The inline content of a paragraph or of an element within one, to the end of the element
// at hand.
void WordReader::inlineContent()
{
    const Nesting nesting(*this);
    while (nextChild(m_xml))
        inlineElement(tagOf(m_xml));
}

void WordReader::inlineElement(Tag tag)
{
    switch (tag) {
    case Tag::R:
        run();
        return;
    case Tag::Hyperlink:
    case Tag::FldSimple:
    case Tag::Ins:
    case Tag::MoveTo:
    case Tag::SmartTag:
    case Tag::CustomXml:
    case Tag::Dir:
    case Tag::Bdo:
    case Tag::SdtContent:
    case Tag::Sdt:
    case Tag::RubyBase:
        inlineContent();
        return;
    case Tag::Ruby:
        inlineContent(); // its base; the ruby text above it is skipped as unknown
        return;
    case Tag::AlternateContent:
        alternate(&WordReader::inlineContent);
        return;
    case Tag::P:
        // A paragraph inside a paragraph is damage: its text stays in this one.
        inlineContent();
        return;
    default:
        // deletions, moves away, properties, drawings, formulas, bookmarks, comments
        skipElement(m_xml);
        return;
    }
}

void WordReader::fieldChar(QStringView type)
{
    if (type == u"begin") {
        m_fields.push_back(false);
    } else if (type == u"separate") {
        if (!m_fields.empty() && !m_fields.back()) {
            m_fields.back() = true;
            if (m_fieldShown == int(m_fields.size()) - 1)
                ++m_fieldShown;
        }
    } else if (type == u"end") {
        if (!m_fields.empty()) {
            if (m_fieldShown == int(m_fields.size()))
                --m_fieldShown;
            m_fields.pop_back();
        }
    }
}

void WordReader::run()
{
    RunFormat format = m_paraRun;
    bool propsRead = false;
    CharProps props;
    while (nextChild(m_xml)) {
        const Tag tag = tagOf(m_xml);
        if (tag == Tag::RPr && !propsRead) {
            RunFormat direct;
            QString style;
            runFormat(&direct, &style);
            if (!style.isEmpty()) {
                if (const Style *s = flatStyle(style))
                    format.apply(s->flatRun);
            }
            format.apply(direct);
            continue;
        }
        if (!propsRead) {
            props = format.resolved();
            propsRead = true;
        }
        if (tag == Tag::AlternateContent) {
            // Its fallback's run content, with this run's properties.
            while (nextChild(m_xml)) {
                if (tagOf(m_xml) != Tag::Fallback) {
                    skipElement(m_xml);
                    continue;
                }
                while (nextChild(m_xml))
                    runContent(props);
            }
            continue;
        }
        runContent(props);
    }
}

// One element of a run's content; the reader is at its start and leaves it at its end.
void WordReader::runContent(const CharProps &props)
{
    const Tag tag = tagOf(m_xml);
    if (tag == Tag::FldChar) {
        fieldChar(wordAttribute(m_xml.attributes(), u"fldCharType"));
        skipElement(m_xml);
        return;
    }
    if (!fieldShows()) {
        skipElement(m_xml);
        return;
    }
    switch (tag) {
    case Tag::T:
        // The text as it comes, without making a string of it.
        while (!m_xml.atEnd()) {
            nextToken(m_xml);
            if (m_xml.isEndElement())
                return;
            if (m_xml.isCharacters())
                m_out->text(m_xml.text(), props);
            else if (m_xml.isStartElement())
                skipElement(m_xml);
        }
        return;
    case Tag::Tab:
    case Tag::PTab:
        m_out->tab(props);
        break;
    case Tag::Br: {
        const QStringView type = wordAttribute(m_xml.attributes(), u"type");
        if (type == u"page" || type == u"column")
            m_out->pageBreak();
        else
            m_out->lineBreak(props);
        break;
    }
    case Tag::Cr:
        m_out->lineBreak(props);
        break;
    case Tag::NoBreakHyphen:
        m_out->text(u"\u2011", props);
        break;
    case Tag::SoftHyphen:
        m_out->text(u"\u00AD", props);
        break;
    case Tag::Sym: {
        const QXmlStreamAttributes a = m_xml.attributes();
        bool ok = false;
        uint code = wordAttribute(a, u"char").toUInt(&ok, 16);
        if (ok && code > 0 && code < 0x10000) {
            if (code < 0x100)
                code += 0xF000;
            const char16_t c = symbolFontChar(char16_t(code), wordAttribute(a, u"font"));
            m_out->text(QStringView(&c, 1), props);
        }
        break;
    }
    case Tag::FootnoteReference:
    case Tag::EndnoteReference: {
        // The note's mark as Word numbers it, unless the text after it is its own mark.
        if (isOn(wordAttribute(m_xml.attributes(), u"customMarkFollows"), false))
            break;
        const QString mark = tag == Tag::FootnoteReference
                                 ? QString::number(++m_footnotes)
                                 : formatNumber(++m_endnotes, NumberFormat::LowerRoman);
        m_out->text(mark, props);
        break;
    }
    default:
        // field instructions, deleted text, drawings, pictures, objects, comment marks
        break;
    }
    skipElement(m_xml);
}

void WordReader::table()
{
    m_out->beginTable();
    tableContent();
    m_out->endTable();
}

// The rows of a table (or of a content control or custom markup around rows).
void WordReader::tableContent()
{
    const Nesting nesting(*this);
    while (nextChild(m_xml)) {
        switch (tagOf(m_xml)) {
        case Tag::Tr:
            row();
            break;
        case Tag::Sdt:
        case Tag::SdtContent:
        case Tag::CustomXml:
            tableContent();
            break;
        case Tag::AlternateContent:
            alternate(&WordReader::tableContent);
            break;
        default:
            skipElement(m_xml);
            break;
        }
    }
}

void WordReader::row()
{
    // A row deleted as a tracked change is left out whole; its properties come first.
    bool begun = false;
    while (nextChild(m_xml)) {
        const Tag tag = tagOf(m_xml);
        if (tag == Tag::TrPr && !begun) {
            bool deleted = false;
            while (nextChild(m_xml)) {
                deleted = deleted || tagOf(m_xml) == Tag::Del;
                skipElement(m_xml);
            }
            if (deleted) {
                skipElement(m_xml);
                return;
            }
            continue;
        }
        if (!begun) {
            begun = true;
            m_out->beginRow();
        }
        if (tag == Tag::Tc) {
            cell();
        } else if (tag == Tag::Sdt || tag == Tag::SdtContent || tag == Tag::CustomXml) {
            rowContent();
        } else {
            skipElement(m_xml);
        }
    }
    if (begun)
        m_out->endRow();
}

// Cells inside content controls or custom markup of a row.
void WordReader::rowContent()
{
    const Nesting nesting(*this);
    while (nextChild(m_xml)) {
        const Tag tag = tagOf(m_xml);
        if (tag == Tag::Tc)
            cell();
        else if (tag == Tag::Sdt || tag == Tag::SdtContent || tag == Tag::CustomXml)
            rowContent();
        else
            skipElement(m_xml);
    }
}

void WordReader::cell()
{
    m_out->beginCell();
    blockContent();
    m_out->endCell();
}

} // namespace

bool readWordDocument(OfficePackage &package, TextWriter &out, QString *error)
{
    WordReader reader(package);
    if (reader.read(out))
        return true;
    *error = reader.errorString();
    return false;
}

} // namespace office
