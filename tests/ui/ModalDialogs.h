#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace test {

// Runs `step` on the next modal dialog of type `Dialog` once it is shown, from inside the modal
// loop that runs it. Queue the steps of a chain before the call that opens its first dialog: each
// waits for a dialog of its own type. A dialog that does not come within `limit` fails the test,
// and the modal dialog open then is cancelled, so that the test does not hang.
template <class Dialog>
void OnNextModal(std::function<void(Dialog&)> step,
                 std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    auto* timer = new QTimer(qApp);
    auto deadline = std::make_shared<QDeadlineTimer>(limit);
    QObject::connect(timer, &QTimer::timeout, [timer, step = std::move(step), deadline] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = dynamic_cast<Dialog*>(modal); dialog && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            step(*dialog);
            return;
        }
        if (deadline->hasExpired()) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the awaited modal dialog did not appear";
            if (auto* open = qobject_cast<QDialog*>(modal)) {
                open->reject();
            }
        }
    });
    timer->start(10);
}

} // namespace test
