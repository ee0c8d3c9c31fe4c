/*
 * Holds the two helpers the export writers share: string widths counted in UTF-8 bytes, and
 * writing the text to disk.
 */
#include "core/analysis/exportdata.h"

#include "core/platform/atomicfile.h"
#include "core/platform/codepage.h"

using namespace Qt::StringLiterals;

int exportStringWidth(const ExportData &data, qsizetype k)
{
    // Never below 1, even for a column of size 0; records holding fewer strings are passed over.
    int width = std::max(1, data.stringColumns.at(k).size);
    for (const ExportRecord &r : data.records) {
        if (k < r.strings.size())
            width = std::max(width, int(r.strings.at(k).toUtf8().size()));
    }
    return width;
}

bool writeExportFile(const QString &path, const QString &text, QString *error)
{
    QString crlf = text;
    crlf.replace(u"\n"_s, u"\r\n"_s);
    return writeFileAtomically(path, storedtext::encode(crlf), error);
}
