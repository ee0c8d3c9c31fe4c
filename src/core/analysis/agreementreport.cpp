/*
 * Turns an AgreementResult into the comparison report in three forms: padded plain-text lines, a
 * table of text rows, and that table exported as CSV or as tab-separated text. rowOf computes one
 * counts record's measures and formats every count and measure. The report, CSV and tab text
 * therefore show the same figures for each code and for "(all codes)". agreementReportLines puts
 * together the heading, the table, the sections of what was left out, and each code's
 * disagreements. Each function reads only the result passed to it and keeps no state between
 * calls.
 */
#include "core/analysis/agreementreport.h"

#include "core/analysis/agreement.h"
#include "core/analysis/analysisrun.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString measureText(const std::optional<double> &value)
{
    // An unset value means the formula would divide by zero, so it is written as "n/a" rather than
    // a number.
    if (!value)
        return u"n/a"_s;
    QString text = QString::number(*value, 'f', 4);
    // Rounding a small negative value such as -0.00003 to four places gives "-0.0000"; it is
    // written as "0.0000" so a measure at zero does not look negative.
    if (text == u"-0.0000"_s)
        text = u"0.0000"_s;
    return text;
}

namespace {

// Returns 13 fields in the order of agreementTableRows' header: name, the four counts, the four
// measures, then first segments, first agreed, second segments, second agreed.
QStringList rowOf(const QString &name, const AgreementCounts &c)
{
    const AgreementMeasures m = agreementMeasures(c);
    return {name,
            QString::number(c.both),
            QString::number(c.firstOnly),
            QString::number(c.secondOnly),
            QString::number(c.neither),
            measureText(m.agreement),
            measureText(m.kappa),
            measureText(m.codedAgreement),
            measureText(m.alpha),
            QString::number(c.firstSegments),
            QString::number(c.firstAgreed),
            QString::number(c.secondSegments),
            QString::number(c.secondAgreed)};
}

QString csvField(const QString &field)
{
    // A field is quoted only when it holds a comma, quote, CR or LF. Inside the quotes each quote
    // is doubled, so a code named a"b,c is written as "a""b,c".
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\r') &&
        !field.contains(u'\n'))
        return field;
    return u'"' + QString(field).replace(u"\""_s, u"\"\""_s) + u'"';
}

// The report's table: the code, the four counts, the four measures and each coder's agreed
// segments of all its segments, in columns as wide as their widest entry.
QStringList tableLines(const AgreementResult &r)
{
    QList<QStringList> rows;
    rows << QStringList{u"Code"_s,    u"both"_s,         u"first only"_s,   u"second only"_s,
                        u"neither"_s, u"agreement"_s,    u"kappa"_s,        u"coded"_s,
                        u"alpha"_s,   u"first agreed"_s, u"second agreed"_s};
    // Each coder's two segment counts are folded into one column, agreed before total. With 7
    // segments of which 5 are agreed, f[10] "5" and f[9] "7" give "5/7". The indexes follow
    // rowOf's field order.
    const auto add = [&rows](const QString &name, const AgreementCounts &c) {
        const QStringList f = rowOf(name, c);
        rows << QStringList{f[0],
                            f[1],
                            f[2],
                            f[3],
                            f[4],
                            f[5],
                            f[6],
                            f[7],
                            f[8],
                            f[10] + u'/' + f[9],
                            f[12] + u'/' + f[11]};
    };
    for (const CodeAgreement &c : r.codes)
        add(c.name(), c.counts);
    add(u"(all codes)"_s, r.total);
    // Each column is as wide as its widest entry, header included. For example, the header "kappa"
    // (5) and a value "0.8123" (6) give width 6. Code names are padded on the right, every other
    // column on the left, so the digits line up.
    std::vector<qsizetype> widths(size_t(rows.first().size()), 0);
    for (const QStringList &row : std::as_const(rows)) {
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[size_t(i)] = std::max(widths[size_t(i)], row[i].size());
    }
    QStringList lines;
    for (const QStringList &row : std::as_const(rows)) {
        QString line = row[0].leftJustified(widths[0]);
        for (qsizetype i = 1; i < row.size(); ++i)
            line += u"  "_s + row[i].rightJustified(widths[size_t(i)]);
        lines << line;
    }
    return lines;
}

void section(QStringList &lines, const QString &heading, const QStringList &items)
{
    // An empty list adds nothing, not even the heading, so sections with nothing to report do not
    // appear.
    if (items.isEmpty())
        return;
    lines << QString() << heading;
    for (const QString &i : items)
        lines << u"  "_s + i;
}

} // namespace

QList<QStringList> agreementTableRows(const AgreementResult &r)
{
    QList<QStringList> rows;
    rows << QStringList{
        u"code"_s,         u"both"_s,           u"first only"_s,   u"second only"_s,
        u"neither"_s,      u"agreement"_s,      u"kappa"_s,        u"coded agreement"_s,
        u"alpha"_s,        u"first segments"_s, u"first agreed"_s, u"second segments"_s,
        u"second agreed"_s};
    for (const CodeAgreement &c : r.codes)
        rows << rowOf(c.name(), c.counts);
    // The total row goes through rowOf as well, so its measures come from the summed counts, not
    // from averaging the codes' measures.
    rows << rowOf(u"(all codes)"_s, r.total);
    return rows;
}

QByteArray agreementCsv(const AgreementResult &r)
{
    QString out;
    for (const QStringList &row : agreementTableRows(r)) {
        QStringList fields;
        for (const QString &f : row)
            fields << csvField(f);
        // Every row, the last included, ends in CR LF.
        out += fields.join(u',') + u"\r\n"_s;
    }
    return out.toUtf8();
}

QString agreementTabText(const AgreementResult &r)
{
    QString out;
    for (const QStringList &row : agreementTableRows(r)) {
        QStringList fields;
        for (const QString &f : row)
            fields << QString(f).replace(u'\t', u' ');
        out += fields.join(u'\t') + u'\n';
    }
    return out;
}

QStringList agreementReportLines(const AgreementResult &r)
{
    QStringList lines;
    lines << QString(70, u'-') << u"Agreement of two coders"_s;
    lines << u"First coder:  "_s + r.firstFolder << u"Second coder: "_s + r.secondFolder;
    lines << (r.scope.isEmpty() ? u"Codes: all codes"_s
                                : u"Codes: \"%1\" and the codes below it"_s.arg(r.scope));
    QString texts = u"Texts: %1 compared, %2 characters"_s.arg(r.texts.size()).arg(r.characters);
    // The note names the count of passive texts left out when there are any. Otherwise it says
    // passive texts were included, but only when that option was set.
    if (r.passiveTextsLeftOut > 0)
        texts += u"; %1 passive text(s) left out by the selection"_s.arg(r.passiveTextsLeftOut);
    else if (r.passiveTexts)
        texts += u", passive texts too"_s;
    lines << texts;
    lines << u"Characters are the texts' catalog positions: a line break counts as two "
             u"characters,"_s
          << u"like any other character."_s;
    // The threshold is written with 'g', so 90 appears as "90" and 87.5 as "87.5".
    lines << u"A segment is agreed when the other coder's codings of the same code cover at "
             u"least %1 %"_s.arg(QString::number(r.threshold, 'g', 6))
          << u"of it."_s;
    lines << QString();
    // The table still follows, with its header and an all-zero "(all codes)" row.
    if (r.texts.empty())
        lines << u"No text was compared."_s;
    lines << tableLines(r);
    lines << QString()
          << u"both, first only, second only, neither: characters coded by both coders, by one "
             u"of them only,"_s
          << u"  by neither"_s
          << u"agreement: (both + neither) / all characters; kappa: Cohen's kappa"_s
          << u"coded: both / (both + first only + second only); alpha: Krippendorff's alpha "
             u"(nominal)"_s
          << u"first agreed, second agreed: the segments of each coder that the other covers "
             u"enough,"_s
          << u"  of all its segments; n/a: not defined (the formula divides by zero)"_s;

    section(lines, u"Texts left out"_s, r.textsLeftOut);
    section(lines, u"Codes only the first project has (not compared)"_s, r.firstOnlyCodes);
    section(lines, u"Codes only the second project has (not compared)"_s, r.secondOnlyCodes);
    section(lines, u"Codes left out"_s, r.unclearCodes);
    section(lines, u"Warnings"_s, r.warnings);

    bool any = false;
    for (const CodeAgreement &c : r.codes)
        any = any || !c.stretches.empty();
    lines << QString() << u"Disagreements"_s;
    if (!any) {
        lines << u"  none: the coders coded the same characters with every code"_s;
        return lines;
    }
    lines << u"Each stretch one coder coded with the code and the other did not, in reading "
             u"order:"_s
          << u"the text's file name, begin-end (up to, not including, end) and the text."_s;
    for (const CodeAgreement &c : r.codes) {
        if (c.stretches.empty())
            continue;
        // Widths are computed per code, so each code's listing lines up on its own. The span width
        // is the length of "begin-end": begin 120 and end 1345 give 3 + 4 + 1 = 8.
        qsizetype nameWidth = 0;
        qsizetype spanWidth = 0;
        for (const AgreementStretch &s : c.stretches) {
            nameWidth = std::max(nameWidth, fileNameOf(r.texts[size_t(s.text)].first).size());
            spanWidth = std::max(spanWidth, QString::number(s.begin).size() +
                                                QString::number(s.end).size() + 1);
        }
        lines << QString() << u"%1: %2 stretch(es)"_s.arg(c.name()).arg(c.stretches.size());
        for (const AgreementStretch &s : c.stretches) {
            // "first only " carries a trailing space so it is as long as "second only". The file
            // name is taken from the first project's path of the text that s.text indexes in
            // r.texts.
            lines << u"  "_s + (s.byFirst ? u"first only "_s : u"second only"_s) + u"  "_s +
                         fileNameOf(r.texts[size_t(s.text)].first).leftJustified(nameWidth) +
                         u"  "_s +
                         QString(QString::number(s.begin) + u'-' + QString::number(s.end))
                             .rightJustified(spanWidth) +
                         u"  \""_s + s.excerpt + u'"';
        }
    }
    return lines;
}
