// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

namespace telvox {

// Lines longer than this are cut there, so an endless line cannot take all
// memory.
inline constexpr size_t kMaxLineBytes = size_t{1} << 20;

// What reading a file came to.
struct ReadResult
{
    bool read = false;       // opened and read to its end (or to a Ctrl-Z)
    bool notRegular = false; // a folder, FIFO, device or socket: never read
    int error = 0;           // the errno value when it could not be opened or read
    int linesCut = 0;        // lines longer than the bound (kMaxLineBytes), cut there
    explicit operator bool() const { return read; }
};

// Calls onLine for every line of the file (LF or CR LF ends a line, a lone CR
// is dropped, Ctrl-Z at a line start ends the file; each line decoded as
// UTF-8 or else Windows-1252, a UTF-8 BOM skipped, a UTF-16 file decoded).
// Empty lines are passed too. Only a regular file is read; it is opened
// without blocking, so a FIFO never holds the program. The lines read before
// a failure were delivered.
// maxLine, at most kMaxLineBytes, is where lines are cut.
ReadResult ReadContactLines(const std::filesystem::path& file, const std::function<void(std::string_view)>& onLine,
                            size_t maxLine = kMaxLineBytes);

// The same from a regular file already open for reading, from where its
// offset stands; the descriptor stays open.
ReadResult ReadContactLines(int fd, const std::function<void(std::string_view)>& onLine,
                            size_t maxLine = kMaxLineBytes);

} // namespace telvox
