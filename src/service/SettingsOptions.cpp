/*
 * Turns the set-up options of a command line into checked lines of Corvane.ini, and lays them over
 * settings read from elsewhere. Take looks an argument up in kOptions, lets the option's converter
 * make its lines, puts each line through its key's check and gathers the lines in m_overrides.
 * Finish comes after the last argument, since it is there that the login is read, from the file
 * that Take noted or from the environment. The callers then use Replaced to tell the check of the
 * stored file which settings to pass over, and ApplyTo to put the gathered values in their place.
 */
#include "SettingsOptions.h"

#include "nmea/FixedPosition.h"
#include "ntrip/HostPort.h"
#include "ntrip/NtripProtocol.h"
#include "platform/CredentialStore.h"
#include "platform/PlainFile.h"
#include "settings/SettingsText.h"
#include "sourcetable/StreamLabels.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <string_view>
#include <variant>

namespace {

using Lines = std::vector<std::pair<Setting, QByteArray>>;

// An option's value as lines of Corvane.ini, or why it gives none.
struct Converted
{
    Lines lines;
    // Empty means success: Take judges by this text, not by whether there are lines.
    QString reason;
};

Converted Refused(const QString& reason)
{
    return {{}, reason};
}

// The setting is a template parameter so that each instance has the plain signature that kOptions
// points to. The value passes unjudged; Take's check of the line is the one it meets.
template <Setting S> Converted OneLine(const QByteArray& value)
{
    return {{{S, value}}, {}};
}

// The key's check takes any text; the run needs a host and a port in it.
Converted Caster(const QByteArray& value)
{
    const std::optional<HostPort> hostPort = SplitHostPort(QString::fromUtf8(value));
    // Port 0 and port 65536 are both refused here, before the key's check, which would let them
    // through.
    if (!hostPort || hostPort->host.isEmpty() || hostPort->port <= 0 || hostPort->port > 65535) {
        return Refused(QStringLiteral("the caster is HOST:PORT, [IPv6 address]:PORT or an IPv6 address "
                                      "(port 2101)"));
    }
    return OneLine<Setting::HostPort>(value);
}

// The stored network belonged to the stored stream: the one named here is looked for in them all.
Converted Mount(const QByteArray& value)
{
    // Trimmed for this test alone: the line gets the value as it was given.
    if (value.trimmed().isEmpty()) {
        return Refused(QStringLiteral("the mount point is a stream's name, or nearest"));
    }
    // Two lines from one option, so Replaced marks the network as well and the stored one is
    // passed over.
    return {{{Setting::MountPoint, value}, {Setting::Network, kAllNetworks.toUtf8()}}, {}};
}

Converted Protocol(const QByteArray& value)
{
    constexpr std::array<std::pair<std::string_view, NtripProtocol>, 3> kNames{{
        {"1", NtripProtocol::Ntrip1},
        {"2", NtripProtocol::Ntrip2},
        {"2tls", NtripProtocol::Ntrip2Tls},
    }};
    // The names are compared whole and by case, so "2TLS" is refused. The line gets the text of
    // NtripProtocolText, not the option's word.
    for (const auto& [name, protocol] : kNames) {
        if (value == QByteArrayView(name.data(), static_cast<qsizetype>(name.size()))) {
            return OneLine<Setting::Protocol>(NtripProtocolText(protocol).toUtf8());
        }
    }
    return Refused(
        QStringLiteral("the protocol is 1 (NTRIP 1.0), 2 (NTRIP 2.0) or 2tls (NTRIP 2.0 over TLS)"));
}

Converted Output(const QByteArray& value)
{
    if (value == "port") {
        return OneLine<Setting::Output>("0");
    }
    if (value == "none") {
        return OneLine<Setting::Output>("1");
    }
    return Refused(QStringLiteral("the output is port (the COM port) or none"));
}

// Each of the three is checked as its own line is; then the three as a whole, as the file's are.
Converted Position(const QByteArray& value)
{
    const QByteArrayList parts = value.split(',');
    const QString form = QStringLiteral(
        "the position is LAT,LON,HEIGHT in decimal degrees and metres, with . as the decimal point");
    // split keeps empty parts: "48.1,11.5,300," makes four and is refused here, while "48.1,,300"
    // makes three and is stopped by the test for an empty part below.
    if (parts.size() != static_cast<qsizetype>(std::size(kFixedPositionSettings))) {
        return Refused(form);
    }
    Lines lines;
    // Filled in the order of kFixedPositionSettings, which has to stay latitude, longitude,
    // height, as ParseFixedPosition is given the texts by index.
    QString texts[std::size(kFixedPositionSettings)];
    for (std::size_t i = 0; i < std::size(kFixedPositionSettings); ++i) {
        const QByteArray part = parts[static_cast<qsizetype>(i)].trimmed();
        if (part.isEmpty()) {
            return Refused(form);
        }
        lines.emplace_back(kFixedPositionSettings[i], part);
        texts[i] = QString::fromUtf8(part);
    }
    // Each line's check gives the reason that names the value at fault.
    const platform::CredentialStore none;
    for (const auto& [setting, line] : lines) {
        if (const QString reason = SettingsKeyOf(setting).check(line, none); !reason.isEmpty()) {
            return Refused(reason);
        }
    }
    // Runs after the single checks because its refusal can give just the general form, not the
    // value at fault.
    if (!nmea::ParseFixedPosition(texts[0], texts[1], texts[2]).position) {
        return Refused(form);
    }
    return {lines, {}};
}

// A folder named from where the command is given: the line holds an absolute path. An empty
// value is the recording off, as the empty line is.
Converted RecordFolder(const QByteArray& value)
{
    if (value.isEmpty()) {
        return OneLine<Setting::RecordFolder>(value);
    }
    // Resolved now, while the current directory is still the one the user meant: given in
    // /srv/gnss, "../log" becomes /srv/log. cleanPath works on the text alone and follows no
    // links.
    const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(QFile::decodeName(value)));
    return OneLine<Setting::RecordFolder>(QFile::encodeName(folder));
}

struct SettingOption
{
    std::string_view name;
    std::string_view value; // as the usage line names it
    // A plain function pointer, so a converter can hold no state and sees nothing but its own
    // value.
    Converted (*convert)(const QByteArray& value);
};

// Every set-up option and the lines of Corvane.ini that it gives.
constexpr SettingOption kOptions[] = {
    {"--caster", "HOST:PORT", Caster},
    {"--mount", "MOUNT", Mount},
    {"--protocol", "1|2|2tls", Protocol},
    {"--port", "DEVICE", OneLine<Setting::Port>},
    {"--speed", "BAUD", OneLine<Setting::BaudRate>},
    {"--output", "port|none", Output},
    {"--position", "LAT,LON,HEIGHT", Position},
    {"--gga-interval", "SECONDS", OneLine<Setting::GgaInterval>},
    {"--tcp-server", "[ADDR:]PORT", OneLine<Setting::TcpServer>},
    {"--record", "DIR", RecordFolder},
    {"--udp", "HOST:PORT", OneLine<Setting::Udp>},
};

// Kept out of kOptions because it gives no line of Corvane.ini. Past its first test, Take
// therefore reads "not found in the table" as this option.
constexpr std::string_view kLoginFile = "--login-file";
// A login is a line; a larger file is no login file.
constexpr qsizetype kLoginFileLimit = 4096;

std::string Quoted(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

// A value becomes one line of the file; a line break in it would make two.
bool BreaksALine(QByteArrayView value)
{
    return value.contains('\r') || value.contains('\n') || value.contains('\0');
}

OptionStep Refusal(std::string reason)
{
    return {OptionFit::Refused, std::move(reason)};
}

// The pair as the credential's line would hold it: a sealed one is opened with this user's key.
std::variant<QString, std::string> LoginOf(QByteArrayView text, const std::string& from)
{
    // The type returned tells the outcome: a std::string is the reason for a refusal, a QString
    // the login.
    if (text.contains('\r') || text.contains('\0')) {
        return from + " holds a carriage return or a zero byte";
    }
    const platform::CredentialStore credentials;
    const platform::CredentialResult revealed = credentials.Reveal(text);
    if (!revealed.Ok()) {
        return from + ": " + revealed.failure.toStdString();
    }
    const QString login = QString::fromUtf8(revealed.value);
    // The user's name may not be empty but the password may: "ann:" passes the colon tests, "ann"
    // and ":pw" do not. StrictSettingsText is given the bytes, as fromUtf8 has already replaced
    // malformed sequences in `login`.
    if (!StrictSettingsText(revealed.value) || !login.contains(QLatin1Char(':')) ||
        login.startsWith(QLatin1Char(':'))) {
        return from + " is no user:password";
    }
    return login;
}

} // namespace

// Looks at the lines alone; a login held in `login` does not make this true for
// Setting::Credential.
bool SettingsOverrides::Gives(Setting setting) const
{
    return std::any_of(lines.begin(), lines.end(),
                       [setting](const auto& line) { return line.first == setting; });
}

ReplacedSettings SettingsOverrides::Replaced() const
{
    ReplacedSettings replaced;
    for (const auto& line : lines) {
        replaced.set(static_cast<std::size_t>(line.first));
    }
    if (login) {
        replaced.set(static_cast<std::size_t>(Setting::Credential));
    }
    return replaced;
}

void SettingsOverrides::ApplyTo(SettingsValues& values) const
{
    for (const auto& [setting, value] : lines) {
        // No fault is reported from here: the lines that Take gathered have passed their keys'
        // checks.
        SettingsKeyOf(setting).read(value, values);
    }
    if (login) {
        values.userPassword = *login;
        // Belongs to the stored login, which the new one has just replaced.
        values.unreadCredential.clear();
    }
}

// On success `i` is left on the value, not after it: with "--mount" at 3 and its value at 4 it
// ends as 4, and the caller's loop still takes its own step.
OptionStep SettingsOptionParser::Take(int argc, const char* const* argv, int& i)
{
    const std::string_view argument = argv[i];
    const auto option = std::find_if(std::begin(kOptions), std::end(kOptions),
                                     [argument](const SettingOption& o) { return o.name == argument; });
    // `i` is untouched here, so the caller can try the same argument as one of its other options.
    if (option == std::end(kOptions) && argument != kLoginFile) {
        return {};
    }
    if (std::find(m_given.begin(), m_given.end(), argument) != m_given.end()) {
        return Refusal("option " + Quoted(argument) + " given twice");
    }
    m_given.emplace_back(argument);
    const std::string_view valueName = option == std::end(kOptions) ? "FILE" : option->value;
    if (i + 1 >= argc) {
        return Refusal("option " + Quoted(argument) + " needs " + std::string(valueName));
    }
    // The next argument is the value even when it begins with a dash, as a southern latitude in
    // "-33.9,18.4,20" does.
    const QByteArray value(argv[++i]);
    if (BreaksALine(value)) {
        return Refusal("option " + Quoted(argument) + " holds a carriage return, a line feed or a zero byte");
    }
    if (option == std::end(kOptions)) {
        if (value.isEmpty()) {
            return Refusal("option '--login-file' needs FILE");
        }
        // Just noted: the file is opened in Finish.
        m_loginFile = value.toStdString();
        return {OptionFit::Taken, {}};
    }
    Converted converted = option->convert(value);
    const platform::CredentialStore none;
    // A refused conversion has no lines and skips the loop; otherwise the first line that fails
    // ends it.
    for (const auto& [setting, line] : converted.lines) {
        if (!converted.reason.isEmpty()) {
            break;
        }
        converted.reason = SettingsKeyOf(setting).check(line, none);
    }
    if (!converted.reason.isEmpty()) {
        return Refusal("option " + Quoted(argument) + " cannot be " + Quoted(value.toStdString()) + ": " +
                       converted.reason.toStdString());
    }
    // Added once the whole option has passed, so a refused --mount leaves neither of its lines
    // behind.
    m_overrides.lines.insert(m_overrides.lines.end(), converted.lines.begin(), converted.lines.end());
    return {OptionFit::Taken, {}};
}

std::string SettingsOptionParser::Finish(const char* environmentLogin)
{
    std::variant<QString, std::string> login;
    // The file goes before the environment, and a fault in it is final: CORVANE_LOGIN is not tried
    // instead.
    if (m_loginFile) {
        const QString path = QString::fromLocal8Bit(*m_loginFile);
        const platform::PlainFileRead file = platform::ReadPlainFile(path, kLoginFileLimit);
        const std::string from = "the login file " + *m_loginFile;
        if (file.result != platform::PlainFileRead::Result::Read) {
            return from + " cannot be read: " + file.reason.toStdString();
        }
        // A view into `file.bytes`, so `file` must outlive it.
        QByteArrayView line = file.bytes;
        if (const qsizetype end = line.indexOf('\n'); end >= 0) {
            line = line.first(end);
        }
        // For files with CRLF line ends: "ann:pw\r\n" comes down to "ann:pw". With the carriage
        // return left on, LoginOf would refuse it.
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        // An empty variable counts as unset, and having no login at all is accepted.
        login = LoginOf(line, from);
    } else if (environmentLogin != nullptr && environmentLogin[0] != '\0') {
        login = LoginOf(environmentLogin, kLoginVariable);
    } else {
        return {};
    }
    if (const std::string* reason = std::get_if<std::string>(&login)) {
        return *reason;
    }
    m_overrides.login = std::get<QString>(login);
    return {};
}
