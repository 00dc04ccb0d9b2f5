#include "platform/Pause.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Runs `pause` on a thread of its own, detached, so that a pause that does not end fails the test
// instead of holding it; the future gives its result.
std::future<bool> PauseAside(platform::Pauses& pauses, std::chrono::milliseconds duration)
{
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> result = done->get_future();
    std::thread([&pauses, duration, done] { done->set_value(pauses.Pause(duration)); }).detach();
    return result;
}

// A pause of no time is none, and one computed from a moment already past is none as well: as an
// unsigned count of milliseconds it would sleep for ages.
TEST(PauseTest, NoTimeOrLessReturnsAtOnce)
{
    platform::Pauses pauses;
    for (const std::chrono::milliseconds duration : {0ms, -1ms, -250ms}) {
        std::future<bool> paused = PauseAside(pauses, duration);
        ASSERT_EQ(paused.wait_for(30s), std::future_status::ready) << duration.count() << " ms";
        EXPECT_TRUE(paused.get());
    }
}

// A stop ends a pause under way at once, and every later one until the next run resumes them.
TEST(PauseTest, InterruptEndsThePausesUntilResumed)
{
    platform::Pauses pauses;
    std::future<bool> long_pause = PauseAside(pauses, 1h);
    pauses.Interrupt();
    ASSERT_EQ(long_pause.wait_for(30s), std::future_status::ready);
    EXPECT_FALSE(long_pause.get());
    EXPECT_FALSE(pauses.Pause(1h));

    pauses.Resume();
    EXPECT_TRUE(pauses.Pause(1ms));
}

} // namespace
