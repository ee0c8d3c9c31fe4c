#pragma once

#include "core/catalog/codingcounter.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/platform/progress.h"

#include <QStringList>
#include <QTest>

// The tree the catalog tests code against, in pre-order (state in parentheses):
//
// Alpha
//   files (8)
//     /t/interview1.rtf
//   Emotions
//     Anger (7)
//   Passive (1)
//     Calm (5)
//   Work (12)
//   Values (8)
//     Child (8)
//   þTrash (2)
//     Old (10)
inline bool buildCodingTree(NodeTree &tree)
{
    const QByteArray file = "0 0 0 0 0 Alpha\r\n"
                            "1 1 0 8421376 8 files\r\n"
                            "2 2 0 8421376 0 /t/interview1.rtf\r\n"
                            "3 1 0 0 0 Emotions\r\n"
                            "7 2 0 0 0 Anger\r\n"
                            "4 1 0 0 1 Passive\r\n"
                            "5 2 0 0 0 Calm\r\n"
                            "12 1 0 0 0 Work\r\n"
                            "6 1 0 0 8 Values\r\n"
                            "8 2 0 0 0 Child\r\n"
                            "9 1 0 0 2 \xFETrash\r\n"
                            "10 2 0 0 0 Old\r\n";
    return parseNodeFile(tree, file, QStringLiteral("coding.nod")).ok;
}

// Logs every count update as one line.
class FakeCounter final : public CodingCounter
{
public:
    QStringList log;

    QString setCount(Node *tableNode, const QString &rowName, int count) override
    {
        log << QStringLiteral("set %1 %2 %3").arg(tableNode->name(), rowName).arg(count);
        return {};
    }
    QString addToCount(Node *tableNode, const QString &rowName, Qt::CaseSensitivity cs,
                       int delta) override
    {
        log << QStringLiteral("add %1 %2 %3 %4")
                   .arg(tableNode->name(), rowName,
                        cs == Qt::CaseSensitive ? QStringLiteral("exact")
                                                : QStringLiteral("nocase"))
                   .arg(delta);
        return {};
    }
};

// Records what the catalog reader does with the segments bar.
class FakeProgress final : public ProgressReporter
{
public:
    int maximum = -1;
    int position = -1;
    int steps = 0;

    void showProgress(const QString &) override {}
    void hideProgress() override {}
    void setFilesMaximum(int) override {}
    void setFilesPosition(int) override {}
    void setSegmentsMaximum(int m) override { maximum = m; }
    void setSegmentsPosition(int p) override
    {
        position = p;
        steps = 0;
    }
    void stepSegments() override { ++steps; }
    void refresh() override {}
};
