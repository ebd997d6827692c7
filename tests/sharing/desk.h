// SPDX-License-Identifier: MIT
#pragma once

#include "phonebook/phonebook_document.h"
#include "sharing/sync_engine.h"

#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <optional>
#include <string>

namespace telvox::test {

// One desk of the office: a phone book in a folder of its own, loaded as
// Telvox loads it, synced with settings.
class Desk
{
public:
    explicit Desk(sharing::SyncSettings settings)
        : m_settings(std::move(settings)), m_document(m_dir.path().toStdString())
    {
        m_document.load();
    }

    PhoneBookDocument& document() { return m_document; }
    PhoneBook& book() { return m_document.book(); }
    std::filesystem::path directory() const { return m_document.directory(); }
    sharing::SyncSettings& settings() { return m_settings; }

    sharing::SyncOutcome sync(std::function<void()> beforePush = {})
    {
        sharing::SyncEngine engine(m_settings);
        engine.setBeforePush(std::move(beforePush));
        return sharing::SyncDocument(m_document, engine);
    }

    // The lines of a contact, or nothing when the book lacks it.
    std::optional<sharing::InfoLines> contact(const std::string& surname, const std::string& firstName) const
    {
        const sharing::LocalSnapshot snapshot = sharing::SnapshotOf(m_document.book());
        const auto found = snapshot.find({surname, firstName});
        if (found == snapshot.end())
            return std::nullopt;
        return found->second;
    }

    // The first-name node of a contact.
    Node* node(const std::string& surname, const std::string& firstName) const
    {
        for (const auto& group : m_document.book().root()->children()) {
            for (const auto& s : group->children()) {
                if (s->text() != surname)
                    continue;
                for (const auto& f : s->children()) {
                    if (f->text() == firstName)
                        return f;
                }
            }
        }
        return nullptr;
    }

    // The book as rubrica.csv holds it now, read by a fresh load.
    sharing::LocalSnapshot onDisk() const
    {
        PhoneBookDocument fresh(m_document.directory());
        fresh.load();
        return sharing::SnapshotOf(fresh.book());
    }

private:
    QTemporaryDir m_dir;
    sharing::SyncSettings m_settings;
    PhoneBookDocument m_document;
};

} // namespace telvox::test
