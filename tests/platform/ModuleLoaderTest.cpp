#include "platform/ModuleLoader.h"

#include "CaseName.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kFirst = MODULE_FIXTURE_FIRST;
const std::string kSecond = MODULE_FIXTURE_SECOND;
// A file that exists and is no module.
const std::string kNoModule = __FILE__;
const std::string kMissing = std::string(MODULE_FIXTURE_FIRST) + ".missing";
const std::string kAlsoMissing = std::string(MODULE_FIXTURE_SECOND) + ".missing";

struct LoadCase
{
    const char* name;
    std::vector<std::string> paths;
    const char* symbol;
    // The opened module's number; 0 when nothing may be had.
    int number;
    // In the error when nothing was had.
    std::string errorNames;
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModuleLoaderTest : public ::testing::TestWithParam<LoadCase>
{
};

// The first existing file is the answer: a later path is neither preferred nor a fallback for one
// that does not load, and with none there the error names the last path looked at.
TEST_P(ModuleLoaderTest, OpensTheFirstExistingModule)
{
    const LoadCase& c = GetParam();
    const platform::ModuleEntry entry = platform::OpenModuleEntry(c.paths, c.symbol);
    if (c.number == 0) {
        EXPECT_EQ(entry.address, nullptr);
        EXPECT_NE(entry.error.find(c.errorNames), std::string::npos) << entry.error;
        return;
    }
    ASSERT_NE(entry.address, nullptr) << entry.error;
    EXPECT_EQ(reinterpret_cast<int (*)()>(entry.address)(), c.number);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ModuleLoaderTest,
    ::testing::Values(LoadCase{"BothExist", {kFirst, kSecond}, "ModuleFixtureNumber", 1, {}},
                      LoadCase{"FirstMissing", {kMissing, kSecond}, "ModuleFixtureNumber", 2, {}},
                      LoadCase{
                          "NoneExists", {kMissing, kAlsoMissing}, "ModuleFixtureNumber", 0, kAlsoMissing},
                      LoadCase{"FirstIsNoModule", {kNoModule, kSecond}, "ModuleFixtureNumber", 0, kNoModule},
                      LoadCase{"EntryMissing", {kFirst}, "NoSuchEntry", 0, "NoSuchEntry"},
                      LoadCase{"NoPaths", {}, "ModuleFixtureNumber", 0, {}}),
    test::CaseName());

// Known without an application object; the same folder as Qt's once there is one.
TEST(ExecutableFolderTest, IsTheRunningProgramsFolder)
{
    EXPECT_EQ(QString::fromStdString(platform::ExecutableFolder()),
              QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

} // namespace
