/*
 * Checks host look-ups at three levels: the blocking look-up of a name, the reading of a numeric
 * address without any look-up, and a look-up whose wait can be cut short through a file
 * descriptor. The first two compare families, texts and ports. The last passes its own look-up
 * function in place of a resolver, so the test decides what is answered and when, while an eventfd
 * plays the stop signal.
 */
#include "platform/HostLookup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

using platform::HostLookupResult;

// "localhost" comes from the hosts file: no name server is asked.
TEST(HostLookupTest, LocalhostGivesItsLoopbackAddresses)
{
    const HostLookupResult result = platform::LookupHost("localhost");
    ASSERT_EQ(result.outcome, HostLookupResult::Outcome::Found) << result.reason.toStdString();
    // Without this an empty list would pass, since the loop below would check nothing.
    ASSERT_FALSE(result.addresses.empty());
    for (const platform::HostAddress& address : result.addresses) {
        const QByteArray text = address.Text();
        EXPECT_TRUE(text.startsWith("127.") || text == "::1") << text.constData();
        EXPECT_EQ(address.Port(), 0);
    }
}

// An address needs no name server: it is its own look-up.
TEST(HostLookupTest, AnAddressLooksUpAsItself)
{
    const HostLookupResult result = platform::LookupHost("::1");
    ASSERT_EQ(result.outcome, HostLookupResult::Outcome::Found);
    ASSERT_EQ(result.addresses.size(), 1u);
    EXPECT_EQ(result.addresses[0].Family(), AF_INET6);
    EXPECT_EQ(result.addresses[0].Text(), "::1");
}

struct NumericCase
{
    const char* text;
    int family; // AF_UNSPEC: no address
    // Not read when family is AF_UNSPEC, so those cases leave it empty.
    const char* canonical;
};

class NumericAddressTest : public ::testing::TestWithParam<NumericCase>
{
};

TEST_P(NumericAddressTest, ReadsAddressesAndNothingElse)
{
    const NumericCase& c = GetParam();
    std::optional<platform::HostAddress> address = platform::NumericAddress(c.text);
    if (c.family == AF_UNSPEC) {
        EXPECT_FALSE(address.has_value());
        return;
    }
    ASSERT_TRUE(address.has_value());
    EXPECT_EQ(address->Family(), c.family);
    EXPECT_EQ(address->Text(), c.canonical);
    address->SetPort(2101);
    EXPECT_EQ(address->Port(), 2101);
    EXPECT_EQ(address->Text(), c.canonical) << "the port is no part of the text";
}

// Texts come back normalised: "2001:DB8:0:0::5" turns lower case and its zero groups fold into one
// "::". An IPv4-mapped address stays AF_INET6, and brackets, as a URL has them, are refused.
INSTANTIATE_TEST_SUITE_P(Texts, NumericAddressTest,
                         ::testing::Values(NumericCase{"192.0.2.1", AF_INET, "192.0.2.1"},
                                           NumericCase{"::1", AF_INET6, "::1"},
                                           NumericCase{"2001:DB8:0:0::5", AF_INET6, "2001:db8::5"},
                                           NumericCase{"::ffff:192.0.2.1", AF_INET6, "::ffff:192.0.2.1"},
                                           NumericCase{"caster.example", AF_UNSPEC, ""},
                                           NumericCase{"[::1]", AF_UNSPEC, ""},
                                           NumericCase{"", AF_UNSPEC, ""}));

// A look-up that answers only when the test lets it.
struct HeldLookup
{
    std::promise<void> release;
    // Initialised from release, so it must be declared after it.
    std::shared_future<void> released = release.get_future().share();
};

class Interrupt
{
public:
    // The counter starts at zero, so the descriptor is not readable until Raise() adds to it.
    Interrupt() : m_fd(::eventfd(0, EFD_CLOEXEC)) {}
    ~Interrupt() { ::close(m_fd); }
    Interrupt(const Interrupt&) = delete;
    Interrupt& operator=(const Interrupt&) = delete;

    int Fd() const { return m_fd; }
    void Raise() const
    {
        // An eventfd takes its increment as an 8-byte integer; a shorter write fails.
        const uint64_t one = 1;
        ASSERT_EQ(::write(m_fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    }

private:
    const int m_fd;
};

TEST(LookupUnlessInterruptedTest, GivesTheLookupsAnswer)
{
    const Interrupt interrupt;
    const std::optional<HostLookupResult> result = platform::LookupUnlessInterrupted(
        [](const QByteArray& name) {
            HostLookupResult answer;
            // A failed look-up is still an answer: the result holds a value, and the name sent
            // back as the reason shows that both came through unchanged.
            answer.outcome = HostLookupResult::Outcome::NameNotFound;
            answer.reason = QString::fromUtf8(name);
            return answer;
        },
        "caster.example", interrupt.Fd());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->outcome, HostLookupResult::Outcome::NameNotFound);
    EXPECT_EQ(result->reason, "caster.example");
}

// A resolver that does not answer must not hold up a stop: the wait ends, the look-up goes on alone.
TEST(LookupUnlessInterruptedTest, InterruptEndsTheWaitForAHangingLookup)
{
    const Interrupt interrupt;
    // Shared, because the look-up may outlive the wait and even this test; its lambda therefore
    // holds its own copies.
    const auto held = std::make_shared<HeldLookup>();
    auto started = std::make_shared<std::promise<void>>();
    std::future<void> lookupStarted = started->get_future();
    auto wait = std::async(std::launch::async, [&] {
        return platform::LookupUnlessInterrupted(
            [held, started](const QByteArray&) {
                started->set_value();
                held->released.wait();
                return HostLookupResult{};
            },
            "caster.example", interrupt.Fd());
    });
    // Raised any earlier, the interrupt could come before the look-up began, and no hanging
    // look-up would be tested.
    lookupStarted.wait();
    interrupt.Raise();
    ASSERT_EQ(wait.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(wait.get().has_value());
    // Lets the abandoned look-up return, so that its thread does not stay blocked.
    held->release.set_value();
}

} // namespace
