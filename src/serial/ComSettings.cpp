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

} // namespace

void ComSettings::ParseTexts()
{
    // "COM10" gives 10: the digits that follow the three letters.
    portNumber = portText.size() >= 4 && IsDigit(portText[3])
                     ? platform::LeadingInteger(QStringView(portText).sliced(3))
                     : 0;
    baudRate = platform::LeadingInteger(baudText);
    dataBits = !dataBitsText.isEmpty() && IsDigit(dataBitsText[0]) ? dataBitsText[0].unicode() - u'0' : 0;
    MatchCode(kParityTexts, parityText, parity);
    MatchCode(kStopBitsTexts, stopBitsText, stopBits);
}
