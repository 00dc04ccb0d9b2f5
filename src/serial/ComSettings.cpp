/*
 * Turns the five setting texts into the numbers that a serial port takes, and parity and stop-bits
 * codes back into text. One table of texts and codes for each of these two settings serves both
 * directions, so reading and showing a code agree. The lists offered to the user are written out
 * separately, and their parity and stop-bits texts must equal the table texts exactly to be
 * recognised.
 */
#include "ComSettings.h"

#include "platform/TextNumbers.h"

#include <QStringView>

#include <array>
#include <utility>

namespace {

using CodeTexts = std::array<std::pair<QStringView, int32_t>, 3>;

// Lookups go by text or by code, not by position, so the offered list may put even parity before
// odd.
constexpr CodeTexts kParityTexts = {{{u"no parity", 0}, {u"odd parity", 1}, {u"even parity", 2}}};
constexpr CodeTexts kStopBitsTexts = {{{u"1 stop bit", 0}, {u"1.5 stop bits", 1}, {u"2 stop bits", 2}}};

// Accepts ASCII digits only, where QChar::isDigit also takes those of other scripts; subtracting
// u'0' therefore gives 0 to 9.
bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The code of the text that matches `text` exactly; `code` unchanged when none does.
void MatchCode(const CodeTexts& texts, const QString& text, int32_t& code)
{
    for (const auto& [candidate, value] : texts) {
        if (text == candidate) {
            code = value;
            return;
        }
    }
}

QString TextOfCode(const CodeTexts& texts, int32_t code)
{
    for (const auto& [text, value] : texts) {
        if (value == code) {
            return text.toString();
        }
    }
    return {};
}

} // namespace

QString ParityText(int32_t code)
{
    return TextOfCode(kParityTexts, code);
}

QString StopBitsText(int32_t code)
{
    return TextOfCode(kStopBitsTexts, code);
}

bool IsPortPath(const QString& portText)
{
    return portText.startsWith(u'/');
}

void ComSettings::ParseTexts()
{
    // "COM10" gives 10: the digits that follow the three letters.
    const bool path = IsPortPath(portText);
    // The size is tested before portText[3] is read; a bare "COM" gives 0, as does a path.
    portNumber = !path && portText.size() >= 4 && IsDigit(portText[3])
                     ? platform::LeadingInteger(QStringView(portText).sliced(3))
                     : 0;
    portPath = path ? portText : QString();
    baudRate = platform::LeadingInteger(baudText);
    // Only the first character counts: "8 data bits" gives 8, and an empty text or one that starts
    // with no digit gives 0.
    dataBits = !dataBitsText.isEmpty() && IsDigit(dataBitsText[0]) ? dataBitsText[0].unicode() - u'0' : 0;
    // Unlike the numbers above, these two codes are not reset: an unknown text keeps the value
    // from before the call.
    MatchCode(kParityTexts, parityText, parity);
    MatchCode(kStopBitsTexts, stopBitsText, stopBits);
}

const ComSettingsItems& OfferedComSettings()
{
    // Literals, which need no conversion and no allocation: the service checks its settings
    // against these before its first status line.
    static const ComSettingsItems items{
        .ports = {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                  QStringLiteral("COM4"), QStringLiteral("COM5"), QStringLiteral("COM6"),
                  QStringLiteral("COM7"), QStringLiteral("COM8"), QStringLiteral("COM9"),
                  QStringLiteral("COM10"), QStringLiteral("COM11"), QStringLiteral("COM12")},
        // The template's speeds, then those that GNSS receivers use today.
        .baudRates = {QStringLiteral("50"), QStringLiteral("300"), QStringLiteral("1200"),
                      QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
                      QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600"),
                      QStringLiteral("115200"), QStringLiteral("230400"), QStringLiteral("460800"),
                      QStringLiteral("921600")},
        .dataBits = {QStringLiteral("7 data bits"), QStringLiteral("8 data bits")},
        .parities = {QStringLiteral("no parity"), QStringLiteral("even parity"),
                     QStringLiteral("odd parity")},
        .stopBits = {QStringLiteral("1 stop bit"), QStringLiteral("1.5 stop bits"),
                     QStringLiteral("2 stop bits")},
    };
    // Compares the constant with 12, not with the list itself, so a new port needs a change to the
    // list, the constant and this line.
    static_assert(kComPortCount == 12, "one name for each port");
    return items;
}
