// Kills morla-cli (SIGKILL) at random moments while it writes a project and checks what is left.
//
//   crash_kill [--kills N] [--seed S] [--keep] [--cli PATH]
//
// (--cli runs another morla-cli than the one built beside it, e.g. a copy, so that a long run
// goes on while the build changes.)
//
// A large project is made once: a node file of a few thousand nodes, a catalog of a few
// thousand segments, a values node whose table has a few thousand rows. Then, N times, one of
// four changes is started and killed part way:
//   node file        rename a node back and forth
//   catalog          code a span and take the coding back again
//   table rebuild    add a variable to the big table and remove it again (the table is built
//                    anew beside the old one and renamed over it, with its index)
//   index file       set a value of the big table (the row in place, the index file anew)
// Before each kill the same change runs to its end on a copy of the project, which gives the
// new version of every file. After the kill every file of the project must be byte for byte
// its old or its new version (the atomic writer's temporaries and the stale lock may be left),
// the project must open (morla-cli reads its tree, its catalog and its big table), and every
// coding made when the project was set up must still be in the catalog.
//
// ctest runs it with a few dozen kills; run it by hand with --kills 1000 for the full count.
#include "core/catalog/catalog.h"
#include "core/catalog/catalogfilename.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/variables/variabletable.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <map>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCodes = 3000;    // children of "Codes" (node 4)
constexpr int kGroups = 3000;   // children of "Groups", the values node (kGroupsId)
constexpr int kSegments = 3000; // codings of the text made at set-up
constexpr qint32 kGroupsId = 5000;

QString cliPath = QStringLiteral(MORLA_CLI);

QString cli()
{
    return cliPath;
}

void say(const QString &text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Run
{
    int status = -1;
    QString err;
    QByteArray out;
    qint64 ms = 0;
};

Run runCli(const QStringList &args)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(cli(), args);
    Run r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.ms = t.elapsed();
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = QString::fromUtf8(p.readAllStandardError());
    r.out = p.readAllStandardOutput();
    return r;
}

// The files of a project folder by name, with their hashes.
std::map<QString, QByteArray> snapshot(const QString &folder)
{
    std::map<QString, QByteArray> out;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &fi : entries)
        out[fi.fileName()] =
            QCryptographicHash::hash(readBytes(fi.filePath()), QCryptographicHash::Sha256);
    return out;
}

bool copyFolder(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo &fi : QDir(from).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (!QFile::copy(fi.filePath(), to + u'/' + fi.fileName()))
            return false;
    }
    return true;
}

// What an interrupted write may leave besides the project's files: the atomic writer's
// temporary ("<name>.XXXXXX"), a table being rebuilt ("_$tbl.dbf" and its index), the lock of
// the killed process, which the next run takes over, and what taking a lock leaves when cut
// short; opening the project removes the leftovers once they are a minute old.
bool isLeftover(const QString &name)
{
    static const QRegularExpression temporary(uR"(^.+\.(cat|nod|dbf|mdx|rtf)\.[A-Za-z0-9]{6}$)"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    return temporary.match(name).hasMatch() ||
           name.compare(u"_$tbl.dbf"_s, Qt::CaseInsensitive) == 0 ||
           name.compare(u"_$tbl.mdx"_s, Qt::CaseInsensitive) == 0 || name == u"morla.lock"_s ||
           name.startsWith(u"morla.lock.new-"_s) || name.startsWith(u"morla.lock.stale-"_s);
}

struct Project
{
    QString parent; // holds Big.mpf and the text
    QString folder;
    QString text;
    QByteArray setupSegments; // the catalog lines of the codings made at set-up
};

bool makeProject(const QString &parent, Project *p, QString *error)
{
    p->parent = parent;
    p->folder = parent + u"/Big.mpf"_s;
    p->text = parent + u"/interview.txt"_s;
    QDir().mkpath(p->folder);
    QByteArray text;
    for (int i = 0; i < 4000; ++i)
        text += "Line " + QByteArray::number(i) + " of the interview, about work and money.\n";
    writeBytes(p->text, text);

    QByteArray nod = "0 0 0 0 0 Big\r\n1 1 0 8421376 8 files\r\n2 2 0 8421376 0 " +
                     p->text.toUtf8() + "\r\n3 1 0 0 0 Alpha\r\n4 1 0 0 0 Codes\r\n";
    for (int i = 0; i < kCodes; ++i)
        nod += QByteArray::number(10 + i) + " 2 0 0 0 Code " + QByteArray::number(i) + "\r\n";
    nod += QByteArray::number(kGroupsId) + " 1 0 0 8 Groups\r\n";
    for (int i = 0; i < kGroups; ++i)
        nod += QByteArray::number(kGroupsId + 1 + i) + " 2 0 0 0 Group " + QByteArray::number(i) +
               "\r\n";
    NodeTree tree;
    if (!parseNodeFile(tree, nod, u"set-up"_s).ok) {
        *error = u"the set-up node file does not parse"_s;
        return false;
    }
    tree.setNextNodeId(kGroupsId + kGroups + 1);
    if (!createFilesTable(tree.filesNode(), p->folder, error) ||
        !createVariableTableFor(tree.findNodeById(kGroupsId), p->folder, 1, error))
        return false;
    if (!writeBytes(p->folder + u"/Big.nod"_s, nod))
        return false;

    CatalogContext context;
    context.tree = &tree;
    context.projectFolder = p->folder;
    Node *file = tree.findNodeById(2);
    Catalog::OpenResult opened = Catalog::openCatalog(context, file, qint32(text.size()), false);
    if (!opened.catalog) {
        *error = opened.message;
        return false;
    }
    QRandomGenerator rng(7);
    for (int i = 0; i < kSegments; ++i) {
        const qint32 begin = qint32(rng.bounded(text.size() - 200));
        const qint32 end = begin + 1 + qint32(rng.bounded(150));
        if (!opened.catalog->addSegment(begin, end, tree.findNodeById(10 + i % kCodes), error))
            return false;
    }
    if (opened.catalog->writeCatalog(error) < 0)
        return false;
    // The set-up codings, as the catalog lists them (each line without its chain fields,
    // which later codings change): begin, end, node, number.
    const QByteArray catalog = readBytes(catalogFileName(p->folder, p->text));
    for (const QByteArray &line : catalog.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 4 && f.at(2) != "0")
            p->setupSegments += f.at(0) + ' ' + f.at(1) + ' ' + f.at(2) + ' ' + f.at(3) + '\n';
    }
    return true;
}

QStringList withFolder(const QString &folder, QStringList args)
{
    args.insert(1, folder);
    return args;
}

// The number the catalog gives the span coded by the catalog change (node 3), or 0.
int codedNumber(const QString &folder, const QString &text)
{
    const QByteArray catalog = readBytes(catalogFileName(folder, text));
    for (const QByteArray &line : catalog.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 4 && f.at(0) == "17" && f.at(1) == "4711" && f.at(2) == "3")
            return f.at(3).toInt();
    }
    return 0;
}

bool tableHasExtra(const QString &folder)
{
    VariableTable t(variableTablePath(folder, kGroupsId));
    return t.open() && t.dbf().fieldIndex(u"Extra"_s) >= 0;
}

QString scoreOfFirstGroup(const QString &folder)
{
    VariableTable t(variableTablePath(folder, kGroupsId));
    if (!t.open())
        return {};
    return t.dbf().value(0, u"Score"_s).toString().trimmed();
}

// The command that moves the project at folder one step on for change kind.
QStringList nextCommand(int kind, const Project &p, const QString &folder)
{
    switch (kind) {
    case 0: {
        const bool alpha = readBytes(folder + u"/Big.nod"_s).contains("\r\n3 1 0 0 0 Alpha\r\n");
        return withFolder(folder, {u"rename"_s, u"3"_s, alpha ? u"Omega"_s : u"Alpha"_s});
    }
    case 1: {
        const int n = codedNumber(folder, p.text);
        if (n > 0)
            return withFolder(folder, {u"uncode"_s, p.text, QString::number(n)});
        return withFolder(folder, {u"code"_s, p.text, u"17"_s, u"4711"_s, u"3"_s});
    }
    case 2:
        if (tableHasExtra(folder))
            return withFolder(folder,
                              {u"variables-remove"_s, QString::number(kGroupsId), u"Extra"_s});
        return withFolder(folder,
                          {u"variables-add"_s, QString::number(kGroupsId), u"Extra"_s, u"12"_s});
    default: {
        const QString value = scoreOfFirstGroup(folder) == u"1"_s ? u"2"_s : u"1"_s;
        return withFolder(
            folder, {u"set-value"_s, QString::number(kGroupsId), u"Group 0"_s, u"Score"_s, value});
    }
    }
}

const char *const kKinds[] = {"node file", "catalog", "table rebuild", "index file"};

// Checks that the project at folder opens and kept its set-up codings; empty when it does.
QString checkOpens(const Project &p)
{
    const Run tree = runCli({u"print-tree"_s, p.folder});
    if (tree.status != 0)
        return u"print-tree fails: "_s + tree.err;
    const Run cat = runCli({u"catalog"_s, p.folder, p.text});
    if (cat.status != 0)
        return u"catalog fails: "_s + cat.err;
    QByteArray listed;
    for (const QByteArray &line : cat.out.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 4)
            listed += f.at(0) + ' ' + f.at(1) + ' ' + f.at(2) + ' ' + f.at(3) + '\n';
    }
    for (const QByteArray &seg : p.setupSegments.split('\n')) {
        if (!seg.isEmpty() && !listed.contains(seg))
            return u"a coding made before the write is gone: "_s + QString::fromUtf8(seg);
    }
    const Run table = runCli({u"table"_s, p.folder, QString::number(kGroupsId)});
    if (table.status != 0)
        return u"the big table does not open: "_s + table.err;
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int kills = 1000;
    quint32 seed = quint32(QDateTime::currentMSecsSinceEpoch());
    bool keep = false;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args.at(i) == u"--kills"_s && i + 1 < args.size())
            kills = args.at(++i).toInt();
        else if (args.at(i) == u"--seed"_s && i + 1 < args.size())
            seed = args.at(++i).toUInt();
        else if (args.at(i) == u"--keep"_s)
            keep = true;
        else if (args.at(i) == u"--cli"_s && i + 1 < args.size())
            cliPath = args.at(++i);
        else {
            say(u"usage: crash_kill [--kills N] [--seed S] [--keep] [--cli PATH]"_s);
            return 2;
        }
    }
    QTemporaryDir work;
    work.setAutoRemove(!keep);
    Project p;
    QString error;
    if (!makeProject(work.filePath(u"live"_s), &p, &error)) {
        say(u"set-up failed: "_s + error);
        return 1;
    }
    if (const Run score =
            runCli({u"variables-add"_s, p.folder, QString::number(kGroupsId), u"Score"_s, u"0"_s});
        score.status != 0) {
        say(u"set-up failed: "_s + score.err);
        return 1;
    }
    if (const QString bad = checkOpens(p); !bad.isEmpty()) {
        say(u"the set-up project does not open: "_s + bad);
        return 1;
    }
    const QString reference = work.filePath(u"reference/Big.mpf"_s);
    QRandomGenerator rng(seed);
    say(u"seed %1, %2 kills, project in %3"_s.arg(seed).arg(kills).arg(work.path()));

    int failures = 0;
    // Per kind: killed with nothing changed, in the middle (some files new or a leftover),
    // after everything was written.
    int outcome[4][3] = {};
    for (int k = 0; k < kills; ++k) {
        const int kind = k % 4;
        // The new version of every file: the change run to its end on a copy.
        if (!copyFolder(p.folder, reference)) {
            say(u"cannot copy the project"_s);
            return 1;
        }
        const auto before = snapshot(p.folder);
        const Run whole = runCli(nextCommand(kind, p, reference));
        if (whole.status != 0) {
            say(u"kill %1 (%2): the change itself fails: %3"_s.arg(k).arg(
                QString::fromLatin1(kKinds[kind]), whole.err.trimmed()));
            ++failures;
            break;
        }
        const auto after = snapshot(reference);

        // The same change on the project, killed after a random part of its running time.
        QProcess victim;
        victim.start(cli(), nextCommand(kind, p, p.folder));
        if (!victim.waitForStarted())
            return 1;
        const qint64 delayUs = qint64(rng.bounded(quint32(whole.ms * 1000 + 1)));
        QThread::usleep(quint64(delayUs));
        ::kill(pid_t(victim.processId()), SIGKILL);
        victim.waitForFinished();

        const auto now = snapshot(p.folder);
        QStringList bad;
        bool someNew = false, someOld = false, leftover = false;
        for (const auto &[name, hash] : now) {
            const auto b = before.find(name);
            const auto a = after.find(name);
            const bool isOld = b != before.end() && b->second == hash;
            const bool isNew = a != after.end() && a->second == hash;
            if (isOld && isNew)
                continue;
            if (isOld)
                someOld = true;
            else if (isNew)
                someNew = true;
            else if (isLeftover(name))
                leftover = true;
            else
                bad << name + u" is neither its old nor its new version"_s;
        }
        // A file of the old and of the new version both may be missing only when removed.
        for (const auto &[name, hash] : before) {
            if (!now.count(name) && after.count(name) && !isLeftover(name))
                bad << name + u" is gone"_s;
        }
        for (const auto &[name, hash] : after) {
            if (!now.count(name) && before.count(name) == 0 && !isLeftover(name))
                someOld = true; // not made yet
        }
        if (const QString opens = checkOpens(p); !opens.isEmpty())
            bad << opens;
        const int o = (someNew && !someOld && !leftover) ? 2 : (someNew || leftover) ? 1 : 0;
        ++outcome[kind][o];
        if (!bad.isEmpty()) {
            ++failures;
            say(u"kill %1 (%2, after %3 of %4 ms): %5"_s.arg(k)
                    .arg(QString::fromLatin1(kKinds[kind]))
                    .arg(double(delayUs) / 1000.0, 0, 'f', 1)
                    .arg(whole.ms)
                    .arg(bad.join(u"; "_s)));
            if (failures >= 5)
                break;
        }
        if ((k + 1) % 50 == 0) {
            int middle = 0;
            for (const auto &kindOutcome : outcome)
                middle += kindOutcome[1];
            say(u"%1 kills, %2 in the middle of a write, %3 failures"_s.arg(k + 1).arg(middle).arg(
                failures));
        }
    }
    for (int kind = 0; kind < 4; ++kind)
        say(u"%1: %2 killed before writing, %3 in the middle, %4 after"_s
                .arg(QString::fromLatin1(kKinds[kind]), -14)
                .arg(outcome[kind][0])
                .arg(outcome[kind][1])
                .arg(outcome[kind][2]));
    say(u"%1 kills, %2 failures"_s.arg(kills).arg(failures));
    return failures == 0 ? 0 : 1;
}
