#include "platform/ModuleLoader.h"
#include "platform/SettingsFolder.h"
#include "service/CommandLine.h"
#include "service/ListCommand.h"
#include "service/ServiceMain.h"
#include "service/WriteSettingsCommand.h"

#include <QCoreApplication>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The listing reads the program's folder only; no window system is asked for.
int ListStreams(const ListArguments& list, int argc, char** argv)
{
    if (const std::optional<int> exitCode = Refuse(list.refusal, stderr)) {
        return *exitCode;
    }
    QCoreApplication application(argc, argv);
    return ListCachedStreams(list.directory, list.overrides, stdout, stderr);
}

// The credential key's folder is the application's: a core application is enough.
int WriteSettings(const WriteSettingsArguments& write, int argc, char** argv)
{
    if (const std::optional<int> exitCode = Refuse(write.refusal, stderr)) {
        return *exitCode;
    }
    QCoreApplication application(argc, argv);
    if (!write.directory.isEmpty()) {
        platform::OverrideSettingsFolder(write.directory);
    }
    return WriteSettingsFile(write.overrides, stdout, stderr);
}

// The window lives in a module of its own, so that only a start with the window loads Qt's Gui and
// Widgets libraries. It is looked for beside the program (the build tree), then where the install
// puts it, from the program's own folder.
int StartWindow(const WindowArguments& window, int argc, char** argv)
{
    const std::string folder = platform::ExecutableFolder();
    // Never a bare name, which dlopen would look for on the system's library path.
    if (folder.empty()) {
        std::fputs("Corvane: the window cannot start: the program's folder is unknown\n", stderr);
        return 1;
    }
    const std::array<std::string, 2> paths{folder + CORVANE_WINDOW_MODULE,
                                           folder + CORVANE_WINDOW_MODULE_DIR "/" CORVANE_WINDOW_MODULE};
    const platform::ModuleEntry entry = platform::OpenModuleEntry(paths, "CorvaneWindowMain");
    if (entry.address == nullptr) {
        std::fprintf(stderr, "Corvane: the window cannot start: %s\n", entry.error.c_str());
        return 1;
    }
    using WindowMain = int (*)(int argc, char** argv, const WindowArguments* window);
    return reinterpret_cast<WindowMain>(entry.address)(argc, argv, &window);
}

} // namespace

int main(int argc, char** argv)
{
    // Answered before any application object exists, so that they need no display.
    if (const std::optional<int> exitCode = AnswerInformationOptions(argc, argv, stdout)) {
        return *exitCode;
    }
    const char* login = std::getenv(kLoginVariable);
    if (const std::optional<ListArguments> list = FindListArguments(argc, argv, login)) {
        return ListStreams(*list, argc, argv);
    }
    if (const std::optional<WriteSettingsArguments> write = FindWriteSettingsArguments(argc, argv, login)) {
        return WriteSettings(*write, argc, argv);
    }
    if (const std::optional<HeadlessArguments> headless = FindHeadlessArguments(argc, argv, login)) {
        if (const std::optional<int> exitCode = Refuse(headless->refusal, stderr)) {
            return *exitCode;
        }
        return RunHeadless(*headless, argc, argv);
    }
    // Checked here, before the window's module makes its application, which needs a display.
    const WindowArguments window = ParseWindowArguments(argc, argv);
    if (const std::optional<int> exitCode = Refuse(window.refusal, stderr)) {
        return *exitCode;
    }
    return StartWindow(window, argc, argv);
}
