#include "ComSettings.h"

#include "platform/TextNumbers.h"

#include <QStringView>

#include <array>
#include <utility>

namespace {

using CodeTexts = std::array<std::pair<QStringView, int32_t>, 3>;

constexpr CodeTexts kParityTexts = {{{u"no parity", 0}, {u"odd parity", 1}, {u"even parity", 2}}};
constexpr CodeTexts kStopBitsTexts = {{{u"1 stop bit", 0}, {u"1.5 stop bits", 1}, {u"2 stop bits", 2}}};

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
    portNumber = !path && portText.size() >= 4 && IsDigit(portText[3])
                     ? platform::LeadingInteger(QStringView(portText).sliced(3))
                     : 0;
    portPath = path ? portText : QString();
    baudRate = platform::LeadingInteger(baudText);
    dataBits = !dataBitsText.isEmpty() && IsDigit(dataBitsText[0]) ? dataBitsText[0].unicode() - u'0' : 0;
    MatchCode(kParityTexts, parityText, parity);
    MatchCode(kStopBitsTexts, stopBitsText, stopBits);
}

const ComSettingsItems& OfferedComSettings()
{
    static const ComSettingsItems items = [] {
        ComSettingsItems offered;
        for (int32_t n = 1; n <= kComPortCount; ++n) {
            offered.ports << QStringLiteral("COM%1").arg(n);
        }
        // The template's speeds, then those that GNSS receivers use today.
        offered.baudRates = {"50",    "300",   "1200",   "2400",   "4800",   "9600",  "19200",
                             "38400", "57600", "115200", "230400", "460800", "921600"};
        offered.dataBits = {"7 data bits", "8 data bits"};
        offered.parities = {"no parity", "even parity", "odd parity"};
        offered.stopBits = {"1 stop bit", "1.5 stop bits", "2 stop bits"};
        return offered;
    }();
    return items;
}
