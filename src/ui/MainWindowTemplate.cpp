#include "MainWindowTemplate.h"

#include "sourcetable/StreamLabels.h"
#include "ui/DialogTemplate.h"
#include "ui/StreamListModel.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QStringListModel>

namespace ui {
namespace {

using K = ControlKind;

constexpr DialogSpec kMainWindow{"Corvane", 159, 187};

// clang-format off
constexpr ControlSpec kControls[] = {
    {-1,              K::LeftText,       "Bytes:",                  85,  58,  24,  10},
    {IDC_BROADCASTER, K::PushButton,     "Broadcaster",              7,   7,  70,  14},
    {IDC_SETTINGS,    K::PushButton,     "Settings",                82,   7,  70,  14},
    {IDC_START,       K::PushButton,     "Start",                    7,  25,  70,  26},
    {IDC_STOP,        K::PushButton,     "Stop",                    82,  25,  70,  26},
    {IDC_SOURCETABLE, K::PushButton,     "Source Table",             7,  54,  70,  14},
    {IDC_STREAM,      K::DropDownCombo,  nullptr,                    7, 129, 145, 128},
    {IDC_NETWORK,     K::DropDownCombo,  nullptr,                    7, 102, 145, 103},
    {IDC_STATUS,      K::StatusLine,     "Static",                   7, 147, 145,  11},
    {-1,              K::LeftText,       "Select Stream or Update:", 7, 120, 145,  10},
    {-1,              K::LeftText,       "Select Network:",          7,  93, 145,  10},
    {IDC_BYTES,       K::RightText,      "0",                      106,  58,  46,   8},
    {IDC_PROGRESS,    K::ProgressBar,    "Progress1",                7,  82, 145,   8},
    {IDC_HEALTH,      K::HealthLine,     nullptr,                    7, 161, 145,  19},
};

constexpr FieldLabel kLabels[] = {
    {"Select Network:",          IDC_NETWORK},
    {"Select Stream or Update:", IDC_STREAM},
};
// clang-format on

} // namespace

QHash<int, QWidget*> BuildMainWindow(QDialog* dialog)
{
    QHash<int, QWidget*> controls = BuildDialog(dialog, kMainWindow, kControls);
    // For screen readers: each pick list is named by the label above it, the progress bar by what
    // it shows, and the counter, whose name is its number, is labelled by the text before it.
    LabelFields(dialog, controls, kLabels);
    QWidget* progress = controls.value(IDC_PROGRESS);
    progress->setAccessibleName(QStringLiteral("Data received"));
    progress->setToolTip(
        QStringLiteral("Fills again and again as bytes come in: the stream's, or the source table's while it "
                       "downloads."));
    for (QLabel* label : dialog->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->text() == u"Bytes:") {
            label->setBuddy(controls.value(IDC_BYTES));
        }
    }
    // The window replaces the lists' entries whole from the source table: the networks as plain
    // texts, the thousands of streams of a large caster without a text or an item for each.
    auto* networks = static_cast<QComboBox*>(controls.value(IDC_NETWORK));
    networks->setModel(new QStringListModel({kAllNetworks}, networks));
    networks->setCurrentIndex(-1);
    auto* streams = static_cast<QComboBox*>(controls.value(IDC_STREAM));
    streams->setModel(new StreamListModel(streams));
    streams->setCurrentIndex(-1);
    return controls;
}

} // namespace ui
