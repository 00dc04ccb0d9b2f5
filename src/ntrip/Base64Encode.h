#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Standard Base64 (RFC 4648) of 8-bit text, with '=' padding and no line breaks, as the
// Authorization line of a request carries it. Empty input gives a null array.
QByteArray Base64Encode(QByteArrayView text);
