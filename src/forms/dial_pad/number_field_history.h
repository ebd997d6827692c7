// SPDX-License-Identifier: MIT
#pragma once

#include "dialer/history_walk.h"

#include <QObject>

class QLineEdit;

namespace telvox {

class CallHistory;
class PhoneBook;
struct CallOutcome;
struct DialingRules;

// The dial pad's number field and the calls placed: Up and Down in the field
// walk through the numbers called, and each call is kept in the history.
class NumberFieldHistory : public QObject
{
    Q_OBJECT

public:
    explicit NumberFieldHistory(QLineEdit* field);

    void setHistory(CallHistory* history) { m_history = history; }

    // Keeps a call placed for the number typed; `book` (when the phone book
    // is open) names the contacts the number belongs to.
    void record(const CallOutcome& outcome, const QString& typed, const PhoneBook* book, const DialingRules& rules);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_field;
    CallHistory* m_history = nullptr;
    HistoryWalk m_walk;
};

} // namespace telvox
