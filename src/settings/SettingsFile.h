#pragma once

#include "platform/CredentialStore.h"
#include "settings/SettingsText.h"
#include "settings/SettingsValues.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The reader reads the whole file; a larger one is no settings file of Corvane's, whose values
// at their longest take a few kilobytes.
constexpr qsizetype kSettingsSizeLimit = 64 * 1024;

// Calls `take(number, line)` for each line of `text`, the readable text of Corvane.ini, that holds
// anything, in order and numbered as ForEachSettingsLine numbers them, without its line end: a line
// feed, or a carriage return and a line feed, as an editor on Windows ends lines. Any other carriage
// return stays part of its line. The reader and the service's check both see the lines so, and thus
// read a file saved either way alike. Gives the number of the line after the last line feed.
template <class Take> int ForEachSettingsFileLine(QByteArrayView text, Take take)
{
    const char* const end = text.data() + text.size();
    return ForEachSettingsLine(text, [&take, end](int number, QByteArrayView line) {
        // A line that stops short of the text's end stops at a line feed.
        if (line.endsWith('\r') && line.data() + line.size() != end) {
            line.chop(1);
        }
        if (!line.isEmpty()) {
            take(number, line);
        }
    });
}

// What a file that cannot be opened gives: each setting that has a default is set to it (the output
// mode, the reconnection, the serial, position and protocol settings). The caster, the credential,
// the mount point and the network keep their values.
void ApplySettingsDefaults(SettingsValues& values);

// Takes from `text`, the bytes read of the file, each value that its line gives; every other value
// of the 16 lines keeps what it held. Their four sections are looked for in their order only, value
// lines by their position. The sections after them, "[Position]", "[Caster]" and "[Outputs]", may stand
// anywhere after them; their lines are taken by name. A setting of theirs that they do not give, give as a
// value that is not offered, or as a fixed position that is not one, is its default, since the
// writer leaves defaults out.
// Gives why the stored credential could not be read back, for the user who finds it empty (its
// stored form is then kept in unreadCredential); nothing when it was read or when there was none.
[[nodiscard]] QString ParseSettings(QByteArrayView text, SettingsValues& values,
                                    const platform::CredentialStore& credentials);

// The 16 lines of the file, then the "[Position]", "[Caster]" and "[Outputs]" sections with those of their
// settings that are not their defaults (no section when all are), each line ended by a line feed.
// The credential is protected, or, while there is no pair, the stored credential that could not be
// read is written as it was read. When the pair cannot be protected its line stays empty, since the pair must
// not be written in the clear, and `problem` says why; every other value is written all the same, without the
// carriage returns, line feeds and zero bytes that would break its line.
struct FormattedSettings
{
    QByteArray text;
    QString problem;
};
[[nodiscard]] FormattedSettings FormatSettings(const SettingsValues& values,
                                               const platform::CredentialStore& credentials);
