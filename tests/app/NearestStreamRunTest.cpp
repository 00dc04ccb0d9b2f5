#include "ReceiverDrain.h"
#include "RunFixture.h"
#include "control/RunEngine.h"
#include "support/RunEngineInside.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>
#include <QComboBox>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;
using test::CasterReply;

namespace {

// Three streams of RTCM 3 along the meridian of 8° E, a degree of latitude (111 km) apart.
const QByteArray kThreeStreams =
    "STR;NEAR1;Near;RTCM 3.2;1077(1);2;GPS;NETA;DEU;50.00;8.00;0;0;Gen;none;N;N;4800;south\r\n"
    "STR;MID;Mid;RTCM 3.2;1077(1);2;GPS;NETA;DEU;50.50;8.00;0;0;Gen;none;N;N;4800;middle\r\n"
    "STR;FAR;Far;RTCM 3.2;1077(1);2;GPS;NETA;DEU;51.00;8.00;0;0;Gen;none;N;N;4800;north\r\n"
    "ENDSOURCETABLE\r\n";

// The rover drives north from where the window last saw it, next to NEAR1, to FAR.
const QByteArray kAtFar = "$GNGGA,120000.00,5100.0000,N,00800.0000,E,4,14,0.8,100.0,M,0.0,M,1.0,2101*69\r\n";

class NearestStreamRunTest : public test::ReceiverRunFixture
{
protected:
    void BeforeStartUp(CClientDlg&) override
    {
        WriteFile("sourcetable.dat", kThreeStreams);
        WriteFile("Corvane.ini",
                  "[NtripCaster]\nIP Port=127.0.0.1:1\nPassword=\nAttemps=3\nTime=0\n"
                  "[Settings]\nOutput=0\n[COM-Port]\nCOM-Port=COM3\nBaudrate=38400\nDatabits=8 data bits\n"
                  "Parity=no parity\nStop Bits=1 stop bit\n[GNSS]\nMount Point=nearest\nNetwork=All\n"
                  "[Position]\nLast Position=50.0,8.0,100\n");
    }

    // The statuses written since the last call, added to those before.
    QStringList Written()
    {
        for (const RunEngine::StatusEntry& entry : m_dlg->Engine().TakeStatusLog()) {
            m_written << entry.text;
        }
        return m_written;
    }

    bool Asked(int connection, const QByteArray& mountPoint)
    {
        return WaitUntil([&] {
            return m_caster->ConnectionCount() > connection &&
                   m_caster->Connection(connection)
                       .request.startsWith("GET /" + mountPoint + " HTTP/1.0\r\n");
        });
    }

    QStringList m_written;
};

// "nearest" asks for the stream nearest to the last position seen; the receiver that moves far
// enough takes the run to the stream that is now nearest, and the line says why.
TEST_F(NearestStreamRunTest, MovingReceiverTakesTheRunToTheNearerStream)
{
    m_dlg->Engine().Timeouts().nearestSwitch = 0ms;
    // Every status as it was written, not only those that the line showed long enough to be seen.
    test::Inside(m_dlg->Engine()).m_bKeepStatusLog = true;
    CasterReply stream = CasterReply::Stream(test::kStreamReply, 10000000, 4000, 400);
    stream.holdOpen = true;
    StartCaster({stream, stream});
    const test::ReceiverDrain drain(m_receiver);
    Combo(ui::IDC_STREAM)->setEditText(RunEngine::kNearestMountPoint);

    Button(ui::IDC_START)->click();
    ASSERT_TRUE(Asked(0, "NEAR1")) << StatusesSeen().join(" | ").toStdString();
    EXPECT_TRUE(Written().contains("Nearest stream: NEAR1, 0.0 km away."))
        << Written().join(" | ").toStdString();
    EXPECT_EQ(m_caster->ConnectionCount(), 1);

    std::atomic<bool> driving{true};
    std::thread receiver([&] {
        while (driving) {
            m_receiver.Send(kAtFar);
            std::this_thread::sleep_for(100ms);
        }
    });
    const bool switched = Asked(1, "FAR");
    driving = false;
    receiver.join();
    ASSERT_TRUE(switched) << StatusesSeen().join(" | ").toStdString();
    EXPECT_TRUE(
        Written().contains("Switching to the nearer stream FAR, 0.0 km away (NEAR1 is 111.2 km away)."))
        << Written().join(" | ").toStdString();
    // The settings keep asking for the nearest stream.
    EXPECT_EQ(m_dlg->Engine().Settings().mountPoint, RunEngine::kNearestMountPoint);
}

} // namespace
