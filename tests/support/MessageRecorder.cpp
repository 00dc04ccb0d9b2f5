/*
 * Collects the messages that the window and the two workers handle into one list that tests can
 * query. Attach installs a trace on each of the three; a trace takes the status and port state on
 * the handling thread and hands them to Record, which stores the entry and then runs the test's
 * action. One mutex guards both the list and the action, since several threads reach them.
 */
#include "MessageRecorder.h"

#include "app/CClientDlg.h"
#include "support/RunEngineInside.h"

#include <algorithm>

namespace test {

void MessageRecorder::Attach(CClientDlg& dlg)
{
    // The traces keep a pointer to this recorder and a reference to the dialog, so both must
    // outlive the last traced message.
    auto recordAs = [this, &dlg](Handler where) {
        return [this, &dlg, where](int message) {
            Record({where, message, dlg.Engine().Status(), dlg.Engine().PortIsOpen()});
        };
    };
    test::Inside(dlg.Engine()).m_pInThread->SetTrace(recordAs(Handler::InThread));
    test::Inside(dlg.Engine()).m_pOutThread->SetTrace(recordAs(Handler::OutThread));
    dlg.Engine().SetWindowTrace(recordAs(Handler::Window));
}

void MessageRecorder::OnHandled(std::function<void(const HandledMessage&)> action)
{
    std::lock_guard lock(m_mutex);
    m_action = std::move(action);
}

void MessageRecorder::Record(const HandledMessage& entry)
{
    // The action is copied under the lock and called after its release. The mutex is not
    // recursive, so an action that calls Count or Clear would otherwise deadlock. The entry is
    // already stored by then, so such an action sees it.
    std::function<void(const HandledMessage&)> action;
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(entry);
        action = m_action;
    }
    if (action) {
        action(entry);
    }
}

std::vector<HandledMessage> MessageRecorder::Entries(std::optional<Handler> where) const
{
    std::lock_guard lock(m_mutex);
    std::vector<HandledMessage> entries;
    // Without a handler given, the first test is true and the empty optional is never
    // dereferenced.
    std::copy_if(m_entries.begin(), m_entries.end(), std::back_inserter(entries),
                 [where](const HandledMessage& entry) { return !where || entry.where == *where; });
    return entries;
}

std::vector<int> MessageRecorder::WorkerMessages() const
{
    std::lock_guard lock(m_mutex);
    std::vector<int> messages;
    for (const HandledMessage& entry : m_entries) {
        if (entry.where != Handler::Window) {
            messages.push_back(entry.message);
        }
    }
    return messages;
}

int MessageRecorder::Count(int message) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(
        std::count_if(m_entries.begin(), m_entries.end(),
                      [message](const HandledMessage& entry) { return entry.message == message; }));
}

bool MessageRecorder::Saw(Handler where, int message) const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const HandledMessage& entry) {
        return entry.where == where && entry.message == message;
    });
}

// Drops the entries but leaves the action from OnHandled in place.
void MessageRecorder::Clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

} // namespace test
