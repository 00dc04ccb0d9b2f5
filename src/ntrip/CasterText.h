#pragma once

#include <QByteArrayView>
#include <QString>

// A caster's own words as the status line and the journal show them: one line, cut to
// kCasterTextLimit characters, with every control character and every byte that is not printable
// UTF-8 text written as \xNN. A reply can then neither forge lines of the journal, nor drive the
// terminal it is read on, nor fill the screen.
inline constexpr qsizetype kCasterTextLimit = 120;

// The first line of `reply`, without its line end. A text that is cut ends in "…", within the limit.
QString CasterText(QByteArrayView reply);

// The header lines after the first, up to the empty line that ends the header (or the end of
// `reply`), each as CasterText gives it, one to a line; beyond kCasterHeaderLines lines, "…".
inline constexpr qsizetype kCasterHeaderLines = 12;
QString CasterHeaderText(QByteArrayView reply);
