#include "ControllerFixture.h"

#include "support/SettingsChange.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>

namespace test {

void ControllerFixture::SetUp()
{
    m_dlg = std::make_unique<CClientDlg>();
    BeforeStartUp(*m_dlg);
    m_dlg->OnInitDialog();
    // What the window's first paint would ask for.
    m_dlg->ReadCachedTable();
    m_recorder.Attach(*m_dlg);
    // A run that a test starts without naming a caster goes to a loopback port that refuses it.
    if (m_dlg->Engine().Settings().hostPort.isEmpty()) {
        ChangeSettings(m_dlg->Engine(),
                       [&](SettingsValues& s) { s.hostPort = QStringLiteral("127.0.0.1:1"); });
        m_dlg->Engine().ResolveServer();
    }
    m_dlg->show();
}

void ControllerFixture::TearDown()
{
    m_dlg.reset();
}

QAbstractButton* ControllerFixture::Button(int id) const
{
    return qobject_cast<QAbstractButton*>(m_dlg->GetDlgItem(id));
}

QComboBox* ControllerFixture::Combo(int id) const
{
    return qobject_cast<QComboBox*>(m_dlg->GetDlgItem(id));
}

QString ControllerFixture::Text(int id) const
{
    const auto* label = qobject_cast<QLabel*>(m_dlg->GetDlgItem(id));
    return label ? label->text() : QString();
}

bool ControllerFixture::Enabled(int id) const
{
    return m_dlg->GetDlgItem(id)->isEnabled();
}

} // namespace test
