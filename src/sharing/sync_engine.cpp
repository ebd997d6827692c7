// SPDX-License-Identifier: MIT
#include "sharing/sync_engine.h"

#include "phonebook/phonebook_document.h"
#include "phonebook/text/contact_line.h"
#include "phonebook/tree/phonebook.h"
#include "sharing/carddav_client.h"

#include <QUuid>

#include <set>
#include <system_error>

namespace telvox::sharing {

namespace {

// Cards asked for in one multiget: small answers, few round trips.
constexpr size_t kMultigetBatch = 100;
// Tries of one write that the server refuses with 412 (another writer was
// faster); each re-reads and merges.
constexpr int kWriteTries = 4;
// A book with more changes than this is changed in one batch (one reset of
// the view) rather than contact by contact.
constexpr size_t kBatchChanges = 50;

// A response that arrived but cannot be used (an error status, or an answer lacking what was
// needed) counts as a protocol failure, as do too many redirects.
SyncFailure failureOf(const HttpResponse& response)
{
    switch (response.failure) {
    case HttpFailure::None:
        return SyncFailure::Protocol;
    case HttpFailure::Unreachable:
        return SyncFailure::Unreachable;
    case HttpFailure::Unauthorized:
        return SyncFailure::Unauthorized;
    case HttpFailure::Certificate:
        return SyncFailure::Certificate;
    case HttpFailure::PlainRefused:
        return SyncFailure::PlainRefused;
    case HttpFailure::TooLarge:
        return SyncFailure::TooLarge;
    case HttpFailure::Timeout:
        return SyncFailure::Timeout;
    case HttpFailure::TooManyRedirects:
        return SyncFailure::Protocol;
    case HttpFailure::Cancelled:
        return SyncFailure::Cancelled;
    }
    // Reached only for a value outside the enum.
    return SyncFailure::Protocol;
}

void fail(SyncOutcome& outcome, const HttpResponse& response)
{
    // Only the failure, fingerprint and detail are copied: the state, changes, merged names and
    // pushed count gathered so far stay, and a later failure replaces the text of an earlier one.
    const SyncOutcome failed = OutcomeOfFailure(response);
    outcome.failure = failed.failure;
    outcome.certificateSha256 = failed.certificateSha256;
    outcome.detail = failed.detail;
}

// What the server holds of one contact after the pull.
struct ServerEvent
{
    bool removed = false;
    SyncedContact card; // when not removed: its path, ETag, UID, lines, foreign lines
};

// One write to the server.
struct Job
{
    enum Kind { Put, Delete } kind = Put;
    ContactKey key;
    SyncedContact target; // path, ETag to match (empty: a new card), UID, lines, foreign lines
};

std::string newUid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

QString newPath(const QUrl& collection, const std::string& uid)
{
    // With the collection path "/dav/book" and uid u this gives "/dav/book/u.vcf"; the slash test
    // keeps a path that already ends in "/" from doubling it.
    QString path = collection.path(QUrl::FullyDecoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + QString::fromStdString(uid) + QStringLiteral(".vcf");
}

void addOnce(std::vector<std::string>& names, const ContactKey& key)
{
    // Names are compared by display name with a linear search, keeping first-seen order; two keys
    // with the same display name are listed once.
    const std::string name = ContactDisplayName(key);
    for (const std::string& known : names) {
        if (known == name)
            return;
    }
    names.push_back(name);
}

// The sync proper, as one object so that its steps share what they found.
class SyncRun
{
public:
    // The session's origin is the collection URL, so credentials go only to the collection's
    // scheme, host and port; the state is moved into the outcome so that every write recorded
    // through synced() travels back with it.
    SyncRun(const SyncSettings& settings, const LocalSnapshot& local, SyncState state, SyncOutcome& outcome,
            const std::atomic_bool* cancel)
        : m_settings(settings), m_local(local), m_outcome(outcome),
          m_session(settings.collection, settings.user, settings.password), m_client(m_session)
    {
        m_session.setLimits(settings.limits);
        m_session.setAcceptedCertificates(settings.acceptedCertificates);
        m_session.setPlainHttpAllowed(settings.plainHttpAllowed);
        m_session.setCancelFlag(cancel);
        m_outcome.state = std::move(state);
    }

    // Called in this order: decide reads the events pull gathered, and push sends the jobs decide
    // queued.
    bool pull();
    void decide();
    void push(const std::function<void()>& beforePush);

private:
    bool fetch(const std::vector<QString>& paths, const std::map<QString, ContactKey>& keyOfPath);
    void putJob(Job job);
    void deleteJob(const Job& job);
    QUrl urlOf(const QString& path) const { return UrlForPath(m_settings.collection, path); }
    // Edited in place, so the state saved afterwards reflects each write that succeeded, even if
    // the push stops halfway.
    std::map<ContactKey, SyncedContact>& synced() { return m_outcome.state.contacts; }

    const SyncSettings& m_settings;
    const LocalSnapshot& m_local;
    SyncOutcome& m_outcome;
    HttpSession m_session;
    CardDavClient m_client;
    CardConverter m_converter;
    // Changes on the server since the last sync, by contact; a key absent here is unchanged there.
    std::map<ContactKey, ServerEvent> m_events;
    std::vector<Job> m_jobs;
    // Set after a failure below HTTP (unreachable, timeout, cancelled and so on); push then sends
    // no further job.
    bool m_stopped = false;
};

bool SyncRun::pull()
{
    const QUrl& collection = m_settings.collection;
    SyncState& state = m_outcome.state;
    Listing listing;
    // An empty token means a first run or a reset state: the incremental try is skipped.
    if (!state.syncToken.isEmpty()) {
        listing = m_client.syncCollection(collection, state.syncToken);
        // An invalid or unsupported token falls through to a full listing; any other failure ends
        // the sync before anything is decided.
        if (!listing.ok && !listing.tokenInvalid && !listing.unsupported) {
            fail(m_outcome, listing.error);
            return false;
        }
    }
    if (!listing.ok) {
        listing = m_client.syncCollection(collection, QString());
        // Servers without sync-collection are listed by ETag instead.
        if (!listing.ok && listing.unsupported)
            listing = m_client.listEtags(collection);
        if (!listing.ok) {
            fail(m_outcome, listing.error);
            return false;
        }
    }
    // Kept only with the rest of the state, once what the listing said has
    // been decided and the book saved.
    state.syncToken = listing.syncToken;

    // Reverse map of the last state; if two keys shared a path, the later key in map order wins.
    std::map<QString, ContactKey> keyOfPath;
    for (const auto& [key, contact] : state.contacts)
        keyOfPath[contact.path] = key;
    std::set<QString> listed;
    std::vector<QString> toFetch;
    for (const RemoteCard& card : listing.present) {
        listed.insert(card.path);
        const auto known = keyOfPath.find(card.path);
        // A known card whose listed ETag matches the stored one is not fetched; a card listed
        // without an ETag is always fetched.
        if (known != keyOfPath.end() && !card.etag.isEmpty() &&
            MatchableEtag(card.etag) == MatchableEtag(state.contacts[known->second].etag))
            continue;
        toFetch.push_back(card.path);
    }
    std::set<QString> removed(listing.removed.begin(), listing.removed.end());
    // Only a complete listing proves absence: a known path not in it counts as removed. An
    // incremental listing reports removals explicitly.
    if (listing.complete) {
        for (const auto& [path, key] : keyOfPath) {
            if (!listed.contains(path))
                removed.insert(path);
        }
    }
    // 250 paths go as [0,100), [100,200) and [200,250); a failing batch ends the pull.
    for (size_t first = 0; first < toFetch.size(); first += kMultigetBatch) {
        const size_t last = std::min(toFetch.size(), first + kMultigetBatch);
        const std::vector<QString> batch(toFetch.begin() + static_cast<std::ptrdiff_t>(first),
                                         toFetch.begin() + static_cast<std::ptrdiff_t>(last));
        if (!fetch(batch, keyOfPath))
            return false;
    }
    for (const QString& path : removed) {
        const auto known = keyOfPath.find(path);
        // A key that already has an event from a fetch is not marked removed: a contact whose card
        // moved to a new path and was fetched there stays.
        if (known != keyOfPath.end() && !m_events.contains(known->second))
            m_events[known->second].removed = true;
    }
    return true;
}

bool SyncRun::fetch(const std::vector<QString>& paths, const std::map<QString, ContactKey>& keyOfPath)
{
    const Fetched fetched = m_client.multiget(m_settings.collection, paths);
    if (!fetched.ok) {
        fail(m_outcome, fetched.error);
        return false;
    }
    // Paths the server no longer has mark their contact removed unless a fetched card already
    // spoke for that key.
    for (const QString& path : fetched.missing) {
        const auto known = keyOfPath.find(path);
        if (known != keyOfPath.end() && !m_events.contains(known->second))
            m_events[known->second].removed = true;
    }
    for (const RemoteCard& card : fetched.cards) {
        const std::string text = card.data.toStdString();
        std::optional<ContactData> contact = m_converter.read(text);
        const auto known = keyOfPath.find(card.path);
        // A card that now files under other names: the old names are gone there.
        if (known != keyOfPath.end() && (!contact || contact->key != known->second) &&
            !m_events.contains(known->second))
            m_events[known->second].removed = true;
        // A card the converter cannot read is ignored after its old key was marked removed above.
        if (!contact)
            continue;
        ServerEvent& event = m_events[contact->key];
        // A second card with the same names adds its lines to the first; the first card's path and
        // ETag stay linked, and the second card's path is not tracked.
        if (!event.removed && !event.card.path.isEmpty()) {
            // Two cards of the same names are one contact, as in the tree;
            // the first keeps the link.
            event.card.lines = MergedLines(event.card.lines, contact->lines);
            continue;
        }
        // A card arriving for a key marked removed (from another path) revives it.
        event.removed = false;
        // UID and foreign lines are kept so that a later write through ComposeCard carries them
        // back.
        event.card = SyncedContact{card.path, card.etag, CardUid(text), std::move(contact->lines), ForeignLines(text)};
    }
    return true;
}

void SyncRun::decide()
{
    // Every key known anywhere is decided once: in the local snapshot, in the last synced state
    // (the common base), or among the server's events.
    std::set<ContactKey> keys;
    for (const auto& [key, lines] : m_local)
        keys.insert(key);
    for (const auto& [key, contact] : synced())
        keys.insert(key);
    for (const auto& [key, event] : m_events)
        keys.insert(key);
    // A book emptied (by hand, or a lost file) never empties the shared one:
    // it is filled again instead.
    const bool emptyBook = m_local.empty();

    for (const ContactKey& key : keys) {
        const auto local = m_local.find(key);
        const bool here = local != m_local.end();
        const auto known = synced().find(key);
        const bool wasSynced = known != synced().end();
        // New here (not in the state), deleted here (only in the state) or edited since the last
        // sync, e.g. state lines [a] and local lines [a,b].
        const bool changedHere = here != wasSynced || (here && wasSynced && local->second != known->second.lines);
        const auto event = m_events.find(key);

        // No event: the server has not changed this contact since the last sync.
        if (event == m_events.end()) {
            if (!changedHere)
                continue;
            // A new contact gets a fresh uid and path with an empty ETag; a known one keeps the
            // stored ETag, so a card changed meanwhile on the server answers 412.
            if (here) {
                SyncedContact target = wasSynced ? known->second : SyncedContact{};
                if (!wasSynced) {
                    target.uid = newUid();
                    target.path = newPath(m_settings.collection, target.uid);
                }
                target.lines = local->second;
                m_jobs.push_back({Job::Put, key, std::move(target)});
            } else if (emptyBook) {
                m_outcome.changes.push_back({key, known->second.lines});
            } else {
                m_jobs.push_back({Job::Delete, key, known->second});
            }
            continue;
        }

        // Deleted on the server: an edit here survives as a new card and is listed as merged; an
        // unedited local copy is removed here; a contact gone on both sides only leaves the state.
        if (event->second.removed) {
            if (here && changedHere) {
                // Changed here, deleted there: kept, as a new card.
                SyncedContact target = wasSynced ? known->second : SyncedContact{};
                target.uid = newUid();
                target.path = newPath(m_settings.collection, target.uid);
                target.etag.clear();
                target.lines = local->second;
                m_jobs.push_back({Job::Put, key, std::move(target)});
                addOnce(m_outcome.merged, key);
            } else if (here) {
                m_outcome.changes.push_back({key, std::nullopt});
            }
            // The state entry goes in every case; a re-sent card gets a new one when its write
            // succeeds.
            if (wasSynced)
                synced().erase(known);
            continue;
        }

        const SyncedContact& server = event->second.card;
        // Not edited here, or absent from an emptied book: the server's version is taken, and a
        // change is queued only when the lines differ.
        if (!changedHere || (!here && emptyBook)) {
            if (!here || local->second != server.lines)
                m_outcome.changes.push_back({key, server.lines});
            synced()[key] = server;
        } else if (!here) {
            // Deleted here, changed there: kept with its changes.
            m_outcome.changes.push_back({key, server.lines});
            // The state takes the server card, so the contact counts as unchanged here next time.
            synced()[key] = server;
            addOnce(m_outcome.merged, key);
        } else {
            // Both sides changed: server lines first, then local lines the server lacks; server
            // [a,b] and local [b,c] give [a,b,c], a change here (it differs from local) and a
            // write (it differs from the server).
            const InfoLines merged = MergedLines(server.lines, local->second);
            // The state takes the fresh server card first, so the write below uses the server's
            // current ETag.
            synced()[key] = server;
            if (merged != local->second)
                m_outcome.changes.push_back({key, merged});
            if (merged != server.lines) {
                SyncedContact target = server;
                target.lines = merged;
                m_jobs.push_back({Job::Put, key, std::move(target)});
            }
            // When both sides made the same edit, nothing is reported as merged.
            if (local->second != server.lines)
                addOnce(m_outcome.merged, key);
        }
    }
}

void SyncRun::push(const std::function<void()>& beforePush)
{
    // Runs once before any write, even when there is no job.
    if (beforePush)
        beforePush();
    // Jobs go in key order, as decide queued them; a job is not tried once a failure below HTTP
    // has been met.
    for (Job& job : m_jobs) {
        if (m_stopped)
            break;
        if (job.kind == Job::Put)
            putJob(std::move(job));
        else
            deleteJob(job);
    }
}

void SyncRun::putJob(Job job)
{
    SyncedContact& target = job.target;
    // At most kWriteTries (4) writes; each 412 re-reads the card and merges before the next.
    for (int attempt = 0; attempt < kWriteTries; ++attempt) {
        // Rebuilt at every try, since a 412 may have changed the lines, UID, path or foreign
        // lines.
        const std::string card = ComposeCard(m_converter.write({job.key, target.lines}), target.uid, target.foreign);
        const WriteResult written = m_client.put(urlOf(target.path), QByteArray::fromStdString(card), target.etag);
        if (written.response.ok()) {
            target.etag = written.etag;
            synced()[job.key] = target;
            ++m_outcome.pushed;
            return;
        }
        // A failure below HTTP ends the whole push.
        if (written.response.failure != HttpFailure::None) {
            fail(m_outcome, written.response);
            m_stopped = true;
            return;
        }
        // Any other status skips this card; the state is not updated, so it counts as changed here
        // at the next sync.
        if (written.response.status != 412) {
            // This card was refused; the others may still go. It stays
            // changed here and is sent again next time.
            fail(m_outcome, written.response);
            return;
        }
        // Another writer was faster: read its card and merge.
        const HttpResponse current = m_client.get(urlOf(target.path));
        if (current.failure != HttpFailure::None) {
            fail(m_outcome, current);
            m_stopped = true;
            return;
        }
        // The card is gone: the next try creates it anew at the same path.
        if (current.status == 404 || current.status == 410) {
            target.etag.clear();
            continue;
        }
        // Without a usable answer or an ETag the next write could not be matched, so this card is
        // given up.
        if (!current.ok() || current.etag.isEmpty()) {
            fail(m_outcome, current);
            return;
        }
        const std::string text = current.body.toStdString();
        const std::optional<ContactData> theirs = m_converter.read(text);
        // Another contact (or an unreadable card) now sits at that path: ours moves to a new uid
        // and path with no foreign lines.
        if (!theirs || theirs->key != job.key) {
            // That place now holds another contact: ours goes to a new one.
            target.uid = newUid();
            target.path = newPath(m_settings.collection, target.uid);
            target.etag.clear();
            target.foreign.clear();
            continue;
        }
        // Their lines first, then ours they lack; the merged result also goes into the local book
        // when it differs from ours.
        const InfoLines merged = MergedLines(theirs->lines, target.lines);
        if (merged != target.lines)
            m_outcome.changes.push_back({job.key, merged});
        addOnce(m_outcome.merged, job.key);
        target.lines = merged;
        target.etag = current.etag;
        target.foreign = ForeignLines(text);
        const std::string uid = CardUid(text);
        if (!uid.empty())
            target.uid = uid;
        // When ours added nothing, their card already holds everything: it is recorded as synced
        // without a write. Otherwise the loop writes the merged lines against their ETag.
        if (merged == theirs->lines) {
            synced()[job.key] = target;
            return;
        }
    }
    // After four lost races the card is left as changed here; m_stopped stays false, so the
    // remaining jobs still go.
    m_outcome.failure = SyncFailure::Protocol;
    m_outcome.detail = QStringLiteral("HTTP 412");
}

void SyncRun::deleteJob(const Job& job)
{
    const SyncedContact& target = job.target;
    const HttpResponse answer = m_client.remove(urlOf(target.path), target.etag);
    // A card already gone counts as deleted.
    if (answer.ok() || answer.status == 404 || answer.status == 410) {
        synced().erase(job.key);
        ++m_outcome.pushed;
        return;
    }
    if (answer.failure != HttpFailure::None) {
        fail(m_outcome, answer);
        m_stopped = true;
        return;
    }
    // Any other error status leaves the state entry, so the delete is tried again at the next
    // sync.
    if (answer.status != 412) {
        fail(m_outcome, answer);
        return;
    }
    // Changed there since: the contact is kept with those changes.
    const HttpResponse current = m_client.get(urlOf(target.path));
    // No second delete is tried: if the card is now gone, only the state entry is dropped.
    if (current.status == 404 || current.status == 410) {
        synced().erase(job.key);
        return;
    }
    if (!current.ok()) {
        fail(m_outcome, current);
        // Only a failure below HTTP stops the remaining jobs.
        m_stopped = current.failure != HttpFailure::None;
        return;
    }
    const std::string text = current.body.toStdString();
    std::optional<ContactData> theirs = m_converter.read(text);
    // The path now holds another contact (or an unreadable card): the local deletion stands and
    // the link is dropped.
    if (!theirs || theirs->key != job.key) {
        synced().erase(job.key);
        return;
    }
    // The server's newer version comes back into the local book and the state, and the contact is
    // listed as merged.
    m_outcome.changes.push_back({job.key, theirs->lines});
    synced()[job.key] = SyncedContact{target.path, current.etag, CardUid(text), theirs->lines, ForeignLines(text)};
    addOnce(m_outcome.merged, job.key);
}

// The first-name node of every contact of book.
std::map<ContactKey, Node*> contactNodes(const PhoneBook& book)
{
    std::map<ContactKey, Node*> nodes;
    // The tree is root, group, surname, first name, then info lines; for a key found under two
    // groups, emplace keeps the first node.
    for (const auto& group : book.root()->children()) {
        for (const auto& surname : group->children()) {
            for (const auto& firstName : surname->children())
                nodes.emplace(ContactKey{std::string(surname->text()), std::string(firstName->text())}, firstName);
        }
    }
    return nodes;
}

InfoLines linesOf(const Node& firstName)
{
    InfoLines lines;
    // Info lines in tree order; the snapshot, the state and the server are all compared in this
    // order.
    lines.reserve(static_cast<size_t>(firstName.childCount()));
    for (const auto& info : firstName.children())
        lines.emplace_back(info->text());
    return lines;
}

} // namespace

InfoLines MergedLines(const InfoLines& first, const InfoLines& second)
{
    // Order-kept union: first [a,a,b] and second [b,c,c] give [a,a,b,c]; duplicates within first
    // stay, those within second go.
    InfoLines merged = first;
    std::set<std::string> seen(first.begin(), first.end());
    for (const std::string& line : second) {
        if (seen.insert(line).second)
            merged.push_back(line);
    }
    return merged;
}

LocalSnapshot SnapshotOf(const PhoneBook& book)
{
    LocalSnapshot snapshot;
    for (const auto& [key, node] : contactNodes(book))
        snapshot.emplace(key, linesOf(*node));
    return snapshot;
}

SyncOutcome OutcomeOfFailure(const HttpResponse& response)
{
    SyncOutcome outcome;
    outcome.failure = failureOf(response);
    outcome.certificateSha256 = response.certificateSha256;
    // With a server answer the detail is "HTTP 404" and the like; otherwise it is the network
    // error text.
    if (response.failure == HttpFailure::None && response.status != 0)
        outcome.detail = QStringLiteral("HTTP %1").arg(response.status);
    else
        outcome.detail = response.detail;
    return outcome;
}

QString SyncFailureText(const SyncOutcome& outcome)
{
    // Only None gives an empty text; the controller and the window read an empty text as success.
    switch (outcome.failure) {
    case SyncFailure::None:
        return {};
    case SyncFailure::NotLoaded:
        return QStringLiteral("La rubrica non è stata letta: nessuna sincronizzazione.");
    case SyncFailure::Unreachable:
        return QStringLiteral("Server non raggiungibile (%1).").arg(outcome.detail);
    case SyncFailure::Unauthorized:
        return QStringLiteral("Nome utente o password errati.");
    case SyncFailure::Certificate:
        return QStringLiteral("Certificato del server non attendibile (impronta SHA-256: %1).")
            .arg(QString::fromLatin1(outcome.certificateSha256));
    case SyncFailure::PlainRefused:
        return QStringLiteral("Connessione non cifrata (HTTP) non confermata.");
    case SyncFailure::TooLarge:
        return QStringLiteral("Risposta del server troppo grande.");
    case SyncFailure::Timeout:
        return QStringLiteral("Il server non ha risposto in tempo.");
    case SyncFailure::Protocol:
        return QStringLiteral("Risposta del server non valida (%1).").arg(outcome.detail);
    case SyncFailure::Cancelled:
        return QStringLiteral("Sincronizzazione interrotta alla chiusura di Telvox.");
    case SyncFailure::SaveFailed:
        return QStringLiteral("Impossibile salvare la rubrica sincronizzata (%1).").arg(outcome.detail);
    }
    return {};
}

SyncOutcome SyncEngine::run(const LocalSnapshot& local, SyncState state)
{
    SyncOutcome outcome;
    const QString collection = m_settings.collection.toString();
    // Another address book discards the old token and links, so paths of one collection are never
    // applied to another.
    if (state.collection != collection)
        state = SyncState{collection, {}, {}};
    SyncRun run(m_settings, local, std::move(state), outcome, m_cancel);
    // pulled is set only after a successful listing and fetch; FinishSync saves nothing without
    // it, while failures during push keep pulled and so save what was done.
    if (!run.pull())
        return outcome;
    outcome.pulled = true;
    run.decide();
    run.push(m_beforePush);
    return outcome;
}

int ApplySyncOutcome(PhoneBook& book, const LocalSnapshot& snapshot, const SyncOutcome& outcome)
{
    // Empty changes touch nothing and return 0.
    if (outcome.changes.empty())
        return 0;
    std::map<ContactKey, Node*> nodes = contactNodes(book);
    std::optional<PhoneBookBatch> batch;
    // More than kBatchChanges (50) changes go in one batch, one reset of the view instead of one
    // per contact.
    if (outcome.changes.size() > kBatchChanges)
        batch.emplace(book);
    int changed = 0;
    for (const LocalChange& change : outcome.changes) {
        const auto node = nodes.find(change.key);
        const bool here = node != nodes.end();
        std::optional<InfoLines> lines = change.lines;
        const auto before = snapshot.find(change.key);
        const bool wasThere = before != snapshot.end();
        // The sync worked on the snapshot taken at its start; the user may have edited the book
        // meanwhile, which shows as a difference between the tree and the snapshot.
        const bool editedMeanwhile = here != wasThere || (here && linesOf(*node->second) != before->second);
        if (editedMeanwhile) {
            // The user's newer edit wins over a removal and is merged into
            // new lines; the next sync sends the result.
            if (!here || !lines)
                continue;
            // Removals are dropped for an edited contact; new lines keep the sync's lines first,
            // then the user's.
            lines = MergedLines(*lines, linesOf(*node->second));
        }
        // A contact is replaced by removing its first-name node, then its surname node if that
        // left it empty, and adding it again.
        if (here) {
            Node* surname = node->second->parent();
            book.remove(node->second);
            if (surname->childCount() == 0)
                book.remove(surname);
            nodes.erase(node);
        }
        if (lines) {
            Node* added = nullptr;
            for (const std::string& line :
                 ContactLines(change.key.surname, change.key.firstName, *lines, NameFields::Exact)) {
                const PhoneBook::AddResult result = book.addContact(line);
                // The first line added gives the node kept for a later change to the same key.
                if (added == nullptr)
                    added = result.contact;
            }
            if (added != nullptr)
                nodes[change.key] = added;
        }
        // A removal counts as a change too.
        ++changed;
    }
    return changed;
}

void FinishSync(PhoneBookDocument& document, const LocalSnapshot& snapshot, SyncOutcome& outcome)
{
    // A sync that failed before deciding saves neither the book nor the state.
    if (!outcome.pulled)
        return;
    try {
        // Local changes that went to the server are saved too: a state that
        // lists a contact rubrica.csv lacks would have the next run (after a
        // crash, say) delete it from the server as removed here.
        const bool pushedUnsaved = outcome.pushed > 0 && document.modified();
        if (ApplySyncOutcome(document.book(), snapshot, outcome) > 0 || pushedUnsaved) {
            document.setModified();
            // A failed save skips the state too, so the state never records changes the file
            // lacks.
            if (!document.save()) {
                outcome.failure = SyncFailure::SaveFailed;
                outcome.detail = QString::fromUtf8(kPhoneBookFileName);
                return;
            }
        }
        SaveSyncState(outcome.state, document.directory());
    } catch (const std::system_error& e) {
        outcome.failure = SyncFailure::SaveFailed;
        outcome.detail = QString::fromLocal8Bit(e.what());
    }
}

SyncOutcome SyncDocument(PhoneBookDocument& document, SyncEngine& engine)
{
    // An unread or unreadable book is never synced: an empty snapshot would look like an emptied
    // book.
    if (!document.loaded() || document.unreadable()) {
        SyncOutcome outcome;
        outcome.failure = SyncFailure::NotLoaded;
        return outcome;
    }
    // Here the run and the save happen on the caller's thread, one after the other, so the
    // snapshot cannot go stale in between.
    const LocalSnapshot snapshot = SnapshotOf(document.book());
    SyncOutcome outcome = engine.run(snapshot, LoadSyncState(document.directory()));
    FinishSync(document, snapshot, outcome);
    return outcome;
}

} // namespace telvox::sharing
