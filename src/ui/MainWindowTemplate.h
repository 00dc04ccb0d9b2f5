#pragma once

#include <QHash>

class QDialog;
class QWidget;

namespace ui {

// Control ids of the main window.
enum MainWindowControl : int
{
    IDC_BROADCASTER = 1000,
    IDC_SETTINGS = 1001,
    IDC_START = 1002,
    IDC_STOP = 1003,
    IDC_SOURCETABLE = 1004,
    IDC_STREAM = 1006,
    IDC_NETWORK = 1007,
    IDC_STATUS = 1015,
    IDC_BYTES = 1016,
    IDC_PROGRESS = 1021,
    IDC_HEALTH = 1105,
};

// Builds the main window's controls on `dialog` and gives them by id; the pick lists hold the
// template's one entry each, with nothing selected: the network list in a QStringListModel,
// the stream list in a StreamListModel.
QHash<int, QWidget*> BuildMainWindow(QDialog* dialog);

} // namespace ui
