#pragma once

#include <QString>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class CClientDlg;

namespace test {

enum class Handler
{
    Window,
    InThread,
    OutThread,
};

// One message of the open run as it reached its handler, with what the status line held and
// whether the serial port was open at that moment.
struct HandledMessage
{
    Handler where;
    int message;
    QString status;
    bool portOpen;
};

// Writes down, in order, every message of the open run that the window and the two workers take
// up, on whichever thread handles it.
class MessageRecorder
{
public:
    // Records the window's and both workers' messages from now on.
    void Attach(CClientDlg& dlg);
    // Called on the handling thread with each record, before its handler runs; for tests that
    // act at a given step.
    void OnHandled(std::function<void(const HandledMessage&)> action);

    std::vector<HandledMessage> Entries(std::optional<Handler> where = std::nullopt) const;
    // The message numbers that the workers (not the window) handled, in order.
    std::vector<int> WorkerMessages() const;
    int Count(int message) const;
    bool Saw(Handler where, int message) const;
    void Clear();

private:
    void Record(const HandledMessage& entry);

    mutable std::mutex m_mutex;
    std::vector<HandledMessage> m_entries;
    std::function<void(const HandledMessage&)> m_action;
};

} // namespace test
