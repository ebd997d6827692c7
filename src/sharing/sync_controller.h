// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/sync_engine.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QThread;

namespace telvox {
class PhoneBookDocument;
}

namespace telvox::sharing {

// Runs syncs of the document on a thread of their own, one at a time, so a
// sync never blocks the windows; the outcome is put into the book (and the
// book and state saved) on the thread that owns the document.
class SyncController : public QObject
{
    Q_OBJECT

public:
    explicit SyncController(PhoneBookDocument& document, QObject* parent = nullptr);
    ~SyncController() override;

    void setSettings(SyncSettings settings) { m_settings = std::move(settings); }
    const SyncSettings& settings() const { return m_settings; }

    // Starts a sync unless one runs or the book is not loaded; false when
    // none was started.
    bool start();
    bool isRunning() const { return m_thread != nullptr; }
    // Waits for the running sync to end and puts its outcome in (at exit,
    // before the last save). False when it did not end within deadlineMs.
    bool waitForFinished(int deadlineMs);
    // Waits for the running sync at most deadlineMs; one that takes longer
    // is stopped at its next request (or in the one under way) and what it
    // did by then is put in. True when it ended by itself.
    bool finishWithin(int deadlineMs);

    // When the last sync ended without failure; invalid before.
    QDateTime lastSuccess() const { return m_lastSuccess; }

Q_SIGNALS:
    // A sync ended. failure is empty after a clean one; merged names the
    // contacts changed on both sides.
    void finished(const QString& failure, const QStringList& merged);
    // A sync failed for a reason not told since the last clean sync: the
    // user hears each cause once.
    void failedNewly(const QString& failure);

private:
    void done();

    PhoneBookDocument& m_document;
    SyncSettings m_settings;
    QThread* m_thread = nullptr;
    std::atomic_bool m_cancel{false};
    LocalSnapshot m_snapshot;
    std::unique_ptr<SyncOutcome> m_outcome;
    QString m_lastFailure;
    QDateTime m_lastSuccess;
};

} // namespace telvox::sharing
