#include "PtyPair.h"
#include "RunFixture.h"
#include "control/Messages.h"
#include "ntrip/TCPSocket.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace std::chrono_literals;
using test::CasterReply;

namespace {

// The relay with no pause between chunks, output to COM3, a pseudo-terminal whose other side is
// the receiver.
class RelayPauseTest : public test::ReceiverRunFixture
{
protected:
    void SetUp() override
    {
        ReceiverRunFixture::SetUp();
        UseComPort3(QStringLiteral("115200"));
        m_dlg->Engine().SetRelayPause(0ms);
    }

    // The worker's chain messages of the run, in the order they were handled.
    std::vector<int> ChainMessages() const
    {
        std::vector<int> chain;
        for (const test::HandledMessage& entry : m_recorder.Entries(test::Handler::OutThread)) {
            if (entry.message == WM_RECEIVE_DATA || entry.message == WM_DISPATCH_DATA ||
                entry.message == WM_WRITE_PORT) {
                chain.push_back(entry.message);
            }
        }
        return chain;
    }
};

// Without the pause the chain still takes one chunk at a time, received, dispatched and written in
// that order, and waits for the next one in the receive: no receive without its write between
// them. It takes the chunks as they come: at 40 kB/s in chunks of 1000 bytes, the window's 250 ms
// pauses would gather the stream into chunks that fill the whole buffer (ten of them here).
TEST_F(RelayPauseTest, RelaysAStreamWholeChunkByChunkAsItComes)
{
    constexpr qint64 kTotal = 100000;
    StartCaster({CasterReply::Stream(test::kStreamReply, kTotal, 40000, 1000), CasterReply::Silence()});

    Button(ui::IDC_START)->click();
    const QByteArray received = ReceiveWhileRunning(kTotal, 60s);
    ASSERT_EQ(received.size(), kTotal);
    EXPECT_TRUE(received == test::StreamBytes(0, kTotal));
    Button(ui::IDC_STOP)->click();

    const std::vector<int> chain = ChainMessages();
    const auto writes = std::count(chain.begin(), chain.end(), WM_WRITE_PORT);
    ASSERT_GE(chain.size(), static_cast<size_t>(3 * writes));
    for (qsizetype i = 0; i < writes; ++i) {
        ASSERT_EQ(chain[3 * i], WM_RECEIVE_DATA) << "chunk " << i;
        ASSERT_EQ(chain[3 * i + 1], WM_DISPATCH_DATA) << "chunk " << i;
        ASSERT_EQ(chain[3 * i + 2], WM_WRITE_PORT) << "chunk " << i;
    }
    // At most the receive that the stop cut short follows the last write.
    EXPECT_LE(chain.size(), static_cast<size_t>(3 * writes + 2));
    EXPECT_GE(writes, 2 * kTotal / TCPSocket::kBufferSize);
}

} // namespace
