#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace test {

// Acts on the modal dialog that the next step of the test opens, once it is shown. A modal dialog
// runs its own loop before the step that opened it returns, so what the test does there is set up
// beforehand; it is done once, at the first modal dialog, and not at all after the object has gone.
class ModalAnswer
{
public:
    explicit ModalAnswer(std::function<void(QWidget*)> act) : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr && modal->isVisible()) {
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

} // namespace test
