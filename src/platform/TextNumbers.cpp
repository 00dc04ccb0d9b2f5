/*
 * Reads decimal integers from text by the strictness that each IntegerForm asks for. ReadInteger
 * strips what the form allows around the digits, parses an unsigned magnitude and puts the sign
 * back last; both LeadingInteger overloads end in it.
 */
#include "TextNumbers.h"

#include <QByteArray>

#include <charconv>
#include <limits>
#include <system_error>

namespace platform {

namespace {

bool IsCSpace(char c)
{
    // Tab to carriage return is the unbroken range 9 to 13, which takes in line feed, vertical tab
    // and form feed.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

QByteArrayView WithoutLeadingSpace(QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size() && IsCSpace(text[i])) {
        ++i;
    }
    return text.sliced(i);
}

QByteArrayView WithoutTrailingSpace(QByteArrayView text)
{
    qsizetype size = text.size();
    while (size > 0 && IsCSpace(text[size - 1])) {
        --size;
    }
    return text.first(size);
}

// 2147483648, the magnitude of the lowest int32_t, one more than the highest positive value.
constexpr uint32_t kLargestMagnitude = uint32_t{std::numeric_limits<int32_t>::max()} + 1;

int32_t Signed(uint32_t magnitude, bool negative)
{
    // Negated in 64 bits, because 2147483648 has no positive int32_t to negate.
    return negative ? static_cast<int32_t>(-int64_t{magnitude}) : static_cast<int32_t>(magnitude);
}

} // namespace

std::optional<int32_t> ReadInteger(QByteArrayView text, IntegerForm form)
{
    const bool spaced = form == IntegerForm::Padded || form == IntegerForm::Leading;
    if (spaced) {
        text = WithoutLeadingSpace(text);
    }
    if (form == IntegerForm::Padded) {
        text = WithoutTrailingSpace(text);
    }
    bool negative = false;
    // A plus sign is taken only by the two forms that also take white space; Signed accepts just
    // the minus.
    if (form != IntegerForm::Digits && !text.isEmpty() && (text[0] == '-' || (spaced && text[0] == '+'))) {
        negative = text[0] == '-';
        text = text.sliced(1);
    }
    // Unsigned, so that a second sign is no part of the number.
    uint32_t magnitude = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, magnitude);
    // With no digit, from_chars stops where it began. Text left after the digits is refused except
    // in the leading form.
    if (stop == text.data() || (stop != end && form != IntegerForm::Leading)) {
        return std::nullopt;
    }
    const uint32_t largest = negative ? kLargestMagnitude : kLargestMagnitude - 1;
    // from_chars leaves `magnitude` at 0 when the digits exceed 32 bits, so the error must be
    // tested too. In the leading form "-3000000000" becomes 2147483648 here and returns
    // -2147483648.
    if (error == std::errc::result_out_of_range || magnitude > largest) {
        if (form != IntegerForm::Leading) {
            return std::nullopt;
        }
        magnitude = largest;
    }
    return Signed(magnitude, negative);
}

int32_t LeadingInteger(QByteArrayView text)
{
    return ReadInteger(text, IntegerForm::Leading).value_or(0);
}

int32_t LeadingInteger(QStringView text)
{
    qsizetype begin = 0;
    while (begin < text.size() && text[begin].isSpace()) {
        ++begin;
    }
    // The sign and the digits are ASCII: the first other character ends the number.
    qsizetype end = begin;
    while (end < text.size() && text[end].unicode() < 0x80) {
        ++end;
    }
    return LeadingInteger(QByteArrayView(text.sliced(begin, end - begin).toLatin1()));
}

} // namespace platform
