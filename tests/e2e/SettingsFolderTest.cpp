#include "CaseName.h"
#include "TempProgramDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Where the real program, copied into a folder of its own, says it keeps its files.
struct FolderCase
{
    const char* name;
    // The program's folder is made read-only, as an installed program's is.
    bool readOnly;
    // The program's modules stand where the install puts them.
    bool installedLayout;
    // An older version's Corvane.ini stands beside the program.
    bool settingsBeside;
    QStringList arguments;
    // The line that --help ends with; PROGRAM and CONFIG stand for the two folders.
    QString said;
};

void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsFolderTest : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P(SettingsFolderTest, HelpNamesTheFolderThatTheRunUses)
{
    const FolderCase& c = GetParam();
    if (c.readOnly && ::geteuid() == 0) {
        GTEST_SKIP() << "root writes every folder";
    }
    test::TempProgramDir copied;
    test::TempProgramDir home;
    const QString built = copied.CopyProgram();
    ASSERT_FALSE(built.isEmpty());
    // The program alone in a bin folder of a prefix of the test's own; --help needs no module.
    const QString folder = home.Path(QStringLiteral("prefix/bin/"));
    const QString program = folder + QStringLiteral("corvane");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(built, program));
    if (c.installedLayout) {
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral(CORVANE_MODULE_DIR)));
    }
    if (c.settingsBeside) {
        QFile settings(folder + QStringLiteral("Corvane.ini"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    }
    const QFileDevice::Permissions writable = QFile::permissions(folder);
    if (c.readOnly) {
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.Path(QStringLiteral("config")));
    process.setProcessEnvironment(environment);
    process.start(program, c.arguments + QStringList{QStringLiteral("--help")});
    const bool finished = process.waitForFinished(10000);
    QFile::setPermissions(folder, writable);
    ASSERT_TRUE(finished);
    EXPECT_EQ(process.exitCode(), 0);

    QString said = c.said;
    said.replace(QStringLiteral("PROGRAM"), folder)
        .replace(QStringLiteral("CONFIG"), home.Path(QStringLiteral("config")));
    const QString help = QString::fromLocal8Bit(process.readAllStandardOutput());
    EXPECT_TRUE(help.endsWith(QStringLiteral("\n\n") + said + QLatin1Char('\n'))) << help.toStdString();
    // --help makes no folder.
    EXPECT_FALSE(QDir(home.Path(QStringLiteral("config"))).exists());
}

const QString kInConfiguration = QStringLiteral(
    "Settings folder: CONFIG/corvane/ (the user's configuration, as the program is installed)");
const QString kBeside = QStringLiteral("Settings folder: PROGRAM (the program's own)");

INSTANTIATE_TEST_SUITE_P(
    Programs, SettingsFolderTest,
    ::testing::Values(
        // name, read-only, installed layout, older settings beside, arguments, what --help says
        FolderCase{"InAFolderOfItsOwn", false, false, false, {}, kBeside},
        FolderCase{"InAFolderThatItCannotWrite", true, false, false, {}, kInConfiguration},
        FolderCase{"Installed", false, true, false, {}, kInConfiguration},
        FolderCase{"InstalledWhereAnOlderVersionKeptItsSettings", false, true, true, {}, kBeside},
        FolderCase{"ToldByDir",
                   false,
                   true,
                   false,
                   {QStringLiteral("--dir"), QStringLiteral("/srv/rover")},
                   QStringLiteral("Settings folder: /srv/rover/")}),
    test::CaseName());

} // namespace
