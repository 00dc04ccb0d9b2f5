#pragma once

#include "MessageRecorder.h"
#include "ProgramDirectoryFixture.h"
#include "QtPrinters.h"
#include "app/CClientDlg.h"

#include <QString>

#include <memory>

class QAbstractButton;
class QComboBox;
class QLabel;

namespace test {

// A main window started in an empty program directory and shown on the offscreen screen, with
// its controls at hand by id and the messages it handles written down.
class ControllerFixture : public ProgramDirectoryFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    QAbstractButton* Button(int id) const;
    QComboBox* Combo(int id) const;
    QString Text(int id) const;
    bool Enabled(int id) const;

    // Lets the test set members before start-up reads the files; false by default.
    virtual void BeforeStartUp(CClientDlg&) {}

    std::unique_ptr<CClientDlg> m_dlg;
    // Every message that the window and the workers handle, from start-up on.
    MessageRecorder m_recorder;
};

} // namespace test
