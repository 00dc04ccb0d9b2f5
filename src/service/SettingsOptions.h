#pragma once

#include "settings/SettingsCheck.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsValues.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the set-up options of one command line give: single values of Corvane.ini for this run (or
// for --write-settings to write), and the login.
struct SettingsOverrides
{
    // Each value as its line in Corvane.ini would hold it, in the order the options came.
    std::vector<std::pair<Setting, QByteArray>> lines;
    // The user:password pair, from CORVANE_LOGIN or --login-file.
    std::optional<QString> login;

    bool Empty() const { return lines.empty() && !login; }
    bool Gives(Setting setting) const;
    // The settings of the file that these values replace: the login's line too.
    ReplacedSettings Replaced() const;
    // Each value read as the settings reader reads its line, the login as the pair in the clear.
    void ApplyTo(SettingsValues& values) const;
};

// How one argument stands to the set-up options.
enum class OptionFit
{
    NotASettingOption,
    Taken,
    Refused,
};

struct OptionStep
{
    OptionFit fit = OptionFit::NotASettingOption;
    // Why it is refused, for "corvane: <reason>".
    std::string reason;
};

// Gathers the set-up options of a command line one argument at a time; each is given once, and
// each value passes the check that its line in Corvane.ini passes.
class SettingsOptionParser
{
public:
    // Takes argv[i] and its value (advancing `i` past it) when it is a set-up option.
    OptionStep Take(int argc, const char* const* argv, int& i);
    // After the last argument: the login from --login-file, else from `environmentLogin` (the
    // value of CORVANE_LOGIN, null when unset). Empty when accepted, else why not.
    std::string Finish(const char* environmentLogin);

    const SettingsOverrides& Overrides() const { return m_overrides; }

private:
    std::vector<std::string> m_given;
    std::optional<std::string> m_loginFile;
    SettingsOverrides m_overrides;
};

// The environment variable that may hold the login.
inline constexpr char kLoginVariable[] = "CORVANE_LOGIN";
