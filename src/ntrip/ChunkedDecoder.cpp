/*
 * Decodes a chunked body with a state machine whose step, bytes left and line length outlive each
 * call, so input may be cut at any byte. Both public decoders run through Feed, which moves
 * payload in whole runs and hands each framing byte to Frame. Frame picks the next step or refuses
 * the byte, and Feed turns a refusal into Broken. Ended and Broken are final, so a new body needs
 * a new decoder.
 */
#include "ChunkedDecoder.h"

#include <algorithm>
#include <cstring>

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// What a line may hold besides its end: no control character but a tab.
bool IsLineText(char c)
{
    return c == '\t' || static_cast<unsigned char>(c) >= 0x20;
}

} // namespace

qsizetype ChunkedDecoder::DecodeInPlace(char* data, qsizetype length)
{
    return Feed(data, length, data);
}

void ChunkedDecoder::Decode(QByteArrayView chunked, QByteArray& payload)
{
    const qsizetype before = payload.size();
    // Payload is never longer than its chunked form, so this is room enough; the second resize
    // drops what the framing took up.
    payload.resize(before + chunked.size());
    payload.resize(before + Feed(chunked.data(), chunked.size(), payload.data() + before));
}

ChunkedDecoder::State ChunkedDecoder::Status() const
{
    switch (m_step) {
    case Step::Ended:
        return State::Ended;
    case Step::Broken:
        return State::Broken;
    default:
        return State::Body;
    }
}

qsizetype ChunkedDecoder::Feed(const char* in, qsizetype length, char* out)
{
    qsizetype read = 0;
    qsizetype written = 0;
    while (read < length && m_step != Step::Ended && m_step != Step::Broken) {
        if (m_step == Step::Data) {
            // A chunk may go on past this receive: with 100 bytes left and 40 here, 40 are moved
            // and m_left keeps 60 for the next call.
            const qsizetype run = static_cast<qsizetype>(std::min<qint64>(m_left, length - read));
            if (out + written != in + read) {
                // In place, the two ranges can overlap once framing has been dropped, which memcpy
                // does not allow.
                std::memmove(out + written, in + read, static_cast<size_t>(run));
            }
            read += run;
            written += run;
            m_left -= run;
            if (m_left == 0) {
                m_step = Step::DataEnd;
            }
            continue;
        }
        if (!Frame(in[read])) {
            // What came before the fault is given: it would have gone on had the network cut the
            // receive just before it. Nothing from the fault on is.
            m_step = Step::Broken;
            return written;
        }
        ++read;
    }
    return written;
}

bool ChunkedDecoder::CountLine()
{
    // The line's end is not counted, but leading zeros are, so a size of endless zeros also breaks
    // the body.
    return ++m_lineLength <= kLineLimit;
}

bool ChunkedDecoder::Frame(char c)
{
    switch (m_step) {
    case Step::SizeStart:
    case Step::SizeDigits: {
        const int digit = HexValue(c);
        if (digit >= 0) {
            // m_left is 0 when a size begins, as the chunk before ran down to it. "1a" gives 1,
            // then 1 * 16 + 10 = 26. Checking the limit at each digit keeps the product far from
            // overflow.
            m_left = m_left * 16 + digit;
            m_step = Step::SizeDigits;
            return m_left <= kChunkLimit && CountLine();
        }
        if (m_step == Step::SizeStart) {
            return false;
        }
        [[fallthrough]];
    }
    case Step::SizeBlank:
        if (IsBlank(c)) {
            m_step = Step::SizeBlank;
            return CountLine();
        }
        if (c == ';') {
            m_step = Step::Extension;
            return CountLine();
        }
        [[fallthrough]];
    case Step::Extension:
        if (c == '\r') {
            m_step = Step::SizeLineEnd;
            return true;
        }
        if (c == '\n') {
            break;
        }
        // Digits and blanks fall through to here too, but only an extension may hold other text:
        // "1 5" is refused at the 5.
        if (m_step != Step::Extension || !IsLineText(c)) {
            return false;
        }
        return CountLine();
    case Step::SizeLineEnd:
        if (c != '\n') {
            return false;
        }
        break;
    case Step::DataEnd:
        if (c == '\r') {
            m_step = Step::DataLineEnd;
            return true;
        }
        if (c != '\n') {
            return false;
        }
        m_step = Step::SizeStart;
        return true;
    case Step::DataLineEnd:
        if (c != '\n') {
            return false;
        }
        m_step = Step::SizeStart;
        return true;
    case Step::TrailerStart:
        m_lineLength = 0;
        if (c == '\r') {
            m_step = Step::LastLineEnd;
            return true;
        }
        if (c == '\n') {
            m_step = Step::Ended;
            return true;
        }
        m_step = Step::Trailer;
        // The byte that opens a trailer line is already part of its text, so it is checked and
        // counted there.
        [[fallthrough]];
    case Step::Trailer:
        if (c == '\r') {
            m_step = Step::TrailerLineEnd;
            return true;
        }
        if (c == '\n') {
            m_step = Step::TrailerStart;
            return true;
        }
        return IsLineText(c) && CountLine();
    case Step::TrailerLineEnd:
        // The step may be set before the byte is checked, since Feed overwrites it with Broken on
        // false.
        m_step = Step::TrailerStart;
        return c == '\n';
    case Step::LastLineEnd:
        m_step = Step::Ended;
        return c == '\n';
    case Step::Data:
    case Step::Ended:
    case Step::Broken:
        return false;
    }
    // The size line has ended.
    m_lineLength = 0;
    m_step = m_left == 0 ? Step::TrailerStart : Step::Data;
    return true;
}
