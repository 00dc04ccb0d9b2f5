/*
 * Starts the window in a folder prepared to accept or refuse the settings file, then reads the
 * status line, its detail and tooltip, and the network list. BeforeStartUp prepares the folder
 * from the case's parameters, and the test body only inspects the result. The expected status also
 * selects the expected detail, so a case with a new status may need its own branch there.
 */
#include "CaseName.h"
#include "ControllerFixture.h"
#include "SampleSourceTable.h"
#include "ToolTipText.h"
#include "control/StatusTexts.h"
#include "ui/MainWindowTemplate.h"
#include "ui/StatusLine.h"

#include <QComboBox>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Folder
{
    Writable,
    // The folder itself stays writable; only the name Corvane.ini is taken by a directory.
    SettingsPathIsADirectory,
    ReadOnly, // chmod 0555: stops every user but root
};

struct UnsavedCase
{
    const char* name;
    Folder folder;
    bool cachedTable;
    QString status;
};

void PrintTo(const UnsavedCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnsavedSettingsTest : public test::ControllerFixture, public ::testing::WithParamInterface<UnsavedCase>
{
protected:
    void SetUp() override
    {
        // Mode bits do not stop root, so the read-only case could not arise; the skip returns
        // before the base set-up.
        if (GetParam().folder == Folder::ReadOnly && ::geteuid() == 0) {
            GTEST_SKIP() << "root writes into a folder of mode 0555";
        }
        ControllerFixture::SetUp();
    }

    // GoogleTest calls this after a skip or failure in SetUp too. Write permission comes back
    // first, since entries of a 0555 folder cannot be deleted.
    void TearDown() override
    {
        ::chmod(QFile::encodeName(Path()).constData(), 0700);
        ControllerFixture::TearDown();
    }

    void BeforeStartUp(CClientDlg&) override
    {
        // The table goes in before the chmod below, after which no file could be created here.
        if (GetParam().cachedTable) {
            WriteFile("sourcetable.dat", test::kSampleTable);
        }
        if (GetParam().folder == Folder::SettingsPathIsADirectory) {
            ASSERT_TRUE(QDir().mkdir(Path(QStringLiteral("Corvane.ini"))));
        } else if (GetParam().folder == Folder::ReadOnly) {
            ASSERT_EQ(::chmod(QFile::encodeName(Path()).constData(), 0555), 0);
        }
    }
};

// The user learns at start-up, on the status line, that what they set will not be kept, and the
// cached table is shown all the same.
TEST_P(UnsavedSettingsTest, StartUpSaysWhetherTheSettingsCanBeSaved)
{
    EXPECT_EQ(Text(ui::IDC_STATUS), GetParam().status);
    // Compared both ways: without a cached table the list may hold one entry at most.
    EXPECT_EQ(Combo(ui::IDC_NETWORK)->count() > 1, GetParam().cachedTable);
    // The short text leaves the file and the remedy to the tooltip.
    const QString settings = Path(QStringLiteral("Corvane.ini"));
    const QString detail =
        GetParam().status == kSettingsNotKept
            ? settings + QStringLiteral(" cannot be written. Run Corvane from a folder of your own.")
        : GetParam().status == kSettingsNotPlainFile ? settings + QStringLiteral(" is a directory")
        : GetParam().status == kChooseCaster         ? QStringLiteral("Settings folder: ") + Path()
                                                     : QString();
    // For the "Writable" case the detail is empty and endsWith below accepts any text, so this
    // equality is what shows that none was set.
    EXPECT_EQ(static_cast<const ui::StatusLine*>(m_dlg->GetDlgItem(ui::IDC_STATUS))->Detail(), detail);
    EXPECT_TRUE(test::ToolTipText(m_dlg->GetDlgItem(ui::IDC_STATUS)).endsWith(detail));
}

// A directory in the settings file's place is not replaced: the status names it as it is.
INSTANTIATE_TEST_SUITE_P(
    Folders, UnsavedSettingsTest,
    ::testing::Values(UnsavedCase{"Writable", Folder::Writable, true, "Adjust Settings or press START."},
                      UnsavedCase{"WritableWithoutTable", Folder::Writable, false, kChooseCaster},
                      UnsavedCase{"SettingsPathIsADirectory", Folder::SettingsPathIsADirectory, true,
                                  kSettingsNotPlainFile},
                      UnsavedCase{"SettingsPathIsADirectoryWithoutTable", Folder::SettingsPathIsADirectory,
                                  false, kSettingsNotPlainFile},
                      UnsavedCase{"ReadOnly", Folder::ReadOnly, true, kSettingsNotKept}),
    test::CaseName());

} // namespace
