#include "ExtractGGA.h"

#include <QLatin1StringView>

#include <algorithm>
#include <mutex>

namespace {

// Receivers that track several systems report their fix with the multi-system talker, older
// ones with the GPS talker; whichever comes first in the text is the receiver's fix.
constexpr QLatin1StringView kTalkers[] = {QLatin1StringView("$GPGGA"), QLatin1StringView("$GNGGA")};

// The two characters of the checksum after the '*'.
constexpr qsizetype kChecksumLength = 2;

qsizetype FirstSentenceStart(const QString& text)
{
    qsizetype first = -1;
    for (const QLatin1StringView talker : kTalkers) {
        const qsizetype at = text.indexOf(talker);
        if (at >= 0 && (first < 0 || at < first)) {
            first = at;
        }
    }
    return first;
}

} // namespace

QString ExtractGGA(const QString& text)
{
    // Only the network worker calls this, but every window makes a worker of its own.
    static std::mutex lock;
    static QString remembered;

    const qsizetype begin = FirstSentenceStart(text);
    std::lock_guard guard(lock);
    if (begin < 0) {
        return remembered;
    }
    remembered.clear();
    const qsizetype star = text.indexOf(QLatin1Char('*'), begin);
    if (star < 0) {
        return remembered;
    }
    remembered = text.mid(begin, star - begin + 1 + kChecksumLength) + QLatin1StringView("\r\n");
    return remembered;
}
