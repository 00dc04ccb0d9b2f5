#include "platform/HostLookup.h"

#include <gtest/gtest.h>

namespace {

// "localhost" comes from the hosts file: no name server is asked.
TEST(HostLookupTest, LocalhostGivesTheLoopbackAddress)
{
    const std::optional<QByteArray> address = platform::LookupIPv4("localhost");
    ASSERT_TRUE(address.has_value());
    EXPECT_TRUE(address->startsWith("127.")) << address->constData();
}

} // namespace
