/*
 * Finds the function that opens TLS sessions and remembers it for the whole process. An entry
 * given by the program goes before one loaded earlier, and the disk is searched only when there is
 * neither.
 */
#include "TlsLoader.h"

#include "platform/ModuleLoader.h"

#include <array>
#include <mutex>

namespace {

std::mutex openerLock;
OpenTlsSession given = nullptr;  // under openerLock
OpenTlsSession loaded = nullptr; // under openerLock

} // namespace

TlsOpener LoadTlsModule(std::span<const std::string> paths)
{
    const platform::ModuleEntry entry = platform::OpenModuleEntry(paths, "CorvaneOpenTlsSession");
    if (entry.address == nullptr) {
        return {nullptr, entry.error};
    }
    return {reinterpret_cast<OpenTlsSession>(entry.address), {}};
}

TlsOpener FindTlsOpener()
{
    // Held through the load, so two first connections cannot both load the module.
    std::lock_guard lock(openerLock);
    if (given != nullptr) {
        return {given, {}};
    }
    if (loaded != nullptr) {
        return {loaded, {}};
    }
    const std::string folder = platform::ExecutableFolder();
    // Never a bare name, which dlopen would look for on the system's library path.
    if (folder.empty()) {
        return {nullptr, "the program's folder is unknown"};
    }
    const std::array<std::string, 2> paths{folder + CORVANE_TLS_MODULE,
                                           folder + CORVANE_MODULE_DIR "/" CORVANE_TLS_MODULE};
    TlsOpener opener = LoadTlsModule(paths);
    // A failed load stores null here, which makes the next call search again.
    loaded = opener.open;
    return opener;
}

void UseTlsSessions(OpenTlsSession open)
{
    std::lock_guard lock(openerLock);
    given = open;
}
