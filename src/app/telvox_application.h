// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>

namespace telvox {

class Prompter;

// The application object. An error that escapes an event handler ends that
// handler and is shown to the user; the program goes on.
class TelvoxApplication : public QApplication
{
    Q_OBJECT

public:
    TelvoxApplication(int& argc, char** argv);

    void setPrompter(Prompter* prompter) { m_prompter = prompter; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    Prompter* m_prompter = nullptr;
};

} // namespace telvox
