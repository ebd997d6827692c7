// SPDX-License-Identifier: MIT
// Where the dial pad is pinned and where the phone book docks below it.
#include "forms/dial_pad/window_docking.h"

#include <gtest/gtest.h>

namespace telvox {
namespace {

TEST(WindowDocking, ThePadIsPinnedTopRightAndTheBookFillsTheColumnBelowIt)
{
    struct Case
    {
        const char* name;
        QRect screen;
        QRect pad;        // the dial pad's outer geometry once placed
        QMargins frame;   // the phone book's frame
        QPoint padAt;     // where the pad's outer top left goes
        BookDocking book; // outer rectangle, client size
    };
    const Case cases[] = {
        {"no frames yet",
         QRect(0, 0, 1024, 768),
         QRect(831, 1, 193, 157),
         QMargins(),
         QPoint(831, 1),
         {QRect(831, 158, 193, 586), QSize(193, 586)}},
        {"framed",
         QRect(0, 0, 1920, 1080),
         QRect(1717, 1, 203, 183),
         QMargins(5, 21, 5, 5),
         QPoint(1717, 1),
         {QRect(1717, 184, 203, 872), QSize(193, 846)}},
        {"second screen to the right",
         QRect(1920, 0, 1280, 1024),
         QRect(2997, 1, 203, 183),
         QMargins(1, 1, 1, 1),
         QPoint(2997, 1),
         {QRect(2997, 184, 203, 816), QSize(201, 814)}},
        {"screen below another",
         QRect(0, 1080, 800, 600),
         QRect(607, 1081, 193, 157),
         QMargins(),
         QPoint(607, 1081),
         {QRect(607, 1238, 193, 418), QSize(193, 418)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DialPadPosition(c.screen, c.pad.size()), c.padAt);
        const BookDocking got = DockedBook(c.screen, c.pad, c.frame);
        EXPECT_EQ(got.outer, c.book.outer);
        EXPECT_EQ(got.client, c.book.client);
        // Outer edge to outer edge: no gap and no overlap below the pad.
        EXPECT_EQ(got.outer.top(), c.pad.bottom() + 1);
    }
}

} // namespace
} // namespace telvox
