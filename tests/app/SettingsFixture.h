#pragma once

#include "ProgramDirectoryFixture.h"
#include "QtPrinters.h"
#include "SettingsValuesPrinter.h"
#include "app/CClientDlg.h"
#include "platform/CredentialStore.h"

#include <QTemporaryDir>

#include <memory>

namespace test {

// The 16 lines of a file with `password` as its Password= value.
inline QByteArray SixteenLines(const QByteArray& password)
{
    return "[NtripCaster]\n"
           "IP Port=caster.test:2101\n"
           "Password=" +
           password +
           "\n"
           "Attemps=3\n"
           "Time=15\n"
           "[Settings]\n"
           "Output=0\n"
           "[COM-Port]\n"
           "COM-Port=COM4\n"
           "Baudrate=38400\n"
           "Databits=7 data bits\n"
           "Parity=even parity\n"
           "Stop Bits=2 stop bits\n"
           "[GNSS]\n"
           "Mount Point=MOUNT1\n"
           "Network=EUREF\n";
}

// The values that SixteenLines gives, the credential being `userPassword`.
inline SettingsValues SixteenValues(const QString& userPassword = QString())
{
    return {
        .hostPort = QStringLiteral("caster.test:2101"),
        .userPassword = userPassword,
        .attempts = 3,
        .seconds = 15,
        .output = 0,
        .portText = QStringLiteral("COM4"),
        .baudText = QStringLiteral("38400"),
        .dataBitsText = QStringLiteral("7 data bits"),
        .parityText = QStringLiteral("even parity"),
        .stopBitsText = QStringLiteral("2 stop bits"),
        .mountPoint = QStringLiteral("MOUNT1"),
        .network = QStringLiteral("EUREF"),
    };
}

// A program directory for Corvane.ini and a key directory of the test's own, so that no key
// reaches the user's configuration.
class SettingsFixture : public ProgramDirectoryFixture
{
protected:
    SettingsFixture() { platform::CredentialStore::OverrideKeyDirectory(m_keys.path()); }
    ~SettingsFixture() override { platform::CredentialStore::OverrideKeyDirectory(QString()); }

    // A controller without its window, whose settings file is the program directory's.
    std::unique_ptr<CClientDlg> Controller() const
    {
        auto dlg = std::make_unique<CClientDlg>();
        dlg->Engine().SetSettingsPath(Path(kFileName));
        return dlg;
    }

    SettingsValues ReadBack() const
    {
        const auto dlg = Controller();
        dlg->Engine().ReadSettings();
        return dlg->Engine().Settings();
    }

    void Write(const SettingsValues& values) const
    {
        const auto dlg = Controller();
        dlg->Engine().TakeSettings(values);
        dlg->Engine().WriteSettings();
    }

    static inline const QString kFileName = QStringLiteral("Corvane.ini");
    QTemporaryDir m_keys;
};

} // namespace test
