// SPDX-License-Identifier: MIT
#include "phonebook_file.h"

#include "contact_line.h"
#include "phonebook.h"
#include "text_encoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace telvox {

const char* const kSampleContactLine = "Vardolin;Telvox;"
                                       "Telvox \xC2\xA9 Vardolin - tutti i diritti riservati;"
                                       "Programma gratuito per uso personale e non commerciale;"
                                       "Distribuito cos\xC3\xAC com'\xC3\xA8, senza garanzie di alcun tipo;"
                                       "L'uso del programma comporta l'accettazione di queste condizioni;"
                                       "Via dei Mille 12, 00185 Roma (RM);"
                                       "\"Telvox Vardolin\" <info@vardolin.it>";

namespace {

constexpr char kCtrlZ = '\x1a';
constexpr size_t kReadChunk = size_t{1} << 20;
constexpr const char* kTempFileName = ".rubrica.csv.new";

// Hands each line on without its CRs, decoded to UTF-8.
class LineDecoder
{
public:
    explicit LineDecoder(const std::function<void(std::string_view)>& onLine) : m_onLine(onLine) {}

    // False once a Ctrl-Z where a line begins has ended the text.
    bool feed(std::string_view raw)
    {
        if (!raw.empty() && raw.front() == kCtrlZ)
            return false;
        std::string_view text = raw;
        if (raw.find('\r') != std::string_view::npos) {
            m_withoutCr.clear();
            for (char c : raw) {
                if (c != '\r')
                    m_withoutCr.push_back(c);
            }
            text = m_withoutCr;
        }
        if (IsValidUtf8(text)) {
            m_onLine(text);
        } else {
            m_decoded.clear();
            AppendWindows1252AsUtf8(m_decoded, text);
            m_onLine(m_decoded);
        }
        return true;
    }

    // Feeds every complete line of buffer from start on; returns where the
    // unfinished rest begins, or npos when a Ctrl-Z ended the text.
    size_t feedLines(std::string_view buffer, size_t start)
    {
        for (;;) {
            const size_t end = buffer.find('\n', start);
            if (end == std::string_view::npos)
                return start;
            if (!feed(buffer.substr(start, end - start)))
                return std::string_view::npos;
            start = end + 1;
        }
    }

private:
    const std::function<void(std::string_view)>& m_onLine;
    std::string m_withoutCr;
    std::string m_decoded;
};

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Appends up to kReadChunk bytes; false on a read error.
bool readChunk(std::FILE* file, std::string& buffer, bool& atEnd)
{
    const size_t old = buffer.size();
    buffer.resize(old + kReadChunk);
    const size_t got = std::fread(buffer.data() + old, 1, kReadChunk, file);
    buffer.resize(old + got);
    if (got < kReadChunk) {
        if (std::ferror(file))
            return false;
        atEnd = true;
    }
    return true;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

class BatchScope
{
public:
    explicit BatchScope(PhoneBook& book) : m_book(book) { m_book.beginBatch(); }
    ~BatchScope() { m_book.endBatch(); }
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;

private:
    PhoneBook& m_book;
};

// Files the non-empty lines of a file and notes whether any merged into a
// contact. A contact with more than 19 information lines is written as
// several lines of the same names, all but the last full; a line carrying
// on such a contact is not a merge, since the file already says the same.
class LineFiler
{
public:
    explicit LineFiler(PhoneBook& book) : m_book(book) {}

    void operator()(std::string_view line)
    {
        if (line.empty())
            return;
        const PhoneBook::AddResult result = m_book.addContact(line);
        const bool carriesOn = result.merged && result.contact == m_last && m_lastFull;
        if (result.merged && !carriesOn)
            m_merged = true;
        m_last = result.filed ? result.contact : nullptr;
        m_lastFull = result.infoLinesAdded == kMaxInfoLines;
    }

    bool merged() const { return m_merged; }

private:
    PhoneBook& m_book;
    const Node* m_last = nullptr;
    bool m_lastFull = false;
    bool m_merged = false;
};

// Reads file into book in one batch; a read error or an error while adding
// a line stops it silently, keeping what was added.
bool fileLines(PhoneBook& book, const std::filesystem::path& file)
{
    BatchScope batch(book);
    LineFiler filer(book);
    try {
        ReadContactLines(file, [&filer](std::string_view line) { filer(line); });
    } catch (...) {
        // Loading never reports: what was added stays.
    }
    return filer.merged();
}

std::system_error ioError(int error, const std::filesystem::path& file)
{
    return std::system_error(error, std::generic_category(), "Errore di scrittura su " + file.string());
}

class PosixFileSink : public FileSink
{
public:
    void write(const std::filesystem::path& file, std::string_view content) override
    {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            throw ioError(errno, file);
        size_t done = 0;
        while (done < content.size()) {
            const ssize_t written = ::write(fd, content.data() + done, content.size() - done);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                const int error = errno;
                ::close(fd);
                throw ioError(error, file);
            }
            done += static_cast<size_t>(written);
        }
        if (::fsync(fd) != 0) {
            const int error = errno;
            ::close(fd);
            throw ioError(error, file);
        }
        if (::close(fd) != 0)
            throw ioError(errno, file);
    }
};

// A rename that refuses an existing target. Returns 0 or an errno value.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // A file system without the flag: a hard link refuses an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

void syncDirectory(const std::filesystem::path& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::filesystem::path firstFreeBackup(const std::filesystem::path& dir)
{
    std::error_code error;
    for (unsigned long n = 0;; ++n) {
        std::filesystem::path candidate = dir / ("rubrica." + std::to_string(n));
        if (!std::filesystem::is_regular_file(candidate, error))
            return candidate;
    }
}

// How many fields of a line the reader makes of text: one, and one more
// for every ";" in it.
int fieldCount(std::string_view text)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), ';'));
}

// Appends text to a line of the file. A line feed inside it (pasted into a
// label) would end the line there and turn the rest into another contact:
// it is written as a blank.
void appendText(std::string& out, std::string_view text)
{
    const size_t start = out.size();
    out += text;
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '\n', ' ');
}

} // namespace

bool ReadContactLines(const std::filesystem::path& file, const std::function<void(std::string_view)>& onLine)
{
    FileHandle handle(std::fopen(file.c_str(), "rb"));
    if (!handle)
        return false;
    LineDecoder decoder(onLine);
    std::string buffer;
    bool atEnd = false;
    if (!readChunk(handle.get(), buffer, atEnd))
        return false;

    size_t start = 0;
    const bool utf16le = startsWith(buffer, "\xFF\xFE");
    const bool utf16be = startsWith(buffer, "\xFE\xFF");
    if (utf16le || utf16be) {
        while (!atEnd) {
            if (!readChunk(handle.get(), buffer, atEnd))
                return false;
        }
        const std::string text = Utf16ToUtf8(std::string_view(buffer).substr(2), utf16be);
        start = decoder.feedLines(text, 0);
        if (start != std::string::npos && start < text.size())
            decoder.feed(std::string_view(text).substr(start));
        return true;
    }
    if (startsWith(buffer, "\xEF\xBB\xBF"))
        start = 3;

    for (;;) {
        start = decoder.feedLines(buffer, start);
        if (start == std::string::npos)
            return true;
        if (atEnd)
            break;
        buffer.erase(0, start);
        start = 0;
        if (!readChunk(handle.get(), buffer, atEnd))
            return false;
    }
    // The last line needs no line end.
    if (start < buffer.size())
        decoder.feed(std::string_view(buffer).substr(start));
    return true;
}

bool LoadPhoneBook(PhoneBook& book, const std::filesystem::path& dir)
{
    const std::filesystem::path file = dir / kPhoneBookFileName;
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(file, error)))
        return fileLines(book, file);

    // A new phone book: an empty file for the first save to move aside, and
    // the sample contact in the tree.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    ::close(fd);
    BatchScope batch(book);
    try {
        book.addContactLine(kSampleContactLine);
    } catch (...) {
        // As with any line that fails to load: nothing is reported.
    }
    return true;
}

bool ImportContactLines(PhoneBook& book, const std::filesystem::path& file)
{
    return fileLines(book, file);
}

std::string PhoneBookFileText(const PhoneBook& book)
{
    std::string out;
    const Node* root = book.root();
    for (int position = 0; position < root->childCount(); ++position) {
        for (const auto& surname : root->child(position)->children()) {
            // "?" marks the "?" group; a surname that itself begins with "?"
            // gets the marker too, so the reader keeps its own "?".
            const bool marker = position == 0 || surname->text().starts_with('?');
            for (const auto& firstName : surname->children()) {
                // More than 19 information lines go on further lines of the
                // same names, so the reader gets them all back. A ";" inside
                // a text makes the reader see one field more: it counts.
                const auto& infos = firstName->children();
                const int nameFields = fieldCount(surname->text()) + fieldCount(firstName->text());
                size_t next = 0;
                do {
                    if (marker)
                        out += '?';
                    appendText(out, surname->text());
                    out += ';';
                    appendText(out, firstName->text());
                    int fields = nameFields;
                    for (size_t onLine = 0; next < infos.size(); ++next, ++onLine) {
                        const int more = fieldCount(infos[next]->text());
                        if (onLine > 0 && fields + more > kContactFields)
                            break;
                        fields += more;
                        out += ';';
                        appendText(out, infos[next]->text());
                    }
                    out += "\r\n";
                } while (next < infos.size());
            }
        }
    }
    return out;
}

void WriteFileReplacing(const std::filesystem::path& file, std::string_view content)
{
    namespace fs = std::filesystem;
    const fs::path temp = file.parent_path() / ("." + file.filename().string() + ".telvox-new");
    std::error_code error;
    try {
        PosixFileSink().write(temp, content);
    } catch (...) {
        fs::remove(temp, error);
        throw;
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int renameError = errno;
        fs::remove(temp, error);
        throw ioError(renameError, file);
    }
    syncDirectory(file.parent_path().empty() ? fs::path(".") : file.parent_path());
}

int SavePhoneBook(const PhoneBook& book, const std::filesystem::path& dir, FileSink* sink)
{
    namespace fs = std::filesystem;
    const fs::path file = dir / kPhoneBookFileName;
    std::error_code error;
    // Without a previous file there is nothing to keep as a backup: the save
    // refuses and writes nothing.
    const fs::file_status previous = fs::symlink_status(file, error);
    if (!fs::exists(previous))
        return 0;

    // The new content goes to disk first, so that whatever fails later,
    // rubrica.csv is either the old file or the new one, always whole.
    const fs::path temp = dir / kTempFileName;
    PosixFileSink fileSink;
    FileSink& out = sink != nullptr ? *sink : fileSink;
    try {
        out.write(temp, PhoneBookFileText(book));
    } catch (...) {
        fs::remove(temp, error);
        throw;
    }
    const fs::file_status current = fs::status(file, error);
    if (fs::exists(current))
        fs::permissions(temp, current.permissions(), error);

    const fs::path backup = firstFreeBackup(dir);
    if (renameNoReplace(file, backup) != 0) {
        fs::remove(temp, error);
        return 0;
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int renameError = errno;
        renameNoReplace(backup, file); // the previous file back in its place
        fs::remove(temp, error);
        throw ioError(renameError, file);
    }
    syncDirectory(dir);
    return 2;
}

} // namespace telvox
