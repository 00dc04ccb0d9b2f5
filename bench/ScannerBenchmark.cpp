// The cost of the stream's health check on the receiving worker: every chunk's copy goes through
// health::StreamHealth::AddChunk, whose frame scanner reads each byte. Reported as CPU time per
// megabyte of stream, for the demo's recording and for a hostile stream made of false frames.

#include "DemoRecording.h"
#include "health/StreamHealth.h"
#include "rtcm/FrameScanner.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

namespace {

using bench::DemoRecording;
using bench::ThreadCpuSeconds;

constexpr qsizetype kChunk = 1000;

// Feeds `stream` in chunks of kChunk bytes as the relay receives them, and reports the CPU time
// that this took per megabyte.
void FeedInChunks(benchmark::State& state, const QByteArray& stream)
{
    if (stream.isEmpty()) {
        state.SkipWithError("no stream to feed");
        return;
    }
    health::StreamHealth health;
    const auto now = health::StreamHealth::Clock::now();
    double cpu = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        health.Begin({});
        const double start = ThreadCpuSeconds();
        for (qsizetype at = 0; at < stream.size(); at += kChunk) {
            health.AddChunk(QByteArrayView(stream).sliced(at, std::min(kChunk, stream.size() - at)), now,
                            false);
        }
        cpu += ThreadCpuSeconds() - start;
        bytes += stream.size();
    }
    benchmark::DoNotOptimize(health.Snapshot(now));
    state.counters["cpu_ms_per_MB"] = cpu * 1000.0 / (static_cast<double>(bytes) / 1e6);
    state.SetBytesProcessed(bytes);
}

void BM_HealthOfTheDemoStream(benchmark::State& state)
{
    FeedInChunks(state, DemoRecording());
}

// The longest false frames back to back, a preamble every third byte: each candidate's CRC is
// checked over 1029 bytes before the scanner moves on by one, the worst that a stream can ask.
void BM_HealthOfFalseFrames(benchmark::State& state)
{
    QByteArray stream;
    while (stream.size() < 100'000) {
        stream.append("\xD3\x03\xFF", 3);
    }
    FeedInChunks(state, stream);
}

BENCHMARK(BM_HealthOfTheDemoStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HealthOfFalseFrames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
