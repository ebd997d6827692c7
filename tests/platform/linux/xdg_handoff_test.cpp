// SPDX-License-Identifier: MIT
// The tel: and link hand-off against the real xdg-mime and xdg-open, with a
// handler registered in temporary XDG folders.
#include "platform/linux/xdg_link_opener.h"
#include "platform/linux/xdg_telephony.h"

#include "fake_tel_handler.h"
#include "temp_env.h"

#include <QDir>

#include <gtest/gtest.h>

namespace telvox {
namespace {

using test::FakeTelHandler;

TEST(XdgTelephonyTest, HandsTheNumberToTheTelHandlerAsOneArgument)
{
    struct Case
    {
        const char* name;
        QString number;
        QString want;
    };
    const Case cases[] = {
        {"digits", "12", "tel:12"},
        // Through a URL parser "#" would start a fragment and the blank be
        // escaped: the handler gets the text as it is.
        {"service code with blank", "*31# 0612", "tel:*31# 0612"},
        {"80 characters", QString(80, '9'), "tel:" + QString(80, '9')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTelHandler handler;
        XdgTelephony telephony;
        EXPECT_EQ(telephony.requestMakeCall(c.number), 0);
        EXPECT_EQ(handler.received(), QStringList{c.want});
    }
}

TEST(XdgTelephonyTest, RefusesWhatCannotBeHandedOver)
{
    struct Case
    {
        const char* name;
        FakeTelHandler::Mode mode;
        QString number;
        int want;
    };
    const Case cases[] = {
        {"no handler registered", FakeTelHandler::Mode::NoHandler, "12", -2},
        {"81 characters", FakeTelHandler::Mode::Registered, QString(81, '1'), -4},
        {"empty number", FakeTelHandler::Mode::Registered, "", -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTelHandler handler(c.mode);
        XdgTelephony telephony;
        EXPECT_EQ(telephony.requestMakeCall(c.number), c.want);
        EXPECT_FALSE(handler.received(300)) << "nothing may reach a handler";
    }
}

TEST(XdgTelephonyTest, TelvoxAsTheTelHandlerIsNoHandler)
{
    // Handing the number to Telvox's own entry would start Telvox, which in
    // this mode would hand it on again, without end.
    FakeTelHandler handler(FakeTelHandler::Mode::Registered, QStringLiteral("tel"), QStringLiteral("telvox.desktop"));
    XdgTelephony telephony;
    EXPECT_EQ(telephony.requestMakeCall("0612345"), -2);
    EXPECT_FALSE(handler.received(300)) << "Telvox must not be started for its own number";
}

TEST(XdgTelephonyTest, MissingXdgUtilsMeanNoHandler)
{
    FakeTelHandler handler;
    test::ScopedEnv path("PATH", (QDir::tempPath() + "/telvox-no-such-folder").toLocal8Bit());
    XdgTelephony telephony;
    EXPECT_EQ(telephony.requestMakeCall("12"), -2);
}

TEST(XdgLinkOpenerTest, HandsTheTrimmedLinkToXdgOpenUnchanged)
{
    FakeTelHandler handler(FakeTelHandler::Mode::Registered, QStringLiteral("https"));
    XdgLinkOpener links;
    links.open(QStringLiteral("  https://example.org/a b?c=1&d=2#x \t"));
    EXPECT_EQ(handler.received(), QStringList{"https://example.org/a b?c=1&d=2#x"});
}

} // namespace
} // namespace telvox
