// SPDX-License-Identifier: MIT
#include "platform/linux/keychain_secret_store.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace telvox::sharing {
namespace {

// Whether the session bus has a Secret Service, running or to be started.
// QtKeychain reports a missing one as a failure like any other.
bool SecretServiceOnBus()
{
    // Asked only after a job has failed with an error code that says nothing clearer, to choose
    // between Failed and Unavailable.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr)
        return false;
    const QString name = QStringLiteral("org.freedesktop.secrets");
    if (bus.interface()->isServiceRegistered(name))
        return true;
    // A service that D-Bus can start on demand counts as present, even though nothing has
    // registered the name yet.
    const QDBusReply<QStringList> activatable = bus.interface()->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(name);
}

// Runs job to its end (or the deadline) and says how it went.
SecretStore::Result Run(QKeychain::Job& job, std::chrono::milliseconds deadline)
{
    // The callers keep the job on their stack, so it must not schedule its own deletion once
    // finished.
    job.setAutoDelete(false);
    // Never a plain-text file in place of the secret store.
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool done = false;
    // done is set by the signal and not by the loop: if finished comes synchronously inside
    // start(), exec() is skipped and the loop never waits for a signal already gone.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    // The deadline only ends the loop; done stays false, which is how a timeout is recognised
    // below.
    QTimer::singleShot(deadline, &loop, &QEventLoop::quit);
    job.start();
    if (!done)
        loop.exec();

    SecretStore::Result result;
    if (!done) {
        result.status = SecretStore::Status::Failed;
        result.detail = QStringLiteral("nessuna risposta dal portachiavi");
        return result;
    }
    // QtKeychain's own text is kept as the detail for every status except Ok.
    result.detail = job.errorString();
    switch (job.error()) {
    case QKeychain::NoError:
        result.status = SecretStore::Status::Ok;
        result.detail.clear();
        break;
    case QKeychain::EntryNotFound:
        result.status = SecretStore::Status::NotFound;
        break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        result.status = SecretStore::Status::Unavailable;
        break;
    default:
        // Any other error: with no Secret Service on the bus, the store is reported as unavailable
        // rather than as a failed call.
        result.status = SecretServiceOnBus() ? SecretStore::Status::Failed : SecretStore::Status::Unavailable;
        break;
    }
    return result;
}

} // namespace

// secret is filled only on Ok; NotFound, Unavailable and Failed leave it as Result starts it.
SecretStore::Result KeychainSecretStore::read(const QString& key)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    Result result = Run(job, m_deadline);
    if (result.status == Status::Ok)
        result.secret = job.textData();
    return result;
}

SecretStore::Result KeychainSecretStore::write(const QString& key, const QString& secret)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(secret);
    return Run(job, m_deadline);
}

SecretStore::Result KeychainSecretStore::remove(const QString& key)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    Result result = Run(job, m_deadline);
    // A key that is already missing counts as removed, so removing the same key twice gives Ok
    // both times.
    if (result.status == Status::NotFound)
        result.status = Status::Ok;
    return result;
}

} // namespace telvox::sharing
