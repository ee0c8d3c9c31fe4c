#pragma once

#include <QString>

// The numbers of numbered lists as Word and Writer write them.
namespace office {

enum class NumberFormat {
    None,        // no number
    Decimal,     // 1, 2, 3
    DecimalZero, // 01, 02, ..., 10
    LowerLetter, // a, b, ..., z, then aa, bb (Word) or aa, ab (Writer), as repeatLetters says
    UpperLetter,
    LowerRoman, // i, ii, iii, iv
    UpperRoman,
    Bullet, // a bullet character, no number
};

// The number n in format; letters repeat (aa, bb, cc) when repeatLetters, else count on as
// column names do (aa, ab, ac). Numbers below 1 are written in decimal, as Roman numerals and
// letters have none for them; Roman numerals above 3999 too.
QString formatNumber(int n, NumberFormat format, bool repeatLetters = true);

// The character a bullet of a symbol font shows, for the private-use characters U+F020 to
// U+F0FF that Word and Writer use for the bytes of Symbol and Wingdings; other characters are
// given back as they are.
char16_t symbolFontChar(char16_t c, QStringView family);

} // namespace office
