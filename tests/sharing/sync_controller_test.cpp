// SPDX-License-Identifier: MIT
#include "carddav_server.h"
#include "desk.h"
#include "sharing/sync_controller.h"

#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace telvox::sharing {
namespace {

using test::CardDavServer;
using test::Desk;

// Builds settings for the server's address book with kUser and a caller-chosen password, so a test
// can pass the right password or a wrong one.
SyncSettings settingsFor(const CardDavServer& server, const QString& password)
{
    SyncSettings settings;
    settings.collection = server.addressBook();
    settings.user = QString::fromLatin1(CardDavServer::kUser);
    settings.password = password;
    return settings;
}

TEST(SyncControllerTest, SyncsOnItsOwnThreadAndKeepsEditsMadeMeanwhile)
{
    CardDavServer server(CardDavServer::Radicale);
    ASSERT_TRUE(server.start());
    Desk a(settingsFor(server, QString::fromLatin1(CardDavServer::kPassword)));
    a.document().addContactLine("Rossi;Mario;06 1234");
    // a puts Rossi on the server, so b's background sync has something to bring in.
    a.sync();

    Desk b(a.settings());
    // The controller syncs b's document. The line added below goes into that same document while
    // the sync runs on its own thread.
    SyncController controller(b.document());
    controller.setSettings(b.settings());
    QSignalSpy finished(&controller, &SyncController::finished);
    ASSERT_TRUE(controller.start());
    // A second start while a sync runs returns false; it does not queue another sync.
    EXPECT_FALSE(controller.start()) << "one sync at a time";
    // Typed while the sync runs: kept, and merged with what it brings.
    b.document().addContactLine("Rossi;Mario;mario@rossi.it");
    // qWaitFor keeps the event loop turning, which the finished signal needs to be delivered. It
    // waits up to 60 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 60000));
    // An empty string from finished means the sync ended without an error.
    EXPECT_EQ(finished.first().at(0).toString(), QString());
    EXPECT_THAT(b.contact("Rossi", "Mario"), ::testing::Optional(::testing::ElementsAre("06 1234", "mario@rossi.it")));
    EXPECT_TRUE(controller.lastSuccess().isValid());

    // The next sync sends what was typed meanwhile.
    ASSERT_TRUE(controller.start());
    ASSERT_TRUE(controller.waitForFinished(60000));
    // a syncs afterwards and must match b, showing that the line typed during the first sync
    // reached the server.
    a.sync();
    EXPECT_EQ(a.contact("Rossi", "Mario"), b.contact("Rossi", "Mario"));
}

TEST(SyncControllerTest, AFailureIsToldOnceUntilASyncSucceeds)
{
    CardDavServer server(CardDavServer::Radicale);
    ASSERT_TRUE(server.start());
    Desk desk(settingsFor(server, QStringLiteral("sbagliata")));
    SyncController controller(desk.document());
    controller.setSettings(desk.settings());
    QSignalSpy told(&controller, &SyncController::failedNewly);
    // Two syncs in a row, both refused for the same wrong password.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(controller.start());
        ASSERT_TRUE(controller.waitForFinished(60000));
    }
    // Two identical failures give only one failedNewly.
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(told.first().at(0).toString(), QStringLiteral("Nome utente o password errati."));
    // A sync with the right password succeeds and resets the failure, so the next wrong-password
    // sync counts as new and the count rises to 2.
    controller.setSettings(settingsFor(server, QString::fromLatin1(CardDavServer::kPassword)));
    ASSERT_TRUE(controller.start());
    ASSERT_TRUE(controller.waitForFinished(60000));
    controller.setSettings(settingsFor(server, QStringLiteral("sbagliata")));
    ASSERT_TRUE(controller.start());
    ASSERT_TRUE(controller.waitForFinished(60000));
    EXPECT_EQ(told.count(), 2);
}

} // namespace
} // namespace telvox::sharing
