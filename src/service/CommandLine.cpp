/*
 * Turns the command line into one checked result for each way of running: an information text, a
 * list, a headless run, a settings write or the window. The three modes without a window share one
 * strict parser, while the window's arguments take a path of their own that lets Qt's options
 * through. An error is not printed where it is found: it travels as a finished text in the
 * result's refusal, which Refuse prints and turns into an exit code. A finder that returns nothing
 * means that its mode was not asked for, so a caller can try one after another.
 */
#include "CommandLine.h"

#include "platform/SettingsFolder.h"
#include "platform/TextNumbers.h"

#include <array>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// Follows the reason in a refusal and opens the --help text. It ends its own last line, so nothing
// that prints it adds a newline.
constexpr char kUsageLine[] =
    "Usage: corvane [--help] [--version] [--dir DIR] [--pause MS]\n"
    "       corvane --list [--dir DIR] [SETTING...]\n"
    "       corvane --headless [--dir DIR] [--pause MS] [SETTING...]\n"
    "       corvane --write-settings [--dir DIR] [SETTING...]\n"
    "SETTING: --caster HOST:PORT, --mount MOUNT, --protocol 1|2|2tls, --port DEVICE,\n"
    "         --speed BAUD, --output port|none, --position LAT,LON,HEIGHT,\n"
    "         --gga-interval SECONDS, --tcp-server [ADDR:]PORT, --record DIR,\n"
    "         --udp HOST:PORT, --login-file FILE\n";
// Starts with a newline because it is printed straight after the usage text. Its figures are typed
// by hand: the pause's upper limit repeats kLongestPause, and the headless default of 0 repeats
// the one in FindHeadlessArguments, so each pair must change together.
constexpr char kHelp[] = "\n"
                         "Corvane receives a GNSS correction stream from an NTRIP caster and relays it\n"
                         "to the receiver on a serial port. It is set up in its window; its settings\n"
                         "(Corvane.ini) and the caster's source table (sourcetable.dat) are kept in its\n"
                         "settings folder, where links named COM1 to COM12 name the serial devices: beside\n"
                         "a program run from a folder of its own, else $XDG_CONFIG_HOME/corvane\n"
                         "(~/.config/corvane) for an installed program.\n"
                         "\n"
                         "  --help      show this text and exit\n"
                         "  --version   show the version and exit\n"
                         "  --pause MS  pause MS milliseconds (0 to 10000, default 250) after each\n"
                         "              chunk of the stream is received and after it is written\n"
                         "  --list      print the streams of the cached source table and exit: mount\n"
                         "              point, network, format, position wanted, authentication,\n"
                         "              and the distance from a fixed position when one is set\n"
                         "  --headless  relay the stored stream without a window, as a service does:\n"
                         "              every status on a line of its own with the UTC time, the\n"
                         "              stream's health every 10 seconds; SIGINT or SIGTERM stops\n"
                         "              it (exit code 0), a run that ends on an error gives 1, bad\n"
                         "              settings 2, a caster that refuses the login 3; its pause is\n"
                         "              0 unless --pause says otherwise; with no Corvane.ini, it\n"
                         "              runs from the defaults and the SETTING options\n"
                         "  --write-settings\n"
                         "              write Corvane.ini with what the SETTING options say, the rest\n"
                         "              as the file had it (or the defaults), and exit\n"
                         "  --dir DIR   the settings folder: Corvane.ini, sourcetable.dat and the COMn\n"
                         "              links, instead of the one the program chooses\n"
                         "\n"
                         "Each SETTING overrides one value of Corvane.ini, for this run only with --list\n"
                         "and --headless:\n"
                         "  --caster HOST:PORT        the caster; [IPv6]:PORT, or an IPv6 address alone\n"
                         "  --mount MOUNT             the stream's mount point, or nearest\n"
                         "  --protocol 1|2|2tls       NTRIP 1.0, NTRIP 2.0, or NTRIP 2.0 over TLS\n"
                         "  --port DEVICE             the receiver's port: COM1 to COM12 or a /dev/ path\n"
                         "  --speed BAUD              the port's speed, one that the window offers\n"
                         "  --output port|none        relay to the port, or only count the stream\n"
                         "  --position LAT,LON,HEIGHT a fixed position, decimal degrees and metres\n"
                         "  --gga-interval SECONDS    send the position every 5, 10, 30 or 60 s; 0 once\n"
                         "  --tcp-server [ADDR:]PORT  also serve the stream to TCP clients at PORT, on\n"
                         "                            127.0.0.1 unless ADDR (IPv4, or [IPv6]) is given\n"
                         "  --record DIR              also record the stream into DIR, a file per UTC\n"
                         "                            hour (or day: Record Files=), MOUNT-YYYYMMDD-HH.rtcm3\n"
                         "  --udp HOST:PORT           also send the stream in UDP datagrams to HOST:PORT\n"
                         "                            (an empty value turns each of these three off)\n"
                         "  --login-file FILE         the login, user:password, on the file's first line;\n"
                         "                            else from the environment's CORVANE_LOGIN\n"
                         "The login is never an option, where other users would see it. See corvane(1).\n"
                         "\n"
                         "Qt's own options (-platform, -style, -display, ...) are passed to Qt.\n";

// As string views, these names compare by their characters when set against an argv entry; two
// plain char pointers would compare by address.
constexpr std::string_view kPause = "--pause";
constexpr std::string_view kList = "--list";
constexpr std::string_view kDir = "--dir";
constexpr std::string_view kHeadless = "--headless";
constexpr std::string_view kWriteSettings = "--write-settings";
// In milliseconds and inclusive: 10000 passes, 10001 is refused. The two refusals for --pause also
// spell the limit out.
constexpr long kLongestPause = 10000;

// Qt's own options, as its application objects and the X11 platform take them out of the command
// line, with one dash or two. They are known here so that the window's arguments are checked
// before there is any application object, which would need a display.
enum class QtValue
{
    None,      // a switch
    Next,      // its value is the next argument
    NextOrSet, // the next argument, or after '=' in the same one
};

// The name is kept without dashes, since ClassifyForQt strips them before it compares.
struct QtOption
{
    std::string_view name;
    QtValue value;
};

// An option missing here is refused by the window as unknown. One with the wrong kind of value
// shifts the reading of the next argument: it is either skipped as a value or checked as an
// option.
constexpr std::array kQtOptions{
    // QCoreApplication
    QtOption{"qmljsdebugger", QtValue::NextOrSet},
    // QGuiApplication
    QtOption{"platform", QtValue::Next},
    QtOption{"platformpluginpath", QtValue::Next},
    QtOption{"platformtheme", QtValue::Next},
    QtOption{"plugin", QtValue::Next},
    QtOption{"qwindowgeometry", QtValue::Next},
    QtOption{"qwindowicon", QtValue::Next},
    QtOption{"qwindowtitle", QtValue::Next},
    QtOption{"geometry", QtValue::Next},
    QtOption{"icon", QtValue::Next},
    QtOption{"title", QtValue::Next},
    QtOption{"reverse", QtValue::None},
    QtOption{"session", QtValue::NextOrSet},
    QtOption{"testability", QtValue::None},
    // QApplication
    QtOption{"style", QtValue::NextOrSet},
    QtOption{"stylesheet", QtValue::NextOrSet},
    QtOption{"widgetcount", QtValue::None},
    // the X11 platform
    QtOption{"display", QtValue::Next},
    QtOption{"name", QtValue::Next},
    QtOption{"visual", QtValue::Next},
    QtOption{"sync", QtValue::None},
    QtOption{"nograb", QtValue::None},
    QtOption{"dograb", QtValue::None},
};

// How an argument stands to Qt's options.
enum class QtArgument
{
    NotQts,
    Whole,        // a switch, or an option with its value after '='
    ValueFollows, // an option whose value is the next argument
};

// Judges one argument by itself, so ValueFollows does not promise that a next argument exists;
// callers check that. For example, "--style" gives ValueFollows and "-style=fusion" gives Whole,
// but "-platform=xcb" gives NotQts, because platform takes its value only from the next argument.
QtArgument ClassifyForQt(std::string_view argument)
{
    if (!argument.starts_with('-')) {
        return QtArgument::NotQts;
    }
    // At most two dashes go: "---style" becomes "-style" and matches no entry. A lone "-" or "--"
    // becomes empty, which is no option's name either.
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    for (const QtOption& option : kQtOptions) {
        if (argument == option.name) {
            return option.value == QtValue::None ? QtArgument::Whole : QtArgument::ValueFollows;
        }
        // The '=' must stand right behind the name. Otherwise "stylesheet=x" would match the entry
        // "style", whose remainder here is "sheet=x"; so the order of the table does not matter.
        if (option.value == QtValue::NextOrSet && argument.starts_with(option.name) &&
            argument.substr(option.name.size()).starts_with('=')) {
            return QtArgument::Whole;
        }
    }
    return QtArgument::NotQts;
}

// Adds the program's name in front and the line end behind, so `reason` is a bare phrase with
// neither.
std::string Refusal(const std::string& reason)
{
    return "corvane: " + reason + "\n" + kUsageLine;
}

std::string Quoted(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

std::string UnknownArgument(std::string_view argument)
{
    return Refusal((argument.starts_with('-') ? "unknown option " : "unexpected argument ") +
                   Quoted(argument));
}

// A decimal of digits alone: no sign, no space, no unit.
std::optional<std::chrono::milliseconds> ParsePause(std::string_view text)
{
    // The form admits no minus sign, so only the upper limit needs a test. Unreadable text and a
    // number that is too large both come back as nothing, and callers answer them with the same
    // refusal.
    const std::optional<int32_t> value = platform::ReadInteger(
        QByteArrayView(text.data(), static_cast<qsizetype>(text.size())), platform::IntegerForm::Digits);
    if (!value || *value > kLongestPause) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(*value);
}

// A folder as the command line names it, ending with '/' as every folder of the program's files does.
QString FolderArgument(const char* argument)
{
    // The argument must not be empty: the added slash would turn it into "/", the root folder.
    // Callers test for that first. "/srv/gnss" becomes "/srv/gnss/", and a folder that already
    // ends with a slash stays as it is.
    QString folder = QString::fromLocal8Bit(argument);
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder;
}

// Starts from a fresh result, so nothing parsed before the error leaves with the refusal.
WindowArguments Refused(const std::string& refusal)
{
    WindowArguments refused;
    refused.refusal = refusal;
    return refused;
}

// The folder that a run with these arguments would use: the one --dir names, else the rule's.
platform::SettingsFolderChoice ChosenFolder(int argc, const char* const* argv)
{
    // Looks at --dir alone and reports no errors, because --help must answer even when other
    // arguments are wrong. The first --dir with a folder wins, and stopping one short of the end
    // keeps argv[i + 1] within the arguments.
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == kDir && argv[i + 1][0] != '\0') {
            return {FolderArgument(argv[i + 1]), platform::SettingsFolderKind::Given};
        }
    }
    return platform::ChooseSettingsFolder();
}

} // namespace

// The first of these options in argument order decides, and the rest of the line is not checked.
// The value is the exit code; nothing means that the program goes on.
std::optional<int> AnswerInformationOptions(int argc, const char* const* argv, std::FILE* out)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsageLine, out);
            std::fputs(kHelp, out);
            // The converted bytes are a temporary that lives until fprintf returns, so the pointer
            // into them stays valid for the call.
            std::fprintf(out, "\n%s\n",
                         platform::SettingsFolderText(ChosenFolder(argc, argv)).toLocal8Bit().constData());
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            // The literals are joined at compile time, so CORVANE_VERSION has to be a string
            // literal.
            std::fputs("Corvane " CORVANE_VERSION "\n", out);
            return 0;
        }
    }
    return std::nullopt;
}

namespace {

// Compares whole arguments from index 1 on, past the program's name; "--list=x" does not count as
// --list.
bool HasArgument(int argc, const char* const* argv, std::string_view wanted)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == wanted) {
            return true;
        }
    }
    return false;
}

// The arguments of a mode that runs without a window: `mode` itself, --dir, where `pauses`
// --pause, and the set-up options, each once.
struct ModeArguments
{
    // Empty when --dir was not given; a given folder holds at least its final slash.
    QString directory;
    // Stays empty without --pause, so that the mode can choose its own default.
    std::optional<std::chrono::milliseconds> relayPause;
    SettingsOverrides overrides;
    // When this is not empty, the other fields hold only their defaults and must not be used.
    std::string refusal;
};

// Reads the arguments once from left to right and stops at the first error. The finders call it
// only after they have seen `mode` on the line, so it checks for a repeated mode but not for an
// absent one.
ModeArguments ParseModeArguments(int argc, const char* const* argv, std::string_view mode, bool pauses,
                                 const char* environmentLogin)
{
    ModeArguments arguments;
    SettingsOptionParser settings;
    bool modeSeen = false;
    bool dirSeen = false;
    auto refused = [](const std::string& refusal) {
        ModeArguments none;
        none.refusal = refusal;
        return none;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // The set-up options get the first look; only what their parser neither takes nor refuses
        // reaches the comparisons below.
        if (const OptionStep step = settings.Take(argc, argv, i); step.fit == OptionFit::Refused) {
            return refused(Refusal(step.reason));
        } else if (step.fit == OptionFit::Taken) {
            continue;
        }
        if (argument == mode) {
            if (modeSeen) {
                return refused(Refusal("option " + Quoted(mode) + " given twice"));
            }
            modeSeen = true;
        } else if (argument == kDir) {
            if (dirSeen) {
                return refused(Refusal("option '--dir' given twice"));
            }
            dirSeen = true;
            // The count is tested first, so argv[i + 1] is read only when it exists. An empty
            // folder, as from an unset shell variable in quotes, is refused here before it could
            // become "/".
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                return refused(Refusal("option '--dir' needs a folder"));
            }
            // Moves on to the value, so that the loop does not read it again as an argument: with
            // --dir at index 2 the folder is at 3 and the loop goes on at 4.
            arguments.directory = FolderArgument(argv[++i]);
        } else if (argument == kPause && pauses) {
            // Tests whether a value is present, not its size, so a second --pause is caught even
            // after "--pause 0".
            if (arguments.relayPause) {
                return refused(Refusal("option '--pause' given twice"));
            }
            if (i + 1 >= argc) {
                return refused(Refusal("option '--pause' needs a number of milliseconds"));
            }
            const std::string_view value = argv[++i];
            arguments.relayPause = ParsePause(value);
            if (!arguments.relayPause) {
                return refused(
                    Refusal("option '--pause' takes 0 to 10000 milliseconds, not " + Quoted(value)));
            }
        } else if (argument.starts_with('-')) {
            // Also where --pause ends up in a mode that has no pause, since the branch above then
            // does not match.
            return refused(Refusal("option " + Quoted(argument) + " does not go with " + std::string(mode)));
        } else {
            return refused(UnknownArgument(argument));
        }
    }
    // Runs after the loop, when every option has been seen, and can still refuse the set as a
    // whole. The login from the environment enters only here.
    if (const std::string reason = settings.Finish(environmentLogin); !reason.empty()) {
        return refused(Refusal(reason));
    }
    arguments.overrides = settings.Overrides();
    return arguments;
}

} // namespace

// A result with a refusal means that the list was asked for with bad arguments, so the caller
// looks at the refusal before it uses the rest.
std::optional<ListArguments> FindListArguments(int argc, const char* const* argv,
                                               const char* environmentLogin)
{
    if (!HasArgument(argc, argv, kList)) {
        return std::nullopt;
    }
    ModeArguments arguments = ParseModeArguments(argc, argv, kList, false, environmentLogin);
    return ListArguments{std::move(arguments.directory), std::move(arguments.overrides),
                         std::move(arguments.refusal)};
}

std::optional<HeadlessArguments> FindHeadlessArguments(int argc, const char* const* argv,
                                                       const char* environmentLogin)
{
    if (!HasArgument(argc, argv, kHeadless)) {
        return std::nullopt;
    }
    ModeArguments arguments = ParseModeArguments(argc, argv, kHeadless, true, environmentLogin);
    // A missing --pause becomes 0 here, whereas the window's result leaves it empty for the caller
    // to fill.
    return HeadlessArguments{std::move(arguments.directory),
                             arguments.relayPause.value_or(std::chrono::milliseconds(0)),
                             std::move(arguments.overrides), std::move(arguments.refusal)};
}

std::optional<WriteSettingsArguments> FindWriteSettingsArguments(int argc, const char* const* argv,
                                                                 const char* environmentLogin)
{
    if (!HasArgument(argc, argv, kWriteSettings)) {
        return std::nullopt;
    }
    // Passes false for `pauses`, as the list does, so --pause is refused rather than ignored.
    ModeArguments arguments = ParseModeArguments(argc, argv, kWriteSettings, false, environmentLogin);
    return WriteSettingsArguments{std::move(arguments.directory), std::move(arguments.overrides),
                                  std::move(arguments.refusal)};
}

// Knows --pause, --dir and Qt's options only; a set-up option such as --caster is refused here as
// unknown.
WindowArguments ParseWindowArguments(int argc, const char* const* argv)
{
    WindowArguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Qt's options are sorted out first so that their values are never checked: in "-title
        // --pause" the second word is a title. The `continue` goes on with the loop, while `break`
        // leaves only the switch and reaches the program's own options.
        switch (ClassifyForQt(argument)) {
        case QtArgument::NotQts:
            break;
        case QtArgument::Whole:
            continue;
        case QtArgument::ValueFollows:
            if (i + 1 >= argc) {
                return Refused(Refusal("option " + Quoted(argument) + " needs a value"));
            }
            ++i;
            continue;
        }
        if (argument == kPause) {
            if (arguments.relayPause) {
                return Refused(Refusal("option '--pause' given twice"));
            }
            if (i + 1 >= argc) {
                return Refused(Refusal("option '--pause' needs a number of milliseconds"));
            }
            const std::string_view value = argv[++i];
            arguments.relayPause = ParsePause(value);
            if (!arguments.relayPause) {
                return Refused(
                    Refusal("option '--pause' takes 0 to 10000 milliseconds, not " + Quoted(value)));
            }
        } else if (argument == kDir) {
            // An empty folder can stand for "not given yet", because FolderArgument returns at
            // least a slash.
            if (!arguments.directory.isEmpty()) {
                return Refused(Refusal("option '--dir' given twice"));
            }
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                return Refused(Refusal("option '--dir' needs a folder"));
            }
            arguments.directory = FolderArgument(argv[++i]);
        } else {
            return Refused(UnknownArgument(argument));
        }
    }
    return arguments;
}

// Drops each Qt option together with its value: "corvane -style fusion --dir /x" leaves "corvane
// --dir /x".
QStringList WithoutQtOptions(int argc, const char* const* argv)
{
    QStringList kept;
    for (int i = 0; i < argc; ++i) {
        // The program's name is kept whatever it looks like; it is never classified.
        const QtArgument qt = i == 0 ? QtArgument::NotQts : ClassifyForQt(argv[i]);
        // An option that lacks its value at the end of the line is kept rather than dropped, so it
        // stays visible to whoever reads the list.
        if (qt == QtArgument::NotQts || (qt == QtArgument::ValueFollows && i + 1 >= argc)) {
            kept.append(QString::fromLocal8Bit(argv[i]));
        } else if (qt == QtArgument::ValueFollows) {
            ++i;
        }
    }
    return kept;
}

// Nothing means that there was no refusal and the run may go on; otherwise the caller exits with
// the code 2, which the help text gives for bad settings.
std::optional<int> Refuse(const std::string& refusal, std::FILE* err)
{
    if (refusal.empty()) {
        return std::nullopt;
    }
    // The text quotes what the user typed, so it is written as it is and not used as a format,
    // where a '%' would be interpreted.
    std::fputs(refusal.c_str(), err);
    return 2;
}
