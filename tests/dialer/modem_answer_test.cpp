// SPDX-License-Identifier: MIT
#include "dialer/modem_answer.h"

#include <gtest/gtest.h>

#include <vector>

namespace telvox {
namespace {

// What a modem sends, in the pieces it arrives in, and the first final
// result code found in it.
TEST(ModemAnswer, FindsTheFirstFinalResultCodeInWordsOrNumbers)
{
    // The pieces are fed to one ModemAnswer in order. A want of nullopt means no final code should
    // be found, as with a line that has no closing "\r" or a word followed by more text on the
    // same line.
    struct Case
    {
        const char* name;
        std::vector<QByteArray> pieces;
        std::optional<ModemResult> want;
    } cases[] = {
        {"verbose busy", {"\r\nBUSY\r\n"}, ModemResult::Busy},
        {"verbose after the echo", {"ATDT0612\r", "\r\nNO DIALTONE\r\n"}, ModemResult::NoDialtone},
        {"with a blank in it", {"\r\nNO DIAL TONE\r\n"}, ModemResult::NoDialtone},
        {"split across reads", {"\r\nNO CAR", "RIER\r\n"}, ModemResult::NoCarrier},
        {"ring is no result", {"\r\nRING\r\n\r\nRING\r\n", "\r\nNO ANSWER\r\n"}, ModemResult::NoAnswer},
        {"error", {"\r\nERROR\r\n"}, ModemResult::Error},
        {"refused by the blacklist", {"\r\nBLACKLISTED\r\n"}, ModemResult::Error},
        {"ok", {"\r\nOK\r\n"}, ModemResult::Ok},
        {"connect with a speed", {"\r\nCONNECT 33600\r\n"}, ModemResult::Connect},
        {"numeric busy", {"7\r"}, ModemResult::Busy},
        {"numeric no dial tone", {"6\r"}, ModemResult::NoDialtone},
        {"numeric no carrier", {"3\r"}, ModemResult::NoCarrier},
        {"numeric error", {"4\r"}, ModemResult::Error},
        {"numeric no answer after ring", {"2\r8\r"}, ModemResult::NoAnswer},
        {"numeric connect speed", {"10\r"}, ModemResult::Connect},
        {"numeric echo first", {"ATDT7\r", "0\r"}, ModemResult::Ok},
        {"a line not yet ended", {"\r\nBUSY"}, std::nullopt},
        {"only the echo", {"ATDT0612\r"}, std::nullopt},
        {"a word inside a line", {"\r\nBUSY LINE\r\n"}, std::nullopt},
        {"nothing", {""}, std::nullopt},
    };
    // Each case uses a fresh ModemAnswer, so no text carries over from one case to the next.
    // Inside a case, take must keep an unfinished line between calls, so that "NO CAR" followed by
    // "RIER" still gives NoCarrier.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModemAnswer answer;
        std::optional<ModemResult> got;
        for (const QByteArray& piece : c.pieces) {
            // Once take has returned a result, the later pieces are not fed in. So only the first
            // final code counts: RING lines and the numeric "2\r" before NO ANSWER or "8\r" are
            // passed over, not returned.
            if (!got)
                got = answer.take(piece);
        }
        EXPECT_EQ(got, c.want);
    }
}

// Only Ok and Connect are expected to let a call go on. Each of the five other results must count
// as a failure.
TEST(ModemAnswer, OnlyFailuresEndACall)
{
    EXPECT_FALSE(IsCallFailure(ModemResult::Ok));
    EXPECT_FALSE(IsCallFailure(ModemResult::Connect));
    for (ModemResult r : {ModemResult::Busy, ModemResult::NoDialtone, ModemResult::NoCarrier, ModemResult::NoAnswer,
                          ModemResult::Error})
        EXPECT_TRUE(IsCallFailure(r));
}

} // namespace
} // namespace telvox
