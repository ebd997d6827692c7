// SPDX-License-Identifier: MIT
#include "contact_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telvox {
namespace {

TEST(JoinInfoItems, QuotesWhereNeeded)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> items;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"no items", {}, ""},
        {"one empty item", {""}, "\"\""},
        {"two numbers", {"0612", "0634"}, "0612;0634"},
        {"empty middle item", {"1", "", "3"}, "1;;3"},
        {"empty last item", {"1", ""}, "1;"},
        {"blanks", {"06 1234 5678"}, "\"06 1234 5678\""},
        {"tab", {"a\tb"}, "\"a\tb\""},
        {"quote doubled", {"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {"delimiter", {"a;b"}, "\"a;b\""},
        {"utf-8 letters need no quotes", {"caffè", "Località"}, "caffè;Località"},
        {"items not trimmed", {" x "}, "\" x \""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JoinInfoItems(c.items), c.want);
    }
}

} // namespace
} // namespace telvox
