#pragma once

#include <QColor>
#include <QList>
#include <QSet>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <utility>
#include <vector>

// Building the document: the character and paragraph properties of Rich Text, and the Qt
// formats made of them.
namespace rtfdetail {

// Character properties: group-scoped, reset by \plain.
struct CharProps
{
    int font = 0;        // font number of the font table (\deff, 0 when not given)
    int halfPoints = 24; // \fs
    int color = 0;       // \cf, index into the colour table; 0 automatic
    int background = 0;  // \highlight, \cb
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    signed char vertical = 0; // 1 superscript, -1 subscript

    bool operator==(const CharProps &) const = default;
};

struct Tab
{
    int twips;
    signed char type; // 0 left, 1 centre, 2 right, 3 decimal
    bool operator==(const Tab &) const = default;
};

// Paragraph properties: group-scoped (as Word and LibreOffice keep them), reset by \pard.
struct ParaProps
{
    signed char align = 0; // 0 left, 1 centre, 2 right, 3 justified
    int left = 0;          // \li, twips
    int right = 0;         // \ri
    int first = 0;         // \fi, relative to \li; negative for a hanging indent
    int before = 0;        // \sb
    int after = 0;         // \sa
    QList<Tab> tabs;       // \tx, in the order given
    bool operator==(const ParaProps &) const = default;
};

// Turns properties into Qt formats, keeping the last few of each made so that runs of equal
// properties share one format.
class FormatCache final
{
public:
    // family: the name of the run's font in the font table (empty: the document's default).
    QTextCharFormat charFormat(const CharProps &props, const QString &family,
                               const QList<QColor> &colors);
    QTextBlockFormat blockFormat(const ParaProps &props);

private:
    std::vector<std::pair<CharProps, QTextCharFormat>> m_charFormats;
    std::vector<std::pair<ParaProps, QTextBlockFormat>> m_blockFormats;
    QSet<QString> m_families;     // font families given to runs so far
    QList<QList<Tab>> m_tabLists; // tab lists given to paragraphs so far
};

} // namespace rtfdetail
