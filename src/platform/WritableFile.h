#pragma once

#include <QString>

namespace platform {

// Whether a file at `path` can be written as the program writes its own files: an existing
// ordinary file that this user may write, or a new one in a directory that takes new files.
// Asked of the system's access rules, so that root, read-only mounts and ACLs are answered as a
// write would meet them; a directory or a device at `path` is never writable in this sense.
bool CanWriteFile(const QString& path);

} // namespace platform
