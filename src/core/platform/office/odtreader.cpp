/*
 * Reads an OpenDocument text package into a TextWriter: styles.xml first when present, then
 * content.xml, each streamed once with QXmlStreamReader. Font faces, paragraph and text styles,
 * list styles, the outline style and tracked-change data are collected into hashes as they appear.
 * The body then goes through blockContent, paragraph and inlineContent, which flatten styles on
 * demand with flatStyle and number list items and headings from per-list counters. Styles and
 * tracked changes must come before the body elements that use them, since nothing is looked up
 * again later. Each element handler consumes its element to its end, so its caller resumes at the
 * next sibling.
 */
#include "core/platform/office/odtreader.h"

#include "core/platform/office/listnumbers.h"
#include "core/platform/office/officepackage.h"
#include "core/platform/office/styleformats.h"
#include "core/platform/office/textwriter.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <array>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace office {

namespace {

// Elements and attributes are matched by namespace URI and local name, so any prefix a document
// chooses works.
constexpr QStringView kOffice = u"urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr QStringView kStyle = u"urn:oasis:names:tc:opendocument:xmlns:style:1.0";
constexpr QStringView kText = u"urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr QStringView kTable = u"urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr QStringView kFo = u"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
constexpr QStringView kSvg = u"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0";
constexpr QStringView kXml = u"http://www.w3.org/XML/1998/namespace";
constexpr QStringView kLoext =
    u"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0";

// The elements the reader acts on.
enum class Tag : unsigned char {
    Other,   // an element of a namespace whose content is read on (fields, marks, metadata)
    Skipped, // an element skipped whole: drawings, forms, annotations, declarations, ...
    // office
    Body,
    OfficeText,
    FontFaceDecls,
    Styles,
    AutomaticStyles,
    MasterStyles,
    // style
    FontFace,
    StyleStyle,
    DefaultStyle,
    TextProperties,
    ParagraphProperties,
    TableRowProperties,
    TabStops,
    TabStop,
    ListLevelProperties,
    ListLevelLabelAlignment,
    // text
    P,
    H,
    Span,
    S,
    TextTab,
    LineBreak,
    Note,
    NoteCitation,
    List,
    ListItem,
    ListHeader,
    ListStyle,
    OutlineStyle,
    ListLevelStyleNumber,
    ListLevelStyleBullet,
    ListLevelStyleImage,
    OutlineLevelStyle,
    Number,
    HiddenText,
    TrackedChanges,
    ChangedRegion,
    Deletion,
    Change,
    Ruby,
    RubyBase,
    // table
    TableTable,
    TableRow,
    TableCell,
    CoveredTableCell,
    TableRowGroup, // header rows, rows, row groups
};

// One row of kKeys: a namespace and local name, and the Tag that element gets.
struct Key
{
    QStringView ns;
    const char16_t *name;
    Tag tag;
};

// Read only to build the map in tagOf. An element listed here as Skipped is skipped even where its
// namespace is otherwise read on, and the three table row containers share one tag so tableContent
// treats them alike.
const Key kKeys[] = {
    {kOffice, u"body", Tag::Body},
    {kOffice, u"text", Tag::OfficeText},
    {kOffice, u"font-face-decls", Tag::FontFaceDecls},
    {kOffice, u"styles", Tag::Styles},
    {kOffice, u"automatic-styles", Tag::AutomaticStyles},
    {kOffice, u"master-styles", Tag::MasterStyles},
    {kOffice, u"annotation", Tag::Skipped},
    {kOffice, u"annotation-end", Tag::Skipped},
    {kOffice, u"forms", Tag::Skipped},
    {kOffice, u"event-listeners", Tag::Skipped},
    {kStyle, u"font-face", Tag::FontFace},
    {kStyle, u"style", Tag::StyleStyle},
    {kStyle, u"default-style", Tag::DefaultStyle},
    {kStyle, u"text-properties", Tag::TextProperties},
    {kStyle, u"paragraph-properties", Tag::ParagraphProperties},
    {kStyle, u"table-row-properties", Tag::TableRowProperties},
    {kStyle, u"tab-stops", Tag::TabStops},
    {kStyle, u"tab-stop", Tag::TabStop},
    {kStyle, u"list-level-properties", Tag::ListLevelProperties},
    {kStyle, u"list-level-label-alignment", Tag::ListLevelLabelAlignment},
    {kText, u"p", Tag::P},
    {kText, u"h", Tag::H},
    {kText, u"span", Tag::Span},
    {kText, u"s", Tag::S},
    {kText, u"tab", Tag::TextTab},
    {kText, u"line-break", Tag::LineBreak},
    {kText, u"note", Tag::Note},
    {kText, u"note-citation", Tag::NoteCitation},
    {kText, u"note-body", Tag::Skipped},
    {kText, u"list", Tag::List},
    {kText, u"list-item", Tag::ListItem},
    {kText, u"list-header", Tag::ListHeader},
    {kText, u"list-style", Tag::ListStyle},
    {kText, u"outline-style", Tag::OutlineStyle},
    {kText, u"list-level-style-number", Tag::ListLevelStyleNumber},
    {kText, u"list-level-style-bullet", Tag::ListLevelStyleBullet},
    {kText, u"list-level-style-image", Tag::ListLevelStyleImage},
    {kText, u"outline-level-style", Tag::OutlineLevelStyle},
    {kText, u"number", Tag::Number},
    {kText, u"hidden-text", Tag::HiddenText},
    {kText, u"ruby", Tag::Ruby},
    {kText, u"ruby-base", Tag::RubyBase},
    {kText, u"ruby-text", Tag::Skipped},
    {kText, u"tracked-changes", Tag::TrackedChanges},
    {kText, u"changed-region", Tag::ChangedRegion},
    {kText, u"deletion", Tag::Deletion},
    {kText, u"change", Tag::Change},
    {kText, u"change-start", Tag::Skipped},
    {kText, u"change-end", Tag::Skipped},
    {kText, u"soft-page-break", Tag::Skipped},
    {kText, u"hidden-paragraph", Tag::Skipped},
    {kText, u"sequence-decls", Tag::Skipped},
    {kText, u"variable-decls", Tag::Skipped},
    {kText, u"user-field-decls", Tag::Skipped},
    {kText, u"dde-connection-decls", Tag::Skipped},
    {kText, u"alphabetical-index-auto-mark-file", Tag::Skipped},
    {kText, u"table-of-content-source", Tag::Skipped},
    {kText, u"illustration-index-source", Tag::Skipped},
    {kText, u"table-index-source", Tag::Skipped},
    {kText, u"object-index-source", Tag::Skipped},
    {kText, u"user-index-source", Tag::Skipped},
    {kText, u"alphabetical-index-source", Tag::Skipped},
    {kText, u"bibliography-source", Tag::Skipped},
    {kTable, u"table", Tag::TableTable},
    {kTable, u"table-row", Tag::TableRow},
    {kTable, u"table-cell", Tag::TableCell},
    {kTable, u"covered-table-cell", Tag::CoveredTableCell},
    {kTable, u"table-header-rows", Tag::TableRowGroup},
    {kTable, u"table-rows", Tag::TableRowGroup},
    {kTable, u"table-row-group", Tag::TableRowGroup},
};

// Namespaces whose elements are never text: drawings and their parts, forms, charts, formulas,
// presentations, scripts, and the tables' own apparatus (columns, sources).
bool isSkippedNamespace(QStringView ns)
{
    // Searched only when tagOf's map has no entry. kTable is here so the table elements kKeys
    // lacks, such as columns, are skipped rather than read on.
    static const QStringView skipped[] = {
        u"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
        u"urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0",
        u"urn:oasis:names:tc:opendocument:xmlns:form:1.0",
        u"urn:oasis:names:tc:opendocument:xmlns:chart:1.0",
        u"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0",
        u"urn:oasis:names:tc:opendocument:xmlns:script:1.0",
        u"urn:oasis:names:tc:opendocument:xmlns:animation:1.0",
        u"urn:oasis:names:tc:opendocument:xmlns:smil-compatible:1.0",
        u"http://www.w3.org/1998/Math/MathML",
        kSvg,
        kTable,
    };
    for (QStringView s : skipped) {
        if (ns == s)
            return true;
    }
    return false;
}

struct KeyHash
{
    // Combines the local name's hash with the namespace's, since the standard library has no hash
    // for a pair.
    size_t operator()(const std::pair<std::u16string_view, std::u16string_view> &k) const
    {
        return std::hash<std::u16string_view>()(k.second) * 31 +
               std::hash<std::u16string_view>()(k.first);
    }
};

std::u16string_view view(QStringView s)
{
    // A view of the same UTF-16 data, with no copy. The map's keys view the static literals of
    // kKeys, and a lookup's view is used only during find.
    return {reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size())};
}

Tag tagOf(const QXmlStreamReader &x)
{
    using Map =
        std::unordered_map<std::pair<std::u16string_view, std::u16string_view>, Tag, KeyHash>;
    // Built on the first call and kept; static initialization runs it once.
    static const Map tags = [] {
        Map m;
        for (const Key &k : kKeys)
            m.emplace(std::make_pair(view(k.ns), std::u16string_view(k.name)), k.tag);
        return m;
    }();
    const QStringView ns = x.namespaceUri();
    const auto it = tags.find({view(ns), view(x.name())});
    if (it != tags.end())
        return it->second;
    // An element kKeys does not name is Skipped in a never-text namespace, else Other.
    return isSkippedNamespace(ns) ? Tag::Skipped : Tag::Other;
}

QStringView attribute(const QXmlStreamAttributes &attributes, QStringView ns, QStringView name)
{
    // A linear scan over the element's attributes. A missing attribute gives an empty view, which
    // callers treat as absent.
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.name() == name && a.namespaceUri() == ns)
            return a.value();
    }
    return QStringView();
}

qint64 colorOf(QStringView s)
{
    // Accepts only the #rrggbb form: #ff8000 gives 0xff8000, while a named colour or transparent
    // gives -1.
    if (s.size() != 7 || !s.startsWith(u'#'))
        return -1;
    bool ok = false;
    const uint v = s.sliced(1).toUInt(&ok, 16);
    return ok ? qint64(v) : -1;
}

// The first family of a font family list, without its quotes.
QString firstFamily(QStringView s)
{
    // Takes the text before the first comma, trimmed, and drops matching outer quotes: 'Body
    // Font', serif gives Body Font. An empty list gives an empty string.
    QStringView f = s.split(u',').front().trimmed();
    if (f.size() >= 2 && (f.front() == u'\'' || f.front() == u'"') && f.back() == f.front())
        f = f.sliced(1, f.size() - 2);
    return f.toString();
}

NumberFormat numberFormatOf(QStringView s)
{
    if (s.isEmpty())
        return NumberFormat::None;
    if (s == u"a")
        return NumberFormat::LowerLetter;
    if (s == u"A")
        return NumberFormat::UpperLetter;
    if (s == u"i")
        return NumberFormat::LowerRoman;
    if (s == u"I")
        return NumberFormat::UpperRoman;
    if (s.startsWith(u"01"))
        return NumberFormat::DecimalZero;
    return NumberFormat::Decimal;
}

// The levels a list or outline style can define. List depth and outline levels are clamped into
// 0..kLevels-1.
constexpr int kLevels = 10;
// Bounds the parent chain flatStyle follows, and with it the depth of its recursion.
constexpr int kMaxStyleChain = 64;

// One level of a list style as listStyle reads it. A level the style never names keeps defined
// false, and label gives it no label.
struct ListLevel
{
    bool defined = false;
    NumberFormat format = NumberFormat::Decimal;
    bool repeatLetters = false; // style:num-letter-sync
    QString prefix, suffix;
    QString bullet;  // a bullet's character, already the one it shows
    QString pattern; // Writer's own "%1%.%2%." when it gives one
    // How many levels, ending at this one, the label shows; clamped to 1..kLevels.
    int displayLevels = 1;
    // The counter value of the first item. It is not clamped; formatNumber copes with any value.
    int start = 1;
    // What follows a non-empty label: a tab by default, a space, or nothing.
    QString follow = u"\t"_s;
    std::optional<int> left, first; // the indents of the level's paragraphs, in twips
};

using ListStyle = std::array<ListLevel, kLevels>;

// A paragraph or text style. run and para hold only its own properties; flatRun and flatPara hold
// those with its parent chain applied, filled by flatStyle and cached once flat is set. flattening
// is true only while flatStyle is inside this style, which stops a cycle.
struct Style
{
    QString parent;
    QString listStyle;
    RunFormat run;
    ParaFormat para;
    bool flattening = false;
    bool flat = false;
    RunFormat flatRun;
    ParaFormat flatPara;
};

// The per-level counters of one list or of the outline. A level not started has no number yet, and
// label uses the level's start value for it.
struct Counters
{
    std::array<int, kLevels> value{};
    std::array<bool, kLevels> started{};
};

// A list as its items count on: a text:list and the lists that continue it.
struct ListInstance
{
    // The text:style-name of the list that opened the instance; listItem looks the style up again
    // for each item.
    QString style;
    Counters counters;
};

// A reader for one package: read is called once and fills out. PartReader supplies the XML stream
// m_xml and the helpers for parts, errors and nesting.
class OpenDocumentReader final : public PartReader
{
public:
    explicit OpenDocumentReader(OfficePackage &package) : PartReader(package) {}

    bool read(TextWriter &out);

private:
    bool readPart(const QString &part, bool content);
    void fontFaces();
    void styles(bool automatic);
    void style(QHash<QString, Style> *family, bool isDefault);
    void textProperties(RunFormat *format);
    void paragraphProperties(ParaFormat *format);
    void listStyle(ListStyle *levels);
    const Style *flatStyle(const QString &name, bool paragraph, int depth = 0);
    const ListStyle *listStyleNamed(const QString &name) const;

    void blockContent();
    void blockElement(Tag tag);
    void paragraph(bool heading);
    void inlineContent(const RunFormat &run);
    void characters(QStringView text, const CharProps &props);
    void list();
    void listItem(bool header);
    void trackedChanges();
    void table();
    void tableContent();
    void row();
    QString label(const ListStyle *style, Counters &counters, int level);

    TextWriter *m_out = nullptr;
    // Set when content.xml has an office:text, which read needs in order to succeed.
    bool m_sawText = false;

    QHash<QString, QString> m_fontFaces; // style:name to font family
    // Common styles by name and family. Automatic styles are kept apart because flatStyle looks in
    // them first.
    QHash<QString, Style> m_paragraphStyles, m_textStyles;
    QHash<QString, Style> m_autoParagraphStyles, m_autoTextStyles;
    // The default paragraph style's properties, which every paragraph's formatting starts from.
    RunFormat m_defaultRun;
    ParaFormat m_defaultPara;
    QHash<QString, ListStyle> m_listStyles, m_autoListStyles;
    // The levels of text:outline-style, which number headings outside lists; m_outlineCounters is
    // shared by all headings.
    ListStyle m_outline;
    Counters m_outlineCounters;

    // Lists: every list read, the one each xml:id names, and the stack of those the reader is in.
    std::vector<ListInstance> m_lists;
    // Maps a list's xml:id to its index in m_lists, for text:continue-list.
    QHash<QString, int> m_listById;
    struct OpenList
    {
        // An index into m_lists rather than a pointer, since m_lists grows as lists open.
        int instance;
        int level; // 0 for the outermost
    };
    std::vector<OpenList> m_openLists;
    QString m_pendingLabel; // the label of the list item whose first paragraph is to come
    // True from a list item's start until its first paragraph takes the label, or a list, a table
    // or the item's end cancels it.
    bool m_labelPending = false;
    const ListLevel *m_pendingLevel = nullptr; // its level, for the paragraph's indents

    // Tracked changes: the regions that are deletions, the row styles of rows a change
    // inserted or deleted, and whether the row held back holds a deletion.
    QSet<QString> m_deletions;
    // Names of the table-row styles Writer marks as tracked row changes; row holds back rows of
    // these styles.
    QSet<QString> m_trackedRowStyles;
    // Set by a text:change mark of a deletion. row clears it when it starts holding a row and
    // reads it at the row's end.
    bool m_rowDeleted = false;

    bool m_lastSpace = false; // the last character written was a collapsible space
    int m_notes = 0;
};

// styles.xml, when the package has one, is read before content.xml so that common styles, list
// styles and the outline style exist before the body uses them. content.xml is required, and a
// missing or damaged part ends reading with false.
bool OpenDocumentReader::read(TextWriter &out)
{
    m_out = &out;
    m_limited = &out;
    if (m_package.contains(u"styles.xml"_s) && !readPart(u"styles.xml"_s, false))
        return false;
    if (!readPart(u"content.xml"_s, true))
        return false;
    // Parsing succeeds on a spreadsheet or a presentation too, but those have no office:text, so
    // this counts as a failure.
    if (!m_sawText)
        return fail(u"The OpenDocument file holds no text body (office:text): it is not a text "
                    u"document, or it is damaged."_s);
    return true;
}

// Walks the part's tokens and hands each known start element to a reader that consumes it to its
// end. The content flag decides what counts in each part.
bool OpenDocumentReader::readPart(const QString &part, bool content)
{
    if (!openPart(part))
        return false;
    while (!m_xml.atEnd()) {
        nextToken(m_xml);
        if (!m_xml.isStartElement())
            continue;
        switch (tagOf(m_xml)) {
        case Tag::FontFaceDecls:
            fontFaces();
            break;
        case Tag::Styles:
            styles(false);
            break;
        case Tag::AutomaticStyles:
            // The automatic styles of styles.xml format headers and footers.
            if (content)
                styles(true);
            else
                skipElement(m_xml);
            break;
        // In content.xml, office:body is not skipped, so the loop goes on into its children and
        // meets office:text.
        case Tag::Body:
            if (!content)
                skipElement(m_xml);
            break;
        case Tag::OfficeText:
            if (content) {
                m_sawText = true;
                blockContent();
            } else {
                skipElement(m_xml);
            }
            break;
        case Tag::MasterStyles:
        case Tag::Skipped:
            skipElement(m_xml);
            break;
        default:
            // The document's root is read on; office:scripts, office:meta, a spreadsheet's body
            // and the like are skipped.
            if (m_xml.namespaceUri() != kOffice ||
                (m_xml.name() != u"document-content" && m_xml.name() != u"document-styles" &&
                 m_xml.name() != u"document"))
                skipElement(m_xml);
            break;
        }
    }
    return closePart(part);
}

// Maps each style:font-face's style:name to the first family of svg:font-family, or to the name
// itself when none is given; a repeated name replaces the earlier entry. textProperties and
// listStyle resolve style:font-name through this map.
void OpenDocumentReader::fontFaces()
{
    while (nextChild(m_xml)) {
        if (tagOf(m_xml) == Tag::FontFace) {
            const QXmlStreamAttributes a = m_xml.attributes();
            const QString family = firstFamily(attribute(a, kSvg, u"font-family"));
            m_fontFaces.insert(attribute(a, kStyle, u"name").toString(),
                               family.isEmpty() ? attribute(a, kStyle, u"name").toString()
                                                : family);
        }
        // Every child is consumed whole, font faces included, once its attributes have been read.
        skipElement(m_xml);
    }
}

// Sorts the children of office:styles or office:automatic-styles by tag and style:family, and
// automatic picks the hashes they go to. Families other than paragraph, text and table-row, page
// layouts and the like are skipped.
void OpenDocumentReader::styles(bool automatic)
{
    while (nextChild(m_xml)) {
        const Tag tag = tagOf(m_xml);
        const QXmlStreamAttributes a = m_xml.attributes();
        const QStringView family = attribute(a, kStyle, u"family");
        if (tag == Tag::StyleStyle && (family == u"paragraph" || family == u"text")) {
            const bool paragraph = family == u"paragraph";
            style(automatic ? (paragraph ? &m_autoParagraphStyles : &m_autoTextStyles)
                            : (paragraph ? &m_paragraphStyles : &m_textStyles),
                  false);
        } else if (tag == Tag::StyleStyle && family == u"table-row") {
            // Writer marks a row inserted or deleted as a tracked change in its row style.
            const QString name = attribute(a, kStyle, u"name").toString();
            // Only loext:text-changes-only=false on the row properties marks the style; its other
            // children are skipped.
            while (nextChild(m_xml)) {
                if (tagOf(m_xml) == Tag::TableRowProperties &&
                    attribute(m_xml.attributes(), kLoext, u"text-changes-only") == u"false")
                    m_trackedRowStyles.insert(name);
                skipElement(m_xml);
            }
        } else if (tag == Tag::DefaultStyle && family == u"paragraph") {
            // The default paragraph style is merged into m_defaultRun and m_defaultPara rather
            // than stored by name.
            style(nullptr, true);
        } else if (tag == Tag::ListStyle) {
            const QString name = attribute(a, kStyle, u"name").toString();
            ListStyle levels;
            // A repeated name replaces the earlier list style.
            listStyle(&levels);
            (automatic ? m_autoListStyles : m_listStyles).insert(name, levels);
        } else if (tag == Tag::OutlineStyle) {
            // Read into m_outline in place, so a level the outline style leaves out keeps what it
            // had.
            listStyle(&m_outline);
        } else {
            skipElement(m_xml);
        }
    }
}

// Reads one style:style or style:default-style with its properties and keeps the parent's name for
// flatStyle. A repeated name replaces the earlier style in its hash.
void OpenDocumentReader::style(QHash<QString, Style> *family, bool isDefault)
{
    const QXmlStreamAttributes a = m_xml.attributes();
    Style s;
    s.parent = attribute(a, kStyle, u"parent-style-name").toString();
    s.listStyle = attribute(a, kStyle, u"list-style-name").toString();
    const QString name = attribute(a, kStyle, u"name").toString();
    while (nextChild(m_xml)) {
        const Tag tag = tagOf(m_xml);
        if (tag == Tag::TextProperties) {
            textProperties(&s.run);
        } else if (tag == Tag::ParagraphProperties) {
            paragraphProperties(&s.para);
            // paragraphProperties has already read its element to its end. skipElement below is
            // for text properties, whose attributes alone are read, and for every other child.
            continue;
        }
        skipElement(m_xml);
    }
    if (isDefault) {
        m_defaultRun.apply(s.run);
        m_defaultPara.apply(s.para);
    } else if (family) {
        family->insert(name, s);
    }
}

// The attributes of a style:text-properties element.
void OpenDocumentReader::textProperties(RunFormat *format)
{
    // Each attribute it knows sets its value and marks it in format->set, even when the value is
    // none or unreadable, so a style can turn a property off. Unknown attributes are ignored, and
    // the element's children are left to the caller.
    const QXmlStreamAttributes a = m_xml.attributes();
    CharProps &p = format->props;
    for (const QXmlStreamAttribute &attr : a) {
        const QStringView ns = attr.namespaceUri();
        const QStringView name = attr.name();
        const QStringView v = attr.value();
        if (ns == kFo) {
            if (name == u"font-weight") {
                const auto n = intOf(v);
                // Bold means the value bold or a numeric weight of 600 or more: 700 is bold, while
                // 500 and normal are not.
                p.bold = v == u"bold" || (n && *n >= 600);
                format->set |= RunFormat::Bold;
            } else if (name == u"font-style") {
                p.italic = v == u"italic" || v == u"oblique";
                format->set |= RunFormat::Italic;
            } else if (name == u"font-size") {
                // A percentage and an absolute size each clear the other's bit, so the last one
                // read wins.
                if (v.endsWith(u'%')) {
                    if (const auto n = intOf(v.chopped(1)); n && *n > 0) {
                        format->sizePercent = std::min(*n, 1000);
                        format->set |= RunFormat::SizePercent;
                        format->set &= ~RunFormat::Size;
                    }
                } else if (const auto t = twipsOf(v); t && *t > 0) {
                    // twipsOf gives twips, and ten twips make a half point, so 12pt (240 twips)
                    // gives 24. The result is clamped to 1..3276.
                    p.halfPoints = std::clamp(*t / 10, 1, 3276);
                    format->set |= RunFormat::Size;
                    format->set &= ~RunFormat::SizePercent;
                }
            } else if (name == u"color") {
                // colorOf gives -1 for any value other than #rrggbb, and the bit is set anyway.
                p.color = colorOf(v);
                format->set |= RunFormat::Color;
            } else if (name == u"background-color") {
                format->highlight = colorOf(v);
                format->set |= RunFormat::Highlight;
            } else if (name == u"font-family") {
                p.family = firstFamily(v);
                format->set |= RunFormat::Family;
            }
        } else if (ns == kStyle) {
            if (name == u"text-underline-style") {
                p.underline = v != u"none";
                format->set |= RunFormat::Underline;
            } else if (name == u"text-line-through-style") {
                p.strike = v != u"none";
                format->set |= RunFormat::Strike;
            } else if (name == u"text-position") {
                // Only the first token counts: super 58% gives 1, -33% 100% gives -1, and 0% 100%
                // gives 0.
                const QStringView first = v.trimmed().split(u' ').front();
                double percent = 0;
                if (first == u"super")
                    percent = 1;
                else if (first == u"sub")
                    percent = -1;
                else if (first.endsWith(u'%'))
                    percent = first.chopped(1).toDouble();
                p.vertical = percent > 0 ? 1 : percent < 0 ? -1 : 0;
                format->set |= RunFormat::Vertical;
            } else if (name == u"font-name") {
                // A font face's name resolves through m_fontFaces; otherwise it stands as the
                // family.
                p.family = m_fontFaces.value(v.toString(), v.toString());
                format->set |= RunFormat::Family;
            }
        } else if (ns == kText && name == u"display") {
            p.hidden = v == u"none";
            format->set |= RunFormat::Hidden;
        }
    }
}

// A style:paragraph-properties element, to its end.
void OpenDocumentReader::paragraphProperties(ParaFormat *format)
{
    // Reads fo: margins, indent, spacing and alignment from the attributes, then the tab stops
    // among its children. Unlike textProperties, it consumes its element.
    const QXmlStreamAttributes a = m_xml.attributes();
    ParaProps &p = format->props;
    for (const QXmlStreamAttribute &attr : a) {
        if (attr.namespaceUri() != kFo)
            continue;
        const QStringView name = attr.name();
        const QStringView v = attr.value();
        if (name == u"text-align") {
            // 0 stands for start, left and any other value; 1 for center; 2 for end or right; 3
            // for justify.
            p.align = (v == u"center")                 ? 1
                      : (v == u"end" || v == u"right") ? 2
                      : (v == u"justify")              ? 3
                                                       : 0;
            format->set |= ParaFormat::Align;
            continue;
        }
        // A length twipsOf cannot read is ignored, and its property is not marked.
        const auto twips = twipsOf(v);
        if (!twips)
            continue;
        if (name == u"margin-left") {
            p.left = *twips;
            format->set |= ParaFormat::Left;
        } else if (name == u"margin-right") {
            p.right = *twips;
            format->set |= ParaFormat::Right;
        } else if (name == u"text-indent") {
            p.first = *twips;
            format->set |= ParaFormat::First;
        } else if (name == u"margin-top") {
            p.before = *twips;
            format->set |= ParaFormat::Before;
        } else if (name == u"margin-bottom") {
            p.after = *twips;
            format->set |= ParaFormat::After;
        }
    }
    while (nextChild(m_xml)) {
        if (tagOf(m_xml) != Tag::TabStops) {
            skipElement(m_xml);
            continue;
        }
        // An empty style:tab-stops still marks Tabs, with no stops.
        format->set |= ParaFormat::Tabs;
        while (nextChild(m_xml)) {
            // At most 64 stops are kept. Their kinds are 0 left, 1 center, 2 right and 3 char, and
            // a stop without a readable position is dropped.
            if (tagOf(m_xml) == Tag::TabStop && p.tabs.size() < 64) {
                const QXmlStreamAttributes t = m_xml.attributes();
                const QStringView type = attribute(t, kStyle, u"type");
                const signed char kind = type == u"center"  ? 1
                                         : type == u"right" ? 2
                                         : type == u"char"  ? 3
                                                            : 0;
                if (const auto pos = twipsOf(attribute(t, kStyle, u"position")))
                    p.tabs.append({*pos, kind});
            }
            skipElement(m_xml);
        }
    }
}

// The levels of a text:list-style or text:outline-style, to its end.
void OpenDocumentReader::listStyle(ListStyle *levels)
{
    // Fills levels from each level element. A missing text:level, or one outside 1..kLevels, has
    // its element read but stores nothing; a repeated level replaces the earlier one. Prefixes and
    // suffixes are cut to 16 characters, bullets to 4 and patterns to 64.
    while (nextChild(m_xml)) {
        const Tag tag = tagOf(m_xml);
        if (tag != Tag::ListLevelStyleNumber && tag != Tag::ListLevelStyleBullet &&
            tag != Tag::ListLevelStyleImage && tag != Tag::OutlineLevelStyle) {
            skipElement(m_xml);
            continue;
        }
        const QXmlStreamAttributes a = m_xml.attributes();
        const auto n = intOf(attribute(a, kText, u"level"));
        ListLevel level;
        level.defined = true;
        level.prefix = attribute(a, kStyle, u"num-prefix").left(16).toString();
        level.suffix = attribute(a, kStyle, u"num-suffix").left(16).toString();
        level.displayLevels =
            std::clamp(intOf(attribute(a, kText, u"display-levels")).value_or(1), 1, kLevels);
        level.start = intOf(attribute(a, kText, u"start-value")).value_or(1);
        level.repeatLetters = attribute(a, kStyle, u"num-letter-sync") == u"true";
        if (tag == Tag::ListLevelStyleBullet) {
            level.format = NumberFormat::Bullet;
            level.bullet = attribute(a, kText, u"bullet-char").left(4).toString();
        } else if (tag == Tag::ListLevelStyleImage) {
            // An image bullet has no character, so label shows only its prefix and suffix.
            level.format = NumberFormat::None;
        } else {
            // text:outline-level-style comes here too, with its num-format.
            level.format = numberFormatOf(attribute(a, kStyle, u"num-format"));
            level.pattern = attribute(a, kLoext, u"num-list-format").left(64).toString();
        }
        while (nextChild(m_xml)) {
            const Tag t = tagOf(m_xml);
            if (t == Tag::ListLevelProperties) {
                // Its label alignment: what follows the label, and the paragraphs' indents.
                while (nextChild(m_xml)) {
                    if (tagOf(m_xml) == Tag::ListLevelLabelAlignment) {
                        const QXmlStreamAttributes la = m_xml.attributes();
                        const QStringView follow = attribute(la, kText, u"label-followed-by");
                        // listtab, a missing attribute or any other value gives a tab.
                        level.follow = follow == u"space"     ? u" "_s
                                       : follow == u"nothing" ? QString()
                                                              : u"\t"_s;
                        level.left = twipsOf(attribute(la, kFo, u"margin-left"));
                        level.first = twipsOf(attribute(la, kFo, u"text-indent"));
                    }
                    skipElement(m_xml);
                }
                // The inner loop has read the element to its end.
                continue;
            }
            if (t == Tag::TextProperties) {
                // The label's font, for a bullet of a symbol font.
                const QXmlStreamAttributes ta = m_xml.attributes();
                QString family = firstFamily(attribute(ta, kFo, u"font-family"));
                if (const QStringView face = attribute(ta, kStyle, u"font-name"); !face.isEmpty())
                    family = m_fontFaces.value(face.toString(), face.toString());
                // This runs after bullet is set, so the bullet is mapped with the level's own
                // label font; bullets in other fonts come back unchanged.
                for (QChar &c : level.bullet)
                    c = QChar(symbolFontChar(c.unicode(), family));
            }
            skipElement(m_xml);
        }
        if (n && *n >= 1 && *n <= kLevels)
            (*levels)[size_t(*n - 1)] = level;
    }
}

// Looks in automatic list styles first, then common ones. The pointer is into the hash and holds
// only while that hash is not changed.
const ListStyle *OpenDocumentReader::listStyleNamed(const QString &name) const
{
    if (const auto it = m_autoListStyles.constFind(name); it != m_autoListStyles.constEnd())
        return &*it;
    if (const auto it = m_listStyles.constFind(name); it != m_listStyles.constEnd())
        return &*it;
    return nullptr;
}

// A style with those it is based on, applied once and kept; automatic styles are found first.
const Style *OpenDocumentReader::flatStyle(const QString &name, bool paragraph, int depth)
{
    if (name.isEmpty())
        return nullptr;
    QHash<QString, Style> &automatic = paragraph ? m_autoParagraphStyles : m_autoTextStyles;
    QHash<QString, Style> &common = paragraph ? m_paragraphStyles : m_textStyles;
    // The automatic table wins when it has the name, and each parent is looked up the same way, so
    // an automatic style hides a common one of the same name.
    QHash<QString, Style> *table = automatic.contains(name) ? &automatic : &common;
    const auto it = table->find(name);
    if (it == table->end())
        return nullptr;
    if (it->flat)
        return &*it;
    if (it->flattening)
        return nullptr; // a style whose parent is itself, through others
    it->flattening = true;
    const QString parent = it->parent;
    RunFormat run;
    ParaFormat para;
    QString listStyle;
    // A chain of styles far longer than any document has is cut (each link costs a call).
    if (parent != name && depth < kMaxStyleChain) {
        // For example, P1 with parent Standard flattens Standard first, then applies its own run
        // and para over Standard's flat ones.
        if (const Style *base = flatStyle(parent, paragraph, depth + 1)) {
            run = base->flatRun;
            para = base->flatPara;
            listStyle = base->listStyle;
        }
    }
    // Looked up again after the recursive calls rather than through the iterator it, as those
    // calls use the same hash.
    Style &s = (*table)[name];
    run.apply(s.run);
    para.apply(s.para);
    // An empty list style is taken from the parent chain.
    if (s.listStyle.isEmpty())
        s.listStyle = listStyle;
    s.flatRun = run;
    s.flatPara = para;
    s.flattening = false;
    s.flat = true;
    return &s;
}

// The content of office:text, a section, an index body, a list item or a table cell, to the end
// of the element at hand.
void OpenDocumentReader::blockContent()
{
    const Nesting nesting(*this);
    while (nextChild(m_xml))
        blockElement(tagOf(m_xml));
}

// Handles one child of block content by its tag; each case consumes the element.
void OpenDocumentReader::blockElement(Tag tag)
{
    switch (tag) {
    case Tag::P:
        paragraph(false);
        return;
    case Tag::H:
        paragraph(true);
        return;
    case Tag::List:
        list();
        return;
    case Tag::TableTable:
        table();
        return;
    case Tag::TrackedChanges:
        trackedChanges();
        return;
    case Tag::Other:
        if (m_xml.namespaceUri() == kText || m_xml.namespaceUri() == kLoext) {
            // sections, indexes and their bodies, numbered paragraphs: their content
            blockContent();
            return;
        }
        // Unknown elements outside the text namespaces are dropped with their content.
        skipElement(m_xml);
        return;
    // Skipped tags and elements out of place here, such as a span or a table row, are dropped
    // whole.
    default:
        skipElement(m_xml);
        return;
    }
}

// Builds the label of the item at level from the counters, showing each level in its own format,
// and appends the level's follow when the label is not empty. A missing style or an undefined
// level gives no label.
QString OpenDocumentReader::label(const ListStyle *style, Counters &c, int level)
{
    if (!style)
        return QString();
    const auto levelOf = [&](int l) -> const ListLevel & { return (*style)[size_t(l)]; };
    const ListLevel &lvl = levelOf(level);
    if (!lvl.defined)
        return QString();
    const auto numberOf = [&](int l) {
        const ListLevel &at = levelOf(l);
        // A level not started shows its start value: a first item at level 1 with two display
        // levels gives 1.1.
        const int value = c.started[size_t(l)] ? c.value[size_t(l)] : at.start;
        return formatNumber(value, at.format, at.repeatLetters);
    };
    QString text;
    if (lvl.format == NumberFormat::Bullet) {
        // Writer shows a bullet alone, whatever prefix and suffix the level names.
        text = lvl.bullet;
    } else if (lvl.format == NumberFormat::None) {
        text = lvl.prefix + lvl.suffix;
    } else if (!lvl.pattern.isEmpty()) {
        // Writer's own pattern: "%1%.%2%." puts each level's number where it stands.
        const QString &p = lvl.pattern;
        for (qsizetype i = 0; i < p.size(); ++i) {
            // For example, %1%.%2%. at level 1 with counters 3 and 2 gives 3.2. A % without
            // digits, a number outside 1..kLevels or an unclosed number is copied as it stands. A
            // digit run stops once n reaches 100, which then fails the range check, so n cannot
            // overflow.
            if (p[i] == u'%' && i + 1 < p.size() && p[i + 1].isDigit()) {
                qsizetype j = i + 1;
                int n = 0;
                while (j < p.size() && p[j].isDigit() && n < 100)
                    n = n * 10 + (p[j++].unicode() - u'0');
                if (j < p.size() && p[j] == u'%' && n >= 1 && n <= kLevels) {
                    text += numberOf(n - 1);
                    i = j;
                    continue;
                }
            }
            text += p[i];
        }
    } else {
        QStringList numbers;
        // With displayLevels 3 at level 2, levels 0 to 2 are joined: counters 1, 2, 1 and suffix .
        // give 1.2.1. Near the top, the range is clipped at level 0.
        for (int l = std::max(0, level - lvl.displayLevels + 1); l <= level; ++l)
            numbers.append(numberOf(l));
        text = lvl.prefix + numbers.join(u'.') + lvl.suffix;
    }
    return text.isEmpty() ? QString() : text + lvl.follow;
}

// Opens a text:list. An outermost list picks or creates its ListInstance; a nested list shares its
// parent's instance one level down, so items of nested lists count in the same Counters.
void OpenDocumentReader::list()
{
    const Nesting nesting(*this);
    const QXmlStreamAttributes a = m_xml.attributes();
    int instance;
    int level;
    if (m_openLists.empty()) {
        // A list continues the one its text:continue-list names, or with
        // text:continue-numbering the last one of its style; else it counts from the start.
        const QString styleName = attribute(a, kText, u"style-name").toString();
        const QString continues = attribute(a, kText, u"continue-list").toString();
        instance = -1;
        // An id not seen yet leaves instance at -1 and falls through to continue-numbering.
        if (!continues.isEmpty())
            instance = m_listById.value(continues, -1);
        if (instance < 0 && attribute(a, kText, u"continue-numbering") == u"true") {
            // The most recent list with the same style name is the one continued.
            for (int i = int(m_lists.size()) - 1; i >= 0; --i) {
                if (m_lists[size_t(i)].style == styleName) {
                    instance = i;
                    break;
                }
            }
        }
        if (instance < 0) {
            instance = int(m_lists.size());
            m_lists.push_back({styleName, Counters()});
        }
        level = 0;
    } else {
        instance = m_openLists.back().instance;
        // Nested lists ignore their own style and continue attributes, and depth past the last
        // level stays at that level.
        level = std::min(m_openLists.back().level + 1, kLevels - 1);
    }
    // Any list with an xml:id, nested ones included, names its instance for a later continue-list.
    if (const QStringView id = attribute(a, kXml, u"id"); !id.isEmpty())
        m_listById.insert(id.toString(), instance);
    m_openLists.push_back({instance, level});
    m_labelPending = false; // a list item whose first child is a list shows no label
    while (nextChild(m_xml)) {
        const Tag tag = tagOf(m_xml);
        if (tag == Tag::ListItem || tag == Tag::ListHeader)
            listItem(tag == Tag::ListHeader);
        else
            skipElement(m_xml);
    }
    m_openLists.pop_back();
}

// Counts the item at its list level, computes its label now and leaves it pending for the first
// paragraph. A list header counts nothing and shows no label.
void OpenDocumentReader::listItem(bool header)
{
    const Nesting nesting(*this);
    const OpenList open = m_openLists.back();
    ListInstance &list = m_lists[size_t(open.instance)];
    const ListStyle *style = listStyleNamed(list.style);
    if (!header) {
        Counters &c = list.counters;
        const size_t l = size_t(open.level);
        const auto startValue = intOf(attribute(m_xml.attributes(), kText, u"start-value"));
        const int start = style ? (*style)[l].start : 1;
        // text:start-value wins; otherwise the item takes the number after the last one, or the
        // level's start (1 without a style). For example: items 1 and 2, then a nested item 1,
        // then outer item 3.
        c.value[l] = startValue ? *startValue : c.started[l] ? c.value[l] + 1 : start;
        c.started[l] = true;
        // Deeper levels restart, so the next nested list under this item counts from its start
        // again.
        for (size_t deeper = l + 1; deeper < size_t(kLevels); ++deeper)
            c.started[deeper] = false;
        m_pendingLabel = label(style, c, open.level);
        // Points into the list style's hash; paragraph uses it for the level's indents.
        m_pendingLevel = style ? &(*style)[l] : nullptr;
        m_labelPending = true;
    } else {
        m_labelPending = false;
    }
    while (nextChild(m_xml)) {
        const Tag tag = tagOf(m_xml);
        blockElement(tag);
        // Only the item's first paragraph has the label; a list or a table first takes it away.
        if (tag == Tag::P || tag == Tag::H || tag == Tag::List || tag == Tag::TableTable)
            m_labelPending = false;
    }
    // Any label still pending, as for an empty item, is dropped so that it cannot reach a
    // paragraph after the list.
    m_labelPending = false;
}

// Writes one text:p or text:h: the defaults, then the flattened paragraph style, then a label from
// the list item or the outline style, then the inline content.
void OpenDocumentReader::paragraph(bool heading)
{
    const QXmlStreamAttributes a = m_xml.attributes();
    RunFormat run = m_defaultRun;
    ParaFormat para = m_defaultPara;
    if (const Style *s = flatStyle(attribute(a, kText, u"style-name").toString(), true)) {
        run.apply(s->flatRun);
        para.apply(s->flatPara);
    }
    QString labelText;
    if (m_labelPending) {
        labelText = m_pendingLabel;
        // The label is consumed once; only the item's first paragraph gets it.
        m_labelPending = false;
        // The list's indents, where the paragraph's style sets none.
        if (m_pendingLevel && m_pendingLevel->left && !(para.set & ParaFormat::Left))
            para.props.left = *m_pendingLevel->left;
        // As with the left indent, an indent the default paragraph style sets also keeps the
        // list's, since para starts from m_defaultPara.
        if (m_pendingLevel && m_pendingLevel->first && !(para.set & ParaFormat::First))
            para.props.first = *m_pendingLevel->first;
    } else if (heading && m_openLists.empty() &&
               attribute(a, kText, u"is-list-header") != u"true") {
        // Headings are numbered by the outline style, at their outline level.
        const int level =
            std::clamp(intOf(attribute(a, kText, u"outline-level")).value_or(1), 1, kLevels) - 1;
        // A level the outline style leaves undefined or without a number gives its headings no
        // label and no count.
        if (m_outline[size_t(level)].defined &&
            m_outline[size_t(level)].format != NumberFormat::None) {
            Counters &c = m_outlineCounters;
            const size_t l = size_t(level);
            const auto start = intOf(attribute(a, kText, u"start-value"));
            // restart-numbering together with a start-value sets the counter. Otherwise the
            // heading counts on from the last heading of its level, or starts at the level's
            // start.
            if (start && attribute(a, kText, u"restart-numbering") == u"true")
                c.value[l] = *start;
            else
                c.value[l] = c.started[l] ? c.value[l] + 1 : m_outline[l].start;
            c.started[l] = true;
            // A heading restarts the counts of deeper levels, so a level-2 heading after a new
            // level-1 heading counts from its start again.
            for (size_t deeper = l + 1; deeper < size_t(kLevels); ++deeper)
                c.started[deeper] = false;
            labelText = label(&m_outline, c, level);
        }
    }
    const CharProps props = run.resolved();
    // The paragraph mark and the label are written with hidden cleared, even under a hidden style.
    CharProps mark = props;
    mark.hidden = false;
    m_out->beginParagraph(para.props, mark);
    if (!labelText.isEmpty()) {
        m_out->text(labelText, mark);
    }
    m_lastSpace = true; // white space at a paragraph's start is not shown
    inlineContent(run);
    m_out->endParagraph();
}

// White space in a paragraph's text collapses to one space, and none at its start.
void OpenDocumentReader::characters(QStringView text, const CharProps &props)
{
    // For example, a, two spaces, a tab, b writes a and one space, nothing for the second space or
    // the tab, then b; a newline between a and b writes a, a space, then b. m_lastSpace carries
    // across calls, so spaces at the seams of spans collapse too.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool space = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
        if (!space) {
            m_lastSpace = false;
            continue;
        }
        // The first space after other text stays in the pending slice; text is written only when
        // something must be left out or changed.
        if (c == u' ' && !m_lastSpace) {
            m_lastSpace = true;
            continue;
        }
        // A space to leave out or a white space character to show as a space.
        m_out->text(text.sliced(start, i - start), props);
        if (!m_lastSpace)
            m_out->text(u" ", props);
        m_lastSpace = true;
        start = i + 1;
    }
    // Writes what is left after the last flush, which may be empty.
    m_out->text(text.sliced(start), props);
}

// The content of a paragraph or of an element within one, to the end of the element at hand.
void OpenDocumentReader::inlineContent(const RunFormat &run)
{
    const Nesting nesting(*this);
    // Resolved once for this run; nested spans resolve their own.
    const CharProps props = run.resolved();
    // The caller has read the start tag; this returns at the matching end tag, nested calls having
    // consumed their own.
    while (!m_xml.atEnd()) {
        nextToken(m_xml);
        if (m_xml.isEndElement())
            return;
        if (m_xml.isCharacters()) {
            characters(m_xml.text(), props);
            continue;
        }
        if (!m_xml.isStartElement())
            continue;
        const Tag tag = tagOf(m_xml);
        switch (tag) {
        case Tag::Span: {
            // A span's text style applies over the enclosing run, so a span inside a span gets
            // both.
            RunFormat inner = run;
            if (const Style *s = flatStyle(
                    attribute(m_xml.attributes(), kText, u"style-name").toString(), false))
                inner.apply(s->flatRun);
            inlineContent(inner);
            continue;
        }
        case Tag::S: {
            // Writes text:c spaces, 1 to 1000, as they are and not collapsed; clearing m_lastSpace
            // keeps one following space too.
            const int n =
                std::clamp(intOf(attribute(m_xml.attributes(), kText, u"c")).value_or(1), 1, 1000);
            m_out->text(QString(n, u' '), props);
            m_lastSpace = false;
            break;
        }
        case Tag::TextTab:
            m_out->tab(props);
            m_lastSpace = false;
            break;
        case Tag::LineBreak:
            m_out->lineBreak(props);
            m_lastSpace = false;
            break;
        // Reading text:note as inline content reaches text:note-citation, which is read on, and
        // text:note-body, which is Skipped.
        case Tag::Note: {
            // The note's citation stands in the text; its body is left out.
            inlineContent(run);
            continue;
        }
        case Tag::NoteCitation:
            inlineContent(run);
            continue;
        // m_rowDeleted tells row that a held row holds a deletion. It is set wherever the mark is
        // found, and the empty mark is then skipped.
        case Tag::Change:
            // Where a deletion was: the text it took is in the tracked changes, left out.
            if (m_xml.namespaceUri() == kText &&
                m_deletions.contains(attribute(m_xml.attributes(), kText, u"change-id").toString()))
                m_rowDeleted = true;
            break;
        case Tag::HiddenText:
            // text:is-hidden=true drops the text; otherwise it reads as ordinary content.
            if (attribute(m_xml.attributes(), kText, u"is-hidden") == u"true")
                break;
            inlineContent(run);
            continue;
        // Only the base text of a ruby is read; ruby-text is Skipped.
        case Tag::Ruby:
        case Tag::RubyBase:
            inlineContent(run);
            continue;
        case Tag::Other:
            // fields show their result as their content; marks, links, metadata theirs
            inlineContent(run);
            continue;
        default:
            // text:number (a label written out, which the list style gives), annotations,
            // tracked changes' marks, drawings, paragraphs where none belong
            break;
        }
        skipElement(m_xml);
    }
}

// text:tracked-changes: which regions are deletions. Their content is left out.
void OpenDocumentReader::trackedChanges()
{
    // m_deletions fills as this element is read, so a text:change mark is recognized only after
    // its region has been read.
    while (nextChild(m_xml)) {
        if (tagOf(m_xml) != Tag::ChangedRegion) {
            skipElement(m_xml);
            continue;
        }
        const QXmlStreamAttributes a = m_xml.attributes();
        // A region is named by text:id, or else by xml:id.
        QString region = attribute(a, kText, u"id").toString();
        if (region.isEmpty())
            region = attribute(a, kXml, u"id").toString();
        while (nextChild(m_xml)) {
            // A region with any text:deletion child counts as a deletion.
            if (tagOf(m_xml) == Tag::Deletion)
                m_deletions.insert(region);
            skipElement(m_xml);
        }
    }
}

// Brackets the rows tableContent writes with the writer's table calls.
void OpenDocumentReader::table()
{
    m_out->beginTable();
    tableContent();
    m_out->endTable();
}

// Header rows, row lists and row groups are flattened, so their rows become rows of the same table
// in document order; columns and the table's other apparatus are skipped.
void OpenDocumentReader::tableContent()
{
    const Nesting nesting(*this);
    while (nextChild(m_xml)) {
        const Tag tag = tagOf(m_xml);
        if (tag == Tag::TableRow)
            row();
        else if (tag == Tag::TableRowGroup)
            tableContent();
        else
            skipElement(m_xml);
    }
}

void OpenDocumentReader::row()
{
    const Nesting nesting(*this);
    // A row that a tracked change inserted or deleted is held back until it is known which.
    const bool tracked = !m_trackedRowStyles.isEmpty() &&
                         m_trackedRowStyles.contains(
                             attribute(m_xml.attributes(), kTable, u"style-name").toString()) &&
                         !m_out->holding();
    // A row read while the writer already holds is not held again, so a nested table's rows inside
    // a held row go with it. At the row's end, it is kept unless a deletion mark was read inside
    // it.
    if (tracked) {
        m_out->beginHold();
        m_rowDeleted = false;
    }
    m_out->beginRow();
    // Cells that a cell before them spans are no cells of their own; a cell that one above
    // spans down into is an empty cell, as in Word.
    int spanned = 0;
    while (nextChild(m_xml)) {
        const Tag tag = tagOf(m_xml);
        if (tag == Tag::TableCell) {
            // number-columns-spanned 3 leaves 2 covered cells to drop, while a missing, zero or
            // negative span leaves none. Each new cell resets the count.
            spanned =
                std::max(0, intOf(attribute(m_xml.attributes(), kTable, u"number-columns-spanned"))
                                    .value_or(1) -
                                1);
            m_out->beginCell();
            blockContent();
            m_out->endCell();
            continue;
        }
        if (tag == Tag::CoveredTableCell) {
            if (spanned > 0) {
                --spanned;
            } else {
                m_out->beginCell();
                m_out->endCell();
            }
        }
        skipElement(m_xml);
    }
    m_out->endRow();
    if (tracked)
        m_out->endHold(!m_rowDeleted);
}

} // namespace

// Runs one reader over the package. On failure, *error gets the reader's message, so error must
// not be null then.
bool readOpenDocumentText(OfficePackage &package, TextWriter &out, QString *error)
{
    OpenDocumentReader reader(package);
    if (reader.read(out))
        return true;
    *error = reader.errorString();
    return false;
}

} // namespace office
