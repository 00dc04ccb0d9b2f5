#include "CaseName.h"
#include "SampleSourceTable.h"
#include "TempProgramDir.h"
#include "UsageText.h"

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
        StartCase{"RelayPause", {QStringLiteral("--pause"), QStringLiteral("0")}, "offscreen"},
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
    const char* reason; // the refusal's first line
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedArgumentTest : public ::testing::TestWithParam<RefusalCase>
{
};

// Anything that is neither the program's nor Qt's is refused before any window, on a machine
// without a display too, where the display library would abort the program: the reason, the usage
// line, exit code 2, and nothing written.
TEST_P(RefusedArgumentTest, NamesItWithTheUsageAndExitsWithTwo)
{
    ProgramInItsDirectory started;
    ASSERT_TRUE(started.Start(GetParam().arguments, "xcb"));
    QProcess& process = started.process;
    const test::TempProgramDir& directory = started.directory;
    // A window that opened would wait for the user and never end by itself.
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 2);
    const std::string expected = std::string(GetParam().reason) + "\n" + test::kUsageLine;
    EXPECT_EQ(process.readAllStandardError().toStdString(), expected);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(directory.ReadFile(QStringLiteral("Corvane.ini")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, RefusedArgumentTest,
    ::testing::Values(
        RefusalCase{"LongOption", {QStringLiteral("--bogus")}, "corvane: unknown option '--bogus'"},
        RefusalCase{"MistypedService", {QStringLiteral("--headles")}, "corvane: unknown option '--headles'"},
        RefusalCase{"ShortOption", {QStringLiteral("-x")}, "corvane: unknown option '-x'"},
        RefusalCase{"StrayArgument", {QStringLiteral("stray")}, "corvane: unexpected argument 'stray'"},
        RefusalCase{"PauseTooLong",
                    {QStringLiteral("--pause"), QStringLiteral("99999")},
                    "corvane: option '--pause' takes 0 to 10000 milliseconds, not '99999'"},
        RefusalCase{
            "FolderWithoutItsName", {QStringLiteral("--dir")}, "corvane: option '--dir' needs a folder"},
        RefusalCase{"AfterAQtOption",
                    {QStringLiteral("-style"), QStringLiteral("Fusion"), QStringLiteral("--bogus")},
                    "corvane: unknown option '--bogus'"},
        RefusalCase{"QtOptionWithoutItsValue",
                    {QStringLiteral("-platform")},
                    "corvane: option '-platform' needs a value"},
        RefusalCase{"SettingOfTheService",
                    {QStringLiteral("--headless"), QStringLiteral("--output"), QStringLiteral("0")},
                    "corvane: option '--output' cannot be '0': the output is port (the COM port) or none"},
        RefusalCase{"SettingWithoutAMode",
                    {QStringLiteral("--caster"), QStringLiteral("127.0.0.1:2101")},
                    "corvane: unknown option '--caster'"}),
    test::CaseName());

struct ListingCase
{
    const char* name;
    bool table;      // the sample table as sourcetable.dat
    const char* ini; // Corvane.ini, or nullptr for none
    int exitCode;
    const char* output;
    const char* errors; // how standard error ends
};

void PrintTo(const ListingCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListOptionTest : public ::testing::TestWithParam<ListingCase>
{
};

// The streams of the folder that --dir names, not of the program's, printed without a display:
// a window that opened by mistake would fail the start. A fixed position there sorts them by
// distance; no table gives the window's error and exit code 2. Nothing is written either way.
TEST_P(ListOptionTest, PrintsTheCachedStreamsOfTheFolder)
{
    test::TempProgramDir programDirectory;
    const QString program = programDirectory.CopyProgram();
    ASSERT_FALSE(program.isEmpty());
    ASSERT_TRUE(programDirectory.WriteFile(QStringLiteral("sourcetable.dat"), "ENDSOURCETABLE\r\n"));
    test::TempProgramDir folder;
    if (GetParam().table) {
        ASSERT_TRUE(folder.WriteFile(QStringLiteral("sourcetable.dat"), test::kSampleTable));
    }
    if (GetParam().ini != nullptr) {
        ASSERT_TRUE(folder.WriteFile(QStringLiteral("Corvane.ini"), GetParam().ini));
    }

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.Path(QStringLiteral("config")));
    process.setProcessEnvironment(environment);
    process.start(program, {QStringLiteral("--list"), QStringLiteral("--dir"), folder.Path()});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    const std::string errors = process.readAllStandardError().toStdString();
    EXPECT_EQ(process.exitCode(), GetParam().exitCode) << errors;
    EXPECT_EQ(process.readAllStandardOutput().toStdString(), GetParam().output);
    EXPECT_TRUE(errors.ends_with(GetParam().errors)) << errors;
    EXPECT_EQ(folder.ReadFile(QStringLiteral("Corvane.ini")), QByteArray(GetParam().ini));
    EXPECT_EQ(folder.ReadFile(QStringLiteral("sourcetable.dat")), GetParam().table ? test::kSampleTable : "");
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ListOptionTest,
    ::testing::Values(
        ListingCase{"FixedPosition", true, "[Position]\nLatitude=50.0\nLongitude=8.0\nHeight=120\n", 0,
                    "Mount point\tNetwork\tFormat\tPosition\tAuthentication\tDistance (km)\n"
                    "MPA1\tNETA\tRTCM 2.3\tno\tbasic\t44.4\n"
                    "MPA2\tNETA\tRTCM 3.0\tyes\tnone\t54.8\n"
                    "MPC1\tNETC\tRAW\tno\tnone\t599.7\n"
                    "MPB1\tNET/B\tRTCM 3.2\tno\tnone\t644.6\n",
                    ""},
        // A position that does not read is refused, as the service refuses it.
        ListingCase{"GarbledPosition", true, "[Position]\nLatitude=north\nLongitude=8.0\nHeight=120\n", 2, "",
                    "line 2: the fixed position does not read; under [Position], Latitude= and "
                    "Longitude= are decimal degrees (-90 to 90, -180 to 180) and Height= metres "
                    "(-1000 to 100000), with . as the decimal point; see corvane.ini(5)\n"},
        ListingCase{"NoTable", false, "[Position]\nLatitude=50.0\nLongitude=8.0\nHeight=120\n", 2, "",
                    "ERROR: Corrupt or no source table.\n"}),
    test::CaseName());

} // namespace
