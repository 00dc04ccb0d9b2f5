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

} // namespace
