#include "benchmain.h"

#include "core/platform/memorytuning.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

int runBenchmarks(int argc, char **argv, const std::function<void()> &before)
{
    keepFreedMemoryForReuse();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (before)
        before();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
