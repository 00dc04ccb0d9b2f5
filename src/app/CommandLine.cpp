#include "CommandLine.h"

#include <cstring>

namespace {

constexpr char kUsage[] = "Usage: corvane [--help] [--version]\n"
                          "\n"
                          "Corvane receives a GNSS correction stream from an NTRIP caster and relays it\n"
                          "to the receiver on a serial port. It is set up in its window; its settings\n"
                          "(Corvane.ini) and the caster's source table (sourcetable.dat) are kept beside\n"
                          "the program, where links named COM1 to COM12 name the serial devices.\n"
                          "\n"
                          "  --help     show this text and exit\n"
                          "  --version  show the version and exit\n";

} // namespace

std::optional<int> AnswerInformationOptions(int argc, const char* const* argv, std::FILE* out)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, out);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("Corvane " CORVANE_VERSION "\n", out);
            return 0;
        }
    }
    return std::nullopt;
}
