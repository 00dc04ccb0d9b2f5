/*
 * Runs one input through three separate readers, cut differently, and compares what each ends up
 * with. Each way of feeding has its own Reading, which gathers state over successive Feed calls,
 * so readings are compared only after their last piece. The whole reading is the reference: its
 * kept GGA is parsed again to check it, and the other two are then held to it. Each check returns
 * an empty text when it passes, and the first text that is not empty becomes the result.
 */
#include "NmeaFuzz.h"

#include "nmea/GgaSentence.h"
#include "nmea/ReceiverSentences.h"

#include <QList>

#include <algorithm>
#include <array>

namespace {

using nmea::ReceiverSentences;

struct Reading
{
    ReceiverSentences sentences;
    bool newGga = false; // some Feed said it completed a valid GGA
};

void Feed(Reading& reading, QByteArrayView bytes, int read)
{
    // The read's number serves as its time in milliseconds, so no real clock affects a replay. The
    // pieces get 0 to 3 and the whole gets 0, which is why Differs leaves LatestAt out.
    const ReceiverSentences::Clock::time_point at{std::chrono::milliseconds(read)};
    // The reader's Feed stands left of ||, so it still runs once newGga is true; the other way
    // round, later bytes would be skipped.
    reading.newGga = reading.sentences.Feed(bytes, at) || reading.newGga;
}

// Three cuts that depend on the bytes, so that the fuzzer steers them too.
std::array<qsizetype, 3> Cuts(QByteArrayView bytes)
{
    std::array<qsizetype, 3> cuts{};
    // Empty input leaves all cuts at 0 and avoids a remainder by zero.
    for (qsizetype i = 0; i < qsizetype(cuts.size()) && !bytes.isEmpty(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[(i * 37) % bytes.size()]);
        // The remainder runs from 0 to the size inclusive, so cuts may repeat or fall at either
        // end and give empty pieces. The single byte "$" (36) gives 0, 1, 0, sorted to 0, 0, 1.
        cuts[i] = (byte * 257 + i * 7919) % (bytes.size() + 1);
    }
    std::sort(cuts.begin(), cuts.end());
    return cuts;
}

QString Differs(const Reading& a, const Reading& b)
{
    const ReceiverSentences& x = a.sentences;
    const ReceiverSentences& y = b.sentences;
    if (x.Sentences() != y.Sentences() || x.BadChecksums() != y.BadChecksums()) {
        return QStringLiteral("counted %1 sentences, %2 with a bad checksum, and %3, %4")
            .arg(x.Sentences())
            .arg(x.BadChecksums())
            .arg(y.Sentences())
            .arg(y.BadChecksums());
    }
    const auto sent = [](const ReceiverSentences& sentences) {
        return sentences.LatestSendableGga() ? sentences.LatestSendableGga()->sentence : QByteArray();
    };
    if (x.LatestGga() != y.LatestGga() || x.LatestFix() != y.LatestFix() || a.newGga != b.newGga ||
        sent(x) != sent(y) || x.LatestConstellations() != y.LatestConstellations()) {
        return QStringLiteral("kept \"%1\" and \"%2\"")
            .arg(QString::fromLatin1(x.LatestGga().toPercentEncoding()),
                 QString::fromLatin1(y.LatestGga().toPercentEncoding()));
    }
    return {};
}

// Whatever is kept for a caster, or taken from a read for the first upload, may be sent.
QString IsSendable(QByteArrayView gga)
{
    if (gga.isEmpty()) {
        return {};
    }
    // The line end is tested first, so chopped(2) has two bytes to take off.
    if (!gga.endsWith("\r\n") || !nmea::IsSendableGga(gga.chopped(2))) {
        return QStringLiteral("would send \"%1\"")
            .arg(QString::fromLatin1(gga.toByteArray().toPercentEncoding()));
    }
    return {};
}

QString KeepsASendableGga(const std::optional<nmea::ReceiverGga>& sendable)
{
    if (!sendable) {
        return {};
    }
    const QString problem = IsSendable(sendable->sentence);
    if (!problem.isEmpty()) {
        return problem;
    }
    if (nmea::ParseGga(QByteArrayView(sendable->sentence).chopped(2)).fix != sendable->fix) {
        return QStringLiteral("keeps for sending a fix that its sentence does not say");
    }
    return {};
}

QString KeepsAValidGga(const Reading& reading)
{
    const ReceiverSentences& sentences = reading.sentences;
    const QByteArray& gga = sentences.LatestGga();
    // Without a fix nothing else may be kept, and no Feed may have reported a GGA.
    if (!sentences.LatestFix()) {
        const bool empty =
            gga.isEmpty() && !sentences.LatestAt() && !sentences.LatestSendableGga() && !reading.newGga;
        return empty ? QString() : QStringLiteral("keeps a sentence or a time without a fix");
    }
    const QString shown = QString::fromLatin1(gga.toPercentEncoding());
    if (!gga.endsWith("\r\n") || !sentences.LatestAt() || !reading.newGga ||
        gga.size() > ReceiverSentences::kLongestSentence + 2) {
        return QStringLiteral("keeps \"%1\" otherwise than a sentence of its own").arg(shown);
    }
    const QByteArrayView sentence = QByteArrayView(gga).chopped(2);
    // The last '$' must also be the first byte: "$GP$GPGGA" gives 3 and no '$' gives -1, and both
    // fail.
    if (sentence.contains('\r') || sentence.contains('\n') || sentence.lastIndexOf('$') != 0) {
        return QStringLiteral("keeps \"%1\" otherwise than a sentence of its own").arg(shown);
    }
    const nmea::GgaResult result = nmea::ParseGga(sentence);
    if (result.kind != nmea::GgaParse::Fix || result.fix != *sentences.LatestFix()) {
        return QStringLiteral("keeps \"%1\", which is no valid GGA or says another fix").arg(shown);
    }
    return KeepsASendableGga(sentences.LatestSendableGga());
}

} // namespace

QString FuzzReceiverSentences(QByteArrayView bytes)
{
    // The bytes as one sentence as well: the parser sees raw input, not only what the reader cut.
    static_cast<void>(nmea::ParseGga(bytes));

    Reading whole;
    Feed(whole, bytes, 0);

    Reading pieces;
    qsizetype start = 0;
    int read = 0;
    for (const qsizetype cut : Cuts(bytes)) {
        // The length is never negative because Cuts sorts its result.
        Feed(pieces, bytes.sliced(start, cut - start), read++);
        start = cut;
    }
    Feed(pieces, bytes.sliced(start), read);

    Reading single;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        Feed(single, bytes.sliced(i, 1), 0);
    }

    // All four checks run before the loop starts, and their order decides which problem is
    // reported.
    for (const QString& problem : {KeepsAValidGga(whole), Differs(whole, pieces), Differs(whole, single),
                                   IsSendable(nmea::FirstGga(bytes))}) {
        if (!problem.isEmpty()) {
            return problem;
        }
    }
    return {};
}
