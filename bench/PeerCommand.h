#pragma once

#include "PeerProcess.h"
#include "ServiceFolder.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <string>
#include <unistd.h>

namespace bench {

// How a peer is started: its program and arguments, in an IPC namespace of its own if it needs
// one (unshare runs it in its own process), or an error text.
struct Command
{
    QString program;
    QStringList arguments;
    std::string error;
};

// The command for the peer `name`: the program at `builtProgram`, or, when that is empty, the one
// installed under `name`.
inline Command PeerCommand(const QString& name, const QString& builtProgram, bool ownIpc,
                           const QStringList& arguments)
{
    if (!builtProgram.isEmpty() && !QFileInfo(builtProgram).isExecutable()) {
        return {{}, {}, builtProgram.toStdString() + " is not built"};
    }
    const QString program = builtProgram.isEmpty() ? PeerProcess::Find(name) : builtProgram;
    if (program.isEmpty()) {
        return {{}, {}, name.toStdString() + " is not installed (scripts/install-deps bench)"};
    }
    if (!ownIpc) {
        return {program, arguments, {}};
    }
    const QString unshare = PeerProcess::Find(QStringLiteral("unshare"));
    if (unshare.isEmpty()) {
        return {{}, {}, "unshare (util-linux) is not installed"};
    }
    // Without root the namespace needs a user namespace of its own as well.
    QStringList wrapped = geteuid() == 0 ? QStringList{QStringLiteral("--ipc")}
                                         : QStringList{QStringLiteral("--user"), QStringLiteral("--ipc")};
    wrapped << QStringLiteral("--") << program << arguments;
    return {unshare, wrapped, {}};
}

// Whether a relay through the peer that `probe` found can be measured: it is there, and so are the
// demo's frames that it relays; else `state` is skipped with the reason.
inline bool ReadyToRelay(benchmark::State& state, const Command& probe)
{
    if (!probe.error.empty()) {
        state.SkipWithError(probe.error.c_str());
        return false;
    }
    if (RecordedFrames().empty()) {
        state.SkipWithError("the demo's recording holds no RTCM 3 frames");
        return false;
    }
    return true;
}

} // namespace bench
