// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QSocketNotifier;

namespace telvox {

// Turns SIGTERM, SIGHUP and SIGINT (a session that ends, a closed terminal,
// Ctrl-C) into a signal on the event loop, so that Telvox ends through its
// own code: a call in progress is hung up before the process goes. One
// instance at a time.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void received(int signalNumber);

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace telvox
