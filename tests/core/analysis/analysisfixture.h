#pragma once

#include "core/catalog/catalogfilename.h"
#include "core/nodes/nodetree.h"
#include "core/project/projectlifecycle.h"
#include "core/project/projectopener.h"
#include "core/project/projectsession.h"
#include "core/variables/variableschema.h"
#include "core/variables/variabletable.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// An interview project "Study" with three texts, coded so that every count is known:
//
// Study (0)
//   files (1)           values: group (string 8), age (integer)
//     /t/anna.txt (2)   group "A", age 34; length 100
//     /t/bo.txt (3)     passive; group "B", age 51; length 50
//     /t/cara.txt (4)   length 10
//   Emotions (5)
//     Anger (6)         anna [10,20] [50,55]; bo [0,9]; cara [0,5]
//     Joy (7)           anna [15,30]
//   Work (8)            values: kind (string 6), rate (integer)
//     Paid (9)          "cash", 10; anna [0,40]; bo [5,14]; cara [3,8]
//     Unpaid (10)       "none", 0; anna [50,60]
//   Quiet (11)          passive; anna [12,18]
//   Trash (12)
//     Old (13)
namespace analysistest {

using namespace Qt::StringLiterals;

inline const QByteArray studyNodeFile = "0 0 0 0 0 Study\r\n"
                                        "1 1 0 8421376 8 files\r\n"
                                        "2 2 0 8421376 0 /t/anna.txt\r\n"
                                        "3 2 0 8421376 1 /t/bo.txt\r\n"
                                        "4 2 0 8421376 0 /t/cara.txt\r\n"
                                        "5 1 0 0 0 Emotions\r\n"
                                        "6 2 0 0 0 Anger\r\n"
                                        "7 2 0 0 0 Joy\r\n"
                                        "8 1 0 0 8 Work\r\n"
                                        "9 2 0 0 0 Paid\r\n"
                                        "10 2 0 0 0 Unpaid\r\n"
                                        "11 1 0 0 1 Quiet\r\n"
                                        "12 1 0 0 2 Trash\r\n"
                                        "13 2 0 0 0 Old\r\n";

// A catalog file: the main segment's record, then one record per (begin, end, node id).
inline QByteArray catalogBytes(int length, const QList<std::array<int, 3>> &segments)
{
    QByteArray out = "0 " + QByteArray::number(length) + " 0 0 -1 -1\r\n";
    int number = 1;
    for (const auto &s : segments)
        out += QByteArray::number(s[0]) + ' ' + QByteArray::number(s[1]) + ' ' +
               QByteArray::number(s[2]) + ' ' + QByteArray::number(number++) + " -1 -1\r\n";
    return out;
}

// Writes the Study project into parent; returns its folder (empty after a failed QVERIFY).
inline QString writeStudy(const QString &parent)
{
    const QString folder = parent + u"/Study.mpf"_s;
    if (!morlatest::makeProjectFolder(folder, studyNodeFile))
        return QString();
    const auto cat = [&](const QString &text, const QByteArray &bytes) {
        return morlatest::writeAll(catalogFileName(folder, text), bytes);
    };
    bool ok = cat(
        u"/t/anna.txt"_s,
        catalogBytes(
            100, {{0, 40, 9}, {10, 20, 6}, {12, 18, 11}, {15, 30, 7}, {50, 55, 6}, {50, 60, 10}}));
    ok = ok && cat(u"/t/bo.txt"_s, catalogBytes(50, {{0, 9, 6}, {5, 14, 9}}));
    ok = ok && cat(u"/t/cara.txt"_s, catalogBytes(10, {{0, 5, 6}, {3, 8, 9}}));

    // The variables, filled in through the program's own table layer.
    NodeTree tree;
    ok = ok && ProjectOpener::read(folder, tree).ok;
    QString error;
    VariableTable *files = ok ? variableTable(tree.filesNode()) : nullptr;
    VariableTable *work = ok ? variableTable(tree.findNodeById(8)) : nullptr;
    ok = files && work &&
         addVariables(*files, {u"group"_s, u"age"_s}, {u"8"_s, u"0"_s}, folder, &error) &&
         addVariables(*work, {u"kind"_s, u"rate"_s}, {u"6"_s, u"0"_s}, folder, &error);
    ok = ok && files->dbf().updateRow(0, {{u"group"_s, u"A"_s}, {u"age"_s, 34}}) &&
         files->dbf().updateRow(1, {{u"group"_s, u"B"_s}, {u"age"_s, 51}}) &&
         work->dbf().updateRow(0, {{u"kind"_s, u"cash"_s}, {u"rate"_s, 10}}) &&
         work->dbf().updateRow(1, {{u"kind"_s, u"none"_s}, {u"rate"_s, 0}});
    if (!ok) {
        QTest::qFail(qPrintable(u"fixture: "_s + error), __FILE__, __LINE__);
        return QString();
    }
    return folder;
}

// Opens a project folder into session as the program does.
inline bool openStudy(ProjectSession &session, const QString &folder)
{
    const ProjectOpenReport r = ProjectOpener::read(folder, session.tree);
    if (!r.ok)
        return false;
    session.setProject(r.paths);
    return true;
}

// What PSPP made of a syntax file: its messages, and the data set as CSV rows (the first row
// the variable names).
struct PsppRun
{
    QString output;
    QList<QStringList> rows;
    bool clean() const
    {
        return !output.contains(u"error"_s, Qt::CaseInsensitive) &&
               !output.contains(u"warning"_s, Qt::CaseInsensitive);
    }
};

// A CSV line as PSPP writes it: fields split at commas, double quotes around a field that
// needs them, doubled inside.
inline QStringList csvFields(const QString &line)
{
    QStringList out;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            out << field;
            field.clear();
        } else {
            field += c;
        }
    }
    out << field;
    return out;
}

// Runs the syntax file through pspp in its default syntax mode, followed by a command that
// writes the data set as CSV.
inline PsppRun runPspp(const QString &syntaxFile)
{
    PsppRun r;
    const QString pspp = QStandardPaths::findExecutable(u"pspp"_s);
    if (pspp.isEmpty()) {
        QTest::qFail("pspp is not installed (Debian package pspp)", __FILE__, __LINE__);
        return r;
    }
    const QString dir = QFileInfo(syntaxFile).absolutePath();
    const QString csv = dir + u"/pspp-data.csv"_s;
    const QString wrapper = dir + u"/pspp-run.sps"_s;
    QByteArray text = morlatest::readAll(syntaxFile);
    text += "SAVE TRANSLATE /OUTFILE='" + csv.toUtf8() +
            "' /TYPE=CSV /FIELDNAMES /REPLACE /CELLS=VALUES.\r\n";
    morlatest::writeAll(wrapper, text);
    QFile::remove(csv);
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(pspp, {wrapper});
    p.waitForFinished(60000);
    r.output = QString::fromUtf8(p.readAll());
    const QStringList lines =
        QString::fromUtf8(morlatest::readAll(csv)).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &l : lines)
        r.rows << csvFields(QString(l).remove(u'\r'));
    return r;
}

} // namespace analysistest
