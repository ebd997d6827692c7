// SPDX-License-Identifier: MIT
#include "phonebook/text/line_source.h"

#include "phonebook/text/text_encoding.h"

#include <cerrno>

#include <unistd.h>

namespace telvox {

namespace {

// Each read() asks for up to 64 KiB, and fill() gathers a longer line over several reads.
constexpr size_t kReadPiece = size_t{1} << 16;

// Drops one trailing CR, so a CR LF file gives the same lines as an LF file; a CR anywhere else
// stays.
std::string_view withoutCr(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// Tests the high byte of a two-byte UTF-16 unit (the first in big-endian order, the second in
// little-endian) for 0xD8..0xDB, the leading half of a surrogate pair.
bool isHighSurrogate(std::string_view unit, bool bigEndian)
{
    const auto high = static_cast<unsigned char>(bigEndian ? unit[0] : unit[1]);
    return high >= 0xD8 && high <= 0xDB;
}

} // namespace

TextLineSource::TextLineSource(std::string_view text) : m_text(text) {}

bool TextLineSource::peek(std::string_view& line)
{
    // A text ending in a line end gives no empty last line: "a\nb\n" yields a and b, and an empty
    // text yields none.
    if (m_pos >= m_text.size())
        return false;
    const size_t end = m_text.find('\n', m_pos);
    line = withoutCr(m_text.substr(m_pos, end == std::string_view::npos ? std::string_view::npos : end - m_pos));
    return true;
}

bool TextLineSource::next(std::string_view& line)
{
    if (!peek(line))
        return false;
    const size_t end = m_text.find('\n', m_pos);
    m_pos = end == std::string_view::npos ? m_text.size() : end + 1;
    return true;
}

FileLineSource::FileLineSource(int fd, size_t maxLine) : m_fd(fd), m_maxLine(maxLine) {}

bool FileLineSource::readMore()
{
    if (m_atEnd)
        return false;
    std::string piece(kReadPiece, '\0');
    ssize_t got = 0;
    // A read broken by a signal is retried; zero bytes and a failure both end the file, and a
    // failure's errno is kept for error().
    do {
        got = ::read(m_fd, piece.data(), piece.size());
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        if (got < 0)
            m_error = errno;
        m_atEnd = true;
        if (!m_pendingUtf16.empty()) // a dangling byte or half a pair: U+FFFD
            m_buffer += Utf16ToUtf8(m_pendingUtf16, m_bigEndian);
        m_pendingUtf16.clear();
        return false;
    }
    std::string_view bytes(piece.data(), static_cast<size_t>(got));
    // Only the start of the first piece is looked at for a byte-order mark; a UTF-8 mark is just
    // skipped and its bytes pass on unchanged.
    if (!m_started) {
        m_started = true;
        const ByteOrderMark mark = FindByteOrderMark(bytes);
        m_utf16 = mark == ByteOrderMark::Utf16LittleEndian || mark == ByteOrderMark::Utf16BigEndian;
        m_bigEndian = mark == ByteOrderMark::Utf16BigEndian;
        bytes.remove_prefix(ByteOrderMarkSize(mark));
    }
    if (!m_utf16) {
        m_buffer.append(bytes);
        return true;
    }
    // Whole UTF-16 units only, and never the first half of a pair alone.
    m_pendingUtf16.append(bytes);
    // Example: with 5 bytes pending, 4 are whole units; if the unit at bytes 2..3 is a high
    // surrogate, only 2 are decoded and bytes 2..4 wait for the next piece.
    size_t usable = m_pendingUtf16.size() & ~size_t{1};
    if (usable >= 2 && isHighSurrogate(std::string_view(m_pendingUtf16).substr(usable - 2, 2), m_bigEndian))
        usable -= 2;
    m_buffer += Utf16ToUtf8(std::string_view(m_pendingUtf16).substr(0, usable), m_bigEndian);
    m_pendingUtf16.erase(0, usable);
    return true;
}

bool FileLineSource::fill()
{
    if (m_ready)
        return true;
    size_t searched = m_pos;
    for (;;) {
        const size_t end = m_buffer.find('\n', searched);
        if (end != std::string::npos || (m_atEnd && m_pos < m_buffer.size())) {
            m_lineEnd = end == std::string::npos ? m_buffer.size() : end;
            m_nextPos = end == std::string::npos ? m_buffer.size() : end + 1;
            if (m_lineEnd - m_pos > m_maxLine) {
                // A line this long is cut, on a UTF-8 character boundary.
                m_lineEnd = m_pos + m_maxLine;
                // m_buffer[m_lineEnd] is the first byte left out; while it is a continuation byte
                // (10xxxxxx) the cut steps back, at most three times, so no character is split,
                // while m_nextPos still skips the rest.
                for (int back = 0; back < 3 && (static_cast<unsigned char>(m_buffer[m_lineEnd]) & 0xC0) == 0x80; ++back)
                    --m_lineEnd;
                m_linesCut = true;
            }
            m_ready = true;
            return true;
        }
        if (m_atEnd)
            return false;
        searched = m_buffer.size();
        // The extra 3 bytes let the cut back off to a character boundary; afterwards the next pass
        // sees a line longer than maxLine and cuts it.
        if (m_buffer.size() - m_pos > m_maxLine + 3) {
            // No line end within reach: keep what the line may hold and
            // drop the rest of it as it is read.
            m_buffer.erase(m_pos + m_maxLine + 3);
            const size_t kept = m_buffer.size();
            while (readMore()) {
                const size_t lineEnd = m_buffer.find('\n', kept);
                if (lineEnd != std::string::npos) {
                    m_buffer.erase(kept, lineEnd - kept);
                    break;
                }
                m_buffer.erase(kept);
            }
            searched = kept;
            m_linesCut = true;
            continue;
        }
        // Text already handed on is dropped before reading more, so the buffer holds only the
        // current line and what was read past it; searched shifts with it.
        if (m_pos > 0) {
            m_buffer.erase(0, m_pos);
            searched -= m_pos;
            m_pos = 0;
        }
        readMore();
    }
}

bool FileLineSource::peek(std::string_view& line)
{
    if (!fill())
        return false;
    line = withoutCr(std::string_view(m_buffer).substr(m_pos, m_lineEnd - m_pos));
    return true;
}

bool FileLineSource::next(std::string_view& line)
{
    if (!peek(line))
        return false;
    m_pos = m_nextPos;
    m_ready = false;
    return true;
}

} // namespace telvox
