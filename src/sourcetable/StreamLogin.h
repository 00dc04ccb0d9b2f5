#pragma once

#include <QString>

class StreamRecord;

// How the caster asks for a stream's login, from the authentication field of its table line.
enum class StreamLogin
{
    None,   // "N"
    Basic,  // "B"
    Digest, // "D"
    Other,  // any other value
};

StreamLogin LoginOf(const StreamRecord& stream);

// "none", "basic" or "digest"; a field of any other value as it stands, so that a listing hides
// nothing that a caster wrote there.
QString LoginWord(const StreamRecord& stream);
