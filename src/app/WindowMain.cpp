// The window's module: the program opens it when it is asked for neither an answer on the command
// line nor the listing, and hands it the command line with the window's options already checked.

#include "app/CClientApp.h"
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
    theApp.InitInstance();
    return 0;
}
