#include "core/platform/office/styleformats.h"

#include <algorithm>

namespace office {

std::optional<int> twipsOf(QStringView s)
{
    s = s.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    double factor = 1;
    static const struct
    {
        const char16_t *unit;
        double twips;
    } units[] = {{u"pt", 20},  {u"in", 1440}, {u"cm", 566.93}, {u"mm", 56.693},
                 {u"pc", 240}, {u"pi", 240},  {u"px", 15}};
    for (const auto &u : units) {
        const QStringView unit(u.unit);
        if (s.endsWith(unit)) {
            s.chop(unit.size());
            factor = u.twips;
            break;
        }
    }
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || v != v)
        return std::nullopt;
    return int(std::clamp(v * factor, -1.0e8, 1.0e8));
}

std::optional<int> intOf(QStringView s)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

void RunFormat::apply(const RunFormat &over)
{
    const quint16 s = over.set;
    if (s & Family)
        props.family = over.props.family;
    if (s & Size)
        props.halfPoints = over.props.halfPoints;
    if (s & SizePercent)
        props.halfPoints = std::clamp(props.halfPoints * over.sizePercent / 100, 1, 3276);
    if (s & Color)
        props.color = over.props.color;
    if (s & Highlight)
        highlight = over.highlight;
    if (s & Shading)
        shading = over.shading;
    if (s & Bold)
        props.bold = over.props.bold;
    if (s & Italic)
        props.italic = over.props.italic;
    if (s & Underline)
        props.underline = over.props.underline;
    if (s & Strike)
        props.strike = over.props.strike;
    if (s & Hidden)
        props.hidden = over.props.hidden;
    if (s & Vertical)
        props.vertical = over.props.vertical;
    set |= s & ~SizePercent;
    if (s & SizePercent)
        set |= Size;
}

CharProps RunFormat::resolved() const
{
    CharProps p = props;
    p.background = highlight >= 0 ? highlight : shading;
    return p;
}

void ParaFormat::apply(const ParaFormat &over)
{
    const quint16 s = over.set;
    if (s & Align)
        props.align = over.props.align;
    if (s & Left)
        props.left = over.props.left;
    if (s & Right)
        props.right = over.props.right;
    if (s & First)
        props.first = over.props.first;
    if (s & Before)
        props.before = over.props.before;
    if (s & After)
        props.after = over.props.after;
    if (s & NumId)
        numId = over.numId;
    if (s & Level)
        level = over.level;
    if (s & Tabs) {
        const auto at = [](int twips) {
            return [twips](const Tab &t) { return t.twips == twips; };
        };
        for (const Tab &t : over.clearedTabs)
            props.tabs.removeIf(at(t.twips));
        for (const Tab &t : over.props.tabs) {
            props.tabs.removeIf(at(t.twips));
            props.tabs.append(t);
        }
        std::sort(props.tabs.begin(), props.tabs.end(),
                  [](const Tab &a, const Tab &b) { return a.twips < b.twips; });
    }
    set |= s;
}

} // namespace office
