/*
 * Turns the receiver's byte stream into its latest fix. The framer hands whole lines to Complete,
 * which checks and reads each, opens a new epoch when the time calls for it, and adds GGAs and
 * GSAs to the open one. Publish copies the epoch's choice into the members behind the Latest
 * accessors, early when it is decided and at the latest when StartEpoch closes it. FirstGga runs
 * the same reading over a single buffer with state of its own.
 */
#include "nmea/ReceiverSentences.h"

#include "nmea/GsaSentence.h"
#include "nmea/NmeaSentence.h"

namespace nmea {

namespace {

// What one sentence with a right checksum says to the epochs.
struct SentenceRead
{
    GgaResult gga;                            // a GGA when gga.kind is GgaParse::Fix
    std::optional<UtcTime> time;              // of the GGA, or of another sentence that gives one
    bool sendable = false;                    // IsSendableGga
    std::optional<Constellations> gsaSystems; // of a GSA
    // Views the line being handled, so it must not be kept beyond that.
    QByteArrayView talker;

    bool IsGga() const { return gga.kind == GgaParse::Fix; }
};

SentenceRead ReadSentence(const NmeaSentence& sentence, QByteArrayView line)
{
    SentenceRead read;
    read.talker = sentence.Talker();
    read.gga = ParseGga(sentence);
    if (read.IsGga()) {
        read.time = read.gga.time;
        read.sendable = IsSendableGga(line);
    } else if (sentence.Type() == "GSA") {
        read.gsaSystems = GsaSystems(sentence);
    } else {
        read.time = SentenceTime(sentence);
    }
    return read;
}

ReceiverGga Kept(const SentenceRead& read, QByteArrayView line, std::chrono::steady_clock::time_point at)
{
    // The bytes are copied because the framer overwrites its buffer with the next sentence.
    return ReceiverGga{read.gga.fix, line.toByteArray() + "\r\n", at, read.talker == "GN"};
}

bool SameGga(const std::optional<ReceiverGga>& a, const std::optional<ReceiverGga>& b)
{
    // The arrival time counts too: the same text received again later is a newer fix.
    return a.has_value() == b.has_value() && (!a || (a->sentence == b->sentence && a->at == b->at));
}

} // namespace

bool ReceiverSentences::Feed(QByteArrayView bytes, Clock::time_point at)
{
    bool changed = false;
    // Complete stands left of the || so that it runs for every line; the other way round, lines
    // after the first change would be skipped.
    m_framer.Feed(bytes, [&](QByteArrayView line) { changed = Complete(line, at) || changed; });
    return changed;
}

bool ReceiverSentences::Complete(QByteArrayView line, Clock::time_point at)
{
    ++m_sentences;
    const std::optional<NmeaSentence> sentence = NmeaSentence::Read(line);
    if (!sentence) {
        ++m_badChecksums;
        return false;
    }
    const SentenceRead read = ReadSentence(*sentence, line);
    bool changed = false;
    // A GGA opens an epoch even without a time; other sentences need one to do so.
    if (read.IsGga() || read.time) {
        if (!m_epoch || m_epoch->EndsBy(read.time, read.IsGga())) {
            changed = StartEpoch(read.time);
        }
    }
    if (m_epoch && read.gsaSystems) {
        m_epoch->AddGsa(*read.gsaSystems);
    }
    if (read.IsGga()) {
        // An epoch is open here, since a GGA that found none has just started one.
        m_epoch->AddGga(Kept(read, line, at), read.talker, read.sendable);
        changed = Publish(false) || changed;
    }
    return changed;
}

bool ReceiverSentences::StartEpoch(std::optional<UtcTime> time)
{
    bool changed = false;
    if (m_epoch) {
        // The old epoch must be published and its systems copied out before emplace below destroys
        // it.
        changed = Publish(true);
        if (m_shownFromOpenEpoch) {
            m_constellations = m_epoch->Systems();
        }
        // An epoch that only an RMC opened, say, has no talkers and must not wipe out those
        // expected next.
        if (!m_epoch->Talkers().IsEmpty()) {
            m_lastTalkers = m_epoch->Talkers();
        }
    }
    m_shownFromOpenEpoch = false;
    // Taken after the final Publish, so it holds the closed epoch's outcome, which the new one
    // falls back on while it has nothing to send.
    m_sendableBefore = m_sendable;
    m_epoch.emplace(time, m_lastTalkers);
    return changed;
}

bool ReceiverSentences::Publish(bool final)
{
    if (!final && !m_epoch->IsDecided()) {
        return false;
    }
    bool changed = false;
    if (const std::optional<ReceiverGga>& best = m_epoch->Best()) {
        // Set even when the fix is unchanged, as StartEpoch relies on it to take over the systems
        // of an epoch decided only at its end.
        m_shownFromOpenEpoch = true;
        if (!(m_gga == best->sentence && m_at == best->at)) {
            m_fix = best->fix;
            m_gga = best->sentence;
            m_at = best->at;
            changed = true;
        }
    }
    // A combined GGA without a fix that comes after a system's withdraws that one.
    const std::optional<ReceiverGga>& sendable =
        m_epoch->BestSendable() ? m_epoch->BestSendable() : m_sendableBefore;
    if (!SameGga(sendable, m_sendable)) {
        m_sendable = sendable;
        changed = true;
    }
    return changed;
}

Constellations ReceiverSentences::LatestConstellations() const
{
    // Asked of the open epoch at each call, so a GSA that follows its GGA still counts.
    return m_shownFromOpenEpoch ? m_epoch->Systems() : m_constellations;
}

void ReceiverSentences::Reset()
{
    *this = ReceiverSentences();
}

QByteArray FirstGga(QByteArrayView bytes)
{
    SentenceFramer framer;
    std::optional<ReceiverEpoch> epoch;
    QByteArray first;
    const auto take = [&](QByteArrayView line) {
        // The framer goes on calling for the rest of the bytes, so later lines are ignored here.
        if (!first.isEmpty()) {
            return;
        }
        const std::optional<NmeaSentence> sentence = NmeaSentence::Read(line);
        if (!sentence) {
            return;
        }
        const SentenceRead read = ReadSentence(*sentence, line);
        if (epoch && epoch->EndsBy(read.time, read.IsGga())) {
            if (epoch->BestSendable()) {
                first = epoch->BestSendable()->sentence;
                return;
            }
            // An epoch with nothing to send is dropped, and the sentence that ended it may open
            // the next one below.
            epoch.reset();
        }
        if (read.IsGga()) {
            if (!epoch) {
                epoch.emplace(read.time, TalkerSet());
            }
            epoch->AddGga(Kept(read, line, {}), read.talker, read.sendable);
        }
    };
    framer.Feed(bytes, take);
    framer.Finish(take);
    // The last epoch has no successor to end it, so its choice is taken here.
    if (first.isEmpty() && epoch && epoch->BestSendable()) {
        first = epoch->BestSendable()->sentence;
    }
    return first;
}

} // namespace nmea
