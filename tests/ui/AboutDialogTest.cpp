#include "CaseName.h"
#include "ModalDialog.h"
#include "QtPrinters.h"
#include "TempProgramDir.h"
#include "UrlRecorder.h"
#include "app/CClientDlg.h"
#include "platform/ProgramDirectory.h"
#include "ui/CAboutDlg.h"
#include "ui/CComPortDlg.h"
#include "ui/CSettingsDlg.h"
#include "ui/CStaticLink.h"
#include "ui/DialogTemplate.h"
#include "ui/MainWindowTemplate.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace ui;

namespace {

// The box shown without a modal loop, its links' addresses and beeps written down.
class AboutDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dlg.OnInitDialog();
        m_dlg.show();
        m_dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_dlg));
        for (CStaticLink* link : Links()) {
            link->m_beep = [this] { ++m_beeps; };
        }
    }

    CStaticLink* Link(int id) const { return static_cast<CStaticLink*>(m_dlg.GetDlgItem(id)); }
    QList<CStaticLink*> Links() const
    {
        return {Link(IDC_LINK_UPDATE), Link(IDC_LINK_INFO), Link(IDC_LINK_MAIL), Link(IDC_LINK_WEB)};
    }

    QStringList Texts() const
    {
        QStringList texts;
        for (const QLabel* label : m_dlg.findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                texts << label->text();
            }
        }
        return texts;
    }

    test::UrlRecorder m_handler{{"https", "mailto"}};
    CAboutDlg m_dlg;
    int m_beeps = 0;
};

TEST_F(AboutDialogTest, ShowsTheNameVersionAndTheSentencesAroundTheLinks)
{
    EXPECT_EQ(m_dlg.windowTitle(), "About Corvane");
    const QStringList texts = Texts();
    for (const char* text :
         {"Corvane Version 1.0.0", "you install the", "for details.", "latest version.",
          "Developed for Networked Transport of RTCM    via Internet Protocol (NTRIP) to receive GNSS "
          "streaming data over the Internet. Visit:"}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    }
    EXPECT_TRUE(
        std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.endsWith("Make sure"); }));
    // Every text fits its control: nothing is cut off at the edge of the box.
    for (const QLabel* label : m_dlg.findChildren<QLabel*>()) {
        if (!label->wordWrap()) {
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                << label->text().toStdString();
        }
    }
}

struct LinkCase
{
    std::string name;
    int id;
    QString text;
    QUrl opened;
};

void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.name;
}

class AboutLinkTest : public AboutDialogTest, public ::testing::WithParamInterface<LinkCase>
{
};

TEST_P(AboutLinkTest, PressOpensTheAddressReleaseBeepsAndSpaceDoesBoth)
{
    const LinkCase& c = GetParam();
    CStaticLink* link = Link(c.id);
    EXPECT_EQ(link->text(), c.text);

    QTest::mousePress(link, Qt::LeftButton);
    EXPECT_EQ(m_handler.m_opened, QList<QUrl>{c.opened});
    EXPECT_EQ(m_beeps, 0);
    QTest::mouseRelease(link, Qt::LeftButton);
    EXPECT_EQ(m_beeps, 1);
    EXPECT_TRUE(m_dlg.isVisible());

    link->setFocus(Qt::TabFocusReason);
    QTest::keyClick(link, Qt::Key_Space);
    EXPECT_EQ(m_handler.m_opened, (QList<QUrl>{c.opened, c.opened}));
    EXPECT_EQ(m_beeps, 2);
    // A held space bar opens the link once.
    QTest::sendKeyEvent(QTest::Press, link, Qt::Key_Space, ' ', Qt::NoModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(link, &repeat);
    EXPECT_EQ(m_handler.m_opened.size(), 3);
    EXPECT_EQ(m_beeps, 4);
    // Other keys do nothing to the link.
    QTest::keyClick(link, Qt::Key_A);
    QTest::keyClick(link, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(m_handler.m_opened.size(), 3);
    EXPECT_EQ(m_beeps, 4);
}

INSTANTIATE_TEST_SUITE_P(Links, AboutLinkTest,
                         ::testing::Values(LinkCase{"Info", IDC_LINK_INFO, "https://corvane.example.org",
                                                    QUrl("https://corvane.example.org/")},
                                           LinkCase{"Mail", IDC_LINK_MAIL, "E-Mail: team@corvane.example",
                                                    QUrl("mailto:team@corvane.example")},
                                           LinkCase{"Web", IDC_LINK_WEB, "corvane.example",
                                                    QUrl("https://corvane.example/")}),
                         test::CaseName());

bool IsLinkPixel(QRgb pixel)
{
    // Blue text on white, smoothed at its edges: blue full, red and green equal.
    return qBlue(pixel) == 255 && qRed(pixel) == qGreen(pixel);
}

TEST_F(AboutDialogTest, LinksAreDrawnUnderlinedInBlueOnWhiteAndOtherTextsInTheDialogsColours)
{
    const QImage image = m_dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = image.devicePixelRatio();
    auto area = [&](const QWidget* widget) {
        const QRect r = widget->geometry();
        return QRect((r.topLeft() * scale), (r.size() * scale));
    };
    for (const CStaticLink* link : Links()) {
        SCOPED_TRACE(link->text().toStdString());
        const QRect rect = area(link);
        const int textWidth = static_cast<int>(link->fontMetrics().horizontalAdvance(link->text()) * scale);
        int longestBlueRun = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            int run = 0;
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                EXPECT_TRUE(IsLinkPixel(pixel)) << "at " << x << "," << y << ": " << std::hex << pixel;
                run = pixel == qRgb(0, 0, 255) ? run + 1 : 0;
                longestBlueRun = std::max(longestBlueRun, run);
            }
        }
        // The underline: one line of pure blue under nearly all of the text.
        EXPECT_GE(longestBlueRun, textWidth * 9 / 10);
        EXPECT_EQ(image.pixel(rect.bottomRight()), qRgb(255, 255, 255));
    }

    const QLabel* details = nullptr;
    for (const QLabel* label : m_dlg.findChildren<QLabel*>()) {
        if (label->text() == "for details.") {
            details = label;
        }
    }
    ASSERT_NE(details, nullptr);
    const QRect rect = area(details);
    const QColor background = m_dlg.palette().color(QPalette::Window);
    int textPixels = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            EXPECT_NE(pixel, QColor(0, 0, 255));
            textPixels += pixel != background ? 1 : 0;
        }
    }
    EXPECT_GT(textPixels, 0);
    EXPECT_EQ(image.pixelColor(rect.bottomRight()), background);
}

TEST_F(AboutDialogTest, FocusedLinkShowsAFocusRectangleAroundItsTextOnly)
{
    CStaticLink* link = Link(IDC_LINK_INFO);
    const QImage unfocused = link->grab().toImage();
    link->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(link->hasFocus());
    const QImage focused = link->grab().toImage();

    const qreal scale = focused.devicePixelRatio();
    const int textRight = static_cast<int>((link->fontMetrics().horizontalAdvance(link->text()) + 2) * scale);
    ASSERT_LT(textRight, focused.width() - 4) << "the text should leave room beside it";
    int changed = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            if (focused.pixel(x, y) != unfocused.pixel(x, y)) {
                ++changed;
                EXPECT_LE(x, textRight) << "at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(changed, 0);

    Link(IDC_LINK_MAIL)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(link->grab().toImage(), unfocused);
}

// The update link ends the program at once: the window's settings, changed in this run, are
// not written, so the file stays as it was.
constexpr char kSettings[] = "[NtripCaster]\r\nIP Port=127.0.0.1:1\r\n"
                             "[Settings]\r\nOutput=0\r\n"
                             "[COM-Port]\r\nCOM-Port=COM1\r\nBaudrate=19200\r\n";
constexpr char kDirectoryVariable[] = "CORVANE_TEST_PROGRAM_DIRECTORY";

TEST(UpdateLinkTest, EndsTheProgramWithCodeZeroAfterAskingForTheDownloadAndWritesNoSettings)
{
    // The child runs this test anew in a fresh process, so that no thread of earlier tests is
    // copied into it. It works in the program directory that the parent made and named in the
    // environment, and makes none of its own, which its sudden end would leave behind.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::optional<test::TempProgramDir> directory;
    if (qEnvironmentVariableIsEmpty(kDirectoryVariable)) {
        directory.emplace();
        ASSERT_TRUE(directory->LinkAllComPortsToNothing());
        ASSERT_TRUE(directory->WriteFile(QStringLiteral("Corvane.ini"), kSettings));
        qputenv(kDirectoryVariable, directory->Path().toUtf8());
    }
    auto run = [] {
        platform::OverrideProgramDirectory(QString::fromUtf8(qgetenv(kDirectoryVariable)));
        test::UrlRecorder handler({"https"}, true);
        CClientDlg dlg;
        dlg.OnInitDialog();
        dlg.show();
        test::OnNextModal<CComPortDlg>([](CComPortDlg& comPort) {
            comPort.Combo(IDC_PORT)->setCurrentIndex(comPort.Combo(IDC_PORT)->findText("COM10"));
            QTest::mouseClick(static_cast<QPushButton*>(comPort.GetDlgItem(IDOK)), Qt::LeftButton);
        });
        test::OnNextModal<CSettingsDlg>([](CSettingsDlg& settings) {
            QTest::mouseClick(static_cast<QPushButton*>(settings.GetDlgItem(IDC_COMPORT_SETTINGS)),
                              Qt::LeftButton);
            QTest::mouseClick(static_cast<QPushButton*>(settings.GetDlgItem(IDC_ABOUT)), Qt::LeftButton);
        });
        test::OnNextModal<CAboutDlg>(
            [](CAboutDlg& about) { QTest::mouseClick(about.GetDlgItem(IDC_LINK_UPDATE), Qt::LeftButton); });
        QTest::mouseClick(static_cast<QPushButton*>(dlg.GetDlgItem(IDC_SETTINGS)), Qt::LeftButton);
        std::fprintf(stderr, "the program went on\n");
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0),
                "opened https://corvane.example.org/download/corvane-latest.tar.gz\n$");
    qunsetenv(kDirectoryVariable);
    EXPECT_EQ(directory->ReadFile(QStringLiteral("Corvane.ini")), QByteArray(kSettings));
}

} // namespace
