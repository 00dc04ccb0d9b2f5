#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace platform {

// The ways a decimal integer stands in the program's inputs: each reader of a setting, an argument
// or a sentence names the one it takes. White space is the C library's: blank, tab, line feed,
// vertical tab, form feed and carriage return.
enum class IntegerForm
{
    Digits,  // digits alone: a count, a pause
    Signed,  // an optional minus sign and digits, nothing else: a number as the settings writer writes it
    Padded,  // white space, an optional sign, digits, white space: as Qt's toInt reads a value
    Leading, // as the C library's strtol reads: white space, an optional sign, then the digits up to
             // the first other character, whatever follows them
};

// The integer that `text` holds in `form`, or nothing when it holds none (no digit, or anything
// that the form does not take). A value beyond 32 bits is nothing, except in the leading form,
// where it saturates at the nearer end of the range.
std::optional<int32_t> ReadInteger(QByteArrayView text, IntegerForm form);

// The leading integer of `text`, 0 when no digit follows the white space and the sign: what the
// C library's string-to-long conversion gives, saturated to 32 bits.
int32_t LeadingInteger(QByteArrayView text);
// The same for text, whose white space is Qt's (QChar::isSpace).
int32_t LeadingInteger(QStringView text);

} // namespace platform
