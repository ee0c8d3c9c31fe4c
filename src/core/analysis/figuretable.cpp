/*
 * Turns a FigureTable into CSV text row by row, quoting only the fields that need it, and saves
 * that text through writeFileAtomically.
 */
#include "core/analysis/figuretable.h"

#include "core/platform/atomicfile.h"

using namespace Qt::StringLiterals;

namespace {

QString csvField(const QString &field)
{
    // A field with no comma, double quote, CR or LF is written as it is. For example, a"b,c
    // becomes "a""b,c".
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n') &&
        !field.contains(u'\r'))
        return field;
    QString quoted = field;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

void appendRow(QString &out, const QStringList &row, const QString &lineEnd)
{
    // An empty row yields only lineEnd.
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (i > 0)
            out += u',';
        out += csvField(row[i]);
    }
    out += lineEnd;
}

} // namespace

QString csvText(const FigureTable &table, const QString &lineEnd)
{
    QString out;
    appendRow(out, table.header, lineEnd);
    for (const QStringList &row : table.rows)
        appendRow(out, row, lineEnd);
    return out;
}

bool writeCsvFile(const QString &path, const FigureTable &table, QString *error)
{
    return writeFileAtomically(path, csvText(table).toUtf8(), error);
}
