#pragma once

#include "core/analysis/analysisfixture.h"
#include "core/catalog/catalogfilename.h"
#include "core/text/loadedtext.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

// Two coders' copies of one project, written from a description: the same texts (the second
// coder's copies lie in a folder of their own and may be written otherwise: LF line ends, a
// byte-order mark), one code tree, and each coder's segments. The figures of a comparison are
// worked out from the description itself, character by character, by referenceOf.
namespace agreementtest {

using namespace Qt::StringLiterals;

// A code of the tree: its path below the top node and the level its last name sits on.
struct Code
{
    QString path;
    int state = 0; // 1: passive
};

struct Seg
{
    int text = 0; // index into Pair::texts
    int code = 0; // index into Pair::codes
    qint32 begin = 0;
    qint32 end = 0;
};

struct Pair
{
    QList<Code> codes;
    QStringList texts; // the content of each text (plain text, line breaks as "\n")
    QList<Seg> first;
    QList<Seg> second;
    QList<int> passiveTexts; // texts marked passive in the first project
    // Written by write():
    QString firstFolder;
    QString secondFolder;
    QStringList catalogTexts; // each text's catalog text
    QStringList firstPaths;
    QStringList secondPaths;
};

// The catalog text of a plain text written with these line breaks: each break two characters,
// CR LF. write() checks that the program reads it so.
inline QString catalogTextOf(const QString &content)
{
    return QString(content).replace(u"\n"_s, u"\r\n"_s);
}

// The node file of a project over these texts and codes: the texts as nodes 2.., the codes
// after them in the order given (a path "A/B" must follow "A"), then the Trash.
inline QByteArray nodeFileOf(const QStringList &paths, const QList<Code> &codes,
                             const QList<int> &passive, QList<qint32> *codeIds)
{
    QByteArray out = "0 0 0 0 0 Study\r\n1 1 0 8421376 8 files\r\n";
    qint32 id = 2;
    for (qsizetype i = 0; i < paths.size(); ++i)
        out += QByteArray::number(id++) + " 2 0 8421376 " + (passive.contains(int(i)) ? "1" : "0") +
               ' ' + paths[i].toUtf8() + "\r\n";
    codeIds->clear();
    for (const Code &c : codes) {
        const QStringList names = c.path.split(u'/');
        *codeIds << id;
        out += QByteArray::number(id++) + ' ' + QByteArray::number(names.size()) + " 0 0 " +
               QByteArray::number(c.state) + ' ' + names.last().toUtf8() + "\r\n";
    }
    out += QByteArray::number(id) + " 1 0 0 2 Trash\r\n";
    return out;
}

// Writes one coder's project into folder/Study.mpf with its texts in folder/texts.
inline bool writeSide(const QString &folder, Pair &p, bool second, const QList<Seg> &segs)
{
    const QString project = folder + u"/Study.mpf"_s;
    QStringList paths;
    QDir().mkpath(folder + u"/texts"_s);
    for (qsizetype i = 0; i < p.texts.size(); ++i) {
        const QString path = folder + u"/texts/t%1.txt"_s.arg(i);
        QByteArray bytes = p.texts[i].toUtf8();
        // The first coder's files end lines in CR LF; the second's in LF, one with a mark.
        if (!second)
            bytes.replace("\n", "\r\n");
        else if (i == 0)
            bytes.prepend("\xEF\xBB\xBF");
        if (!morlatest::writeAll(path, bytes))
            return false;
        paths << path;
    }
    QList<qint32> ids;
    if (!morlatest::makeProjectFolder(
            project, nodeFileOf(paths, p.codes, second ? QList<int>() : p.passiveTexts, &ids)))
        return false;
    for (qsizetype t = 0; t < p.texts.size(); ++t) {
        QString text;
        if (!LoadedText::catalogTextOf(paths[t], &text) || text != catalogTextOf(p.texts[t])) {
            QTest::qFail("a text does not read as its catalog text", __FILE__, __LINE__);
            return false;
        }
        if (!second)
            p.catalogTexts << text;
        QList<std::array<int, 3>> records;
        for (const Seg &s : segs) {
            if (s.text == t)
                records.append({s.begin, s.end, ids[s.code]});
        }
        std::stable_sort(records.begin(), records.end(),
                         [](const auto &a, const auto &b) { return a[0] < b[0]; });
        if (!morlatest::writeAll(catalogFileName(project, paths[t]),
                                 analysistest::catalogBytes(int(text.size()), records)))
            return false;
    }
    (second ? p.secondFolder : p.firstFolder) = project;
    (second ? p.secondPaths : p.firstPaths) = paths;
    return true;
}

inline bool write(const QString &parent, Pair &p)
{
    p.catalogTexts.clear();
    return writeSide(parent + u"/ann"_s, p, false, p.first) &&
           writeSide(parent + u"/bob"_s, p, true, p.second);
}

// The figures of one code, worked out from per-character labels.
struct Reference
{
    qint64 both = 0, firstOnly = 0, secondOnly = 0, neither = 0;
    qint64 firstSegments = 0, firstAgreed = 0, secondSegments = 0, secondAgreed = 0;
    std::optional<double> agreement, kappa, coded, alpha;
    struct Stretch
    {
        int text;
        qint32 begin;
        qint32 end;
        bool byFirst;
        friend bool operator==(const Stretch &, const Stretch &) = default;
    };
    QList<Stretch> stretches;
    QByteArray labelsFirst; // '0' or '1' per character of the compared texts in turn
    QByteArray labelsSecond;
};

// The textbook measures of two label vectors: Cohen's kappa from the confusion table,
// Krippendorff's alpha from the coincidence matrix (every character a unit with two values).
inline void measure(Reference &r)
{
    const qsizetype n = r.labelsFirst.size();
    double table[2][2] = {{0, 0}, {0, 0}};
    for (qsizetype i = 0; i < n; ++i)
        table[r.labelsFirst[i] - '0'][r.labelsSecond[i] - '0'] += 1;
    if (n > 0) {
        const double observed = (table[0][0] + table[1][1]) / double(n);
        r.agreement = observed;
        double expected = 0;
        for (int k = 0; k < 2; ++k)
            expected +=
                (table[k][0] + table[k][1]) / double(n) * (table[0][k] + table[1][k]) / double(n);
        if (expected != 1.0)
            r.kappa = (observed - expected) / (1 - expected);
    }
    const double coded = table[1][1] + table[1][0] + table[0][1];
    if (coded > 0)
        r.coded = table[1][1] / coded;
    // Coincidences: each unit's two values form the pairs (v1, v2) and (v2, v1), each weighted
    // 1 / (values in the unit - 1) = 1.
    double o[2][2] = {{0, 0}, {0, 0}};
    for (qsizetype i = 0; i < n; ++i) {
        const int v1 = r.labelsFirst[i] - '0';
        const int v2 = r.labelsSecond[i] - '0';
        o[v1][v2] += 1;
        o[v2][v1] += 1;
    }
    const double nc[2] = {o[0][0] + o[0][1], o[1][0] + o[1][1]};
    const double total = nc[0] + nc[1];
    double observedOff = 0;
    double expectedOff = 0;
    for (int c = 0; c < 2; ++c) {
        for (int k = 0; k < 2; ++k) {
            if (c != k) {
                observedOff += o[c][k];
                expectedOff += nc[c] * nc[k];
            }
        }
    }
    if (expectedOff > 0)
        r.alpha = 1.0 - (total - 1) * observedOff / expectedOff;
}

// Every code's figures for the texts in compared (indexes into p.texts, in reading order),
// with the threshold in percent.
inline QList<Reference> referenceOf(const Pair &p, const QList<int> &compared, double threshold)
{
    QList<Reference> out;
    for (qsizetype c = 0; c < p.codes.size(); ++c) {
        Reference r;
        for (qsizetype k = 0; k < compared.size(); ++k) {
            const int t = compared[k];
            const qint32 length = qint32(p.catalogTexts[t].size());
            QByteArray a(length, '0');
            QByteArray b(length, '0');
            const auto mark = [&](const QList<Seg> &segs, QByteArray &labels) {
                for (const Seg &s : segs) {
                    if (s.text == t && s.code == c) {
                        for (qint32 i = std::max(0, s.begin); i < std::min(length, s.end); ++i)
                            labels[i] = '1';
                    }
                }
            };
            mark(p.first, a);
            mark(p.second, b);
            for (qint32 i = 0; i < length; ++i) {
                if (a[i] == '1' && b[i] == '1')
                    ++r.both;
                else if (a[i] == '1')
                    ++r.firstOnly;
                else if (b[i] == '1')
                    ++r.secondOnly;
                else
                    ++r.neither;
            }
            for (qint32 i = 0; i < length;) {
                if (a[i] == b[i]) {
                    ++i;
                    continue;
                }
                qint32 j = i;
                while (j < length && a[j] != b[j] && a[j] == a[i])
                    ++j;
                r.stretches.append({int(k), i, j, a[i] == '1'});
                i = j;
            }
            const auto agreed = [&](const QList<Seg> &segs, const QByteArray &other, qint64 *count,
                                    qint64 *agreedCount) {
                for (const Seg &s : segs) {
                    const qint32 from = std::max(0, s.begin);
                    const qint32 to = std::min(length, s.end);
                    if (s.text != t || s.code != c || to <= from)
                        continue;
                    ++*count;
                    qint64 covered = 0;
                    for (qint32 i = from; i < to; ++i)
                        covered += other[i] == '1';
                    if (double(covered) * 100.0 >= threshold * double(to - from))
                        ++*agreedCount;
                }
            };
            agreed(p.first, b, &r.firstSegments, &r.firstAgreed);
            agreed(p.second, a, &r.secondSegments, &r.secondAgreed);
            r.labelsFirst += a;
            r.labelsSecond += b;
        }
        measure(r);
        out << r;
    }
    return out;
}

// Random text of about length characters: words, some non-ASCII letters and a character
// outside the Basic Multilingual Plane, lines broken now and then.
inline QString randomText(QRandomGenerator &g, int length)
{
    static const QStringList words = {u"the"_s,   u"garden"_s, u"Straße"_s, u"été"_s,
                                      u"water"_s, u"we"_s,     u"🌱"_s,      u"neighbours"_s,
                                      u"планы"_s, u"ok"_s};
    QString t;
    while (t.size() < length) {
        t += words[g.bounded(int(words.size()))];
        t += g.bounded(8) == 0 ? u"\n"_s : u" "_s;
    }
    return t + u"end."_s;
}

// Adds n random segments of code to one coder's list: anywhere in the text, up to a third of
// it long, some of them empty (begin = end), some nested in or overlapping others.
inline void randomSegments(QRandomGenerator &g, QList<Seg> &segs, int text, int code, qint32 length,
                           int n)
{
    for (int i = 0; i < n; ++i) {
        const qint32 begin = qint32(g.bounded(length));
        const qint32 len = g.bounded(10) == 0 ? 0 : qint32(g.bounded(std::max(1, length / 3)));
        segs.append({text, code, begin, std::min(length, begin + len)});
    }
}

} // namespace agreementtest
