// The window's module: the program opens it when it is asked for neither an answer on the command
// line nor the listing, and hands it the command line.

#include "app/CClientApp.h"
#include "service/CommandLine.h"

#include <QApplication>

namespace {

CClientApp theApp;

} // namespace

extern "C" __attribute__((visibility("default"))) int CorvaneWindowMain(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Qt has taken its own options out of argv; the window starts only when what is left is ours.
    const WindowArguments arguments = ParseWindowArguments(argc, argv);
    if (const std::optional<int> exitCode = Refuse(arguments.refusal, stderr)) {
        return *exitCode;
    }
    theApp.m_relayPause = arguments.relayPause;
    theApp.InitInstance();
    return 0;
}
