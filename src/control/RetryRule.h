#pragma once

#include "control/RunFailure.h"

#include <chrono>
#include <cstdint>
#include <functional>

// Whether a failed run tries again, and how long it waits first.
//
// The window keeps the classic rule: a lost stream starts a cycle of the attempts setting, a
// connection that fails inside the cycle, or a caster that answers with its table there, uses one
// more attempt, and anything else ends the run.
// The service cannot ask anyone: it tries again on every failure that can pass, for as long as it
// runs, first at the countdown setting and, once the attempts are used up, at a pause that doubles
// up to `longest` with a little jitter, so that many rovers that lost the same caster do not all
// come back in the same second. A stream that ran for `settle` brings the pause back to the
// setting. What needs the user (a refused login, a refused certificate) is never tried again.
//
// Called under the run lock by the worker that met the failure, and by the engine's thread.
class RetryRule
{
public:
    enum class Mode
    {
        Attempts, // the window's
        Always,   // the service's
    };

    struct Limits
    {
        std::chrono::seconds longest{std::chrono::minutes(5)};
        std::chrono::milliseconds settle{std::chrono::minutes(1)};
        // The pause is the doubled one times 1 ± this.
        double jitter = 0.1;
    };

    using Clock = std::chrono::steady_clock;
    // A number in [0, 1); tests give a fixed one.
    using Random = std::function<double()>;

    explicit RetryRule(Mode mode = Mode::Attempts);

    Mode GetMode() const { return m_mode; }
    void SetMode(Mode mode) { m_mode = mode; }
    void SetLimits(const Limits& limits) { m_limits = limits; }
    void SetRandom(Random random) { m_random = std::move(random); }

    // A new run starts with the setting's pause.
    void Reset();
    // The caster accepted the stream at `now`.
    void NoteStreamStarted(Clock::time_point now);

    // The window's cycle is under way: a lost stream began it (the attempts left differ from the
    // setting) and attempts are left.
    static bool InsideCycle(int32_t attemptsLeft, int32_t attempts)
    {
        return attemptsLeft != attempts && attemptsLeft >= 1;
    }

    // Whether the run tries again after `failure`, with `attemptsLeft` of the `attempts` setting;
    // lowers the attempts left when it does.
    bool ShouldRetry(RunFailure failure, int32_t& attemptsLeft, int32_t attempts, Clock::time_point now);

    // The pause before the attempt that ShouldRetry allowed, in whole seconds, for the countdown
    // setting `seconds` and the `attempts` setting.
    int32_t PauseSeconds(int32_t seconds, int32_t attempts);
    // The attempts made since the last stream that settled, counting the one to come.
    int32_t Attempt() const { return m_failures + 1; }

private:
    Mode m_mode;
    Limits m_limits;
    Random m_random;
    int32_t m_failures = 0;
    bool m_streaming = false;
    Clock::time_point m_streamSince;
};
