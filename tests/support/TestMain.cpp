#include "ntrip/TlsLoader.h"
#include "tls/OpenSslSession.h"

#include <QApplication>

#include <gtest/gtest.h>

// Every test program runs with an application object on the offscreen platform, so that widgets
// and posted messages work as in the program.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The program's connections find TLS in its module, which does not lie beside a test program.
    UseTlsSessions(&OpenOpenSslSession);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
