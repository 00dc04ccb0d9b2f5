#include "CommandLine.h"

#include "platform/SettingsFolder.h"
#include "platform/TextNumbers.h"

#include <array>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

constexpr char kUsageLine[] =
    "Usage: corvane [--help] [--version] [--dir DIR] [--pause MS] [--list [--dir DIR]] "
    "[--headless [--dir DIR] [--pause MS]]\n";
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
                         "              settings 2; its pause is 0 unless --pause says otherwise\n"
                         "  --dir DIR   the settings folder: Corvane.ini, sourcetable.dat and the COMn\n"
                         "              links, instead of the one the program chooses\n"
                         "\n"
                         "Qt's own options (-platform, -style, -display, ...) are passed to Qt.\n";

constexpr std::string_view kPause = "--pause";
constexpr std::string_view kList = "--list";
constexpr std::string_view kDir = "--dir";
constexpr std::string_view kHeadless = "--headless";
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

struct QtOption
{
    std::string_view name;
    QtValue value;
};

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

QtArgument ClassifyForQt(std::string_view argument)
{
    if (!argument.starts_with('-')) {
        return QtArgument::NotQts;
    }
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    for (const QtOption& option : kQtOptions) {
        if (argument == option.name) {
            return option.value == QtValue::None ? QtArgument::Whole : QtArgument::ValueFollows;
        }
        if (option.value == QtValue::NextOrSet && argument.starts_with(option.name) &&
            argument.substr(option.name.size()).starts_with('=')) {
            return QtArgument::Whole;
        }
    }
    return QtArgument::NotQts;
}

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
    QString folder = QString::fromLocal8Bit(argument);
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder;
}

WindowArguments Refused(const std::string& refusal)
{
    WindowArguments refused;
    refused.refusal = refusal;
    return refused;
}

// The folder that a run with these arguments would use: the one --dir names, else the rule's.
platform::SettingsFolderChoice ChosenFolder(int argc, const char* const* argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == kDir && argv[i + 1][0] != '\0') {
            return {FolderArgument(argv[i + 1]), platform::SettingsFolderKind::Given};
        }
    }
    return platform::ChooseSettingsFolder();
}

} // namespace

std::optional<int> AnswerInformationOptions(int argc, const char* const* argv, std::FILE* out)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsageLine, out);
            std::fputs(kHelp, out);
            std::fprintf(out, "\n%s\n",
                         platform::SettingsFolderText(ChosenFolder(argc, argv)).toLocal8Bit().constData());
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("Corvane " CORVANE_VERSION "\n", out);
            return 0;
        }
    }
    return std::nullopt;
}

namespace {

bool HasArgument(int argc, const char* const* argv, std::string_view wanted)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == wanted) {
            return true;
        }
    }
    return false;
}

// The arguments of a mode that runs without a window: `mode` itself, --dir and, where `pauses`,
// --pause, each once.
struct ModeArguments
{
    QString directory;
    std::optional<std::chrono::milliseconds> relayPause;
    std::string refusal;
};

ModeArguments ParseModeArguments(int argc, const char* const* argv, std::string_view mode, bool pauses)
{
    ModeArguments arguments;
    bool modeSeen = false;
    bool dirSeen = false;
    auto refused = [](const std::string& refusal) { return ModeArguments{{}, {}, refusal}; };
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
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
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                return refused(Refusal("option '--dir' needs a folder"));
            }
            arguments.directory = FolderArgument(argv[++i]);
        } else if (argument == kPause && pauses) {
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
            return refused(Refusal("option " + Quoted(argument) + " does not go with " + std::string(mode)));
        } else {
            return refused(UnknownArgument(argument));
        }
    }
    return arguments;
}

} // namespace

std::optional<ListArguments> FindListArguments(int argc, const char* const* argv)
{
    if (!HasArgument(argc, argv, kList)) {
        return std::nullopt;
    }
    ModeArguments arguments = ParseModeArguments(argc, argv, kList, false);
    return ListArguments{std::move(arguments.directory), std::move(arguments.refusal)};
}

std::optional<HeadlessArguments> FindHeadlessArguments(int argc, const char* const* argv)
{
    if (!HasArgument(argc, argv, kHeadless)) {
        return std::nullopt;
    }
    ModeArguments arguments = ParseModeArguments(argc, argv, kHeadless, true);
    return HeadlessArguments{std::move(arguments.directory),
                             arguments.relayPause.value_or(std::chrono::milliseconds(0)),
                             std::move(arguments.refusal)};
}

WindowArguments ParseWindowArguments(int argc, const char* const* argv)
{
    WindowArguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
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

QStringList WithoutQtOptions(int argc, const char* const* argv)
{
    QStringList kept;
    for (int i = 0; i < argc; ++i) {
        const QtArgument qt = i == 0 ? QtArgument::NotQts : ClassifyForQt(argv[i]);
        if (qt == QtArgument::NotQts || (qt == QtArgument::ValueFollows && i + 1 >= argc)) {
            kept.append(QString::fromLocal8Bit(argv[i]));
        } else if (qt == QtArgument::ValueFollows) {
            ++i;
        }
    }
    return kept;
}

std::optional<int> Refuse(const std::string& refusal, std::FILE* err)
{
    if (refusal.empty()) {
        return std::nullopt;
    }
    std::fputs(refusal.c_str(), err);
    return 2;
}
