#include "SerialSettings.h"

ComSettings SerialSettingsOf(const SettingsValues& values)
{
    ComSettings serial{values.portText, values.baudText, values.dataBitsText, values.parityText,
                       values.stopBitsText};
    serial.ParseTexts();
    return serial;
}

void TakeSerialSettings(const ComSettings& serial, SettingsValues& values)
{
    values.portText = serial.portText;
    values.baudText = serial.baudText;
    values.dataBitsText = serial.dataBitsText;
    values.parityText = serial.parityText;
    values.stopBitsText = serial.stopBitsText;
}
