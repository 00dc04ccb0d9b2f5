/*
 * Decides whether a failed run tries again and how long it waits. In Always mode ShouldRetry
 * counts the failures from which PauseSeconds derives the pause, so it comes first;
 * NoteStreamStarted gives the time by which a long stream clears that count.
 */
#include "RetryRule.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

RetryRule::RetryRule(Mode mode) : m_mode(mode)
{
    m_random = [generator = std::minstd_rand(std::random_device()())]() mutable {
        return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
    };
}

void RetryRule::Reset()
{
    m_failures = 0;
    m_streaming = false;
}

void RetryRule::NoteStreamStarted(Clock::time_point now)
{
    m_streaming = true;
    m_streamSince = now;
}

bool RetryRule::ShouldRetry(RunFailure failure, int32_t& attemptsLeft, int32_t attempts,
                            Clock::time_point now)
{
    // Cleared on every failure, so that a later failed connection is not measured against the old
    // stream's start.
    const bool wasStreaming = std::exchange(m_streaming, false);
    if (m_mode == Mode::Attempts) {
        bool retry = false;
        if (failure == RunFailure::StreamLost) {
            retry = true;
        } else if (failure == RunFailure::ConnectionFailed || failure == RunFailure::NameNotFound ||
                   failure == RunFailure::NotOnCaster) {
            retry = InsideCycle(attemptsLeft, attempts);
        }
        if (retry) {
            --attemptsLeft;
        }
        return retry;
    }
    if (ClassOf(failure) != FailureClass::Passing) {
        return false;
    }
    // A stream shorter than this leaves the count standing, so a caster that accepts and soon
    // drops still meets growing pauses.
    if (wasStreaming && now - m_streamSince >= m_limits.settle) {
        m_failures = 0;
    }
    ++m_failures;
    if (attemptsLeft > 0) {
        --attemptsLeft;
    }
    return true;
}

int32_t RetryRule::PauseSeconds(int32_t seconds, int32_t attempts)
{
    seconds = std::max(seconds, 1);
    if (m_mode == Mode::Attempts || m_failures <= std::max(attempts, 0)) {
        return seconds;
    }
    // With 10 seconds, 3 attempts and 5 failures: 2 doublings, 40 seconds, then 36 to 44 with the
    // default jitter.
    const int doublings = std::min(m_failures - std::max(attempts, 0), 20);
    const double longest = static_cast<double>(m_limits.longest.count());
    const double doubled = std::min(static_cast<double>(seconds) * std::ldexp(1.0, doublings), longest);
    const double jittered = doubled * (1.0 + m_limits.jitter * (2.0 * m_random() - 1.0));
    return std::max<int32_t>(1, static_cast<int32_t>(std::lround(std::min(jittered, longest))));
}
