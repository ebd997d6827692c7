// SPDX-License-Identifier: MIT
#include "sharing/sharing_config.h"

#include "sharing/http_session.h"

#include <QSettings>

namespace telvox::sharing {
namespace {

// The prefix with its slash makes QSettings file every key under the [Condivisione] section of the
// INI file.
const QString kSection = QStringLiteral("Condivisione/");

// "AB:CD:..." in groups of two, as browsers show a fingerprint.
QString GroupedFingerprint(const QByteArray& hex)
{
    QString grouped;
    // The hex is cut into pairs: "ab12cd" gives "AB:12:CD"; an odd length leaves a last group of
    // one character.
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        if (!grouped.isEmpty())
            grouped += QLatin1Char(':');
        grouped += QString::fromLatin1(hex.mid(i, 2)).toUpper();
    }
    return grouped;
}

} // namespace

SharingConfig LoadSharingConfig(const QString& path)
{
    const QSettings settings(path, QSettings::IniFormat);
    SharingConfig config;
    // Only the exact string "1" turns sharing on; a missing key or any other value reads as off.
    config.enabled = settings.value(kSection + "Attiva").toString() == QLatin1String("1");
    config.server = QUrl(settings.value(kSection + "Server").toString());
    config.user = settings.value(kSection + "Utente").toString();
    config.addressBook = QUrl(settings.value(kSection + "Rubrica").toString());
    // Empty items, from a missing key or doubled commas, are skipped.
    const QStringList certificates =
        settings.value(kSection + "Certificati").toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& fingerprint : certificates)
        config.acceptedCertificates.insert(fingerprint.trimmed().toLatin1().toLower());
    // Hosts are kept as written; NeedsPlainHttpConfirmation compares them without regard to case.
    config.plainHttpHosts =
        settings.value(kSection + "HttpConfermato").toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    return config;
}

bool SaveSharingConfig(const QString& path, const SharingConfig& config)
{
    QSettings settings(path, QSettings::IniFormat);
    QStringList certificates;
    for (const QByteArray& fingerprint : config.acceptedCertificates)
        certificates.append(QString::fromLatin1(fingerprint));
    // QSet iteration order is unspecified, so sorting keeps the written line the same from one
    // save to the next.
    certificates.sort();
    // Strings, so that QSettings writes no @Variant or list syntax that
    // another reader of the file would not understand.
    settings.setValue(kSection + "Attiva", config.enabled ? QStringLiteral("1") : QStringLiteral("0"));
    settings.setValue(kSection + "Server", config.server.toString());
    settings.setValue(kSection + "Utente", config.user);
    settings.setValue(kSection + "Rubrica", config.addressBook.toString());
    settings.setValue(kSection + "Certificati", certificates.join(QLatin1Char(',')));
    settings.setValue(kSection + "HttpConfermato", config.plainHttpHosts.join(QLatin1Char(',')));
    // Flushing now makes status() report a write or format failure instead of deferring it to
    // destruction.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QUrl ServerUrlFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    QUrl url =
        QUrl::fromUserInput(trimmed.contains(QLatin1String("://")) ? trimmed : QStringLiteral("https://") + trimmed);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return {};
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    return url;
}

QString PasswordKey(const SharingConfig& config)
{
    return config.user + QLatin1Char('@') +
           config.server.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
               .toString();
}

bool NeedsPlainHttpConfirmation(const SharingConfig& config, const QUrl& url)
{
    // HTTPS never needs consent, nor does a loopback host; a confirmed host matches whatever its
    // case.
    return url.scheme() == QLatin1String("http") && !IsLoopbackHost(url.host()) &&
           !config.plainHttpHosts.contains(url.host(), Qt::CaseInsensitive);
}

QString PlainHttpQuestion(const QUrl& url)
{
    return QStringLiteral("Il server %1 usa una connessione non cifrata (HTTP): nome utente, password e contatti "
                          "viaggeranno in chiaro sulla rete.\nVuoi collegarti comunque?")
        .arg(url.host());
}

QString CertificateQuestion(const QUrl& url, const QByteArray& sha256Hex)
{
    return QStringLiteral("Il certificato del server %1 non è garantito da un'autorità riconosciuta dal sistema.\n"
                          "Impronta SHA-256:\n%2\nFidati solo se l'impronta è quella del tuo server. "
                          "Vuoi fidarti di questo certificato?")
        .arg(url.host(), GroupedFingerprint(sha256Hex));
}

SyncSettings SyncSettingsFor(const SharingConfig& config, const QString& password)
{
    SyncSettings settings;
    settings.collection = config.addressBook;
    settings.user = config.user;
    settings.password = password;
    settings.acceptedCertificates = config.acceptedCertificates;
    // The test uses the chosen address book, not the server address, because the sync talks only
    // to the address book, which discovery may have found on another host or scheme.
    settings.plainHttpAllowed = !NeedsPlainHttpConfirmation(config, config.addressBook);
    return settings;
}

} // namespace telvox::sharing
