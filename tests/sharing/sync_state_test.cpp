// SPDX-License-Identifier: MIT
#include "sharing/sync_state.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace telvox::sharing {
namespace {

// What a text is once it has been through QString, as the state file holds
// it: broken UTF-8 sequences become U+FFFD.
std::string mended(const std::string& text)
{
    // Valid UTF-8 comes back unchanged, so one helper gives the expected value for every case.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

// Every text of the state comes back from the file as it went in, mended
// only where it was not UTF-8: quotes, backslashes and control bytes are
// escaped, and one broken text never makes the whole file unreadable.
TEST(SyncStateTest, EveryTextComesBackFromTheFile)
{
    struct Case
    {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"plain", "Rossi"},
        {"quotes and backslashes", R"(Via "Roma" 1 \ scala B\)"},
        {"control bytes", "a\tb\nc\rd\x01\x1f"
                          "e\x7f"},
        {"a NUL byte", std::string("a\0b", 3)},
        {"non-ASCII", "Niccolò Ñandú 电话 😀 \u2028"},
        {"byte-order mark", "\xEF\xBB\xBFLuca"},
        {"Windows-1252 bytes", "Citt\xE0 \x80"},
        {"cut sequence at the end", "Citt\xC3"},
        {"overlong NUL", "a\xC0\x80z"},
        {"surrogate", "a\xED\xA0\x80z"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        SyncState state;
        state.collection = QStringLiteral("http://127.0.0.1:5232/ufficio/book/");
        // The same text goes into the token, path, ETag, UID, both key parts, lines and the
        // foreign field, so every kind of field is tried with it.
        state.syncToken = QString::fromUtf8(c.text.data(), static_cast<qsizetype>(c.text.size()));
        SyncedContact contact;
        contact.path = QStringLiteral("/ufficio/book/") + state.syncToken + QStringLiteral(".vcf");
        contact.etag = QByteArray::fromStdString("\"" + c.text + "\"");
        contact.uid = c.text;
        contact.lines = {c.text, "tel. 06 1234", c.text};
        contact.foreign = "X-A:" + c.text + "\r\n";
        // The "S" prefix keeps this key distinct from Bianchi's even when the text is empty.
        state.contacts[{"S" + c.text, c.text}] = contact;
        // A second, plain entry with empty lines and foreign checks that empty fields round-trip
        // and that it is untouched by the odd text beside it.
        state.contacts[{"Bianchi", "Anna"}] =
            SyncedContact{QStringLiteral("/ufficio/book/a.vcf"), "\"1\"", "a", {}, {}};

        SaveSyncState(state, dir.path().toStdString());
        const SyncState loaded = LoadSyncState(dir.path().toStdString());

        EXPECT_EQ(loaded.collection, state.collection);
        EXPECT_EQ(loaded.syncToken, state.syncToken);
        ASSERT_EQ(loaded.contacts.size(), 2U);
        // Looked up by mended key, because the key parts also went through QString.
        const auto found = loaded.contacts.find({mended("S" + c.text), mended(c.text)});
        ASSERT_NE(found, loaded.contacts.end());
        const SyncedContact& back = found->second;
        // path and syncToken were QStrings before saving, so they compare without mending.
        EXPECT_EQ(back.path, contact.path);
        EXPECT_EQ(back.etag.toStdString(), mended(contact.etag.toStdString()));
        EXPECT_EQ(back.uid, mended(c.text));
        EXPECT_EQ(back.lines, (InfoLines{mended(c.text), "tel. 06 1234", mended(c.text)}));
        EXPECT_EQ(back.foreign, mended(contact.foreign));
        const SyncedContact& other = loaded.contacts.at({"Bianchi", "Anna"});
        EXPECT_EQ(other.path, QStringLiteral("/ufficio/book/a.vcf"));
        EXPECT_EQ(other.etag, QByteArray("\"1\""));
        EXPECT_TRUE(other.lines.empty());
        EXPECT_TRUE(other.foreign.empty());
    }
}

TEST(SyncStateTest, AStateThatCannotBeReadIsEmpty)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With no state file at all, loading yields no contacts.
    EXPECT_TRUE(LoadSyncState(dir.path().toStdString()).contacts.empty());
    // A file cut off mid-key must load as an empty state, with no collection and no partial
    // contacts.
    std::ofstream(dir.filePath(QString::fromLatin1(kSyncStateFileName)).toStdString()) << "{\"format\":1,\"cont";
    const SyncState state = LoadSyncState(dir.path().toStdString());
    EXPECT_TRUE(state.collection.isEmpty());
    EXPECT_TRUE(state.contacts.empty());
}

} // namespace
} // namespace telvox::sharing
