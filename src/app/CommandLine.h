#pragma once

#include <cstdio>
#include <optional>

// The options that a Linux program answers without starting: --version and --help print to
// `out` and give the exit code; with neither, nothing is printed and the window starts. Every
// other argument is left to Qt.
std::optional<int> AnswerInformationOptions(int argc, const char* const* argv, std::FILE* out);
