// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace telvox {

// Up and Down in the number field: a walk back and forth through the numbers
// called, newest first, as a shell walks its history. What was being typed
// before the walk began comes back below the newest number.
class HistoryWalk
{
public:
    // The next older number, or nothing at the oldest (or without history).
    // `typed` is the field's text, kept when the walk begins.
    std::optional<QString> older(const std::vector<QString>& numbers, const QString& typed);
    // The next newer number, the text typed before the walk below the newest,
    // or nothing when the walk has not begun.
    std::optional<QString> newer(const std::vector<QString>& numbers);
    // The user typed or called: the next walk begins anew.
    void reset() { m_position = -1; }

private:
    int m_position = -1; // in numbers; -1: not walking
    QString m_typed;
};

} // namespace telvox
