#include "core/platform/rtf/rtfformats.h"

#include <QFont>
#include <QTextOption>

namespace rtfdetail {

namespace {

// QTextDocument finds a format among those of equal hash, and Qt 6.4 gives every font family
// list and every tab list the same hash: a document with thousands of distinct families or tab
// lists would take minutes to build. Real documents use a few dozen at most; past these limits a
// run keeps the document's default family and a paragraph gets no tab stops.
constexpr qsizetype kMaxFamilies = 64;
constexpr qsizetype kMaxTabLists = 64;

} // namespace

QTextCharFormat FormatCache::charFormat(const CharProps &props, const QString &family,
                                        const QList<QColor> &colors)
{
    for (auto it = m_charFormats.rbegin(); it != m_charFormats.rend(); ++it) {
        if (it->first == props)
            return it->second;
    }
    QTextCharFormat f;
    if (!family.isEmpty() && (m_families.contains(family) || m_families.size() < kMaxFamilies)) {
        m_families.insert(family);
        f.setFontFamilies(QStringList{family});
    }
    f.setFontPointSize(props.halfPoints / 2.0);
    if (props.bold)
        f.setFontWeight(QFont::Bold);
    if (props.italic)
        f.setFontItalic(true);
    if (props.underline)
        f.setFontUnderline(true);
    if (props.strike)
        f.setFontStrikeOut(true);
    if (props.vertical > 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (props.vertical < 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (props.color > 0 && props.color < colors.size() && colors[props.color].isValid())
        f.setForeground(colors[props.color]);
    if (props.background > 0 && props.background < colors.size() &&
        colors[props.background].isValid())
        f.setBackground(colors[props.background]);
    if (m_charFormats.size() >= 256)
        m_charFormats.erase(m_charFormats.begin());
    m_charFormats.emplace_back(props, f);
    return f;
}

QTextBlockFormat FormatCache::blockFormat(const ParaProps &props)
{
    for (auto it = m_blockFormats.rbegin(); it != m_blockFormats.rend(); ++it) {
        if (it->first == props)
            return it->second;
    }
    // Lengths: twips to the document's pixels at 96 dpi (1 pt = 4/3 px), as the editor's ruler.
    QTextBlockFormat f;
    switch (props.align) {
    case 1:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case 2:
        f.setAlignment(Qt::AlignRight);
        break;
    case 3:
        f.setAlignment(Qt::AlignJustify);
        break;
    default:
        break;
    }
    if (props.left)
        f.setLeftMargin(props.left / 15.0);
    if (props.right)
        f.setRightMargin(props.right / 15.0);
    if (props.first)
        f.setTextIndent(props.first / 15.0);
    if (props.before)
        f.setTopMargin(props.before / 15.0);
    if (props.after)
        f.setBottomMargin(props.after / 15.0);
    bool tabsAllowed = m_tabLists.contains(props.tabs);
    if (!tabsAllowed && m_tabLists.size() < kMaxTabLists) {
        m_tabLists.append(props.tabs);
        tabsAllowed = true;
    }
    if (!props.tabs.isEmpty() && tabsAllowed) {
        QList<QTextOption::Tab> tabs;
        for (const Tab &t : props.tabs) {
            QTextOption::TabType type = QTextOption::LeftTab;
            if (t.type == 1)
                type = QTextOption::CenterTab;
            else if (t.type == 2)
                type = QTextOption::RightTab;
            else if (t.type == 3)
                type = QTextOption::DelimiterTab;
            tabs.append(
                QTextOption::Tab(t.twips / 15.0, type, t.type == 3 ? QChar(u'.') : QChar()));
        }
        f.setTabPositions(tabs);
    }
    if (m_blockFormats.size() >= 256)
        m_blockFormats.erase(m_blockFormats.begin());
    m_blockFormats.emplace_back(props, f);
    return f;
}

} // namespace rtfdetail
