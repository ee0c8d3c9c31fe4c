/*
 * Turns list counter values into the labels of numbered lists (decimal, zero-padded, letters,
 * Roman numerals) and maps private-use symbol-font bullet characters to the characters they show.
 * formatNumber picks a writer by format and falls back to decimal outside each writer's range.
 */
#include "core/platform/office/listnumbers.h"

#include "core/platform/rtf/rtfcodepages.h"

using namespace Qt::StringLiterals;

namespace office {

namespace {

// Greedy over the descending table, subtractive pairs included: 1994 takes m, cm, xc, iv to give
// mcmxciv. Callers keep n in 1..3999.
QString roman(int n, bool upper)
{
    static const struct
    {
        int value;
        const char16_t *text;
    } steps[] = {{1000, u"m"}, {900, u"cm"}, {500, u"d"}, {400, u"cd"}, {100, u"c"},
                 {90, u"xc"},  {50, u"l"},   {40, u"xl"}, {10, u"x"},   {9, u"ix"},
                 {5, u"v"},    {4, u"iv"},   {1, u"i"}};
    QString out;
    for (const auto &s : steps) {
        while (n >= s.value) {
            out += QString::fromUtf16(s.text);
            n -= s.value;
        }
    }
    return upper ? out.toUpper() : out;
}

QString letters(int n, bool upper, bool repeat)
{
    const char16_t base = upper ? u'A' : u'a';
    if (repeat) {
        // a..z, aa..zz, aaa..: the letter of (n - 1) % 26, (n - 1) / 26 + 1 times.
        return QString((n - 1) / 26 + 1, QChar(char16_t(base + (n - 1) % 26)));
    }
    QString out;
    // Bijective base 26, as column names count: 28 gives b (27 % 26) with 1 left, then a, so ab;
    // 26 gives z alone.
    while (n > 0) {
        --n;
        out.prepend(QChar(char16_t(base + n % 26)));
        n /= 26;
    }
    return out;
}

} // namespace

QString formatNumber(int n, NumberFormat format, bool repeatLetters)
{
    switch (format) {
    case NumberFormat::None:
    case NumberFormat::Bullet:
        return QString();
    case NumberFormat::DecimalZero:
        // Only 0 to 9 get the leading zero: 7 gives 07, while 10 and -3 stay as they are.
        return n >= 0 && n < 10 ? u"0"_s + QString::number(n) : QString::number(n);
    case NumberFormat::LowerLetter:
    case NumberFormat::UpperLetter:
        // Far enough for any list; a hostile start value must not make a huge label.
        if (n < 1 || n > 26 * 40)
            return QString::number(n);
        return letters(n, format == NumberFormat::UpperLetter, repeatLetters);
    case NumberFormat::LowerRoman:
    case NumberFormat::UpperRoman:
        if (n < 1 || n > 3999)
            return QString::number(n);
        return roman(n, format == NumberFormat::UpperRoman);
    case NumberFormat::Decimal:
        break;
    }
    return QString::number(n);
}

char16_t symbolFontChar(char16_t c, QStringView family)
{
    // Only U+F020 to U+F0FF in a font whose family starts with Wingdings (any case, so Wingdings 2
    // too) or is exactly Symbol is mapped, through its low byte 0x20 to 0xFF, by
    // rtfdetail::symbolChar.
    if (c < 0xF020 || c > 0xF0FF)
        return c;
    const bool wingdings = family.startsWith(u"Wingdings", Qt::CaseInsensitive);
    if (!wingdings && family.compare(u"Symbol", Qt::CaseInsensitive) != 0)
        return c;
    return rtfdetail::symbolChar(uchar(c - 0xF000), wingdings);
}

} // namespace office
