#include "CaseName.h"
#include "ControllerFixture.h"
#include "SampleSourceTable.h"
#include "app/StatusTexts.h"
#include "ui/MainWindowTemplate.h"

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
    SettingsPathIsADirectory,
    ReadOnly, // chmod 0555: stops every user but root
};

struct UnsavedCase
{
    const char* name;
    Folder folder;
    bool cachedTable;
    const char* status;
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
        if (GetParam().folder == Folder::ReadOnly && ::geteuid() == 0) {
            GTEST_SKIP() << "root writes into a folder of mode 0555; the settings path made a directory "
                            "stands for a folder that takes no settings file";
        }
        ControllerFixture::SetUp();
    }

    void TearDown() override
    {
        ::chmod(QFile::encodeName(Path()).constData(), 0700);
        ControllerFixture::TearDown();
    }

    void BeforeStartUp(CClientDlg&) override
    {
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
    EXPECT_EQ(Text(ui::IDC_STATUS), QString::fromUtf8(GetParam().status));
    EXPECT_EQ(Combo(ui::IDC_NETWORK)->count() > 1, GetParam().cachedTable);
}

const char* const kNotKept =
    "ERROR: Settings cannot be saved beside the program. Run Corvane from a folder of "
    "your own.";

INSTANTIATE_TEST_SUITE_P(Folders, UnsavedSettingsTest,
                         ::testing::Values(UnsavedCase{"Writable", Folder::Writable, true,
                                                       "Adjust Settings or press START."},
                                           UnsavedCase{"WritableWithoutTable", Folder::Writable, false,
                                                       "ERROR: Corrupt or no source table."},
                                           UnsavedCase{"SettingsPathIsADirectory",
                                                       Folder::SettingsPathIsADirectory, true, kNotKept},
                                           UnsavedCase{"SettingsPathIsADirectoryWithoutTable",
                                                       Folder::SettingsPathIsADirectory, false, kNotKept},
                                           UnsavedCase{"ReadOnly", Folder::ReadOnly, true, kNotKept}),
                         test::CaseName());

} // namespace
