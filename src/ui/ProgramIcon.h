#pragma once

#include <QIcon>

namespace ui {

// The program's icon: a receiver's antenna with the correction stream arriving.
QIcon ProgramIcon();

} // namespace ui
