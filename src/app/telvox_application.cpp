// SPDX-License-Identifier: MIT
#include "app/telvox_application.h"

#include "forms/common/error_display.h"

#include <cstdio>

namespace telvox {

TelvoxApplication::TelvoxApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// Any std::exception thrown while delivering an event stops here, and the event is reported as not
// handled. Until a prompter is set, the error goes to standard error instead.
bool TelvoxApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        if (m_prompter)
            ShowError(*m_prompter, error);
        else
            std::fprintf(stderr, "Telvox: %s\n", error.what());
    }
    return false;
}

} // namespace telvox
