#pragma once

#include "ProgramDirectoryFixture.h"
#include "QtPrinters.h"
#include "app/CClientDlg.h"
#include "app/ClientDlgSettings.h"
#include "platform/CredentialStore.h"

#include <QTemporaryDir>

#include <memory>
#include <ostream>

namespace test {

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
        dlg->m_strSettingsPath = Path(kFileName);
        return dlg;
    }

    SettingsValues ReadBack() const
    {
        const auto dlg = Controller();
        dlg->ReadSettings();
        return SettingsOf(*dlg);
    }

    void Write(const SettingsValues& values) const
    {
        const auto dlg = Controller();
        ApplySettings(values, *dlg);
        dlg->WriteSettings();
    }

    static inline const QString kFileName = QStringLiteral("Corvane.ini");
    QTemporaryDir m_keys;
};

} // namespace test

inline void PrintTo(const SettingsValues& v, std::ostream* out)
{
    const auto q = [](const QString& text) { return '"' + text.toStdString() + '"'; };
    *out << "{hostPort " << q(v.hostPort) << ", userPassword " << q(v.userPassword) << ", attempts "
         << v.attempts << ", seconds " << v.seconds << ", output " << v.output << ", port " << q(v.portText)
         << ", baud " << q(v.baudText) << ", dataBits " << q(v.dataBitsText) << ", parity " << q(v.parityText)
         << ", stopBits " << q(v.stopBitsText) << ", mountPoint " << q(v.mountPoint) << ", network "
         << q(v.network) << "}";
}
