#pragma once

#include "service/SettingsOptions.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

// The options that a Linux program answers without starting: --version and --help print to
// `out` and give the exit code; with neither, nothing is printed and the window starts. Every
// other argument is left to Qt.
std::optional<int> AnswerInformationOptions(int argc, const char* const* argv, std::FILE* out);

// `corvane --list [--dir DIR] [SETTING...]`: the cached table's streams, printed without a window.
struct ListArguments
{
    // The folder of sourcetable.dat and Corvane.ini, ending with '/'; empty for the program's own.
    QString directory;
    // Over Corvane.ini's values, for this listing only.
    SettingsOverrides overrides;
    // Empty when accepted; else the lines for standard error, the usage line last.
    std::string refusal;
};

// Looked for before Qt sees the command line, as the listing needs no display: nothing when
// --list is not among the arguments. With it, every other argument must be the listing's.
// `environmentLogin` is CORVANE_LOGIN's value, null when it is not set.
std::optional<ListArguments> FindListArguments(int argc, const char* const* argv,
                                               const char* environmentLogin);

// `corvane --headless [--dir DIR] [--pause MS] [SETTING...]`: the stored stream relayed without a
// window.
struct HeadlessArguments
{
    // The folder of Corvane.ini, sourcetable.dat and the COMn links, ending with '/'; empty for
    // the program's own.
    QString directory;
    // The service relays the bytes as they come unless told otherwise.
    std::chrono::milliseconds relayPause{0};
    // Over Corvane.ini's values, for this run only.
    SettingsOverrides overrides;
    // Empty when accepted; else the lines for standard error, the usage line last.
    std::string refusal;
};

// Looked for before Qt sees the command line, as the service needs no display: nothing when
// --headless is not among the arguments. With it, every other argument must be the service's.
std::optional<HeadlessArguments> FindHeadlessArguments(int argc, const char* const* argv,
                                                       const char* environmentLogin);

// `corvane --write-settings [--dir DIR] SETTING...`: the folder's Corvane.ini with what the options
// say, written without a window.
struct WriteSettingsArguments
{
    // The folder of Corvane.ini, ending with '/'; empty for the one the program chooses.
    QString directory;
    SettingsOverrides overrides;
    // Empty when accepted; else the lines for standard error, the usage line last.
    std::string refusal;
};

// Nothing when --write-settings is not among the arguments; with it, every other argument must be
// its own.
std::optional<WriteSettingsArguments> FindWriteSettingsArguments(int argc, const char* const* argv,
                                                                 const char* environmentLogin);

// The window's own options, checked before any application object exists, so that a wrong one is
// refused with or without a display. Qt's own options (-platform, -style, -display, ...) and their
// values are passed over: they are Qt's to take. What is not given keeps the window's default.
struct WindowArguments
{
    // --pause MS: the relay's pause after each receive and each write.
    std::optional<std::chrono::milliseconds> relayPause;
    // --dir DIR: the folder of Corvane.ini, sourcetable.dat and the COMn links, ending with '/';
    // empty for the one the program chooses.
    QString directory;
    // Empty when accepted; else the lines for standard error, the usage line last.
    std::string refusal;
};
WindowArguments ParseWindowArguments(int argc, const char* const* argv);

// The command line without Qt's own options and their values, the program's name first, for a
// program that reads its own options before its application object exists. A Qt option that lacks
// its value is kept, so that the program refuses it.
QStringList WithoutQtOptions(int argc, const char* const* argv);

// Prints a refusal on `err` and gives exit code 2, as for any command line the program does not
// take; nothing when `refusal` is empty.
std::optional<int> Refuse(const std::string& refusal, std::FILE* err);
