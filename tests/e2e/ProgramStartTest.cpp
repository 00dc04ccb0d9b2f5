#include "CaseName.h"
#include "TempProgramDir.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <string>

namespace {

// The real program, copied into a directory of its own with nothing beside it but COMn links to
// nothing and its own configuration folder, started there.
class ProgramInItsDirectory
{
public:
    // `platform` is QT_QPA_PLATFORM, or nullptr for none; no display is named either way.
    bool Start(const QStringList& arguments, const char* platform)
    {
        if (!directory.LinkAllComPortsToNothing()) {
            return false;
        }
        const QString program = directory.CopyProgram();
        if (program.isEmpty()) {
            return false;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (platform != nullptr) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromUtf8(platform));
        }
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), directory.Path(QStringLiteral("config")));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(directory.Path());
        process.start(program, arguments);
        return process.waitForStarted(10000);
    }

    test::TempProgramDir directory;
    QProcess process; // after the directory, so that it ends first
};

struct StartCase
{
    const char* name;
    QStringList arguments;
    const char* platform; // QT_QPA_PLATFORM, or nullptr for none
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramStartTest : public ::testing::TestWithParam<StartCase>
{
};

// The real program, copied into a directory of its own with nothing beside it but COMn links to
// nothing: it starts, runs its start-up (settings, port probe, source table) and waits for the
// user, and when it is ended without OK it leaves no files behind. Qt's own options are Qt's:
// given only as an option, the platform still starts the window.
TEST_P(ProgramStartTest, StartsFromAnEmptyDirectoryAndWritesNothingUntilOk)
{
    ProgramInItsDirectory started;
    ASSERT_TRUE(started.Start(GetParam().arguments, GetParam().platform));
    QProcess& process = started.process;
    const test::TempProgramDir& directory = started.directory;

    // Still running after its start-up: the window is open and waiting.
    EXPECT_FALSE(process.waitForFinished(2000)) << process.readAllStandardError().toStdString();
    EXPECT_EQ(process.state(), QProcess::Running);

    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_TRUE(directory.ReadFile(QStringLiteral("Corvane.ini")).isEmpty());
    EXPECT_TRUE(directory.ReadFile(QStringLiteral("sourcetable.dat")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Starts, ProgramStartTest,
    ::testing::Values(
        StartCase{"NoArguments", {}, "offscreen"},
        StartCase{"QtPlatformOption", {QStringLiteral("-platform"), QStringLiteral("offscreen")}, nullptr},
        StartCase{"QtOptionsWithDoubleDash",
                  {QStringLiteral("--platform"), QStringLiteral("offscreen"), QStringLiteral("-reverse")},
                  nullptr}),
    test::CaseName());

struct InformationCase
{
    const char* name;
    const char* option;
    const char* firstLine;
};

void PrintTo(const InformationCase& c, std::ostream* os)
{
    *os << c.name;
}

class InformationOptionTest : public ::testing::TestWithParam<InformationCase>
{
};

// Answered as a Linux program does: printed, exit code 0, no window. Without a display, so a
// window that opened by mistake would fail the start.
TEST_P(InformationOptionTest, PrintsAndExitsWithoutAWindow)
{
    test::TempProgramDir directory;
    const QString program = directory.CopyProgram();
    ASSERT_FALSE(program.isEmpty());

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(environment);
    process.start(program, {QString::fromUtf8(GetParam().option)});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QByteArray output = process.readAllStandardOutput();
    EXPECT_TRUE(output.startsWith(GetParam().firstLine)) << output.toStdString();
    EXPECT_TRUE(directory.ReadFile(QStringLiteral("Corvane.ini")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Options, InformationOptionTest,
                         ::testing::Values(InformationCase{"Version", "--version",
                                                           "Corvane " CORVANE_VERSION "\n"},
                                           InformationCase{"Help", "--help", "Usage: corvane"}),
                         test::CaseName());

struct RefusalCase
{
    const char* name;
    QStringList arguments;
    const char* refused; // the argument that the first line names
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedArgumentTest : public ::testing::TestWithParam<RefusalCase>
{
};

// Anything that is neither the program's nor Qt's is refused before any window: the argument
// named, the usage line, exit code 2, and nothing written.
TEST_P(RefusedArgumentTest, NamesItWithTheUsageAndExitsWithTwo)
{
    ProgramInItsDirectory started;
    ASSERT_TRUE(started.Start(GetParam().arguments, "offscreen"));
    QProcess& process = started.process;
    const test::TempProgramDir& directory = started.directory;
    // A window that opened would wait for the user and never end by itself.
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 2);
    // Qt may warn of its own first (a missing runtime directory); the refusal ends the output.
    const std::string refused = GetParam().refused;
    const std::string expected =
        "corvane: " + std::string(refused.starts_with('-') ? "unknown option" : "unexpected argument") +
        " '" + refused + "'\nUsage: corvane [--help] [--version]\n";
    const std::string errors = process.readAllStandardError().toStdString();
    EXPECT_TRUE(errors.ends_with(expected)) << errors;
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(directory.ReadFile(QStringLiteral("Corvane.ini")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Arguments, RefusedArgumentTest,
                         ::testing::Values(RefusalCase{"LongOption", {QStringLiteral("--bogus")}, "--bogus"},
                                           RefusalCase{"ShortOption", {QStringLiteral("-x")}, "-x"},
                                           RefusalCase{"StrayArgument", {QStringLiteral("stray")}, "stray"},
                                           RefusalCase{"AfterAQtOption",
                                                       {QStringLiteral("-style"), QStringLiteral("Fusion"),
                                                        QStringLiteral("--bogus")},
                                                       "--bogus"}),
                         test::CaseName());

} // namespace
