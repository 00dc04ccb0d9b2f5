#include "UnattendedRun.h"

#include "TestCaster.h"
#include "app/CClientDlg.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>

namespace {

using namespace std::chrono_literals;

// How often the run looks at the counts and the engine's state.
constexpr auto kCheckStep = 50ms;

void Click(CClientDlg& dlg, int id)
{
    if (auto* button = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id))) {
        button->click();
    }
}

} // namespace

UnattendedRun::UnattendedRun(CClientDlg& dlg, test::TestCaster& caster, const std::atomic<qint64>& received,
                             std::chrono::seconds serving)
    : m_dlg(dlg), m_caster(caster), m_received(received), m_serving(serving)
{
    m_check.setInterval(kCheckStep);
    m_check.callOnTimeout([this] { Check(); });
}

void UnattendedRun::Begin()
{
    QTimer::singleShot(0, &m_check, [this] {
        // Without a screen to paint on, the cached table is read here.
        m_dlg.ReadCachedTable();
        Click(m_dlg, ui::IDC_START);
        m_check.start();
    });
}

bool UnattendedRun::RunEnded() const
{
    return m_runBegun && m_dlg.Engine().State() == RunState::Idle;
}

void UnattendedRun::Check()
{
    m_runBegun = m_runBegun || m_dlg.Engine().State() != RunState::Idle;
    switch (m_step) {
    case Step::Starting:
        if (m_caster.StreamBytesSent() > 0) {
            m_servingSince = std::chrono::steady_clock::now();
            m_step = Step::Serving;
        } else if (RunEnded()) {
            Finish(Step::Undelivered);
        }
        return;
    case Step::Serving:
        if (std::chrono::steady_clock::now() - m_servingSince >= m_serving || RunEnded()) {
            // The caster stops first, so that Stop drops nothing that was served: the count at the
            // end shows what the relay delivered of all that the caster sent.
            m_caster.StopStreaming();
            m_step = Step::Draining;
        }
        return;
    case Step::Draining:
        // StreamBytesSent() is final now. Bytes still missing come as long as the stream stands;
        // once it is lost, what was on its way is gone.
        if (m_received.load() >= m_caster.StreamBytesSent()) {
            Finish(Step::Delivered);
        } else if (m_dlg.Engine().State() != RunState::Streaming) {
            Finish(Step::Undelivered);
        }
        return;
    case Step::Delivered:
    case Step::Undelivered:
        return;
    }
}

void UnattendedRun::Finish(Step step)
{
    m_step = step;
    m_check.stop();
    Click(m_dlg, ui::IDC_STOP);
    m_dlg.close();
}
