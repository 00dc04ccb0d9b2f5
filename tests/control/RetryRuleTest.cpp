#include "control/RetryRule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Clock = RetryRule::Clock;
const Clock::time_point kStart{};

// The window's rule: a lost stream begins a cycle of the attempts setting; a failed connection
// goes on with it only inside the cycle and while attempts are left; nothing else is tried again.
struct WindowCase
{
    const char* name;
    RunFailure failure;
    int32_t attemptsLeft;
    bool retried;
    int32_t leftAfter;
};

void PrintTo(const WindowCase& c, std::ostream* out)
{
    *out << c.name;
}

class WindowRule : public ::testing::TestWithParam<WindowCase>
{
};

TEST_P(WindowRule, TriesAgainOnlyInsideTheCycle)
{
    const WindowCase& c = GetParam();
    RetryRule rule(RetryRule::Mode::Attempts);
    int32_t left = c.attemptsLeft;
    EXPECT_EQ(rule.ShouldRetry(c.failure, left, 3, kStart), c.retried);
    EXPECT_EQ(left, c.leftAfter);
    EXPECT_EQ(rule.PauseSeconds(7, 3), 7);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowRule,
    ::testing::Values(WindowCase{"StreamLostBeginsTheCycle", RunFailure::StreamLost, 3, true, 2},
                      WindowCase{"FirstConnectionEndsTheRun", RunFailure::ConnectionFailed, 3, false, 3},
                      WindowCase{"ConnectionInsideTheCycle", RunFailure::ConnectionFailed, 2, true, 1},
                      WindowCase{"NameNotFoundInsideTheCycle", RunFailure::NameNotFound, 1, true, 0},
                      WindowCase{"NoAttemptLeft", RunFailure::ConnectionFailed, 0, false, 0},
                      WindowCase{"TableInsideTheCycle", RunFailure::NotOnCaster, 2, true, 1},
                      WindowCase{"TableAtTheFirstAttempt", RunFailure::NotOnCaster, 3, false, 3},
                      WindowCase{"CasterErrorEndsTheRun", RunFailure::CasterError, 2, false, 2},
                      WindowCase{"LoginRefusedEndsTheRun", RunFailure::LoginRefused, 2, false, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The service's pause: the setting for the first attempts, then doubled up to the longest, each
// doubled pause within the jitter.
TEST(ServiceRule, PauseDoublesAfterTheAttemptsUpToTheLongest)
{
    RetryRule rule(RetryRule::Mode::Always);
    rule.SetRandom([] { return 0.5; }); // no jitter
    int32_t left = 3;
    std::vector<int32_t> pauses;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(rule.ShouldRetry(RunFailure::ConnectionFailed, left, 3, kStart));
        pauses.push_back(rule.PauseSeconds(5, 3));
    }
    EXPECT_EQ(pauses, (std::vector<int32_t>{5, 5, 5, 10, 20, 40, 80, 160, 300, 300}));
    EXPECT_EQ(rule.Attempt(), 11);
    EXPECT_EQ(left, 0);
}

TEST(ServiceRule, JitterStaysWithinATenth)
{
    for (const double random : {0.0, 0.999999}) {
        RetryRule rule(RetryRule::Mode::Always);
        rule.SetRandom([random] { return random; });
        int32_t left = 0;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(rule.ShouldRetry(RunFailure::NoReply, left, 0, kStart));
        }
        // Doubled three times from 10 s: 80 s, ±10 %.
        EXPECT_EQ(rule.PauseSeconds(10, 0), random < 0.5 ? 72 : 88);
    }
}

// What can pass is tried again for ever; what needs the user, or a failed table, never.
TEST(ServiceRule, TriesAgainOnWhatCanPassOnly)
{
    for (const RunFailure failure :
         {RunFailure::ConnectionFailed, RunFailure::NameNotFound, RunFailure::NoReply,
          RunFailure::ClosedBeforeReply, RunFailure::CasterError, RunFailure::UnexpectedReply,
          RunFailure::StreamLost, RunFailure::NotOnCaster, RunFailure::PortFailed, RunFailure::NoPosition}) {
        RetryRule rule(RetryRule::Mode::Always);
        int32_t left = 0;
        EXPECT_TRUE(rule.ShouldRetry(failure, left, 3, kStart)) << static_cast<int>(failure);
    }
    for (const RunFailure failure :
         {RunFailure::LoginRefused, RunFailure::CertificateRefused, RunFailure::TlsUnavailable,
          RunFailure::BadRequest, RunFailure::TableFailed}) {
        RetryRule rule(RetryRule::Mode::Always);
        int32_t left = 3;
        EXPECT_FALSE(rule.ShouldRetry(failure, left, 3, kStart)) << static_cast<int>(failure);
        EXPECT_EQ(left, 3);
    }
}

// A stream that ran for the settle time brings the pause back to the setting; one lost sooner
// does not, so a caster that accepts and drops at once is not asked every few seconds.
TEST(ServiceRule, SettledStreamBringsThePauseBack)
{
    RetryRule rule(RetryRule::Mode::Always);
    rule.SetRandom([] { return 0.5; });
    rule.SetLimits({std::chrono::seconds(300), 60s, 0.1});
    int32_t left = 0;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(rule.ShouldRetry(RunFailure::ConnectionFailed, left, 1, kStart));
    }
    EXPECT_EQ(rule.PauseSeconds(5, 1), 40);

    rule.NoteStreamStarted(kStart);
    ASSERT_TRUE(rule.ShouldRetry(RunFailure::StreamLost, left, 1, kStart + 59s));
    EXPECT_EQ(rule.PauseSeconds(5, 1), 80);

    rule.NoteStreamStarted(kStart + 100s);
    ASSERT_TRUE(rule.ShouldRetry(RunFailure::StreamLost, left, 1, kStart + 160s));
    EXPECT_EQ(rule.PauseSeconds(5, 1), 5);
    EXPECT_EQ(rule.Attempt(), 2);
}

} // namespace
