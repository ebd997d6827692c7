// SPDX-License-Identifier: MIT
#pragma once

#include "dialer/call_record.h"

#include <filesystem>
#include <string>
#include <vector>

namespace telvox {

struct CallOutcome;

// The record of a call placed for the number the user typed, now, with the
// contacts the number belongs to.
CallRecord RecordOfCall(const CallOutcome& outcome, const QString& typed, const QString& owners);

// A call's time as the list shows it and the filter finds it:
// "dd/MM/yyyy HH:mm".
QString ShownTime(const QDateTime& when);

// The calls placed, kept in chiamate.csv beside the phone book. Each call is
// appended as one line in one write and flushed to disk, so a crash can cut
// at most the line being written; that line is skipped when the file is
// read, and the next append starts on a line of its own. Only the newest
// kMaxCalls calls are kept: older ones are dropped at the next write, which
// then replaces the file as safely as the phone book (a temporary file
// renamed over it).
class CallHistory
{
public:
    static constexpr size_t kMaxCalls = 10000;

    explicit CallHistory(std::filesystem::path file);

    const std::filesystem::path& file() const { return m_file; }

    // Reads the file (a missing one is an empty history); what it cannot
    // read is skipped. Returns an empty text, or why the file is unreadable.
    std::string load();

    // Oldest first.
    const std::vector<CallRecord>& calls() const { return m_calls; }

    // Each returns an empty text, or why the file could not be written (the
    // history in memory changes all the same).
    std::string append(const CallRecord& call);
    std::string remove(size_t index);
    std::string clear();

    // The positions of the calls that hold `text` (in their time, number,
    // name or outcome, ignoring case), newest first; all of them for an
    // empty text.
    std::vector<size_t> matching(const QString& text) const;

    // The numbers as the user gave them, newest first, each once.
    std::vector<QString> numbersCalled() const;

private:
    std::string rewrite();

    std::filesystem::path m_file;
    std::vector<CallRecord> m_calls;
};

} // namespace telvox
