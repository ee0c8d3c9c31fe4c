#pragma once

#include "core/platform/office/textwriter.h"

#include <QList>
#include <QStringView>

#include <optional>

// The properties styles set, layered as both formats layer them: the document's defaults, a
// paragraph style and those it is based on, a character style, the run's own.
namespace office {

// A length in twips: a plain number is twips (as Word writes them), else one with a unit (pt,
// in, cm, mm, pc, pi, px). Nothing for what is no length (a percentage, a word).
std::optional<int> twipsOf(QStringView s);
// A whole number, or nothing.
std::optional<int> intOf(QStringView s);

// Character properties a style or a run sets; what it leaves unset comes from below.
struct RunFormat
{
    enum : quint16 {
        Family = 1 << 0,
        Size = 1 << 1,
        Color = 1 << 2,
        Highlight = 1 << 3,
        Shading = 1 << 4,
        Bold = 1 << 5,
        Italic = 1 << 6,
        Underline = 1 << 7,
        Strike = 1 << 8,
        Hidden = 1 << 9,
        Vertical = 1 << 10,
        SizePercent = 1 << 11, // a size relative to the one below
    };
    quint16 set = 0;
    CharProps props;
    qint64 highlight = -1;
    qint64 shading = -1;
    int sizePercent = 100;

    void apply(const RunFormat &over);
    // The properties, the highlight before the shading as the background.
    CharProps resolved() const;
};

// Paragraph properties a style or a paragraph sets.
struct ParaFormat
{
    enum : quint16 {
        Align = 1 << 0,
        Left = 1 << 1,
        Right = 1 << 2,
        First = 1 << 3,
        Before = 1 << 4,
        After = 1 << 5,
        Tabs = 1 << 6,
        NumId = 1 << 7,
        Level = 1 << 8,
    };
    quint16 set = 0;
    ParaProps props;
    QList<Tab> clearedTabs; // stops taken away from what the styles below set
    int numId = 0;          // Word's numbering
    int level = 0;

    void apply(const ParaFormat &over);
};

} // namespace office
