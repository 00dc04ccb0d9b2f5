#pragma once

#include "service/SettingsOptions.h"

#include <cstdio>

// `corvane --write-settings`: the settings folder's Corvane.ini (the defaults where there is none)
// with `overrides` over it, written whole or not at all, the login sealed as the window seals it;
// the folder is made when it is missing. A file that the service would refuse is left as it is.
// Prints the file written on `out`; gives the exit code: 0, 2 for a file refused (its fault on
// `err`), 1 when it could not be written.
int WriteSettingsFile(const SettingsOverrides& overrides, std::FILE* out, std::FILE* err);
