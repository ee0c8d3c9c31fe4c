#include "core/analysis/spsssyntax.h"

#include "core/analysis/exportdata.h"
#include "core/platform/datetext.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A name or value on one line: a line break or other control character would end a label or
// a data value in the middle.
QString oneLine(QString s)
{
    for (QChar &c : s) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    }
    return s;
}

// A quoted text in the syntax: apostrophes doubled, which ends neither the text nor the command.
QString syntaxQuoted(const QString &s)
{
    QString q = oneLine(s);
    q.replace(u"'"_s, u"''"_s);
    return u'\'' + q + u'\'';
}

// A string in free-format data: data values do not take a doubled quote, so a value with an
// apostrophe is quoted with double quotes. A value with both kinds cannot be written in the
// data at all; it is left empty there and set after the data (needsFixup).
QString dataQuoted(const QString &value, bool *needsFixup)
{
    const QString v = oneLine(value);
    const bool apostrophe = v.contains(u'\'');
    const bool quote = v.contains(u'"');
    *needsFixup = apostrophe && quote;
    if (*needsFixup)
        return u"''"_s;
    if (apostrophe)
        return u'"' + v + u'"';
    return u'\'' + v + u'\'';
}

// After every fifteen pairs of a record, when another follows, the pairs go on on a new line.
// Free-format data reads across lines, so nothing marks the continuation.
void appendPairs(QString &out, const QList<std::pair<qint64, qint64>> &pairs)
{
    for (qsizetype k = 0; k < pairs.size(); ++k) {
        if (k > 0 && k % 15 == 0)
            out += u'\n';
        out += u' ' + QString::number(pairs[k].first) + u' ' + QString::number(pairs[k].second);
    }
    if (!pairs.isEmpty())
        out += u'\n';
}

} // namespace

QString spssSyntaxText(const ExportData &data, const QString &filePath, const QDateTime &when)
{
    const bool values = data.form == ExportData::Form::Values;
    QList<ExportColumn> columns = data.stringColumns + data.otherColumns;
    std::sort(columns.begin(), columns.end(),
              [](const ExportColumn &a, const ExportColumn &b) { return a.index < b.index; });

    QString out;
    out += u"COMMENT  Velmoran Morla generated syntax file - "_s + stampText(when) + u'\n';
    out += u"COMMENT  File name "_s + oneLine(filePath) + u"\n\n"_s;

    // The variables.
    out += u"Data List Free / \n"_s;
    for (qsizetype k = 0; k < data.stringColumns.size(); ++k) {
        const ExportColumn &c = data.stringColumns[k];
        out += u" v"_s + QString::number(c.index) + u"(A"_s +
               QString::number(exportStringWidth(data, k)) + u')';
    }
    if (!data.stringColumns.isEmpty())
        out += u'\n';
    for (const ExportColumn &c : data.otherColumns)
        out += u" v"_s + QString::number(c.index);
    if (!data.otherColumns.isEmpty())
        out += u'\n';
    if (values)
        out += u" FileId\n"_s;
    for (const ExportNode &n : data.nodes)
        out += u" nn"_s + QString::number(n.id) + u" ns"_s + QString::number(n.id);
    out += u".\n"_s;

    // Variable labels.
    const QString indent = values ? u" "_s : QString();
    out += u"\nVARIABLE LABELS "_s;
    if (values)
        out += u"\n FileId 'Idendity number for file'"_s;
    for (const ExportColumn &c : columns)
        out += u'\n' + indent + u'v' + QString::number(c.index) + u' ' + syntaxQuoted(c.name);
    for (const ExportNode &n : data.nodes) {
        const QString id = QString::number(n.id);
        out += u'\n' + indent + u"nn"_s + id + u' ' + syntaxQuoted(n.name + u" number"_s);
        out += u'\n' + indent + u"ns"_s + id + u' ' + syntaxQuoted(n.name + u" size"_s);
    }
    out += u".\n"_s;

    // Value labels: the table's rows, and in the values form the text files.
    out += values ? u"\nVALUE LABELS \n v3"_s : u"VALUE LABELS\n V3"_s;
    for (const ExportLabel &l : data.seqLabels)
        out += u"\n "_s + QString::number(l.value) + u"  "_s + syntaxQuoted(l.text);
    if (values) {
        out += u"\n/\n FileId"_s;
        for (const ExportLabel &l : data.fileLabels)
            out += u"\n "_s + QString::number(l.value) + u' ' + syntaxQuoted(l.text);
    }
    out += u".\n"_s;

    // The data.
    out += values ? u"\nBEGIN DATA\n"_s : u"BEGIN DATA\n"_s;
    QString fixups;
    for (qsizetype r = 0; r < data.records.size(); ++r) {
        const ExportRecord &rec = data.records[r];
        for (qsizetype k = 0; k < rec.strings.size(); ++k) {
            bool fixup = false;
            out += dataQuoted(rec.strings[k], &fixup) + u"  "_s;
            if (fixup) {
                fixups += u"IF ($CASENUM = "_s + QString::number(r + 1) + u") v"_s +
                          QString::number(data.stringColumns[k].index) + u" = "_s +
                          syntaxQuoted(rec.strings[k]) + u".\n"_s;
            }
        }
        for (qint64 v : rec.numbers)
            out += QString::number(v) + u"  "_s;
        if (values)
            out += QString::number(rec.fileId) + u' ';
        out += u'\n';
        appendPairs(out, rec.pairs);
    }
    out += u"END DATA.\n"_s;
    if (!fixups.isEmpty())
        out += fixups + u"EXECUTE.\n"_s;
    return out;
}
