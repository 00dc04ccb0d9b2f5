#pragma once

#include <QString>

#include <cstdint>

// Status texts that more than one handler shows, and the program's own texts beyond the classic
// set. Each must fit the status line at the window's template size (the line cuts what does not):
// StatusLineTest measures every text listed here, so a new one goes into its table as well.
// The steps of a run as the status line tells them; %1 is the port's name.
inline const QString kConnecting = QStringLiteral("Connect to Server");
inline const QString kConnected = QStringLiteral("Connected to Server");
inline const QString kWaitingForNmea = QStringLiteral("Waiting for NMEA data on %1...");
inline const QString kReadingNmea = QStringLiteral("Reading NMEA data...");
// The receiver talks, but none of its sentences is a GGA with a fix and a position.
inline const QString kNoSendableGga =
    QStringLiteral("Waiting for a position: the receiver sends no GGA with a fix");
inline const QString kFailedReadData = QStringLiteral("ERROR: Failed read data from %1");
inline const QString kNmeaWriteFailed =
    QStringLiteral("ERROR: Closed Server Socket: Failed NMEA write operation");
inline const QString kPortSetUpFailed = QStringLiteral("ERROR#5: Failed to set up %1");
inline const QString kPortTooSlow = QStringLiteral("COM-Port too slow. Adjust Settings");
inline const QString kFailedSendData = QStringLiteral("ERROR: Failed send data to %1");
inline const QString kReadingStream = QStringLiteral("Reading data stream...");
inline const QString kWritingData = QStringLiteral("Writing data to %1...");
inline const QString kAdjustServerSettings = QStringLiteral("ERROR: Adjust Server Settings.");
// Clients of the TCP server that one chunk found too far behind, and that were disconnected. The
// outputs' other texts (one that cannot be opened, a recording that stops) are their own.
inline QString ClientsDroppedStatus(int64_t count)
{
    return count == 1 ? QStringLiteral("1 client dropped: too slow")
                      : QStringLiteral("%1 clients dropped: too slow").arg(count);
}
// The countdown to the next attempt, one tick a second.
inline QString CountdownTick(int32_t seconds)
{
    return seconds == 1 ? QStringLiteral("Reconnect in 1 second")
                        : QStringLiteral("Reconnect in %1 seconds").arg(seconds);
}

inline const QString kIdleStatus = QStringLiteral("Adjust Settings or press START.");
// What to do first: the window has no caster yet (a first start, or Start with the caster empty).
inline const QString kChooseCaster = QStringLiteral("Choose a caster in Broadcaster, then press START.");
// The same for the service, which has no Broadcaster to choose in.
inline const QString kServiceNoCaster = QStringLiteral(
    "No caster: give one as IP Port= in Corvane.ini or with --caster HOST:PORT; see corvane(1)");
inline const QString kConnectionFailed = QStringLiteral("ERROR: Connection to Server failed.");
inline const QString kLoginRefused = QStringLiteral("Adjust User-ID and Password");
// The resolver gave no address for the caster text's name; tried again as a failed connection is.
inline const QString kCasterNameNotFound = QStringLiteral("ERROR: Caster name not found.");
inline const QString kUnsendableMountPoint = QStringLiteral("ERROR: Bad character in mount point.");
// The Host line of NTRIP 2.0's request would break on the caster text's host.
inline const QString kUnsendableHost = QStringLiteral("ERROR: Bad character in host name.");
inline const QString kMountPointTooLong = QStringLiteral("ERROR: Mount point too long.");
inline const QString kNmeaSentenceTooLong = QStringLiteral("ERROR: NMEA sentence too long.");
inline const QString kCorruptTable = QStringLiteral("ERROR: Corrupt or no source table.");
inline const QString kSettingsNotKept = QStringLiteral("ERROR: Settings cannot be saved here.");
// What kSettingsNotKept leaves out, for the status line's tooltip.
inline QString SettingsNotKeptDetail(const QString& settingsPath)
{
    return QStringLiteral("%1 cannot be written. Run Corvane from a folder of your own.").arg(settingsPath);
}
// A download that did not end in a stored table keeps the one before.
inline const QString kTableTooLarge = QStringLiteral("ERROR: Table too large; old one is kept.");
inline const QString kTableTooSlow = QStringLiteral("ERROR: Table too slow; old one is kept.");
inline const QString kTableNotStored = QStringLiteral("ERROR: Table not stored; old one is kept.");

// Corvane.ini is a FIFO, a directory, a device or a link to nothing: it is neither read nor written.
inline const QString kSettingsNotPlainFile = QStringLiteral("ERROR: Corvane.ini is not a plain file.");

// Start's refusals of the stream that the pick lists show.
inline const QString kStreamNotInTable = QStringLiteral("ERROR: Stream not in the source table.");
inline const QString kPositionNeedsPort = QStringLiteral("ERROR: Position needs COM-Port output.");
// The mount point "nearest": the stream that Start chose, and one nearer that takes its place.
inline const QString kNearestStreamChosen = QStringLiteral("Nearest stream: %1, %2 km away.");
inline const QString kNearerStream =
    QStringLiteral("Switching to the nearer stream %1, %2 km away (%3 is %4 km away).");
inline const QString kNearestNeedsPosition = QStringLiteral(
    "ERROR: The nearest stream needs a position: the receiver's, a fixed one or the last one seen.");
inline const QString kNoNearestStream =
    QStringLiteral("ERROR: No RTCM 3 stream with a position that this login can use.");

// The source-table download's texts, on InThread and in the window.
inline const QString kNoSourceTable = QStringLiteral("NO SOURCETABLE AVAILABLE");
inline const QString kTableUpdated = QStringLiteral("Updated source table.");
// A reply that ended without reading as a table: cut short, or with lines no table has.
inline const QString kBrokenTable = QStringLiteral("ERROR: Table broken; old one is kept.");
// A stream was asked for and the caster answered with its table; %1 is the mount point.
inline const QString kStreamNotOnCaster = QStringLiteral("%1 not on caster; table updated.");

// The service's own lines: how it starts, each countdown, and what the user must change when the
// caster would refuse again (%1 the settings file).
inline const QString kServiceStart =
    QStringLiteral("Corvane %1 (%2), mount point %3, receiver %4, folder %5");
inline const QString kServiceReconnect = QStringLiteral("Reconnect in %1 s (attempt %2).");
inline const QString kServiceLoginRefused =
    QStringLiteral("Login refused by the caster: change Password= in %1, then restart the service.");
inline const QString kServiceCertificateRefused =
    QStringLiteral("The caster's certificate was refused: check IP Port= in %1, or set SSL_CERT_FILE for an "
                   "authority of your own, then restart the service.");
inline const QString kServiceTlsUnavailable =
    QStringLiteral("TLS cannot be loaded: reinstall Corvane with corvane-tls.so and OpenSSL (libssl3), then "
                   "restart the service.");
// %1 the status that refused, %2 the settings file.
inline const QString kServiceRequestRefused =
    QStringLiteral("%1: change IP Port= or Mount Point= in %2, then restart the service.");

// A chunked reply whose framing went wrong: nothing behind the fault is relayed or stored.
inline const QString kBrokenChunkedStream = QStringLiteral("ERROR: Broken chunked stream.");
// A TLS caster refused: its certificate does not verify, or no TLS handshake came about. The run
// ends, with the library's reason in the tooltip.
inline const QString kTlsCertificateExpired = QStringLiteral("ERROR: Caster's certificate expired.");
inline const QString kTlsWrongHost = QStringLiteral("ERROR: Certificate is for another host.");
inline const QString kTlsUnknownIssuer = QStringLiteral("ERROR: Certificate issuer unknown.");
inline const QString kTlsUntrusted = QStringLiteral("ERROR: Caster's certificate refused.");
inline const QString kTlsHandshakeFailed = QStringLiteral("ERROR: TLS handshake failed.");
inline const QString kTlsUnavailable = QStringLiteral("ERROR: TLS cannot be loaded.");

// The caster's reply, when it is no table, no login refused and no stream.
inline const QString kNoReply = QStringLiteral("ERROR: Caster sent no reply.");
inline const QString kCasterClosed = QStringLiteral("ERROR: Caster closed the connection.");
// Followed by the reply's first line, as CasterText shows it; the rest of its header goes to the
// tooltip.
inline const QString kCasterAnswered = QStringLiteral("ERROR: Caster answered: ");
// A stream's or a table's header that is not taken: nothing of the reply reaches the receiver.
// The tooltip holds the reply's first line and one of the reasons below.
inline const QString kBrokenReply = QStringLiteral("ERROR: Caster's reply header is broken.");
inline QString BrokenReplyDetail(const QString& firstLine, const QString& reason)
{
    return QStringLiteral("%1\n%2").arg(firstLine, reason);
}
inline QString HeaderTooLongReason(int bufferSize)
{
    return QStringLiteral("The header did not end within %1 bytes.").arg(bufferSize);
}
inline const QString kHeaderTooSlowReason =
    QStringLiteral("The header was still coming when the reply wait ended.");
inline const QString kHeaderCutReason = QStringLiteral("The caster closed the connection within the header.");
inline const QString kHeaderFoldedReason =
    QStringLiteral("A header line begins with a blank (a folded line), which HTTP/1.1 forbids.");
