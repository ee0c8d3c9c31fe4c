#pragma once

#include <QString>

// Names another program gave, as names a project can hold in ASCII: a project's name and the
// columns of its variable tables are letters A to Z, digits and "_".
namespace exchange {

// text with its letters outside ASCII written in ASCII letters as a reader of the language
// would: German umlauts and sharp s as "ae", "oe", "ue" and "ss" ("Gärten" reads "Gaerten"),
// other accented Latin letters without their marks ("café" reads "cafe"), the letters that have
// no marks to take off by their usual spelling ("ø" "o", "æ" "ae", "ł" "l", "þ" "th"), and Greek
// and Cyrillic letters by their common romanisation. Characters in ASCII stay as they are;
// anything else (other scripts, symbols) is left out.
QString asciiTransliteration(const QString &text);

} // namespace exchange
