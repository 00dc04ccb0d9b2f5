// The window's module: the program opens it when it is asked for neither an answer on the command
// line nor the listing, and hands it the command line with the window's options already checked.

#include "app/CClientApp.h"
#include "platform/SettingsFolder.h"
#include "service/CommandLine.h"

#include <QApplication>

namespace {

CClientApp theApp;

} // namespace

extern "C" __attribute__((visibility("default"))) int CorvaneWindowMain(int argc, char** argv,
                                                                        const WindowArguments* window)
{
    // Qt takes its own options out of argv; the program has passed over them in its check.
    QApplication application(argc, argv);
    theApp.m_relayPause = window->relayPause;
    if (!window->directory.isEmpty()) {
        platform::OverrideSettingsFolder(window->directory);
    }
    // An installed program's first start: its folder is made before the window looks whether it
    // can keep its settings there. One that cannot be made is said by that look.
    platform::MakeSettingsFolder();
    theApp.InitInstance();
    return 0;
}
