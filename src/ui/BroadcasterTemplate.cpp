/*
 * Builds the Broadcaster dialog from constant tables: one for the window, one for the controls
 * with their places, one that pairs fields with their labels. BuildBroadcasterDialog has the
 * controls made first, then names them and fills the protocol list. The caller reaches the
 * controls through the returned map, by their ids.
 */
#include "BroadcasterTemplate.h"

#include "ntrip/NtripProtocol.h"
#include "ui/DialogTemplate.h"

#include <QComboBox>
#include <QWidget>

namespace ui {
namespace {

using K = ControlKind;

// The widest controls start at 7 and are 145 wide, so they end at 152 and leave the same margin of
// 7 on the right.
constexpr DialogSpec kBroadcaster{"Broadcaster", 159, 180};

// clang-format off
constexpr ControlSpec kControls[] = {
    {IDOK,             K::DefaultPushButton, "OK",                                  19, 160,  50, 14},
    {IDCANCEL,         K::PushButton,        "Cancel",                              84, 160,  50, 14},
    {-1,               K::LeftText,          "Host:Port",                            7,   6,  34,  8},
    {IDC_HOSTPORT,     K::DropDownCombo,     nullptr,                                7,  18, 145, 54},
    {IDC_USERPASSWORD, K::PasswordEdit,      nullptr,                                7,  44, 145, 13},
    {-1,               K::LeftText,          "User-ID:Password",                     7,  33,  65,  8},
    {-1,               K::LeftText,          "Number of reconnection attempts:",     9,  73, 135,  8},
    {-1,               K::LeftText,          "Time between reconnection attempts:",  9, 103, 131,  8},
    {IDC_ATTEMPTS,     K::Edit,              nullptr,                                9,  84,  36, 14},
    {IDC_SECONDS,      K::Edit,              nullptr,                                9, 114,  40, 14},
    {-1,               K::LeftText,          "seconds",                             54, 117,  28,  8},
    {-1,               K::GroupBox,          "Reconnection Settings",                7,  63, 145, 71},
    {-1,               K::LeftText,          "Protocol:",                            7, 143,  38,  8},
    {IDC_PROTOCOL,     K::DropDownCombo,     nullptr,                               48, 141, 104, 48},
};

// The labels have no id of their own in the table above, only -1, so their wording is repeated
// here; a change to one has to be made in both.
constexpr FieldLabel kLabels[] = {
    {"Host:Port",                           IDC_HOSTPORT},
    {"User-ID:Password",                    IDC_USERPASSWORD},
    {"Number of reconnection attempts:",    IDC_ATTEMPTS},
    {"Time between reconnection attempts:", IDC_SECONDS},
    {"Protocol:",                           IDC_PROTOCOL},
};
// clang-format on

} // namespace

QHash<int, QWidget*> BuildBroadcasterDialog(QDialog* dialog)
{
    QHash<int, QWidget*> controls = BuildDialog(dialog, kBroadcaster, kControls);
    LabelFields(dialog, controls, kLabels);
    // The unit stands in a separate label behind the field, which kLabels does not pair with it,
    // so it is added as a description.
    controls.value(IDC_SECONDS)->setAccessibleDescription(QStringLiteral("seconds"));
    // Only the offered protocols can be chosen: nothing is typed into this list.
    auto* protocols = static_cast<QComboBox*>(controls.value(IDC_PROTOCOL));
    protocols->setEditable(false);
    // CBroadcasterDlg converts between the list's index and NtripProtocol with a plain cast, so
    // sorting the list or putting an entry on top would select another protocol.
    for (const NtripProtocol protocol : kNtripProtocols) {
        protocols->addItem(NtripProtocolText(protocol));
    }
    return controls;
}

} // namespace ui
