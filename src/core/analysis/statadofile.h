#pragma once

#include <QDateTime>
#include <QString>

struct ExportData;

// The STATA do-file of data: "clear", comment lines naming filePath and the time, an "input"
// block with one line per record (continued with " ///"), "end", then the variable and value
// labels. Labels with quotes, left quotes or dollar signs are written in compound quotes with
// the macro characters escaped; such a string value is set after the data with "replace ... in"
// and an expression in which those characters are char() calls. Lines end in "\n".
QString stataDoFileText(const ExportData &data, const QString &filePath, const QDateTime &when);
