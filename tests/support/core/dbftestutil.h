#pragma once

#include "core/platform/dbase/dbffield.h"
#include "support/core/testutil.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// Helpers shared by the dBase tests: the columns of a variable table, and python3-dbf as the
// independent reader of the tables we write.
namespace dbftest {

using namespace Qt::StringLiterals;

inline QList<DbfField> variableFields()
{
    return {DbfField::integer(u"z__ix"_s), DbfField::integer(u"z__id"_s),
            DbfField::string(u"Name"_s, 255), DbfField::integer(u"SeqNum"_s),
            DbfField::integer(u"NumCod"_s)};
}

inline QList<DbfIndex> variableIndexes()
{
    return {DbfIndex{u"SortIx"_s, u"z__ix"_s}, DbfIndex{u"NodeId"_s, u"z__id"_s}};
}

// A Python 3 that can import the dbf module (Debian's python3-dbf lives with the system
// interpreter, which a PATH python3 may not be), or empty.
inline QString pythonWithDbf()
{
    static const QString found = [] {
        for (const QString &candidate : {u"/usr/bin/python3"_s, u"python3"_s}) {
            QProcess p;
            p.start(candidate, {u"-c"_s, u"import dbf"_s});
            if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit &&
                p.exitCode() == 0)
                return candidate;
        }
        return QString();
    }();
    return found;
}

// The table at path as python3-dbf reads it (see tests/data/dbase/dbfdump.py); on failure an
// empty object and *error.
inline QJsonObject dumpWithPython(const QString &path, QString *error)
{
    QProcess p;
    p.start(pythonWithDbf(), {morlatest::dataPath(u"dbase/dbfdump.py"_s), path});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &parseError);
    if (!doc.isObject()) {
        *error = parseError.errorString();
        return {};
    }
    return doc.object();
}

inline void putU16(QByteArray &b, int at, quint32 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

inline void putU32(QByteArray &b, int at, quint32 v)
{
    putU16(b, at, v & 0xFFFF);
    putU16(b, at + 2, v >> 16);
}

inline quint32 u16(const QByteArray &b, int at)
{
    return uchar(b[at]) | quint32(uchar(b[at + 1])) << 8;
}

inline quint32 u32(const QByteArray &b, int at)
{
    return u16(b, at) | u16(b, at + 2) << 16;
}

} // namespace dbftest
