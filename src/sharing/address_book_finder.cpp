// SPDX-License-Identifier: MIT
#include "sharing/address_book_finder.h"

#include <QThread>

#include <algorithm>

namespace telvox::sharing {

AddressBookFinder::~AddressBookFinder()
{
    if (m_thread != nullptr) {
        // The search is bounded by the session's deadlines.
        m_thread->wait();
        delete m_thread;
    }
}

bool AddressBookFinder::start(const SharingConfig& config, const QString& password)
{
    // m_thread stays set until done() has run, so a second search cannot start before the first
    // one's result has been taken.
    if (m_thread != nullptr)
        return false;
    m_pending = std::make_unique<Result>();
    const SyncSettings settings = SyncSettingsFor(config, password);
    // The worker gets only a raw pointer to the pending Result; m_pending is released only after
    // the thread has ended.
    m_thread = QThread::create([config, settings, result = m_pending.get()] {
        HttpSession session(config.server, settings.user, settings.password);
        session.setLimits(settings.limits);
        session.setAcceptedCertificates(settings.acceptedCertificates);
        session.setPlainHttpAllowed(!NeedsPlainHttpConfirmation(config, config.server));
        CardDavClient client(session);
        CardDavClient::Discovery found = client.discover(config.server);
        if (found.ok) {
            result->ok = true;
            result->books = std::move(found.books);
            // Stable, so books with equal display names keep the server's order.
            std::stable_sort(result->books.begin(), result->books.end(),
                             [](const AddressBookInfo& a, const AddressBookInfo& b) {
                                 return a.displayName.localeAwareCompare(b.displayName) < 0;
                             });
            return;
        }
        const SyncOutcome failed = OutcomeOfFailure(found.error);
        result->failure = failed.failure;
        result->certificateSha256 = failed.certificateSha256;
        result->text = SyncFailureText(failed);
    });
    // Queued, so done() runs on this object's thread and not on the worker that emits finished.
    connect(m_thread, &QThread::finished, this, &AddressBookFinder::done, Qt::QueuedConnection);
    m_thread->start();
    return true;
}

void AddressBookFinder::done()
{
    if (m_thread == nullptr)
        return;
    // finished is emitted before the thread has fully stopped, and a running QThread must not be
    // deleted.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_result = std::move(*m_pending);
    m_pending.reset();
    Q_EMIT finished();
}

} // namespace telvox::sharing
