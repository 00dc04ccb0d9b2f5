#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

// The median and the longest of the latencies from each block's send to its arrival, as the
// benchmark's counters; nothing when no block arrived.
inline void CountLatencies(benchmark::State& state,
                           const std::vector<std::chrono::steady_clock::time_point>& sent,
                           const std::vector<std::chrono::steady_clock::time_point>& arrived)
{
    std::vector<double> latencies;
    for (size_t i = 0; i < arrived.size() && i < sent.size(); ++i) {
        latencies.push_back(std::chrono::duration<double, std::milli>(arrived[i] - sent[i]).count());
    }
    if (latencies.empty()) {
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["latency_median_ms"] = latencies[latencies.size() / 2];
    state.counters["latency_max_ms"] = latencies.back();
}

} // namespace bench
