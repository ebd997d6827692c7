// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/secret_store.h"

#include <chrono>

namespace telvox::sharing {

// The desktop's secret store through QtKeychain (Secret Service on Linux).
// Each call runs a local event loop until the store answers, bounded by a
// deadline long enough for the user to unlock the keyring.
class KeychainSecretStore : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Telvox"),
                                 std::chrono::milliseconds deadline = std::chrono::minutes(2))
        : m_service(std::move(service)), m_deadline(deadline)
    {}

    Result read(const QString& key) override;
    Result write(const QString& key, const QString& secret) override;
    Result remove(const QString& key) override;

private:
    QString m_service;
    std::chrono::milliseconds m_deadline;
};

} // namespace telvox::sharing
