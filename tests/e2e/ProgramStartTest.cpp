#include "CaseName.h"
#include "TempProgramDir.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// The real program, copied into a directory of its own with nothing beside it but COMn links to
// nothing: it starts, runs its start-up (settings, port probe, source table) and waits for the
// user, and when it is ended without OK it leaves no files behind.
TEST(ProgramStartTest, StartsFromAnEmptyDirectoryAndWritesNothingUntilOk)
{
    test::TempProgramDir directory;
    ASSERT_TRUE(directory.LinkAllComPortsToNothing());
    const QString program = directory.CopyProgram();
    ASSERT_FALSE(program.isEmpty());

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), directory.Path(QStringLiteral("config")));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(directory.Path());
    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted(10000));

    // Still running after its start-up: the window is open and waiting.
    EXPECT_FALSE(process.waitForFinished(2000)) << process.readAllStandardError().toStdString();
    EXPECT_EQ(process.state(), QProcess::Running);

    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_TRUE(directory.ReadFile(QStringLiteral("Corvane.ini")).isEmpty());
    EXPECT_TRUE(directory.ReadFile(QStringLiteral("sourcetable.dat")).isEmpty());
}

struct InformationCase
{
    const char* name;
    const char* option;
    const char* firstLine;
};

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

} // namespace
