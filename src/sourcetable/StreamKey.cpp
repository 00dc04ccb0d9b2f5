/*
 * Qualifies a stream's label with its network, unless a fixed network entry is chosen.
 */
#include "StreamKey.h"

#include "sourcetable/StreamLabels.h"

QString StreamKey(const QString& streamLabel, const QString& network)
{
    if (network == kAllNetworks || network == kAllUnprotected) {
        return streamLabel;
    }
    return streamLabel + QLatin1Char('/') + network;
}
