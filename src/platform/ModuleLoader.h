#pragma once

#include <span>
#include <string>

namespace platform {

// The folder of the running program's file, ending with '/', read from /proc/self/exe so that it
// is known before any application object exists. Empty when it cannot be read.
std::string ExecutableFolder();

// A module's entry point, or why it could not be had.
struct ModuleEntry
{
    void* address = nullptr;
    // When there is no address: what the dynamic loader said.
    std::string error;
};

// Opens the first of `paths` that names an existing file and looks up `symbol` in it; the module
// stays loaded for the rest of the program. A file that exists but does not load is the answer,
// not a reason to try the next path. When none exists, the last path is tried anyway, so that the
// error names it.
ModuleEntry OpenModuleEntry(std::span<const std::string> paths, const char* symbol);

} // namespace platform
