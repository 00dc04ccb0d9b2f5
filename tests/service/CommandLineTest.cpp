/*
 * Checks how the program's command line is read in its different modes: the window, the listing,
 * the service, and a program that strips Qt's options from its arguments first. Nearly all cases
 * are rows of parameterized tests: a row's strings become an argc and argv pair, one parsing
 * function reads it, and the result is compared with the row. A row is either accepted, and then
 * its values are compared, or refused, and then only the text of the refusal is. The listing and
 * service tests first check whether their mode was found at all, because the parser returns an
 * empty optional when its option is absent.
 */
#include "service/CommandLine.h"

#include "CaseName.h"
#include "QtPrinters.h"
#include "UsageText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using test::kUsageLine;

// argv as main gets it: the program's name first.
class Arguments
{
public:
    // The strings are moved into the member first and the pointers are then taken from the member,
    // not from the parameter, which is empty or unspecified after the move.
    explicit Arguments(std::vector<std::string> arguments) : m_arguments(std::move(arguments))
    {
        // The name takes index 0, so the row's own arguments start at index 1, as they do in a
        // real argv.
        m_argv.push_back("corvane");
        for (const std::string& argument : m_arguments) {
            m_argv.push_back(argument.c_str());
        }
    }
    // Includes the program's name: {"--pause", "0"} gives 3, and an empty row gives 1.
    int Count() const { return static_cast<int>(m_argv.size()); }
    // The pointers lead into this object's strings, so the object has to outlive every use of
    // them. The tests therefore keep it in a named local instead of passing a temporary's pointers
    // on.
    const char* const* Values() const { return m_argv.data(); }

private:
    // Owns the characters that m_argv points to. Nothing may be added or changed here after the
    // constructor, since a reallocation or an edit could leave those pointers dangling.
    std::vector<std::string> m_arguments;
    // Holds borrowed pointers only. A copy of the object would still point into the strings of the
    // one it was copied from, so pass it by reference.
    std::vector<const char*> m_argv;
};

// One command line for the window. The pause column counts only in accepted rows; refused rows
// carry nullopt there, but the test returns or compares the refusal without looking at it.
struct WindowCase
{
    const char* name;
    std::vector<std::string> arguments;
    // Empty means that no pause was given, which differs from 0ms, a pause explicitly set to zero.
    std::optional<std::chrono::milliseconds> pause;
    const char* refusal; // its first line; nullptr when accepted
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// the struct. Without it a failing row would be printed as raw bytes instead of by its name.
void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowArgumentsTest : public ::testing::TestWithParam<WindowCase>
{
};

// What Qt leaves of the command line: --pause with a decimal from 0 to 10000 sets the relay's
// pause; anything else is refused with its reason and the usage line.
TEST_P(WindowArgumentsTest, TakesThePauseOrRefusesWithTheUsage)
{
    const Arguments arguments(GetParam().arguments);
    const WindowArguments parsed = ParseWindowArguments(arguments.Count(), arguments.Values());
    // A null pointer, not an empty string, marks an accepted row. An accepted command line must
    // also leave the parser's refusal empty.
    if (GetParam().refusal == nullptr) {
        EXPECT_EQ(parsed.refusal, "");
        EXPECT_EQ(parsed.relayPause, GetParam().pause);
        return;
    }
    // The whole text is compared, so the reason, one line break and the usage line must match
    // exactly, with nothing before, between or after them.
    EXPECT_EQ(parsed.refusal, std::string(GetParam().refusal) + "\n" + kUsageLine);
}

// The window keeps its files in the folder that --dir names, as the service and the listing do.
TEST(WindowArgumentsFolderTest, TakesTheFolderBesideQtsOptions)
{
    // Qt's option comes first with its value, so the parser has to step over both before it
    // reaches its own two options.
    const Arguments arguments({"-platform", "offscreen", "--dir", "/srv/rover", "--pause", "0"});
    const WindowArguments parsed = ParseWindowArguments(arguments.Count(), arguments.Values());
    EXPECT_EQ(parsed.refusal, "");
    // The slash is added by the parser: "/srv/rover" goes in and "/srv/rover/" comes out.
    EXPECT_EQ(parsed.directory, QStringLiteral("/srv/rover/"));
    EXPECT_EQ(parsed.relayPause, 0ms);
}

// The rows pin both ends of the range: 0 and 10000 pass, -1 and 10001 do not. "0050" is 50 ms, so
// a leading zero does not make it octal, which would give 40. A missing value and an empty one get
// different reasons, and a repeated option is refused even when both values agree. In
// "-qwindowtitle --pause" the second word is the title, so no pause is set, while "-reverse=1" is
// refused because that switch takes no value.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, WindowArgumentsTest,
    ::testing::Values(
        WindowCase{"Nothing", {}, std::nullopt, nullptr},
        WindowCase{"PauseZero", {"--pause", "0"}, 0ms, nullptr},
        WindowCase{"PauseOfTheWindow", {"--pause", "250"}, 250ms, nullptr},
        WindowCase{"LongestPause", {"--pause", "10000"}, 10000ms, nullptr},
        WindowCase{"LeadingZeros", {"--pause", "0050"}, 50ms, nullptr},
        WindowCase{"MissingValue",
                   {"--pause"},
                   std::nullopt,
                   "corvane: option '--pause' needs a number of milliseconds"},
        WindowCase{"EmptyValue",
                   {"--pause", ""},
                   std::nullopt,
                   "corvane: option '--pause' takes 0 to 10000 milliseconds, not ''"},
        WindowCase{"NotANumber",
                   {"--pause", "fast"},
                   std::nullopt,
                   "corvane: option '--pause' takes 0 to 10000 milliseconds, not 'fast'"},
        WindowCase{"WithAUnit",
                   {"--pause", "5ms"},
                   std::nullopt,
                   "corvane: option '--pause' takes 0 to 10000 milliseconds, not '5ms'"},
        WindowCase{"Fraction",
                   {"--pause", "0.5"},
                   std::nullopt,
                   "corvane: option '--pause' takes 0 to 10000 milliseconds, not '0.5'"},
        WindowCase{"Negative",
                   {"--pause", "-1"},
                   std::nullopt,
                   "corvane: option '--pause' takes 0 to 10000 milliseconds, not '-1'"},
        WindowCase{"AboveTheLongest",
                   {"--pause", "10001"},
                   std::nullopt,
                   "corvane: option '--pause' takes 0 to 10000 milliseconds, not '10001'"},
        WindowCase{"BeyondAnyInteger",
                   {"--pause", "99999999999999999999999"},
                   std::nullopt,
                   "corvane: option '--pause' takes 0 to 10000 milliseconds, not '99999999999999999999999'"},
        WindowCase{"GivenTwice",
                   {"--pause", "0", "--pause", "0"},
                   std::nullopt,
                   "corvane: option '--pause' given twice"},
        WindowCase{"FolderWithoutItsName",
                   {"--pause", "0", "--dir"},
                   std::nullopt,
                   "corvane: option '--dir' needs a folder"},
        WindowCase{"FolderGivenTwice",
                   {"--dir", "/tmp", "--dir", "/tmp"},
                   std::nullopt,
                   "corvane: option '--dir' given twice"},
        WindowCase{"UnknownAfterThePause",
                   {"--pause", "0", "--bogus"},
                   std::nullopt,
                   "corvane: unknown option '--bogus'"},
        WindowCase{"StrayArgument", {"stray"}, std::nullopt, "corvane: unexpected argument 'stray'"},
        WindowCase{"MistypedService", {"--headles"}, std::nullopt, "corvane: unknown option '--headles'"},
        // Qt's own options are Qt's: passed over with their values, in each form Qt takes.
        WindowCase{"QtOptionBeforeThePause", {"-platform", "offscreen", "--pause", "5"}, 5ms, nullptr},
        WindowCase{"QtOptionsWithDoubleDash", {"--style", "Fusion", "--reverse"}, std::nullopt, nullptr},
        WindowCase{"QtValuesJoined", {"-style=Fusion", "-stylesheet=a.qss", "--pause", "7"}, 7ms, nullptr},
        WindowCase{"QtValueThatLooksLikeOurs", {"-qwindowtitle", "--pause"}, std::nullopt, nullptr},
        WindowCase{"QtOptionWithoutItsValue",
                   {"--pause", "0", "-platform"},
                   std::nullopt,
                   "corvane: option '-platform' needs a value"},
        WindowCase{
            "NearlyAQtOption", {"-platforms", "xcb"}, std::nullopt, "corvane: unknown option '-platforms'"},
        WindowCase{
            "QtSwitchWithAValue", {"-reverse=1"}, std::nullopt, "corvane: unknown option '-reverse=1'"}),
    test::CaseName());

struct WithoutQtCase
{
    const char* name;
    std::vector<std::string> arguments;
    // Leaves the name out because the test puts it in front of each row's list.
    QStringList kept; // after the program's name
};

void PrintTo(const WithoutQtCase& c, std::ostream* os)
{
    *os << c.name;
}

class WithoutQtOptionsTest : public ::testing::TestWithParam<WithoutQtCase>
{
};

// What a program that reads its own options before Qt has taken Qt's is left with.
TEST_P(WithoutQtOptionsTest, LeavesTheProgramItsOwnArguments)
{
    const Arguments arguments(GetParam().arguments);
    // The order counts as well as the content, since the lists are compared element by element.
    EXPECT_EQ(WithoutQtOptions(arguments.Count(), arguments.Values()),
              QStringList{QStringLiteral("corvane")} + GetParam().kept);
}

// In "-platform xcb --seconds 3 -style=Fusion --reverse" the first option goes with its separate
// value, the joined one as a single word and the switch alone, which leaves "--seconds 3".
// "-display --help" leaves nothing, as "--help" is the display's value there.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, WithoutQtOptionsTest,
    ::testing::Values(
        WithoutQtCase{"Nothing", {}, {}},
        WithoutQtCase{"OwnOnly", {"--seconds", "3", "stray"}, {"--seconds", "3", "stray"}},
        WithoutQtCase{"QtOptionsAround",
                      {"-platform", "xcb", "--seconds", "3", "-style=Fusion", "--reverse"},
                      {"--seconds", "3"}},
        WithoutQtCase{"QtValueThatLooksLikeOurs", {"-display", "--help"}, {}},
        // Kept, so that the program refuses what Qt could not take either.
        WithoutQtCase{"QtOptionWithoutItsValue", {"--rate", "5", "-platform"}, {"--rate", "5", "-platform"}}),
    test::CaseName());

// One command line for the listing. With listed false the other expectations are not looked at,
// and with a refusal the directory is not.
struct ListCase
{
    const char* name;
    std::vector<std::string> arguments;
    bool listed;
    // Empty when no folder was named; otherwise the folder with its closing slash.
    const char* directory;
    const char* refusal; // its first line; nullptr when accepted
};

void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListArgumentsTest : public ::testing::TestWithParam<ListCase>
{
};

// --list is found wherever it stands; beside it only --dir and its folder are taken.
TEST_P(ListArgumentsTest, FindsTheListingAndItsFolder)
{
    const Arguments arguments(GetParam().arguments);
    const std::optional<ListArguments> found =
        FindListArguments(arguments.Count(), arguments.Values(), nullptr);
    // Has to be an ASSERT: it ends the test on a mismatch, and the check after it then leaves the
    // rows that rightly find nothing, so found is dereferenced only when it holds a value.
    ASSERT_EQ(found.has_value(), GetParam().listed);
    if (!found) {
        return;
    }
    if (GetParam().refusal == nullptr) {
        EXPECT_EQ(found->refusal, "");
        // QString compares a null string and an empty one as equal, so the "" of a row matches
        // either.
        EXPECT_EQ(found->directory, QString::fromUtf8(GetParam().directory));
        return;
    }
    EXPECT_EQ(found->refusal, std::string(GetParam().refusal) + "\n" + kUsageLine);
}

// A slash is added to "/srv/corvane" but not doubled on "rover/", which also stays relative.
// Unlike the pause, a missing folder and an empty one share one reason. "-platform" is refused
// although it stands before --list, so what precedes the option is judged too.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ListArgumentsTest,
    ::testing::Values(
        ListCase{"NoList", {"--pause", "0"}, false, "", nullptr},
        ListCase{"ProgramFolder", {"--list"}, true, "", nullptr},
        ListCase{"FolderGetsItsSlash", {"--list", "--dir", "/srv/corvane"}, true, "/srv/corvane/", nullptr},
        ListCase{"FolderFirst", {"--dir", "rover/", "--list"}, true, "rover/", nullptr},
        ListCase{"FolderMissing", {"--list", "--dir"}, true, "", "corvane: option '--dir' needs a folder"},
        ListCase{"FolderEmpty", {"--list", "--dir", ""}, true, "", "corvane: option '--dir' needs a folder"},
        ListCase{"FolderTwice",
                 {"--list", "--dir", "a", "--dir", "b"},
                 true,
                 "",
                 "corvane: option '--dir' given twice"},
        ListCase{"ListTwice", {"--list", "--list"}, true, "", "corvane: option '--list' given twice"},
        ListCase{"WithThePause",
                 {"--list", "--pause", "0"},
                 true,
                 "",
                 "corvane: option '--pause' does not go with --list"},
        ListCase{"WithAQtOption",
                 {"-platform", "offscreen", "--list"},
                 true,
                 "",
                 "corvane: option '-platform' does not go with --list"},
        ListCase{"StrayArgument", {"--list", "stray"}, true, "", "corvane: unexpected argument 'stray'"}),
    test::CaseName());

// One command line for the service, with the same rule for which columns count as in the listing's
// rows.
struct HeadlessCase
{
    const char* name;
    std::vector<std::string> arguments;
    bool found;
    const char* directory;
    // A plain duration rather than an optional, because the service has a default: a row without
    // --pause expects 0ms, where the window's row expects no value.
    std::chrono::milliseconds pause;
    const char* refusal; // its first line; nullptr when accepted
};

void PrintTo(const HeadlessCase& c, std::ostream* os)
{
    *os << c.name;
}

class HeadlessArgumentsTest : public ::testing::TestWithParam<HeadlessCase>
{
};

// --headless is found wherever it stands; beside it --dir and --pause are taken, and the service
// relays without a pause unless --pause says otherwise.
TEST_P(HeadlessArgumentsTest, FindsTheServiceItsFolderAndItsPause)
{
    const HeadlessCase& c = GetParam();
    const Arguments arguments(c.arguments);
    const std::optional<HeadlessArguments> found =
        FindHeadlessArguments(arguments.Count(), arguments.Values(), nullptr);
    // Stops here on a mismatch, so the lines below read the result only when the service was
    // found.
    ASSERT_EQ(found.has_value(), c.found);
    if (!found) {
        return;
    }
    if (c.refusal == nullptr) {
        EXPECT_EQ(found->refusal, "");
        EXPECT_EQ(found->directory, QString::fromUtf8(c.directory));
        EXPECT_EQ(found->relayPause, c.pause);
        return;
    }
    EXPECT_EQ(found->refusal, std::string(c.refusal) + "\n" + kUsageLine);
}

// The accepted row has --pause before --headless and --dir after it, to show that the order is
// free. "-1" after --pause is read as its value and refused for its range, not as an unknown
// option. The Qt option is refused by its own name, not by its value "offscreen".
INSTANTIATE_TEST_SUITE_P(
    CommandLines, HeadlessArgumentsTest,
    ::testing::Values(HeadlessCase{"NoService", {"--pause", "0"}, false, "", 0ms, nullptr},
                      HeadlessCase{"NoPauseByDefault", {"--headless"}, true, "", 0ms, nullptr},
                      HeadlessCase{"FolderAndPause",
                                   {"--pause", "250", "--headless", "--dir", "/srv/rover"},
                                   true,
                                   "/srv/rover/",
                                   250ms,
                                   nullptr},
                      HeadlessCase{"PauseRefused",
                                   {"--headless", "--pause", "-1"},
                                   true,
                                   "",
                                   0ms,
                                   "corvane: option '--pause' takes 0 to 10000 milliseconds, not '-1'"},
                      HeadlessCase{"ServiceTwice",
                                   {"--headless", "--headless"},
                                   true,
                                   "",
                                   0ms,
                                   "corvane: option '--headless' given twice"},
                      HeadlessCase{"FolderMissing",
                                   {"--headless", "--dir"},
                                   true,
                                   "",
                                   0ms,
                                   "corvane: option '--dir' needs a folder"},
                      HeadlessCase{"WithAQtOption",
                                   {"--headless", "-platform", "offscreen"},
                                   true,
                                   "",
                                   0ms,
                                   "corvane: option '-platform' does not go with --headless"}),
    test::CaseName());

} // namespace
