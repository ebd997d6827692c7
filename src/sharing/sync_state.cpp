// SPDX-License-Identifier: MIT
#include "sharing/sync_state.h"

#include "phonebook/file/phonebook_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fstream>
#include <sstream>

namespace telvox::sharing {

namespace {

constexpr int kFormat = 1;
// A state file is a few hundred bytes a contact; this bound is far above
// any book the tree can hold in memory.
constexpr std::uintmax_t kMaxStateBytes = std::uintmax_t{1} << 30;

QString qs(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ss(const QJsonValue& value)
{
    return value.toString().toStdString();
}

} // namespace

SyncState LoadSyncState(const std::filesystem::path& dir)
{
    SyncState state;
    const std::filesystem::path file = dir / kSyncStateFileName;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error) || std::filesystem::file_size(file, error) > kMaxStateBytes)
        return state;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())));
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toInt() != kFormat)
        return state;
    state.collection = root.value(QStringLiteral("collection")).toString();
    state.syncToken = root.value(QStringLiteral("syncToken")).toString();
    for (const auto& item : root.value(QStringLiteral("contacts")).toArray()) {
        const QJsonObject entry = item.toObject();
        ContactKey key{ss(entry.value(QStringLiteral("surname"))), ss(entry.value(QStringLiteral("firstName")))};
        SyncedContact contact;
        contact.path = entry.value(QStringLiteral("path")).toString();
        contact.etag = entry.value(QStringLiteral("etag")).toString().toUtf8();
        contact.uid = ss(entry.value(QStringLiteral("uid")));
        contact.foreign = ss(entry.value(QStringLiteral("foreign")));
        for (const auto& line : entry.value(QStringLiteral("lines")).toArray())
            contact.lines.push_back(ss(line));
        if (!key.surname.empty() && !contact.path.isEmpty())
            state.contacts[std::move(key)] = std::move(contact);
    }
    return state;
}

void SaveSyncState(const SyncState& state, const std::filesystem::path& dir)
{
    QJsonArray contacts;
    for (const auto& [key, contact] : state.contacts) {
        QJsonArray lines;
        for (const std::string& line : contact.lines)
            lines.append(qs(line));
        QJsonObject entry{
            {QStringLiteral("surname"), qs(key.surname)}, {QStringLiteral("firstName"), qs(key.firstName)},
            {QStringLiteral("path"), contact.path},       {QStringLiteral("etag"), QString::fromUtf8(contact.etag)},
            {QStringLiteral("uid"), qs(contact.uid)},     {QStringLiteral("lines"), lines}};
        if (!contact.foreign.empty())
            entry.insert(QStringLiteral("foreign"), qs(contact.foreign));
        contacts.append(entry);
    }
    const QJsonObject root{{QStringLiteral("format"), kFormat},
                           {QStringLiteral("collection"), state.collection},
                           {QStringLiteral("syncToken"), state.syncToken},
                           {QStringLiteral("contacts"), contacts}};
    const QByteArray json = QJsonDocument(root).toJson(QJsonDocument::Compact);
    WriteFileReplacing(dir / kSyncStateFileName, std::string_view(json.constData(), static_cast<size_t>(json.size())));
}

} // namespace telvox::sharing
