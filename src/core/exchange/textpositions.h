#pragma once

#include <QString>

#include <vector>

// Exchange files count positions in characters (Unicode code points) of a source's plain text,
// where a line break is whatever the plain text holds: one LF in the texts we write, CR LF, LF
// or CR in texts others write. Catalog positions count UTF-16 units of the catalog text, where
// every break is the two characters CR LF. TextPositions converts between the two for one text.
//
// Between two "special" characters (a break, a character outside the BMP) both counts run in
// step, so only the specials are kept: converting is a binary search.
class TextPositions final
{
public:
    // For the catalog text of a project's text: the plain text written for it has every CR LF
    // as one LF (plainText() gives it).
    static TextPositions fromCatalogText(const QString &catalogText);
    // For a plain text as another program wrote it (any of CR LF, LF, CR, U+2028 and U+2029 end
    // a line). catalogText() gives the text the project will see when it loads that text.
    static TextPositions fromPlainText(const QString &plainText);

    // The plain text (with the breaks it had or, from a catalog text, LF) and the catalog text.
    const QString &plainText() const { return m_plain; }
    const QString &catalogText() const { return m_catalog; }
    // Lengths: plain in code points, catalog in UTF-16 units.
    qint64 plainLength() const { return m_plainLength; }
    qint64 catalogLength() const { return m_catalog.size(); }

    // Which end of a span a position is: a position that falls inside a character of the other
    // count (a catalog break that the plain text writes as one character, a surrogate pair)
    // goes to that character's start when it begins a span and to its end when it ends one.
    enum class Side { Begin, End };

    // The catalog position of a plain-text position (0..plainLength()). A position inside a
    // CR LF of the plain text goes to the LF of the catalog's break. An end right after a break
    // that the plain text writes as one character goes to that break's LF, where the catalog's
    // own stretches of whole lines end; a begin there goes to the start of the next line.
    qint64 toCatalog(qint64 plainPos, Side side) const;
    // The plain-text position of a catalog position (0..catalogLength()). A begin inside a
    // catalog break whose plain text has one character, or inside a surrogate pair, goes to
    // the start of that character, an end there to its end. So a span that ends between CR and
    // LF takes in the break, and toCatalog gives the same span back.
    qint64 toPlain(qint64 catalogPos, Side side) const;

private:
    struct Special
    {
        qint64 plain;     // where it starts in the plain text
        qint64 catalog;   // where it starts in the catalog text
        int plainWidth;   // code points it takes in the plain text
        int catalogWidth; // UTF-16 units it takes in the catalog text
        bool lineEnd;     // a line break, not a character outside the BMP
    };
    QString m_plain;
    QString m_catalog;
    qint64 m_plainLength = 0;
    std::vector<Special> m_specials;
};
