#pragma once

#include "settings/SettingsValues.h"

#include <QDialog>

#include <optional>

namespace ui {

// Runs `dialog` on a copy of `values` (its SetValues, then its modal loop) and gives the copy back
// with what OK took (its Values); nothing after Cancel.
template <class Dialog> std::optional<SettingsValues> EditCopy(Dialog& dialog, const SettingsValues& values)
{
    dialog.SetValues(values);
    if (dialog.DoModal() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Values(values);
}

} // namespace ui
