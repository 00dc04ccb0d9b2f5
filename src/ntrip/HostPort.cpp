#include "HostPort.h"

#include "platform/TextNumbers.h"

#include <QList>

HostPort SplitHostPort(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // Without a colon the port is read from the whole text, as from the text after one.
    if (colon < 0) {
        return {text, platform::LeadingInteger(text)};
    }
    return {text.left(colon), platform::LeadingInteger(QStringView(text).mid(colon + 1))};
}

bool IsNumericHost(const QString& text)
{
    for (const char32_t c : QStringView(text).toUcs4()) {
        if (c != U'.' && QChar::isLetter(c)) {
            return false;
        }
    }
    return true;
}
