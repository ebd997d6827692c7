// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/card_text.h"

#include <QString>

#include <filesystem>
#include <map>
#include <string>

namespace telvox::sharing {

// What the last sync left of one contact: where its card lives, which
// revision it was, and the lines both sides agreed on then.
struct SyncedContact
{
    QString path; // the card's path on the server, decoded
    QByteArray etag;
    std::string uid;
    InfoLines lines;     // the contact's lines as last synced
    std::string foreign; // the card's lines Telvox keeps untouched
};

// The state of the sync with one address book, kept beside rubrica.csv.
struct SyncState
{
    QString collection; // the address book's URL; another one starts afresh
    QString syncToken;
    std::map<ContactKey, SyncedContact> contacts;
};

inline constexpr const char* kSyncStateFileName = "rubrica.sync";

// The state in dir; an empty state when there is none or it cannot be read
// (the next sync then compares both sides in full and loses nothing).
SyncState LoadSyncState(const std::filesystem::path& dir);
// Writes the state as safely as the book (a temporary file renamed into
// place). Throws std::system_error when it cannot.
void SaveSyncState(const SyncState& state, const std::filesystem::path& dir);

} // namespace telvox::sharing
