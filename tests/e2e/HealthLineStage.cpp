// A window that holds the health line alone, for the screen reader's test of what the line
// announces: it shows a run with an RTK float fix whose figures change ten times a second, and
// each activation of the line (Space) moves the fix one quality on, float to fixed and back.

#include "SampleHealth.h"
#include "ui/HealthLineView.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QDialog window;
    window.setWindowTitle(QStringLiteral("Health"));
    window.resize(600, 60);
    auto* line = new ui::HealthLineView(&window);
    line->setGeometry(10, 10, 580, 40);

    health::HealthSnapshot run = test::SampleHealth();
    run.fix->quality = 5;
    line->Show(run);
    QObject::connect(line, &ui::HealthLineView::activated, [&] {
        run.fix->quality = run.fix->quality == 5 ? 4 : 5;
        line->Show(run);
    });
    QTimer figures;
    QObject::connect(&figures, &QTimer::timeout, [&] {
        run.bytes += 120;
        run.bytesPerSecond = run.bytesPerSecond > 1500 ? 1100 : run.bytesPerSecond + 110;
        line->Show(run);
    });
    figures.start(100);

    window.show();
    line->setFocus();
    return application.exec();
}
