#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// The outputs beside the receiver's port as Corvane.ini's "[Outputs]" section and the Settings
// dialog hold them: texts that are empty while the output is off, read into where the stream goes
// only when a run starts.

// How a recording is cut into files: one per UTC hour or one per UTC day.
enum class RecordRotation
{
    Hour,
    Day,
};

inline constexpr RecordRotation kRecordRotations[] = {RecordRotation::Hour, RecordRotation::Day};

// "hour" or "day", as the line holds it and the dialog offers it.
QString RecordRotationText(RecordRotation rotation);
std::optional<RecordRotation> RecordRotationOf(QStringView text);

// The recording folder's size limit in MB; 0 is none.
inline constexpr int32_t kLargestRecordLimitMb = 1000000;

// Where the TCP server listens: an IPv4 or IPv6 address without brackets, and its port.
struct ListenAddress
{
    QString address;
    uint16_t port = 0;

    bool operator==(const ListenAddress&) const = default;
};

// A server that the user gave no address to is reached from this computer alone.
inline constexpr char kDefaultListenAddress[] = "127.0.0.1";

// Where the datagrams go: a host name or an address without brackets, and its port.
struct UdpDestination
{
    QString host;
    uint16_t port = 0;

    bool operator==(const UdpDestination&) const = default;
};

// "PORT", "IPV4:PORT" or "[IPV6]:PORT"; nothing for an empty text (no server) and for one that
// TcpServerFault refuses.
std::optional<ListenAddress> ReadTcpServerSetting(const QString& text);
// "HOST:PORT" or "[IPV6]:PORT"; nothing for an empty text (no datagrams) and for one that UdpFault
// refuses.
std::optional<UdpDestination> ReadUdpSetting(const QString& text);

// Why a text is not one of these settings as it stands, or an empty text: an empty text is the
// output off. No text with a control character (a carriage return, a line feed, a zero byte) or
// with white space at its ends passes.
QString TcpServerFault(const QString& text);
QString RecordFolderFault(const QString& text);
QString UdpFault(const QString& text);
