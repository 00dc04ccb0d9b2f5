#include "CaseName.h"
#include "LoopbackPorts.h"
#include "PtyPair.h"
#include "TempProgramDir.h"
#include "TestCaster.h"
#include "WaitFor.h"
#include "control/RunEngine.h"
#include "control/RunFrontEnd.h"
#include "sourcetable/CSourceTable.h"
#include "support/RunEngineInside.h"
#include "support/SettingsChange.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace std::chrono_literals;
using test::CasterReply;

namespace {

// A front end without a window: an empty table, and what the engine told it.
class Recorder : public RunFrontEnd
{
public:
    CSourceTable& Table() override { return table; }
    void CountdownStarted(int32_t seconds, int32_t attempt) override
    {
        countdowns.push_back({seconds, attempt});
    }
    void RunEnded(RunOutcome ended) override { outcome = ended; }
    void StateChanged(RunState state) override { states.push_back(state); }

    CSourceTable table;
    std::vector<std::pair<int32_t, int32_t>> countdowns;
    std::optional<RunOutcome> outcome;
    std::vector<RunState> states;
};

// The engine driven as a front end drives it, with limits short enough that no case waits long.
class EngineFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        m_engine = std::make_unique<RunEngine>(m_frontEnd);
        RunTimeouts& timeouts = m_engine->Timeouts();
        // Short enough that the cases which wait them out take a moment; long enough for a caster
        // on a loaded machine to answer within them.
        timeouts.connect = 1s;
        timeouts.reply = 2s;
        timeouts.receive = 2s;
        timeouts.countdownTick = 5ms;
        timeouts.stopPause = 0ms;
        m_engine->SetCachePath(m_folder.Path(QStringLiteral("sourcetable.dat")));
        m_engine->TakeSettings(CountingRunSettings());
        m_engine->ResetReconnectCounters();
        m_engine->CreateWorkers();
    }

    void TearDown() override
    {
        m_engine.reset();
        m_caster.reset();
    }

    void Start(const QString& hostPort, const QString& mountPoint = QStringLiteral("MP1"))
    {
        ChangeSettings(*m_engine, [&](SettingsValues& s) { s.hostPort = hostPort; });
        m_engine->StartRun({-1, mountPoint, QString()});
    }

    void Serve(std::vector<CasterReply> replies)
    {
        m_caster = std::make_unique<test::TestCaster>(std::move(replies));
        Start(QStringLiteral("127.0.0.1:%1").arg(m_caster->Port()));
    }

    RunEngine& Engine() { return *m_engine; }

    RunFailure LastFailure() const { return m_engine->LastFailure(); }

    // The run has ended by itself, or counts down to its next attempt.
    bool Settled() const { return m_frontEnd.outcome || m_engine->State() == RunState::CountingDown; }

    test::TempProgramDir m_folder;
    Recorder m_frontEnd;
    std::unique_ptr<RunEngine> m_engine;
    std::unique_ptr<test::TestCaster> m_caster;
};

struct FailureCase
{
    const char* name;
    std::function<void(EngineFixture&)> start;
    RunFailure failure;
    // How the run ends under each rule; none: it counts down to another attempt.
    std::optional<RunOutcome> window;
    std::optional<RunOutcome> service;
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class FailureTable : public EngineFixture,
                     public ::testing::WithParamInterface<std::tuple<FailureCase, RetryRule::Mode>>
{
public:
    static std::string Name(const ::testing::TestParamInfo<ParamType>& info)
    {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == RetryRule::Mode::Always ? "_Service" : "_Window");
    }
};

// Each failure a caster, a network or a receiver can cause, with the kind the engine gives it and
// what each front end's rule makes of it: the window keeps the classic rule (a first attempt that
// fails ends the run), the service tries again on whatever can pass and ends on what cannot.
TEST_P(FailureTable, EndsOrTriesAgainByTheFrontEndsRule)
{
    const auto& [c, mode] = GetParam();
    test::Inside(*m_engine).m_retry.SetMode(mode);
    c.start(*this);
    ASSERT_TRUE(test::WaitFor([&] { return Settled(); }, 20s)) << m_engine->Status().toStdString();
    EXPECT_EQ(LastFailure(), c.failure) << m_engine->Status().toStdString();
    const std::optional<RunOutcome>& expected = mode == RetryRule::Mode::Always ? c.service : c.window;
    EXPECT_EQ(m_frontEnd.outcome, expected) << m_engine->Status().toStdString();
    EXPECT_EQ(m_engine->State() == RunState::CountingDown, !expected);
    if (mode == RetryRule::Mode::Always && !expected) {
        EXPECT_EQ(m_frontEnd.countdowns.size(), 1U);
    }
    m_engine->OnStop();
    EXPECT_EQ(m_engine->State(), RunState::Idle);
}

const CasterReply kStreamThatEnds = CasterReply::Stream("ICY 200 OK\r\n", 2000);

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureTable,
    ::testing::Combine(
        ::testing::Values(
            FailureCase{"Refused",
                        [](EngineFixture& f) {
                            static const test::RefusedPort refused;
                            f.Start(QStringLiteral("127.0.0.1:%1").arg(refused.Port()));
                        },
                        RunFailure::ConnectionFailed, RunOutcome::Failed, std::nullopt},
            FailureCase{"TimedOut",
                        [](EngineFixture& f) {
                            static const test::HangingPort hanging;
                            f.Start(QStringLiteral("127.0.0.1:%1").arg(hanging.Port()));
                        },
                        RunFailure::ConnectionFailed, RunOutcome::Failed, std::nullopt},
            FailureCase{"NameNotFound",
                        [](EngineFixture& f) {
                            f.Engine().SetHostLookup([](const QByteArray&) {
                                platform::HostLookupResult result;
                                result.outcome = platform::HostLookupResult::Outcome::NameNotFound;
                                return result;
                            });
                            f.Start(QStringLiteral("caster.invalid:2101"));
                        },
                        RunFailure::NameNotFound, RunOutcome::Failed, std::nullopt},
            FailureCase{"SilentCaster",
                        [](EngineFixture& f) { f.Serve({CasterReply::Silence()}); },
                        RunFailure::NoReply, RunOutcome::Failed, std::nullopt},
            FailureCase{"ClosedBeforeReplying",
                        [](EngineFixture& f) { f.Serve({CasterReply::Text({})}); },
                        RunFailure::ClosedBeforeReply, RunOutcome::Failed, std::nullopt},
            FailureCase{"ServiceUnavailable",
                        [](EngineFixture& f) {
                            f.Serve(
                                {CasterReply::Text("HTTP/1.1 503 Service Unavailable\r\n\r\n")});
                        },
                        RunFailure::CasterError, RunOutcome::Failed, std::nullopt},
            FailureCase{"NotFound",
                        [](EngineFixture& f) {
                            f.Serve(
                                {CasterReply::Text("HTTP/1.1 404 Mount point TOKYO not found OK\r\n\r\n")});
                        },
                        RunFailure::UnexpectedReply, RunOutcome::Failed, std::nullopt},
            FailureCase{"LoginRefused",
                        [](EngineFixture& f) {
                            f.Serve({CasterReply::Text("HTTP/1.0 401 Unauthorized\r\n\r\n")});
                        },
                        RunFailure::LoginRefused, RunOutcome::NeedsUser, RunOutcome::NeedsUser},
            FailureCase{"Forbidden",
                        [](EngineFixture& f) {
                            f.Serve({CasterReply::Text("HTTP/1.1 403 Forbidden\r\n\r\n")});
                        },
                        RunFailure::LoginRefused, RunOutcome::NeedsUser, RunOutcome::NeedsUser},
            // The window's cycle begins with a lost stream as the service's retries do.
            FailureCase{"StreamLost",
                        [](EngineFixture& f) { f.Serve({kStreamThatEnds}); },
                        RunFailure::StreamLost, std::nullopt, std::nullopt}),
        ::testing::Values(RetryRule::Mode::Attempts, RetryRule::Mode::Always)),
    FailureTable::Name);

// A stream that the caster no longer lists: it answers with its table, which is stored; the
// service tries again later, the window ends the run.
TEST_F(EngineFixture, StreamNotOnTheCasterStoresTheTableAndTheServiceTriesAgain)
{
    const QByteArray table = "STR;OTHER;Other;RTCM 3.2;;2;GPS;NET;DEU;50.0;8.0;0;0;x;none;B;N;9600;\r\n"
                             "ENDSOURCETABLE\r\n";
    for (const RetryRule::Mode mode : {RetryRule::Mode::Always, RetryRule::Mode::Attempts}) {
        SCOPED_TRACE(mode == RetryRule::Mode::Always ? "service" : "window");
        m_frontEnd.outcome.reset();
        test::Inside(*m_engine).m_retry.SetMode(mode);
        Serve({CasterReply::SourceTable(table)});
        ASSERT_TRUE(test::WaitFor([&] { return Settled(); }, 20s)) << m_engine->Status().toStdString();
        EXPECT_EQ(m_engine->Status(), QStringLiteral("MP1 not on caster; table updated."));
        QFile stored(m_engine->CachePath());
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_TRUE(stored.readAll().contains("STR;OTHER;"));
        if (mode == RetryRule::Mode::Always) {
            EXPECT_FALSE(m_frontEnd.outcome);
            EXPECT_EQ(LastFailure(), RunFailure::NotOnCaster);
        } else {
            EXPECT_EQ(m_frontEnd.outcome, RunOutcome::Failed);
        }
        m_engine->OnStop();
        m_caster.reset();
    }
}

// A receiver unplugged in the middle of the stream, and plugged back: the service opens its port
// again once it is there, and the stream goes on to it.
TEST_F(EngineFixture, ReceiverUnpluggedAndPluggedBackGetsTheStreamAgain)
{
    const QString link = m_folder.Path(QStringLiteral("receiver"));
    auto receiver = std::make_unique<test::PtyPair>();
    ASSERT_TRUE(QFile::link(receiver->SlavePath(), link));
    test::Inside(*m_engine).m_retry.SetMode(RetryRule::Mode::Always);
    m_engine->SetRelayPause(0ms);
    ChangeSettings(*m_engine, [&](SettingsValues& s) {
        s.output = 0;
        s.portText = link;
    });
    CasterReply stream = CasterReply::Stream("ICY 200 OK\r\n", 10000000, 20000, 500);
    m_caster = std::make_unique<test::TestCaster>(std::vector{stream});
    Start(QStringLiteral("127.0.0.1:%1").arg(m_caster->Port()));

    QByteArray first;
    ASSERT_TRUE(test::WaitFor([&] { return !(first += receiver->ReceiveAvailable(1ms)).isEmpty(); }, 20s));
    // Unplugged: the port's writes fail, and its device is gone.
    receiver.reset();
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(test::WaitFor([&] { return m_frontEnd.countdowns.size() >= 2; }, 20s))
        << m_engine->Status().toStdString();
    EXPECT_EQ(LastFailure(), RunFailure::PortFailed);
    EXPECT_FALSE(m_frontEnd.outcome);

    receiver = std::make_unique<test::PtyPair>();
    ASSERT_TRUE(QFile::link(receiver->SlavePath(), link));
    QByteArray again;
    ASSERT_TRUE(test::WaitFor([&] { return !(again += receiver->ReceiveAvailable(1ms)).isEmpty(); }, 20s))
        << m_engine->Status().toStdString();
    EXPECT_EQ(m_engine->State(), RunState::Streaming);
    EXPECT_GE(m_caster->ConnectionCount(), 2);
    m_engine->OnStop();
    // What the front end heard: the stream, the countdowns while the port was gone, the stream again.
    const std::vector<RunState>& states = m_frontEnd.states;
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), RunState::Idle);
    const auto streaming = std::find(states.begin(), states.end(), RunState::Streaming);
    const auto countingDown = std::find(streaming, states.end(), RunState::CountingDown);
    EXPECT_NE(std::find(countingDown, states.end(), RunState::Streaming), states.end());
}

} // namespace
