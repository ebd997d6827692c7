// SPDX-License-Identifier: MIT
#include "forms/dial_pad/number_field_history.h"

#include "dialer/call_history.h"
#include "dialer/number_owners.h"
#include "dialer/place_call.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace telvox {

// The helper is parented to the field, so it is deleted with it. The event filter sends the
// field's events to eventFilter.
NumberFieldHistory::NumberFieldHistory(QLineEdit* field) : QObject(field), m_field(field)
{
    // Typing begins a new walk through the numbers called.
    connect(field, &QLineEdit::textEdited, this, [this] { m_walk.reset(); });
    field->installEventFilter(this);
}

void NumberFieldHistory::record(const CallOutcome& outcome, const QString& typed, const PhoneBook* book,
                                const DialingRules& rules)
{
    // Every call resets the walk, even when nothing is recorded. Only dialled outcomes are kept,
    // and only when a history is set.
    m_walk.reset();
    if (!m_history || !outcome.dialled)
        return;
    // Without a phone book, the record names no owners.
    const QString owners = book ? OwnersOfNumber(*book, typed, rules) : QString();
    // A history that cannot be written must not stand in the way of calls.
    m_history->append(RecordOfCall(outcome, typed, owners));
}

bool NumberFieldHistory::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field || event->type() != QEvent::KeyPress || !m_history)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only a bare Up or Down is taken, with the keypad modifier allowed so the numeric pad's
    // arrows count too. Shift+Up and similar keys reach the field unchanged.
    if ((key->key() != Qt::Key_Up && key->key() != Qt::Key_Down) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const std::vector<QString> numbers = m_history->numbersCalled();
    const std::optional<QString> shown =
        key->key() == Qt::Key_Up ? m_walk.older(numbers, m_field->text()) : m_walk.newer(numbers);
    if (shown)
        m_field->setText(*shown);
    // The key is consumed even when the walk shows nothing, so the cursor does not move.
    return true;
}

} // namespace telvox
