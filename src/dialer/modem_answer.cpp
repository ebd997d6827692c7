// SPDX-License-Identifier: MIT
#include "dialer/modem_answer.h"

#include <algorithm>
#include <utility>

namespace telvox {

namespace {

// Only lines of one to three digits are read as numeric (ATV0) codes, so longer digit runs are not
// results, and code 2, RING, is skipped.
std::optional<ModemResult> numericResult(QByteArrayView line)
{
    if (line.isEmpty() || line.size() > 3 ||
        !std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    switch (line.toInt()) {
    case 0:
        return ModemResult::Ok;
    case 2:
        return std::nullopt; // RING
    case 3:
        return ModemResult::NoCarrier;
    case 4:
        return ModemResult::Error;
    case 6:
        return ModemResult::NoDialtone;
    case 7:
        return ModemResult::Busy;
    case 8:
        return ModemResult::NoAnswer;
    default:
        return ModemResult::Connect; // 1, 5, 9 and the higher speeds
    }
}

// The trimmed line must equal a word exactly, so a word inside an echoed command does not match;
// CONNECT is a prefix because a speed may follow it.
std::optional<ModemResult> resultOf(QByteArrayView line)
{
    line = line.trimmed();
    static constexpr std::pair<QByteArrayView, ModemResult> kWords[] = {
        {"OK", ModemResult::Ok},
        {"NO CARRIER", ModemResult::NoCarrier},
        {"ERROR", ModemResult::Error},
        {"NO DIALTONE", ModemResult::NoDialtone},
        {"NO DIAL TONE", ModemResult::NoDialtone},
        {"BUSY", ModemResult::Busy},
        {"NO ANSWER", ModemResult::NoAnswer},
        {"DELAYED", ModemResult::Error},
        {"BLACKLISTED", ModemResult::Error},
    };
    for (const auto& [word, result] : kWords) {
        if (line == word)
            return result;
    }
    if (line.startsWith("CONNECT"))
        return ModemResult::Connect;
    return numericResult(line);
}

} // namespace

bool IsCallFailure(ModemResult result)
{
    return result != ModemResult::Ok && result != ModemResult::Connect;
}

// Each CR or LF ends a line, so a CR LF pair also yields an empty line, which no rule accepts. At
// the first result the bytes through its line end are dropped and the scan stops, leaving any
// later lines in m_pending for the next call.
std::optional<ModemResult> ModemAnswer::take(QByteArrayView bytes)
{
    m_pending.append(bytes);
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        if (m_pending[i] != '\r' && m_pending[i] != '\n')
            continue;
        const std::optional<ModemResult> result = resultOf(QByteArrayView(m_pending).sliced(lineStart, i - lineStart));
        lineStart = i + 1;
        if (result) {
            m_pending.remove(0, lineStart);
            return result;
        }
    }
    // What is left after the last line end is an unfinished line, kept for the next bytes.
    m_pending.remove(0, lineStart);
    // A modem that never ends its line must not make the buffer grow for ever.
    if (m_pending.size() > 4096)
        m_pending.clear();
    return std::nullopt;
}

} // namespace telvox
