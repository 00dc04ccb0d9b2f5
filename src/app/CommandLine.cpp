/*
 * Two checks of the command line: one looks through all of argv for an option that is answered by
 * printing, the other turns away whatever is left. Both return the exit code to leave with, or
 * nothing to carry on. The caller must test whether a value is present, not the value itself,
 * since a printed answer gives 0.
 */
#include "CommandLine.h"

#include <cstring>

namespace {

constexpr char kUsageLine[] = "Usage: corvane [--help] [--version]\n";
constexpr char kHelp[] = "\n"
                         "Corvane receives a GNSS correction stream from an NTRIP caster and relays it\n"
                         "to the receiver on a serial port. It is set up in its window; its settings\n"
                         "(Corvane.ini) and the caster's source table (sourcetable.dat) are kept beside\n"
                         "the program, where links named COM1 to COM12 name the serial devices.\n"
                         "\n"
                         "  --help     show this text and exit\n"
                         "  --version  show the version and exit\n"
                         "\n"
                         "Qt's own options (-platform, -style, -display, ...) are passed to Qt.\n";

} // namespace

std::optional<int> AnswerInformationOptions(int argc, const char* const* argv, std::FILE* out)
{
    // The first match in order wins: `--version --help` prints the version alone.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsageLine, out);
            std::fputs(kHelp, out);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("Corvane " CORVANE_VERSION "\n", out);
            return 0;
        }
    }
    return std::nullopt;
}

std::optional<int> RefuseUnknownArguments(int argc, const char* const* argv, std::FILE* err)
{
    if (argc < 2) {
        return std::nullopt;
    }
    // Just the first leftover is named; an empty one does not begin with '-', so it is reported as
    // unexpected.
    const char* const argument = argv[1];
    std::fprintf(err, "corvane: %s '%s'\n%s", argument[0] == '-' ? "unknown option" : "unexpected argument",
                 argument, kUsageLine);
    return 2;
}
