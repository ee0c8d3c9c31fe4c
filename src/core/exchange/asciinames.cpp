#include "core/exchange/asciinames.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace exchange {

namespace {

// Letters whose ASCII spelling is not the letter without its marks, in lower case; an upper
// case letter takes the spelling with its first letter in upper case.
const QHash<char32_t, QString> &spellings()
{
    static const QHash<char32_t, QString> table = [] {
        QHash<char32_t, QString> t{
            // German, then letters that carry no mark to take off.
            {U'ä', u"ae"_s},
            {U'ö', u"oe"_s},
            {U'ü', u"ue"_s},
            {U'ß', u"ss"_s},
            {U'æ', u"ae"_s},
            {U'œ', u"oe"_s},
            {U'ø', u"o"_s},
            {U'ł', u"l"_s},
            {U'đ', u"d"_s},
            {U'ð', u"d"_s},
            {U'þ', u"th"_s},
            {U'ı', u"i"_s},
            {U'ŋ', u"ng"_s},
            {U'ĸ', u"k"_s},
            {U'ŀ', u"l"_s},
            {U'ſ', u"s"_s},
            // Cyrillic (Russian, Ukrainian, Belarusian, Bulgarian, Serbian letters).
            {U'а', u"a"_s},
            {U'б', u"b"_s},
            {U'в', u"v"_s},
            {U'г', u"g"_s},
            {U'ґ', u"g"_s},
            {U'д', u"d"_s},
            {U'е', u"e"_s},
            {U'ё', u"e"_s},
            {U'є', u"ye"_s},
            {U'ж', u"zh"_s},
            {U'з', u"z"_s},
            {U'и', u"i"_s},
            {U'і', u"i"_s},
            {U'ї', u"yi"_s},
            {U'й', u"y"_s},
            {U'ј', u"j"_s},
            {U'к', u"k"_s},
            {U'л', u"l"_s},
            {U'љ', u"lj"_s},
            {U'м', u"m"_s},
            {U'н', u"n"_s},
            {U'њ', u"nj"_s},
            {U'о', u"o"_s},
            {U'п', u"p"_s},
            {U'р', u"r"_s},
            {U'с', u"s"_s},
            {U'т', u"t"_s},
            {U'ћ', u"c"_s},
            {U'ђ', u"dj"_s},
            {U'у', u"u"_s},
            {U'ў', u"u"_s},
            {U'ф', u"f"_s},
            {U'х', u"kh"_s},
            {U'ц', u"ts"_s},
            {U'ч', u"ch"_s},
            {U'џ', u"dz"_s},
            {U'ш', u"sh"_s},
            {U'щ', u"shch"_s},
            {U'ъ', QString()},
            {U'ы', u"y"_s},
            {U'ь', QString()},
            {U'э', u"e"_s},
            {U'ю', u"yu"_s},
            {U'я', u"ya"_s},
            // Greek (its accents are marks taken off first).
            {U'α', u"a"_s},
            {U'β', u"v"_s},
            {U'γ', u"g"_s},
            {U'δ', u"d"_s},
            {U'ε', u"e"_s},
            {U'ζ', u"z"_s},
            {U'η', u"i"_s},
            {U'θ', u"th"_s},
            {U'ι', u"i"_s},
            {U'κ', u"k"_s},
            {U'λ', u"l"_s},
            {U'μ', u"m"_s},
            {U'ν', u"n"_s},
            {U'ξ', u"x"_s},
            {U'ο', u"o"_s},
            {U'π', u"p"_s},
            {U'ρ', u"r"_s},
            {U'σ', u"s"_s},
            {U'ς', u"s"_s},
            {U'τ', u"t"_s},
            {U'υ', u"y"_s},
            {U'φ', u"f"_s},
            {U'χ', u"ch"_s},
            {U'ψ', u"ps"_s},
            {U'ω', u"o"_s},
        };
        return t;
    }();
    return table;
}

// The spelling of one code point, or nullopt-like empty with *known false.
QString spell(char32_t c, bool *known)
{
    *known = true;
    if (c < 0x80)
        return QString::fromUcs4(&c, 1);
    const auto &table = spellings();
    if (const auto it = table.constFind(c); it != table.constEnd())
        return *it;
    const char32_t lower = QChar::toLower(c);
    if (lower != c) {
        if (const auto it = table.constFind(lower); it != table.constEnd()) {
            QString s = *it;
            if (!s.isEmpty())
                s[0] = s[0].toUpper();
            return s;
        }
    }
    *known = false;
    return {};
}

} // namespace

QString asciiTransliteration(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        bool known = false;
        const QString spelled = spell(c, &known);
        if (known) {
            out += spelled;
            continue;
        }
        // A letter with marks: its decomposition without the marks, each base spelled again
        // (a decomposed Cyrillic or Greek letter has its base in the tables).
        const QString decomposed =
            QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
        if (decomposed.size() == 1 && decomposed[0].unicode() == c)
            continue;
        for (const char32_t part : decomposed.toUcs4()) {
            if (QChar::category(part) == QChar::Mark_NonSpacing ||
                QChar::category(part) == QChar::Mark_SpacingCombining ||
                QChar::category(part) == QChar::Mark_Enclosing)
                continue;
            const QString base = spell(part, &known);
            if (known)
                out += base;
        }
    }
    return out;
}

} // namespace exchange
