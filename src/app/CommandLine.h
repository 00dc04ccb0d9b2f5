#pragma once

#include <cstdio>
#include <optional>

// The options that a Linux program answers without starting: --version and --help print to
// `out` and give the exit code; with neither, nothing is printed and the window starts. Every
// other argument is left to Qt.
std::optional<int> AnswerInformationOptions(int argc, const char* const* argv, std::FILE* out);

// What is left of the command line once Qt has taken its own options (-platform, -style,
// -display, ...): the program takes no other argument, so anything left is named on `err` with
// the usage line, and gives exit code 2; with nothing left, nothing is printed.
std::optional<int> RefuseUnknownArguments(int argc, const char* const* argv, std::FILE* err);
