// SPDX-License-Identifier: MIT
#include "sharing/sync_state.h"

#include "phonebook/file/phonebook_file.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fstream>
#include <sstream>
#include <string_view>

namespace telvox::sharing {

namespace {

constexpr int kFormat = 1;
// A state file is a few hundred bytes a contact; this bound is far above
// any book the tree can hold in memory.
constexpr std::uintmax_t kMaxStateBytes = std::uintmax_t{1} << 30;

std::string ss(const QJsonValue& value)
{
    return value.toString().toStdString();
}

// Appends text as a JSON string. Text that is not valid UTF-8 (a book read
// as another encoding can hold such bytes) is first mended as QString
// mends it, each broken sequence becoming U+FFFD, so that the file stays
// readable.
void appendString(std::string& out, std::string_view text)
{
    // A value starts after the key's colon or, in an array, after a comma
    // unless it is the first.
    if (out.back() != ':' && out.back() != '[')
        out += ',';
    std::string mended;
    if (!QByteArrayView(text.data(), static_cast<qsizetype>(text.size())).isValidUtf8()) {
        mended = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdString();
        text = mended;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Appends "key": to an object, after a comma unless it is its first member.
void appendKey(std::string& out, std::string_view key)
{
    if (out.back() != '{')
        out += ',';
    out += '"';
    out += key;
    out += "\":";
}

void appendField(std::string& out, std::string_view key, std::string_view text)
{
    appendKey(out, key);
    appendString(out, text);
}

void appendField(std::string& out, std::string_view key, const QString& text)
{
    appendField(out, key, text.toStdString());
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
    // Written directly rather than through QJsonDocument, which took a
    // noticeable share of a sync of a large book; LoadSyncState reads it.
    std::string json;
    json.reserve(256 + state.contacts.size() * 256);
    json += '{';
    appendKey(json, "format");
    json += std::to_string(kFormat);
    appendField(json, "collection", state.collection);
    appendField(json, "syncToken", state.syncToken);
    appendKey(json, "contacts");
    json += '[';
    for (const auto& [key, contact] : state.contacts) {
        if (json.back() != '[')
            json += ',';
        json += '{';
        appendField(json, "surname", key.surname);
        appendField(json, "firstName", key.firstName);
        appendField(json, "path", contact.path);
        appendField(json, "etag", std::string_view(contact.etag.constData(), static_cast<size_t>(contact.etag.size())));
        appendField(json, "uid", contact.uid);
        appendKey(json, "lines");
        json += '[';
        for (const std::string& line : contact.lines)
            appendString(json, line);
        json += ']';
        if (!contact.foreign.empty())
            appendField(json, "foreign", contact.foreign);
        json += '}';
    }
    json += "]}";
    WriteFileReplacing(dir / kSyncStateFileName, json);
}

} // namespace telvox::sharing
