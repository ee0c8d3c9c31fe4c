/*
 * Tests the comparison of two coders' projects: the agreement measures taken from four character
 * counts, random codings checked against the fixture's reference, the pairing of texts by their
 * content and of codes by their path, the CSV table and report lines, and how damaged or
 * unreadable catalogs, left-out texts and a project compared with itself are handled. Each test
 * writes its projects by hand into a fresh numbered folder under one temporary directory. Opened
 * then opens both projects for reading and hands their two AnalysisRun objects to compareCoders.
 */
#include "core/analysis/agreement.h"
#include "core/analysis/agreementfixture.h"
#include "core/analysis/agreementreport.h"
#include "core/analysis/analysisrun.h"
#include "core/project/projectsession.h"
#include "support/core/testregistry.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace agreementtest;

namespace {

using Measure = std::optional<double>;

// Two absent measures count as equal, and two present ones count as equal within 1e-12, which
// absorbs the rounding between the code's formulas and the expected ones.
bool same(const Measure &a, const Measure &b)
{
    // When a is empty, the has_value check has already shown that b is empty too, so *b is only
    // read when both hold a value.
    return a.has_value() == b.has_value() && (!a || std::abs(*a - *b) < 1e-12);
}

// 17 significant digits print the exact double in a failure message, where the default precision
// could make two different values look alike.
QString shown(const Measure &m)
{
    return m ? QString::number(*m, 'g', 17) : u"n/a"_s;
}

// Every file below folder with its bytes, to see that a comparison wrote nothing.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // Keyed by path, so comparing two snapshots catches a file that was added, removed or changed;
    // hidden and system files are included too.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, morlatest::readAll(path));
    }
    return files;
}

// Both projects open as the comparison reads them.
struct Opened
{
    ProjectSession first;
    ProjectSession second;
    // Members are built in declaration order, so both sessions exist before the runs that take
    // them are built; moving these two lines above the sessions would hand the runs unbuilt
    // objects.
    AnalysisRun firstRun{first};
    AnalysisRun secondRun{second};

    // The second project is only opened if the first one opened; the reader's warnings are
    // gathered and then dropped.
    bool open(const QString &a, const QString &b)
    {
        QStringList warnings;
        return openProjectToRead(a, first, &warnings).ok &&
               openProjectToRead(b, second, &warnings).ok;
    }
    AgreementResult compare(const AgreementOptions &options = {})
    {
        return compareCoders(firstRun, secondRun, options);
    }
};

// A project written by hand: texts (path and content; an empty content leaves the file out),
// node file lines after the files node, and catalogs as (text index, begin, end, node id).
bool writeProject(const QString &folder, const QList<std::pair<QString, QString>> &texts,
                  const QByteArray &codeLines, const QList<std::array<int, 4>> &segments,
                  const QList<int> &passive = {})
{
    // The root gets id 0 and the files node id 1, and text i gets id 2 + i with its passive flag.
    // codeLines follow the texts, so their ids must stay clear of 2 to 1 + texts.size().
    QByteArray nodes = "0 0 0 0 0 Study\r\n1 1 0 8421376 8 files\r\n";
    for (qsizetype i = 0; i < texts.size(); ++i)
        nodes += QByteArray::number(2 + i) + " 2 0 8421376 " +
                 (passive.contains(int(i)) ? "1 " : "0 ") + texts[i].first.toUtf8() + "\r\n";
    if (!morlatest::makeProjectFolder(folder, nodes + codeLines))
        return false;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // The text is still listed in the node file, but it gets neither a file nor a catalog,
        // which makes the unreadable-text case.
        if (texts[i].second.isEmpty())
            continue;
        QDir().mkpath(QFileInfo(texts[i].first).path());
        if (!morlatest::writeAll(texts[i].first, texts[i].second.toUtf8()))
            return false;
        QList<std::array<int, 3>> records;
        // The segments are picked out by text index, and only their begin, end and node id go into
        // the catalog.
        for (const auto &s : segments) {
            if (s[0] == i)
                records.append({s[1], s[2], s[3]});
        }
        // The main segment's length is in catalog positions, not characters. For example, five
        // lines of 48 characters joined by four breaks come to 248 positions, as the report test
        // states.
        const int length = int(catalogTextOf(texts[i].second).size());
        if (!morlatest::writeAll(catalogFileName(folder, texts[i].first),
                                 analysistest::catalogBytes(length, records)))
            return false;
    }
    return true;
}

} // namespace

class AgreementTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_run = 0;

    // Each call gives a new path under the temporary directory ("1", "2", …), so tests never share
    // files; only the path is built here.
    QString fresh() { return m_dir.filePath(QString::number(++m_run)); }

private Q_SLOTS:
    void measures_data()
    {
        QTest::addColumn<AgreementCounts>("counts");
        QTest::addColumn<Measure>("agreement");
        QTest::addColumn<Measure>("kappa");
        QTest::addColumn<Measure>("coded");
        QTest::addColumn<Measure>("alpha");
        // Builds the table in the order both, first only, second only, neither.
        const auto counts = [](qint64 a, qint64 b, qint64 c, qint64 d) {
            AgreementCounts x;
            x.both = a;
            x.firstOnly = b;
            x.secondOnly = c;
            x.neither = d;
            return x;
        };
        // po = 0.6, pe = (60 * 70 + 40 * 30) / 100^2 = 0.54; n1 = 130, n0 = 70.
        QTest::newRow("textbook") << counts(45, 15, 25, 15) << Measure(0.6) << Measure(0.06 / 0.46)
                                  << Measure(45.0 / 85) << Measure(1 - 199.0 * 40 / (70 * 130));
        QTest::newRow("identical")
            << counts(10, 0, 0, 90) << Measure(1.0) << Measure(1.0) << Measure(1.0) << Measure(1.0);
        // With no coding, pe = 1, so kappa's denominator is zero; no coded character means no
        // coded agreement; and no coded value leaves alpha undefined. Only the plain agreement,
        // 100/100, remains.
        QTest::newRow("nobody coded")
            << counts(0, 0, 0, 100) << Measure(1.0) << Measure() << Measure() << Measure();
        // Here too pe = 1, so there is no kappa, and with no uncoded value alpha is undefined,
        // while the coded agreement is 100/100.
        QTest::newRow("both coded all")
            << counts(100, 0, 0, 0) << Measure(1.0) << Measure() << Measure(1.0) << Measure();
        // po = 0, and pe = (50*0 + 0*50)/50^2 = 0, so kappa is 0. Alpha over 100 values, 50 coded
        // and 50 disagreeing, comes to 1 - 99*50/2500 = -0.98.
        QTest::newRow("one coded all, the other nothing")
            << counts(0, 50, 0, 0) << Measure(0.0) << Measure(0.0) << Measure(0.0)
            << Measure(1 - 99.0 * 50 / (50 * 50));
        QTest::newRow("no characters")
            << counts(0, 0, 0, 0) << Measure() << Measure() << Measure() << Measure();
        // Products of counts this large overflow 64-bit integers.
        QTest::newRow("billions") << counts(4'000'000'000, 0, 0, 4'000'000'000) << Measure(1.0)
                                  << Measure(1.0) << Measure(1.0) << Measure(1.0);
    }
    // Besides matching the expected values, every present measure must be finite, so a division by
    // zero that gives inf or NaN fails here even when no value was expected.
    void measures()
    {
        QFETCH(AgreementCounts, counts);
        const AgreementMeasures m = agreementMeasures(counts);
        QFETCH(Measure, agreement);
        QFETCH(Measure, kappa);
        QFETCH(Measure, coded);
        QFETCH(Measure, alpha);
        QVERIFY2(same(m.agreement, agreement), qPrintable(shown(m.agreement)));
        QVERIFY2(same(m.kappa, kappa), qPrintable(shown(m.kappa)));
        QVERIFY2(same(m.codedAgreement, coded), qPrintable(shown(m.codedAgreement)));
        QVERIFY2(same(m.alpha, alpha), qPrintable(shown(m.alpha)));
        for (const Measure &x : {m.agreement, m.kappa, m.codedAgreement, m.alpha})
            QVERIFY(!x || std::isfinite(*x));
    }

    void randomCodings_matchTheReference_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("identical");
        QTest::addColumn<double>("threshold");
        // Threshold is the percentage of a segment that the other coder's codings must cover for
        // it to count as agreed.
        QTest::newRow("seed 1") << 1u << false << 90.0;
        QTest::newRow("seed 2, half") << 2u << false << 50.0;
        QTest::newRow("seed 3, whole") << 3u << false << 100.0;
        QTest::newRow("seed 4, a third") << 4u << false << 33.3;
        QTest::newRow("identical codings") << 5u << true << 90.0;
    }
    void randomCodings_matchTheReference()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, identical);
        QFETCH(double, threshold);
        QRandomGenerator g(seed);
        Pair p;
        p.codes = {{u"Motives"_s},  {u"Motives/Health"_s}, {u"Motives/Money"_s},
                   {u"Emotions"_s}, {u"Emotions/Anger"_s}, {u"Empty"_s},
                   {u"Whole"_s},    {u"Only first"_s}};
        // The enum follows the order of p.codes, so each name below indexes both that list and
        // r.codes.
        enum { motives, health, money, emotions, anger, empty, whole, onlyFirst };
        // Four texts, each with a length argument between 40 and 439, since bounded(400) yields 0
        // to 399.
        for (int t = 0; t < 4; ++t)
            p.texts << randomText(g, 40 + int(g.bounded(400)));
        for (int t = 0; t < 4; ++t) {
            const qint32 length = qint32(catalogTextOf(p.texts[t]).size());
            // The first coder gives each of these five codes 0 to 5 random segments per text.
            // "Empty" never gets one from either coder, and "Only first" is never given to the
            // second coder.
            for (int c : {motives, health, money, emotions, anger})
                randomSegments(g, p.first, t, c, length, int(g.bounded(6)));
            randomSegments(g, p.first, t, onlyFirst, length, 3);
            if (t < 2)
                p.first.append({t, whole, 0, length});
            if (identical) {
                // In the identical case the second coder copies every segment of this text,
                // "Whole" included, except "Only first", and gets nothing else.
                for (const Seg &s : std::as_const(p.first)) {
                    if (s.text == t && s.code != onlyFirst)
                        p.second.append(s);
                }
                continue;
            }
            // The second coder moves some of the first's boundaries, drops some segments and
            // adds others; a whole text coded by one coder alone.
            for (const Seg &s : std::as_const(p.first)) {
                // About one segment in five (bounded(5) == 0) is dropped, and "Whole" and "Only
                // first" are never copied.
                if (s.text != t || s.code == onlyFirst || s.code == whole || g.bounded(5) == 0)
                    continue;
                Seg moved = s;
                // Each boundary moves by -3 to +3 and stays within the text. The end is clamped to
                // at least the moved begin, so no segment is reversed.
                moved.begin = std::clamp(s.begin + qint32(g.bounded(7)) - 3, 0, length);
                moved.end = std::clamp(s.end + qint32(g.bounded(7)) - 3, moved.begin, length);
                p.second.append(moved);
            }
            // 0 to 2 extra segments each for Health and Anger, which the first coder may not have.
            for (int c : {health, anger})
                randomSegments(g, p.second, t, c, length, int(g.bounded(3)));
            if (t == 0 || t == 2)
                p.second.append({t, whole, 0, length});
        }
        const QString parent = fresh();
        QVERIFY(write(parent, p));

        Opened o;
        QVERIFY(o.open(p.firstFolder, p.secondFolder));
        AgreementOptions options;
        options.threshold = threshold;
        options.labelFile = parent + u"/labels.tsv"_s;
        const AgreementResult r = o.compare(options);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.textsLeftOut, QStringList());
        QCOMPARE(r.warnings, QStringList());
        // All four texts pair up in order, each with its catalog-position length.
        QCOMPARE(qsizetype(r.texts.size()), p.texts.size());
        for (qsizetype t = 0; t < p.texts.size(); ++t) {
            QCOMPARE(r.texts[size_t(t)].first, p.firstPaths[t]);
            QCOMPARE(r.texts[size_t(t)].second, p.secondPaths[t]);
            QCOMPARE(r.texts[size_t(t)].length, p.catalogTexts[t].size());
        }

        // The fixture's reference for text indexes 0 to 3 at the same threshold, with one entry
        // per code in p.codes order.
        const QList<Reference> ref = referenceOf(p, {0, 1, 2, 3}, threshold);
        QCOMPARE(qsizetype(r.codes.size()), p.codes.size());
        QByteArray labels;
        Reference pooled;
        AgreementCounts sum;
        for (qsizetype c = 0; c < p.codes.size(); ++c) {
            const CodeAgreement &got = r.codes[size_t(c)];
            const Reference &want = ref[c];
            QCOMPARE(got.name(), p.codes[c].path);
            const AgreementCounts &n = got.counts;
            // The eight counts are compared as one list, so a failure shows all of them at once.
            QCOMPARE(QList<qint64>({n.both, n.firstOnly, n.secondOnly, n.neither, n.firstSegments,
                                    n.firstAgreed, n.secondSegments, n.secondAgreed}),
                     QList<qint64>({want.both, want.firstOnly, want.secondOnly, want.neither,
                                    want.firstSegments, want.firstAgreed, want.secondSegments,
                                    want.secondAgreed}));
            const AgreementMeasures m = agreementMeasures(n);
            QVERIFY2(same(m.agreement, want.agreement), qPrintable(got.name()));
            QVERIFY2(same(m.kappa, want.kappa), qPrintable(got.name()));
            QVERIFY2(same(m.codedAgreement, want.coded), qPrintable(got.name()));
            QVERIFY2(same(m.alpha, want.alpha), qPrintable(got.name()));
            // Converted to the reference's stretch type, so the pairs can be compared as lists,
            // including their order.
            QList<Reference::Stretch> stretches;
            for (const AgreementStretch &s : got.stretches)
                stretches.append({s.text, s.begin, s.end, s.byFirst});
            QCOMPARE(stretches, want.stretches);
            // The label file is expected to hold one line per code: its name, then the first
            // coder's labels and the second's, separated by tabs.
            labels +=
                got.name().toUtf8() + '\t' + want.labelsFirst + '\t' + want.labelsSecond + '\n';
            pooled.labelsFirst += want.labelsFirst;
            pooled.labelsSecond += want.labelsSecond;
            sum += n;
        }
        QCOMPARE(r.total, sum);
        // Pooling the labels of all codes must give the same kappa and alpha as the measures of
        // the summed counts.
        measure(pooled);
        const AgreementMeasures total = agreementMeasures(r.total);
        QVERIFY(same(total.kappa, pooled.kappa));
        QVERIFY(same(total.alpha, pooled.alpha));
        QCOMPARE(morlatest::readAll(options.labelFile), labels);

        // The cases the data was made for came out as they must.
        const AgreementMeasures none = agreementMeasures(r.codes[empty].counts);
        // "Empty" matches the "nobody coded" row: no coded agreement, no kappa and no alpha.
        QVERIFY(!none.kappa && !none.alpha && !none.codedAgreement);
        QCOMPARE(r.codes[onlyFirst].counts.both, 0);
        QVERIFY(r.codes[onlyFirst].counts.firstOnly > 0);
        // With identical codings, every code the second coder has must show kappa and alpha of 1
        // where they are defined, and no disagreement stretch. "Only first" is skipped because the
        // second coder never has it.
        if (identical) {
            for (const CodeAgreement &c : r.codes) {
                const AgreementMeasures m = agreementMeasures(c.counts);
                if (c.name() == p.codes[onlyFirst].path)
                    continue;
                QVERIFY(!m.kappa || *m.kappa == 1.0);
                QVERIFY(!m.alpha || *m.alpha == 1.0);
                QVERIFY(c.stretches.empty());
            }
        }
    }

    void texts_pairedByTheirTextAndListedWhenLeftOut_data()
    {
        QTest::addColumn<bool>("passiveTexts");
        QTest::newRow("the selection") << false;
        QTest::newRow("passive texts too") << true;
    }
    // Texts pair by their content, not their file name, so moved.txt pairs with renamed.txt.
    void texts_pairedByTheirTextAndListedWhenLeftOut()
    {
        QFETCH(bool, passiveTexts);
        const QString parent = fresh();
        const QString a = parent + u"/ann/"_s;
        const QString b = parent + u"/bob/"_s;
        const QString same = u"One text\nthat both have."_s;
        const QString moved = u"Another text both have, under other names."_s;
        // The first project: shared, shared (another name there), differing, its own, passive
        // (shared), and a text whose file is gone.
        const QList<std::pair<QString, QString>> first = {
            {a + u"same.txt"_s, same},
            {a + u"moved.txt"_s, moved},
            {a + u"differs.txt"_s, u"The first coder's version."_s},
            {a + u"own.txt"_s, u"Only the first coder has this."_s},
            {a + u"passive.txt"_s, u"Selected out."_s},
            {a + u"gone.txt"_s, QString()}};
        const QList<std::pair<QString, QString>> second = {
            {b + u"renamed.txt"_s, moved},
            {b + u"same.txt"_s, same},
            {b + u"differs.txt"_s, u"The first coder's text, no."_s},
            {b + u"passive.txt"_s, u"Selected out."_s},
            {b + u"extra.txt"_s, u"Only the second coder has this."_s}};
        const QByteArray codes = "20 1 0 0 0 Code\r\n21 1 0 0 2 Trash\r\n";
        // Only the first project marks passive.txt (index 4) as passive. own.txt and extra.txt are
        // uncoded, so leaving them out changes no count.
        QVERIFY(writeProject(parent + u"/ann/Study.mpf"_s, first, codes,
                             {{0, 0, 3, 20}, {1, 0, 7, 20}, {4, 0, 5, 20}}, {4}));
        QVERIFY(writeProject(parent + u"/bob/Study.mpf"_s, second, codes,
                             {{0, 0, 7, 20}, {1, 1, 3, 20}, {3, 0, 5, 20}}));

        Opened o;
        QVERIFY(o.open(parent + u"/ann/Study.mpf"_s, parent + u"/bob/Study.mpf"_s));
        AgreementOptions options;
        options.passiveTexts = passiveTexts;
        const AgreementResult r = o.compare(options);
        QVERIFY(r.ok());
        QStringList compared;
        for (const ComparedText &t : r.texts)
            compared << QFileInfo(t.first).fileName() + u'=' + QFileInfo(t.second).fileName();
        // The pairs come in the first project's order.
        QStringList expected = {u"same.txt=same.txt"_s, u"moved.txt=renamed.txt"_s};
        if (passiveTexts)
            expected << u"passive.txt=passive.txt"_s;
        QCOMPARE(compared, expected);
        QCOMPARE(r.passiveTextsLeftOut, passiveTexts ? 0 : 1);
        // The first project's left-out texts come in its order, then the second project's
        // unmatched ones. "The first coder's " is 18 characters long, so the two differs.txt texts
        // part at position 18.
        QCOMPARE(r.textsLeftOut.join(u'\n'),
                 QStringList({a + u"differs.txt: its text differs from the second project's "_s +
                                  b + u"differs.txt from position 18 on"_s,
                              a + u"own.txt: the second project has no text with the same text"_s,
                              a + u"gone.txt: Cannot read the text file "_s + a +
                                  u"gone.txt: No such file or directory"_s,
                              b + u"extra.txt (second project): the first project has no text "
                                  u"with the same text"_s})
                     .join(u'\n'));
        // Each pair's own codings: same.txt 0-3 against 1-3, moved.txt 0-7 against
        // renamed.txt's 0-7 (and passive.txt 0-5 against 0-5).
        const AgreementCounts &c = r.codes.at(0).counts;
        // same.txt 0-3 against 1-3 gives both 2 and first only 1, and moved.txt gives both 7, so 9
        // in all. passive.txt adds 5 when passive texts are compared.
        QCOMPARE(c.both, passiveTexts ? 14 : 9);
        QCOMPARE(c.firstOnly, 1);
        QCOMPARE(c.secondOnly, 0);
    }

    void codes_pairedByPathWithinTheChosenNode_data()
    {
        // Each row's "below" is a node id in the first project; 0 means no node is chosen.
        QTest::addColumn<int>("below"); // a node of the first project; 0 for all codes
        QTest::addColumn<QStringList>("compared");
        QTest::addColumn<QStringList>("firstOnly");
        QTest::addColumn<QStringList>("secondOnly");
        QTest::addColumn<int>("unclear");
        // The passive Quiet, the two Dup codes and everything under Trash appear in neither list,
        // although the second project has an active Quiet and one Dup. The second project's own
        // codes are listed in its order.
        QTest::newRow("all codes")
            << 0 << QStringList{u"A"_s, u"A/B"_s, u"Side"_s} << QStringList{u"A/Mine"_s}
            << QStringList{u"Side/Kid"_s, u"A/Yours"_s} << 1;
        QTest::newRow("below A") << 10 << QStringList{u"A"_s, u"A/B"_s} << QStringList{u"A/Mine"_s}
                                 << QStringList{u"A/Yours"_s} << 0;
        QTest::newRow("below A/B")
            << 11 << QStringList{u"A/B"_s} << QStringList() << QStringList() << 0;
    }
    void codes_pairedByPathWithinTheChosenNode()
    {
        QFETCH(int, below);
        QFETCH(QStringList, compared);
        QFETCH(QStringList, firstOnly);
        QFETCH(QStringList, secondOnly);
        QFETCH(int, unclear);
        const QString parent = fresh();
        const QString text = parent + u"/t.txt"_s;
        const QList<std::pair<QString, QString>> texts = {{text, u"Some text to code."_s}};
        // The first project: A, A/B, A/Mine, a passive code and two codes named "Dup" side
        // by side; the second project in another order with codes of its own and other ids.
        QVERIFY(writeProject(parent + u"/ann/Study.mpf"_s, texts,
                             "10 1 0 0 0 A\r\n11 2 0 0 0 B\r\n12 2 0 0 0 Mine\r\n"
                             "13 1 0 0 1 Quiet\r\n14 1 0 0 0 Dup\r\n15 1 0 0 0 Dup\r\n"
                             "16 1 0 0 0 Side\r\n17 1 0 0 2 Trash\r\n18 2 0 0 0 Binned\r\n",
                             {{0, 0, 4, 10}, {0, 5, 9, 11}, {0, 0, 2, 13}}));
        QVERIFY(writeProject(parent + u"/bob/Study.mpf"_s, texts,
                             "30 1 0 0 0 Side\r\n31 2 0 0 0 Kid\r\n32 1 0 0 0 A\r\n"
                             "33 2 0 0 0 Yours\r\n34 2 0 0 0 B\r\n35 1 0 0 0 Quiet\r\n"
                             "36 1 0 0 0 Dup\r\n37 1 0 0 2 Trash\r\n38 2 0 0 0 Binned\r\n",
                             {{0, 0, 4, 32}, {0, 5, 12, 34}, {0, 0, 9, 35}}));
        Opened o;
        QVERIFY(o.open(parent + u"/ann/Study.mpf"_s, parent + u"/bob/Study.mpf"_s));
        AgreementOptions options;
        // The node is looked up in the first project's tree only.
        options.below = below ? o.first.tree.findNodeById(below) : nullptr;
        const AgreementResult r = o.compare(options);
        QVERIFY(r.ok());
        QStringList names;
        for (const CodeAgreement &c : r.codes)
            names << c.name();
        QCOMPARE(names, compared);
        QCOMPARE(r.firstOnlyCodes, firstOnly);
        QCOMPARE(r.secondOnlyCodes, secondOnly);
        QCOMPARE(r.unclearCodes.size(), unclear);
        if (unclear)
            QCOMPARE(r.unclearCodes.first(),
                     u"Dup: 2 codes of the first project have this path; left out (give them "
                     u"names of their own to compare them)"_s);
        // Each code counts its own segments, not its sub codes'.
        QCOMPARE(r.codes.at(names.indexOf(u"A/B"_s)).counts.both, 4);
        QCOMPARE(r.codes.at(names.indexOf(u"A/B"_s)).counts.secondOnly, 3);
        // With below 11, A/B is the only code and index 0 is not A.
        if (below != 11)
            QCOMPARE(r.codes.at(0).counts.both, 4);
    }

    void report_tableCsvAndDisagreements()
    {
        const QString parent = fresh();
        const QString a = parent + u"/ann/"_s;
        const QString b = parent + u"/bob/"_s;
        // 5 lines of 48 characters and their breaks: 248 catalog positions; then 25.
        QString line(48, u'x');
        line.replace(0, 5, u"Water"_s);
        const QString longText = QStringList(5, line).join(u'\n');
        // 14 characters, a break counted as 2, and 9 more make 25 positions, so the texts hold 273
        // in all.
        const QString shortText = u"We grow beans.\nAnd peas."_s;
        const QByteArray codes = "20 1 0 0 0 Crops\r\n21 2 0 0 0 Beans, \"green\"\r\n"
                                 "22 1 0 0 0 Unused\r\n23 1 0 0 2 Trash\r\n";
        QVERIFY(writeProject(parent + u"/ann/Study.mpf"_s,
                             {{a + u"long.txt"_s, longText}, {a + u"short.txt"_s, shortText}},
                             codes, {{0, 0, 248, 20}, {1, 8, 13, 21}, {1, 3, 17, 20}}));
        QVERIFY(writeProject(parent + u"/bob/Study.mpf"_s,
                             {{b + u"long.txt"_s, longText}, {b + u"short.txt"_s, shortText}},
                             codes, {{1, 8, 14, 21}, {1, 3, 17, 20}}));
        Opened o;
        QVERIFY(o.open(parent + u"/ann/Study.mpf"_s, parent + u"/bob/Study.mpf"_s));
        AgreementOptions options;
        // At 80 %, the second coder's Beans 8-14 counts as agreed, because the first coder's 8-13
        // covers 5 of its 6 characters (83 %). The first coder's long-text Crops 0-248 is not
        // agreed.
        options.threshold = 80;
        const AgreementResult r = o.compare(options);
        QVERIFY(r.ok());

        // The name holding a comma and quotes is wrapped in quotes with the inner ones doubled,
        // measures get four decimals, undefined ones read n/a, and the last row sums the three
        // codes (e.g. neither 11 + 267 + 273 = 551).
        QCOMPARE(QString::fromUtf8(agreementCsv(r)),
                 u"code,both,first only,second only,neither,agreement,kappa,coded agreement,"
                 u"alpha,first segments,first agreed,second segments,second agreed\r\n"
                 u"Crops,14,248,0,11,0.0916,0.0045,0.0534,-0.8137,2,1,1,1\r\n"
                 u"\"Crops/Beans, \"\"green\"\"\",5,0,1,267,0.9963,0.9072,0.8333,0.9074,1,1,1,1\r\n"
                 u"Unused,0,0,0,273,1.0000,n/a,n/a,n/a,0,0,0,0\r\n"
                 u"(all codes),19,248,1,551,0.6960,0.0911,0.0709,-0.0513,3,2,2,2\r\n"_s);

        const QStringList lines = agreementReportLines(r);
        QCOMPARE(lines.mid(0, 10),
                 QStringList({QString(70, u'-'), u"Agreement of two coders"_s,
                              u"First coder:  "_s + parent + u"/ann/Study.mpf"_s,
                              u"Second coder: "_s + parent + u"/bob/Study.mpf"_s,
                              u"Codes: all codes"_s, u"Texts: 2 compared, 273 characters"_s,
                              u"Characters are the texts' catalog positions: a line break "
                              u"counts as two characters,"_s,
                              u"like any other character."_s,
                              u"A segment is agreed when the other coder's codings of the same "
                              u"code cover at least 80 %"_s,
                              u"of it."_s}));
        const auto row = std::find_if(lines.begin(), lines.end(), [](const QString &l) {
            return l.startsWith(u"Crops/Beans"_s);
        });
        QVERIFY(row != lines.end());
        // Columns are told apart by runs of two or more spaces, and the segment columns read
        // agreed/segments.
        QCOMPARE(
            row->split(QRegularExpression(u"\\s{2,}"_s)),
            QStringList({u"Crops/Beans, \"green\""_s, u"5"_s, u"0"_s, u"1"_s, u"267"_s, u"0.9963"_s,
                         u"0.9072"_s, u"0.8333"_s, u"0.9074"_s, u"1/1"_s, u"1/1"_s}));
        const qsizetype d = lines.indexOf(u"Disagreements"_s);
        QVERIFY(d > 0);
        // The whole long text, shortened, its line breaks shown; then the short text's stretch.
        const QString head = line + u"¶"_s + line + u"¶"_s + line.left(40);
        // Only the lines from three after the heading on are checked. The long stretch shows two
        // whole lines with ¶ for each break, 40 characters of the third, an ellipsis, and the last
        // line.
        QCOMPARE(
            lines.mid(d + 3),
            QStringList({QString(), u"Crops: 1 stretch(es)"_s,
                         u"  first only   long.txt  0-248  \""_s + head + u" … ¶"_s + line + u'"',
                         QString(), u"Crops/Beans, \"green\": 1 stretch(es)"_s,
                         u"  second only  short.txt  13-14  \".\""_s}));
    }

    void projects_onlyRead_damagedCatalogsSaid()
    {
        const QString parent = fresh();
        const QString a = parent + u"/ann/"_s;
        const QString b = parent + u"/bob/"_s;
        const QString t1 = u"First text."_s;
        const QString t2 = u"Second text."_s;
        const QByteArray codes = "20 1 0 0 0 Code\r\n21 1 0 0 2 Trash\r\n";
        QVERIFY(writeProject(a + u"Study.mpf"_s, {{a + u"1.txt"_s, t1}, {a + u"2.txt"_s, t2}},
                             codes, {{0, 0, 5, 20}, {1, 0, 6, 20}}));
        QVERIFY(writeProject(b + u"Study.mpf"_s, {{b + u"1.txt"_s, t1}, {b + u"2.txt"_s, t2}},
                             codes, {{0, 0, 5, 20}, {1, 0, 60, 20}}));
        // The second coder's first catalog lost half a line; its second codes past the end.
        const QString cut = catalogFileName(b + u"Study.mpf"_s, b + u"1.txt"_s);
        // Appending a record with no line end leaves the third catalog line incomplete.
        QVERIFY(morlatest::writeAll(cut, morlatest::readAll(cut) + "3 4 20"));
        // Taken after all writes, so any file the comparison creates or changes makes the
        // snapshots differ.
        const auto before = snapshot(parent);

        Opened o;
        QVERIFY(o.open(a + u"Study.mpf"_s, b + u"Study.mpf"_s));
        const AgreementResult r = o.compare();
        QVERIFY(r.ok());
        QCOMPARE(r.texts.size(), size_t(2));
        // The reader's own words, the cut line and that the file is kept before a write
        // (which the comparison never does), then the coding past the end.
        QCOMPARE(r.warnings.size(), 3);
        // Only the first and third warnings are checked word for word.
        QVERIFY2(r.warnings[0].startsWith(u"Catalog "_s + cut + u", line 3:"_s),
                 qPrintable(r.warnings[0]));
        QCOMPARE(r.warnings[2],
                 u"Catalog %1: 1 coding(s) reach past the end of the text (12 characters); only "
                 u"the part within the text is compared."_s.arg(
                     catalogFileName(b + u"Study.mpf"_s, b + u"2.txt"_s)));
        QCOMPARE(r.codes.at(0).counts.secondOnly, 6);
        QCOMPARE(snapshot(parent), before);
    }

    void unreadableCatalog_leavesItsTextOut()
    {
        const QString parent = fresh();
        const QString a = parent + u"/ann/"_s;
        const QString b = parent + u"/bob/"_s;
        const QByteArray codes = "20 1 0 0 0 Code\r\n21 1 0 0 2 Trash\r\n";
        const QList<std::pair<QString, QString>> texts = {{a + u"1.txt"_s, u"One."_s},
                                                          {a + u"2.txt"_s, u"Two."_s}};
        QVERIFY(writeProject(a + u"Study.mpf"_s, texts, codes, {{0, 0, 2, 20}, {1, 0, 2, 20}}));
        // Both projects list the same text files under a, so the second project's catalog names
        // are built from a's paths too.
        QVERIFY(writeProject(b + u"Study.mpf"_s, texts, codes, {{0, 0, 3, 20}}));
        // Its first record is not the main segment's: the catalog cannot be used at all.
        QVERIFY(morlatest::writeAll(catalogFileName(b + u"Study.mpf"_s, a + u"1.txt"_s),
                                    "2 3 20 1 -1 -1\r\n"));
        Opened o;
        QVERIFY(o.open(a + u"Study.mpf"_s, b + u"Study.mpf"_s));
        const AgreementResult r = o.compare();
        QVERIFY(r.ok());
        QCOMPARE(r.texts.size(), size_t(1));
        QCOMPARE(r.texts[0].first, a + u"2.txt"_s);
        QCOMPARE(r.textsLeftOut.size(), 1);
        QVERIFY2(r.textsLeftOut[0].startsWith(a + u"1.txt: its catalog cannot be read: "_s),
                 qPrintable(r.textsLeftOut[0]));
        // Only 2.txt is compared: the first coder's 0-2 against nothing.
        QCOMPARE(r.codes.at(0).counts.firstOnly, 2);
    }

    void sameProject_refused()
    {
        const QString parent = fresh();
        QVERIFY(writeProject(parent + u"/Study.mpf"_s, {{parent + u"/1.txt"_s, u"One."_s}},
                             "20 1 0 0 0 Code\r\n", {}));
        Opened o;
        QStringList warnings;
        QVERIFY(openProjectToRead(parent + u"/Study.mpf"_s, o.first, &warnings).ok);
        // The same folder, spelled with "/./" and a trailing slash, must still be seen as the same
        // project.
        QVERIFY(openProjectToRead(parent + u"/./Study.mpf/"_s, o.second, &warnings).ok);
        const AgreementResult r = o.compare();
        QCOMPARE(r.error, sameProjectText());
        // A refusal yields neither codes nor texts.
        QVERIFY(r.codes.empty() && r.texts.empty());
    }
};

MORLA_TEST(AgreementTest)
#include "tst_agreement.moc"
