#include "app/CClientApp.h"

#include <QApplication>

namespace {

CClientApp theApp;

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    theApp.InitInstance();
    return 0;
}
