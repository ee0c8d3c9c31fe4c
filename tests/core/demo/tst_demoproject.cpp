/*
 * Checks that the demo project builder makes a project that opens without warnings and holds the
 * expected tree, texts, codings, memos and variables. It also checks how an existing, damaged or
 * unstorable folder is handled. Two helpers resolve a slash-separated node path by name and read a
 * table cell as a trimmed string. The first test creates the demo in a temporary folder and
 * reopens it with ProjectOpener. It then opens each text's catalog and looks up every entry of
 * demoCodings() among the segments of its node.
 */
#include "core/catalog/catalog.h"
#include "core/catalog/segmentmemo.h"
#include "core/demo/demoproject.h"
#include "core/demo/demotexts.h"
#include "core/nodes/nodetree.h"
#include "core/project/projectlifecycle.h"
#include "core/project/projectopener.h"
#include "core/project/textfiles.h"
#include "core/text/loadedtext.h"
#include "core/variables/variabletable.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// Walks from the top node, one name per path part. Empty parts are skipped, so "a//b" resolves
// like "a/b" and an empty path gives the top node. Once a name is not found, n stays null for the
// remaining parts.
Node *nodeAtPath(const NodeTree &tree, const QString &path)
{
    Node *n = tree.topNode();
    for (const QString &name : path.split(u'/', Qt::SkipEmptyParts))
        n = n ? findChildByName(n, name) : nullptr;
    return n;
}

QString cell(const VariableTable &t, const QString &row, const QString &field)
{
    const int r = t.findRowByName(row);
    const int f = t.dbf().fieldIndex(field);
    return r < 0 || f < 0 ? u"<none>"_s : t.dbf().value(r, f).toString().trimmed();
}

// Character range of a found segment, compared as half-open in the overlap check below.
struct Span
{
    qint32 begin, end;
};

} // namespace

class TestDemoProject final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The demo opens as any project does, and holds what a new user is to see: the texts, the
    // tree, the codings where the phrases are, the memos and the variables.
    void madeProjectOpensWithItsContent()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.filePath(u"Morla/Demo project"_s);
        // The status must be Missing before creation and Usable afterwards, so creation alone
        // changes it.
        QCOMPARE(demoProjectStatus(folder), DemoStatus::Missing);
        ProjectPaths made;
        const ProjectResult r = createDemoProject(folder, &made);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(demoProjectStatus(folder), DemoStatus::Usable);

        NodeTree tree;
        const ProjectOpenReport opened = ProjectOpener::read(made.folder, tree);
        QVERIFY2(opened.ok, qPrintable(opened.message));
        // An empty warnings list is required as well as ok, so a demo that opens only with
        // complaints fails.
        QVERIFY2(opened.warnings().isEmpty(), qPrintable(opened.warnings().join(u'\n')));
        const ProjectPaths &paths = opened.paths;

        for (const DemoCode &code : demoCodes())
            QVERIFY2(nodeAtPath(tree, code.path), qPrintable(code.path));
        QVERIFY(nodeAtPath(tree, u"Motives/Food/Saving money"_s)->data.color != 0);

        // The texts: Rich Text and plain, with their accented characters read back.
        const QList<Node *> files = textFileNodes(tree);
        const QList<DemoInterview> &interviews = demoInterviews();
        // Files and interviews are matched by index, so textFileNodes must list the texts in the
        // same order as demoInterviews.
        QCOMPARE(files.size(), interviews.size());
        for (qsizetype i = 0; i < files.size(); ++i) {
            LoadedText text;
            QVERIFY2(text.load(files.at(i)->name()), qPrintable(text.errorString()));
            QCOMPARE(text.isRichText(), interviews.at(i).richText);
            QVERIFY(text.catalogText().startsWith(interviews.at(i).paragraphs.first()));
            QVERIFY(!text.catalogText().contains(u'*'));
        }
        LoadedText rich;
        // The first text file is the one expected to be Rich Text, with the accented name and the
        // bold title.
        QVERIFY(rich.load(files.first()->name()));
        QVERIFY(rich.catalogText().contains(u"Renée: Honestly"_s));
        // The title is bold, as the word processor had it.
        QVERIFY(rich.document()->firstBlock().begin().fragment().charFormat().fontWeight() >=
                QFont::Bold);

        // Each coding spans its phrases; some nest and some overlap without nesting.
        bool nested = false;
        bool overlapping = false;
        int memos = 0;
        VariableTable *filesTable = variableTable(tree.filesNode());
        QVERIFY(filesTable);
        for (qsizetype i = 0; i < files.size(); ++i) {
            CatalogContext context;
            context.tree = &tree;
            context.projectFolder = paths.folder;
            context.createMissing = false;
            // With createMissing false the catalog must already exist, and created must be false,
            // so the demo has to ship every catalog.
            Catalog::OpenResult cat = Catalog::openCatalog(context, files.at(i), -1, false);
            QVERIFY2(cat.catalog && !cat.created, qPrintable(cat.message));
            QVERIFY(cat.warnings.isEmpty());
            QCOMPARE(cat.catalog->checkConsistency(), QString());
            QString text;
            QVERIFY(LoadedText::catalogTextOf(files.at(i)->name(), &text));
            QList<Span> spans;
            for (const DemoCoding &coding : demoCodings()) {
                // coding.text is an index into files, so each coding is checked only in its own
                // text.
                if (coding.text != i)
                    continue;
                const Node *node = nodeAtPath(tree, coding.path);
                const Segment *found = nullptr;
                // Walks the node's segments in byNode order from firstOfNode. It stops at the
                // first segment whose text starts with coding.from and ends with coding.to, or
                // when the chain reaches another node.
                for (const Segment *s = cat.catalog->firstOfNode(node);
                     s && s->node() == node && !found; s = s->next(byNode)) {
                    const QString coded = text.mid(s->begin(), s->end() - s->begin());
                    if (coded.startsWith(coding.from) && coded.endsWith(coding.to))
                        found = s;
                }
                QVERIFY2(found, qPrintable(coding.path + u": "_s + coding.from));
                for (const Span &o : std::as_const(spans)) {
                    // Half-open test. Spans [0,11) and [6,19) overlap since 0 < 19 and 6 < 11, and
                    // neither holds the other, so they count as overlapping. Spans [0,11) and
                    // [0,12) count as nested.
                    const bool overlap = found->begin() < o.end && o.begin < found->end();
                    const bool inside = (found->begin() >= o.begin && found->end() <= o.end) ||
                                        (o.begin >= found->begin() && o.end <= found->end());
                    nested |= overlap && inside;
                    overlapping |= overlap && !inside;
                }
                spans.append({found->begin(), found->end()});
                const QString memo =
                    segmentMemoPath(paths.folder, files.at(i)->data.id, found->number());
                // A memo file exists exactly when the coding has memo text, so a stray memo fails
                // as well as a missing one.
                QCOMPARE(QFile::exists(memo), !coding.memo.isEmpty());
                if (!coding.memo.isEmpty()) {
                    LoadedText m;
                    QVERIFY(m.load(memo));
                    QVERIFY(m.catalogText().startsWith(u"Memo for file "_s + files.at(i)->name()));
                    QVERIFY(m.catalogText().contains(coding.memo));
                    ++memos;
                }
            }
            // The catalog holds one segment more than the codings found for this text, and the
            // files table's count column must store that same number.
            QCOMPARE(cat.catalog->segmentCount(), spans.size() + 1);
            QCOMPARE(cell(*filesTable, files.at(i)->name(), kFieldNumCod),
                     QString::number(spans.size() + 1));
        }
        QVERIFY(nested);
        QVERIFY(overlapping);
        QVERIFY(memos > 0);

        for (const DemoNodeMemo &memo : demoNodeMemos()) {
            const Node *n = nodeAtPath(tree, memo.path);
            // The memo flag has to be set on the node as well as its memo file being present.
            QVERIFY(n->data.flags & nfMemo);
            LoadedText m;
            QVERIFY(m.load(ProjectPaths::nodeMemoIn(paths.folder, n->data.id)));
            QVERIFY(m.catalogText().startsWith(u"Memo for node "_s + n->name()));
            QVERIFY(m.catalogText().contains(memo.paragraphs.first()));
        }

        // The files table's variables, and the values node's.
        const DemoInterview &second = interviews.at(1);
        // Indexes 1 and 4 require at least five texts; the variable values come from the matching
        // DemoInterview.
        QCOMPARE(cell(*filesTable, files.at(1)->name(), u"Age"_s), QString::number(second.age));
        QCOMPARE(cell(*filesTable, files.at(1)->name(), u"Role"_s), second.role);
        QCOMPARE(cell(*filesTable, files.at(4)->name(), u"District"_s), interviews.at(4).district);
        const Node *values = nodeAtPath(tree, demoValuesNode());
        // state() must be positive and must carry the nsValues bit for the node to count as a
        // values node.
        QVERIFY(values->state() > 0 && (values->state() & nsValues));
        const VariableTable *valuesTable = variableTable(values);
        QVERIFY(valuesTable);
        for (const auto &[row, value] : demoValuesRows())
            QCOMPARE(cell(*valuesTable, row, demoValuesVariable().name), value);
    }

    // A demo folder that is there is never written over; one whose project cannot be opened is
    // damaged and can be set aside, keeping what it held, for a new one.
    void existingFolderIsKeptAndDamagedOneSetAside()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.filePath(u"Demo project"_s);
        ProjectPaths made;
        QVERIFY(createDemoProject(folder, &made).ok);
        // Keeps the node file's bytes to prove that the refused second creation leaves them
        // untouched.
        const QByteArray nodeFile = morlatest::readAll(made.nodeFile());
        const ProjectResult again = createDemoProject(folder, &made);
        QVERIFY(!again.ok);
        QVERIFY(again.message.contains(u"exists already"_s));
        QCOMPARE(morlatest::readAll(made.nodeFile()), nodeFile);

        // Removing the first table file makes the project fail to open, which demoProjectStatus
        // reports as Damaged with the reason in why.
        QVERIFY(QFile::remove(ProjectPaths::tableFileIn(made.folder, 1)));
        QString why;
        QCOMPARE(demoProjectStatus(folder, &why), DemoStatus::Damaged);
        QVERIFY(why.contains(u"Selected project does not exist"_s));

        QString keptAs;
        QString error;
        QVERIFY2(setDemoFolderAside(folder, &keptAs, &error), qPrintable(error));
        QVERIFY(keptAs.startsWith(folder + u" (damaged "_s));
        // The set-aside folder keeps the original node file byte for byte.
        QCOMPARE(morlatest::readAll(keptAs + u"/Community_gardens.mpf/Community_gardens.nod"_s),
                 nodeFile);
        // After the move the original path is free again, so a new demo can be created there.
        QCOMPARE(demoProjectStatus(folder), DemoStatus::Missing);
        QVERIFY(createDemoProject(folder, &made).ok);
        QCOMPARE(demoProjectStatus(folder), DemoStatus::Usable);

        // A file where the folder should be is damaged too, not taken for a project.
        const QString file = tmp.filePath(u"plain file"_s);
        QVERIFY(morlatest::writeAll(file, "x"));
        // A plain file at the path is reported as Damaged, not Missing, so creation would not
        // proceed over it.
        QCOMPARE(demoProjectStatus(file, &why), DemoStatus::Damaged);
    }

    // A folder whose path the project cannot store (a character outside Windows-1252) is
    // refused with the reason, and nothing half-made is left behind.
    void failedCreationLeavesNothing()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.filePath(u"Demo Ωmega"_s);
        ProjectPaths made;
        const ProjectResult r = createDemoProject(folder, &made);
        QVERIFY(!r.ok);
        QVERIFY2(r.message.contains(u"Ω"_s), qPrintable(r.message));
        // Neither the folder nor its parents are left behind after the refusal.
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(demoProjectStatus(folder), DemoStatus::Missing);
    }
};

MORLA_TEST(TestDemoProject)
#include "tst_demoproject.moc"
