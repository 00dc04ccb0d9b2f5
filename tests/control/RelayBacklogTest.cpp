#include "control/RelayBacklog.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int32_t kBuffer = 10000;

// One receive: when, what it took, what it left waiting, and whether the relay is behind then.
struct Receive
{
    std::chrono::milliseconds at;
    int32_t received;
    int32_t waiting;
    bool behind;
};

struct BacklogCase
{
    const char* name;
    std::vector<Receive> receives;
};

void PrintTo(const BacklogCase& c, std::ostream* os)
{
    *os << c.name;
}

class RelayBacklogTest : public ::testing::TestWithParam<BacklogCase>
{
};

TEST_P(RelayBacklogTest, IsBehindOnlyWhileABacklogLastsLongerThanABurst)
{
    RelayBacklog backlog(kBuffer);
    const RelayBacklog::Clock::time_point start;
    for (const Receive& r : GetParam().receives) {
        EXPECT_EQ(backlog.Note(r.received, r.waiting, start + r.at), r.behind)
            << "at " << r.at.count() << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, RelayBacklogTest,
                         ::testing::Values(
                             // At no pause, full receives follow each other with nothing much waiting.
                             BacklogCase{"FullReceivesThatKeepUp",
                                         {{0ms, kBuffer, 300, false},
                                          {1ms, kBuffer, 9999, false},
                                          {2ms, kBuffer, 0, false},
                                          {1500ms, kBuffer, 400, false}}},
                             // A caster's burst of 100 kB drains within milliseconds.
                             BacklogCase{"BurstThatDrains",
                                         {{0ms, kBuffer, 90000, false},
                                          {3ms, kBuffer, 80000, false},
                                          {30ms, kBuffer, 0, false},
                                          {2000ms, 4000, 0, false}}},
                             // A pause too long for the stream: a buffer's worth waits at every receive.
                             BacklogCase{"BacklogThatLasts",
                                         {{0ms, kBuffer, 20000, false},
                                          {250ms, kBuffer, 40000, false},
                                          {999ms, kBuffer, 90000, false},
                                          {1000ms, kBuffer, 95000, true},
                                          {1250ms, kBuffer, 99000, true}}},
                             // Once caught up, a new backlog counts from its own start.
                             BacklogCase{"CaughtUpStartsAgain",
                                         {{0ms, kBuffer, 20000, false},
                                          {1200ms, kBuffer, 20000, true},
                                          {1300ms, 500, 0, false},
                                          {1400ms, kBuffer, 20000, false},
                                          {2300ms, kBuffer, 20000, false},
                                          {2400ms, kBuffer, 20000, true}}},
                             // A short receive is the stream's pace, whatever waits behind it.
                             BacklogCase{"ShortReceives",
                                         {{0ms, 9999, 50000, false}, {2000ms, 9999, 50000, false}}}),
                         test::CaseName());

} // namespace
