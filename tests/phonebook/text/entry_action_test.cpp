// SPDX-License-Identifier: MIT
// What the call, e-mail and web commands do with the text of a line.
#include "phonebook/text/entry_action.h"

#include <gtest/gtest.h>

namespace telvox {
namespace {

TEST(EntryAction, EachCommandForEachKindOfLine)
{
    using K = EntryAction::Kind;
    struct Case
    {
        const char* text;
        EntryAction activate;
        EntryAction mail;
        EntryAction web;
    };
    const Case cases[] = {
        {"06 1234", {K::Call, "061234"}, {}, {}},
        {"Tel. 06/12.34,,5", {K::Call, "061234,,5"}, {}, {}},
        {" http://www.rossi.it ",
         {K::Open, "http://www.rossi.it"},
         {K::Open, "http://www.rossi.it"},
         {K::Open, "http://www.rossi.it"}},
        {"www.rossi.it", {}, {}, {}}, // no scheme: not a web address
        {"E-Mail: mario@rossi.it", {K::Open, "mailto:mario@rossi.it"}, {K::Open, "mailto:mario@rossi.it"}, {}},
        {"nota senza cifre", {}, {}, {}},
        {"", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ActivateAction(c.text), c.activate);
        EXPECT_EQ(MailAction(c.text), c.mail);
        EXPECT_EQ(WebAction(c.text), c.web);
    }
}

} // namespace
} // namespace telvox
