#include "CaseName.h"
#include "app/SettingsFixture.h"
#include "platform/CredentialStore.h"
#include "settings/SettingsCheck.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

const QByteArray kPair = "rover:hidden";
const QByteArray kFile = test::SixteenLines(kPair);

// The file as an editor on Windows saves it.
QByteArray WithCrLf(QByteArray lf)
{
    return lf.replace("\n", "\r\n");
}

SettingsValues Sealed()
{
    SettingsValues values = test::SixteenValues(QString::fromUtf8(kPair));
    values.ggaInterval = 30;
    values.fixedLatitude = QStringLiteral("48.1");
    values.fixedLongitude = QStringLiteral("-11");
    values.fixedHeight = QStringLiteral("530.5");
    values.lastPosition = QStringLiteral("48.1000000,-11.0000000,530.5");
    values.protocol = NtripProtocol::Ntrip2Tls;
    return values;
}

struct LineEndCase
{
    const char* name;
    // The file with line feeds alone, made with the test's key.
    QByteArray (*file)(const platform::CredentialStore& credentials);
    bool sound; // whether the service's check takes it
};

void PrintTo(const LineEndCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsLineEndTest : public ::testing::TestWithParam<LineEndCase>
{
protected:
    QTemporaryDir m_keys;
    platform::CredentialStore m_credentials{m_keys.path()};
};

std::string Said(const std::optional<SettingsFault>& fault)
{
    return fault ? std::to_string(fault->line) + ": " + fault->reason.toStdString() : "nothing";
}

// The window's reader and the service's check see a file saved with CR LF as the same file saved
// with line feeds: the same values, the same refusal on the same line, or none.
TEST_P(SettingsLineEndTest, CrLfReadsAsLineFeeds)
{
    const QByteArray lf = GetParam().file(m_credentials);
    ASSERT_FALSE(lf.contains('\r'));
    SettingsValues lfValues;
    const QString lfProblem = ParseSettings(lf, lfValues, m_credentials);
    const std::optional<SettingsFault> lfFault = FindSettingsFault(lf, m_credentials);
    EXPECT_EQ(!lfFault, GetParam().sound) << Said(lfFault);

    // Also with the last line left without its line end, as some editors save it.
    for (const QByteArray& crlf : {WithCrLf(lf), WithCrLf(lf).chopped(lf.endsWith('\n') ? 2 : 0)}) {
        SettingsValues values;
        EXPECT_EQ(ParseSettings(crlf, values, m_credentials), lfProblem);
        EXPECT_EQ(values, lfValues);
        const std::optional<SettingsFault> fault = FindSettingsFault(crlf, m_credentials);
        EXPECT_EQ(Said(fault), Said(lfFault));
    }
}

// clang-format off
const LineEndCase kLineEndCases[] = {
    {"PlainLogin", [](const platform::CredentialStore&) { return kFile; }, true},
    {"SealedLoginAndNamedSections", [](const platform::CredentialStore& credentials) {
         return FormatSettings(Sealed(), credentials).text;
     }, true},
    {"EmptyLinesAndByteOrderMark", [](const platform::CredentialStore&) {
         return "\xEF\xBB\xBF\n" + QByteArray(kFile).replace("\n", "\n\n");
     }, true},
    {"NamedLinesWithBlanksInAnyOrder", [](const platform::CredentialStore&) {
         return kFile + "[Caster]\nProtocol=NTRIP 2.0 \n[Position]\nHeight=530.5\nLatitude= 48.1\nLongitude=-11\n";
     }, true},
    {"DevicePath", [](const platform::CredentialStore&) {
         return QByteArray(kFile).replace("COM4", "/dev/serial/by-id/usb-Rover-if00");
     }, true},
    // A login sealed with another key is kept as it stands, for that key's return.
    {"LoginNotOpened", [](const platform::CredentialStore&) {
         return test::SixteenLines(QByteArray(platform::CredentialStore::kMarker) + "aGlkZGVu");
     }, false},
    {"OutputNotOffered", [](const platform::CredentialStore&) {
         return QByteArray(kFile).replace("Output=0", "Output=7");
     }, false},
    {"AttemptsSpeltWithSecondT", [](const platform::CredentialStore&) {
         return QByteArray(kFile).replace("Attemps=", "Attempts=");
     }, false},
    {"HalfAPosition", [](const platform::CredentialStore&) {
         return kFile + "[Position]\nLatitude=48\nLongitude=10\n";
     }, false},
    {"LineAfterTheSixteen", [](const platform::CredentialStore&) { return kFile + "; rover on the roof\n"; }, false},
    {"ZeroBytesAfterTheLines", [](const platform::CredentialStore&) { return kFile + QByteArray(2, '\0'); }, false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Files, SettingsLineEndTest, ::testing::ValuesIn(kLineEndCases), test::CaseName());

// A carriage return anywhere but right before a line feed is the value's own: the window keeps it,
// as it always has, and the service refuses the line (SettingsCheckTest).
struct LoneCarriageReturnCase
{
    const char* name;
    QByteArray file;
    QString SettingsValues::*text;
    QString read;
};

void PrintTo(const LoneCarriageReturnCase& c, std::ostream* out)
{
    *out << c.name;
}

class LoneCarriageReturnTest : public ::testing::TestWithParam<LoneCarriageReturnCase>
{
protected:
    QTemporaryDir m_keys;
    platform::CredentialStore m_credentials{m_keys.path()};
};

TEST_P(LoneCarriageReturnTest, StaysInTheValue)
{
    SettingsValues values;
    EXPECT_EQ(ParseSettings(GetParam().file, values, m_credentials), QString());
    EXPECT_EQ((values.*GetParam().text).toStdString(), GetParam().read.toStdString());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, LoneCarriageReturnTest, ::testing::Values(
    LoneCarriageReturnCase{"InsideAValue", QByteArray(kFile).replace("MOUNT1", "MOU\rNT1"),
                           &SettingsValues::mountPoint, QStringLiteral("MOU\rNT1")},
    LoneCarriageReturnCase{"InsideTheLogin", QByteArray(kFile).replace(kPair, "rover:\rhidden"),
                           &SettingsValues::userPassword, QStringLiteral("rover:\rhidden")},
    // Only one carriage return belongs to the line end.
    LoneCarriageReturnCase{"TwoBeforeALineFeed", QByteArray(kFile).replace("\n", "\r\r\n"),
                           &SettingsValues::hostPort, QStringLiteral("caster.test:2101\r")},
    LoneCarriageReturnCase{"AtTheEndOfTheFile", kFile.chopped(1) + '\r',
                           &SettingsValues::network, QStringLiteral("EUREF\r")}),
    test::CaseName());
// clang-format on

} // namespace
