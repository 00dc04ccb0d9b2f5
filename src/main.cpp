#include "app/CClientApp.h"
#include "service/CommandLine.h"
#include "service/ListCommand.h"
#include "service/ServiceMain.h"

#include <QApplication>
#include <QCoreApplication>

namespace {

CClientApp theApp;

} // namespace

int main(int argc, char** argv)
{
    // Answered before the application object exists, so that they need no display.
    if (const std::optional<int> exitCode = AnswerInformationOptions(argc, argv, stdout)) {
        return *exitCode;
    }
    if (const std::optional<ListArguments> list = FindListArguments(argc, argv)) {
        if (const std::optional<int> exitCode = Refuse(list->refusal, stderr)) {
            return *exitCode;
        }
        // For the program's folder only; no window system is asked for.
        QCoreApplication application(argc, argv);
        return ListCachedStreams(list->directory, stdout, stderr);
    }
    if (const std::optional<HeadlessArguments> headless = FindHeadlessArguments(argc, argv)) {
        if (const std::optional<int> exitCode = Refuse(headless->refusal, stderr)) {
            return *exitCode;
        }
        return RunHeadless(*headless, argc, argv);
    }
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
