#include "ModuleLoader.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace platform {

std::string ExecutableFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !program.has_parent_path()) {
        return {};
    }
    std::string folder = program.parent_path().string();
    if (!folder.ends_with('/')) {
        folder += '/';
    }
    return folder;
}

ModuleEntry OpenModuleEntry(std::span<const std::string> paths, const char* symbol)
{
    if (paths.empty()) {
        return {nullptr, "no module to open"};
    }
    const std::string* path = &paths.back();
    for (const std::string& candidate : paths) {
        if (::access(candidate.c_str(), F_OK) == 0) {
            path = &candidate;
            break;
        }
    }
    // Every reference resolved now, so that a module that does not fit fails here and not halfway
    // through its work; local, so that nothing loaded after it (Qt's plugins) binds to its symbols.
    void* module = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* error = ::dlerror();
        return {nullptr, error != nullptr ? error : *path + ": cannot be opened"};
    }
    void* address = ::dlsym(module, symbol);
    if (address == nullptr) {
        const char* error = ::dlerror();
        ModuleEntry missing{nullptr, error != nullptr ? error : *path + ": no " + symbol};
        ::dlclose(module);
        return missing;
    }
    return {address, {}};
}

} // namespace platform
