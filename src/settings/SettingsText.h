#pragma once

#include <QByteArrayView>

// The sections after the 16 lines, which the reader, the writer and the check find by these.
inline constexpr QByteArrayView kPositionHeader = "[Position]";
inline constexpr QByteArrayView kGgaIntervalKey = "GGA-Interval=";
inline constexpr QByteArrayView kCasterHeader = "[Caster]";
inline constexpr QByteArrayView kProtocolKey = "Protocol=";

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
