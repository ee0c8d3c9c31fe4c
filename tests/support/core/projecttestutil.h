#pragma once

#include "core/platform/dbase/dbftable.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Helpers of the project tests: text files to choose, the rows of a table as our layer reads
// them, and the same table as python3-dbf (an independent reader) reads it.
namespace projecttest {

using namespace Qt::StringLiterals;

// Makes empty files with these names in folder; returns their paths.
inline QStringList makeFiles(const QString &folder, const QStringList &names)
{
    QDir().mkpath(folder);
    QStringList out;
    for (const QString &n : names) {
        const QString path = folder + u'/' + n;
        morlatest::writeAll(path, QByteArray("text"));
        out << path;
    }
    return out;
}

// Every row of the table at path, each a list of its values in column order.
inline QList<QVariantList> rowsOf(const QString &path)
{
    DbfTable t;
    QList<QVariantList> out;
    if (!t.open(path))
        return out;
    for (int r = 0; r < t.rowCount(); ++r) {
        QVariantList row;
        for (int f = 0; f < t.fieldCount(); ++f)
            row << t.value(r, f);
        out << row;
    }
    return out;
}

// A Python 3 that imports dbf (Debian's python3-dbf lives with /usr/bin/python3), or empty.
inline QString pythonWithDbf()
{
    for (const QString &candidate : {u"/usr/bin/python3"_s, u"python3"_s}) {
        QProcess p;
        p.start(candidate, {u"-c"_s, u"import dbf"_s});
        if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return candidate;
    }
    return QString();
}

// The table as python3-dbf reads it: {"fields": [...], "rows": [[...], ...]}, text values
// without their padding blanks, empty numbers null. Empty object and *error on failure.
inline QJsonObject readWithPythonDbf(const QString &path, QString *error)
{
    static const QString python = pythonWithDbf();
    if (python.isEmpty()) {
        *error = u"no python3 with the dbf module (Debian package python3-dbf)"_s;
        return {};
    }
    const QString script = uR"(
import dbf, json, sys
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
rows = []
for r in t:
    rows.append([v.rstrip(' ') if isinstance(v, str) else v for v in r])
print(json.dumps({"fields": list(t.field_names), "rows": rows}))
t.close()
)"_s;
    QProcess p;
    p.start(python, {u"-c"_s, script, path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace projecttest
