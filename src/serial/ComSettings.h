#pragma once

#include "serial/PortParameters.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The user's serial settings: the five texts that the dialog shows and the settings file keeps,
// and the five numbers derived from them for the port.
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

    void ParseTexts();
    // The five numbers, as the port takes them.
    PortParameters Numbers() const { return {portNumber, baudRate, dataBits, parity, stopBits}; }
};

// The text that names a parity or stop-bits code, as ParseTexts reads it; empty for no such code.
QString ParityText(int32_t code);
QString StopBitsText(int32_t code);

// What the COM-Port Settings dialog offers for each of the five texts, in list order: every port
// that start-up probes, and speeds that the port can be set to on Linux.
struct ComSettingsItems
{
    QStringList ports;
    QStringList baudRates;
    QStringList dataBits;
    QStringList parities;
    QStringList stopBits;
};
const ComSettingsItems& OfferedComSettings();
