// SPDX-License-Identifier: MIT
// The password kept in a real desktop secret store: gnome-keyring on a
// private D-Bus session.
#include "platform/linux/keychain_secret_store.h"
#include "private_keyring.h"

#include <gtest/gtest.h>

namespace telvox::sharing {
namespace {

using Status = SecretStore::Status;

TEST(KeychainSecretStoreTest, KeepsReadsAndRemovesAPassword)
{
    // The keyring starts before the store is created, so the store finds the private bus in the
    // environment.
    test::PrivateKeyring keyring;
    ASSERT_TRUE(keyring.start());
    KeychainSecretStore store(QStringLiteral("TelvoxTest"));
    // The key combines the user and the server. The store uses it as the entry's "user" attribute,
    // as the lookUp below shows.
    const QString key = QStringLiteral("ufficio@https://dav.esempio.it");

    EXPECT_EQ(store.read(key).status, Status::NotFound);
    // Non-ASCII letters, a space and a semicolon check that the secret comes back unchanged.
    ASSERT_EQ(store.write(key, QStringLiteral("pàss wörd;1")).status, Status::Ok);
    const SecretStore::Result read = store.read(key);
    EXPECT_EQ(read.status, Status::Ok) << read.detail.toStdString();
    EXPECT_EQ(read.secret, QStringLiteral("pàss wörd;1"));
    // In the desktop's store, where other programs see it too.
    EXPECT_EQ(keyring.lookUp({QStringLiteral("server"), QStringLiteral("TelvoxTest"), QStringLiteral("user"), key}),
              QStringLiteral("pàss wörd;1"));

    // A second write to the same key replaces the secret instead of adding another entry.
    ASSERT_EQ(store.write(key, QStringLiteral("nuova")).status, Status::Ok);
    EXPECT_EQ(store.read(key).secret, QStringLiteral("nuova"));
    EXPECT_EQ(store.remove(key).status, Status::Ok);
    EXPECT_EQ(store.read(key).status, Status::NotFound);
    // Removing a key that is already gone still reports Ok.
    EXPECT_EQ(store.remove(key).status, Status::Ok) << "removing what is gone";
}

TEST(KeychainSecretStoreTest, ASessionWithoutASecretStoreIsUnavailable)
{
    test::PrivateKeyring keyring;
    // A bus with nothing owning the Secret Service name on it.
    ASSERT_TRUE(keyring.startBusOnly());
    KeychainSecretStore store(QStringLiteral("TelvoxTest"));
    for (const SecretStore::Result& result :
         {store.write(QStringLiteral("k"), QStringLiteral("p")), store.read(QStringLiteral("k"))}) {
        EXPECT_EQ(result.status, Status::Unavailable) << result.detail.toStdString();
    }
}

TEST(KeychainSecretStoreTest, ADesktopWithoutASessionBusIsUnavailable)
{
    test::PrivateKeyring keyring; // only for its temporary folders
    // Points the session bus address at a socket that does not exist, so connecting to the bus
    // fails.
    const test::ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/telvox-bus");
    KeychainSecretStore store(QStringLiteral("TelvoxTest"));
    const SecretStore::Result result = store.read(QStringLiteral("k"));
    EXPECT_EQ(result.status, Status::Unavailable) << result.detail.toStdString();
}

} // namespace
} // namespace telvox::sharing
