// SPDX-License-Identifier: MIT
#include "sharing/sync_controller.h"

#include "phonebook/phonebook_document.h"

#include <QDeadlineTimer>
#include <QThread>

namespace telvox::sharing {

namespace {
// How long a stopped sync may take to put down its request and finish.
constexpr int kCancelWaitMs = 5000;
} // namespace

SyncController::SyncController(PhoneBookDocument& document, QObject* parent) : QObject(parent), m_document(document) {}

SyncController::~SyncController()
{
    if (m_thread != nullptr) {
        m_cancel = true;
        m_thread->wait();
        delete m_thread;
    }
}

bool SyncController::start()
{
    if (m_thread != nullptr || !m_document.loaded() || m_document.unreadable() || !m_settings.collection.isValid())
        return false;
    m_snapshot = SnapshotOf(m_document.book());
    m_outcome = std::make_unique<SyncOutcome>();
    SyncState state = LoadSyncState(m_document.directory());
    m_cancel = false;
    m_thread = QThread::create([settings = m_settings, snapshot = &m_snapshot, outcome = m_outcome.get(),
                                state = std::move(state), cancel = &m_cancel]() mutable {
        SyncEngine engine(settings);
        engine.setCancelFlag(cancel);
        *outcome = engine.run(*snapshot, std::move(state));
    });
    connect(m_thread, &QThread::finished, this, &SyncController::done, Qt::QueuedConnection);
    m_thread->start();
    return true;
}

bool SyncController::waitForFinished(int deadlineMs)
{
    if (m_thread == nullptr)
        return true;
    if (!m_thread->wait(QDeadlineTimer(deadlineMs)))
        return false;
    done();
    return true;
}

bool SyncController::finishWithin(int deadlineMs)
{
    if (waitForFinished(deadlineMs))
        return true;
    m_cancel = true;
    waitForFinished(kCancelWaitMs);
    return false;
}

void SyncController::done()
{
    if (m_thread == nullptr)
        return; // already taken in by waitForFinished
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    SyncOutcome outcome = std::move(*m_outcome);
    m_outcome.reset();
    FinishSync(m_document, m_snapshot, outcome);
    m_snapshot.clear();

    const QString failure = SyncFailureText(outcome);
    QStringList merged;
    for (const std::string& name : outcome.merged)
        merged.append(QString::fromStdString(name));
    bool tell = false;
    if (failure.isEmpty()) {
        m_lastFailure.clear();
        m_lastSuccess = QDateTime::currentDateTime();
    } else if (outcome.failure != SyncFailure::Cancelled && failure != m_lastFailure) {
        // A sync stopped on purpose is no failure to tell.
        m_lastFailure = failure;
        tell = true;
    }
    // The end is shown (the status bar) before the failure is told in a
    // box that waits for the user.
    Q_EMIT finished(failure, merged);
    if (tell)
        Q_EMIT failedNewly(failure);
}

} // namespace telvox::sharing
