#pragma once

#include "ProgramDirectoryFixture.h"
#include "QtPrinters.h"
#include "SettingsValuesPrinter.h"
#include "app/CClientDlg.h"
#include "app/ClientDlgSettings.h"
#include "platform/CredentialStore.h"

#include <QTemporaryDir>

#include <memory>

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
