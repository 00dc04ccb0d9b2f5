#include "ServiceMain.h"

#include "platform/ProgramDirectory.h"
#include "platform/ProgramPaths.h"
#include "platform/Sockets.h"
#include "platform/StopSignals.h"
#include "service/HeadlessService.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cstdio>

namespace {

// The service cannot ask its user: settings that are not there are refused before anything starts.
bool SettingsAreThere(const QString& path)
{
    if (QFileInfo(path).isFile()) {
        return true;
    }
    std::fprintf(stderr,
                 "corvane: no settings file %s: set the stream up in the window there, or write the "
                 "file by hand\n",
                 qPrintable(path));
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
    // Qt's own event dispatcher: the service needs no GLib main loop.
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB")) {
        qputenv("QT_NO_GLIB", "1");
    }
    QCoreApplication application(argc, argv);
    if (!arguments.directory.isEmpty()) {
        platform::OverrideProgramDirectory(arguments.directory);
    }
    if (!SettingsAreThere(GetPathBesideProgram(QStringLiteral("Corvane.ini")))) {
        return 2;
    }

    HeadlessService service(stdout);
    service.m_relayPause = arguments.relayPause;
    QSocketNotifier stop(stopSignals.Descriptor(), QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &service, [&] {
        if (const int signal = stopSignals.Take()) {
            service.StopBySignal(signal);
        }
    });
    service.Start();
    return application.exec();
}
