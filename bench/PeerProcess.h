#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace bench {

// Another relay program, run in a process of its own for as long as this object lives; its output
// goes to `logPath`. The destructor ends it and waits for it, so that no peer outlives a benchmark.
// `environment` ("NAME=value" entries) is added to the benchmark's own, in place of an entry of the
// same name. With an `outputPipe` (the write end of a pipe), its standard output goes there and only
// its standard error to the log.
class PeerProcess
{
public:
    // Where `name` is installed (the search path, then the system's program folders), or an empty
    // string when it is not.
    static QString Find(const QString& name);

    PeerProcess(const QString& program, const QStringList& arguments, const QString& logPath,
                const QStringList& environment = {}, int outputPipe = -1);
    ~PeerProcess();

    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    // False once the process has ended (the exit is collected then).
    bool Running();
    // The CPU time of all its threads, user and system, in seconds; 0 once it has ended.
    double CpuSeconds() const;
    // How often its threads have gone to sleep, all together: each time one waited and was woken
    // again; 0 once it has ended.
    long long Wakeups() const;
    // A field of its status in KiB ("VmHWM" the peak resident memory), or -1.
    long long StatusKiB(const char* field) const;

private:
    pid_t m_pid = -1;
};

} // namespace bench
