// SPDX-License-Identifier: MIT
// The yardstick for start-up and memory: a bare Qt Widgets window and its
// event loop. With --memory it prints its peak resident size (VmHWM, kB)
// once the window is shown, and ends.
#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    const bool memory = argc > 1 && std::strcmp(argv[1], "--memory") == 0;
    QApplication app(argc, argv);
    QWidget window;
    window.resize(240, 320);
    window.show();
    if (!memory)
        return QApplication::exec();
    QCoreApplication::processEvents();
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            std::printf("%ld\n", std::atol(line.c_str() + 6));
    }
    return 0;
}
