#include "CaseName.h"
#include "ControllerFixture.h"
#include "SampleSourceTable.h"
#include "SettingsValuesPrinter.h"
#include "app/CClientDlg.h"
#include "control/StatusTexts.h"
#include "support/SettingsChange.h"
#include "ui/MainWindowTemplate.h"

#include <QDir>
#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using ::testing::HasSubstr;

namespace {

const QString kIni = QStringLiteral("Corvane.ini");

// What stands at `path`, and through a link, what the link leads to.
std::string Describe(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    auto kind = [](const struct stat& info) -> std::string {
        if (S_ISREG(info.st_mode)) {
            return "plain file";
        }
        if (S_ISDIR(info.st_mode)) {
            return "directory";
        }
        if (S_ISFIFO(info.st_mode)) {
            return "FIFO";
        }
        if (S_ISCHR(info.st_mode)) {
            return "character device";
        }
        return S_ISLNK(info.st_mode) ? "link" : "other";
    };
    struct stat info = {};
    if (::lstat(name.constData(), &info) != 0) {
        return "nothing";
    }
    std::string described = kind(info);
    if (S_ISLNK(info.st_mode)) {
        described += " to " + QFile::symLinkTarget(path).toStdString();
        struct stat target = {};
        described += ::stat(name.constData(), &target) == 0 ? ", a " + kind(target) : ", which leads nowhere";
    }
    return described;
}

// Things that stand where Corvane.ini should, none of them a plain file.
struct NotPlainCase
{
    const char* name;
    // Puts it at `path`, in the program directory `directory`.
    void (*make)(const QString& path, const QString& directory);
    // What the terminal is told of it, after "it ".
    QString (*reason)(const QString& directory);

    friend void PrintTo(const NotPlainCase& c, std::ostream* out) { *out << c.name; }
};

// Releases a start-up that waits in the open of a FIFO, by opening its other end, should the
// start-up not have come back within a generous bound: a test that failed, instead of one that hangs.
class FifoWatchdog
{
public:
    explicit FifoWatchdog(const QString& path)
        : m_thread([this, name = QFile::encodeName(path)] {
              if (m_done.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
                  m_blocked = true;
                  const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      ::close(fd);
                  }
              }
          })
    {
    }
    ~FifoWatchdog() { Done(); }

    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    // True when the start-up waited in the open.
    bool Done()
    {
        if (m_thread.joinable()) {
            m_done.set_value();
            m_thread.join();
        }
        return m_blocked;
    }

private:
    std::promise<void> m_done;
    std::atomic<bool> m_blocked = false;
    std::thread m_thread;
};

class SettingsNotPlainFileTest : public test::ControllerFixture,
                                 public ::testing::WithParamInterface<NotPlainCase>
{
protected:
    void BeforeStartUp(CClientDlg&) override
    {
        WriteFile("sourcetable.dat", test::kSampleTable);
        GetParam().make(Path(kIni), Path());
        if (HasFatalFailure()) {
            return;
        }
        m_before = Describe(Path(kIni));
        if (m_before == "FIFO") {
            m_watchdog = std::make_unique<FifoWatchdog>(Path(kIni));
        }
        ::testing::internal::CaptureStderr();
    }

    std::string m_before;
    std::unique_ptr<FifoWatchdog> m_watchdog;
};

// It is neither opened nor replaced: start-up goes on at once with the defaults and says why on
// the terminal and the status line; closing the window leaves it as it was.
TEST_P(SettingsNotPlainFileTest, IsLeftAloneWithTheReasonOnTheTerminalAndTheStatusLine)
{
    const std::string said = ::testing::internal::GetCapturedStderr();
    if (m_watchdog) {
        EXPECT_FALSE(m_watchdog->Done()) << "start-up waited in the open of the FIFO";
    }
    const QString reason = QStringLiteral("it ") + GetParam().reason(Path());
    EXPECT_THAT(said, HasSubstr((QStringLiteral("Corvane: The settings were not read from ") + Path(kIni) +
                                 QStringLiteral(": ") + reason + QStringLiteral("; the defaults are used.\n"))
                                    .toStdString()));
    SettingsValues defaults;
    ApplySettingsDefaults(defaults);
    defaults.hostPort = m_dlg->Engine().Settings().hostPort; // the fixture's, as nothing was read
    EXPECT_EQ(m_dlg->Engine().Settings(), defaults);
    EXPECT_EQ(Text(ui::IDC_STATUS), kSettingsNotPlainFile);

    ::testing::internal::CaptureStderr();
    m_dlg->close();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              (QStringLiteral("Corvane: The settings could not be saved to ") + Path(kIni) +
               QStringLiteral(": ") + reason + QLatin1Char('\n'))
                  .toStdString());
    EXPECT_EQ(Describe(Path(kIni)), m_before);
}

const NotPlainCase kNotPlainCases[] = {
    {"Fifo",
     [](const QString& path, const QString&) {
         ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
     },
     [](const QString&) { return QStringLiteral("is a FIFO"); }},
    {"Directory", [](const QString& path, const QString&) { ASSERT_TRUE(QDir().mkdir(path)); },
     [](const QString&) { return QStringLiteral("is a directory"); }},
    {"LinkToADevice",
     [](const QString& path, const QString&) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), path)); },
     [](const QString&) { return QStringLiteral("is a link to /dev/null, a character device"); }},
    // The link may lead where a file of the user's once was: none is made there.
    {"LinkToNothing",
     [](const QString& path, const QString& directory) {
         ASSERT_TRUE(QFile::link(directory + QStringLiteral("gone/Corvane.ini"), path));
     },
     [](const QString& directory) {
         return QStringLiteral("is a link to ") + directory +
                QStringLiteral("gone/Corvane.ini, which does not exist");
     }},
    {"LinkToItself", [](const QString& path, const QString&) { ASSERT_TRUE(QFile::link(path, path)); },
     [](const QString&) { return QStringLiteral("is a link that leads back to itself"); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, SettingsNotPlainFileTest, ::testing::ValuesIn(kNotPlainCases),
                         test::CaseName());

// A user keeps the settings elsewhere and links them beside the program.
class SettingsLinkTest : public test::ControllerFixture
{
protected:
    void BeforeStartUp(CClientDlg&) override
    {
        WriteFile("sourcetable.dat", test::kSampleTable);
        ASSERT_TRUE(QDir(Path()).mkdir(QStringLiteral("mine")));
        WriteFile("mine/settings.ini", "[NtripCaster]\nIP Port=127.0.0.1:2\nPassword=\nAttemps=3\nTime=5\n");
        ASSERT_TRUE(QFile::link(QStringLiteral("mine/settings.ini"), Path(kIni)));
    }
};

TEST_F(SettingsLinkTest, LinkToAPlainFileIsReadAndWrittenThrough)
{
    EXPECT_EQ(m_dlg->Engine().Settings().hostPort, QStringLiteral("127.0.0.1:2"));
    EXPECT_NE(Text(ui::IDC_STATUS), kSettingsNotPlainFile);
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.attempts = 7; });

    m_dlg->close();

    EXPECT_EQ(Describe(Path(kIni)), "link to " + Path("mine/settings.ini").toStdString() + ", a plain file");
    EXPECT_TRUE(ReadFile("mine/settings.ini")
                    .startsWith("[NtripCaster]\nIP Port=127.0.0.1:2\nPassword=\nAttemps=7\n"));
    EXPECT_EQ(QDir(Path("mine")).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.ini"});
}

} // namespace
