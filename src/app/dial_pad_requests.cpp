// SPDX-License-Identifier: MIT
#include "app/dial_pad_requests.h"

#include "forms/dial_pad/MainUnit.h"
#include "platform/api/prompter.h"

#include <QEvent>
#include <QPushButton>
#include <QTimer>

namespace telvox {

DialPadRequests::DialPadRequests(TFormMain& dialPad, Prompter& prompter, QObject* parent)
    : QObject(parent), m_dialPad(dialPad), m_prompter(prompter)
{
    m_dialPad.callButton()->installEventFilter(this);
}

void DialPadRequests::handle(const InstanceRequest& request)
{
    bringToFront();
    switch (request.kind) {
    case InstanceRequest::Kind::Show:
        break;
    case InstanceRequest::Kind::Call:
        dial(QString::fromStdString(request.text));
        break;
    case InstanceRequest::Kind::Refuse:
        m_prompter.message(MessageKind::Warning, QString::fromStdString(request.text), MessageButtons::Ok);
        break;
    }
}

void DialPadRequests::bringToFront()
{
    if (m_dialPad.isMinimized())
        m_dialPad.showNormal();
    else
        m_dialPad.show();
    m_dialPad.raise();
    m_dialPad.activateWindow();
}

void DialPadRequests::dial(const QString& number)
{
    // Chiama is disabled while a call runs (its message box may be open): the
    // number waits rather than being written into the field under that call.
    if (!m_dialPad.callButton()->isEnabled()) {
        m_waiting = number;
        return;
    }
    m_dialPad.callNumber(number);
}

bool DialPadRequests::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && watched == m_dialPad.callButton() &&
        m_dialPad.callButton()->isEnabled() && m_waiting) {
        // Dial once the finished call's handler has returned.
        QTimer::singleShot(0, this, [this] {
            if (m_waiting) {
                const QString number = *std::exchange(m_waiting, std::nullopt);
                dial(number);
            }
        });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace telvox
