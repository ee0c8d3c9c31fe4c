#pragma once

#include "core/analysis/analysisfixture.h"
#include "core/project/projectopener.h"

#include <QRandomGenerator>

#include <algorithm>

// A project "Rand" coded at random, for comparing the charts' figures with the retrieval's, the
// coincidence report's and the code table's on the same codings:
//
// Rand (0)
//   files (1)             values: role (string 10), age (integer)
//     /t/t1.txt ... (2..) one text passive; random roles (some empty) and ages
//   A (20)  A1 (21)  A1a (22)  A2 (23)
//   B (24)  B1 (25)           B1 passive
//   C (26)  C1 (27)
//   Trash (28)  Old (29)      Old coded too: the Trash is left out
namespace charttest {

using namespace Qt::StringLiterals;

inline constexpr int kTexts = 7;
inline const QList<int> kCodes = {20, 21, 22, 23, 24, 25, 26, 27, 29};

inline QByteArray randNodeFile()
{
    QByteArray nod = "0 0 0 0 0 Rand\r\n1 1 0 8421376 8 files\r\n";
    for (int t = 0; t < kTexts; ++t)
        nod += QByteArray::number(2 + t) + " 2 0 8421376 " + (t == 3 ? "1" : "0") + " /t/t" +
               QByteArray::number(t + 1) + ".txt\r\n";
    nod += "20 1 0 255 0 A\r\n21 2 0 255 0 A1\r\n22 3 0 255 0 A1a\r\n23 2 0 65280 0 A2\r\n"
           "24 1 0 16711680 0 B\r\n25 2 0 16711680 1 B1\r\n26 1 0 65535 0 C\r\n"
           "27 2 0 65535 0 C1\r\n28 1 0 0 2 Trash\r\n29 2 0 0 0 Old\r\n";
    return nod;
}

// Writes the project with the codings seed makes; returns its folder (empty after a failure).
inline QString writeRand(const QString &parent, quint32 seed)
{
    const QString folder = parent + u"/Rand.mpf"_s;
    if (!morlatest::makeProjectFolder(folder, randNodeFile()))
        return QString();
    QRandomGenerator random(seed);
    bool ok = true;
    for (int t = 0; t < kTexts; ++t) {
        const int length = random.bounded(40, 400);
        QList<std::array<int, 3>> segments;
        const int count = random.bounded(0, 14);
        for (int k = 0; k < count; ++k) {
            const int begin = random.bounded(0, length);
            const int end = std::min(length, begin + random.bounded(0, 80));
            const std::array<int, 3> s{begin, end, kCodes[random.bounded(int(kCodes.size()))]};
            if (!segments.contains(s))
                segments << s;
        }
        std::sort(segments.begin(), segments.end());
        ok = ok && morlatest::writeAll(catalogFileName(folder, u"/t/t%1.txt"_s.arg(t + 1)),
                                       analysistest::catalogBytes(length, segments));
    }

    NodeTree tree;
    ok = ok && ProjectOpener::read(folder, tree).ok;
    QString error;
    VariableTable *files = ok ? variableTable(tree.filesNode()) : nullptr;
    ok = files && addVariables(*files, {u"role"_s, u"age"_s}, {u"10"_s, u"0"_s}, folder, &error);
    const QStringList roles = {u"staff"_s, u"resident"_s, u"Visitor"_s, QString()};
    for (int t = 0; ok && t < kTexts; ++t) {
        QVariantMap values{{u"age"_s, 20 + random.bounded(3) * 10}};
        if (const QString role = roles[random.bounded(int(roles.size()))]; !role.isEmpty())
            values.insert(u"role"_s, role);
        ok = files->dbf().updateRow(t, values);
    }
    if (!ok) {
        QTest::qFail(qPrintable(u"fixture: "_s + error), __FILE__, __LINE__);
        return QString();
    }
    return folder;
}

} // namespace charttest
