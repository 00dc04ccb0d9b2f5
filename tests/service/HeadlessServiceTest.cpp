#include "service/HeadlessService.h"

#include "CaseName.h"
#include "QtPrinters.h"
#include "SampleSourceTable.h"
#include "TempProgramDir.h"
#include "TestCaster.h"
#include "WaitFor.h"
#include "control/StatusTexts.h"
#include "platform/PlainFile.h"
#include "settings/SettingsFile.h"

#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>

using namespace std::chrono_literals;
using ::testing::HasSubstr;

namespace {

QByteArray Recording()
{
    QFile file(QStringLiteral(CORVANE_DEMO_RECORDING));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The settings of `mountPoint` of `network` from the caster on `port`, without output.
QByteArray Settings(quint16 port, const QByteArray& mountPoint, const QByteArray& network = "NETA")
{
    return "[NtripCaster]\nIP Port=127.0.0.1:" + QByteArray::number(port) +
           "\nPassword=\nAttemps=3\nTime=1\n[Settings]\nOutput=1\n[COM-Port]\nCOM-Port=COM3\n"
           "Baudrate=38400\nDatabits=8 data bits\nParity=no parity\nStop Bits=1 stop bit\n"
           "[GNSS]\nMount Point=" +
           mountPoint + "\nNetwork=" + network + "\n";
}

// The service in the test's process, printing into a file of its own, in a folder of the test's.
class HeadlessServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(m_out, nullptr);
        ASSERT_TRUE(m_directory.LinkAllComPortsToNothing());
    }
    void TearDown() override
    {
        m_service.reset();
        std::fclose(m_out);
    }

    void MakeService()
    {
        m_service = std::make_unique<HeadlessService>(m_out);
        m_service->Engine().Timeouts().stopPause = 0ms;
    }

    // What the service has printed, line by line, each without its time.
    QStringList Lines() const
    {
        std::fflush(m_out);
        std::rewind(m_out);
        QStringList lines;
        char line[1024];
        while (std::fgets(line, sizeof line, m_out) != nullptr) {
            const QString text = QString::fromUtf8(line).trimmed();
            // "2026-12-25T05:40:01Z " first.
            EXPECT_EQ(text.indexOf(QLatin1Char('Z')), 19) << line;
            lines << text.mid(21);
        }
        std::fseek(m_out, 0, SEEK_END);
        return lines;
    }

    test::TempProgramDir m_directory;
    std::FILE* m_out = std::tmpfile();
    std::unique_ptr<HeadlessService> m_service;
};

// While the stream runs, its health is printed at each period; a stop by signal prints why, ends
// the run and asks for exit code 0, after which nothing more is printed.
TEST_F(HeadlessServiceTest, PrintsTheHealthWhileTheStreamRunsUntilASignalStopsIt)
{
    const QByteArray recording = Recording();
    ASSERT_FALSE(recording.isEmpty());
    test::CasterReply reply = test::CasterReply::Stream("ICY 200 OK\r\n", recording.size(), 0, 3000);
    reply.recording = recording;
    reply.holdOpen = true;
    test::TestCaster caster({reply});
    ASSERT_TRUE(m_directory.WriteFile(QStringLiteral("Corvane.ini"), Settings(caster.Port(), "MPA1")));
    ASSERT_TRUE(m_directory.WriteFile(QStringLiteral("sourcetable.dat"), test::kSampleTable));
    MakeService();
    m_service->m_healthPeriod = 50ms;
    m_service->Start(
        platform::ReadPlainFile(m_directory.Path(QStringLiteral("Corvane.ini")), kSettingsSizeLimit));

    auto healthLines = [&] { return Lines().filter(QStringLiteral("Health: ")); };
    ASSERT_TRUE(
        test::WaitFor([&] { return healthLines().join(u'\n').contains(QStringLiteral("base 2101")); }, 30s))
        << Lines().join(u'\n').toStdString();
    EXPECT_THAT(healthLines().back().toStdString(), HasSubstr("kB/s"));
    EXPECT_EQ(Lines().count(QStringLiteral("Reading data stream...")), 1);

    m_service->StopBySignal(SIGINT);
    EXPECT_EQ(m_service->ExitCode(), 0);
    EXPECT_EQ(Lines().back(), QStringLiteral("Stopped (SIGINT)."));
    const qsizetype printed = Lines().size();
    test::HandleEventsFor(200ms);
    EXPECT_EQ(Lines().size(), printed);
}

// A caster that is none is not tried again and again: the service says how to give one and ends
// with the code of bad settings, which the unit does not start again.
TEST_F(HeadlessServiceTest, RefusesToRunWithoutACaster)
{
    for (const QByteArray& caster : {QByteArray(), QByteArray(":2101")}) {
        QByteArray settings = Settings(2101, "MPA1");
        settings.replace("IP Port=127.0.0.1:2101", "IP Port=" + caster);
        ASSERT_TRUE(m_directory.WriteFile(QStringLiteral("Corvane.ini"), settings));
        MakeService();
        m_service->Start(
            platform::ReadPlainFile(m_directory.Path(QStringLiteral("Corvane.ini")), kSettingsSizeLimit));
        ASSERT_TRUE(test::WaitFor([&] { return m_service->ExitCode().has_value(); }, 10s))
            << caster.constData();
        EXPECT_EQ(m_service->ExitCode(), 2);
        EXPECT_EQ(Lines().filter(QStringLiteral("Connect to Server")), QStringList());
        EXPECT_TRUE(Lines().contains(kServiceNoCaster)) << Lines().join(u'\n').toStdString();
        m_service.reset();
    }
}

struct StoredCase
{
    const char* name;
    QByteArray mountPoint;
    QByteArray network;
    bool withTable;
    StreamChoice choice;
};

void PrintTo(const StoredCase& c, std::ostream* out)
{
    *out << c.name;
}

class StoredStreamTest : public HeadlessServiceTest, public ::testing::WithParamInterface<StoredCase>
{
};

// The stream that the service starts is the stored one: as the window's lists show it when the
// table lists it, as typed when not, the download when there is none.
TEST_P(StoredStreamTest, IsTheOneTheSettingsName)
{
    const StoredCase& c = GetParam();
    ASSERT_TRUE(
        m_directory.WriteFile(QStringLiteral("Corvane.ini"), Settings(2101, c.mountPoint, c.network)));
    if (c.withTable) {
        ASSERT_TRUE(m_directory.WriteFile(QStringLiteral("sourcetable.dat"), test::kSampleTable));
    }
    MakeService();
    m_service->Engine().OpenSettings();
    static_cast<void>(m_service->Table().Parse());
    const StreamChoice choice = m_service->Engine().StoredStreamChoice();
    EXPECT_EQ(choice.entry, c.choice.entry);
    EXPECT_EQ(choice.shown, c.choice.shown);
    EXPECT_EQ(choice.network, c.choice.network);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, StoredStreamTest,
    ::testing::Values(StoredCase{"InItsNetwork", "MPA2", "NETA", true, {2, "Beta/RTK/GPS+GLO", "NETA"}},
                      StoredCase{"UnderAll", "MPB1", "All", true, {3, "Gamma/RTK/GPS/NET/B", "All"}},
                      StoredCase{"NotInTheTable", "MPX9", "NETA", true, {-1, "MPX9", "NETA"}},
                      StoredCase{"NoTable", "MPA2", "NETA", false, {-1, "MPA2", "All"}},
                      StoredCase{"UpdateTheTable", "Update source table", "NETA", true, {0, "", ""}},
                      StoredCase{"None", "", "NETA", true, {0, "", ""}}),
    test::CaseName());

} // namespace
