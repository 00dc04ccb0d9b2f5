#pragma once

#include <QString>

// The key that finds a stream pick-list entry's record: its label alone under the networks
// "All" and "All Unprotected" (compared exactly), else the label, '/', and the network.
QString StreamKey(const QString& streamLabel, const QString& network);
