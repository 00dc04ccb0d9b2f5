#pragma once

// For the benchmarks whose every case is one whole run that times itself (a relay from its first
// block to its last, a start-up): their registration and their program's main.

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

namespace bench {

// A case that runs once and reports the time it measured itself, in seconds.
template <typename... Arguments> void RegisterSingleRun(const std::string& name, Arguments&&... arguments)
{
    benchmark::RegisterBenchmark(name.c_str(), std::forward<Arguments>(arguments)...)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseManualTime();
}

// The program's main: a core application for the caster's and the peers' Qt parts, the cases that
// `registerAll` registers, then those that the command line picks.
inline int RunSingleRuns(int argc, char** argv, void (*registerAll)())
{
    QCoreApplication application(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
