// The coding window and morla-cli given the same random coding edits, each on its own copy of
// a project over one text: after every sitting of the window the two copies hold the same
// catalog byte for byte, the same counts in the files table and the same memo files.
#include "codingfixture.h"

#include "core/catalog/segmentmemo.h"
#include "core/nodes/nodetree.h"
#include "core/variables/variabletable.h"
#include "support/core/testregistry.h"

#include <QDirIterator>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

// Runs the morla-cli program whose path the build passes in MORLA_CLI, and returns its exit status
// together with its standard output and error, which the lambdas below read.
morlatest::ProgramRun morlaCli(const QStringList &args)
{
    return morlatest::runProgram(QStringLiteral(MORLA_CLI), args);
}

// Every "NumCod" of the files table, by row name.
QStringList fileCounts(const QString &folder)
{
    // Opens the variable table of the files node in the given project folder. When it cannot be
    // opened, the single line "no files table" comes back, so two folders that both lack the table
    // still compare equal.
    VariableTable t(variableTablePath(folder, filesNodeId));
    if (!t.open())
        return {u"no files table"_s};
    QStringList out;
    // One entry per row, in row order: the row's name and its coding count, joined by a space.
    for (int row = 0; row < t.dbf().rowCount(); ++row)
        out << t.dbf().value(row, kFieldName).toString() + u' ' +
                   t.dbf().value(row, kFieldNumCod).toString();
    return out;
}

// The memo folder of the text: every file's name and contents.
QStringList memoFiles(const QString &folder)
{
    QStringList out;
    // The memo folder for number 2, the same number the memo writes further down use, read file by
    // file.
    QDirIterator it(segmentMemoFolder(folder, 2), QDir::Files);
    while (it.hasNext()) {
        it.next();
        out << it.fileName() + u": "_s + QString::fromUtf8(morlatest::readAll(it.filePath()));
    }
    // Sorted because the iterator gives no fixed order, and the two folders are compared as lists.
    out.sort();
    return out;
}

} // namespace

class TestCodingParity final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void windowAndCliWriteTheSameFiles_data()
    {
        // Each seed gives its own fixed sequence of random steps, so a failing row can be run
        // again exactly.
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 2u, 3u, 4u})
            QTest::newRow(qPrintable(u"seed %1"_s.arg(seed))) << seed;
    }
    void windowAndCliWriteTheSameFiles()
    {
        QFETCH(quint32, seed);
        // Line breaks count two in the catalog; the codings may begin and end at them.
        CodingFixture f(paragraphText(2000), false);
        // The morla-cli side is a second project folder made from the fixture's node file, so both
        // sides start from the same node tree.
        const QString cliFolder = f.dir.filePath(u"cli/Alpha.mpf"_s);
        QVERIFY(morlatest::makeProjectFolder(cliFolder,
                                             morlatest::readAll(f.folder + u"/Alpha.nod"_s)));
        const QString text = f.textPath;
        // morla-cli is given the native path, while the catalog file name on its side is still
        // found from the plain path.
        const QString cliText = QDir::toNativeSeparators(text);

        QRandomGenerator random(seed);
        const qint32 nodes[] = {3, 4, 5, 6, 7, 9};
        // Six node ids to code with. Node 0, 1 and 2, the top, files and text-file nodes that the
        // window refuses, are not among them.
        auto anyNode = [&] { return nodes[random.bounded(6)]; };
        // The project folder and the text go after the command word, so {"uncode", "7"} runs as
        // uncode, folder, text, 7. A failing run only warns; the checks that follow report the
        // mismatch.
        auto cli = [&](QStringList args) {
            args.insert(1, cliFolder);
            args.insert(2, cliText);
            const morlatest::ProgramRun r = morlaCli(args);
            if (r.status != 0)
                qWarning("morla-cli %s: %s", qPrintable(args.join(u' ')), qPrintable(r.err));
            return r;
        };
        // Compares the catalog bytes, the files-table counts and the memo files of the two
        // folders, and names the seed and sitting in any failure.
        auto compare = [&](int sitting) {
            const QString where = u"seed %1, after sitting %2"_s.arg(seed).arg(sitting);
            QVERIFY2(morlatest::readAll(f.catalogPath()) ==
                         morlatest::readAll(catalogFileName(cliFolder, text)),
                     qPrintable(where + u": the catalogs differ"_s));
            QVERIFY2(fileCounts(f.folder) == fileCounts(cliFolder),
                     qPrintable(where + u": the counts differ"_s));
            QVERIFY2(memoFiles(f.folder) == memoFiles(cliFolder),
                     qPrintable(where + u": the memo files differ"_s));
        };

        int steps = 0;
        // Eight sittings, each opening the window afresh on the catalog the previous sitting
        // wrote.
        for (int sitting = 1; sitting <= 8; ++sitting) {
            QVERIFY(f.open());
            const qint32 length = f.win->textLength();
            // A number comes back only when the catalog is read again: the window, which keeps
            // its catalog open, ends a sitting after removing the newest segment, as morla-cli
            // ends with every command.
            bool endSitting = false;
            for (int step = 0; step < 8 && !endSitting; ++step, ++steps) {
                // Row 0 of the list is the main segment, so listed counts only the segments that
                // can be picked as rows.
                const int listed = f.win->listModel()->count() - 1;
                // With fewer than two listed segments every step codes. Otherwise 0-3 codes, 4-5
                // removes, 6-7 changes a code, 8 writes a memo and 9 codes the rest.
                const int kind = listed < 2 ? 0 : int(random.bounded(10));
                if (kind <= 3) {
                    // begin lies in 0 to length-2 and count in 1 to min(length-begin, 500), so the
                    // end stays inside the text: with length 2000 and begin 1900, count runs from
                    // 1 to 100.
                    const qint32 begin = qint32(random.bounded(length - 1));
                    const qint32 count = 1 + qint32(random.bounded(std::min(length - begin, 500)));
                    const qint32 node = anyNode();
                    f.win->holdRange(begin, count);
                    f.pick(node);
                    // morla-cli prints the number it gave the new segment. That number has to
                    // equal the one the window gave, so the two sides keep numbering in step.
                    QCOMPARE(cli({u"code"_s, QString::number(begin), QString::number(begin + count),
                                  QString::number(node)})
                                 .out.trimmed()
                                 .toInt(),
                             f.win->selectedSegment()->number());
                } else if (kind <= 5) {
                    const int row = 1 + int(random.bounded(quint32(listed)));
                    const qint32 number = f.win->listModel()->line(row).number;
                    endSitting = number == f.win->catalog()->nextNumber() - 1;
                    f.win->segmentList()->setCurrentIndex(f.win->listModel()->index(row));
                    // The Yes is queued before the Delete key because the list asks before it
                    // removes a segment.
                    f.ui.answerButton(Interaction::Yes);
                    QTest::keyClick(f.win->segmentList(), Qt::Key_Delete);
                    QCOMPARE(cli({u"uncode"_s, QString::number(number)}).status, 0);
                } else if (kind <= 7) {
                    const int row = 1 + int(random.bounded(quint32(listed)));
                    const qint32 number = f.win->listModel()->line(row).number;
                    const qint32 node = anyNode();
                    f.clickListLine(row);
                    f.trigger("ChangeCode");
                    f.pick(node);
                    // A changed code gets a new segment number on both sides, and it is compared
                    // just like a new coding.
                    QCOMPARE(cli({u"change-code"_s, QString::number(number), QString::number(node)})
                                 .out.trimmed()
                                 .toInt(),
                             f.win->selectedSegment()->number());
                } else if (kind == 8) {
                    // A memo, written as the memo editor saves it, on both sides.
                    const int row = 1 + int(random.bounded(quint32(listed)));
                    const qint32 number = f.win->listModel()->line(row).number;
                    // The step count in the text makes every memo's bytes differ from any memo
                    // written before for that number.
                    const QByteArray memo = "{\\rtf1 memo of " + QByteArray::number(number) +
                                            " at step " + QByteArray::number(steps) + "\\par}";
                    for (const QString &folder : {f.folder, cliFolder}) {
                        QDir().mkpath(segmentMemoFolder(folder, 2));
                        QVERIFY(morlatest::writeAll(segmentMemoPath(folder, 2, number), memo));
                    }
                } else {
                    const qint32 node = anyNode();
                    // morla-cli runs first, and its output decides whether the window's
                    // Information box will need an Ok. When morla-cli coded no rest segment, no
                    // answer is queued.
                    const morlatest::ProgramRun r = cli({u"code-rest"_s, QString::number(node)});
                    QCOMPARE(r.status, 0);
                    if (!r.out.endsWith(u"Coded 0 rest segments.\n"_s))
                        f.ui.answerButton(Interaction::Ok);
                    f.trigger("CodeRest");
                    f.pick(node);
                }
                // Every queued answer was used, so the window asked exactly the questions the step
                // expected.
                QCOMPARE(f.ui.pendingAnswers(), 0);
            }
            // Returning from coding writes the catalog, which is then compared with the morla-cli
            // copy.
            f.trigger("CodingReturn");
            QVERIFY(!f.win->isCodingOpen());
            compare(sitting);
        }
    }
};

MORLA_TEST(TestCodingParity)
#include "tst_codingparity.moc"
