#pragma once

#include <QByteArrayView>

// What the first chunk of a caster's reply says; the words are looked for anywhere in it, and the
// first that matches, in this order, wins.
enum class NtripReply
{
    SourceTable,  // "SOURCETABLE"
    Unauthorized, // "Unauthorized"
    Stream,       // "OK": ICY 200 OK, HTTP/1.0 200 OK and the like
    Other,
};

NtripReply ClassifyReply(QByteArrayView reply);
