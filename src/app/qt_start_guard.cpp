// SPDX-License-Identifier: MIT
#include "qt_start_guard.h"

#include <QString>
#include <QtGlobal>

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
        std::fprintf(stderr, "%s\n", g_fatalMessage.c_str());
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
