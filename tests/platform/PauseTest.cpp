#include "platform/Pause.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A pause of no time is none, and one computed from a moment already past is none as well: as an
// unsigned count of milliseconds it would sleep for ages.
TEST(PauseTest, NoTimeOrLessReturnsAtOnce)
{
    for (const std::chrono::milliseconds duration : {0ms, -1ms, -250ms}) {
        // Detached, so that a pause that does not end fails the test instead of holding it.
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> paused = done->get_future();
        std::thread([duration, done] {
            platform::Pause(duration);
            done->set_value();
        }).detach();
        EXPECT_EQ(paused.wait_for(30s), std::future_status::ready) << duration.count() << " ms";
    }
}

} // namespace
