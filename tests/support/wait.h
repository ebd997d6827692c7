// SPDX-License-Identifier: MIT
#pragma once

#include <QTest>

namespace telvox::test {

// Whether `condition` holds all through `ms` milliseconds of a running event
// loop: for "nothing happened" checks, where what should not happen could
// arrive a few events later than a single processEvents() would see.
template <typename Condition> bool holdsFor(Condition condition, int ms = 300)
{
    return !QTest::qWaitFor([&] { return !condition(); }, ms);
}

} // namespace telvox::test
