#pragma once

#include <QString>

#include <chrono>
#include <cstdio>
#include <optional>

// What the demo is asked to do.
struct DemoOptions
{
    // 0: the user presses Start and closes the window; else an unattended run of this many
    // seconds of serving.
    std::chrono::seconds serving{0};
    int bytesPerSecond = 2000;
    // The relay's pause; the window's own without one.
    std::optional<std::chrono::milliseconds> relayPause;
    QString recording;
    QString table;
};

// The demo's command line, read before any application object exists, so that it needs no display:
// Qt's own options are left to Qt. Either the options, or the exit code once the help (on `out`) or
// a refusal with the usage line (on `err`) has been printed.
struct DemoCommandLine
{
    std::optional<DemoOptions> options;
    int exitCode = 0;
};
DemoCommandLine ReadDemoOptions(int argc, const char* const* argv, std::FILE* out, std::FILE* err);
