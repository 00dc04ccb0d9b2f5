/*
 * Chooses which recordings must go to bring a folder within its limit; it only names them, and
 * RecordingFolder::Trim does the removing.
 */
#include "RecordingFolderLimit.h"

#include <algorithm>
#include <numeric>

namespace outputs {

QStringList RecordingsOverLimit(std::vector<RecordingEntry> recordings, qint64 limit, const QString& current)
{
    QStringList over;
    if (limit <= 0) {
        return over;
    }
    // The current file counts towards the total although it is never chosen.
    qint64 total = std::accumulate(recordings.begin(), recordings.end(), qint64(0),
                                   [](qint64 sum, const RecordingEntry& entry) { return sum + entry.size; });
    // A day's file and the first hour's file of that day start together; the name orders them.
    std::sort(recordings.begin(), recordings.end(), [](const RecordingEntry& a, const RecordingEntry& b) {
        const auto startA = StartOf(a.period);
        const auto startB = StartOf(b.period);
        return startA != startB ? startA < startB : a.name < b.name;
    });
    for (const RecordingEntry& entry : recordings) {
        // With sizes 40, 30 and 50, oldest first, and a limit of 80, the total of 120 falls to 80
        // once the first is chosen, and the others stay.
        if (total <= limit) {
            break;
        }
        if (entry.name != current) {
            over.append(entry.name);
            total -= entry.size;
        }
    }
    return over;
}

} // namespace outputs
