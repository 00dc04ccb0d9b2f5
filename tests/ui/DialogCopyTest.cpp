#include "CaseName.h"
#include "ModalDialog.h"
#include "settings/SettingsFile.h"
#include "ui/BroadcasterTemplate.h"
#include "ui/CBroadcasterDlg.h"
#include "ui/CSettingsDlg.h"
#include "ui/DialogTemplate.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Values of every setting unlike a fresh dialog's, so that one the dialog drops or mixes up shows.
SettingsValues Stored()
{
    SettingsValues values;
    ApplySettingsDefaults(values);
    values.hostPort = QStringLiteral("caster.test:2101");
    values.userPassword = QStringLiteral("rover:secret");
    values.attempts = 7;
    values.seconds = 12;
    values.output = 0;
    values.portText = QStringLiteral("COM3");
    values.baudText = QStringLiteral("38400");
    values.mountPoint = QStringLiteral("MPA1");
    values.network = QStringLiteral("NETA");
    values.ggaInterval = 30;
    values.fixedLatitude = QStringLiteral("48.1");
    values.fixedLongitude = QStringLiteral("11.5");
    values.fixedHeight = QStringLiteral("520");
    values.protocol = NtripProtocol::Ntrip2;
    values.unreadCredential = QByteArrayLiteral("sealed");
    return values;
}

struct CopyCase
{
    const char* name;
    // Opens the dialog on `values` and gives what it gave back.
    std::function<std::optional<SettingsValues>(const SettingsValues& values)> edit;
    int field;   // the edit typed into
    bool accept; // OK, else Cancel
    // The stored values as the OK should give them back.
    std::function<void(SettingsValues&)> typed;
};

template <class Dialog> auto Editor()
{
    return [](const SettingsValues& values) {
        Dialog dialog;
        return dialog.Edit(values);
    };
}

void PrintTo(const CopyCase& c, std::ostream* os)
{
    *os << c.name;
}

class DialogCopyTest : public ::testing::TestWithParam<CopyCase>
{
};

// Each dialog edits a copy: OK gives the stored values back with what was typed and nothing else
// changed, Cancel gives nothing.
TEST_P(DialogCopyTest, OkGivesTheCopyBackWithWhatWasTypedAndCancelGivesNothing)
{
    const CopyCase& c = GetParam();
    test::OnNextModal<QDialog>([&c](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>(ui::ControlName(c.field));
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("9"));
        auto* button = dialog.findChild<QPushButton*>(ui::ControlName(c.accept ? ui::IDOK : ui::IDCANCEL));
        ASSERT_NE(button, nullptr);
        button->click();
    });
    const std::optional<SettingsValues> given = c.edit(Stored());
    if (!c.accept) {
        EXPECT_FALSE(given);
        return;
    }
    SettingsValues expected = Stored();
    c.typed(expected);
    ASSERT_TRUE(given);
    EXPECT_EQ(*given, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogCopyTest,
    ::testing::Values(
        CopyCase{"BroadcasterOk", Editor<CBroadcasterDlg>(), ui::IDC_ATTEMPTS, true,
                 [](SettingsValues& v) { v.attempts = 9; }},
        CopyCase{"BroadcasterCancel", Editor<CBroadcasterDlg>(), ui::IDC_ATTEMPTS, false, nullptr},
        CopyCase{"SettingsOk", Editor<CSettingsDlg>(), ui::IDC_FIXED_HEIGHT, true,
                 [](SettingsValues& v) { v.fixedHeight = QStringLiteral("9"); }},
        CopyCase{"SettingsCancel", Editor<CSettingsDlg>(), ui::IDC_FIXED_HEIGHT, false, nullptr}),
    test::CaseName());

} // namespace
