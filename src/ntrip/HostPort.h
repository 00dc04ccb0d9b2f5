#pragma once

#include <QString>

#include <cstdint>

// The caster text "host:port", optionally followed by '/' and the caster's identifier.
struct HostPort
{
    QString host;     // the text before the first ':'; the whole text when it has none
    int32_t port = 0; // the number that the text after the ':' begins with; 0 without digits
};

HostPort SplitHostPort(const QString& text);

// True when no character of `text` but '.' is a letter: a dotted address, used without a lookup.
bool IsNumericHost(const QString& text);
