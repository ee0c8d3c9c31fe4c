#pragma once

#include <QDateTime>
#include <QString>

struct ExportData;

// The SPSS syntax file of data: comment lines naming filePath and the time, the variables
// ("Data List Free"), their labels, the value labels of v3 (and FileId), and the records
// between "BEGIN DATA" and "END DATA.". Names and values are quoted so that no text can end a
// command or a value: apostrophes in labels are doubled; a data value with an apostrophe is
// quoted with double quotes, and one with both kinds is set after the data by its case number.
// Lines end in "\n".
QString spssSyntaxText(const ExportData &data, const QString &filePath, const QDateTime &when);
