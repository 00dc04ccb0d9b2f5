#pragma once

#include "control/RunEngine.h"
#include "control/RunFrontEnd.h"
#include "service/SettingsOptions.h"
#include "sourcetable/CSourceTable.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <optional>

// The controller without a window: it starts the stored stream, prints every status as a line
// with the UTC time and the stream's health every ten seconds while the stream runs, tries again
// on every failure that can pass, and ends the event loop when the run ends by itself (see
// ExitCodeOf) or when it is stopped (code 0).
// 0 after a stored table or a stop, 2 for settings that Start refused, 3 when the caster would
// refuse again (the unit does not restart it), 1 for anything else.
int ExitCodeOf(RunOutcome outcome);

class HeadlessService : public QObject, private RunFrontEnd
{
public:
    explicit HeadlessService(std::FILE* out);
    ~HeadlessService() override;

    // Takes `settings` (the settings file as read) with `overrides` over it, for this run only,
    // and reads the cached table of the program's folder, starts the workers and the stored
    // stream: a download when it is none or "Update source table".
    void Start(const platform::PlainFileRead& settings, const SettingsOverrides& overrides = {});
    // The Stop sequence, for SIGINT or SIGTERM: the event loop then ends with code 0.
    void StopBySignal(int signal);

    CSourceTable& Table() override;

    // The code that the event loop was asked to end with; none while the service runs.
    std::optional<int> ExitCode() const { return m_exitCode; }

    RunEngine& Engine() { return m_engine; }

    // How often the health line is printed while a stream runs.
    std::chrono::milliseconds m_healthPeriod{std::chrono::seconds(10)};

private:
    void ShowStatus() override;
    // The run has ended by itself; the service ends with it.
    void RunEnded(RunOutcome outcome) override;
    void CountdownStarted(int32_t seconds, int32_t attempt) override;

    void PrintHealth();
    void PrintStart();
    // What the user must change, and where, for a run that needs them.
    QString NeedsUserText() const;
    void PrintLine(std::chrono::system_clock::time_point time, const QString& text);
    void Exit(int code);

    std::FILE* m_out;
    CSourceTable m_table;
    QTimer m_healthTimer;
    bool m_bExiting = false;
    std::optional<int> m_exitCode;
    // Last: it ends its workers before anything that they tell of goes.
    RunEngine m_engine{*this, FollowStyle::Service};
};
