#pragma once

#include "sourcetable/SourceTableParser.h"

#include <algorithm>
#include <array>

namespace test {

// The parser's two buffers, each between guard bytes that it must leave as they were. The buffers
// start filled with `filler`, so that two parses in buffers of different fillers tell whether the
// parser reads a byte that it did not put there.
class GuardedBuffers
{
public:
    static constexpr std::size_t kGuard = 64;
    static constexpr char kGuardByte = '\x5A';

    explicit GuardedBuffers(char filler = kGuardByte)
    {
        m_read.fill(filler);
        m_join.fill(filler);
        std::fill_n(m_read.begin(), kGuard, kGuardByte);
        std::fill_n(m_read.rbegin(), kGuard, kGuardByte);
        std::fill_n(m_join.begin(), kGuard, kGuardByte);
        std::fill_n(m_join.rbegin(), kGuard, kGuardByte);
    }

    SourceTableBuffers Buffers()
    {
        return {std::span<char, kReadBufferSize>(m_read.data() + kGuard, kReadBufferSize),
                std::span<char, kJoinBufferSize>(m_join.data() + kGuard, kJoinBufferSize)};
    }

    bool GuardsAreIntact() const { return Intact(m_read) && Intact(m_join); }

private:
    template <std::size_t N> static bool Intact(const std::array<char, N>& buffer)
    {
        auto isGuard = [](char byte) { return byte == kGuardByte; };
        return std::all_of(buffer.begin(), buffer.begin() + kGuard, isGuard) &&
               std::all_of(buffer.end() - kGuard, buffer.end(), isGuard);
    }

    std::array<char, kGuard + kReadBufferSize + kGuard> m_read;
    std::array<char, kGuard + kJoinBufferSize + kGuard> m_join;
};

} // namespace test
