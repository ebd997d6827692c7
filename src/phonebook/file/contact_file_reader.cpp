// SPDX-License-Identifier: MIT
#include "phonebook/file/contact_file_reader.h"

#include "phonebook/file/durable_file.h"
#include "phonebook/text/text_encoding.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

namespace telvox {

namespace {

constexpr char kCtrlZ = '\x1a';
constexpr size_t kReadChunk = size_t{1} << 20;

// Hands each line on without its CRs, decoded to UTF-8.
class LineDecoder
{
public:
    LineDecoder(const std::function<void(std::string_view)>& onLine, size_t maxLine)
        : m_onLine(onLine), m_maxLine(maxLine)
    {}

    // False once a Ctrl-Z where a line begins has ended the text.
    bool feed(std::string_view raw)
    {
        if (!raw.empty() && raw.front() == kCtrlZ)
            return false;
        std::string_view text = raw;
        const size_t cr = raw.find('\r');
        if (cr != std::string_view::npos && cr + 1 == raw.size()) {
            text.remove_suffix(1); // the usual CR LF line end: nothing to copy
        } else if (cr != std::string_view::npos) {
            m_withoutCr.clear();
            for (char c : raw) {
                if (c != '\r')
                    m_withoutCr.push_back(c);
            }
            text = m_withoutCr;
        }
        m_onLine(Utf8OrWindows1252(text, m_decoded));
        return true;
    }

    // Feeds one line, cut at the bound (on a UTF-8 character boundary
    // where the cut falls inside one).
    bool feedLine(std::string_view raw)
    {
        if (raw.size() > m_maxLine) {
            ++m_linesCut;
            size_t length = m_maxLine;
            for (int back = 0; back < 3 && length > 0 && (static_cast<unsigned char>(raw[length]) & 0xC0) == 0x80;
                 ++back)
                --length;
            raw = raw.substr(0, length);
        }
        return feed(raw);
    }

    // Feeds every complete line of text; the last one needs no line end.
    void feedText(std::string_view text)
    {
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            if (!feedLine(text.substr(start, end - start)))
                return;
            start = end + 1;
        }
    }

    int linesCut() const { return m_linesCut; }

private:
    const std::function<void(std::string_view)>& m_onLine;
    std::string m_withoutCr;
    std::string m_decoded;
    int m_linesCut = 0;
    size_t m_maxLine;
};

// Appends up to kReadChunk bytes; returns 0 or the errno of a failed read.
int readChunk(int fd, std::string& buffer, bool& atEnd)
{
    const size_t old = buffer.size();
    buffer.resize(old + kReadChunk);
    ssize_t got = 0;
    do {
        got = ::read(fd, buffer.data() + old, kReadChunk);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        const int error = errno;
        buffer.resize(old);
        return error;
    }
    buffer.resize(old + static_cast<size_t>(got));
    if (got == 0)
        atEnd = true;
    return 0;
}

} // namespace

ReadResult ReadContactLines(const std::filesystem::path& file, const std::function<void(std::string_view)>& onLine,
                            size_t maxLine)
{
    ReadResult result;
    // Only a regular file is a phone book: a FIFO would block, a device
    // such as /dev/zero would never end. Checked before opening, so no
    // device is opened at all, and again on the open file.
    struct stat info
    {};
    if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        result.notRegular = true;
        return result;
    }
    // Non-blocking: a FIFO put there since the check cannot hold open().
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    FdCloser closer(fd);
    if (::fstat(fd, &info) != 0) {
        result.error = errno;
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.notRegular = true;
        return result;
    }
    return ReadContactLines(fd, onLine, maxLine);
}

ReadResult ReadContactLines(int fd, const std::function<void(std::string_view)>& onLine, size_t maxLine)
{
    ReadResult result;
    LineDecoder decoder(onLine, maxLine);
    const auto finish = [&result, &decoder](int error) {
        result.error = error;
        result.read = error == 0;
        result.linesCut = decoder.linesCut();
        return result;
    };
    std::string buffer;
    bool atEnd = false;
    if (const int error = readChunk(fd, buffer, atEnd); error != 0)
        return finish(error);

    const ByteOrderMark mark = FindByteOrderMark(buffer);
    const bool utf16be = mark == ByteOrderMark::Utf16BigEndian;
    if (utf16be || mark == ByteOrderMark::Utf16LittleEndian) {
        while (!atEnd) {
            if (const int error = readChunk(fd, buffer, atEnd); error != 0)
                return finish(error);
        }
        decoder.feedText(Utf16ToUtf8(std::string_view(buffer).substr(2), utf16be));
        return finish(0);
    }

    size_t start = ByteOrderMarkSize(mark);
    size_t searched = start; // bytes before this hold no line end: each byte is searched once
    bool skipping = false;   // dropping the rest of a line that was cut
    for (;;) {
        const std::string_view text(buffer);
        for (size_t end = text.find('\n', searched); end != std::string_view::npos; end = text.find('\n', searched)) {
            if (skipping)
                skipping = false;
            else if (!decoder.feedLine(text.substr(start, end - start)))
                return finish(0);
            start = searched = end + 1;
        }
        searched = text.size();
        if (!skipping && text.size() - start > maxLine) {
            // Cut here; what follows up to the line's end is read and dropped.
            if (!decoder.feedLine(text.substr(start)))
                return finish(0);
            skipping = true;
        }
        if (skipping)
            start = searched;
        if (atEnd)
            break;
        buffer.erase(0, start);
        searched -= start;
        start = 0;
        if (const int error = readChunk(fd, buffer, atEnd); error != 0)
            return finish(error);
    }
    // The last line needs no line end.
    if (!skipping && start < buffer.size())
        decoder.feedLine(std::string_view(buffer).substr(start));
    return finish(0);
}

} // namespace telvox
