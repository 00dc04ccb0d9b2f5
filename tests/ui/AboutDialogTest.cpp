#include "CaseName.h"
#include "ModalDialog.h"
#include "QtPrinters.h"
#include "TempProgramDir.h"
#include "UrlRecorder.h"
#include "app/CClientDlg.h"
#include "platform/SettingsFolder.h"
#include "ui/CAboutDlg.h"
#include "ui/CComPortDlg.h"
#include "ui/CSettingsDlg.h"
#include "ui/CStaticLink.h"
#include "ui/DialogTemplate.h"
#include "ui/MainWindowTemplate.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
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

    friend void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }
};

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

INSTANTIATE_TEST_SUITE_P(
    Links, AboutLinkTest,
    ::testing::Values(
        LinkCase{"Update", IDC_LINK_UPDATE, "latest version.",
                 QUrl("https://corvane.example.org/download/corvane-latest.tar.gz")},
        LinkCase{"Info", IDC_LINK_INFO, "https://corvane.example.org", QUrl("https://corvane.example.org/")},
        LinkCase{"Mail", IDC_LINK_MAIL, "E-Mail: team@corvane.example", QUrl("mailto:team@corvane.example")},
        LinkCase{"Web", IDC_LINK_WEB, "corvane.example", QUrl("https://corvane.example/")}),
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
        const int textWidth = static_cast<int>(link->fontMetrics().horizontalAdvance(link->text()) * scale);
        // The link's text, below the line above, whose descenders may reach into the link's top.
        QRect rect = area(link);
        rect.setWidth(textWidth);
        for (const QLabel* label : m_dlg.findChildren<QLabel*>()) {
            if (label != link && label->geometry().intersects(link->geometry())) {
                rect.setTop(std::max(rect.top(), static_cast<int>((label->y() + label->height()) * scale)));
            }
        }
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

struct ScaleCase
{
    const char* name;
    qreal scale; // device pixels to a pixel of the box

    friend void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }
};

// The box drawn as a screen of the case's scale shows it.
class AboutScaleTest : public AboutDialogTest, public ::testing::WithParamInterface<ScaleCase>
{
protected:
    QImage Render()
    {
        const qreal scale = GetParam().scale;
        QImage image(m_dlg.size() * scale, QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
        m_dlg.render(&image);
        return image;
    }

    // The device pixels of `widget`'s area in the box.
    QRect Area(const QWidget* widget) const
    {
        const qreal scale = GetParam().scale;
        return QRect(widget->pos() * scale, widget->size() * scale);
    }
};

// Each text drawn alone, with no control around it to clip it, inks no pixel that the box does not
// show for it: every line comes whole, descenders and underlines too, at every scale.
TEST_P(AboutScaleTest, EveryLineOfTextIsShownWhole)
{
    const qreal scale = GetParam().scale;
    const QImage shown = Render();
    for (QLabel* label : m_dlg.findChildren<QLabel*>()) {
        if (label->text().isEmpty()) {
            continue; // the icon
        }
        SCOPED_TRACE(label->text().toStdString());
        // What the box shows of a text: the pixels that change when it goes.
        label->hide();
        const QImage without = Render();
        label->show();

        QImage alone(shown.size(), QImage::Format_ARGB32_Premultiplied);
        alone.setDevicePixelRatio(scale);
        alone.fill(Qt::transparent);
        QPainter painter(&alone);
        const auto* link = qobject_cast<const CStaticLink*>(label);
        painter.setFont(link != nullptr ? link->m_font.value() : label->font());
        painter.drawText(QRect(label->pos(), QSize(label->width(), m_dlg.height())),
                         static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0),
                         label->text());
        painter.end();

        int inked = 0;
        int hidden = 0;
        QPoint firstHidden;
        for (int y = 0; y < alone.height(); ++y) {
            for (int x = 0; x < alone.width(); ++x) {
                if (qAlpha(alone.pixel(x, y)) < 160) {
                    continue;
                }
                ++inked;
                if (shown.pixel(x, y) == without.pixel(x, y) && hidden++ == 0) {
                    firstHidden = QPoint(x, y) / scale - label->pos();
                }
            }
        }
        EXPECT_GT(inked, 0);
        EXPECT_EQ(hidden, 0) << "of " << inked << " pixels; the first at " << firstHidden.x() << ","
                             << firstHidden.y() << " of a control " << label->height() << " high";
    }
}

// The white box behind a link begins and ends with its text: it covers nothing beside it.
TEST_P(AboutScaleTest, LinkBoxesEndWithTheirText)
{
    const qreal scale = GetParam().scale;
    const QImage shown = Render();
    for (const CStaticLink* link : Links()) {
        SCOPED_TRACE(link->text().toStdString());
        const QRect area = Area(link);
        int left = area.right() + 1;
        int right = area.left() - 1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (shown.pixel(x, y) == qRgb(255, 255, 255)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        const qreal textEnd =
            (link->x() + QFontMetricsF(link->font()).horizontalAdvance(link->text())) * scale;
        EXPECT_EQ(left, area.left());
        EXPECT_GE(right + 1, textEnd - scale);
        EXPECT_LE(right + 1, textEnd + scale) << "the control ends at " << area.right() + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, AboutScaleTest,
                         ::testing::Values(ScaleCase{"Scale1", 1.0}, ScaleCase{"Scale2", 2.0}),
                         test::CaseName());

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

// The update link opens the download and the program goes on: the box stays, and the settings are
// written when the window closes (the file given in CR LF comes back in the writer's own line feeds). The
// program runs in a child process, which tells by its exit code that it got past the link: a program that
// ended at the link would end with code 0 and say nothing.
constexpr char kSettings[] = "[NtripCaster]\r\nIP Port=127.0.0.1:1\r\n"
                             "[Settings]\r\nOutput=0\r\n"
                             "[COM-Port]\r\nCOM-Port=COM1\r\nBaudrate=19200\r\n";
constexpr char kDirectoryVariable[] = "CORVANE_TEST_PROGRAM_DIRECTORY";
constexpr int kWentOn = 3;

TEST(UpdateLinkTest, TabThenSpaceOpensTheDownloadAndTheProgramGoesOnAndSavesAtClose)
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
        platform::OverrideSettingsFolder(QString::fromUtf8(qgetenv(kDirectoryVariable)));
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
            std::fprintf(stderr, "back in Settings\n");
            QTest::mouseClick(static_cast<QPushButton*>(settings.GetDlgItem(IDOK)), Qt::LeftButton);
        });
        test::OnNextModal<CAboutDlg>([](CAboutDlg& about) {
            // The first Tab stop of the box is the update link. The keys go to the box itself, which
            // a window shown just before it may still hold the activation from on a loaded machine.
            QTest::keyClick(&about, Qt::Key_Tab);
            if (about.focusWidget() == about.GetDlgItem(IDC_LINK_UPDATE)) {
                QTest::keyClick(about.focusWidget(), Qt::Key_Space);
            }
            std::fprintf(stderr, "the box is %s\n", about.isVisible() ? "open" : "closed");
            QTest::keyClick(&about, Qt::Key_Escape);
        });
        QTest::mouseClick(static_cast<QPushButton*>(dlg.GetDlgItem(IDC_SETTINGS)), Qt::LeftButton);
        dlg.close();
        std::fprintf(stderr, "the program went on\n");
        std::_Exit(kWentOn);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(kWentOn),
                "opened https://corvane.example.org/download/corvane-latest.tar.gz\n"
                "the box is open\nback in Settings\nthe program went on\n$");
    qunsetenv(kDirectoryVariable);
    const QByteArray written = directory->ReadFile(QStringLiteral("Corvane.ini"));
    EXPECT_TRUE(written.startsWith("[NtripCaster]\nIP Port=127.0.0.1:1\n")) << written.toStdString();
    EXPECT_TRUE(written.contains("COM-Port=COM10\n"));
}

} // namespace
