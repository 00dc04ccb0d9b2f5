#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <ctime>

// What the benchmarks over the demo's recording share; each defines CORVANE_DEMO_RECORDING.
namespace bench {

// The demo's recorded stream, as the caster sent it; empty when it cannot be read.
inline QByteArray DemoRecording()
{
    QFile file(QStringLiteral(CORVANE_DEMO_RECORDING));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The calling thread's CPU time so far, in seconds.
inline double ThreadCpuSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

} // namespace bench
