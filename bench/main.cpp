// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmarks run in a process set up as the programs set theirs up.

#include <benchmark/benchmark.h>

#include "text/memory.h"

int main(int argc, char** argv) {
    text::preferLargeHeap();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
