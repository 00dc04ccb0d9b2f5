#pragma once

#include "service/SettingsOptions.h"

#include <QString>

#include <cstdio>

// `corvane --list`: prints the streams of sourcetable.dat in `directory` (ending with '/'; empty
// for the program's folder) on `out`, with the distances from the fixed position of Corvane.ini
// there when it holds one, or from the position of `overrides`. Gives the exit code: 0, or 2 with
// the table's error on `err` when there is no table that reads.
int ListCachedStreams(const QString& directory, const SettingsOverrides& overrides, std::FILE* out,
                      std::FILE* err);
