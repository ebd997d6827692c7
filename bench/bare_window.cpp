// SPDX-License-Identifier: MIT
// The yardstick for start-up and memory: a bare Qt Widgets window and its
// event loop. With --label the window shows one line of text (so fonts
// are loaded, as any window with text needs); with --memory it prints its
// peak resident size (VmHWM, kB) once the window is shown, and ends.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    const bool memory = argc > 1 && std::strcmp(argv[1], "--memory") == 0;
    const bool label = argc > 1 && std::strcmp(argv[1], "--label") == 0;
    QApplication app(argc, argv);
    QWidget window;
    if (label)
        new QLabel(QStringLiteral("Rubrica 0123456789"), &window);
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
