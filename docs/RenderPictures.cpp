// Renders the main window and each dialog on the offscreen platform into PNG files of the
// directory given, as a user sees them with the sample table: `cmake --build --preset default
// --target pictures` writes them beside this file.

#include "SampleHealth.h"
#include "SampleSourceTable.h"
#include "TempProgramDir.h"
#include "app/CClientDlg.h"
#include "sourcetable/SourceTableReader.h"
#include "ui/CAboutDlg.h"
#include "ui/CBroadcasterDlg.h"
#include "ui/CComPortDlg.h"
#include "ui/CSettingsDlg.h"
#include "ui/CSourceTableDlg.h"
#include "ui/CStreamDlg.h"
#include "ui/HealthLineView.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstdio>

namespace {

bool Save(QWidget& window, const QDir& directory, const QString& name)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "%s was not shown\n", qPrintable(name));
        return false;
    }
    QCoreApplication::processEvents();
    const QString path = directory.filePath(name + QStringLiteral(".png"));
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "%s cannot be written\n", qPrintable(path));
        return false;
    }
    window.hide();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: render_pictures DIRECTORY\n", stderr);
        return 2;
    }
    const QDir directory(QString::fromLocal8Bit(argv[1]));

    // The program's own files: settings that name the sample caster and its position stream.
    const test::TempProgramDir program;
    program.LinkAllComPortsToNothing();
    program.WriteFile(QStringLiteral("sourcetable.dat"), test::kSampleTable);
    program.WriteFile(QStringLiteral("Corvane.ini"),
                      "[NtripCaster]\nIP Port=caster.example:2101/TestCaster\nPassword=\nAttemps=3\nTime=5\n"
                      "[Settings]\nOutput=0\n[COM-Port]\nCOM-Port=COM1\nBaudrate=19200\n"
                      "Databits=8 data bits\nParity=no parity\nStop Bits=1 stop bit\n"
                      "[GNSS]\nMount Point=MPA2\nNetwork=NETA\n");

    bool saved = true;
    CClientDlg window;
    window.OnInitDialog();
    window.ReadCachedTable();
    // The health line as a run a few minutes in shows it.
    const health::HealthSnapshot run = test::SampleHealth();
    window.m_healthLine->Show(run);
    saved &= Save(window, directory, QStringLiteral("main-window"));

    CStreamDlg stream([&run] { return run; }, &window);
    saved &= Save(stream, directory, QStringLiteral("stream"));

    CBroadcasterDlg& broadcaster = window.m_dlgBroadcaster;
    SettingsValues shown = window.Engine().Settings();
    shown.userPassword = QStringLiteral("rover:password");
    broadcaster.SetValues(shown);
    broadcaster.OnInitDialog();
    saved &= Save(broadcaster, directory, QStringLiteral("broadcaster"));

    CSettingsDlg& settings = window.m_dlgSettings;
    settings.SetValues(shown);
    settings.OnInitDialog();
    saved &= Save(settings, directory, QStringLiteral("settings"));

    CComPortDlg& comPort = settings.m_dlgComPort;
    // The picture offers no device of the machine that renders it.
    comPort.m_deviceRoot = program.Path();
    comPort.OnInitDialog();
    saved &= Save(comPort, directory, QStringLiteral("com-port-settings"));

    CAboutDlg about;
    about.OnInitDialog();
    saved &= Save(about, directory, QStringLiteral("about"));

    CSourceTableDlg& view = window.m_dlgSourceTable;
    view.m_strHostPort = shown.hostPort;
    view.m_strMountPoint = shown.mountPoint;
    // A rover between the sample table's first two streams.
    view.m_distanceFrom = nmea::FixedPosition{50.15, 8.65, 150};
    view.OnInitDialog();
    saved &= Save(view, directory, QStringLiteral("source-table"));

    return saved ? 0 : 1;
}
