#include "CaseName.h"
#include "ControllerFixture.h"
#include "ModalDialog.h"
#include "SampleSourceTable.h"
#include "SettingsValuesPrinter.h"
#include "app/CClientDlg.h"
#include "platform/CredentialStore.h"
#include "ui/BroadcasterTemplate.h"
#include "ui/DialogTemplate.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// What an earlier session left: the caster, output none, the serial settings and stream MPA1 of
// network NETA, which the cached table lists.
const QByteArray kEarlier = "[NtripCaster]\n"
                            "IP Port=127.0.0.1:1\n"
                            "Password=\n"
                            "Attemps=3\n"
                            "Time=5\n"
                            "[Settings]\n"
                            "Output=1\n"
                            "[COM-Port]\n"
                            "COM-Port=COM1\n"
                            "Baudrate=19200\n"
                            "Databits=8 data bits\n"
                            "Parity=no parity\n"
                            "Stop Bits=1 stop bit\n"
                            "[GNSS]\n"
                            "Mount Point=MPA1\n"
                            "Network=NETA\n";

const SettingsValues kEarlierValues{
    .hostPort = QStringLiteral("127.0.0.1:1"),
    .userPassword = QString(),
    .attempts = 3,
    .seconds = 5,
    .output = 1,
    .portText = QStringLiteral("COM1"),
    .baudText = QStringLiteral("19200"),
    .dataBitsText = QStringLiteral("8 data bits"),
    .parityText = QStringLiteral("no parity"),
    .stopBitsText = QStringLiteral("1 stop bit"),
    .mountPoint = QStringLiteral("MPA1"),
    .network = QStringLiteral("NETA"),
};

template <class Dialog> void Click(const Dialog& dialog, int id)
{
    QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id)), Qt::LeftButton);
}

void Type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

QLineEdit* Field(const CBroadcasterDlg& dialog, int id)
{
    return qobject_cast<QLineEdit*>(dialog.GetDlgItem(id));
}

QByteArray ReadWhole(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The main window started on the earlier session's settings and table, whose user confirms or
// drops changes in the dialogs.
class ConfirmedSettingsTest : public test::ControllerFixture
{
protected:
    void BeforeStartUp(CClientDlg&) override
    {
        WriteFile("sourcetable.dat", test::kSampleTable);
        WriteFile("Corvane.ini", kEarlier);
    }

    // What a start of the program would read from the file now.
    SettingsValues Stored() const
    {
        CClientDlg reader;
        reader.Engine().SetSettingsPath(Path("Corvane.ini"));
        reader.Engine().ReadSettings();
        return reader.Engine().Settings();
    }
};

struct DialogCase
{
    const char* name;
    int button; // of the main window, which opens the first dialog
    // Queues what the user does in the dialogs (test::OnNextModal), given the settings file's path.
    void (*queue)(const QString& settingsPath);
    // What the file holds afterwards; nothing when it must be left as it was, byte for byte.
    void (*change)(SettingsValues& stored);

    friend void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }
};

class ConfirmedInADialogTest : public ConfirmedSettingsTest, public ::testing::WithParamInterface<DialogCase>
{
};

// A change that a dialog's OK confirmed is in the file at once, before the window is closed; a
// dialog that ends without a change, or with Cancel, writes nothing.
TEST_P(ConfirmedInADialogTest, FileHoldsWhatOkConfirmedAndNothingElse)
{
    GetParam().queue(Path("Corvane.ini"));
    Click(*m_dlg, GetParam().button);
    ASSERT_EQ(test::ShownModal(), nullptr);

    if (GetParam().change == nullptr) {
        EXPECT_EQ(ReadFile("Corvane.ini"), kEarlier);
        return;
    }
    SettingsValues expected = kEarlierValues;
    GetParam().change(expected);
    EXPECT_EQ(Stored(), expected);
}

void TypePosition(const CSettingsDlg& settings, const char* latitude, const char* longitude,
                  const char* height)
{
    Type(qobject_cast<QLineEdit*>(settings.GetDlgItem(ui::IDC_FIXED_LATITUDE)), latitude);
    Type(qobject_cast<QLineEdit*>(settings.GetDlgItem(ui::IDC_FIXED_LONGITUDE)), longitude);
    Type(qobject_cast<QLineEdit*>(settings.GetDlgItem(ui::IDC_FIXED_HEIGHT)), height);
}

void SetBaudRate(CComPortDlg& comPort, const char* text)
{
    comPort.Combo(ui::IDC_BAUDRATE)->setCurrentIndex(comPort.Combo(ui::IDC_BAUDRATE)->findText(text));
}

const DialogCase kDialogCases[] = {
    {"BroadcasterOkWithOtherReconnection", ui::IDC_BROADCASTER,
     [](const QString&) {
         test::OnNextModal<CBroadcasterDlg>([](CBroadcasterDlg& broadcaster) {
             Type(Field(broadcaster, ui::IDC_ATTEMPTS), "4");
             Type(Field(broadcaster, ui::IDC_SECONDS), "9");
             Click(broadcaster, ui::IDOK);
         });
     },
     [](SettingsValues& v) {
         v.attempts = 4;
         v.seconds = 9;
     }},
    {"BroadcasterOkWithALogin", ui::IDC_BROADCASTER,
     [](const QString&) {
         test::OnNextModal<CBroadcasterDlg>([](CBroadcasterDlg& broadcaster) {
             Type(Field(broadcaster, ui::IDC_USERPASSWORD), "rover:secret");
             Click(broadcaster, ui::IDOK);
         });
     },
     [](SettingsValues& v) { v.userPassword = QStringLiteral("rover:secret"); }},
    // The new caster's table is asked for at once, with the lists reset: the file names the new
    // caster and no stream of the old one.
    {"BroadcasterOkWithAnotherCaster", ui::IDC_BROADCASTER,
     [](const QString&) {
         test::OnNextModal<CBroadcasterDlg>([](CBroadcasterDlg& broadcaster) {
             Type(broadcaster.m_cbHostPort->lineEdit(), "127.0.0.1:2");
             Click(broadcaster, ui::IDOK);
         });
     },
     [](SettingsValues& v) {
         v.hostPort = QStringLiteral("127.0.0.1:2");
         v.mountPoint.clear();
         v.network = QStringLiteral("All");
     }},
    {"BroadcasterOkWithoutChange", ui::IDC_BROADCASTER,
     [](const QString&) {
         test::OnNextModal<CBroadcasterDlg>(
             [](CBroadcasterDlg& broadcaster) { Click(broadcaster, ui::IDOK); });
     },
     nullptr},
    {"BroadcasterCancelAfterAChange", ui::IDC_BROADCASTER,
     [](const QString&) {
         test::OnNextModal<CBroadcasterDlg>([](CBroadcasterDlg& broadcaster) {
             Type(Field(broadcaster, ui::IDC_ATTEMPTS), "4");
             Click(broadcaster, ui::IDCANCEL);
         });
     },
     nullptr},
    {"SettingsOkWithComPortOutput", ui::IDC_SETTINGS,
     [](const QString&) {
         test::OnNextModal<CSettingsDlg>([](CSettingsDlg& settings) {
             Click(settings, ui::IDC_OUTPUT_COMPORT);
             Click(settings, ui::IDOK);
         });
     },
     [](SettingsValues& v) { v.output = 0; }},
    {"SettingsCancelAfterAChoice", ui::IDC_SETTINGS,
     [](const QString&) {
         test::OnNextModal<CSettingsDlg>([](CSettingsDlg& settings) {
             Click(settings, ui::IDC_OUTPUT_COMPORT);
             Click(settings, ui::IDCANCEL);
         });
     },
     nullptr},
    {"SettingsOkWithAnotherInterval", ui::IDC_SETTINGS,
     [](const QString&) {
         test::OnNextModal<CSettingsDlg>([](CSettingsDlg& settings) {
             qobject_cast<QComboBox*>(settings.GetDlgItem(ui::IDC_GGA_INTERVAL))->setCurrentIndex(0);
             Click(settings, ui::IDOK);
         });
     },
     [](SettingsValues& v) { v.ggaInterval = 0; }},
    {"SettingsOkWithAFixedPosition", ui::IDC_SETTINGS,
     [](const QString&) {
         test::OnNextModal<CSettingsDlg>([](CSettingsDlg& settings) {
             TypePosition(settings, "47.3769", "-8.5417", "408.5");
             Click(settings, ui::IDOK);
         });
     },
     [](SettingsValues& v) {
         v.fixedLatitude = QStringLiteral("47.3769");
         v.fixedLongitude = QStringLiteral("-8.5417");
         v.fixedHeight = QStringLiteral("408.5");
     }},
    {"SettingsEscapeAfterAPosition", ui::IDC_SETTINGS,
     [](const QString&) {
         test::OnNextModal<CSettingsDlg>([](CSettingsDlg& settings) {
             TypePosition(settings, "47.3769", "-8.5417", "408.5");
             QTest::keyClick(&settings, Qt::Key_Escape);
         });
     },
     nullptr},
    // A refused OK writes nothing either, also when a valid choice came with it.
    {"SettingsOkRefusedThenCancel", ui::IDC_SETTINGS,
     [](const QString&) {
         test::OnNextModal<CSettingsDlg>([](CSettingsDlg& settings) {
             qobject_cast<QComboBox*>(settings.GetDlgItem(ui::IDC_GGA_INTERVAL))->setCurrentIndex(4);
             TypePosition(settings, "47.3769", "", "");
             test::OnNextModal<QMessageBox>([](QMessageBox& box) { box.accept(); });
             Click(settings, ui::IDOK);
             EXPECT_TRUE(settings.isVisible());
             Click(settings, ui::IDCANCEL);
         });
     },
     nullptr},
    // The COM-Port Settings dialog's OK keeps its settings however the Settings dialog ends: they
    // are in the file while the Settings dialog is still open.
    {"ComPortOkThenSettingsCancel", ui::IDC_SETTINGS,
     [](const QString& settingsPath) {
         test::OnNextModal<CComPortDlg>([](CComPortDlg& comPort) {
             SetBaudRate(comPort, "38400");
             Click(comPort, ui::IDOK);
         });
         test::OnNextModal<CSettingsDlg>([settingsPath](CSettingsDlg& settings) {
             Click(settings, ui::IDC_OUTPUT_COMPORT);
             Click(settings, ui::IDC_COMPORT_SETTINGS); // returns when the COM-Port dialog has closed
             EXPECT_TRUE(settings.isVisible());
             EXPECT_TRUE(ReadWhole(settingsPath).contains("\nBaudrate=38400\n"));
             Click(settings, ui::IDCANCEL);
         });
     },
     [](SettingsValues& v) { v.baudText = QStringLiteral("38400"); }},
    {"ComPortCancel", ui::IDC_SETTINGS,
     [](const QString&) {
         test::OnNextModal<CComPortDlg>([](CComPortDlg& comPort) {
             SetBaudRate(comPort, "38400");
             Click(comPort, ui::IDCANCEL);
         });
         test::OnNextModal<CSettingsDlg>([](CSettingsDlg& settings) {
             Click(settings, ui::IDC_COMPORT_SETTINGS);
             Click(settings, ui::IDOK);
         });
     },
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, ConfirmedInADialogTest, ::testing::ValuesIn(kDialogCases),
                         test::CaseName());

// Escape closes the main window, as the dialog just left: what OK confirmed there is kept, and
// what the window holds beyond it (another network chosen) is not written.
TEST_F(ConfirmedSettingsTest, EscapeInTheMainWindowWritesNothingOfItsOwn)
{
    test::OnNextModal<CSettingsDlg>([](CSettingsDlg& settings) {
        Click(settings, ui::IDC_OUTPUT_COMPORT);
        QTest::keyClick(&settings, Qt::Key_Return);
    });
    Click(*m_dlg, ui::IDC_SETTINGS);
    const QByteArray confirmed = ReadFile("Corvane.ini");
    ASSERT_TRUE(confirmed.contains("\nOutput=0\n")) << confirmed.toStdString();

    QComboBox* networks = Combo(ui::IDC_NETWORK);
    networks->setCurrentIndex(networks->findText("All"));
    m_dlg->OnNetworkSelChange();
    QTest::keyClick(m_dlg.get(), Qt::Key_Escape);

    EXPECT_FALSE(m_dlg->isVisible());
    EXPECT_EQ(m_dlg->result(), QDialog::Rejected);
    EXPECT_EQ(ReadFile("Corvane.ini"), confirmed);
}

// The stored login could not be read (here it is damaged; a refused key does the same): OKs that
// leave the login alone write it back as it was, until the user types a login of their own, which
// then stays theirs, also when they empty it.
class UnreadLoginTest : public ConfirmedSettingsTest
{
protected:
    void BeforeStartUp(CClientDlg&) override
    {
        WriteFile("sourcetable.dat", test::kSampleTable);
        WriteFile("Corvane.ini",
                  QByteArray(kEarlier).replace("\nPassword=\n", "\nPassword=" + kSealed + '\n'));
    }

    void ConfirmInTheBroadcaster(int field, const QString& text)
    {
        test::OnNextModal<CBroadcasterDlg>([field, text](CBroadcasterDlg& broadcaster) {
            QLineEdit* edit = Field(broadcaster, field);
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, text);
            Click(broadcaster, ui::IDOK);
        });
        Click(*m_dlg, ui::IDC_BROADCASTER);
    }

    static inline const QByteArray kSealed = QByteArray(platform::CredentialStore::kMarker) + "bm90IGEgYm94";
};

TEST_F(UnreadLoginTest, IsWrittenBackUntilTheUserTypesALogin)
{
    ConfirmInTheBroadcaster(ui::IDC_ATTEMPTS, QStringLiteral("4"));
    EXPECT_TRUE(ReadFile("Corvane.ini").contains("\nPassword=" + kSealed + "\nAttemps=4\n"));

    ConfirmInTheBroadcaster(ui::IDC_USERPASSWORD, QStringLiteral("rover:secret"));
    EXPECT_EQ(Stored().userPassword, QStringLiteral("rover:secret"));

    ConfirmInTheBroadcaster(ui::IDC_USERPASSWORD, QString());
    EXPECT_TRUE(ReadFile("Corvane.ini").contains("\nPassword=\nAttemps=4\n"));
}

} // namespace
