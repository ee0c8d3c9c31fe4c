#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The data set that the SPSS and STATA exports write: the variables, the value labels and one
// record per text file (files form) or per value and text file (values form). The counting
// fills it; the two writers only lay it out in their own syntax.
struct ExportColumn
{
    int index = 0; // the column's index in the variable table; its variable is "v" + index
    QString name;  // the column name, the variable's label
    bool isString = false;
    int size = 0; // a string column's size
};

struct ExportNode
{
    qint32 id = 0; // its variables are "nn" + id (segments or blocks) and "ns" + id (characters)
    QString name;
};

struct ExportLabel
{
    qint64 value = 0;
    QString text;
};

struct ExportRecord
{
    QStringList strings;                    // the string columns' values, in column order
    QList<qint64> numbers;                  // the other columns' values, in column order
    qint32 fileId = 0;                      // the text file's node identifier (values form)
    QList<std::pair<qint64, qint64>> pairs; // N and L of every exported node, in node order
};

struct ExportData
{
    enum class Form {
        Files,  // the files node: one record per text file
        Values, // another values node: records per value (and text file), with FileId
    };
    Form form = Form::Files;
    QList<ExportColumn> stringColumns; // in column order
    QList<ExportColumn> otherColumns;  // in column order
    QList<ExportNode> nodes;
    QList<ExportLabel> seqLabels;  // labels of v3: the table's rows, SeqNum and name
    QList<ExportLabel> fileLabels; // labels of FileId (values form): the counted text files
    QList<ExportRecord> records;
};

// The width of string column number k of data.stringColumns: the column's size, or more when a
// value takes more bytes in UTF-8 (statistics packages count string widths in bytes, and a
// narrower width would cut the value).
int exportStringWidth(const ExportData &data, qsizetype k);

// Writes an export's text to path with CR LF line ends, in cp1252 or, when the text holds a
// character cp1252 cannot, in UTF-8 behind a byte-order mark; atomically, so that a failure
// leaves what was there. False, with *error naming the file and the reason, on failure.
bool writeExportFile(const QString &path, const QString &text, QString *error);
