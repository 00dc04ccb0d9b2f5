#include "CaseName.h"
#include "FileAccess.h"
#include "RefusedKeys.h"
#include "SettingsFixture.h"
#include "support/RunEngineInside.h"
#include "support/SettingsChange.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

const QString kPair = QString::fromUtf8("rover7:s\xC3\xA9"
                                        "cret");

const SettingsValues kValues{
    .hostPort = QStringLiteral("caster.test:2101/Caster"),
    .userPassword = kPair,
    .attempts = -3,
    .seconds = -294967296, // 4000000000 as the controller holds it
    .output = 0,
    .portText = QStringLiteral("COM12"),
    .baudText = QStringLiteral("115200"),
    .dataBitsText = QStringLiteral("7 data bits"),
    .parityText = QStringLiteral("odd parity"),
    .stopBitsText = QStringLiteral("2 stop bits"),
    .mountPoint = QString::fromUtf8("M\xC3\xBCnchen0"),
    .network = QStringLiteral("EUREF"),
};

// The values as read when no key opens the stored pair, whose stored form `sealed` is kept.
SettingsValues WithoutPair(SettingsValues values, const QByteArray& sealed = QByteArray())
{
    values.userPassword.clear();
    values.unreadCredential = sealed;
    return values;
}

class SettingsWriterTest : public test::SettingsFixture
{
protected:
    // The stored form of the pair, as the file holds it.
    QByteArray StoredPair() const
    {
        for (const QByteArray& line : ReadFile(kFileName).split('\n')) {
            if (line.startsWith("Password=")) {
                return line.sliced(9);
            }
        }
        return {};
    }

    // The file must hold the pair in no form that gives it away.
    void ExpectNoPairInFile() const
    {
        const QByteArray file = ReadFile(kFileName);
        const QStringList parts = kPair.split(QLatin1Char(':')) << kPair;
        for (const QString& part : parts) {
            EXPECT_FALSE(file.contains(part.toUtf8())) << file.toStdString();
        }
        EXPECT_TRUE(file.contains(QByteArray("\nPassword=") + platform::CredentialStore::kMarker));
    }
};

TEST_F(SettingsWriterTest, WritesSixteenLinesFromTheMembers)
{
    const auto dlg = Controller();
    ChangeSettings(dlg->Engine(), [&](SettingsValues& s) {
        s.hostPort = QStringLiteral("caster.test:2101");
        s.attempts = 3;
        s.seconds = static_cast<int32_t>(4000000000u);
        s.output = 1;
        s.portText = QStringLiteral("COM2");
        s.baudText = QStringLiteral("9600");
        s.dataBitsText = QStringLiteral("8 data bits");
        s.parityText = QStringLiteral("no parity");
        s.stopBitsText = QStringLiteral("1 stop bit");
    });
    ChangeSettings(dlg->Engine(), [&](SettingsValues& s) {
        s.mountPoint = QString::fromUtf8("M\xC3\xBCnchen0");
        s.network = QStringLiteral("IGS");
    });

    dlg->Engine().WriteSettings();

    // An empty credential is written empty: there is nothing to protect.
    EXPECT_EQ(ReadFile(kFileName), QByteArray("[NtripCaster]\n"
                                              "IP Port=caster.test:2101\n"
                                              "Password=\n"
                                              "Attemps=3\n"
                                              "Time=-294967296\n"
                                              "[Settings]\n"
                                              "Output=1\n"
                                              "[COM-Port]\n"
                                              "COM-Port=COM2\n"
                                              "Baudrate=9600\n"
                                              "Databits=8 data bits\n"
                                              "Parity=no parity\n"
                                              "Stop Bits=1 stop bit\n"
                                              "[GNSS]\n"
                                              "Mount Point=M\xC3\xBCnchen0\n"
                                              "Network=IGS\n"));
}

TEST_F(SettingsWriterTest, ValuesComeBackWithThePairProtected)
{
    Write(kValues);

    ExpectNoPairInFile();
    const auto dlg = Controller();
    ::testing::internal::CaptureStderr();
    dlg->Engine().ReadSettings();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(dlg->Engine().Settings(), kValues);
    EXPECT_EQ(static_cast<uint32_t>(dlg->Engine().Settings().seconds), 4000000000u);
}

TEST_F(SettingsWriterTest, PlainPairIsReadAndProtectedAtTheNextWrite)
{
    WriteFile(kFileName, "[NtripCaster]\nIP Port=caster.test:2101\nPassword=" + kPair.toUtf8() + "\n");
    const auto dlg = Controller();
    dlg->Engine().ReadSettings();
    EXPECT_EQ(dlg->Engine().Settings().userPassword, kPair);

    dlg->Engine().WriteSettings();

    ExpectNoPairInFile();
    EXPECT_EQ(ReadBack().userPassword, kPair);
}

TEST_F(SettingsWriterTest, PairProtectedWithAnotherKeyReadsEmpty)
{
    Write(kValues);
    QTemporaryDir otherUser;
    platform::CredentialStore::OverrideKeyDirectory(otherUser.path());

    ::testing::internal::CaptureStderr();
    const SettingsValues read = ReadBack();
    const std::string said = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(read, WithoutPair(kValues, StoredPair()));
    EXPECT_EQ(QString::fromStdString(said), QStringLiteral("Corvane: the credential key ") +
                                                otherUser.path() +
                                                QStringLiteral("/credential.key does not exist; the stored "
                                                               "password was not read.\n"));
}

// A refused key is named on standard error, so that a user who finds the password empty learns why.
// The stored pair is written back as it was, so that it opens again once the key is mended.
class RefusedKeyTest : public SettingsWriterTest, public ::testing::WithParamInterface<test::RefusedKeyCase>
{
};

TEST_P(RefusedKeyTest, PasswordReadsEmptyIsKeptAndOpensWithTheKeyMended)
{
    Write(kValues);
    const QByteArray sealed = StoredPair();
    const QString keyPath = platform::CredentialStore().KeyPath();
    QFile keyFile(keyPath);
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    const QByteArray key = keyFile.readAll();
    keyFile.close();
    GetParam().spoil(keyPath);
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }

    const auto dlg = Controller();
    ::testing::internal::CaptureStderr();
    dlg->Engine().ReadSettings();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(dlg->Engine().Settings(), WithoutPair(kValues, sealed));
    EXPECT_EQ(QString::fromStdString(said), QStringLiteral("Corvane: the credential key ") + keyPath +
                                                QLatin1Char(' ') + QLatin1String(GetParam().problem) +
                                                QStringLiteral("; the stored password was not read.\n"));

    dlg->Engine().WriteSettings();
    EXPECT_EQ(StoredPair(), sealed);

    // The user puts the key back as it was made.
    ASSERT_TRUE(QFile::remove(keyPath));
    ASSERT_TRUE(keyFile.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    ASSERT_TRUE(keyFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_EQ(keyFile.write(key), key.size());
    keyFile.close();
    EXPECT_EQ(ReadBack(), kValues);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedKeyTest, ::testing::ValuesIn(test::kRefusedKeyCases),
                         test::CaseName());

// Every value at the longest that its dialog lets the user type, in characters of three UTF-8
// bytes, and a stream from a table: the file passes 1024 bytes, and every value comes back.
struct LimitCase
{
    const char* name;
    void (*lengthen)(SettingsValues& values);
};

void PrintTo(const LimitCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsAtTheirLimitsTest : public test::SettingsFixture,
                                  public ::testing::WithParamInterface<LimitCase>
{
};

// Characters of three UTF-8 bytes each.
QString Wide(qsizetype count)
{
    return QString(count, QChar(0x20AC));
}

// The caster, the pair, the reconnection numbers and the serial texts at their dialogs' limits.
void AtDialogLimits(SettingsValues& v)
{
    v.hostPort = Wide(CBroadcasterDlg::kHostPortLimit);
    v.userPassword = Wide(24) + QLatin1Char(':') + Wide(CBroadcasterDlg::kUserPasswordLimit - 25);
    v.attempts = CBroadcasterDlg::kMaxReconnectNumber;
    v.seconds = CBroadcasterDlg::kMaxReconnectNumber;
    v.portText = Wide(CComPortDlg::kPortTextLimit);
    v.baudText = Wide(10);
    v.dataBitsText = Wide(15);
    v.parityText = Wide(15);
    v.stopBitsText = Wide(15);
}

TEST_P(SettingsAtTheirLimitsTest, ComeBackWhole)
{
    SettingsValues values = kValues;
    GetParam().lengthen(values);

    Write(values);

    EXPECT_GT(ReadFile(kFileName).size(), 1024);
    EXPECT_EQ(ReadBack(), values);
}

const LimitCase kLimitCases[] = {
    {"WithALongMountPoint",
     [](SettingsValues& v) {
         AtDialogLimits(v);
         v.mountPoint = Wide(100);
     }},
    // A record's fields share one line of the table, which the parser reads in a window of 8000
    // bytes: a mount point or a network name can come close to that.
    {"WithAMountPointAndANetworkAsLongAsATableLine",
     [](SettingsValues& v) {
         AtDialogLimits(v);
         v.mountPoint = Wide(2600);
         v.network = Wide(2600);
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, SettingsAtTheirLimitsTest, ::testing::ValuesIn(kLimitCases),
                         test::CaseName());

TEST_F(SettingsWriterTest, FailedWriteLeavesThePreviousFileWhole)
{
    const QByteArray previous = "[NtripCaster]\nIP Port=old.test:2101\n";
    WriteFile(kFileName, previous);
    const auto dlg = Controller();
    SettingsValues values = kValues;
    values.userPassword.clear();
    dlg->Engine().TakeSettings(values);

    {
        // The write fails past the previous file's length.
        const test::FileSizeLimit limit(previous.size());
        dlg->Engine().WriteSettings();
    }

    EXPECT_EQ(ReadFile(kFileName), previous);
    EXPECT_EQ(QDir(Path()).entryList(QDir::Files | QDir::Hidden), QStringList{kFileName});
}

TEST_F(SettingsWriterTest, WritableFileIsWrittenInPlaceWhereNoFileCanBeMade)
{
    WriteFile(kFileName, "[NtripCaster]\nIP Port=old.test:2101\n");
    // Without the pair no key is made: the key directory is not this test's concern.
    const SettingsValues values = WithoutPair(kValues);
    test::Chmod(Path(kFileName), 0666);
    {
        const test::DirectoryMode readOnly(Path(), 0555);
        const test::FileAccessAsNobody nobody;
        if (test::CanCreateFileIn(Path())) {
            GTEST_SKIP() << "files are still made in a directory of mode 0555: the test runs as root, "
                            "and this system does not let it check file access as another user";
        }
        if (!QFile(Path(kFileName)).open(QIODevice::Append)) {
            GTEST_SKIP() << "user nobody cannot reach the test's directory " << Path().toStdString();
        }
        Write(values);
    }

    EXPECT_EQ(ReadBack(), values);
    EXPECT_EQ(QDir(Path()).entryList(QDir::Files | QDir::Hidden), QStringList{kFileName});
}

TEST_F(SettingsWriterTest, FileThatCannotBeCreatedIsLeftAlone)
{
    const auto dlg = Controller();
    dlg->Engine().SetSettingsPath(Path(QStringLiteral("missing/Corvane.ini")));
    ChangeSettings(dlg->Engine(), [&](SettingsValues& s) { s.network = QStringLiteral("EUREF"); });

    dlg->Engine().WriteSettings();

    EXPECT_FALSE(QFile::exists(dlg->Engine().SettingsPath()));
    EXPECT_EQ(dlg->Engine().Settings().network, QStringLiteral("EUREF"));
}

// Key directories where no key can be had, and what the writer says about each.
struct NoKeyCase
{
    const char* name;
    void (*prepare)(const QString& keyDirectory);
    QString (*problem)(const QString& keyDirectory);
};

void PrintTo(const NoKeyCase& c, std::ostream* out)
{
    *out << c.name;
}

class NoUsableKeyTest : public test::SettingsFixture, public ::testing::WithParamInterface<NoKeyCase>
{
};

// The pair is lost, but not the other eleven values with it.
TEST_P(NoUsableKeyTest, WritesEverySettingButThePairAndSaysWhy)
{
    const QString keyDirectory = m_keys.filePath(QStringLiteral("parent/corvane"));
    GetParam().prepare(keyDirectory);
    platform::CredentialStore::OverrideKeyDirectory(keyDirectory);

    ::testing::internal::CaptureStderr();
    Write(kValues);
    const std::string said = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(ReadFile(kFileName), QByteArray("[NtripCaster]\n"
                                              "IP Port=caster.test:2101/Caster\n"
                                              "Password=\n"
                                              "Attemps=-3\n"
                                              "Time=-294967296\n"
                                              "[Settings]\n"
                                              "Output=0\n"
                                              "[COM-Port]\n"
                                              "COM-Port=COM12\n"
                                              "Baudrate=115200\n"
                                              "Databits=7 data bits\n"
                                              "Parity=odd parity\n"
                                              "Stop Bits=2 stop bits\n"
                                              "[GNSS]\n"
                                              "Mount Point=M\xC3\xBCnchen0\n"
                                              "Network=EUREF\n"));
    EXPECT_EQ(QString::fromStdString(said), QStringLiteral("Corvane: ") + GetParam().problem(keyDirectory) +
                                                QStringLiteral("; the password was not saved.\n"));
}

const NoKeyCase kNoKeyCases[] = {
    {"KeyDirectoryUnderARegularFile",
     [](const QString& keyDirectory) {
         QFile parent(QFileInfo(keyDirectory).path());
         ASSERT_TRUE(parent.open(QIODevice::WriteOnly));
     },
     [](const QString& keyDirectory) {
         return QStringLiteral("the directory ") + keyDirectory +
                QStringLiteral(" for the credential key cannot be made");
     }},
    // A key that cannot be renamed over, even by root.
    {"KeyPathTakenByADirectory",
     [](const QString& keyDirectory) {
         ASSERT_TRUE(QDir().mkpath(keyDirectory + QStringLiteral("/credential.key")));
     },
     [](const QString& keyDirectory) {
         return QStringLiteral("the credential key ") + keyDirectory +
                QStringLiteral("/credential.key cannot be put in place: ") +
                QString::fromLocal8Bit(std::strerror(EISDIR));
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, NoUsableKeyTest, ::testing::ValuesIn(kNoKeyCases), test::CaseName());

// The network line comes from the network pick list at the moment of writing.
struct NetworkCase
{
    const char* name;
    int selection; // index in the pick list "All", "EUREF", "IGS"; -1 selects nothing
    const char* written;
};

void PrintTo(const NetworkCase& c, std::ostream* out)
{
    *out << c.name;
}

class NetworkLineTest : public test::SettingsFixture, public ::testing::WithParamInterface<NetworkCase>
{
};

TEST_P(NetworkLineTest, WritesTheSelectedNetwork)
{
    WriteFile(kFileName, "[GNSS]\nMount Point=MOUNT1\nNetwork=EUREF\n");
    CClientDlg dlg;
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.Engine().Settings().network, QStringLiteral("EUREF"));
    dlg.m_cbNetwork->clear();
    dlg.m_cbNetwork->addItems({QStringLiteral("All"), QStringLiteral("EUREF"), QStringLiteral("IGS")});
    dlg.m_cbNetwork->setCurrentIndex(GetParam().selection);

    dlg.Engine().WriteSettings();

    EXPECT_TRUE(ReadFile(kFileName).endsWith(QByteArray("\nNetwork=") + GetParam().written + '\n'));
}

const NetworkCase kNetworkCases[] = {
    {"SelectedEntry", 2, "IGS"},
    {"FirstEntry", 0, "All"},
    // Nothing selected, as after a failed parse at start-up: the network read at start-up stays.
    {"NoSelection", -1, "EUREF"},
};

INSTANTIATE_TEST_SUITE_P(Cases, NetworkLineTest, ::testing::ValuesIn(kNetworkCases), test::CaseName());

// A port chosen by its path is written as the path and reads back as it was written, as a COMn
// port does.
TEST_F(SettingsWriterTest, PortPathIsWrittenAsItStandsAndComesBack)
{
    const QString path =
        QStringLiteral("/dev/serial/by-id/usb-u-blox_AG_-_www.u-blox.com_u-blox_GNSS_receiver-if00");
    for (const QString& port : {path, QStringLiteral("COM3")}) {
        SettingsValues values = kValues;
        values.portText = port;
        Write(values);
        EXPECT_TRUE(
            ReadFile(kFileName).contains("\n[COM-Port]\nCOM-Port=" + port.toUtf8() + "\nBaudrate=115200\n"))
            << ReadFile(kFileName).toStdString();
        EXPECT_EQ(ReadBack(), values);
    }
}

// Every speed that the COM-Port Settings dialog offers comes back from the file as its text, which
// gives its number again.
TEST_F(SettingsWriterTest, EveryOfferedSpeedComesBack)
{
    for (const QString& speed : OfferedComSettings().baudRates) {
        SettingsValues values = kValues;
        values.baudText = speed;
        Write(values);
        ComSettings settings;
        settings.baudText = ReadBack().baudText;
        EXPECT_EQ(settings.baudText, speed);
        settings.ParseTexts();
        EXPECT_EQ(settings.baudRate, speed.toInt()) << speed.toStdString();
    }
}

// The receiver's fix is kept as the last position seen once it has moved by more than a
// kilometre, no more often than once a minute, and the file then holds it.
TEST_F(SettingsWriterTest, LastPositionFollowsTheReceiverByKilometresAndMinutes)
{
    using namespace std::chrono_literals;
    const auto dlg = Controller();
    health::StreamHealth& health = test::Inside(dlg->Engine()).m_health;
    health.Begin({true, true, 10, std::nullopt});
    const auto start = std::chrono::steady_clock::now();
    const auto seen = [&](const QByteArray& gga, std::chrono::steady_clock::duration after) {
        health.AddReceiverBytes(gga, start + after);
        dlg->Engine().KeepReceiverPosition(dlg->Engine().Health(start + after), start + after);
        return dlg->Engine().Settings().lastPosition;
    };
    const QByteArray here =
        "$GNGGA,120000.00,5000.0000,N,00800.0000,E,4,14,0.8,120.0,M,0.0,M,1.0,2345*68\r\n";
    const QByteArray halfAKilometreOn =
        "$GNGGA,120001.00,5000.2700,N,00800.0000,E,4,14,0.8,120.0,M,0.0,M,1.0,2345*6C\r\n";
    const QByteArray fiveKilometresOn =
        "$GNGGA,120002.00,5002.7000,N,00800.0000,E,4,14,0.8,120.0,M,0.0,M,1.0,2345*6F\r\n";

    EXPECT_EQ(seen(here, 0s), "50.0000000,8.0000000,120.0");
    EXPECT_TRUE(ReadFile(kFileName).contains("[Position]\nLast Position=50.0000000,8.0000000,120.0\n"));
    EXPECT_EQ(seen(fiveKilometresOn, 30s), "50.0000000,8.0000000,120.0") << "within the minute";
    EXPECT_EQ(seen(halfAKilometreOn, 2min), "50.0000000,8.0000000,120.0") << "within the kilometre";
    EXPECT_EQ(seen(fiveKilometresOn, 3min), "50.0450000,8.0000000,120.0");
    EXPECT_EQ(ReadBack().lastPosition, "50.0450000,8.0000000,120.0");
    // The Source Table dialog's distances come from the receiver while it gives a fix.
    const std::optional<nmea::FixedPosition> known = dlg->Engine().KnownPosition();
    ASSERT_TRUE(known);
    EXPECT_NEAR(known->latitude, 50.045, 1e-9);
}

} // namespace
