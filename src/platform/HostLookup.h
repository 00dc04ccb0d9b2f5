#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

namespace platform {

// Looks a host name up and gives the dotted text of its first IPv4 address; nothing when the
// name does not resolve. Blocks until the resolver answers.
std::optional<QByteArray> LookupIPv4(const QByteArray& name);

using HostLookup = std::function<std::optional<QByteArray>(const QByteArray& name)>;

} // namespace platform
