#pragma once

#include <QByteArray>

class QTextDocument;

// Writes a QTextDocument as Rich Text that Word, LibreOffice and our RtfReader open with the same
// text and formatting: a font table and a colour table, and per paragraph its alignment (\ql \qc
// \qr \qj), indents (\li \ri \fi), space before and after (\sb \sa) and tab stops (\tx), and per
// run of text its font, size (\fs), bold, italic, underline, strike-out, super- and subscript,
// colour (\cf) and highlight (\highlight).
//
// Text: every block ends with \par; tabs are \tab, line separators (U+2028) \line; characters of
// cp1252 above 0x7F are \'hh, all others \uN? (UTF-16 units, so characters outside the BMP are
// two), with \uc1. A run without a font family or size gets the document's default font. Lengths:
// the document's pixels are taken at 96 dpi (1 pt = 4/3 px, as the editor's ruler), so one pixel is
// 15 twips.
class RtfWriter final
{
public:
    // The Rich Text for the document, ASCII only.
    static QByteArray write(const QTextDocument *document);
};
