#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/project/projectlifecycle.h"
#include "core/project/projectname.h"
#include "core/project/projectopener.h"
#include "core/project/projectpaths.h"
#include "core/project/projectsession.h"
#include "core/project/textfiles.h"
#include "core/variables/variabletable.h"
#include "support/core/projecttestutil.h"
#include "support/core/testregistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

class TestProjectCore final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void checkProjectName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QString>("name");    // the project name made from it
        QTest::newRow("blank inside") << u"my project"_s << QString() << u"my_project"_s;
        QTest::newRow("upper and digit") << u"MY PROJECT 2"_s << QString() << u"MY_PROJECT_2"_s;
        QTest::newRow("leading blank is trimmed") << u" ab"_s << QString() << u"_ab"_s;
        QTest::newRow("underscore") << u"a_b_9"_s << QString() << u"a_b_9"_s;
        QTest::newRow("empty") << QString() << u"No project name"_s << QString();
        QTest::newRow("only blanks") << u"   "_s << u"No project name"_s << u"___"_s;
        QTest::newRow("diaeresis") << u"naïve"_s << u"Position 3"_s << u"naïve"_s;
        QTest::newRow("position after trim") << u"  a.b"_s << u"Position 2"_s << u"__a.b"_s;
        QTest::newRow("first character") << u"-x"_s << u"Position 1"_s << u"-x"_s;
        // Full case mapping would make "SS" of it and let it through.
        QTest::newRow("sharp s") << u"straße"_s << u"Position 5"_s << u"straße"_s;
        QTest::newRow("tab") << u"a\tb"_s << u"Position 2"_s << u"a\tb"_s;
        QTest::newRow("outside the BMP")
            << u"ab\U0001F600"_s << u"Position 3"_s << u"ab\U0001F600"_s;
    }
    void checkProjectName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, name);
        const ProjectNameCheck c = ::checkProjectName(typed);
        QCOMPARE(c.ok, message.isEmpty());
        QCOMPARE(c.message, message);
        if (!c.ok)
            QCOMPARE(c.caption, u"Error in project name"_s);
        QCOMPARE(projectNameFromTyped(typed), name);
    }

    void insideProjectFolder_isCaseSensitive_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("inside");
        QTest::newRow("below a project") << u"/work/Alpha.mpf/sub"_s << true;
        QTest::newRow("the project itself") << u"/work/Alpha.mpf"_s << true;
        QTest::newRow("other case") << u"/work/alpha.MPF"_s << false;
        QTest::newRow("plain") << u"/home/ann"_s << false;
    }
    void insideProjectFolder_isCaseSensitive()
    {
        QFETCH(QString, folder);
        QFETCH(bool, inside);
        QCOMPARE(isInsideProjectFolder(folder), inside);
    }

    void paths_rootHasNoDoubledSeparator()
    {
        QCOMPARE(ProjectPaths::forNewProject(u"/"_s, u"Alpha"_s).folder, u"/Alpha.mpf"_s);
        QCOMPARE(ProjectPaths::forNewProject(u"/"_s, u"Alpha"_s).base, u"/Alpha.mpf/Alpha"_s);
        QCOMPARE(ProjectPaths::forNewProject(u"/home/ann"_s, u"Alpha"_s).folder,
                 u"/home/ann/Alpha.mpf"_s);
        QCOMPARE(textFilePath(u"/"_s, u"file.rtf"_s), u"/file.rtf"_s);
        QCOMPARE(textFilePath(u"/home/ann"_s, u"file.rtf"_s), u"/home/ann/file.rtf"_s);
    }

    void checkTextFilePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("messageStart"); // empty: accepted
        const QString folder = u"/data/"_s;
        const QString at255 = folder + QString(255 - folder.size() - 4, u'a') + u".rtf"_s;
        QTest::newRow("255 characters") << at255 << QString();
        QTest::newRow("256 characters")
            << (at255 + u'x') << (u"Filename to long: "_s + at255 + u'x');
        QTest::newRow("cp1252 letters") << u"/data/Ærgerlig æble.rtf"_s << QString();
        QTest::newRow("not in cp1252")
            << u"/data/\u6587.rtf"_s << u"Filename not usable: /data/\u6587.rtf"_s;
        QTest::newRow("line break") << u"/data/a\nb.rtf"_s << u"Filename not usable: "_s;
    }
    void checkTextFilePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, messageStart);
        QString message;
        QCOMPARE(::checkTextFilePath(path, &message), messageStart.isEmpty());
        if (messageStart.startsWith(u"Filename to long"_s))
            QCOMPARE(message, messageStart);
        else
            QVERIFY2(message.startsWith(messageStart), qPrintable(message));
    }

    void makeProjectFolder_existingOrImpossible()
    {
        QTemporaryDir dir;
        ProjectPaths p;
        QVERIFY(makeProjectFolder(dir.path(), u"Alpha"_s, &p).ok);
        QCOMPARE(p.folder, dir.path() + u"/Alpha.mpf"_s);
        QVERIFY(QFileInfo(p.folder).isDir());

        const ProjectResult again = makeProjectFolder(dir.path(), u"Alpha"_s, &p);
        QVERIFY(!again.ok);
        QCOMPARE(again.message,
                 u"Project Alpha already exist in "_s + dir.path() + u"/Alpha.mpf"_s);
        QCOMPARE(again.caption, u"Error"_s);

        const QString missing = dir.path() + u"/no/such"_s;
        const ProjectResult impossible = makeProjectFolder(missing, u"Beta"_s, &p);
        QVERIFY(!impossible.ok);
        QVERIFY2(impossible.message.startsWith(missing +
                                               u"/Beta.mpf not created due to unknown error"_s),
                 qPrintable(impossible.message));
    }

    void createAndLoad_givesSameTreeAndRows()
    {
        QTemporaryDir dir;
        const QStringList files =
            projecttest::makeFiles(dir.filePath(u"Texts"_s), {u"b.rtf"_s, u"a.txt"_s, u"c.rtf"_s});
        NodeTree tree;
        ProjectPaths p;
        const ProjectResult made = createProjectNow(dir.path(), u"my project"_s, files, tree, &p);
        QVERIFY2(made.ok, qPrintable(made.message));
        QCOMPARE(p.name, u"my_project"_s);
        QCOMPARE(p.folder, dir.path() + u"/my_project.mpf"_s);

        const QString expected = u"0 0 0 0 0 my_project\r\n1 1 0 8421376 8 files\r\n"_s +
                                 u"2 2 0 8421376 0 "_s + files[0] + u"\r\n"_s +
                                 u"3 2 0 8421376 0 "_s + files[1] + u"\r\n"_s +
                                 u"4 2 0 8421376 0 "_s + files[2] + u"\r\n"_s;
        QCOMPARE(nodeFileText(tree.topNode()), expected);
        QCOMPARE(QString::fromLatin1(morlatest::readAll(p.nodeFile())), expected);
        const auto rows = projecttest::rowsOf(p.folder + u"/db1.dbf"_s);

        NodeTree again;
        const ProjectOpenReport loaded = ProjectOpener::read(p.folder, again);
        QVERIFY2(loaded.ok, qPrintable(loaded.message));
        QVERIFY2(loaded.warnings().isEmpty(), qPrintable(loaded.warnings().join(u'\n')));
        QCOMPARE(loaded.paths.name, p.name);
        QCOMPARE(nodeFileText(again.topNode()), expected);
        QCOMPARE(again.nextNodeId(), 5);
        VariableTable *t = variableTable(again.filesNode());
        QVERIFY(t && t->isOpen());
        QCOMPARE(projecttest::rowsOf(t->path()), rows);
    }

    void createProjectNow_noFiles_twoLinesAndEmptyTable()
    {
        QTemporaryDir dir;
        NodeTree tree;
        ProjectPaths p;
        QVERIFY(createProjectNow(dir.path(), u"Alpha"_s, {}, tree, &p).ok);
        QCOMPARE(morlatest::readAll(p.nodeFile()),
                 QByteArray("0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n"));
        QCOMPARE(variableTable(tree.filesNode())->rowCount(), 0);
        QVERIFY(QFileInfo::exists(p.folder + u"/db1.MDX"_s));
    }

    void createProjectNow_refusals_data()
    {
        QTest::addColumn<QString>("parentBelow"); // below the temporary folder
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::newRow("bad name") << QString() << u"naïve"_s << u"Position 3"_s
                                  << u"Error in project name"_s;
        QTest::newRow("inside a project")
            << u"Alpha.mpf/sub"_s << u"Beta"_s
            << u"Do not store the project inside another project"_s << u"Directory Error"_s;
        QTest::newRow("too long") << QString() << QString(31, u'a')
                                  << u"Position 31\n\nA project name has at most 30 characters."_s
                                  << u"Error in project name"_s;
    }
    void createProjectNow_refusals()
    {
        QFETCH(QString, parentBelow);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        QTemporaryDir dir;
        const QString parent = parentBelow.isEmpty() ? dir.path() : dir.filePath(parentBelow);
        QDir().mkpath(parent);
        const QStringList before = QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        NodeTree tree;
        ProjectPaths p;
        const ProjectResult r = createProjectNow(parent, typed, {}, tree, &p);
        QVERIFY(!r.ok);
        QCOMPARE(r.message, message);
        QCOMPARE(r.caption, caption);
        QCOMPARE(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    void checkProjectFolder_messagesAndNames()
    {
        QTemporaryDir dir;
        ProjectPaths p;
        const QString empty = dir.filePath(u"Empty.mpf"_s);
        QDir().mkpath(empty);
        QCOMPARE(checkProjectFolder(empty, true, &p).message,
                 u"Selected folder contains no project"_s);
        QCOMPARE(checkProjectFolder(empty, false, &p).message,
                 u"Selected project does not exist"_s);
        // A folder named db1.dbf is no table.
        QDir().mkpath(empty + u"/db1.dbf"_s);
        QVERIFY(!checkProjectFolder(empty, false, &p).ok);

        const QString plain = dir.filePath(u"Plain"_s);
        QDir().mkpath(plain);
        morlatest::writeAll(plain + u"/db1.dbf"_s, "x");
        QVERIFY(checkProjectFolder(plain, false, &p).ok);
        QCOMPARE(p.name, u"Plain"_s);
        QCOMPARE(p.base, plain + u"/Plain"_s);
    }

    void read_unreadableNodeFile_failsWithEmptyTree()
    {
        QTemporaryDir dir;
        NodeTree tree;
        ProjectPaths p;
        QVERIFY(createProjectNow(dir.path(), u"Alpha"_s, {}, tree, &p).ok);
        QFile::remove(p.nodeFile());
        NodeTree again;
        const ProjectOpenReport r = ProjectOpener::read(p.folder, again);
        QVERIFY(!r.ok);
        QVERIFY(r.message.startsWith(u"Node file error"_s));
        QVERIFY(again.isEmpty());
    }

    void open_heldByAnother_frontEndDecides_data()
    {
        QTest::addColumn<bool>("readOnly"); // what the front end answers
        QTest::newRow("declined") << false;
        QTest::newRow("read-only") << true;
    }
    void open_heldByAnother_frontEndDecides()
    {
        QFETCH(bool, readOnly);
        QTemporaryDir dir;
        ProjectSession first;
        const QStringList files = projecttest::makeFiles(dir.filePath(u"Texts"_s), {u"a.rtf"_s});
        QVERIFY(ProjectOpener::create(first, dir.path(), u"Alpha"_s, files).ok);
        QVERIFY(first.lock.isHeld());
        QCOMPARE(first.currentVarNode, first.tree.filesNode());
        const QString folder = first.projectFolder;
        QCOMPARE(first.lastProject, folder);
        const QByteArray lockBefore = morlatest::readAll(ProjectLock::lockFilePath(folder));

        ProjectSession second;
        int asked = 0;
        ProjectOpener::Options options;
        options.lockRefused = [&](const ProjectOpenReport &r) {
            ++asked;
            return r.lock == ProjectLock::Outcome::Held && r.holder.pid == ::getpid() &&
                   r.paths.folder == folder && readOnly;
        };
        const ProjectOpenReport r = ProjectOpener::open(second, folder, options);
        QCOMPARE(asked, 1);
        QCOMPARE(r.ok, readOnly);
        QCOMPARE(r.lockRefused, !readOnly);
        QCOMPARE(r.readOnly, readOnly);
        QCOMPARE(second.readOnly(), readOnly);
        QCOMPARE(second.hasProject(), readOnly);
        QVERIFY(!second.lock.isHeld());
        QCOMPARE(second.tree.isEmpty(), !readOnly);
        QCOMPARE(second.lastProject, readOnly ? folder : QString());
        if (readOnly) {
            QCOMPARE(nodeFileText(second.tree.topNode()), nodeFileText(first.tree.topNode()));
            QCOMPARE(second.currentVarNode, second.tree.filesNode());
        }
        // The holder's lock is untouched either way.
        QCOMPARE(morlatest::readAll(ProjectLock::lockFilePath(folder)), lockBefore);

        // Without a decision a held project is not opened.
        ProjectSession third;
        QVERIFY(!ProjectOpener::open(third, folder, {}).ok);
        QVERIFY(!third.hasProject());
        first.clearProject();
        const ProjectOpenReport free = ProjectOpener::open(third, folder, {});
        QVERIFY2(free.ok, qPrintable(free.message));
        QVERIFY(third.lock.isHeld() && !third.readOnly());
    }

    void create_fillsOnlyAnEmptyFolder()
    {
        QTemporaryDir dir;
        const QStringList files = projecttest::makeFiles(dir.filePath(u"Texts"_s), {u"a.rtf"_s});
        const QString folder = dir.filePath(u"Alpha.mpf"_s);
        QVERIFY(QDir().mkdir(folder));
        morlatest::writeAll(folder + u"/notes.txt"_s, "mine");
        ProjectSession s;
        const ProjectResult refused =
            ProjectOpener::create(s, dir.path(), u"Alpha"_s, files, NewProjectFolder::Fill);
        QVERIFY(!refused.ok);
        QCOMPARE(refused.message, u"Project Alpha already exist in "_s + folder);
        QVERIFY(!s.hasProject() && s.tree.isEmpty());
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{u"notes.txt"_s});
        // Nothing is left beside it either.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{u"Alpha.mpf"_s, u"Texts"_s}));

        QVERIFY(QFile::remove(folder + u"/notes.txt"_s));
        const ProjectResult made =
            ProjectOpener::create(s, dir.path(), u"Alpha"_s, files, NewProjectFolder::Fill);
        QVERIFY2(made.ok, qPrintable(made.message));
        QCOMPARE(s.projectFolder, folder);
        QVERIFY(QFileInfo(folder + u"/Alpha.nod"_s).isFile());
        QVERIFY(QFileInfo(folder + u"/db1.dbf"_s).isFile());
        QVERIFY(s.lock.isHeld());
        // Making a folder that is there fails, empty or not.
        s.clearProject();
        QVERIFY(QDir().mkdir(dir.filePath(u"Beta.mpf"_s)));
        QVERIFY(!ProjectOpener::create(s, dir.path(), u"Beta"_s, files).ok);
    }

    void removeTextFile_deletesCatalogAndNodeOnly()
    {
        QTemporaryDir dir;
        const QStringList files =
            projecttest::makeFiles(dir.filePath(u"Texts"_s), {u"a.rtf"_s, u"b.rtf"_s});
        NodeTree tree;
        ProjectPaths p;
        QVERIFY(createProjectNow(dir.path(), u"Alpha"_s, files, tree, &p).ok);
        // The catalog's name is the text's path made flat.
        const QString catalog = p.folder + u'/' + u"a_rtf_"_s +
                                QString(dir.filePath(u"Texts"_s)).replace(u'/', u'_') + u".cat"_s;
        morlatest::writeAll(catalog, "0 0 0 0\r\n");
        removeTextFile(tree, p.folder, tree.findNodeById(2));
        QVERIFY(!QFileInfo::exists(catalog));
        QVERIFY(QFileInfo::exists(files[0]));
        QVERIFY(!tree.findNodeById(2));
        // No catalog: the node goes all the same.
        removeTextFile(tree, p.folder, tree.findNodeById(3));
        QCOMPARE(tree.filesNode()->childCount(), 0);
        // The rows stay until the table is brought in line.
        QCOMPARE(variableTable(tree.filesNode())->rowCount(), 2);
        // Only text-file nodes are taken out.
        removeTextFile(tree, p.folder, tree.filesNode());
        QVERIFY(tree.filesNode());
    }
};

MORLA_TEST(TestProjectCore)
#include "tst_projectcore.moc"
