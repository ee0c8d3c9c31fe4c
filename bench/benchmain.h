#pragma once

#include <functional>

// The main of every benchmark executable: the allocator set as the programs set it, Qt's GUI
// classes on the offscreen platform (text documents need them, never a display), then the
// benchmarks the command line selects. before runs once, before the first measurement.
int runBenchmarks(int argc, char **argv, const std::function<void()> &before = {});
