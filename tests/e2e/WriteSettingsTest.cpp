#include "CaseName.h"
#include "ChildProcess.h"
#include "QtPrinters.h"
#include "TempProgramDir.h"
#include "platform/CredentialStore.h"
#include "settings/SettingsCheck.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QFile>
#include <QProcess>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

using ::testing::EndsWith;
using ::testing::HasSubstr;

namespace {

// `corvane --write-settings`, the program itself, writing into a folder of the test's with the
// credential key of a configuration folder of the test's.
class WriteSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_program = m_programDir.CopyProgram();
        ASSERT_FALSE(m_program.isEmpty());
    }

    void TearDown() override { test::EndProcess(m_process); }

    // Runs it to its end with `options` after --dir, and CORVANE_LOGIN when `login` is given: its
    // exit code, or nothing when it did not end in time.
    std::optional<int> Write(const QString& folder, const QStringList& options, const QString& login = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.Path());
        environment.remove(QStringLiteral("CORVANE_LOGIN"));
        if (!login.isEmpty()) {
            environment.insert(QStringLiteral("CORVANE_LOGIN"), login);
        }
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        m_process.setProcessEnvironment(environment);
        test::StartEndingWithTheTest(
            m_process, m_program,
            QStringList{QStringLiteral("--write-settings"), QStringLiteral("--dir"), folder} + options);
        if (!m_process.waitForFinished(test::kProcessWaitMs) ||
            m_process.exitStatus() != QProcess::NormalExit) {
            return std::nullopt;
        }
        m_out = m_process.readAllStandardOutput();
        m_err = m_process.readAllStandardError();
        return m_process.exitCode();
    }

    // The store that opens what the program sealed.
    platform::CredentialStore Credentials() const
    {
        return platform::CredentialStore(m_config.Path("corvane"));
    }

    test::TempProgramDir m_programDir;
    test::TempProgramDir m_folder;
    test::TempProgramDir m_config;
    QString m_program;
    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
};

// A rover set up in one line: the folder is made, the file holds what the options say and the
// defaults, both the service's check and the window's reader take it, and the login is sealed and
// opens to what was given. A second write changes only what its options name.
TEST_F(WriteSettingsTest, WritesAFileThatTheServiceAndTheWindowTake)
{
    const QString folder = m_folder.Path(QStringLiteral("rover/settings/"));
    ASSERT_EQ(Write(folder,
                    {QStringLiteral("--caster"), QStringLiteral("caster.example.org:2102"),
                     QStringLiteral("--mount"), QStringLiteral("MPA1"), QStringLiteral("--protocol"),
                     QStringLiteral("2"), QStringLiteral("--port"), QStringLiteral("/dev/ttyACM0"),
                     QStringLiteral("--speed"), QStringLiteral("115200"), QStringLiteral("--output"),
                     QStringLiteral("port"), QStringLiteral("--position"), QStringLiteral("48.5,11.25,520"),
                     QStringLiteral("--gga-interval"), QStringLiteral("30")},
                    QStringLiteral("rover:s3cret")),
              0)
        << m_err.toStdString();
    const QString path = folder + QStringLiteral("Corvane.ini");
    EXPECT_EQ(m_out, "Settings written to " + path.toUtf8() + "\n");
    EXPECT_TRUE(m_err.isEmpty()) << m_err.toStdString();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_FALSE(written.contains("s3cret"));
    EXPECT_EQ(FindSettingsFault(written, Credentials()), std::nullopt);

    SettingsValues expected = DefaultSettings();
    expected.hostPort = QStringLiteral("caster.example.org:2102");
    expected.userPassword = QStringLiteral("rover:s3cret");
    expected.mountPoint = QStringLiteral("MPA1");
    expected.network = QStringLiteral("All");
    expected.protocol = NtripProtocol::Ntrip2;
    expected.portText = QStringLiteral("/dev/ttyACM0");
    expected.baudText = QStringLiteral("115200");
    expected.output = 0;
    expected.fixedLatitude = QStringLiteral("48.5");
    expected.fixedLongitude = QStringLiteral("11.25");
    expected.fixedHeight = QStringLiteral("520");
    expected.ggaInterval = 30;
    SettingsValues read;
    EXPECT_EQ(ParseSettings(written, read, Credentials()), QString());
    EXPECT_EQ(read, expected);

    ASSERT_EQ(Write(folder, {QStringLiteral("--speed"), QStringLiteral("9600")}), 0) << m_err.toStdString();
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    SettingsValues reread;
    EXPECT_EQ(ParseSettings(file.readAll(), reread, Credentials()), QString());
    expected.baudText = QStringLiteral("9600");
    EXPECT_EQ(reread, expected);
}

struct RefusedFileCase
{
    const char* name;
    QByteArray settings;
    const char* fault; // after the file's path
};

void PrintTo(const RefusedFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedFileTest : public WriteSettingsTest, public ::testing::WithParamInterface<RefusedFileCase>
{
};

const QByteArray kGoodStart = "[NtripCaster]\nIP Port=127.0.0.1:2101\nPassword=\n";

// A file that the service would refuse is not guessed at and rewritten: it stays byte for byte,
// and its fault is told as the service tells it.
TEST_P(RefusedFileTest, LeavesTheFileUntouched)
{
    ASSERT_TRUE(m_folder.WriteFile(QStringLiteral("Corvane.ini"), GetParam().settings));
    EXPECT_EQ(Write(m_folder.Path(), {QStringLiteral("--mount"), QStringLiteral("MPA2")}), 2);
    EXPECT_EQ(m_folder.ReadFile(QStringLiteral("Corvane.ini")), GetParam().settings);
    EXPECT_TRUE(m_out.isEmpty());
    EXPECT_THAT(m_err.toStdString(),
                HasSubstr(m_folder.Path(QStringLiteral("Corvane.ini")).toStdString() + GetParam().fault));
    EXPECT_THAT(m_err.toStdString(), EndsWith("; see corvane.ini(5)\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFileTest,
    ::testing::Values(RefusedFileCase{"MisspeltKey", kGoodStart + "Attempts=10\nTime=10\n",
                                      " line 4: Attempts=10: Attemps= belongs here"},
                      RefusedFileCase{"OutputOutOfRange",
                                      kGoodStart + "Attemps=10\nTime=10\n[Settings]\nOutput=7\n[COM-Port]\n",
                                      " line 7: Output=7: the output is 0 (COM port) or 1 (none)"},
                      RefusedFileCase{"LoginOfAnotherKey",
                                      "[NtripCaster]\nIP Port=127.0.0.1:2101\nPassword={secretbox}AAAA\n",
                                      " line 3: Password=…: "}),
    test::CaseName());

// A file copied from another account holds a login that this user's key cannot open: a login given
// anew replaces it, and the file's other lines stay as they were.
TEST_F(WriteSettingsTest, ReplacesALoginThatThisUserCannotOpen)
{
    SettingsValues stored = DefaultSettings();
    stored.hostPort = QStringLiteral("caster.example.org:2101");
    stored.mountPoint = QStringLiteral("MPA1");
    QByteArray copied = FormatSettings(stored, Credentials()).text;
    copied.replace("Password=\n", "Password={secretbox}AAAA\n");
    ASSERT_TRUE(m_folder.WriteFile(QStringLiteral("Corvane.ini"), copied));

    ASSERT_EQ(Write(m_folder.Path(), {}, QStringLiteral("rover:n3w")), 0) << m_err.toStdString();
    SettingsValues read;
    EXPECT_EQ(ParseSettings(m_folder.ReadFile(QStringLiteral("Corvane.ini")), read, Credentials()),
              QString());
    stored.userPassword = QStringLiteral("rover:n3w");
    EXPECT_EQ(read, stored);
}

// A login that is refused leaves no file behind.
TEST_F(WriteSettingsTest, RefusesALoginWithoutPassword)
{
    EXPECT_EQ(Write(m_folder.Path(), {QStringLiteral("--caster"), QStringLiteral("127.0.0.1:2101")},
                    QStringLiteral("rover")),
              2);
    EXPECT_THAT(m_err.toStdString(), HasSubstr("corvane: CORVANE_LOGIN is no user:password\n"));
    EXPECT_FALSE(QFile::exists(m_folder.Path(QStringLiteral("Corvane.ini"))));
}

} // namespace
