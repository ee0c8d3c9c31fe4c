#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The figures of a chart as a table of texts: a header row, then one row per code. The window
// shows it beside the picture and saves it, morla-cli writes it; both as CSV.
struct FigureTable
{
    QStringList header;
    QList<QStringList> rows;
};

// The table as CSV: fields separated by commas, a field holding a comma, a double quote or a
// line break enclosed in double quotes (a double quote inside doubled), each row ended by
// lineEnd.
QString csvText(const FigureTable &table, const QString &lineEnd = QStringLiteral("\r\n"));

// Writes csvText (lines ended by CR LF) in UTF-8 to path, atomically: a failure leaves what was
// there. False, with *error naming the file and the reason.
bool writeCsvFile(const QString &path, const FigureTable &table, QString *error);
