// SPDX-License-Identifier: MIT
#include "sharing/shared_book.h"

#include "phonebook/phonebook_document.h"
#include "platform/api/prompter.h"
#include "sharing/secret_store.h"

#include <QDateTime>
#include <QDeadlineTimer>

namespace telvox::sharing {

// Shown at most once per run: both apply and obtainPassword check and set m_toldNoStore before
// showing it.
QString NoSecretStoreText()
{
    return QStringLiteral("Sul desktop non c'è un portachiavi (Secret Service) in cui custodire la password della "
                          "rubrica condivisa: non viene salvata e sarà chiesta a ogni avvio di Telvox.");
}

// The heading is followed by one name per line; finished() only calls this when the list is not
// empty.
QString MergedContactsText(const QStringList& names)
{
    return QStringLiteral("Questi contatti erano stati modificati sia qui sia su un'altra postazione; "
                          "le modifiche sono state unite, senza perdere nulla:\n") +
           names.join(QLatin1Char('\n'));
}

// The settings are read from configFile once here. The timer only ticks after windowShown has
// started it, and each tick calls start(false), so a password the user declined is not asked for
// again by the timer. A failure told for the first time becomes an error box, while every end of a
// sync reaches finished() for the status text.
SharedBook::SharedBook(PhoneBookDocument& document, SecretStore& secrets, Prompter& prompter, QString configFile,
                       QObject* parent)
    : QObject(parent), m_document(document), m_secrets(secrets), m_prompter(prompter),
      m_configFile(std::move(configFile)), m_config(LoadSharingConfig(m_configFile)), m_controller(document)
{
    m_timer.setInterval(kInterval);
    connect(&m_timer, &QTimer::timeout, this, [this] { start(false); });
    connect(&m_controller, &SyncController::finished, this, &SharedBook::finished);
    connect(&m_controller, &SyncController::failedNewly, this, [this](const QString& failure) {
        m_prompter.message(MessageKind::Error,
                           QStringLiteral("Sincronizzazione della rubrica condivisa non riuscita:\n") + failure);
    });
}

bool SharedBook::apply(const SharingConfig& config, const QString& password)
{
    // The old key must be taken before m_config is replaced, so the secret stored under the
    // previous user and origin can be removed once the key changes, for example when only the
    // server's port changes.
    const QString oldKey = PasswordKey(m_config);
    const bool hadUser = !m_config.user.isEmpty();
    m_config = config;
    const bool saved = SaveSharingConfig(m_configFile, m_config);
    // The password is kept for this run even when the store write below fails, so syncs still work
    // until the program ends; clearing m_passwordDeclined lets the timer ask again.
    m_password = password;
    m_passwordDeclined = false;

    const QString key = PasswordKey(m_config);
    if (hadUser && oldKey != key)
        m_secrets.remove(oldKey);
    if (!m_config.user.isEmpty()) {
        const SecretStore::Result written = m_secrets.write(key, password);
        // A missing store is told once per run, while a store that refuses is told at every apply;
        // after the first notice, Unavailable falls through to the Failed test and nothing is
        // shown.
        if (written.status == SecretStore::Status::Unavailable && !m_toldNoStore) {
            m_toldNoStore = true;
            m_prompter.message(MessageKind::Warning, NoSecretStoreText());
        } else if (written.status == SecretStore::Status::Failed) {
            m_prompter.message(MessageKind::Error,
                               QStringLiteral("La password non è stata salvata nel portachiavi (%1): sarà chiesta "
                                              "al prossimo avvio.")
                                   .arg(written.detail));
        }
    }
    // Turning sharing off stops the periodic sync and clears the status; a sync already running is
    // left to end. Turning it on does not start the timer here: windowShown does.
    if (!m_config.enabled) {
        m_timer.stop();
        Q_EMIT statusChanged(QString());
    }
    // Only the INI write decides the result; a failing secret store has already been told to the
    // user above.
    return saved;
}

// Returns true without asking when there is no user (a server without authentication) or a
// password is already known this run. After a decline, only askAgain (syncNow) asks again. The
// store is read first; any status but Ok falls through to the password box. A typed password is
// written back only when the store answered NotFound; after Unavailable or Failed it lives for
// this run only.
bool SharedBook::obtainPassword(bool askAgain)
{
    if (m_config.user.isEmpty() || m_password)
        return true;
    if (m_passwordDeclined && !askAgain)
        return false;
    const SecretStore::Result read = m_secrets.read(PasswordKey(m_config));
    if (read.status == SecretStore::Status::Ok) {
        m_password = read.secret;
        return true;
    }
    if (read.status == SecretStore::Status::Unavailable && !m_toldNoStore) {
        m_toldNoStore = true;
        m_prompter.message(MessageKind::Warning, NoSecretStoreText());
    }
    const std::optional<QString> typed =
        m_prompter.passwordBox(QStringLiteral("Rubrica condivisa"),
                               QStringLiteral("Password di %1 su %2:").arg(m_config.user, m_config.server.host()));
    if (!typed) {
        m_passwordDeclined = true;
        return false;
    }
    m_password = *typed;
    if (read.status == SecretStore::Status::NotFound)
        m_secrets.write(PasswordKey(m_config), *typed);
    return true;
}

bool SharedBook::start(bool askAgain)
{
    // Every guard returns false without a message, and they come before obtainPassword so that no
    // password box appears when sharing is off, the address book is unset, a sync runs or the book
    // is not loaded.
    if (!m_config.enabled || !m_config.addressBook.isValid() || m_controller.isRunning() || !m_document.loaded())
        return false;
    if (!obtainPassword(askAgain))
        return false;
    // The settings are rebuilt at every start, so a configuration changed through apply takes
    // effect on the next sync.
    m_controller.setSettings(SyncSettingsFor(m_config, *m_password));
    if (!m_controller.start())
        return false;
    // The running status is shown only once the controller really started a thread.
    Q_EMIT statusChanged(QStringLiteral("Sincronizzazione in corso..."));
    return true;
}

void SharedBook::windowShown()
{
    if (!m_config.enabled)
        return;
    // The timer starts before the first sync, so the next tick comes kInterval (5 minutes) after
    // the window was shown, not after that sync ends.
    m_timer.start();
    start(false);
}

void SharedBook::windowHidden()
{
    m_timer.stop();
}

bool SharedBook::syncNow()
{
    // askAgain is true here, so a password declined earlier is asked for again.
    return start(true);
}

void SharedBook::finishBeforeExit(std::chrono::milliseconds deadline)
{
    m_timer.stop();
    // Each of the two waits below may take the whole deadline: with 3000 ms, up to 3000 ms for the
    // running sync and up to 3000 ms more for the last one, plus the controller's own wait after a
    // stop.
    const int waitMs = static_cast<int>(deadline.count());
    // A sync that takes longer is stopped: what it did so far is kept, and
    // the next start goes on from there.
    if (m_controller.isRunning() && !m_controller.finishWithin(waitMs))
        return;
    // This last sync sends the edits made since the previous one; start(false) does not ask again
    // for a password declined earlier.
    if (start(false))
        m_controller.finishWithin(waitMs);
}

void SharedBook::finished(const QString& failure, const QStringList& merged)
{
    // Local time in hours and minutes, e.g. "14:05"; the failure text is shown in the status line
    // here, and its box comes separately through failedNewly.
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm"));
    if (failure.isEmpty())
        Q_EMIT statusChanged(QStringLiteral("Ultima sincronizzazione: %1").arg(time));
    else
        Q_EMIT statusChanged(QStringLiteral("Sincronizzazione non riuscita (%1): %2").arg(time, failure));
    // Merged names are shown only after a clean sync.
    if (failure.isEmpty() && !merged.isEmpty())
        m_prompter.message(MessageKind::Information, MergedContactsText(merged));
}

} // namespace telvox::sharing
