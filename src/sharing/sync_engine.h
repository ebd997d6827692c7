// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/card_text.h"
#include "sharing/http_session.h"
#include "sharing/sync_state.h"

#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace telvox {
class PhoneBook;
class PhoneBookDocument;
} // namespace telvox

namespace telvox::sharing {

// Where and as whom to sync.
struct SyncSettings
{
    QUrl collection; // the address book
    QString user;
    QString password;
    QSet<QByteArray> acceptedCertificates;
    bool plainHttpAllowed = false;
    HttpLimits limits;
};

enum class SyncFailure {
    None,
    NotLoaded, // the book has not been read (or could not be): nothing is synced
    Unreachable,
    Unauthorized,
    Certificate,
    PlainRefused,
    TooLarge,
    Timeout,
    Protocol,   // the server answered, but not as an address book does
    SaveFailed, // the book or the state could not be written
    Cancelled,  // stopped before its end (Telvox is ending)
};

// The contacts of the book as a sync sees them.
using LocalSnapshot = std::map<ContactKey, InfoLines>;
LocalSnapshot SnapshotOf(const PhoneBook& book);

// What the book must take over from the server: a contact's new lines, or
// its removal (no lines).
struct LocalChange
{
    ContactKey key;
    std::optional<InfoLines> lines;
};

struct SyncOutcome
{
    SyncFailure failure = SyncFailure::None;
    QString detail;               // what the server or network said, for the message
    QByteArray certificateSha256; // hex, for SyncFailure::Certificate
    bool pulled = false;          // the server was read: changes and state are to be kept
    SyncState state;
    std::vector<LocalChange> changes;
    std::vector<std::string> merged; // contacts changed on both sides, by display name
    int pushed = 0;                  // cards written or deleted on the server
};

// The Italian text that says why a sync failed.
QString SyncFailureText(const SyncOutcome& outcome);
// The failure of a request that did not succeed, as a sync reports it.
SyncOutcome OutcomeOfFailure(const HttpResponse& response);

// Union of two contacts' lines: every line of first, in its order, then
// those of second that first lacks.
InfoLines MergedLines(const InfoLines& first, const InfoLines& second);

// One sync of a book's snapshot with its address book: reads what changed
// there, decides per contact, writes what changed here. Touches no book:
// it runs on a thread of its own, and its outcome is applied afterwards.
class SyncEngine
{
public:
    explicit SyncEngine(SyncSettings settings) : m_settings(std::move(settings)) {}

    // Called after the server was read and before the first write: tests
    // race another writer there.
    void setBeforePush(std::function<void()> hook) { m_beforePush = std::move(hook); }
    // Once *cancel is set (from any thread), the run stops at its next
    // request, or abandons the one under way. What it read or wrote by
    // then is in its outcome, to be kept as usual.
    void setCancelFlag(const std::atomic_bool* cancel) { m_cancel = cancel; }

    SyncOutcome run(const LocalSnapshot& local, SyncState state);

private:
    SyncSettings m_settings;
    std::function<void()> m_beforePush;
    const std::atomic_bool* m_cancel = nullptr;
};

// Puts the outcome's changes into book. A contact the user changed while the
// sync ran keeps those changes (merged with the server's lines; a removal
// is not done). Returns the number of contacts changed.
int ApplySyncOutcome(PhoneBook& book, const LocalSnapshot& snapshot, const SyncOutcome& outcome);

// The whole sync of a document, on the calling thread: snapshot, run,
// apply, then the book saved (when it changed) before the state, so that
// the state never records what rubrica.csv does not hold.
SyncOutcome SyncDocument(PhoneBookDocument& document, SyncEngine& engine);
// The part of SyncDocument after the run, for a run done on another thread.
void FinishSync(PhoneBookDocument& document, const LocalSnapshot& snapshot, SyncOutcome& outcome);

} // namespace telvox::sharing
