#include <QApplication>

#include <gtest/gtest.h>

// Every test program runs with an application object on the offscreen platform, so that widgets
// and posted messages work as in the program.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
