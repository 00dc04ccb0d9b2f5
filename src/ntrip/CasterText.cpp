#include "CasterText.h"

#include "ntrip/HeaderLines.h"

#include <QChar>
#include <QStringList>

namespace {

// The length of the UTF-8 sequence at `at` and its code point, or 0 when the bytes there are
// no well-formed sequence (a stray continuation byte, an overlong form, a surrogate, a cut).
qsizetype Utf8Sequence(QByteArrayView text, qsizetype at, char32_t& codePoint)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    qsizetype length = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (qsizetype i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < minimum || codePoint > 0x10FFFF || surrogate) {
        return 0;
    }
    return length;
}

void AppendEscaped(QString& out, unsigned char byte)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += QLatin1String("\\x");
    out += QLatin1Char(kHex[byte >> 4]);
    out += QLatin1Char(kHex[byte & 0x0F]);
}

// What a line shows as it is: no control or format character, nor one that breaks the line.
bool Shows(char32_t codePoint)
{
    const QChar::Category category = QChar::category(codePoint);
    return QChar::isPrint(codePoint) && category != QChar::Separator_Line &&
           category != QChar::Separator_Paragraph;
}

} // namespace

QString CasterText(QByteArrayView reply)
{
    const QByteArrayView line = FirstLine(reply);
    QString out;
    qsizetype characters = 0;
    // Where the text stands when one more character would leave no room for the "…".
    qsizetype cutAt = 0;
    for (qsizetype at = 0; at < line.size();) {
        const auto byte = static_cast<unsigned char>(line[at]);
        char32_t codePoint = 0;
        qsizetype length = 0;
        if (byte >= 0x20 && byte < 0x7F) {
            out += QLatin1Char(static_cast<char>(byte));
            length = 1;
            ++characters;
        } else if (byte >= 0x80 && (length = Utf8Sequence(line, at, codePoint)) > 0 && Shows(codePoint)) {
            out += QString::fromUcs4(&codePoint, 1);
            ++characters;
        } else {
            // A control character, a byte of no character, or a character that prints nothing
            // (a format character such as a direction override): each of its bytes as \xNN.
            length = length > 0 ? length : 1;
            for (qsizetype i = 0; i < length; ++i) {
                AppendEscaped(out, static_cast<unsigned char>(line[at + i]));
            }
            characters += 4 * length;
        }
        at += length;
        if (characters > kCasterTextLimit) {
            out.truncate(cutAt);
            out += QChar(0x2026);
            return out;
        }
        if (characters <= kCasterTextLimit - 1) {
            cutAt = out.size();
        }
    }
    return out;
}

QString CasterHeaderText(QByteArrayView reply)
{
    QStringList lines;
    ForEachHeaderLine(reply, [&lines](QByteArrayView line) {
        if (lines.size() == kCasterHeaderLines) {
            lines += QString(QChar(0x2026));
            return false;
        }
        lines += CasterText(line);
        return true;
    });
    return lines.join(QLatin1Char('\n'));
}
