#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <cstdint>

namespace platform {

// The decimal number at the start of `text`, as the C library's string-to-long conversion reads
// it: white space, then an optional sign, then digits up to the first other character; 0 when no
// digit follows. Values beyond the 32-bit range saturate.
int32_t LeadingInteger(QStringView text);
// The same for 8-bit text, whose white space is the C library's: blank, tab, line feed, vertical
// tab, form feed and carriage return.
int32_t LeadingInteger(QByteArrayView text);

} // namespace platform
