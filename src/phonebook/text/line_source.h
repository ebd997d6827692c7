// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace telvox {

// The physical lines of an import file, one at a time, so that a reader
// holds one card or record rather than the whole file. A line is handed on
// without its line end (LF or CR LF) and in the file's own bytes, except that
// a UTF-16 file is turned into UTF-8 and a byte-order mark is skipped.
class LineSource
{
public:
    virtual ~LineSource() = default;

    // The next line, not taken; false at the end of the text. The view is
    // valid until the next call of peek() or next().
    virtual bool peek(std::string_view& line) = 0;
    // The next line, taken; false at the end of the text. Valid as peek's.
    virtual bool next(std::string_view& line) = 0;
    // A line was longer than the source keeps: it was cut there.
    virtual bool linesCut() const { return false; }
};

// The lines of a text in memory.
class TextLineSource : public LineSource
{
public:
    explicit TextLineSource(std::string_view text);

    bool peek(std::string_view& line) override;
    bool next(std::string_view& line) override;

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

// The lines of a file, read in pieces. A line longer than maxLine bytes is
// cut there and the rest of it skipped, so that no line, however long,
// takes more memory than that.
class FileLineSource : public LineSource
{
public:
    FileLineSource(int fd, size_t maxLine);

    bool peek(std::string_view& line) override;
    bool next(std::string_view& line) override;
    bool linesCut() const override { return m_linesCut; }
    // The errno value of a failed read; 0 while reading went well.
    int error() const { return m_error; }

private:
    // Makes the next line whole in the buffer; false at the end.
    bool fill();
    // Appends the next piece of the file, decoded; false at its end.
    bool readMore();

    int m_fd;
    size_t m_maxLine;
    std::string m_buffer; // text not yet handed on starts at m_pos
    size_t m_pos = 0;
    size_t m_lineEnd = 0;   // end of the line made whole by fill()
    size_t m_nextPos = 0;   // where the line after it starts
    bool m_ready = false;   // fill() found the line at m_pos
    bool m_started = false; // the byte-order mark has been looked at
    bool m_utf16 = false;
    bool m_bigEndian = false;
    std::string m_pendingUtf16; // a half of a UTF-16 pair left over from the last piece
    bool m_atEnd = false;       // the file has been read to its end
    bool m_linesCut = false;
    int m_error = 0;
};

} // namespace telvox
