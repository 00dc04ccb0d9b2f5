// The source-table parser over the cache file of a large caster (10000 streams, about 1.8 MB), against
// three plain reads of the same file in the parser's chunk size, and three in the blocks that the
// parser's file reader asks for: the parse reads the file three times, so the ratios tell what the
// parsing itself costs. Also the memory that the parse needs at its peak and what the parsed table
// keeps. Run with --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true on a
// machine whose speed comes and goes.

#include "GeneratedTable.h"
#include "ProcessResources.h"
#include "sourcetable/CSourceTable.h"
#include "sourcetable/SourceTableParser.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace {

QString cacheFile;

// Lowers the recorded peak to the memory in use now, so that the next peak is the parse's own.
bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return clear.good();
}

// A parse into an empty table, as at start-up; the records of the one before are freed outside
// the time.
void BM_ParseCacheFile(benchmark::State& state)
{
    qsizetype streams = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<CSourceTable>();
        table->m_strPath = cacheFile;
        state.ResumeTiming();
        if (!table->Parse()) {
            state.SkipWithError("the generated table did not parse");
            return;
        }
        benchmark::DoNotOptimize(table->m_streams.data());
        state.PauseTiming();
        streams = table->m_streams.size();
        table.reset();
        state.ResumeTiming();
    }
    state.counters["streams"] = static_cast<double>(streams);
    state.SetBytesProcessed(state.iterations() * QFile(cacheFile).size());
}

// A parse over the records of the one before, as after a download: it frees them first.
void BM_ParseCacheFileAgain(benchmark::State& state)
{
    CSourceTable table;
    table.m_strPath = cacheFile;
    for (auto _ : state) {
        if (!table.Parse()) {
            state.SkipWithError("the generated table did not parse");
            return;
        }
        benchmark::DoNotOptimize(table.m_streams.data());
    }
    state.counters["streams"] = static_cast<double>(table.m_streams.size());
    state.SetBytesProcessed(state.iterations() * QFile(cacheFile).size());
}

void BM_ThreePlainReadsOfTheCacheFile(benchmark::State& state)
{
    std::array<char, kChunkSize> chunk;
    for (auto _ : state) {
        QFile file(cacheFile);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the cache file cannot be opened");
            return;
        }
        for (int pass = 0; pass < 3; ++pass) {
            while (file.read(chunk.data(), kChunkSize) > 0) {
                benchmark::DoNotOptimize(chunk.data());
            }
            if (!file.seek(0)) {
                state.SkipWithError("the cache file cannot be rewound");
                return;
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * QFile(cacheFile).size());
}

// The same three reads in blocks of 64 KiB, as the parser's file reader asks the system for them:
// what the reading itself costs of the parse.
void BM_ThreeBlockReadsOfTheCacheFile(benchmark::State& state)
{
    std::vector<char> block(64 * 1024);
    for (auto _ : state) {
        QFile file(cacheFile);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            state.SkipWithError("the cache file cannot be opened");
            return;
        }
        for (int pass = 0; pass < 3; ++pass) {
            while (file.read(block.data(), static_cast<qint64>(block.size())) > 0) {
                benchmark::DoNotOptimize(block.data());
            }
            if (!file.seek(0)) {
                state.SkipWithError("the cache file cannot be rewound");
                return;
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * QFile(cacheFile).size());
}

// One parse into a fresh table: the growth of the peak over the memory in use before it, and
// what the table still holds afterwards.
void BM_ParseMemory(benchmark::State& state)
{
    for (auto _ : state) {
        CSourceTable table;
        table.m_strPath = cacheFile;
        const long long before = test::StatusKiB("VmRSS");
        if (!ResetPeak()) {
            state.SkipWithError("the peak memory cannot be reset");
            return;
        }
        if (!table.Parse()) {
            state.SkipWithError("the generated table did not parse");
            return;
        }
        state.counters["peak_growth_KiB"] = static_cast<double>(test::StatusKiB("VmHWM") - before);
        state.counters["kept_KiB"] = static_cast<double>(test::StatusKiB("VmRSS") - before);
    }
}

// Once in the process: a second parse would reuse the memory that the first freed.
BENCHMARK(BM_ParseMemory)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseCacheFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseCacheFileAgain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreePlainReadsOfTheCacheFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeBlockReadsOfTheCacheFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir directory;
    cacheFile = directory.filePath(QStringLiteral("sourcetable.dat"));
    {
        QFile file(cacheFile);
        const QByteArray table = bench::GeneratedSourceTable();
        if (!directory.isValid() || !file.open(QIODevice::WriteOnly) || file.write(table) != table.size()) {
            std::fputs("the cache file cannot be written\n", stderr);
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("process peak: %lld KiB\n", test::StatusKiB("VmHWM"));
    return 0;
}
