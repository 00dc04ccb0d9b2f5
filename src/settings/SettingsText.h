#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// What the settings reader reads of Corvane.ini's bytes: without the byte order mark that an
// editor saving UTF-8 may put first (it would hide the first header), and up to a zero byte,
// which ends the 8-bit text.
struct SettingsText
{
    QByteArrayView text;
    bool cutAtZeroByte = false;
};

inline SettingsText ReadableSettingsText(QByteArrayView file)
{
    constexpr QByteArrayView byteOrderMark = "\xEF\xBB\xBF";
    if (file.startsWith(byteOrderMark)) {
        file = file.sliced(byteOrderMark.size());
    }
    const qsizetype zeroByte = file.indexOf('\0');
    return zeroByte >= 0 ? SettingsText{file.first(zeroByte), true} : SettingsText{file, false};
}

// Calls `take(number, line)` for each line of `text` that holds anything, in order, numbered as an
// editor counts lines (the empty ones too); a carriage return stays part of its line. Gives the
// number of the line after the last line feed.
template <class Take> int ForEachSettingsLine(QByteArrayView text, Take take)
{
    int number = 1;
    for (qsizetype start = 0; start < text.size(); ++number) {
        qsizetype lineFeed = text.indexOf('\n', start);
        if (lineFeed < 0) {
            lineFeed = text.size();
        }
        if (lineFeed > start) {
            take(number, text.sliced(start, lineFeed - start));
        }
        start = lineFeed + 1;
    }
    return number;
}

// The text of a value's UTF-8 as the reader takes it, bytes that are no UTF-8 becoming U+FFFD.
QString SettingsValueText(QByteArrayView bytes);

// The text of a value's UTF-8 as the strict check takes it: nothing when a byte is no UTF-8.
std::optional<QString> StrictSettingsText(QByteArrayView bytes);

// A text value as its line holds it. A carriage return or a line feed inside a value would end
// its line early, and the rest would stand in the place of the next value or header (a value
// typed or pasted, or a caster or network name taken from a downloaded table); a zero byte would
// end the reader's text there and lose every line after it. These are dropped, nothing else.
QByteArray SettingsLineValue(QByteArray bytes);
