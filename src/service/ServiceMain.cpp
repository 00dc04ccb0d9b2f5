#include "ServiceMain.h"

#include "platform/CredentialStore.h"
#include "platform/PlainFile.h"
#include "platform/ProgramPaths.h"
#include "platform/SettingsFolder.h"
#include "platform/Sockets.h"
#include "platform/StopSignals.h"
#include "service/HeadlessService.h"
#include "settings/SettingsCheck.h"
#include "settings/SettingsFile.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <malloc.h>
#include <optional>

namespace {

// The service cannot ask its user: settings that are not there, or that the window's reader would
// have to guess at, are refused before anything starts, with the line that is wrong.
bool SettingsAreSound(const QString& path, const platform::PlainFileRead& file)
{
    QString problem;
    switch (file.result) {
    case platform::PlainFileRead::Result::Read:
        if (const std::optional<SettingsFault> fault =
                FindSettingsFault(file.bytes, platform::CredentialStore())) {
            problem = fault->line > 0
                          ? QStringLiteral("%1 line %2: %3").arg(path).arg(fault->line).arg(fault->reason)
                          : QStringLiteral("%1: %2").arg(path, fault->reason);
        }
        break;
    case platform::PlainFileRead::Result::CannotOpen:
        problem = QStringLiteral("no settings file %1 (%2): set the stream up in the window there, or write "
                                 "the file by hand")
                      .arg(path, file.reason);
        break;
    case platform::PlainFileRead::Result::NotPlain:
    case platform::PlainFileRead::Result::TooLarge:
        problem = QStringLiteral("%1 is not read: it %2").arg(path, file.reason);
        break;
    case platform::PlainFileRead::Result::Failed:
        problem = QStringLiteral("%1 cannot be read: %2").arg(path, file.reason);
        break;
    }
    if (problem.isEmpty()) {
        return true;
    }
    std::fprintf(stderr, "corvane: %s\n", problem.toUtf8().constData());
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
    if (!SettingsAreSound(settingsPath, settings)) {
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
    service.Start(settings);
    return application.exec();
}
