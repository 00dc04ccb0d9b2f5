#include "KeyboardDriver.h"
#include "QtPrinters.h"
#include "SampleHealth.h"
#include "ScreenReader.h"
#include "WaitFor.h"
#include "health/HealthLine.h"
#include "nmea/GgaSentence.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr auto kHearingLimit = std::chrono::seconds(30);

QStringList Heard(test::ScreenReader& reader)
{
    QStringList heard;
    for (const test::AccessibleObject& object : reader.Announcements()) {
        heard.append(object.role + QLatin1String(": ") + object.name);
    }
    return heard;
}

// A screen reader hears the health line when the receiver's fix changes, named by the whole line,
// and not at each of the figures that change many times a second.
TEST(AnnouncementTest, HealthLineIsHeardWhenTheFixQualityChanges)
{
    test::ScreenReader reader;
    ASSERT_TRUE(reader.IsReady()) << "the accessibility bus did not start";
    test::KeyboardDriver driver;
    ASSERT_TRUE(driver.IsReady()) << "Xvfb did not start";
    const QTemporaryDir directory;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    reader.AddTo(environment);
    ASSERT_TRUE(driver.Start(QStringLiteral(CORVANE_HEALTH_LINE_STAGE), directory.path(), environment));
    ASSERT_TRUE(driver.Focus(QStringLiteral("Health")));
    ASSERT_TRUE(
        test::WaitFor([&] { return reader.Window(QStringLiteral("Health")).has_value(); }, kHearingLimit));
    ASSERT_TRUE(reader.Listen());

    // The line as the fix is about to change it: the same run, now with an RTK fixed fix.
    const QString fixed = nmea::FixQualityText(4);
    ASSERT_TRUE(driver.Keys({"space"}));
    QStringList heard;
    ASSERT_TRUE(test::WaitFor(
        [&] {
            heard = Heard(reader);
            return !heard.isEmpty();
        },
        kHearingLimit));
    ASSERT_EQ(heard.size(), 1) << heard.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(
        heard.front().startsWith(QLatin1String("push button: ") + fixed + QStringLiteral(" · 14 sats")))
        << heard.front().toStdString();

    // Back to float: heard once more, and the figures in between were not.
    ASSERT_TRUE(driver.Keys({"space"}));
    ASSERT_TRUE(test::WaitFor([&] { return Heard(reader).size() >= 2; }, kHearingLimit));
    heard = Heard(reader);
    ASSERT_EQ(heard.size(), 2) << heard.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(heard.back().startsWith(QLatin1String("push button: ") + nmea::FixQualityText(5)))
        << heard.back().toStdString();
}

} // namespace
