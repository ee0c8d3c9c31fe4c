#include "core/catalog/catalog.h"
#include "core/catalog/segmentmemo.h"
#include "core/catalog/variabletablecounter.h"
#include "core/exchange/projectexport.h"
#include "core/exchange/projectimport.h"
#include "core/exchange/zipfile.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/project/memoheader.h"
#include "core/project/projectlifecycle.h"
#include "core/project/projectlock.h"
#include "core/project/projectpaths.h"
#include "core/project/textfiles.h"
#include "core/text/loadedtext.h"
#include "core/variables/variableschema.h"
#include "core/variables/variabletable.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// An archive's entries besides project.qde: name and bytes.
using Entries = QList<std::pair<QString, QByteArray>>;

const QByteArray kRtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 Hello \\b bold\\b0 "
                        "world\\par Second \\'fcber line\\par}";

QByteArray rtfMemo(const char *text)
{
    return QByteArray("{\\rtf1\\ansi ") + text + "\\par}";
}

// What a project holds, in a form that does not depend on where it lies: the code tree, each
// text's codings by its file name, every memo and the files table's variables.
struct Snapshot
{
    QStringList tree;      // "level name colour" of each code node in tree order
    QStringList texts;     // file names
    QStringList codings;   // "text begin end node"
    QStringList memos;     // "owner: bytes"
    QStringList variables; // "text column=value"
    QStringList passive;   // names of passive nodes, texts by file name
    // "text|node|characters" of each coding, each break one LF: a coding that ends between CR
    // and LF takes in its break.
    QStringList segmentTexts;
    QString error;
};

Snapshot snapshot(const QString &folder)
{
    Snapshot s;
    NodeTree tree;
    ProjectPaths paths;
    QStringList warnings;
    const ProjectResult r = loadProjectNow(folder, tree, &paths, &warnings);
    if (!r.ok) {
        s.error = r.message;
        return s;
    }
    auto memo = [&](const QString &owner, const QString &path) {
        if (QFileInfo::exists(path))
            s.memos << owner + u": "_s + QString::fromLatin1(morlatest::readAll(path));
    };
    memo(u"project"_s, ProjectPaths::nodeMemoIn(paths.folder, 0));
    memo(u"files"_s, ProjectPaths::nodeMemoIn(paths.folder, filesNodeId));
    for (Node *n : tree.nodesInOrder()) {
        if (n->state() & nsPassive)
            s.passive << QFileInfo(n->name()).fileName();
    }
    for (Node *n : tree.nodesInOrder()) {
        if (n == tree.topNode() || n->data.id == filesNodeId || isTextFileNode(n))
            continue;
        s.tree
            << u"%1 %2 %3"_s.arg(n->level()).arg(n->name()).arg(n->data.color, 6, 16, QChar(u'0'));
        memo(n->name(), ProjectPaths::nodeMemoIn(paths.folder, n->data.id));
    }
    VariableTable *table = variableTable(tree.filesNode());
    for (Node *file : textFileNodes(tree)) {
        const QString name = QFileInfo(file->name()).fileName();
        s.texts << name;
        memo(name, ProjectPaths::nodeMemoIn(paths.folder, file->data.id));
        QString text;
        LoadedText::catalogTextOf(file->name(), &text);
        CatalogContext context;
        context.tree = &tree;
        context.projectFolder = paths.folder;
        context.createMissing = false;
        Catalog::OpenResult opened =
            Catalog::openCatalog(context, file, qint32(text.size()), false);
        if (opened.catalog) {
            for (Segment *seg = opened.catalog->mainSegment()->nextByBegin(); seg;
                 seg = seg->nextByBegin()) {
                const QString key = u"%1 %2 %3 %4"_s.arg(name)
                                        .arg(seg->begin())
                                        .arg(seg->end())
                                        .arg(seg->node()->name());
                s.codings << key;
                memo(key, segmentMemoPath(paths.folder, file->data.id, seg->number()));
                QString part = text.mid(seg->begin(), seg->end() - seg->begin());
                part.replace(u"\r\n"_s, u"\n"_s);
                if (part.endsWith(u'\r'))
                    part.back() = u'\n';
                s.segmentTexts << name + u'|' + seg->node()->name() + u'|' + part;
            }
        }
        const int row = table ? table->findRowByName(file->name()) : -1;
        for (const QString &v : table ? userVariableNames(table->dbf()) : QStringList()) {
            s.variables << u"%1 %2=%3"_s.arg(name, v, table->dbf().value(row, v).toString());
        }
    }
    s.codings.sort();
    s.segmentTexts.sort();
    return s;
}

// Codes each span of file with its node; *numbers gets the segments' numbers.
void code(NodeTree &tree, const QString &folder, Node *file,
          QList<std::tuple<int, int, Node *>> spans, QList<qint32> *numbers = nullptr)
{
    QString text;
    QVERIFY(LoadedText::catalogTextOf(file->name(), &text));
    VariableTableCounter counter(folder);
    CatalogContext context;
    context.tree = &tree;
    context.projectFolder = folder;
    context.counter = &counter;
    Catalog::OpenResult opened = Catalog::openCatalog(context, file, qint32(text.size()), true);
    QVERIFY(opened.catalog);
    for (const auto &[b, e, node] : spans) {
        QString error;
        Segment *s = opened.catalog->addSegment(b, e, node, &error);
        QVERIFY2(s, qPrintable(error));
        if (numbers)
            *numbers << s->number();
    }
    QVERIFY(opened.catalog->writeCatalog() >= 0);
}

// The project the round trip starts from: a plain text with CR LF breaks and characters
// outside ASCII and the BMP, a Rich Text, nested codes with colours, codings across line
// breaks, memos of every kind and two variables.
QString makeProject(const QString &root)
{
    const QString texts = root + u"/Texts"_s;
    QDir().mkpath(texts);
    const QString one = texts + u"/one.txt"_s;
    const QString two = texts + u"/two.rtf"_s;
    morlatest::writeAll(one, "Erste Zeile\r\nGr\xC3\xBC\xC3\x9F"
                             "e \xF0\x9F\x98\x80 hier\r\n\r\nEnde");
    morlatest::writeAll(two, kRtf);
    NodeTree tree;
    ProjectPaths p;
    const ProjectResult made = createProjectNow(root, u"Alpha"_s, {one, two}, tree, &p);
    if (!made.ok)
        return {};
    Node *top = tree.topNode();
    Node *emotions = tree.appendChild(top, u"Emotions"_s, 0, tree.takeNextNodeId(), 0, 0x0000ff);
    Node *anger = tree.appendChild(emotions, u"Ärger"_s, 0, tree.takeNextNodeId(), 0, 0x00ff80);
    Node *work = tree.appendChild(top, u"Work"_s, 0, tree.takeNextNodeId(), 0, 0xc08040);
    const QList<Node *> files = textFileNodes(tree);
    // Catalog text of one.txt: "Erste Zeile" 0..11, CR LF, "Grüße 😀 hier" 13..26 (the
    // emoji at 19..20), CR LF, CR LF, "Ende" 30..34. The last span ends between CR and LF,
    // as prestructured coding ends a stretch of whole lines.
    QList<qint32> numbers;
    code(tree, p.folder, files[0],
         {{0, 11, anger},
          {6, 19, emotions},
          {13, 26, work},
          {21, 34, anger},
          {28, 31, work},
          {0, 12, work}},
         &numbers);
    code(tree, p.folder, files[1], {{6, 10, work}, {13, 20, emotions}});
    QDir().mkpath(segmentMemoFolder(p.folder, files[0]->data.id));
    morlatest::writeAll(segmentMemoPath(p.folder, files[0]->data.id, numbers[1]),
                        rtfMemo("Across the break"));
    morlatest::writeAll(ProjectPaths::nodeMemoIn(p.folder, emotions->data.id),
                        rtfMemo("Feelings \\'fc"));
    morlatest::writeAll(ProjectPaths::nodeMemoIn(p.folder, files[1]->data.id),
                        rtfMemo("About the text"));
    morlatest::writeAll(ProjectPaths::nodeMemoIn(p.folder, 0), rtfMemo("The whole study"));
    VariableTable *table = variableTable(tree.filesNode());
    QString error;
    if (!addVariables(*table, {u"Age"_s, u"Group"_s}, {u"0"_s, u"20"_s}, p.folder, &error))
        return {};
    table->dbf().updateRow(table->findRowByName(one),
                           {{u"Age"_s, 42}, {u"Group"_s, u"städtisch"_s}});
    table->dbf().updateRow(table->findRowByName(two), {{u"Age"_s, -7}});
    if (!writeNodeFile(tree, p.nodeFile()).ok)
        return {};
    return p.folder;
}

// Every entry of a folder, recursively, relative to it.
QStringList listing(const QString &folder)
{
    QStringList out;
    QDir dir(folder);
    for (const QFileInfo &fi :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        out << fi.fileName();
        if (fi.isDir()) {
            for (const QString &sub : listing(fi.filePath()))
                out << fi.fileName() + u'/' + sub;
        }
    }
    return out;
}

QByteArray archive(const QByteArray &qde, const Entries &sources)
{
    ZipWriter w;
    w.add(u"project.qde"_s, qde);
    for (const auto &[name, bytes] : sources)
        w.add(name, bytes);
    return w.finish();
}

// The hand-written archive of another program (tests/data/exchange/foreign.qde) with its texts.
QByteArray foreignArchive()
{
    const QByteArray qde = morlatest::readAll(morlatest::dataPath(u"exchange/foreign.qde"_s));
    return archive(qde, {{u"Sources/d1.txt"_s, "Hallo\r\nWelt \xC3\xBC\r\nEnde"},
                         {u"Sources/scan.txt"_s, "Scan of a page"}});
}

// The project.qde of an archive file, or empty.
QByteArray qdeOf(const QString &archivePath)
{
    ZipReader zip;
    QByteArray qde;
    if (!zip.open(morlatest::readAll(archivePath)) || !zip.read(u"project.qde"_s, &qde))
        return {};
    return qde;
}

// The start tag of the element whose guid attribute is guid, or empty.
QString elementOf(const QByteArray &qde, const QString &guid)
{
    const QString xml = QString::fromUtf8(qde);
    const qsizetype at = xml.indexOf(u"guid=\""_s + guid + u'"');
    if (at < 0)
        return {};
    const qsizetype start = xml.lastIndexOf(u'<', at);
    return xml.mid(start, xml.indexOf(u'>', at) - start + 1);
}

// An archive's project.qde with one text, "interview", whose plain text is the entry
// internal://<entry>, coded at 0..5 with the code "Place".
QByteArray oneTextQde(const QString &entry)
{
    return u"<Project xmlns=\"urn:QDA-XML:project:1.0\" name=\"P\"><CodeBook><Codes>"
           u"<Code guid=\"a0000000-0000-0000-0000-000000000001\" name=\"Place\" "
           u"isCodable=\"true\"/></Codes></CodeBook><Sources>"
           u"<TextSource guid=\"d0000000-0000-0000-0000-000000000001\" name=\"interview\" "
           u"plainTextPath=\"internal://%1\">"
           u"<PlainTextSelection guid=\"e0000000-0000-0000-0000-000000000001\" "
           u"startPosition=\"0\" endPosition=\"5\"><Coding "
           u"guid=\"f0000000-0000-0000-0000-000000000001\"><CodeRef "
           u"targetGUID=\"a0000000-0000-0000-0000-000000000001\"/></Coding>"
           u"</PlainTextSelection></TextSource></Sources></Project>"_s.arg(entry)
               .toUtf8();
}

// Runs xmllint on xml against the schema file; empty when it validates, else its complaint.
QString validate(const QByteArray &xml, const QString &schema, const QString &tempFolder)
{
    const QString path = tempFolder + u"/doc.xml"_s;
    morlatest::writeAll(path, xml);
    QProcess p;
    p.start(QStringLiteral(MORLA_XMLLINT),
            {u"--noout"_s, u"--schema"_s, QStringLiteral(MORLA_EXCHANGE_SCHEMAS) + u'/' + schema,
             path});
    if (!p.waitForFinished(60000))
        return u"xmllint did not run"_s;
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

bool hasLine(const QStringList &lines, const QString &part)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString &l) { return l.contains(part); });
}

} // namespace

class TestProjectExchange final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_sameTreeCodingsMemosVariables()
    {
        QTemporaryDir dir;
        const QString folder = makeProject(dir.path());
        QVERIFY(!folder.isEmpty());
        const Snapshot before = snapshot(folder);
        QVERIFY2(before.error.isEmpty(), qPrintable(before.error));
        QCOMPARE(before.codings.size(), 8);
        QVERIFY2(before.memos.size() == 4, qPrintable(before.memos.join(u"\n"_s)));

        const QString file = dir.filePath(u"alpha.qdpx"_s);
        const ExportResult out = exportProjectArchive(folder, file);
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(out.leftOut, QStringList());
        QCOMPARE(out.codings, 8);

        QDir().mkpath(dir.filePath(u"back"_s));
        const ImportResult in = importProjectArchive(file, dir.filePath(u"back"_s));
        QVERIFY2(in.ok, qPrintable(in.message));
        // A project keeps no users: the export's one user is named, nothing else.
        QCOMPARE(in.notCarried, QStringList{u"The users \"Morla user\" (a project keeps no users: "
                                            u"what they made is the project's own)"_s});
        QCOMPARE(in.projectFolder, dir.filePath(u"back/Alpha.mpf"_s));
        // The Rich Text comes back as Rich Text, byte for byte.
        QCOMPARE(morlatest::readAll(dir.filePath(u"back/Alpha_texts/two.rtf"_s)), kRtf);

        const Snapshot after = snapshot(in.projectFolder);
        QVERIFY2(after.error.isEmpty(), qPrintable(after.error));
        QCOMPARE(after.tree, before.tree);
        QCOMPARE(after.texts, before.texts);
        QCOMPARE(after.codings, before.codings);
        QCOMPARE(after.memos, before.memos);
        QCOMPARE(after.variables, before.variables);
    }

    // Plain-text positions count a line break once and a character outside the BMP once.
    void export_positionsInPlainTextCharacters()
    {
        QTemporaryDir dir;
        const QString folder = makeProject(dir.path());
        const QString file = dir.filePath(u"alpha.qdpx"_s);
        QVERIFY(exportProjectArchive(folder, file).ok);
        ZipReader zip;
        QVERIFY(zip.open(morlatest::readAll(file)));
        QByteArray qde;
        QVERIFY(zip.read(u"project.qde"_s, &qde));
        const QString xml = QString::fromUtf8(qde);
        // one.txt's plain text: "Erste Zeile\nGrüße 😀 hier\n\nEnde" (Ende at 26..30).
        for (const char *span :
             {"startPosition=\"0\" endPosition=\"11\"", "startPosition=\"6\" endPosition=\"18\"",
              "startPosition=\"12\" endPosition=\"24\"", "startPosition=\"19\" endPosition=\"30\"",
              "startPosition=\"25\" endPosition=\"27\"", "startPosition=\"0\" endPosition=\"12\""})
            QVERIFY2(xml.contains(QLatin1StringView(span)), span);
        QStringList texts;
        for (const QString &n : zip.names()) {
            QByteArray bytes;
            QVERIFY(zip.read(n, &bytes));
            if (n.endsWith(u".txt"_s))
                texts << QString::fromUtf8(bytes);
        }
        QVERIFY(texts.contains(u"Erste Zeile\nGrüße \U0001F600 hier\n\nEnde"_s));
    }

    // An independent reader (Python's zipfile and xml.etree, counting code points) finds each
    // coding's characters in the archive's plain text as the segment's text in the project,
    // with each break one LF (a segment that ends between CR and LF takes in its break).
    void export_positionsReadByAnotherReader()
    {
        QTemporaryDir dir;
        const QString folder = makeProject(dir.path());
        const QString file = dir.filePath(u"alpha.qdpx"_s);
        QVERIFY(exportProjectArchive(folder, file).ok);
        QProcess p;
        p.start(u"python3"_s,
                {u"-c"_s,
                 u"import json,sys,zipfile,xml.etree.ElementTree as E\n"
                 u"ns={'q':'urn:QDA-XML:project:1.0'}\n"
                 u"z=zipfile.ZipFile(sys.argv[1])\n"
                 u"root=E.fromstring(z.read('project.qde'))\n"
                 u"codes={c.get('guid'):c.get('name') for c in root.iter('{%s}Code'%ns['q'])}\n"
                 u"out=[]\n"
                 u"for t in root.iterfind('.//q:TextSource',ns):\n"
                 u" text=z.read('Sources/'+t.get('plainTextPath')[11:]).decode('utf-8')\n"
                 u" for s in t.iterfind('q:PlainTextSelection',ns):\n"
                 u"  code=codes[s.find('q:Coding/q:CodeRef',ns).get('targetGUID')]\n"
                 u"  a,b=int(s.get('startPosition')),int(s.get('endPosition'))\n"
                 u"  out.append([t.get('name'),code,text[a:b]])\n"
                 u"print(json.dumps(sorted(out)))\n"_s,
                 file});
        if (!p.waitForStarted())
            QSKIP("python3 is not installed");
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QString());
        QStringList archived;
        for (const QJsonValue &v : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
            const QJsonArray row = v.toArray();
            archived << row[0].toString() + u'|' + row[1].toString() + u'|' + row[2].toString();
        }

        QCOMPARE(archived.size(), 8);
        QCOMPARE(archived, snapshot(folder).segmentTexts);
    }

    void export_validatesAgainstSchemas()
    {
        if (!QFileInfo::exists(QStringLiteral(MORLA_XMLLINT)))
            QSKIP("xmllint is not installed (Debian package libxml2-utils)");
        QTemporaryDir dir;
        const QString folder = makeProject(dir.path());
        // A plain memo with control characters that XML cannot hold (the text file's, id 2).
        morlatest::writeAll(ProjectPaths::nodeMemoIn(folder, 2), "Page\x0c"
                                                                 "break\x01.");
        const QString file = dir.filePath(u"alpha.qdpx"_s);
        QVERIFY(exportProjectArchive(folder, file).ok);
        ZipReader zip;
        QVERIFY(zip.open(morlatest::readAll(file)));
        QByteArray qde;
        QVERIFY(zip.read(u"project.qde"_s, &qde));
        QVERIFY(qde.contains("Page break ."));
        QString complaint = validate(qde, u"Project-mrt2019.xsd"_s, dir.path());
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));

        const QString qdc = dir.filePath(u"alpha.qdc"_s);
        const ExportResult book = exportCodebook(folder, qdc);
        QVERIFY2(book.ok, qPrintable(book.message));
        QCOMPARE(book.codes, 3);
        complaint = validate(morlatest::readAll(qdc), u"Codebook-mrt2019.xsd"_s, dir.path());
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
        QVERIFY(QString::fromUtf8(morlatest::readAll(qdc)).contains(u"Feelings ü"_s));
    }

    // Nothing in an export names a folder of this computer: memos keep their text without the
    // header that names their file, a text's memo is named by its file name, and the user by
    // no account of the machine.
    void export_holdsNoLocalFolder()
    {
        QTemporaryDir dir;
        const QString folder = makeProject(dir.path());
        QVERIFY(!folder.isEmpty());
        NodeTree tree;
        ProjectPaths paths;
        QStringList warnings;
        QVERIFY(loadProjectNow(folder, tree, &paths, &warnings).ok);
        Node *text = textFileNodes(tree).first();
        Node *emotions = findChildByName(tree.topNode(), u"Emotions"_s);
        const QDateTime now = QDateTime::currentDateTime();
        const QString textMemo = ProjectPaths::nodeMemoIn(folder, text->data.id);
        morlatest::writeAll(textMemo, memoRichText(nodeMemoHeader(text->name(), now, textMemo) +
                                                   QStringList{u"Said at the door."_s}));
        const QString codeMemo = ProjectPaths::nodeMemoIn(folder, emotions->data.id);
        morlatest::writeAll(codeMemo, memoRichText(nodeMemoHeader(emotions->name(), now, codeMemo) +
                                                   QStringList{u"Feelings,"_s, u"named."_s}));
        const QString segmentMemo = segmentMemoPath(folder, text->data.id, 1);
        // A plain memo, as another editor may have saved it.
        morlatest::writeAll(segmentMemo,
                            segmentMemoHeader(text->name(), u"Ärger"_s, 0, 11, now, segmentMemo)
                                    .join(u'\n')
                                    .toUtf8() +
                                "\nFirst words.");
        qputenv("USER", "zz-login-name");

        const QString file = dir.filePath(u"alpha.qdpx"_s);
        const ExportResult out = exportProjectArchive(folder, file);
        QVERIFY2(out.ok, qPrintable(out.message));
        const QString book = dir.filePath(u"alpha.qdc"_s);
        QVERIFY(exportCodebook(folder, book).ok);
        ZipReader zip;
        QVERIFY(zip.open(morlatest::readAll(file)));
        QList<std::pair<QString, QByteArray>> entries{{u"alpha.qdc"_s, morlatest::readAll(book)}};
        for (const QString &n : zip.names()) {
            QByteArray bytes;
            QVERIFY(zip.read(n, &bytes));
            entries.append({n, bytes});
        }
        for (const auto &[name, bytes] : entries) {
            for (const QByteArray &local : {dir.path().toUtf8(), QByteArray("Name of this file"),
                                            QByteArray("Created at"), QByteArray("zz-login")})
                QVERIFY2(!bytes.contains(local),
                         qPrintable(name + u" holds "_s + QString::fromUtf8(local)));
        }
        const QString qde = QString::fromUtf8(entries[1].second);
        QVERIFY(qde.contains(u"<PlainTextContent>Said at the door.</PlainTextContent>"_s));
        QVERIFY(qde.contains(u"name=\"Memo for node one.txt\""_s));
        QVERIFY(qde.contains(u"<PlainTextContent>First words.</PlainTextContent>"_s));
        QVERIFY(qde.contains(u"<PlainTextContent>Feelings,\nnamed.</PlainTextContent>"_s));
        QVERIFY(QString::fromUtf8(entries[0].second)
                    .contains(u"<Description>Feelings,\nnamed.</Description>"_s));
        // The Rich Text original of a memo keeps the user's text.
        QVERIFY(std::any_of(entries.begin(), entries.end(), [](const auto &e) {
            return e.first.endsWith(u".rtf"_s) && e.second.contains("Said at the door.");
        }));
    }

    // A code tree deeper than an exchange file may hold is refused with the code named, before
    // anything is written; the deepest tree that may be written goes out and comes back.
    void export_deepTree_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("written");
        QTest::newRow("200 levels") << 200 << true;
        QTest::newRow("201 levels") << 201 << false;
        QTest::newRow("200,000 levels") << 200000 << false;
    }
    void export_deepTree()
    {
        QFETCH(int, depth);
        QFETCH(bool, written);
        QTemporaryDir dir;
        NodeTree tree;
        ProjectPaths p;
        QVERIFY(createProjectNow(dir.path(), u"Deep"_s, {}, tree, &p).ok);
        Node *parent = tree.topNode();
        for (int level = 1; level <= depth; ++level)
            parent = tree.appendChild(parent, u"c%1"_s.arg(level), 0, tree.takeNextNodeId(), 0, 0);
        QVERIFY(writeNodeFile(tree, p.nodeFile()).ok);

        const QString file = dir.filePath(u"deep.qdpx"_s);
        const QString book = dir.filePath(u"deep.qdc"_s);
        const ExportResult archived = exportProjectArchive(p.folder, file);
        const ExportResult booked = exportCodebook(p.folder, book);
        QCOMPARE(archived.ok, written);
        QCOMPARE(booked.ok, written);
        QCOMPARE(QFileInfo::exists(file), written);
        QCOMPARE(QFileInfo::exists(book), written);
        if (!written) {
            for (const QString &message : {archived.message, booked.message})
                QVERIFY2(message.startsWith(u"The code \"c201\" lies 201 levels deep in the code "
                                            u"tree, and an exchange file holds codes at most 200 "
                                            u"levels deep"_s),
                         qPrintable(message));
            return;
        }
        QCOMPARE(archived.codes, depth);
        QDir().mkpath(dir.filePath(u"back"_s));
        const ImportResult back = importProjectArchive(file, dir.filePath(u"back"_s));
        QVERIFY2(back.ok, qPrintable(back.message));
        QCOMPARE(back.codes, depth);
    }

    // An archive as another program writes it: texts with CR LF and LF, a text given inline, a
    // PDF with its text, variables on texts and on cases, cases, sets, users, a code that is
    // not codable, notes on codings, and much a project has no place for. Each element is
    // kept or named.
    void import_foreignArchive_carriesWhatFitsAndListsTheRest()
    {
        const QByteArray qde = morlatest::readAll(morlatest::dataPath(u"exchange/foreign.qde"_s));
        QTemporaryDir dir;
        const QString file = dir.filePath(u"foreign.qdpx"_s);
        morlatest::writeAll(file,
                            archive(qde, {{u"Sources/d1.txt"_s, "Hallo\r\nWelt \xC3\xBC\r\nEnde"},
                                          {u"Sources/scan.txt"_s, "Scan of a page"}}));
        const QString parent = dir.filePath(u"into"_s);
        QDir().mkpath(parent);
        const ImportResult r = importProjectArchive(file, parent);
        QVERIFY2(r.ok, qPrintable(r.message));
        // "Feldstudie Gärten 2024": the letters kept in ASCII, and the user told.
        QCOMPARE(
            QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            (QStringList{u"Feldstudie_Gaerten_2024.mpf"_s, u"Feldstudie_Gaerten_2024_texts"_s}));
        QVERIFY(hasLine(r.notes, u"The project is named Feldstudie_Gaerten_2024."_s));
        for (const QString &entry : listing(parent))
            QVERIFY2(entry.startsWith(u"Feldstudie_Gaerten_2024"_s), qPrintable(entry));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 (QStringList{u"foreign.qdpx"_s, u"into"_s}));

        // What the project has no place for, by name.
        const char *const named[] = {
            "photo.jpg",
            "999",
            "99999999-0000-0000-0000-000000000000",
            "relative://away.txt",
            "leads out of the archive",
            "of Links",
            "The PDF \"scan.pdf\" itself (its text came in as scan.txt)",
            "1 selections on the pages of the PDF \"scan.pdf\"",
            "1 selections of the case \"Ann\"",
            "The 1 notes in the set \"Loose\"",
            "The set \"Loose\" of the codes \"Place\"",
            "The users \"ann\"",
        };
        for (const char *expected : named)
            QVERIFY2(hasLine(r.notCarried, QLatin1StringView(expected)),
                     qPrintable(QString::fromLatin1(expected) + u" not in:\n"_s +
                                r.notCarried.join(u"\n"_s)));
        QVERIFY2(r.notCarried.size() == qsizetype(std::size(named)),
                 qPrintable(r.notCarried.join(u"\n"_s)));
        // The note in the set is named with its set, not as referred to by nothing.
        QVERIFY(!hasLine(r.notCarried, u"lonely"_s));

        const Snapshot s = snapshot(r.projectFolder);
        QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
        QCOMPARE(s.tree, (QStringList{u"1 Place 0000ff"_s, u"2 City 80ff00"_s}));
        QCOMPARE(s.texts, (QStringList{u"_._.._Interview 1.txt"_s, u"notes.txt"_s, u"scan.txt"_s}));
        // "Hallo" 0..5, "Welt ü" 7..13 (CR LF counts two in the file as in the catalog);
        // "zwei" 5..9 after an LF is 6..10 in the catalog; the PDF's text is coded as well.
        QCOMPARE(s.codings, (QStringList{u"_._.._Interview 1.txt 0 5 City"_s,
                                         u"_._.._Interview 1.txt 7 13 Place"_s,
                                         u"notes.txt 6 10 Place"_s, u"scan.txt 0 4 City"_s}));
        // The code that is not codable is marked in its memo above its note.
        QVERIFY(hasLine(s.memos, u"Place: {\\rtf"_s));
        const QString place = s.memos.filter(u"Place: {"_s).value(0);
        QVERIFY(place.indexOf(u"Not codable"_s) >= 0);
        QVERIFY(place.indexOf(u"Not codable"_s) < place.indexOf(u"Places matter"_s));
        // A selection's note and a coding's note are the segment's memo.
        QVERIFY(hasLine(s.memos, u"_._.._Interview 1.txt 7 13 Place: {\\rtf"_s));
        QVERIFY(s.memos.filter(u"_._.._Interview 1.txt 7 13 Place: "_s)
                    .value(0)
                    .contains(u"Says where"_s));
        QVERIFY(s.memos.filter(u"_._.._Interview 1.txt 0 5 City: "_s)
                    .value(0)
                    .contains(u"Said twice"_s));
        // Descriptions of a variable, a set and a case: in the memo of the files node.
        const QString files = s.memos.filter(u"files: "_s).value(0);
        for (const QString &entry :
             {u"Variable Age_group: Grouped by decade"_s, u"Set Urban_site: Inside a city"_s,
              u"Case Ann: First visit"_s, u"Case Bj"_s})
            QVERIFY2(files.contains(entry), qPrintable(entry + u" not in "_s + files));
        // Cases name their texts, a set marks its members, values of a case reach its texts.
        QCOMPARE(
            s.variables,
            (QStringList{u"_._.._Interview 1.txt Age_group=urban"_s,
                         u"_._.._Interview 1.txt Count=7"_s, u"_._.._Interview 1.txt Case=Ann"_s,
                         u"_._.._Interview 1.txt Urban_site=1"_s, u"notes.txt Age_group="_s,
                         u"notes.txt Count="_s, u"notes.txt Case=Bj\u00f6rn"_s,
                         u"notes.txt Urban_site=0"_s, u"scan.txt Age_group="_s,
                         u"scan.txt Count="_s, u"scan.txt Case="_s, u"scan.txt Urban_site=0"_s}));
        QVERIFY(hasLine(r.notes, u"\"Age group\" is the column Age_group"_s));
        QVERIFY(hasLine(r.notes, u"\"Urban sites\" is the column Urban_site"_s));
        // The set "Passive texts" makes its texts passive.
        QCOMPARE(s.passive, QStringList{u"notes.txt"_s});
    }

    // What another program wrote goes back out under its GUIDs, with its cases, sets,
    // descriptions and codes that are not codable; a second round trip changes nothing.
    void roundTrip_foreignArchive_keepsGuidsAndIsStable()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"foreign.qdpx"_s);
        morlatest::writeAll(file, foreignArchive());
        QStringList qdes;
        QString from = file;
        for (int round = 1; round <= 3; ++round) {
            const QString parent = dir.filePath(u"round%1"_s.arg(round));
            QDir().mkpath(parent);
            const ImportResult in = importProjectArchive(from, parent);
            QVERIFY2(in.ok, qPrintable(in.message));
            from = dir.filePath(u"out%1.qdpx"_s.arg(round));
            ExportOptions options;
            options.userName = u"Ann Example"_s;
            const ExportResult out = exportProjectArchive(in.projectFolder, from, options);
            QVERIFY2(out.ok, qPrintable(out.message));
            QVERIFY2(out.leftOut.isEmpty(), qPrintable(out.leftOut.join(u"\n"_s)));
            QVERIFY2(out.warnings.isEmpty(), qPrintable(out.warnings.join(u"\n"_s)));
            qdes << QString::fromUtf8(qdeOf(from));
        }
        const QByteArray qde = qdes.first().toUtf8();
        QCOMPARE(qdes[1], qdes[0]);
        QCOMPARE(qdes[2], qdes[1]);

        // The partner's GUIDs, each on the element it named.
        const struct
        {
            const char *guid;
            const char *element;
        } kept[] = {
            {"a0000000-0000-0000-0000-000000000001", "<Code "},
            {"a0000000-0000-0000-0000-000000000002", "<Code "},
            {"d0000000-0000-0000-0000-000000000001", "<TextSource "},
            {"d0000000-0000-0000-0000-000000000002", "<TextSource "},
            {"d0000000-0000-0000-0000-000000000007", "<TextSource "},
            {"e0000000-0000-0000-0000-000000000001", "<PlainTextSelection "},
            {"f0000000-0000-0000-0000-000000000001", "<Coding "},
            {"a0000000-0000-0000-0000-0000000000f1", "<Note "},
            {"a0000000-0000-0000-0000-0000000000f2", "<Note "},
            {"b0000000-0000-0000-0000-000000000001", "<Variable "},
            {"c0000000-0000-0000-0000-000000000001", "<Case "},
            {"20000000-0000-0000-0000-000000000001", "<Set "},
            {"20000000-0000-0000-0000-000000000002", "<Set "},
        };
        for (const auto &k : kept) {
            const QString element = elementOf(qde, QString::fromLatin1(k.guid));
            QVERIFY2(element.startsWith(QLatin1StringView(k.element)),
                     qPrintable(QString::fromLatin1(k.guid) + u": "_s + element));
        }
        QVERIFY(elementOf(qde, u"a0000000-0000-0000-0000-000000000001"_s)
                    .contains(u"name=\"Place\" isCodable=\"false\""_s));
        QVERIFY(elementOf(qde, u"a0000000-0000-0000-0000-000000000002"_s)
                    .contains(u"isCodable=\"true\""_s));
        QVERIFY(elementOf(qde, u"b0000000-0000-0000-0000-000000000001"_s)
                    .contains(u"name=\"Age group\""_s));
        QVERIFY(elementOf(qde, u"20000000-0000-0000-0000-000000000001"_s)
                    .contains(u"name=\"Urban sites\""_s));
        QVERIFY(elementOf(qde, u"20000000-0000-0000-0000-000000000002"_s)
                    .contains(u"name=\"Passive texts\""_s));
        for (const char *part :
             {"<Description>Grouped by decade</Description>",
              "<Description>Inside a city</Description>", "<Description>First visit</Description>",
              "<Description>Second visit</Description>", "name=\"Ann Example\"",
              "<MemberSource targetGUID=\"d0000000-0000-0000-0000-000000000002\"/>",
              "<SourceRef targetGUID=\"d0000000-0000-0000-0000-000000000001\"/>",
              "<PlainTextContent>Places matter</PlainTextContent>"})
            QVERIFY2(qde.contains(part), part);
        // The mark of a code that is not codable is no part of its note.
        QVERIFY(!qde.contains("Not codable"));
        QVERIFY(!qde.contains("Morla user"));
        if (QFileInfo::exists(QStringLiteral(MORLA_XMLLINT))) {
            const QString complaint = validate(qde, u"Project-mrt2019.xsd"_s, dir.path());
            QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
        }
    }

    // The identifiers file follows the nodes: a renamed and moved code keeps its GUID, a
    // deleted one takes its GUID with it; a missing or damaged file costs only the GUIDs.
    void export_identifiersFile_followsNodesAndMayBeLost_data()
    {
        QTest::addColumn<QByteArray>("sideFile"); // "" keeps it, "-" removes it
        QTest::addColumn<bool>("partnerGuids");
        QTest::addColumn<QString>("warning");
        QTest::newRow("kept") << QByteArray() << true << QString();
        QTest::newRow("missing") << QByteArray("-") << false << QString();
        QTest::newRow("other file") << QByteArray("hello\n") << false << u"is no such file"_s;
        QTest::newRow("bad line") << QByteArray("Morla exchange identifiers 1\ncode\t3\tnope\n")
                                  << false << u"line 2: \"nope\" is no GUID"_s;
    }

    void export_identifiersFile_followsNodesAndMayBeLost()
    {
        QFETCH(QByteArray, sideFile);
        QFETCH(bool, partnerGuids);
        QFETCH(QString, warning);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"foreign.qdpx"_s);
        morlatest::writeAll(file, foreignArchive());
        const ImportResult in = importProjectArchive(file, dir.path());
        QVERIFY2(in.ok, qPrintable(in.message));
        NodeTree tree;
        ProjectPaths paths;
        QStringList warnings;
        QVERIFY(loadProjectNow(in.projectFolder, tree, &paths, &warnings).ok);
        const QString side = paths.base + u".exchange-ids"_s;
        QVERIFY(QFileInfo::exists(side));
        // "City" renamed and moved to the top; "Place" (and its GUID) deleted.
        Node *place = nullptr;
        for (const auto &c : tree.topNode()->children()) {
            if (c->name() == u"Place"_s)
                place = c.get();
        }
        QVERIFY(place);
        Node *city = place->children().front().get();
        tree.setName(city, u"Town"_s);
        QVERIFY(tree.moveNode(city, tree.topNode(), 0));
        tree.removeNode(place);
        QVERIFY(writeNodeFile(tree, paths.nodeFile()).ok);
        if (sideFile == "-")
            QFile::remove(side);
        else if (!sideFile.isEmpty())
            morlatest::writeAll(side, sideFile);

        const QString out = dir.filePath(u"out.qdpx"_s);
        const ExportResult r = exportProjectArchive(in.projectFolder, out);
        QVERIFY2(r.ok, qPrintable(r.message));
        if (warning.isEmpty())
            QCOMPARE(r.warnings, QStringList());
        else
            QVERIFY2(hasLine(r.warnings, warning), qPrintable(r.warnings.join(u"\n"_s)));
        const QByteArray qde = qdeOf(out);
        QCOMPARE(
            elementOf(qde, u"a0000000-0000-0000-0000-000000000002"_s).contains(u"name=\"Town\""_s),
            partnerGuids);
        // The deleted code's GUID names no code of the export.
        QVERIFY2(!elementOf(qde, u"a0000000-0000-0000-0000-000000000001"_s).startsWith(u"<Code"_s),
                 qPrintable(elementOf(qde, u"a0000000-0000-0000-0000-000000000001"_s)));
        QCOMPARE(qde.contains("d0000000-0000-0000-0000-000000000001"), partnerGuids);
        // The codings of the deleted code went with it; the others are still written.
        QVERIFY(qde.contains("<CodeRef"));
    }

    // Whatever is wrong with an archive, it is said and nothing is left in the parent folder.
    void import_badArchive_messageAndNothingLeft_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("maxTotal");
        QTest::addColumn<QString>("message");
        const QByteArray good = "<Project xmlns=\"urn:QDA-XML:project:1.0\" name=\"P\"/>";
        QTest::newRow("no zip") << QByteArray("hello") << (qint64(1) << 30) << u"no zip archive"_s;
        QTest::newRow("no project.qde") << archive({}, {}).replace("project.qde", "project.qdx")
                                        << (qint64(1) << 30) << u"holds no project.qde"_s;
        QTest::newRow("broken XML")
            << archive("<Project xmlns=\"urn:QDA-XML:project:1.0\" name=\"P\"><CodeBook>", {})
            << (qint64(1) << 30) << u"project.qde cannot be read (line 1"_s;
        QTest::newRow("other namespace") << archive("<Project xmlns=\"urn:other\" name=\"P\"/>", {})
                                         << (qint64(1) << 30) << u"is no exchange project"_s;
        QTest::newRow("climbing entry") << archive(good, {{u"Sources/../../x.txt"_s, "x"}})
                                        << (qint64(1) << 30) << u"leads out of it"_s;
        QByteArray deep = "<Project xmlns=\"urn:QDA-XML:project:1.0\" name=\"P\"><CodeBook><Codes>";
        for (int i = 0; i < 300; ++i)
            deep += "<Code guid=\"a0000000-0000-0000-0000-000000000001\" name=\"c\" "
                    "isCodable=\"true\">";
        deep += QByteArray("</Code>").repeated(300) + "</Codes></CodeBook></Project>";
        QTest::newRow("codes nested too deep")
            << archive(deep, {}) << (qint64(1) << 30) << u"nested more than 200 levels"_s;
        QTest::newRow("bomb") << archive(good, {{u"Sources/big.txt"_s, QByteArray(1 << 20, ' ')}})
                              << qint64(65536) << u"more than the 65536 bytes allowed"_s;
    }
    void import_badArchive_messageAndNothingLeft()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, maxTotal);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"bad.qdpx"_s);
        morlatest::writeAll(file, bytes);
        const QString parent = dir.filePath(u"into"_s);
        QDir().mkpath(parent);
        ImportLimits limits;
        limits.zip.maxTotalSize = maxTotal;
        const ImportResult r = importProjectArchive(file, parent, limits);
        QVERIFY(!r.ok);
        QVERIFY2(r.message.contains(message), qPrintable(r.message));
        QCOMPARE(listing(parent), QStringList());
    }

    // A project folder is never made inside another one.
    void import_intoProjectFolder_refused()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"p.qdpx"_s);
        morlatest::writeAll(file,
                            archive("<Project xmlns=\"urn:QDA-XML:project:1.0\" name=\"P\"/>", {}));
        const QString inside = dir.filePath(u"Other.mpf"_s);
        QDir().mkpath(inside);
        const ImportResult r = importProjectArchive(file, inside);
        QVERIFY(!r.ok);
        QVERIFY2(r.message.contains(u"inside another project"_s), qPrintable(r.message));
        QCOMPARE(listing(inside), QStringList());
    }

    // Programs on systems that do not tell letter cases apart write the sources folder (and
    // file names) in other cases, or with "\" between folders: the texts are found all the same.
    void import_sourcesInAnyLetterCase_data()
    {
        QTest::addColumn<QString>("path");  // as project.qde names it, after internal://
        QTest::addColumn<QString>("entry"); // as the archive holds it
        QTest::newRow("as written") << u"d1.txt"_s << u"Sources/d1.txt"_s;
        QTest::newRow("lower-case folder") << u"d1.txt"_s << u"sources/d1.txt"_s;
        QTest::newRow("folder and name in upper case") << u"d1.txt"_s << u"SOURCES/D1.TXT"_s;
        QTest::newRow("backslash") << u"d1.txt"_s << u"Sources\\d1.txt"_s;
        QTest::newRow("name in other case") << u"Interview.TXT"_s << u"sources/interview.txt"_s;
    }
    void import_sourcesInAnyLetterCase()
    {
        QFETCH(QString, path);
        QFETCH(QString, entry);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"p.qdpx"_s);
        morlatest::writeAll(file, archive(oneTextQde(path), {{entry, "Hallo Welt"}}));
        const ImportResult r = importProjectArchive(file, dir.path());
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.notCarried, QStringList());
        QCOMPARE(r.texts, 1);
        QCOMPARE(r.codings, 1);
        const Snapshot s = snapshot(r.projectFolder);
        QCOMPARE(s.codings, QStringList{u"interview.txt 0 5 Place"_s});
    }

    // An import that would carry none of the archive's texts is refused, saying why for each,
    // and leaves nothing behind.
    void import_noTextCarried_refused_data()
    {
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<QString>("why");
        QTest::newRow("entry missing") << Entries{{u"Sources/other.txt"_s, "x"}}
                                       << u"The archive has no entry \"Sources/d1.txt\""_s;
        QTest::newRow("two entries apart from letter case")
            << Entries{{u"sources/D1.txt"_s, "x"}, {u"SOURCES/d1.txt"_s, "y"}}
            << u"2 entries named \"Sources/d1.txt\" apart from letter case"_s;
    }
    void import_noTextCarried_refused()
    {
        QFETCH(Entries, entries);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"p.qdpx"_s);
        morlatest::writeAll(file, archive(oneTextQde(u"d1.txt"_s), entries));
        const QString parent = dir.filePath(u"into"_s);
        QDir().mkpath(parent);
        const ImportResult r = importProjectArchive(file, parent);
        QVERIFY(!r.ok);
        QVERIFY2(r.message.startsWith(u"None of the archive's 1 texts could be carried over:\n"
                                      u"The text \"interview\" and its codings: "_s),
                 qPrintable(r.message));
        QVERIFY2(r.message.contains(why), qPrintable(r.message));
        QCOMPARE(listing(parent), QStringList());
    }

    // The temporary folders of imports that were killed are removed by the next import into
    // the same folder; a folder of an import under way, or a link, stays.
    void import_removesFoldersOfInterruptedImports()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"p.qdpx"_s);
        morlatest::writeAll(file, archive(oneTextQde(u"d1.txt"_s), {{u"Sources/d1.txt"_s, "x"}}));
        const QString parent = dir.filePath(u"into"_s);
        auto folder = [&](const QString &name) -> QString {
            QDir().mkpath(parent + u'/' + name + u"/texts"_s);
            morlatest::writeAll(parent + u'/' + name + u"/texts/a.txt"_s, "text");
            return parent + u'/' + name;
        };
        // Killed: its lock names a process that no longer runs.
        const QString killed = folder(u".morla-import-Killed"_s);
        morlatest::writeAll(ProjectLock::lockFilePath(killed),
                            "Morla project lock\nuser=ann\nhost=" +
                                QSysInfo::machineHostName().toUtf8() + "\npid=2147483000\n");
        // Killed before it took its lock, an hour ago.
        const QString unlocked = folder(u".morla-import-Unlocked"_s);
        const struct timespec hourAgo[2] = {{::time(nullptr) - 3600, 0},
                                            {::time(nullptr) - 3600, 0}};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(unlocked).constData(), hourAgo, 0) == 0);
        // Under way: this process holds its lock; made a moment ago, not yet locked.
        const QString running = folder(u".morla-import-Running"_s);
        ProjectLock lock;
        QCOMPARE(lock.acquire(running, nullptr, nullptr), ProjectLock::Outcome::Taken);
        folder(u".morla-import-Starting"_s);
        // A link of that name leads elsewhere: neither it nor what it leads to is touched.
        const QString elsewhere = folder(u"elsewhere"_s);
        QVERIFY(QFile::link(elsewhere, parent + u"/.morla-import-Link"_s));

        const ImportResult r = importProjectArchive(file, parent);
        QVERIFY2(r.ok, qPrintable(r.message));
        QStringList left =
            QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.sort();
        QCOMPARE(left, (QStringList{u".morla-import-Link"_s, u".morla-import-Running"_s,
                                    u".morla-import-Starting"_s, u"P.mpf"_s, u"P_texts"_s,
                                    u"elsewhere"_s}));
        QVERIFY(QFileInfo::exists(elsewhere + u"/texts/a.txt"_s));
        QVERIFY(QFileInfo::exists(running + u"/texts/a.txt"_s));
        QVERIFY(hasLine(r.notes, u".morla-import-Killed"_s));
        QVERIFY(hasLine(r.notes, u".morla-import-Unlocked"_s));
    }

    void import_nameTaken_getsFreeName()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"p.qdpx"_s);
        morlatest::writeAll(file,
                            archive("<Project xmlns=\"urn:QDA-XML:project:1.0\" name=\"P\"/>", {}));
        QDir().mkpath(dir.filePath(u"P.mpf"_s));
        const ImportResult r = importProjectArchive(file, dir.path());
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.projectFolder, dir.filePath(u"P_2.mpf"_s));
        QVERIFY(hasLine(r.notes, u"P_2"_s));
        QVERIFY(snapshot(r.projectFolder).error.isEmpty());
    }
};

MORLA_TEST(TestProjectExchange)
#include "tst_projectexchange.moc"
