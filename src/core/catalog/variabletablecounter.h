#pragma once

#include "core/catalog/codingcounter.h"

// Keeps the coding counts in the project's variable tables (db<id>.dbf). A values node's
// table that is open stays open; one that is closed is opened for the update and closed again.
// A node that has no table file leaves its counts alone.
class VariableTableCounter final : public CodingCounter
{
public:
    explicit VariableTableCounter(const QString &projectFolder);

    QString setCount(Node *tableNode, const QString &rowName, int count) override;
    QString addToCount(Node *tableNode, const QString &rowName, Qt::CaseSensitivity cs,
                       int delta) override;

private:
    QString m_projectFolder;
};
