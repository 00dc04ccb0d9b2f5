#pragma once

#include <QTimer>
#include <QtGlobal>

#include <atomic>
#include <chrono>

class CClientDlg;

namespace test {
class TestCaster;
}

// The demo without a user: Start at once; once the stream has run for the time asked, the caster
// stops serving, and Stop is pressed and the window closed when the receiver has every byte served,
// or when the run can deliver no more. Each step waits for a state, never for a time, so that a
// slow machine only makes the run longer; closing the window ends it at any step.
class UnattendedRun
{
public:
    UnattendedRun(CClientDlg& dlg, test::TestCaster& caster, const std::atomic<qint64>& received,
                  std::chrono::seconds serving);

    // Queued for the window's loop, so that it runs once the window is up.
    void Begin();
    // The run ended, or lost its stream, before the receiver had every byte served; not so when
    // the user closed the window first.
    bool LostBytes() const { return m_step == Step::Undelivered; }

private:
    enum class Step
    {
        Starting, // Start is pressed; the stream has not begun
        Serving,  // the caster serves for the time asked
        Draining, // the caster has stopped; the relay delivers what is on its way
        Delivered,
        Undelivered, // the run ended or lost its stream with bytes still missing
    };

    void Check();
    void Finish(Step step);
    bool RunEnded() const;

    CClientDlg& m_dlg;
    test::TestCaster& m_caster;
    const std::atomic<qint64>& m_received;
    const std::chrono::seconds m_serving;
    Step m_step = Step::Starting;
    bool m_runBegun = false; // the run has left Idle since Start
    std::chrono::steady_clock::time_point m_servingSince;
    QTimer m_check;
};
