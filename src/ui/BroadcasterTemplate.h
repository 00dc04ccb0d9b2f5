#pragma once

#include <QHash>

class QDialog;
class QWidget;

namespace ui {

// Control ids of the Broadcaster dialog, beside its OK and Cancel.
enum BroadcasterControl : int
{
    IDC_HOSTPORT = 1011,
    IDC_USERPASSWORD = 1012,
    IDC_ATTEMPTS = 1013,
    IDC_SECONDS = 1014,
    IDC_PROTOCOL = 1108,
};

// Builds the Broadcaster dialog's controls on `dialog` and gives them by id; each field is named
// for assistive tools by the label beside it. The protocol list offers the protocols in their
// order, so that an entry's index is the protocol's value.
QHash<int, QWidget*> BuildBroadcasterDialog(QDialog* dialog);

} // namespace ui
