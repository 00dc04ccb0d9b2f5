#pragma once

class QWidget;

namespace ui {

// What the user answered when asked whether to end a running stream to close the window.
enum class QuitAnswer
{
    StopAndQuit,
    KeepRunning,
};

// Asks over `parent`, modally, "Stop the stream and quit?". Keep running is the default button and
// what Escape and the question's own close box answer: a quit half-meant leaves the corrections on.
QuitAnswer AskStopAndQuit(QWidget* parent);

} // namespace ui
