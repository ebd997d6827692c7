// SPDX-License-Identifier: MIT
#include "phonebook_file.h"

#include "contact_line.h"
#include "file_problem_text.h"
#include "node.h"
#include "phonebook.h"
#include "text.h"
#include "text_encoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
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
// A save writes the new book under the first name; only once it is wholly
// on disk is it renamed to the second, so a file of that name is complete.
constexpr const char* kTempFileName = ".rubrica.csv.tmp";
constexpr const char* kCompleteFileName = ".rubrica.csv.new";
constexpr const char* kBackupCopyName = ".rubrica.csv.bak";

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

    // Feeds one line, cut at kMaxLineBytes (on a UTF-8 character boundary
    // where the cut falls inside one).
    bool feedLine(std::string_view raw)
    {
        if (raw.size() > kMaxLineBytes) {
            ++m_linesCut;
            size_t length = kMaxLineBytes;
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
};

class FdCloser
{
public:
    explicit FdCloser(int fd) : m_fd(fd) {}
    ~FdCloser()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

private:
    int m_fd;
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

std::system_error ioError(int error, const std::filesystem::path& file)
{
    return std::system_error(error, ItalianErrnoCategory(), "Errore di scrittura su " + file.string());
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

// Writes all of content to fd; 0 or an errno value.
int writeAll(int fd, std::string_view content)
{
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t written = ::write(fd, content.data() + done, content.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<size_t>(written);
    }
    return 0;
}

// Copies the regular file `from` to the new name `to`, never over an
// existing name: the copy is written and synced under `temp` first, so a
// file named `to` is always complete. Returns 0 or an errno value.
int copyNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, const std::filesystem::path& temp)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0)
        return errno;
    FdCloser closeIn(in);
    struct stat info
    {};
    if (::fstat(in, &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return EINVAL;
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 07777);
    if (out < 0)
        return errno;
    int error = 0;
    std::string chunk(kReadChunk, '\0');
    for (;;) {
        const ssize_t got = ::read(in, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = errno;
            break;
        }
        if (got == 0)
            break;
        error = writeAll(out, std::string_view(chunk).substr(0, static_cast<size_t>(got)));
        if (error != 0)
            break;
    }
    if (error == 0 && ::fsync(out) != 0)
        error = errno;
    if (::close(out) != 0 && error == 0)
        error = errno;
    if (error == 0)
        error = renameNoReplace(temp, to);
    if (error != 0)
        ::unlink(temp.c_str());
    return error;
}

// Makes `backup` a second name of file: a hard link, or a copy where the
// file system has no links. Never over an existing name. 0 or an errno.
int makeBackup(const std::filesystem::path& file, const std::filesystem::path& backup,
               const std::filesystem::path& copyTemp)
{
    if (::link(file.c_str(), backup.c_str()) == 0)
        return 0;
    const int error = errno;
    if (error == EEXIST || error == ENOENT || error == EACCES || error == EROFS)
        return error;
    return copyNoReplace(file, backup, copyTemp);
}

// "rubrica." followed by a number in decimal without leading zeros.
bool isBackupName(const std::string& name, unsigned long& number)
{
    const std::string_view prefix = "rubrica.";
    if (!startsWith(name, prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 18)
        return false;
    const std::string_view digits = std::string_view(name).substr(prefix.size());
    if (digits.size() > 1 && digits.front() == '0')
        return false;
    number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    return true;
}

// The newest complete copy of the phone book in dir: the finished new file
// of a save that stopped before its last step, or a numbered backup (always
// whole: a hard link, or a copy renamed into place once written). Newest by
// modification time; empty when there is none.
std::filesystem::path newestCompleteCopy(const std::filesystem::path& dir)
{
    std::filesystem::path best;
    std::pair<std::pair<long long, long>, unsigned long> bestKey{};
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        unsigned long number = 0;
        if (name == kCompleteFileName)
            number = ~0ul; // of the same age, the new file is the newer content
        else if (!isBackupName(name, number))
            continue;
        struct stat info
        {};
        if (::stat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        const auto key =
            std::make_pair(std::make_pair(static_cast<long long>(info.st_mtim.tv_sec), info.st_mtim.tv_nsec), number);
        if (best.empty() || key > bestKey) {
            best = entry.path();
            bestKey = key;
        }
    }
    return best;
}

// Puts the copy `source` back as `file` (which does not exist): the new
// file of an unfinished save is renamed, a backup is copied and kept.
bool restore(const std::filesystem::path& source, const std::filesystem::path& file, const std::filesystem::path& dir)
{
    const int error = source.filename() == kCompleteFileName ? renameNoReplace(source, file)
                                                             : copyNoReplace(source, file, dir / kTempFileName);
    if (error != 0)
        return false;
    syncDirectory(dir);
    return true;
}

// Reads file into book in one batch; an error while adding a line stops it
// without a message, keeping what was added.
ReadResult fileLines(PhoneBook& book, const std::filesystem::path& file, bool& merged)
{
    BatchScope batch(book);
    LineFiler filer(book);
    ReadResult result;
    try {
        result = ReadContactLines(file, [&filer](std::string_view line) { filer(line); });
    } catch (...) {
        result.read = true; // a line that cannot be added ends the load as the file's end would
    }
    merged = filer.merged();
    return result;
}

void addParagraph(std::string& message, const std::string& text)
{
    if (!message.empty())
        message += "\n\n";
    message += text;
}

// How many fields of a line the reader makes of text: one, and one more
// for every ";" in it.
int fieldCount(std::string_view text)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), ';'));
}

// Appends text as one or more fields (a ";" in it divides it, as the reader
// will). A line feed inside it (pasted into a label) would end the line
// there: it is written as a blank. Each field is protected so that the
// reader gives back exactly its text.
void appendFields(std::string& out, std::string_view text)
{
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(';', start);
        std::string piece(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        std::replace(piece.begin(), piece.end(), '\n', ' ');
        out += ProtectField(piece);
        if (end == std::string_view::npos)
            return;
        out += ';';
        start = end + 1;
    }
}

// The information lines of a contact as the fields the reader will make of
// them: a ";" divides a text, blank pieces would make no line and are left
// out, each is protected like appendFields does.
void infoFields(const Node* contact, std::vector<std::string>& fields)
{
    fields.clear();
    for (const auto& info : contact->children()) {
        const std::string_view text = info->text();
        size_t start = 0;
        for (;;) {
            const size_t end = text.find(';', start);
            std::string piece(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
            std::replace(piece.begin(), piece.end(), '\n', ' ');
            if (!IsBlank(piece))
                fields.push_back(ProtectField(piece));
            if (end == std::string_view::npos)
                break;
            start = end + 1;
        }
    }
}

bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

ReadResult ReadContactLines(const std::filesystem::path& file, const std::function<void(std::string_view)>& onLine)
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

    LineDecoder decoder(onLine);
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

    const bool utf16le = startsWith(buffer, "\xFF\xFE");
    const bool utf16be = startsWith(buffer, "\xFE\xFF");
    if (utf16le || utf16be) {
        while (!atEnd) {
            if (const int error = readChunk(fd, buffer, atEnd); error != 0)
                return finish(error);
        }
        decoder.feedText(Utf16ToUtf8(std::string_view(buffer).substr(2), utf16be));
        return finish(0);
    }

    size_t start = startsWith(buffer, "\xEF\xBB\xBF") ? 3 : 0;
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
        if (!skipping && text.size() - start > kMaxLineBytes) {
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

LoadResult LoadPhoneBook(PhoneBook& book, const std::filesystem::path& dir)
{
    const std::filesystem::path file = dir / kPhoneBookFileName;
    LoadResult result;
    std::filesystem::path readFrom = file;
    struct stat info
    {};
    if (::lstat(file.c_str(), &info) != 0 && errno == ENOENT) {
        // A missing book whose content is still here, in the new file of a
        // save that stopped half way or in a backup, is put back, not
        // started anew.
        const std::filesystem::path source = newestCompleteCopy(dir);
        if (!source.empty()) {
            if (restore(source, file, dir)) {
                addParagraph(result.message, "Il file della rubrica mancava:\n" + file.string() +
                                                 "\n\xC3\x88 stato ripristinato dal salvataggio pi\xC3\xB9 recente:\n" +
                                                 source.string());
            } else {
                readFrom = source;
                addParagraph(result.message, "Il file della rubrica manca:\n" + file.string() +
                                                 "\nLa rubrica \xC3\xA8 stata letta dal salvataggio pi\xC3\xB9 "
                                                 "recente, che non \xC3\xA8 stato possibile rimettere al suo posto:\n" +
                                                 source.string());
            }
        } else {
            // A new phone book: an empty file for the first save to keep as
            // its backup, and the sample contact in the tree.
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0)
                return result;
            ::close(fd);
            BatchScope batch(book);
            try {
                book.addContactLine(kSampleContactLine);
            } catch (...) {
                // As with any line that fails to load: nothing is reported.
            }
            result.modified = true;
            return result;
        }
    }

    bool merged = false;
    const ReadResult read = fileLines(book, readFrom, merged);
    result.modified = merged;
    if (read.notRegular) {
        result.notRegular = true;
        struct stat target
        {};
        const std::string kind =
            ::stat(readFrom.c_str(), &target) == 0 ? FileKindText(target.st_mode) : "non \xC3\xA8 un file normale";
        addParagraph(result.message, "La rubrica non \xC3\xA8 un file normale:\n" + readFrom.string() + "\n(" + kind +
                                         ")\nNon viene letta n\xC3\xA9 sostituita: la rubrica si apre vuota.");
    } else if (!read.read) {
        result.unreadable = true;
        addParagraph(result.message, "Impossibile leggere la rubrica:\n" + readFrom.string() + "\n(" +
                                         ErrorReasonText(read.error) +
                                         ")\nPrima di sostituire il file all'uscita verr\xC3\xA0 chiesta conferma.");
    }
    if (read.linesCut > 0) {
        addParagraph(result.message,
                     "Alcune righe della rubrica superavano 1 MiB e sono state troncate:\n" + readFrom.string());
    }
    return result;
}

bool ImportContactLines(PhoneBook& book, const std::filesystem::path& file)
{
    bool merged = false;
    fileLines(book, file, merged);
    return merged;
}

std::string PhoneBookFileText(const PhoneBook& book)
{
    std::string out;
    std::string names;
    std::vector<std::string> infos;
    const Node* root = book.root();
    for (int position = 0; position < root->childCount(); ++position) {
        for (const auto& surname : root->child(position)->children()) {
            // "?" marks the "?" group. A surname that begins with anything
            // but a letter gets it too (the reader takes such a first
            // character off), so the reader keeps its own first character.
            const std::string& text = surname->text();
            const bool marker = position == 0 || text.empty() || !isAsciiLetter(text.front());
            for (const auto& firstName : surname->children()) {
                names.clear();
                appendFields(names, marker ? "?" + text : text);
                names += ';';
                appendFields(names, firstName->text());
                // More than 19 information lines, or texts that hold many
                // ";", go on further lines of the same names, so the reader
                // gets them all back.
                infoFields(firstName.get(), infos);
                const size_t perLine = static_cast<size_t>(std::max(1, kContactFields - fieldCount(names)));
                size_t next = 0;
                do {
                    out += names;
                    for (size_t onLine = 0; onLine < perLine && next < infos.size(); ++onLine, ++next) {
                        out += ';';
                        out += infos[next];
                    }
                    out += "\r\n";
                } while (next < infos.size());
            }
        }
    }
    return out;
}

int SavePhoneBook(const PhoneBook& book, const std::filesystem::path& dir, FileSink* sink,
                  const std::function<void(SaveStep)>& stepDone)
{
    namespace fs = std::filesystem;
    const auto done = [&stepDone](SaveStep step) {
        if (stepDone)
            stepDone(step);
    };
    const fs::path file = dir / kPhoneBookFileName;
    // Without a previous file there is nothing to keep as a backup; a
    // folder, FIFO or device of that name is no phone book to replace. The
    // save refuses and writes nothing. (A link that leads nowhere may be
    // replaced: it is kept as the backup.)
    struct stat info
    {};
    if (::lstat(file.c_str(), &info) != 0)
        return 0;
    const bool target = ::stat(file.c_str(), &info) == 0;
    if (target && !S_ISREG(info.st_mode))
        return 0;

    // The new content goes to disk first, under a name that says it is not
    // finished, then takes the name that says it is.
    const fs::path temp = dir / kTempFileName;
    const fs::path complete = dir / kCompleteFileName;
    PosixFileSink fileSink;
    FileSink& out = sink != nullptr ? *sink : fileSink;
    try {
        out.write(temp, PhoneBookFileText(book));
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    done(SaveStep::TempWritten);
    if (target)
        ::chmod(temp.c_str(), info.st_mode & 07777);
    if (::rename(temp.c_str(), complete.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temp.c_str());
        throw ioError(renameError, complete);
    }
    done(SaveStep::TempComplete);

    // rubrica.csv stays in place while its backup is made, and is then
    // replaced in one step: there is no moment without it.
    const fs::path backup = firstFreeBackup(dir);
    if (makeBackup(file, backup, dir / kBackupCopyName) != 0) {
        ::unlink(complete.c_str());
        return 0;
    }
    done(SaveStep::BackupMade);
    if (::rename(complete.c_str(), file.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(backup.c_str()); // rubrica.csv is still the previous file
        ::unlink(complete.c_str());
        throw ioError(renameError, file);
    }
    done(SaveStep::Replaced);
    syncDirectory(dir);
    done(SaveStep::FolderSynced);
    return 2;
}

} // namespace telvox
