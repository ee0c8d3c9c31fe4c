#include "core/catalog/variabletablecounter.h"

#include "core/nodes/node.h"
#include "core/variables/variabletable.h"

#include <QFileInfo>

#include <memory>

namespace {

// Runs update on tableNode's table, opened for the moment if it is closed.
template <typename F> QString withTable(Node *tableNode, const QString &projectFolder, F update)
{
    if (!tableNode)
        return {};
    VariableTable *table = variableTable(tableNode);
    std::unique_ptr<VariableTable> own;
    if (!table) {
        const QString path = variableTablePath(projectFolder, tableNode->data.id);
        if (!QFileInfo::exists(path))
            return {};
        own = std::make_unique<VariableTable>(path);
        table = own.get();
    }
    const bool wasOpen = table->isOpen();
    if (!wasOpen && !table->open())
        return table->errorString();
    const bool ok = update(*table);
    const QString error = ok ? QString() : table->errorString();
    if (!wasOpen)
        table->close();
    return error;
}

} // namespace

VariableTableCounter::VariableTableCounter(const QString &projectFolder)
    : m_projectFolder(projectFolder)
{}

QString VariableTableCounter::setCount(Node *tableNode, const QString &rowName, int count)
{
    return withTable(tableNode, m_projectFolder, [&](VariableTable &t) {
        const int row = t.findRowByName(rowName, Qt::CaseSensitive);
        return row < 0 || t.setNumCod(row, count);
    });
}

QString VariableTableCounter::addToCount(Node *tableNode, const QString &rowName,
                                         Qt::CaseSensitivity cs, int delta)
{
    return withTable(tableNode, m_projectFolder, [&](VariableTable &t) {
        const int row = t.findRowByName(rowName, cs);
        return row < 0 || t.addToNumCod(row, delta);
    });
}
