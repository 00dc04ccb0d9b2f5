// The cost of taking NTRIP 2.0's chunk framing off the stream on the receiving worker: the demo's
// recording chunk-encoded in chunks of 1000 bytes, as casters send it, arrives in receives of a
// given size (the framing falls anywhere in them) and is decoded in place in the socket's buffer.
// Beside it, the same receives through the two copies the relay makes of every chunk (to the
// port's buffer and for the health), which NTRIP 1.0 pays as well: the decoder's cost per relayed
// megabyte against the relay's own.

#include "DemoRecording.h"
#include "TestCaster.h"
#include "ntrip/ChunkedDecoder.h"
#include "ntrip/TCPSocket.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using bench::DemoRecording;
using bench::ThreadCpuSeconds;

// The recording as `receive`-byte receives would bring it: chunk-encoded, or as it is.
QByteArray Wire(bool chunked)
{
    const QByteArray recording = DemoRecording();
    return chunked ? test::ChunkEncoded(recording, 1000) : recording;
}

void Report(benchmark::State& state, double cpu, int64_t payload)
{
    state.counters["cpu_ms_per_MB"] = cpu * 1000.0 / (static_cast<double>(payload) / 1e6);
    state.SetBytesProcessed(payload);
}

// Each receive lands in the socket's buffer (the copy stands for recv), has its framing taken off,
// and goes through the relay's two copies.
void Receives(benchmark::State& state, bool chunked)
{
    const QByteArray wire = Wire(chunked);
    const qsizetype receive = state.range(0);
    if (wire.isEmpty()) {
        state.SkipWithError("no demo recording");
        return;
    }
    std::vector<char> socketBuffer(TCPSocket::kBufferSize + 1);
    std::vector<char> portBuffer(TCPSocket::kBufferSize);
    QByteArray healthCopy;
    double cpu = 0;
    int64_t payload = 0;
    for (auto _ : state) {
        ChunkedDecoder decoder;
        const double start = ThreadCpuSeconds();
        for (qsizetype at = 0; at < wire.size(); at += receive) {
            const qsizetype length = std::min(receive, wire.size() - at);
            std::memcpy(socketBuffer.data(), wire.constData() + at, static_cast<size_t>(length));
            const qsizetype relayed = chunked ? decoder.DecodeInPlace(socketBuffer.data(), length) : length;
            std::memcpy(portBuffer.data(), socketBuffer.data(), static_cast<size_t>(relayed));
            healthCopy.resize(relayed);
            std::memcpy(healthCopy.data(), socketBuffer.data(), static_cast<size_t>(relayed));
            payload += relayed;
        }
        cpu += ThreadCpuSeconds() - start;
        benchmark::DoNotOptimize(portBuffer.data());
        benchmark::DoNotOptimize(healthCopy.data());
    }
    Report(state, cpu, payload);
}

void BM_Ntrip1Receives(benchmark::State& state)
{
    Receives(state, false);
}

void BM_Ntrip2ChunkedReceives(benchmark::State& state)
{
    Receives(state, true);
}

// 1006: about one chunk with its framing, each cut at another place, as a relay without pause
// takes them; 2500: a quarter second at 10 kB/s, the relay's pause; 10000: a full buffer.
BENCHMARK(BM_Ntrip1Receives)->Arg(1006)->Arg(2500)->Arg(10000);
BENCHMARK(BM_Ntrip2ChunkedReceives)->Arg(1006)->Arg(2500)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
