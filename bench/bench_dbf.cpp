// The dBase layer on generated variable tables: opening, finding a row by name, one edit with
// and without an index key changing (each flushed to disk; the index file is rewritten whole
// when a key changes), and the rebuild of a table through the batch move.
#include "benchmain.h"
#include "core/platform/dbase/dbftable.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

const QList<DbfIndex> kIndexes{{u"SortIx"_s, u"z__ix"_s}, {u"NodeId"_s, u"z__id"_s}};

QList<DbfField> variableFields()
{
    return {DbfField::integer(u"z__ix"_s),    DbfField::integer(u"z__id"_s),
            DbfField::string(u"Name"_s, 255), DbfField::integer(u"SeqNum"_s),
            DbfField::integer(u"NumCod"_s),   DbfField::integer(u"age"_s),
            DbfField::string(u"group"_s, 20), DbfField::integer(u"score"_s)};
}

QString pathOf(int i)
{
    return u"/home/researcher/Interviews/interview%1.rtf"_s.arg(i, 5, 10, QChar(u'0'));
}

// A table with one row per text file, as the files node's table.
QString makeTable(const QTemporaryDir &dir, const QString &name, int rows)
{
    const QString path = dir.filePath(name);
    QString error;
    if (!DbfTable::create(path, variableFields(), kIndexes, &error))
        return {};
    DbfTable t;
    if (!t.open(path))
        return {};
    QList<QVariantMap> all;
    for (int i = 0; i < rows; ++i)
        all.append({{u"z__ix"_s, i},
                    {u"z__id"_s, 100 + i},
                    {u"Name"_s, pathOf(i)},
                    {u"SeqNum"_s, i + 1},
                    {u"NumCod"_s, i % 17},
                    {u"age"_s, 20 + i % 60},
                    {u"group"_s, i % 2 ? u"A"_s : u"B"_s}});
    return t.appendRows(all) ? path : QString();
}

void BM_Open(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = makeTable(dir, u"db1.dbf"_s, int(state.range(0)));
    for (auto _ : state) {
        DbfTable t;
        if (!t.open(path))
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(t.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Open)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FindRowByName(benchmark::State &state)
{
    QTemporaryDir dir;
    const int rows = int(state.range(0));
    DbfTable t;
    t.open(makeTable(dir, u"db1.dbf"_s, rows));
    const QString last = pathOf(rows - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(t.findRow(u"Name"_s, last));
}
BENCHMARK(BM_FindRowByName)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The coding count of a row: written in place, no key changes.
void BM_SetValue_NoKey(benchmark::State &state)
{
    QTemporaryDir dir;
    const int rows = int(state.range(0));
    DbfTable t;
    t.open(makeTable(dir, u"db1.dbf"_s, rows));
    int n = 0;
    for (auto _ : state) {
        if (!t.setValue(n % rows, u"NumCod"_s, n))
            state.SkipWithError("write failed");
        ++n;
    }
}
BENCHMARK(BM_SetValue_NoKey)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A sort key changes: the row in place, then the whole index file.
void BM_SetValue_Key(benchmark::State &state)
{
    QTemporaryDir dir;
    const int rows = int(state.range(0));
    DbfTable t;
    t.open(makeTable(dir, u"db1.dbf"_s, rows));
    int n = 0;
    for (auto _ : state) {
        if (!t.setValue(n % rows, u"z__ix"_s, rows - n % rows))
            state.SkipWithError("write failed");
        ++n;
    }
}
BENCHMARK(BM_SetValue_Key)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The rebuild of syncVariableTable: a new table with a row per child, then the old rows'
// values moved over by node identifier.
void BM_RebuildByBatchMove(benchmark::State &state)
{
    QTemporaryDir dir;
    const int rows = int(state.range(0));
    DbfTable old;
    old.open(makeTable(dir, u"db1.dbf"_s, rows));
    QList<QVariantMap> children;
    for (int i = 0; i < rows; ++i)
        children.append({{u"z__ix"_s, i}, {u"z__id"_s, 100 + (i * 7) % rows}, {u"NumCod"_s, 0}});
    const QString temp = dir.filePath(u"_$tbl.dbf"_s);
    for (auto _ : state) {
        QString error;
        DbfTable t;
        if (!DbfTable::create(temp, variableFields(), kIndexes, &error) || !t.open(temp) ||
            !t.appendRows(children) || !t.copyRowsFrom(old, DbfTable::CopyMode::Update, u"z__id"_s))
            state.SkipWithError("rebuild failed");
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_RebuildByBatchMove)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
