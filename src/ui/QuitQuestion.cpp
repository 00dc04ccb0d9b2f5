#include "QuitQuestion.h"

#include <QMessageBox>
#include <QPushButton>

namespace ui {

QuitAnswer AskStopAndQuit(QWidget* parent)
{
    // A message box: screen readers read its text and its buttons as those of any question.
    QMessageBox question(QMessageBox::Question, QStringLiteral("Quit Corvane"),
                         QStringLiteral("Stop the stream and quit?"), QMessageBox::NoButton, parent);
    QPushButton* stop = question.addButton(QStringLiteral("Stop and quit"), QMessageBox::DestructiveRole);
    QPushButton* keep = question.addButton(QStringLiteral("Keep running"), QMessageBox::RejectRole);
    question.setDefaultButton(keep);
    question.setEscapeButton(keep);
    question.exec();
    return question.clickedButton() == stop ? QuitAnswer::StopAndQuit : QuitAnswer::KeepRunning;
}

} // namespace ui
