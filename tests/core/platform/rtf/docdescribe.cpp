/*
 * Renders a QTextDocument as plain lines for test comparison. Each block gives a "para" line built
 * by blockLine from its block format. After it comes one indented, bracketed line for each run of
 * fragments whose charLine descriptions are equal, followed by that run's text. charLine fills in
 * the document's default font family and size where a fragment leaves them unset, so an explicit
 * format and an inherited one that render alike are described alike. Line separators and tabs in
 * the text appear as <line> and <tab> markers.
 */
#include "docdescribe.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

using namespace Qt::StringLiterals;

namespace rtftest {

namespace {

QString charLine(const QTextDocument &doc, const QTextCharFormat &f)
{
    // Only the first family is used; a format without the property yields an empty string,
    // replaced below by the document default.
    QString family = f.property(QTextFormat::FontFamilies).toStringList().value(0);
    if (family.isEmpty())
        family = doc.defaultFont().family();
    qreal size = f.fontPointSize();
    if (size <= 0)
        size = doc.defaultFont().pointSizeF();
    QString s = u"%1 %2pt"_s.arg(family).arg(size);
    // Weight counts as bold only when set explicitly and heavier than Medium, so an inherited or
    // normal weight prints nothing.
    if (f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() > QFont::Medium)
        s += u" bold"_s;
    if (f.fontItalic())
        s += u" italic"_s;
    if (f.fontUnderline())
        s += u" underline"_s;
    if (f.fontStrikeOut())
        s += u" strike"_s;
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        s += u" super"_s;
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        s += u" sub"_s;
    // A brush set to NoBrush describes the same as no brush at all, so an explicitly cleared
    // colour and an absent one compare equal.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        s += u" color "_s + f.foreground().color().name();
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        s += u" background "_s + f.background().color().name();
    return s;
}

QString blockLine(const QTextBlockFormat &f)
{
    // Only horizontal bits are tested, in the order center, justify, right; anything else,
    // including unset alignment, reads as left.
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    QString s = a & Qt::AlignHCenter   ? u"center"_s
                : a & Qt::AlignJustify ? u"justify"_s
                : a & Qt::AlignRight   ? u"right"_s
                                       : u"left"_s;
    // Each length is scaled by 15 and rounded, e.g. 48 gives 720, so the account matches the
    // source values the tests use (\li1440 reads back as li 1440).
    const auto px = [](qreal v) { return QString::number(qRound(v * 15)); };
    s += u" li "_s + px(f.leftMargin()) + u" ri "_s + px(f.rightMargin()) + u" fi "_s +
         px(f.textIndent()) + u" sb "_s + px(f.topMargin()) + u" sa "_s + px(f.bottomMargin());
    for (const QTextOption::Tab &t : f.tabPositions()) {
        static const QString types[] = {u"left"_s, u"right"_s, u"center"_s, u"decimal"_s};
        // The clamp keeps an unexpected tab type from indexing past the four names.
        s += u" tab "_s + types[std::clamp(int(t.type), 0, 3)] + u'@' + px(t.position);
    }
    return s;
}

} // namespace

QString describe(const QTextDocument &doc)
{
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        out += u"para "_s + blockLine(b.blockFormat()) + u'\n';
        QString lastFormat;
        QString text;
        // Prints the pending run only when it has text, so the first fragment of a block and empty
        // fragments add no line.
        const auto flush = [&] {
            if (!text.isEmpty())
                out += u"  ["_s + lastFormat + u"] "_s + text + u'\n';
            text.clear();
        };
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QString format = charLine(doc, frag.charFormat());
            // A run breaks only when the description changes; fragments that differ only in
            // properties not described here merge into one line.
            if (format != lastFormat)
                flush();
            lastFormat = format;
            QString t = frag.text();
            t.replace(QChar::LineSeparator, u"<line>"_s);
            t.replace(u'\t', u"<tab>"_s);
            text += t;
        }
        // Emits the block's last run; text and lastFormat are per block, so a run never spans two
        // paragraphs.
        flush();
    }
    return out;
}

} // namespace rtftest
