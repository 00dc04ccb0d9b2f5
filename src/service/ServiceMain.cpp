#include "ServiceMain.h"

#include "platform/PlainFile.h"
#include "platform/ProgramPaths.h"
#include "platform/SettingsFolder.h"
#include "platform/Sockets.h"
#include "platform/StopSignals.h"
#include "service/HeadlessService.h"
#include "service/StoredSettingsCheck.h"
#include "settings/SettingsFile.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <malloc.h>
#include <optional>

namespace {

// The service cannot ask its user: settings that the window's reader would have to guess at are
// refused before anything starts, with the line that is wrong. With no file at all the options
// must name at least the caster.
bool SettingsAreSound(const QString& path, const platform::PlainFileRead& file,
                      const SettingsOverrides& overrides)
{
    StoredSettingsCheck check = CheckStoredSettings(path, file, overrides.Replaced());
    if (check.state == StoredSettings::Missing && !overrides.Gives(Setting::HostPort)) {
        check.problem =
            QStringLiteral("no settings file %1: set the stream up in the window, with "
                           "corvane --write-settings, or with --caster and --mount; see corvane(1)")
                .arg(path);
    } else if (check.state != StoredSettings::Refused) {
        return true;
    }
    std::fprintf(stderr, "corvane: %s\n", check.problem.toUtf8().constData());
    return false;
}

} // namespace

int RunHeadless(const HeadlessArguments& arguments, int argc, char** argv)
{
    // Blocked before any thread starts, so that every thread leaves them to the event loop.
    platform::StopSignals stopSignals;
    if (!stopSignals.Open() || !platform::StartSockets()) {
        std::fputs("corvane: the stop stopSignals and sockets cannot be set up\n", stderr);
        return 1;
    }
    // One allocator arena for the three threads, which allocate little: an arena of its own would
    // reserve 64 MB of address space for each worker and map it at its first allocation, on the way
    // to the first status line.
    mallopt(M_ARENA_MAX, 1);
    // Qt's own event dispatcher: the service needs no GLib main loop.
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB")) {
        qputenv("QT_NO_GLIB", "1");
    }
    QCoreApplication application(argc, argv);
    if (!arguments.directory.isEmpty()) {
        platform::OverrideSettingsFolder(arguments.directory);
    }
    // Read once: the settings that are checked are the ones the service runs with.
    const QString settingsPath = GetPathBesideProgram(QStringLiteral("Corvane.ini"));
    const platform::PlainFileRead settings = platform::ReadPlainFile(settingsPath, kSettingsSizeLimit);
    if (!SettingsAreSound(settingsPath, settings, arguments.overrides)) {
        return 2;
    }

    HeadlessService service(stdout);
    service.Engine().SetRelayPause(arguments.relayPause);
    // Tests of the program itself count the countdown's seconds in milliseconds of their own.
    if (const int second = qEnvironmentVariableIntValue("CORVANE_TEST_SECOND_MS"); second > 0) {
        service.Engine().Timeouts().countdownTick = std::chrono::milliseconds(second);
    }
    QSocketNotifier stop(stopSignals.Descriptor(), QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &service, [&] {
        if (const int signal = stopSignals.Take()) {
            service.StopBySignal(signal);
        }
    });
    service.Start(settings, arguments.overrides);
    return application.exec();
}
