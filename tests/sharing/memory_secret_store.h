// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/secret_store.h"

#include <QMap>

namespace telvox::test {

// A secret store in memory, or a desktop without one (unavailable).
class MemorySecretStore : public sharing::SecretStore
{
public:
    // With available set to false, this stands for a desktop with no secret store. Every call then
    // returns Unavailable with a message and leaves secrets untouched.
    explicit MemorySecretStore(bool available = true) : m_available(available) {}

    Result read(const QString& key) override
    {
        if (!m_available)
            return {Status::Unavailable, {}, QStringLiteral("nessun portachiavi")};
        // A missing key is NotFound with an empty secret, which is different from Unavailable.
        if (!secrets.contains(key))
            return {Status::NotFound, {}, {}};
        return {Status::Ok, secrets.value(key), {}};
    }
    Result write(const QString& key, const QString& secret) override
    {
        if (!m_available)
            return {Status::Unavailable, {}, QStringLiteral("nessun portachiavi")};
        // Writing a key that already exists replaces its secret.
        secrets.insert(key, secret);
        return {};
    }
    Result remove(const QString& key) override
    {
        if (!m_available)
            return {Status::Unavailable, {}, QStringLiteral("nessun portachiavi")};
        // Removing a key that is absent is not treated as an error.
        secrets.remove(key);
        return {};
    }

    // Public so that tests can seed it with passwords and inspect what was stored or removed.
    QMap<QString, QString> secrets;

private:
    bool m_available;
};

} // namespace telvox::test
