/*
 * Installs the build into a temporary prefix and runs the installed program twice against a local
 * caster and a pseudo-terminal. The first run stores the stream's settings and ends; the second is
 * the service, which must find them through the same environment. The test then compares the bytes
 * at the receiver with those the caster sent, checks the request and stops the service. Both runs
 * share the fixture's folder, environment and receiver, so their order matters.
 */
#include "ChildProcess.h"
#include "PtyPair.h"
#include "TestCaster.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A rover as a new user sets it up: the program installed into a prefix, the stream set up with
// --write-settings alone (no window), and the installed service started without --dir, so that it
// finds what was written in the user's configuration folder.
class InstalledRoverJourney : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT here makes GoogleTest skip the test's body, though TearDown still runs.
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(m_receiver.IsOpen());
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(CORVANE_CMAKE),
                      {QStringLiteral("--install"), QStringLiteral(CORVANE_BUILD_DIR),
                       QStringLiteral("--prefix"), Path("prefix")});
        ASSERT_TRUE(install.waitForFinished(120000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
        m_program = Path("prefix/bin/corvane");
        ASSERT_TRUE(QFile::exists(m_program));

        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("HOME"), Path("home"));
        // Set along with HOME because an inherited XDG_CONFIG_HOME would take precedence and lead
        // the program to the developer's own settings.
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Path("home/.config"));
        m_environment.remove(QStringLiteral("DISPLAY"));
        m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // A login inherited from the developer's shell would hide whether the service reads the
        // stored one.
        m_environment.remove(QStringLiteral("CORVANE_LOGIN"));
    }

    // Matters when an ASSERT leaves the test early; after a full run the service has already ended
    // and this returns at once.
    void TearDown() override { test::EndProcess(m_service); }

    QString Path(const char* name) const { return m_root.filePath(QString::fromUtf8(name)); }

    // Declared first, so destroyed last: the folder is removed after the process object that uses
    // it is gone.
    QTemporaryDir m_root;
    test::PtyPair m_receiver;
    QString m_program;
    QProcessEnvironment m_environment;
    QProcess m_service;
};

TEST_F(InstalledRoverJourney, WrittenSettingsAloneRunTheInstalledServiceAndTheStreamArrivesWhole)
{
    constexpr qint64 kStreamLength = 30000;
    test::CasterReply reply = test::CasterReply::Stream("ICY 200 OK\r\n", kStreamLength, 0, 3000);
    reply.holdOpen = true;
    // Lives through both runs, because its port is written into the settings and the service
    // connects to it later.
    test::TestCaster caster({reply});

    // One line over SSH: the login from the environment, never on the command line.
    QProcess setUp;
    QProcessEnvironment withLogin = m_environment;
    withLogin.insert(QStringLiteral("CORVANE_LOGIN"), QStringLiteral("rover:s3cret"));
    setUp.setProcessEnvironment(withLogin);
    setUp.start(m_program, {QStringLiteral("--write-settings"), QStringLiteral("--caster"),
                            QStringLiteral("127.0.0.1:%1").arg(caster.Port()), QStringLiteral("--mount"),
                            QStringLiteral("MPA1"), QStringLiteral("--port"), m_receiver.SlavePath(),
                            QStringLiteral("--speed"), QStringLiteral("38400"), QStringLiteral("--output"),
                            QStringLiteral("port")});
    ASSERT_TRUE(setUp.waitForFinished(test::kProcessWaitMs));
    ASSERT_EQ(setUp.exitCode(), 0) << setUp.readAllStandardError().toStdString();

    // The file stands in the user's configuration folder, the login sealed; bin holds the program alone.
    QFile written(Path("home/.config/corvane/Corvane.ini"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray settings = written.readAll();
    // The closing newline makes the port match whole: without it, port 4000 would also match a
    // stored 40001.
    EXPECT_TRUE(settings.contains("IP Port=127.0.0.1:" + QByteArray::number(caster.Port()) + "\n"))
        << settings.constData();
    EXPECT_FALSE(settings.contains("s3cret"));
    EXPECT_EQ(QDir(Path("prefix/bin")).entryList(QDir::Files | QDir::System | QDir::Hidden),
              QStringList{QStringLiteral("corvane")});

    // This environment lacks CORVANE_LOGIN, so the login in the request below has to come from the
    // settings file.
    m_service.setProcessEnvironment(m_environment);
    test::StartEndingWithTheTest(m_service, m_program, {QStringLiteral("--headless")});
    ASSERT_TRUE(m_service.waitForStarted(test::kProcessWaitMs));

    EXPECT_EQ(m_receiver.Receive(kStreamLength, std::chrono::seconds(30)),
              test::StreamBytes(0, kStreamLength));
    ASSERT_FALSE(caster.Requests().isEmpty());
    const QByteArray request = caster.Requests().front();
    EXPECT_TRUE(request.startsWith("GET /MPA1 HTTP/1.0\r\n")) << request.constData();
    EXPECT_TRUE(
        request.contains("\r\nAuthorization: Basic " + QByteArray("rover:s3cret").toBase64() + "\r\n"))
        << request.constData();

    // SIGTERM reaches the program itself, as setpriv has replaced itself with it. NormalExit with
    // code 0 then shows that the program handled the signal and was not killed by it.
    m_service.terminate();
    ASSERT_TRUE(m_service.waitForFinished(test::kProcessWaitMs));
    EXPECT_EQ(m_service.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_service.exitCode(), 0);
    const QString said = QString::fromUtf8(m_service.readAllStandardOutput());
    EXPECT_TRUE(said.contains(QStringLiteral("folder %1/").arg(Path("home/.config/corvane"))))
        << said.toStdString();
}

} // namespace
