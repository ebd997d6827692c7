// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/sharing_config.h"
#include "sharing/sync_controller.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

namespace telvox {
class PhoneBookDocument;
class Prompter;
} // namespace telvox

namespace telvox::sharing {

class SecretStore;

// The shared phone book of one run: its settings, its password (from the
// secret store, or asked once a run where there is none) and when it is
// synced: when the phone book window opens, every few minutes while it is
// open, on demand and before Telvox ends. It tells the user a failure once
// and, after a sync with conflicts, which contacts it merged.
class SharedBook : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::minutes kInterval{5};

    SharedBook(PhoneBookDocument& document, SecretStore& secrets, Prompter& prompter, QString configFile,
               QObject* parent = nullptr);

    const SharingConfig& config() const { return m_config; }
    // The password known in this run, from the store or typed; empty when none.
    QString knownPassword() const { return m_password.value_or(QString()); }

    // Keeps config in Telvox.conf and password in the secret store (the
    // user is told when there is none: it is then kept for this run only).
    // False when Telvox.conf could not be written.
    bool apply(const SharingConfig& config, const QString& password);

    // The phone book window was shown (a sync, and the timer runs) or hidden.
    void windowShown();
    void windowHidden();
    bool timerRunning() const { return m_timer.isActive(); }

    // Syncs now, asking for the password when none is known; false when no
    // sync was started (sharing off, one running, no password).
    bool syncNow();

    // Before Telvox ends: lets a running sync end and makes one more, each
    // waited for at most deadline; one that takes longer is stopped.
    void finishBeforeExit(std::chrono::milliseconds deadline);

    SyncController& controller() { return m_controller; }

Q_SIGNALS:
    // What the phone book window shows of the sync: when the last one ended,
    // or that one runs.
    void statusChanged(const QString& text);

private:
    bool start(bool askAgain);
    bool obtainPassword(bool askAgain);
    void finished(const QString& failure, const QStringList& merged);

    PhoneBookDocument& m_document;
    SecretStore& m_secrets;
    Prompter& m_prompter;
    QString m_configFile;
    SharingConfig m_config;
    SyncController m_controller;
    QTimer m_timer;
    std::optional<QString> m_password;
    bool m_passwordDeclined = false; // the user cancelled the question: not asked again by itself
    bool m_toldNoStore = false;
};

// The texts the user sees.
QString NoSecretStoreText();
QString MergedContactsText(const QStringList& names);

} // namespace telvox::sharing
