#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

// Where the source-table parser takes its bytes from: the cache file in the program, bytes in memory
// in the tests, the fuzzer and the benchmark. The parser reads the table three times, so a reader
// can go back to its start.
class SourceTableReader
{
public:
    virtual ~SourceTableReader() = default;

    // Copies up to `size` bytes from the current position into `buffer` and moves past them.
    // Returns how many it copied, 0 at the end, -1 when the bytes cannot be read.
    [[nodiscard]] virtual qint64 Read(char* buffer, qint64 size) = 0;
    // Goes back to the first byte; false when that is not possible.
    [[nodiscard]] virtual bool Rewind() = 0;
};

// Reads a file, which Open opens. It asks the system for large blocks and hands them out in the
// sizes asked for: a read of a few kilobytes costs about as much in the system as one of
// sixty-four, and the parser reads a large table three times in chunks of four.
class SourceTableFileReader : public SourceTableReader
{
public:
    explicit SourceTableFileReader(const QString& path);
    ~SourceTableFileReader() override;
    SourceTableFileReader(const SourceTableFileReader&) = delete;
    SourceTableFileReader& operator=(const SourceTableFileReader&) = delete;

    // False when the file is missing, is no plain file or cannot be read.
    [[nodiscard]] bool Open();

    // Gives `size` bytes, or fewer only at the end of the file.
    [[nodiscard]] qint64 Read(char* buffer, qint64 size) override;
    [[nodiscard]] bool Rewind() override;

private:
    static constexpr qsizetype kBlockSize = 64 * 1024;

    QString m_path;
    int m_fd = -1;
    // Made once, at the first read, and kept over a rewind: a growing byte array would be given
    // twice its room, enough for the system to map and unmap it for each pass.
    std::unique_ptr<char[]> m_block;
    qsizetype m_filled = 0; // what the last read of the file brought
    qsizetype m_taken = 0;  // how much of it has been handed out
};

// Reads bytes in memory, which must outlive the reader.
class SourceTableBytesReader : public SourceTableReader
{
public:
    explicit SourceTableBytesReader(QByteArrayView bytes) : m_bytes(bytes) {}
    // The reader keeps a view: bytes that go with the end of the statement would be read after.
    explicit SourceTableBytesReader(QByteArray&& bytes) = delete;

    [[nodiscard]] qint64 Read(char* buffer, qint64 size) override;
    [[nodiscard]] bool Rewind() override;

private:
    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};
