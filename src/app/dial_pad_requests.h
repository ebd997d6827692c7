// SPDX-License-Identifier: MIT
#pragma once

#include "app/instance_request.h"

#include <QObject>
#include <QString>

#include <optional>

namespace telvox {

class Prompter;
class TFormMain;

// Carries out a start's request on the dial pad: brings it to the front and,
// for a number, puts it into the number field and presses Chiama, as if the
// user had typed it. A number that arrives while a call is in progress waits
// for that call to end (the last one wins); a refused one is shown in a box.
class DialPadRequests : public QObject
{
    Q_OBJECT

public:
    DialPadRequests(TFormMain& dialPad, Prompter& prompter, QObject* parent = nullptr);

    void handle(const InstanceRequest& request);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bringToFront();
    void dial(const QString& number);

    TFormMain& m_dialPad;
    Prompter& m_prompter;
    std::optional<QString> m_waiting;
};

} // namespace telvox
