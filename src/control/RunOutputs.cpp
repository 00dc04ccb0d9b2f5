/*
 * Opens, feeds and closes the extra outputs of one run, which take the same chunks as the
 * receiver's port. Prepare stores a request under its run number, Open takes that request and
 * builds the outputs in a local Opened, and a swap under m_lock puts them in place for Feed and
 * Snapshot. Close swaps them out again and destroys them. Where both locks are held, m_opening is
 * taken before m_lock. The eventfd lets Close end a look-up that Open is waiting on while it holds
 * m_opening.
 */
#include "RunOutputs.h"

#include "control/StatusTexts.h"

#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace {

// An output that did not open: shown so, and said once with its text.
template <class View> void Refused(View& shown, const QString& text, QStringList& failures)
{
    shown.state = outputs::OutputState::Failed;
    shown.failure = text;
    failures << text;
}

} // namespace

// Non-blocking, because Close reads the counter back and a read of a zero counter would otherwise
// wait.
RunOutputs::RunOutputs() : m_interrupt(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

RunOutputs::~RunOutputs()
{
    // Close comes before the descriptor goes, since it still writes to it and waits for an Open
    // that may be using it.
    Close();
    if (m_interrupt >= 0) {
        ::close(m_interrupt);
    }
}

void RunOutputs::Prepare(RunId run, OutputsRequest request)
{
    // Has to precede the assignments below: Close sets the run to 0 and drops the stored request.
    Close();
    std::lock_guard lock(m_lock);
    m_run = run;
    m_request = std::move(request);
}

QStringList RunOutputs::Open(RunId run, const platform::HostLookup& lookup)
{
    std::lock_guard opening(m_opening);
    std::optional<OutputsRequest> request;
    {
        std::lock_guard lock(m_lock);
        // Run 0 is the mark that Close leaves, so it never matches a run that may open.
        if (run == 0 || run != m_run || !m_request) {
            return {};
        }
        // Taking the request out makes a second Open of the same run return at once, and the
        // outputs already open stay as they are.
        request = std::exchange(m_request, std::nullopt);
    }
    // Opened here, outside the lock, so that a slow disk or name server holds up no Snapshot;
    // dropped at the end, closed, when the run has ended meanwhile.
    Opened opened;
    QStringList failures;
    OpenTcpServer(*request, opened, failures);
    OpenRecording(*request, opened, failures);
    OpenUdp(request->udpDestination, lookup, opened, failures);
    std::lock_guard lock(m_lock);
    if (run != m_run) {
        return {};
    }
    // `opened` is declared before this lock, so what the swap leaves in it is destroyed after
    // m_lock is released.
    std::swap(m_opened, opened);
    return failures;
}

void RunOutputs::OpenTcpServer(const OutputsRequest& request, Opened& opened, QStringList& failures) const
{
    outputs::TcpServerView& shown = opened.shown.tcpServer;
    // A refusal text wins over an address. With neither, the view keeps its default state and
    // nothing is reported.
    if (!request.tcpServerRefused.isEmpty()) {
        Refused(shown, request.tcpServerRefused, failures);
        return;
    }
    if (!request.tcpServer) {
        return;
    }
    auto server = std::make_unique<outputs::TcpServer>();
    const outputs::TcpServerOpenResult result = server->Open(*request.tcpServer);
    if (result.outcome != outputs::TcpServerOpenResult::Outcome::Listening) {
        Refused(shown, result.text, failures);
        return;
    }
    shown.state = outputs::OutputState::Running;
    opened.tcpServer = std::move(server);
}

void RunOutputs::OpenRecording(OutputsRequest& request, Opened& opened, QStringList& failures) const
{
    if (!request.recording) {
        return;
    }
    outputs::RecordingView& shown = opened.shown.recording;
    auto recorder =
        request.recordingWrite
            ? std::make_unique<outputs::Recorder>(std::move(*request.recording), request.recordingWrite)
            : std::make_unique<outputs::Recorder>(std::move(*request.recording));
    const outputs::RecordingFault fault = recorder->Open();
    if (fault.problem != outputs::RecordingProblem::None) {
        shown.state = outputs::OutputState::Failed;
        // The recorder is destroyed on return, so its snapshot is copied now; Snapshot() later
        // shows this copy because no recorder is there to ask.
        shown.snapshot = recorder->Snapshot();
        failures << outputs::NotStartedText(fault);
        return;
    }
    shown.state = outputs::OutputState::Running;
    opened.recorder = std::move(recorder);
}

void RunOutputs::OpenUdp(const QString& destination, const platform::HostLookup& lookup, Opened& opened,
                         QStringList& failures) const
{
    if (destination.isEmpty()) {
        return;
    }
    // The look-up ends unheard when Close interrupts it: the run has ended, and nothing is said.
    const int interrupt = m_interrupt;
    const platform::HostLookup interruptible = [&lookup, interrupt](const QByteArray& name) {
        if (std::optional<platform::HostLookupResult> found =
                platform::LookupUnlessInterrupted(lookup, name, interrupt)) {
            return std::move(*found);
        }
        platform::HostLookupResult ended;
        ended.reason = QStringLiteral("the run was stopped");
        return ended;
    };
    outputs::UdpView& shown = opened.shown.udp;
    // Set before the attempt, so that a destination that fails to open is still shown.
    shown.destination = destination;
    auto udp = std::make_unique<outputs::UdpSender>();
    const outputs::UdpOpenResult result = udp->Open(destination, interruptible);
    if (result.outcome != outputs::UdpOpenResult::Outcome::Open) {
        Refused(shown, result.text, failures);
        return;
    }
    shown.state = outputs::OutputState::Running;
    opened.udp = std::move(udp);
}

QStringList RunOutputs::Feed(QByteArrayView chunk)
{
    QStringList said;
    // Held for the whole chunk, so Close cannot swap the outputs away between two of them.
    std::lock_guard lock(m_lock);
    // The port's chunk goes out first; what the outputs met on the way is looked at afterwards.
    if (m_opened.tcpServer) {
        m_opened.tcpServer->Feed(chunk);
    }
    if (m_opened.recorder) {
        m_opened.recorder->Feed(chunk);
    }
    if (m_opened.udp) {
        m_opened.udp->Feed(chunk);
    }
    if (m_opened.tcpServer) {
        if (QString dropped = DroppedSince(*m_opened.tcpServer, m_opened.droppedSaid); !dropped.isEmpty()) {
            said << std::move(dropped);
        }
    }
    if (m_opened.recorder) {
        if (QString stopped = StoppedSince(*m_opened.recorder, m_opened.shown.recording);
            !stopped.isEmpty()) {
            said << std::move(stopped);
        }
    }
    return said;
}

QString RunOutputs::DroppedSince(outputs::TcpServer& server, int64_t& said)
{
    const int64_t dropped = server.Counters().clientsDropped;
    if (dropped <= said) {
        return {};
    }
    // With 5 clients dropped in all and 3 already told, this reports 2 and `said` becomes 5; the
    // next chunk reports nothing unless the count grows.
    const int64_t now = dropped - said;
    said = dropped;
    return ClientsDroppedStatus(now);
}

QString RunOutputs::StoppedSince(const outputs::Recorder& recorder, outputs::RecordingView& shown)
{
    if (shown.state != outputs::OutputState::Running) {
        return {};
    }
    if (recorder.State() != outputs::RecorderState::Stopped) {
        return {};
    }
    // Leaving Running is what makes the stop be told once: the first check above returns early
    // from then on.
    shown.state = outputs::OutputState::Failed;
    return outputs::StoppedText(recorder.Snapshot().fault);
}

outputs::OutputsSnapshot RunOutputs::Snapshot() const
{
    std::lock_guard lock(m_lock);
    // Changes go to this copy alone. The stored state stays Running after a stop, so that the next
    // Feed can still tell of it.
    outputs::OutputsSnapshot snapshot = m_opened.shown;
    if (m_opened.tcpServer) {
        snapshot.tcpServer.counters = m_opened.tcpServer->Counters();
    }
    if (m_opened.recorder) {
        snapshot.recording.snapshot = m_opened.recorder->Snapshot();
        // A stop that no chunk has met yet is shown all the same.
        if (snapshot.recording.snapshot.state == outputs::RecorderState::Stopped) {
            snapshot.recording.state = outputs::OutputState::Failed;
        }
    }
    if (m_opened.udp) {
        snapshot.udp.counters = m_opened.udp->Counters();
    }
    return snapshot;
}

void RunOutputs::Close()
{
    // Written before m_opening is asked for: Open holds that lock during its look-up, and waiting
    // first would mean waiting the look-up out.
    const uint64_t one = 1;
    const ssize_t written = ::write(m_interrupt, &one, sizeof one);
    static_cast<void>(written); // a counter at its top still reads as readable
    std::lock_guard opening(m_opening);
    // Declared after the m_opening guard and so destroyed before it is released: a following Open
    // starts only once the old outputs are gone.
    Opened closing;
    {
        std::lock_guard lock(m_lock);
        m_run = 0;
        m_request.reset();
        std::swap(closing, m_opened);
    }
    // Sets the counter back to zero while m_opening keeps every Open out; left readable, it would
    // interrupt the next run's look-up at once.
    uint64_t count = 0;
    const ssize_t read = ::read(m_interrupt, &count, sizeof count);
    static_cast<void>(read);
    // The outputs end their threads and close their sockets and their file here, outside the lock.
}
