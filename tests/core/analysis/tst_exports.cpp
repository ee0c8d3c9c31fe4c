/*
 * Checks the export data built from a study and the SPSS syntax and STATA do-files written from
 * it. SPSS files are loaded by running PSPP, and their rows are compared as text. Do-files are
 * read back by the small parser in the anonymous namespace, which splits input variables, records
 * and trailing label commands. handMade builds ExportData directly, to check line splitting for
 * many nodes and the escaping of hostile values and names, without a study behind them.
 */
#include "core/analysis/analysisfixture.h"
#include "core/analysis/analysisrun.h"
#include "core/analysis/exportbuilder.h"
#include "core/analysis/spsssyntax.h"
#include "core/analysis/statadofile.h"
#include "support/core/testregistry.h"

#include <QMap>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace analysistest;

namespace {

// A do-file read the way STATA reads its structure: lines joined where they end in "///",
// "input" with its variable list, one line of values per record up to "end", then the other
// commands. Quoted texts are taken whole, compound quotes included.
struct DoFile
{
    // Lines continued with "///" have already been joined when they land in any of these lists.
    QStringList head;                             // the lines before "input"
    QList<std::pair<QString, QString>> variables; // name, "strN" or "" for numbers
    // One token list per data line, in the form tokens() returns.
    QList<QStringList> records;
    QStringList commands; // the lines after "end"
    // Holds the last problem met. An empty value means the do-file parsed as expected.
    QString problem;
};

// Splits a line at spaces into words. Quoted texts come back whole and prefixed with "S:", so a
// string can be told from a bare word, and an empty string still counts as one value.
QStringList tokens(const QString &line, QString *problem)
{
    QStringList out;
    qsizetype i = 0;
    while (i < line.size()) {
        if (line[i] == u' ') {
            ++i;
            continue;
        }
        QString t;
        // A compound quote opens with a backtick and a double quote, and closes with a double
        // quote and an apostrophe. Inner pairs nest, and an opening preceded by a backslash is not
        // counted.
        if (line.mid(i, 2) == u"`\""_s) {
            int depth = 0;
            qsizetype j = i;
            for (; j < line.size(); ++j) {
                if (line.mid(j, 2) == u"`\""_s && (j == 0 || line[j - 1] != u'\\'))
                    ++depth;
                else if (line.mid(j, 2) == u"\"'"_s && --depth == 0)
                    break;
            }
            // An unbalanced quote sets the problem and returns the tokens found so far.
            if (depth != 0) {
                *problem = u"unbalanced compound quotes: "_s + line;
                return out;
            }
            // The delimiters are dropped, and backslash-escaped backticks and dollar signs are
            // turned back into plain characters.
            t = line.mid(i + 2, j - i - 2);
            t.replace(u"\\`"_s, u"`"_s).replace(u"\\$"_s, u"$"_s);
            out << u"S:"_s + t;
            i = j + 2;
        } else if (line[i] == u'"') {
            const qsizetype j = line.indexOf(u'"', i + 1);
            if (j < 0) {
                *problem = u"unclosed quote: "_s + line;
                return out;
            }
            out << u"S:"_s + line.mid(i + 1, j - i - 1);
            i = j + 1;
        } else {
            // A bare word runs to the next space, or to the end of the line.
            qsizetype j = line.indexOf(u' ', i);
            if (j < 0)
                j = line.size();
            out << line.mid(i, j - i);
            i = j;
        }
    }
    return out;
}

DoFile parseDoFile(const QByteArray &bytes)
{
    DoFile d;
    // Records are split on CR LF only. A lone CR or LF left inside a piece is flagged below.
    QStringList raw = QString::fromUtf8(bytes).split(u"\r\n"_s);
    // The file's final CR LF leaves one empty piece, which is not a line.
    if (raw.last().isEmpty())
        raw.removeLast();
    QStringList lines;
    QString pending;
    for (const QString &l : raw) {
        if (l.contains(u'\n') || l.contains(u'\r'))
            d.problem = u"a bare line feed or carriage return"_s;
        const QString t = l.trimmed();
        // A line ending in "///" is carried forward without the marker and joined to the next line
        // with a space, so a record split over several lines becomes one.
        if (t.endsWith(u"///"_s)) {
            pending += l.left(l.lastIndexOf(u"///"_s)) + u' ';
            continue;
        }
        lines << pending + l;
        pending.clear();
    }
    qsizetype i = 0;
    // Everything before the "input" command is kept as the head.
    while (i < lines.size() && !lines[i].startsWith(u"input"_s))
        d.head << lines[i++];
    if (i == lines.size()) {
        d.problem = u"no input"_s;
        return d;
    }
    // After "input", "strN NAME" declares a string variable, and a bare NAME declares a number.
    const QStringList vars = tokens(lines[i++].mid(5), &d.problem);
    for (qsizetype k = 0; k < vars.size(); ++k) {
        if (vars[k].startsWith(u"str"_s))
            d.variables << std::pair(vars[k + 1], vars[k]), ++k;
        else
            d.variables << std::pair(vars[k], QString());
    }
    // Every data line must hold one token per declared variable, up to the "end" line.
    for (; i < lines.size() && lines[i] != u"end"_s; ++i) {
        const QStringList values = tokens(lines[i], &d.problem);
        if (values.size() != d.variables.size())
            d.problem = u"record of %1 values: "_s.arg(values.size()) + lines[i];
        d.records << values;
    }
    if (i == lines.size())
        d.problem = u"no end"_s;
    // When "end" is missing, i equals the size, and mid() gives an empty command list.
    d.commands = lines.mid(i + 1);
    return d;
}

// The labels the commands after "end" define: "variable NAME" and "define SET VALUE".
QMap<QString, QString> doFileLabels(const DoFile &d, QString *problem)
{
    QMap<QString, QString> labels;
    for (const QString &c : d.commands) {
        if (c.isEmpty())
            continue;
        const QStringList t = tokens(c, problem);
        // The label text token carries the "S:" prefix, which mid(2) removes.
        if (t.size() == 4 && t[0] == u"label"_s && t[1] == u"variable"_s)
            labels[t[2]] = t[3].mid(2);
        else if (t.size() >= 3 && t[0] == u"label"_s && t[1] == u"define"_s) {
            // The define command lists value and text pairs after the set name. Each pair is
            // stored under the key "SET VALUE", for example "v3lbl 3".
            for (qsizetype k = 3; k + 1 < t.size(); k += 2)
                labels[t[2] + u' ' + t[k]] = t[k + 1].mid(2);
        } else if (!(t.size() == 4 && t[0] == u"label"_s && t[1] == u"values"_s) &&
                   !(t.size() >= 5 && t[0] == u"replace"_s))
            *problem = u"unexpected command: "_s + c;
    }
    return labels;
}

// A hand-made data set in the files form: a string column v5, numbers v3 and v4, and the
// given nodes with pairs (k, 100 + k) in record r (N = r * 10 + k).
ExportData handMade(int nodes, const QStringList &values, const QString &nodeName = u"node"_s)
{
    ExportData d;
    d.stringColumns << ExportColumn{5, u"group"_s, true, 8};
    d.otherColumns << ExportColumn{3, u"SeqNum"_s, false, 11}
                   << ExportColumn{4, u"NumCod"_s, false, 11};
    for (int k = 0; k < nodes; ++k)
        d.nodes << ExportNode{k, nodeName + QString::number(k)};
    for (int r = 0; r < values.size(); ++r) {
        ExportRecord rec;
        rec.strings << values[r];
        // The numbers are SeqNum = r + 1 and NumCod = 0. For example, record 1 with k = 3 holds
        // the pair (13, 103).
        rec.numbers << r + 1 << 0;
        for (int k = 0; k < nodes; ++k)
            rec.pairs << std::pair<qint64, qint64>(r * 10 + k, 100 + k);
        d.records << rec;
        // Each record's sequence number is labelled with "file " and its group value.
        d.seqLabels << ExportLabel{r + 1, u"file "_s + values[r]};
    }
    return d;
}

} // namespace

class ExportTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    const QDateTime m_when{QDate(2026, 3, 5), QTime(9, 8, 7)};
    // Numbers each SPSS output folder, so several writes in one slot do not overwrite each other.
    int m_files = 0;

    QString writeSpss(const ExportData &d)
    {
        const QString path = m_dir.filePath(u"out%1/export.sps"_s.arg(++m_files));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QString error;
        // A write failure is only printed, and the path is still returned, so the PSPP run that
        // follows reports the missing file.
        if (!writeExportFile(path, spssSyntaxText(d, path, m_when), &error))
            qWarning("%s", qPrintable(error));
        return path;
    }

    ExportBuild build(const QString &name, qint32 node, bool accumulated, ProjectSession &s)
    {
        // A study that fails to open yields an empty build, so the ok() check at the call site
        // fails.
        if (!openStudy(s, writeStudy(m_dir.filePath(name))))
            return {};
        AnalysisRun run(s);
        return buildExportData(run, s.tree.findNodeById(node), accumulated);
    }

private Q_SLOTS:
    void spss_filesForm_loadsWithTheCounts()
    {
        ProjectSession s;
        // Node 1 gives the files form: one record per text, with a count and a size for every
        // node.
        const ExportBuild b = build(u"spssfiles"_s, 1, false, s);
        QVERIFY2(b.ok(), qPrintable(b.error + b.refusal));
        const QString path = writeSpss(b.data);
        const QByteArray bytes = morlatest::readAll(path);
        // The syntax file starts with the generator comment, stamped with m_when, and then the
        // file's own path.
        QVERIFY(bytes.startsWith("COMMENT  Velmoran Morla generated syntax file - Thu Mar 05 "
                                 "09:08:07 2026\r\nCOMMENT  File name "));
        const PsppRun p = runPspp(path);
        QVERIFY2(p.clean(), qPrintable(p.output));
        // Every text has its record, the passive one (bo) too; the Trash is not exported.
        QCOMPARE(
            p.rows,
            QList<QStringList>({
                u"v5,v3,v4,v6,nn0,ns0,nn5,ns5,nn6,ns6,nn7,ns7,nn8,ns8,nn9,ns9,nn10,ns10,nn11,ns11"_s
                    .split(u','),
                u"A,1,0,34,1,101,0,0,2,17,1,16,0,0,1,41,1,11,1,7"_s.split(u','),
                u"B,2,0,51,1,51,0,0,1,10,0,0,0,0,1,10,0,0,0,0"_s.split(u','),
                u",3,0,0,1,11,0,0,1,6,0,0,0,0,1,6,0,0,0,0"_s.split(u','),
            }));
        // The sequence numbers carry the text names as value labels.
        QVERIFY(bytes.contains("VALUE LABELS\r\n V3\r\n 1  'anna.txt'\r\n 2  'bo.txt'\r\n 3  "
                               "'cara.txt'.\r\n"));
    }

    void spss_valuesForm_loadsWithTheOverlaps_data()
    {
        QTest::addColumn<bool>("accumulated");
        QTest::addColumn<QStringList>("records");
        // The passive text (bo, 3) is left out; accumulated records name the last text.
        QTest::newRow("per file") << false
                                  << QStringList{u"cash,1,0,10,2,1,20,1,10,1,15,0,0"_s,
                                                 u"cash,1,0,10,4,1,2,1,2,0,0,0,0"_s,
                                                 u"none,2,0,0,2,1,5,1,5,0,0,0,0"_s,
                                                 u"none,2,0,0,4,0,0,0,0,0,0,0,0"_s};
        // Accumulated records sum the texts, for example cash: 1 + 1 = 2 and 20 + 2 = 22. They
        // carry the FileId of the last text, 4.
        QTest::newRow("accumulated") << true
                                     << QStringList{u"cash,1,0,10,4,2,22,2,12,1,15,0,0"_s,
                                                    u"none,2,0,0,4,1,5,1,5,0,0,0,0"_s};
    }
    void spss_valuesForm_loadsWithTheOverlaps()
    {
        QFETCH(bool, accumulated);
        QFETCH(QStringList, records);
        ProjectSession s;
        const ExportBuild b = build(u"spssvalues%1"_s.arg(accumulated), 8, accumulated, s);
        QVERIFY2(b.ok(), qPrintable(b.error + b.refusal));
        const QString path = writeSpss(b.data);
        const PsppRun p = runPspp(path);
        QVERIFY2(p.clean(), qPrintable(p.output));
        QList<QStringList> expected{
            u"v5,v3,v4,v6,FileId,nn5,ns5,nn6,ns6,nn7,ns7,nn11,ns11"_s.split(u',')};
        for (const QString &r : records)
            expected << r.split(u',');
        QCOMPARE(p.rows, expected);
        const QByteArray bytes = morlatest::readAll(path);
        // Only the texts that appear get a FileId label.
        QVERIFY(bytes.contains("\r\n/\r\n FileId\r\n 2 'anna.txt'\r\n 4 'cara.txt'.\r\n"));
        // The pair variables are labelled with the node name, followed by "number" or "size".
        QVERIFY(bytes.contains("\r\n nn6 'Anger number'\r\n ns6 'Anger size'"));
    }

    void spss_passiveValueAndLastText_keepTheirRecords()
    {
        // Paid passive: its records stay, with nothing counted. The last text (cara) passive:
        // the accumulated records still name it, and sum only anna.
        ProjectSession s;
        QVERIFY(openStudy(s, writeStudy(m_dir.filePath(u"passive"_s))));
        s.tree.setState(s.tree.findNodeById(9), nsPassive);
        // Node 4 is the text with FileId 4 (cara), now passive.
        s.tree.setState(s.tree.findNodeById(4), nsPassive);
        AnalysisRun run(s);
        const ExportBuild b = buildExportData(run, s.tree.findNodeById(8), true);
        QVERIFY(b.ok());
        const PsppRun p = runPspp(writeSpss(b.data));
        QVERIFY2(p.clean(), qPrintable(p.output));
        QCOMPARE(p.rows.mid(1), QList<QStringList>({
                                    u"cash,1,0,10,4,0,0,0,0,0,0,0,0"_s.split(u','),
                                    u"none,2,0,0,4,1,5,1,5,0,0,0,0"_s.split(u','),
                                }));
    }

    void spss_pairsGoOnAfterFifteen_data()
    {
        QTest::addColumn<int>("nodes");
        QTest::addColumn<int>("pairLines");
        // A data line holds up to fifteen pairs, so 16 pairs need a second line and 31 need a
        // third.
        QTest::newRow("fifteen") << 15 << 1;
        QTest::newRow("sixteen") << 16 << 2;
        QTest::newRow("thirty-one") << 31 << 3;
    }
    void spss_pairsGoOnAfterFifteen()
    {
        QFETCH(int, nodes);
        QFETCH(int, pairLines);
        const ExportData d = handMade(nodes, {u"a"_s, u"b"_s});
        const QString path = writeSpss(d);
        const QString text = QString::fromLatin1(morlatest::readAll(path));
        // The SPSS file continues records over plain new lines, never with a "///" marker.
        QVERIFY(!text.contains(u"///"_s));
        const QString data = text.section(u"BEGIN DATA\r\n"_s, 1).section(u"END DATA."_s, 0, 0);
        // Each of the two records takes one line for its leading values plus pairLines lines of
        // pairs.
        QCOMPARE(data.count(u"\r\n"_s), 2 * (1 + pairLines));
        const PsppRun p = runPspp(path);
        QVERIFY2(p.clean(), qPrintable(p.output));
        QCOMPARE(p.rows.size(), 3);
        for (int r = 0; r < 2; ++r) {
            const QStringList &row = p.rows[r + 1];
            // Three leading columns, then the two values of each node's pair, in node order.
            QCOMPARE(row.size(), 3 + 2 * nodes);
            for (int k = 0; k < nodes; ++k) {
                QCOMPARE(row[3 + 2 * k], QString::number(r * 10 + k));
                QCOMPARE(row[4 + 2 * k], QString::number(100 + k));
            }
        }
    }

    void spss_namesAndValuesCannotBreakTheSyntax()
    {
        // Values with either quote, with both, empty, in and beyond cp1252; names that would
        // end a label and run a command of their own.
        const QStringList values{u"it's"_s,
                                 u"say \"hi\""_s,
                                 u"it's \"x\""_s,
                                 QString(),
                                 u"caf\u00E9 \u0142\u00F3d\u017A"_s,
                                 u"a$b`c\\"_s};
        // The node name contains apostrophes and a command. If a label were not quoted correctly,
        // the rest of the name would run as syntax.
        ExportData d = handMade(2, values, u"x'. DELETE VARIABLES ALL. '"_s);
        d.seqLabels[0].text = u"o'brien.txt"_s;
        const QString path = writeSpss(d);
        const PsppRun p = runPspp(path);
        QVERIFY2(p.clean(), qPrintable(p.output));
        // Every value must load as given, including the empty one and the characters outside
        // cp1252, and no column may be lost.
        QCOMPARE(p.rows.size(), 1 + values.size());
        QCOMPARE(p.rows[0].size(), 7);
        for (int r = 0; r < values.size(); ++r)
            QCOMPARE(p.rows[r + 1][0], values[r]);
        // The labels are whole.
        const QString labels = QString::fromUtf8(morlatest::readAll(path));
        // An apostrophe inside a label is doubled, so the whole name remains one quoted text.
        QVERIFY(labels.contains(u"nn0 'x''. DELETE VARIABLES ALL. ''0 number'"_s));
        QVERIFY(labels.contains(u" 1  'o''brien.txt'"_s));
    }

    void stata_filesForm_parsesWithTheCounts()
    {
        ProjectSession s;
        const ExportBuild b = build(u"statafiles"_s, 1, false, s);
        QVERIFY(b.ok());
        const QString path = m_dir.filePath(u"files.do"_s);
        QString error;
        QVERIFY(writeExportFile(path, stataDoFileText(b.data, path, m_when), &error));
        const DoFile d = parseDoFile(morlatest::readAll(path));
        QVERIFY2(d.problem.isEmpty(), qPrintable(d.problem));
        // The head holds a "clear" command and two comment lines with the time and the file's own
        // path.
        QCOMPARE(d.head,
                 QStringList({u"clear"_s,
                              u"//  Velmoran Morla generated do-file - Thu Mar 05 09:08:07 2026"_s,
                              u"//  File name "_s + path}));
        // The group is a str8 string, and the numbers are declared without a type. There are 20
        // variables, matching the SPSS files form.
        QCOMPARE(d.variables.first(), std::pair(u"v5"_s, u"str8"_s));
        QCOMPARE(d.variables.size(), 20);
        QCOMPARE(d.variables[4], std::pair(u"nn0"_s, QString()));
        // Strings keep the "S:" prefix from tokens(). The third text's empty group appears as "S:"
        // alone.
        QCOMPARE(d.records, QList<QStringList>({
                                u"S:A 1 0 34 1 101 0 0 2 17 1 16 0 0 1 41 1 11 1 7"_s.split(u' '),
                                u"S:B 2 0 51 1 51 0 0 1 10 0 0 0 0 1 10 0 0 0 0"_s.split(u' '),
                                u"S: 3 0 0 1 11 0 0 1 6 0 0 0 0 1 6 0 0 0 0"_s.split(u' '),
                            }));
        QString problem;
        const QMap<QString, QString> labels = doFileLabels(d, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(labels.value(u"v6"_s), u"age"_s);
        QCOMPARE(labels.value(u"ns6"_s), u"Anger size"_s);
        // The value labels of v3 are defined in the set v3lbl, keyed by sequence number.
        QCOMPARE(labels.value(u"v3lbl 3"_s), u"cara.txt"_s);
        QVERIFY(d.commands.contains(u"label values v3 v3lbl"_s));
    }

    void stata_valuesForm_parsesWithTheOverlaps()
    {
        ProjectSession s;
        const ExportBuild b = build(u"statavalues"_s, 8, false, s);
        QVERIFY(b.ok());
        const QString path = m_dir.filePath(u"values.do"_s);
        QString error;
        QVERIFY(writeExportFile(path, stataDoFileText(b.data, path, m_when), &error));
        const DoFile d = parseDoFile(morlatest::readAll(path));
        QVERIFY2(d.problem.isEmpty(), qPrintable(d.problem));
        // There are 13 variables: the four leading ones, FileId, then four pairs for nodes 5, 6, 7
        // and 11.
        QCOMPARE(d.variables.size(), 13);
        QCOMPARE(d.variables[4].first, u"FileId"_s);
        QCOMPARE(d.records.size(), 4);
        // The second record is cash for cara (FileId 4): one overlap each with nodes 5 and 6, two
        // characters long.
        QCOMPARE(d.records[1], u"S:cash 1 0 10 4 1 2 1 2 0 0 0 0"_s.split(u' '));
        QString problem;
        const QMap<QString, QString> labels = doFileLabels(d, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(labels.value(u"FileId"_s), u"Idendity number for file"_s);
        QCOMPARE(labels.value(u"FileIdlbl 4"_s), u"cara.txt"_s);
        QCOMPARE(labels.value(u"v3lbl 2"_s), u"Unpaid"_s);
        // Passive bo is never exported, so its FileId 3 has no label.
        QVERIFY(!labels.contains(u"FileIdlbl 3"_s));
    }

    void stata_quotesAndMacroCharactersStayText()
    {
        const QStringList values{u"plain"_s, u"say \"hi\""_s, u"a$b`c'd\\"_s, u"x\"'y"_s};
        // With 20 nodes, each record needs a continued line. The node name mixes compound-quote
        // characters with a dollar-sign name.
        ExportData d = handMade(20, values, u"odd `\"' $name"_s);
        const QString path = m_dir.filePath(u"hostile.do"_s);
        QString error;
        QVERIFY(writeExportFile(path, stataDoFileText(d, path, m_when), &error));
        const DoFile f = parseDoFile(morlatest::readAll(path));
        QVERIFY2(f.problem.isEmpty(), qPrintable(f.problem));
        QCOMPARE(f.records.size(), values.size());
        // Twenty pairs a record, continued onto a second line.
        QCOMPARE(f.records[0].size(), 3 + 40);
        // A value with no quote or macro character is written directly in the data. The others are
        // set after the data.
        QCOMPARE(f.records[0][0], u"S:plain"_s);
        // The other values are set after the data, from text pieces and char() codes.
        QStringList replaced;
        for (const QString &c : f.commands) {
            if (!c.startsWith(u"replace "_s))
                continue;
            QString value;
            // Each replace command has the form "replace VAR = EXPR in N". EXPR joins quoted
            // pieces and char() codes with " + ".
            const QString expr = c.section(u" = "_s, 1).section(u" in "_s, 0, 0);
            for (const QString &part : expr.split(u" + "_s)) {
                // char(N) gives the character with code N. Any other piece is a quoted text whose
                // outer quotes are stripped.
                if (part.startsWith(u"char("_s))
                    value += QChar(part.mid(5, part.size() - 6).toInt());
                else
                    value += part.mid(1, part.size() - 2);
            }
            // The record number after "in" is kept beside the rebuilt value, so both where and
            // what are compared.
            replaced << c.section(u" in "_s, 1) + u':' + value;
        }
        // Records 2 to 4 are replaced in order, and record 1 (plain) is not.
        QCOMPARE(replaced, QStringList({u"2:say \"hi\""_s, u"3:a$b`c'd\\"_s, u"4:x\"'y"_s}));
        QString problem;
        const QMap<QString, QString> labels = doFileLabels(f, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // A compound quote inside a label is parted by a space; the rest stays as it is.
        QCOMPARE(labels.value(u"nn3"_s), u"odd ` \" ' $name3 number"_s);
    }

    void writeFailure_namesTheFile()
    {
        const QString path = m_dir.filePath(u"missing/folder/out.sps"_s);
        QString error;
        // The folder does not exist, so the write must fail, name the path in its error, and
        // create nothing.
        QVERIFY(!writeExportFile(path, u"x\n"_s, &error));
        QVERIFY2(error.contains(path), qPrintable(error));
        QVERIFY(!QFileInfo::exists(path));
    }
};

MORLA_TEST(ExportTest)
#include "tst_exports.moc"
