#pragma once

#include <QObject>

#include <chrono>

namespace platform {

// One repeating timer of a window, started and killed by its owner's thread. Like a window timer
// with a fixed identifier, starting it again replaces it and killing it when stopped does nothing.
class WindowTimer
{
public:
    explicit WindowTimer(QObject* window) : m_window(window) {}
    ~WindowTimer() { Kill(); }

    void Start(std::chrono::milliseconds period);
    void Kill();

    bool IsActive() const { return m_id != 0; }
    int Id() const { return m_id; }

private:
    QObject* m_window;
    int m_id = 0;
};

} // namespace platform
