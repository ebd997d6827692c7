// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/sync_engine.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace telvox::sharing {

// The shared phone book's settings, kept in the [Condivisione] section of
// Telvox.conf. The password is never among them: it lives in the desktop's
// secret store.
struct SharingConfig
{
    bool enabled = false;
    QUrl server;                           // as the user gave it: where discovery starts
    QString user;                          // empty for a server without authentication
    QUrl addressBook;                      // the address book chosen among those found
    QSet<QByteArray> acceptedCertificates; // hex SHA-256 fingerprints the user trusted
    QStringList plainHttpHosts;            // hosts the user let Telvox reach without TLS

    bool operator==(const SharingConfig&) const = default;
};

// Reads [Condivisione] from the INI file at path; defaults where it says nothing.
SharingConfig LoadSharingConfig(const QString& path);
// Writes [Condivisione] into the INI file at path, leaving its other
// sections as they are; false when the file could not be written.
bool SaveSharingConfig(const QString& path, const SharingConfig& config);

// The server address the user typed, as a URL: https when no scheme is
// given, "/" as the path when none. Invalid for an empty or unusable text.
QUrl ServerUrlFromText(const QString& text);

// The secret store's key of the password: the user at the server's origin.
QString PasswordKey(const SharingConfig& config);

// Whether reaching url needs the user's consent first: plain HTTP to a host
// that is not this machine and not confirmed before.
bool NeedsPlainHttpConfirmation(const SharingConfig& config, const QUrl& url);
// The question that asks for that consent.
QString PlainHttpQuestion(const QUrl& url);
// The question that asks whether to trust a certificate no authority vouches for.
QString CertificateQuestion(const QUrl& url, const QByteArray& sha256Hex);

// What a sync of the chosen address book needs.
SyncSettings SyncSettingsFor(const SharingConfig& config, const QString& password);

} // namespace telvox::sharing
