#pragma once

#include "serial/PortParameters.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// Whether a port text names its device by its absolute path, such as "/dev/ttyACM0", rather than
// as "COMn".
bool IsPortPath(const QString& portText);

// The user's serial settings: the five texts that the dialog shows and the settings file keeps,
// and the five numbers derived from them for the port, with the device's path for a port text
// that is one.
struct ComSettings
{
    QString portText;
    QString baudText;
    QString dataBitsText;
    QString parityText;
    QString stopBitsText;
    int32_t portNumber = 0;
    int32_t baudRate = 0;
    int32_t dataBits = 0;
    int32_t parity = 0;
    int32_t stopBits = 0;
    QString portPath{};

    void ParseTexts();
    // The five numbers and the path, as the port takes them.
    PortParameters Numbers() const { return {portNumber, baudRate, dataBits, parity, stopBits, portPath}; }
};

// The text that names a parity or stop-bits code, as ParseTexts reads it; empty for no such code.
QString ParityText(int32_t code);
QString StopBitsText(int32_t code);

// What the COM-Port Settings dialog offers for each of the five texts, in list order: every port
// that start-up probes, and speeds that the port can be set to on Linux. The dialog offers the
// serial devices that are present after these ports.
struct ComSettingsItems
{
    QStringList ports;
    QStringList baudRates;
    QStringList dataBits;
    QStringList parities;
    QStringList stopBits;
};
const ComSettingsItems& OfferedComSettings();
