/*
 * Turns the demo's arguments into a DemoCommandLine that holds either filled options or just an
 * exit code. Every refusal goes through one helper, which prints the reason and the usage line and
 * yields 2, while help yields 0. Numbers are checked here, but the pause is handed to
 * ParseWindowArguments. The order of the checks decides which message the user sees when several
 * things are wrong.
 */
#include "DemoOptions.h"

#include "service/CommandLine.h"

#include <QCommandLineParser>

#include <array>

namespace {

constexpr char kUsageLine[] = "Usage: corvane-demo [options]\n";

DemoCommandLine Refused(const QString& reason, std::FILE* err)
{
    std::fprintf(err, "corvane-demo: %s\n%s", qPrintable(reason), kUsageLine);
    return {std::nullopt, 2};
}

// The parser names the program from the application object, which does not exist yet: its usage
// line gives way to the demo's own.
QString HelpText(const QCommandLineParser& parser)
{
    // The text after the first newline is kept; without a newline indexOf gives -1, so mid(0)
    // keeps the whole text.
    const QString text = parser.helpText();
    return QString::fromLatin1(kUsageLine) + text.mid(text.indexOf(QLatin1Char('\n')) + 1);
}

// Gives no value for text that is not a number, is negative or overflows an int: "15" gives 15,
// "-1" and "2s" give nothing. Zero is a value, so callers must test the optional and not the
// number.
std::optional<int> WholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= 0 ? std::optional<int>(value) : std::nullopt;
}

} // namespace

DemoCommandLine ReadDemoOptions(int argc, const char* const* argv, std::FILE* out, std::FILE* err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Runs Corvane against a caster on this machine that serves a recorded correction "
                       "stream, with a pseudo-terminal for the receiver, and prints the bytes the receiver "
                       "received when the window is closed."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    const QCommandLineOption seconds(
        QStringLiteral("seconds"),
        QStringLiteral("Press Start at once; <n> seconds after the stream has begun the caster stops "
                       "serving, and once the receiver has every byte served, press Stop and close the "
                       "window."),
        QStringLiteral("n"));
    const QCommandLineOption rate(QStringLiteral("rate"),
                                  QStringLiteral("Bytes per second the caster sends (0: as fast as read)."),
                                  QStringLiteral("bytes"), QStringLiteral("2000"));
    const QCommandLineOption pause(
        QStringLiteral("pause"),
        QStringLiteral("The relay's pause after each receive and each write (0 to 10000 ms; default "
                       "the window's)."),
        QStringLiteral("ms"));
    const QCommandLineOption recording(QStringLiteral("recording"),
                                       QStringLiteral("The RTCM 3 stream to serve."), QStringLiteral("file"),
                                       QStringLiteral(CORVANE_DEMO_DIR "/corrections.rtcm3"));
    const QCommandLineOption table(
        QStringLiteral("table"), QStringLiteral("The caster's source table, its records and end marker."),
        QStringLiteral("file"), QStringLiteral(CORVANE_DEMO_DIR "/sourcetable.txt"));
    parser.addOptions({help, seconds, rate, pause, recording, table});

    // parse() only records an error, where process() would print it and exit by itself; so the
    // message can go to `err` and the caller gets the exit code.
    if (!parser.parse(WithoutQtOptions(argc, argv))) {
        return Refused(parser.errorText(), err);
    }
    // Asked before the values are checked, so "--help --rate x" still prints the help, but an
    // unknown option has been refused by then.
    if (parser.isSet(help)) {
        std::fputs(qPrintable(HelpText(parser)), out);
        return {std::nullopt, 0};
    }
    if (!parser.positionalArguments().isEmpty()) {
        return Refused(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()),
                       err);
    }
    // Without --seconds the result is 0, the same as "--seconds 0": the user runs the window.
    // --rate needs no such case, as its default "2000" passes through the same check.
    const std::optional<int> runSeconds = parser.isSet(seconds) ? WholeNumber(parser.value(seconds)) : 0;
    const std::optional<int> bytesPerSecond = WholeNumber(parser.value(rate));
    if (!runSeconds || !bytesPerSecond) {
        return Refused(QStringLiteral("--seconds and --rate take a whole number of 0 or more"), err);
    }
    DemoOptions options;
    options.serving = std::chrono::seconds(*runSeconds);
    options.bytesPerSecond = *bytesPerSecond;
    options.recording = parser.value(recording);
    options.table = parser.value(table);
    if (parser.isSet(pause)) {
        // The program's own reading of --pause, so that the demo takes what the program takes.
        const QByteArray value = parser.value(pause).toLocal8Bit();
        // The array only points into `value`, which must outlive the parse; the first entry stands
        // where argv holds the program's name.
        const std::array<const char*, 3> pauseArguments{"corvane", "--pause", value.constData()};
        const WindowArguments window = ParseWindowArguments(3, pauseArguments.data());
        if (!window.refusal.empty()) {
            return Refused(QStringLiteral("--pause takes 0 to 10000 milliseconds"), err);
        }
        options.relayPause = window.relayPause;
    }
    return {options, 0};
}
