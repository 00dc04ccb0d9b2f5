#include "app/CClientApp.h"
#include "app/CommandLine.h"

#include <QApplication>

namespace {

CClientApp theApp;

} // namespace

int main(int argc, char** argv)
{
    // Answered before the application object exists, so that they need no display.
    if (const std::optional<int> exitCode = AnswerInformationOptions(argc, argv, stdout)) {
        return *exitCode;
    }
    QApplication application(argc, argv);
    // Qt has taken its own options out of argv; the window starts only when nothing else is left.
    if (const std::optional<int> exitCode = RefuseUnknownArguments(argc, argv, stderr)) {
        return *exitCode;
    }
    theApp.InitInstance();
    return 0;
}
