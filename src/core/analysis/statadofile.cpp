#include "core/analysis/statadofile.h"

#include "core/analysis/exportdata.h"
#include "core/platform/datetext.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString oneLine(QString s)
{
    for (QChar &c : s) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    }
    return s;
}

// Characters that a do-file does not take as they are inside a quoted text: the double quote
// ends it, the left quote and the dollar sign start a macro, and a backslash escapes them.
bool isSpecial(QChar c)
{
    return c == u'"' || c == u'`' || c == u'$' || c == u'\\';
}

bool hasSpecial(const QString &s)
{
    return std::any_of(s.cbegin(), s.cend(), isSpecial);
}

// A label: in double quotes when it holds nothing special, else in compound quotes with the
// macro characters escaped. A closing or opening compound quote inside the text ("' or `")
// would end or nest the quotes: a space goes between its two characters.
QString labelQuoted(const QString &s)
{
    QString t = oneLine(s);
    if (!hasSpecial(t))
        return u'"' + t + u'"';
    t.replace(u"\"'"_s, u"\" '"_s);
    t.replace(u"`\""_s, u"` \""_s);
    t.replace(u"`"_s, u"\\`"_s);
    t.replace(u"$"_s, u"\\$"_s);
    return u"`\""_s + t + u"\"'"_s;
}

// A string value as an expression made of quoted pieces and char() for every special
// character, so that nothing in it is read as a quote or a macro.
QString valueExpression(const QString &s)
{
    QStringList parts;
    QString piece;
    for (QChar c : s) {
        if (isSpecial(c)) {
            if (!piece.isEmpty())
                parts << u'"' + piece + u'"';
            piece.clear();
            parts << u"char("_s + QString::number(c.unicode()) + u')';
        } else {
            piece += c;
        }
    }
    if (!piece.isEmpty() || parts.isEmpty())
        parts << u'"' + piece + u'"';
    return parts.join(u" + "_s);
}

void appendPairs(QString &out, const QList<std::pair<qint64, qint64>> &pairs)
{
    for (qsizetype k = 0; k < pairs.size(); ++k) {
        if (k > 0 && k % 15 == 0)
            out += u" /// \n"_s;
        out += u' ' + QString::number(pairs[k].first) + u' ' + QString::number(pairs[k].second);
    }
}

} // namespace

QString stataDoFileText(const ExportData &data, const QString &filePath, const QDateTime &when)
{
    const bool values = data.form == ExportData::Form::Values;
    QList<ExportColumn> columns = data.stringColumns + data.otherColumns;
    std::sort(columns.begin(), columns.end(),
              [](const ExportColumn &a, const ExportColumn &b) { return a.index < b.index; });

    QString out;
    out += u"clear\n"_s;
    out += u"//  Velmoran Morla generated do-file - "_s + stampText(when) + u'\n';
    out += u"//  File name "_s + oneLine(filePath) + u'\n';

    // The variables.
    out += u"input ///\n"_s;
    QStringList declared;
    for (qsizetype k = 0; k < data.stringColumns.size(); ++k) {
        declared << u"str"_s + QString::number(exportStringWidth(data, k)) + u" v"_s +
                        QString::number(data.stringColumns[k].index);
    }
    out += declared.join(u' ');
    if (!data.stringColumns.isEmpty())
        out += values ? u" ///\n"_s : u" /// \n"_s;
    for (const ExportColumn &c : data.otherColumns)
        out += u" v"_s + QString::number(c.index);
    if (!data.otherColumns.isEmpty())
        out += u" ///\n"_s;
    if (values)
        out += u" FileId ///\n"_s;
    for (const ExportNode &n : data.nodes)
        out += u" nn"_s + QString::number(n.id) + u" ns"_s + QString::number(n.id);
    out += u'\n';

    // The data, one line per record (joined by " ///").
    QString fixups;
    for (qsizetype r = 0; r < data.records.size(); ++r) {
        const ExportRecord &rec = data.records[r];
        for (qsizetype k = 0; k < rec.strings.size(); ++k) {
            const QString v = oneLine(rec.strings[k]);
            if (hasSpecial(v)) {
                out += u"\"\"  "_s;
                fixups += u"replace v"_s + QString::number(data.stringColumns[k].index) + u" = "_s +
                          valueExpression(v) + u" in "_s + QString::number(r + 1) + u'\n';
            } else {
                out += u'"' + v + u"\"  "_s;
            }
        }
        for (qint64 v : rec.numbers)
            out += QString::number(v) + u"  "_s;
        if (values)
            out += QString::number(rec.fileId);
        // A record without pairs must not run on into the next one.
        out += rec.pairs.isEmpty() ? u"\n"_s : u" ///\n"_s;
        appendPairs(out, rec.pairs);
        if (!rec.pairs.isEmpty())
            out += values ? u"\n"_s : u" \n"_s;
    }
    out += u"end\n"_s;
    out += fixups;

    // Labels.
    if (values) {
        out += u"label variable FileId \"Idendity number for file\""_s;
        for (const ExportColumn &c : columns)
            out += u"\nlabel variable  v"_s + QString::number(c.index) + u' ' +
                   labelQuoted(c.name) + u' ';
        for (const ExportNode &n : data.nodes) {
            const QString id = QString::number(n.id);
            out += u"\nlabel variable  nn"_s + id + u' ' + labelQuoted(n.name + u" number"_s);
            out += u"\nlabel variable  ns"_s + id + u' ' + labelQuoted(n.name + u" size"_s);
        }
        out += u"\nlabel define v3lbl "_s;
        for (const ExportLabel &l : data.seqLabels)
            out += u" ///\n "_s + QString::number(l.value) + u"  "_s + labelQuoted(l.text);
        out += u"\nlabel values v3 v3lbl\n"_s;
        out += u"label define FileIdlbl "_s;
        for (const ExportLabel &l : data.fileLabels)
            out += u" ///\n "_s + QString::number(l.value) + u' ' + labelQuoted(l.text);
        out += u"\nlabel values FileId FileIdlbl\n"_s;
    } else {
        for (const ExportColumn &c : columns)
            out += u"label variable  v"_s + QString::number(c.index) + u' ' + labelQuoted(c.name) +
                   u'\n';
        for (const ExportNode &n : data.nodes) {
            const QString id = QString::number(n.id);
            out += u"\nlabel variable nn"_s + id + u' ' + labelQuoted(n.name + u" number"_s) + u' ';
            out += u"\nlabel variable ns"_s + id + u' ' + labelQuoted(n.name + u" size"_s) + u' ';
        }
        out += u"\nlabel define v3lbl "_s;
        for (const ExportLabel &l : data.seqLabels)
            out += u" ///\n "_s + QString::number(l.value) + u"  "_s + labelQuoted(l.text) + u' ';
        out += u"\nlabel values v3 v3lbl\n"_s;
    }
    return out;
}
