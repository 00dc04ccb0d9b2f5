// The least a program on Qt's core application can do: start, print one line, end. The start-up
// benchmark measures the service's start to its first status line against this one's.

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::fputs("started\n", stdout);
    std::fflush(stdout);
    return 0;
}
