#pragma once

#include "DemoRecording.h"
#include "RtcmFrames.h"
#include "TempProgramDir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

// What the benchmarks that run the program's service share: the stream it is given, the folder it
// runs from, and how to tell why a run failed. Each benchmark defines CORVANE_PROGRAM and
// CORVANE_DEMO_RECORDING.
namespace bench {

inline constexpr char kMountPoint[] = "BENCH";
// For clients that read the table first to learn the stream's format (gpsd does).
inline constexpr char kSourceTable[] =
    "STR;BENCH;Benchmark;RTCM 3.2;1004(1),1005(10),1077(1);2;GPS;BENCH;DEU;50.10;"
    "8.60;0;0;Recorded;none;B;N;9600;\r\nENDSOURCETABLE\r\n";

// The demo's recording as its whole frames.
inline const std::vector<QByteArray>& RecordedFrames()
{
    static const std::vector<QByteArray> frames = SplitFrames(DemoRecording());
    return frames;
}

// The program's own service, built beside the benchmarks (CORVANE_PROGRAM in the environment names
// another build of it).
inline QString ServiceProgram()
{
    const QString chosen = qEnvironmentVariable("CORVANE_PROGRAM");
    return chosen.isEmpty() ? QStringLiteral(CORVANE_PROGRAM) : chosen;
}

// The blocks that the caster sends as one stream, and where each block ends in it.
struct ExpectedStream
{
    QByteArray bytes;
    std::vector<qint64> blockEnds;
};

inline ExpectedStream Joined(const std::vector<QByteArray>& blocks)
{
    ExpectedStream expected;
    for (const QByteArray& block : blocks) {
        expected.bytes += block;
        expected.blockEnds.push_back(expected.bytes.size());
    }
    return expected;
}

// The folder that the service runs from: its settings for the stream from the caster at `port` in
// `protocol` (none: NTRIP 1.0), relayed to COM3, a link to `device`; the cached table with the
// stream. False when a file could not be written.
inline bool WriteServiceFolder(quint16 port, const QString& device, const QString& directory,
                               const char* protocol = nullptr)
{
    QByteArray settings = "[NtripCaster]\nIP Port=127.0.0.1:" + QByteArray::number(port) +
                          "\nPassword=\nAttemps=3\nTime=10\n[Settings]\nOutput=0\n[COM-Port]\n"
                          "COM-Port=COM3\nBaudrate=115200\nDatabits=8 data bits\nParity=no parity\n"
                          "Stop Bits=1 stop bit\n[GNSS]\nMount Point=" +
                          QByteArray(kMountPoint) + "\nNetwork=\n";
    if (protocol != nullptr) {
        settings += QByteArray("[Caster]\nProtocol=") + protocol + "\n";
    }
    // The table as the cache keeps it: what follows the reply's status line.
    const QByteArray table = QByteArray("Content-Type: text/plain\r\n\r\n") + kSourceTable;
    const QDir folder(directory);
    for (const auto& [name, contents] : {std::pair{QStringLiteral("Corvane.ini"), settings},
                                         std::pair{QStringLiteral("sourcetable.dat"), table}}) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(contents) != contents.size()) {
            return false;
        }
    }
    return test::LinkComPort(directory, 3, device);
}

// The last line a program wrote to its log, to say why a run failed.
inline std::string LastLogLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    return lines.isEmpty() ? std::string{} : lines.back().trimmed().toStdString();
}

} // namespace bench
