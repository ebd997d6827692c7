// SPDX-License-Identifier: MIT
#include "app/qt_start_guard.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace telvox {

namespace {

struct Held
{
    QtMsgType type;
    const char* category; // a category's name lives as long as the program
    QString text;
};

std::string g_fatalMessage;
QtMessageHandler g_previous = nullptr;
std::vector<Held> g_held;

void guardHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        // Qt warns "could not connect to display" first when the display is
        // named but not there; anything else (a platform plugin that is not
        // installed) keeps the first line of Qt's own reason.
        const bool noDisplay = std::any_of(g_held.begin(), g_held.end(), [](const Held& held) {
            return held.text.contains(QLatin1String("could not connect to display"));
        });
        if (noDisplay)
            std::fprintf(stderr, "%s\n", g_fatalMessage.c_str());
        else
            std::fprintf(stderr, "telvox: impossibile avviare l'interfaccia grafica: %s\n",
                         qPrintable(text.section(QLatin1Char('\n'), 0, 0)));
        std::fflush(stderr);
        // Nothing of the half-built application may run any more.
        std::_Exit(1);
    }
    g_held.push_back({type, context.category, text});
}

} // namespace

QtStartGuard::QtStartGuard(std::string fatalMessage)
{
    g_fatalMessage = std::move(fatalMessage);
    g_held.clear();
    g_previous = qInstallMessageHandler(guardHandler);
}

QtStartGuard::~QtStartGuard()
{
    qInstallMessageHandler(g_previous);
    std::vector<Held> held;
    held.swap(g_held);
    for (const Held& message : held)
        qt_message_output(message.type, QMessageLogContext(nullptr, 0, nullptr, message.category), message.text);
}

} // namespace telvox
