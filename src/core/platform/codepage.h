#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Windows code page 1252, the encoding of every text file the program stores (node file,
// catalogs, dBase tables). All 256 bytes decode: the five bytes that the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, as Windows
// itself does, so decoding then encoding gives back the same bytes.
namespace cp1252 {

// The character that byte b stands for.
char16_t toUnicode(unsigned char b);

// The byte for character c, or -1 when cp1252 cannot hold it.
int fromUnicode(char16_t c);

QString decode(QByteArrayView bytes);

// Encodes text; returns false (and leaves out nothing: *out is not touched) when a character
// has no cp1252 byte. Surrogate pairs never have one.
bool encode(QStringView text, QByteArray *out);

// True when every character of text has a cp1252 byte.
bool canEncode(QStringView text);

} // namespace cp1252

// Stored text files are cp1252 unless they hold a character cp1252 cannot: then the whole file is
// written as UTF-8 behind a byte-order mark, and never with "?" in place of a character.
namespace storedtext {

inline constexpr char utf8Bom[] = "\xEF\xBB\xBF";

// The bytes to store for text: cp1252 when it can hold all of it (and its bytes do not begin
// like the mark), else UTF-8 with a BOM.
QByteArray encode(QStringView text);

// Reads what encode wrote: UTF-8 when the bytes begin with a BOM, cp1252 otherwise.
QString decode(QByteArrayView bytes);

// True when bytes begin with the UTF-8 byte-order mark.
bool hasUtf8Bom(QByteArrayView bytes);

} // namespace storedtext
