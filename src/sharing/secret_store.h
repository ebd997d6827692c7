// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace telvox::sharing {

// Where the password of the shared address book is kept between runs: the
// desktop's secret store, never Telvox.conf. Each call waits for its answer.
class SecretStore
{
public:
    enum class Status {
        Ok,
        NotFound,    // the store works but holds nothing under that key
        Unavailable, // there is no secret store on this desktop
        Failed,      // the store is there but refused (locked, denied, ...)
    };

    struct Result
    {
        Status status = Status::Ok;
        QString secret; // the password read, for read()
        QString detail; // what the store said, when not Ok
    };

    virtual ~SecretStore() = default;

    virtual Result read(const QString& key) = 0;
    virtual Result write(const QString& key, const QString& secret) = 0;
    // Removing a key that is not there is Ok.
    virtual Result remove(const QString& key) = 0;
};

} // namespace telvox::sharing
