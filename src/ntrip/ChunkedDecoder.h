#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <cstdint>

// Takes the chunk framing of an HTTP/1.1 body ("Transfer-Encoding: chunked") off the bytes as they
// arrive: a hexadecimal size line (with optional ";name=value" extensions), that many bytes of
// payload and a line end, until a size of 0, optional trailer lines and an empty line. The bytes
// may be cut anywhere: a size line or a line end split across two receives is carried over. A
// bare line feed is taken for a line end, as HTTP allows a recipient to. Anything else where a
// size or a line end belongs breaks the body for good: the payload before the fault is given,
// nothing from the fault on.
class ChunkedDecoder
{
public:
    // Longer size lines (extensions included) and trailer lines are no caster's: the body is broken.
    static constexpr int32_t kLineLimit = 1024;
    // Far above any chunk a caster sends (they send one per message or per second): a larger size
    // is a corrupt size line, not a chunk to pass on for megabytes.
    static constexpr qint64 kChunkLimit = qint64{16} * 1024 * 1024;

    enum class State
    {
        Body,   // more payload may follow
        Ended,  // the last chunk and the trailer have come: the body is over, like a close
        Broken, // a malformed size or line end: the body cannot be read on
    };

    // Decodes `length` bytes at `data` in place and returns how many payload bytes now stand at
    // its start. Bytes after the body's end, and every byte from a fault on, give no payload; the
    // payload before a fault in the same bytes is given, and Status() then says Broken.
    qsizetype DecodeInPlace(char* data, qsizetype length);
    // The same for bytes that stay as they are: their payload is appended to `payload`.
    void Decode(QByteArrayView chunked, QByteArray& payload);

    State Status() const;

private:
    enum class Step : uint8_t
    {
        SizeStart,      // the first digit of a size line
        SizeDigits,     // more digits, or the line's end
        SizeBlank,      // blanks after the digits, before ';' or the line's end
        Extension,      // after ';': anything up to the line's end
        SizeLineEnd,    // the line feed after a carriage return
        Data,           // m_left payload bytes
        DataEnd,        // the carriage return (or line feed) behind the payload
        DataLineEnd,    // the line feed after that carriage return
        TrailerStart,   // a trailer line or the empty line that ends the body
        Trailer,        // in a trailer line
        TrailerLineEnd, // the line feed after a trailer line's carriage return
        LastLineEnd,    // the line feed of the empty line
        Ended,
        Broken,
    };

    // Decodes from `in` to `out`, which may be the same place: the payload never outruns the input.
    qsizetype Feed(const char* in, qsizetype length, char* out);
    // One byte of framing (anything but payload); false when it breaks the body.
    bool Frame(char c);
    bool CountLine();

    Step m_step = Step::SizeStart;
    qint64 m_left = 0;
    int32_t m_lineLength = 0;
};
