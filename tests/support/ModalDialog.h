#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

// A modal dialog runs its own loop before the step of a test that opened it returns, so what the
// test does in it is set up beforehand, and done from a timer inside that loop.
namespace test {

// The modal dialog of type `Dialog` that is shown now, or null.
template <class Dialog = QWidget> Dialog* ShownModal()
{
    auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
    return dialog != nullptr && dialog->isVisible() ? dialog : nullptr;
}

// Acts on the modal dialog that the next step of the test may open, once it is shown: once, at
// the first modal dialog, and not at all after the object has gone.
class ModalAnswer
{
public:
    explicit ModalAnswer(std::function<void(QWidget*)> act) : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            if (QWidget* modal = ShownModal()) {
                m_timer.stop();
                m_answered = true;
                m_act(modal);
            }
        });
        m_timer.start(10);
    }

    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    bool Answered() const { return m_answered; }

private:
    std::function<void(QWidget*)> m_act;
    QTimer m_timer;
    bool m_answered = false;
};

// Runs `step` on the next modal dialog of type `Dialog` that must come. Queue the steps of a chain
// before the call that opens its first dialog: each waits for a dialog of its own type. A dialog
// that does not come within `limit` fails the test, and the modal dialog open then is cancelled,
// so that the test does not hang.
template <class Dialog>
void OnNextModal(std::function<void(Dialog&)> step,
                 std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    auto* timer = new QTimer(qApp);
    auto deadline = std::make_shared<QDeadlineTimer>(limit);
    QObject::connect(timer, &QTimer::timeout, [timer, step = std::move(step), deadline] {
        if (Dialog* dialog = ShownModal<Dialog>()) {
            timer->stop();
            timer->deleteLater();
            step(*dialog);
            return;
        }
        if (deadline->hasExpired()) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the awaited modal dialog did not appear";
            if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                open->reject();
            }
        }
    });
    timer->start(10);
}

} // namespace test
