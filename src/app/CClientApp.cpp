/*
 * Starts the sockets before the window exists, then sets a relay pause given on the command line
 * before the modal loop lets a run begin.
 */
#include "CClientApp.h"

#include "app/CClientDlg.h"
#include "platform/Sockets.h"

#include <QMessageBox>

bool CClientApp::InitInstance()
{
    if (!platform::StartSockets()) {
        QMessageBox::warning(nullptr, QStringLiteral("Corvane"),
                             QStringLiteral("Windows CE sockets initialization failed."));
        return false;
    }
    CClientDlg dialog;
    if (m_relayPause) {
        dialog.Engine().SetRelayPause(*m_relayPause);
    }
    dialog.DoModal();
    return false;
}
