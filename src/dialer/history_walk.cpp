// SPDX-License-Identifier: MIT
#include "dialer/history_walk.h"

namespace telvox {

// The field's text is saved only on the first step from -1, so walking further back does not
// overwrite what was typed.
std::optional<QString> HistoryWalk::older(const std::vector<QString>& numbers, const QString& typed)
{
    if (m_position + 1 >= int(numbers.size()))
        return std::nullopt;
    if (m_position < 0)
        m_typed = typed;
    return numbers[size_t(++m_position)];
}

std::optional<QString> HistoryWalk::newer(const std::vector<QString>& numbers)
{
    if (m_position < 0)
        return std::nullopt;
    // Stepping below the newest number, or a position the list no longer reaches, ends the walk
    // and gives back the saved text.
    if (--m_position < 0 || m_position >= int(numbers.size())) {
        m_position = -1;
        return m_typed;
    }
    return numbers[size_t(m_position)];
}

} // namespace telvox
