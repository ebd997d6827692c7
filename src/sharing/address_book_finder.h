// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/carddav_client.h"
#include "sharing/sharing_config.h"

#include <QObject>

#include <memory>

class QThread;

namespace telvox::sharing {

// Finds the user's address books on a server, on a thread of its own so
// the dialog that asked stays responsive.
class AddressBookFinder : public QObject
{
    Q_OBJECT

public:
    struct Result
    {
        bool ok = false;
        std::vector<AddressBookInfo> books;
        SyncFailure failure = SyncFailure::None;
        QByteArray certificateSha256; // for SyncFailure::Certificate
        QString text;                 // why it failed, in Italian
    };

    explicit AddressBookFinder(QObject* parent = nullptr) : QObject(parent) {}
    ~AddressBookFinder() override;

    // Starts looking on config.server as config.user; false when a search
    // runs already.
    bool start(const SharingConfig& config, const QString& password);
    bool isRunning() const { return m_thread != nullptr; }
    const Result& result() const { return m_result; }

Q_SIGNALS:
    void finished();

private:
    void done();

    QThread* m_thread = nullptr;
    std::unique_ptr<Result> m_pending;
    Result m_result;
};

} // namespace telvox::sharing
