// SPDX-License-Identifier: MIT
#include "phonebook/file/phonebook_file.h"

#include "phonebook/file/durable_file.h"
#include "phonebook/file/file_problem_text.h"
#include "phonebook/text/contact_line.h"
#include "phonebook/text/text.h"
#include "phonebook/tree/node.h"
#include "phonebook/tree/phonebook.h"

#include <algorithm>
#include <cerrno>
#include <optional>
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

// A save writes the new book under the first name; only once it is wholly
// on disk is it renamed to the second, so a file of that name is complete.
constexpr const char* kTempFileName = ".rubrica.csv.tmp";
constexpr const char* kCompleteFileName = ".rubrica.csv.new";
constexpr const char* kBackupCopyName = ".rubrica.csv.bak";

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
        int error = WriteAll(fd, content);
        if (error == 0 && ::fsync(fd) != 0)
            error = errno;
        if (::close(fd) != 0 && error == 0)
            error = errno;
        if (error != 0)
            throw ioError(error, file);
    }
};

std::filesystem::path firstFreeBackup(const std::filesystem::path& dir)
{
    std::error_code error;
    for (unsigned long n = 0;; ++n) {
        std::filesystem::path candidate = dir / ("rubrica." + std::to_string(n));
        if (!std::filesystem::is_regular_file(candidate, error))
            return candidate;
    }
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
    return CopyNoReplace(file, backup, copyTemp);
}

// "rubrica." followed by a number in decimal without leading zeros.
bool isBackupName(const std::string& name, unsigned long& number)
{
    const std::string_view prefix = "rubrica.";
    if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 18)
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
    const int error = source.filename() == kCompleteFileName ? RenameNoReplace(source, file)
                                                             : CopyNoReplace(source, file, dir / kTempFileName);
    if (error != 0)
        return false;
    SyncDirectory(dir);
    return true;
}

// Reads file into book in one batch; an error while adding a line stops it
// without a message, keeping what was added.
// `source` is the file's path or an open descriptor of it.
template <typename Source>
ReadResult fileLines(PhoneBook& book, const Source& source, bool& merged, size_t maxLine = kMaxLineBytes)
{
    PhoneBookBatch batch(book);
    LineFiler filer(book);
    ReadResult result;
    try {
        result = ReadContactLines(
            source, [&filer](std::string_view line) { filer(line); }, maxLine);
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

bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Appends the text of the phone book file for book to out, lines ending in
// CR LF. After each contact's lines, flush(out) may take the text so far
// away (and clear out).
template <typename Flush> void appendFileText(const PhoneBook& book, std::string& out, Flush flush)
{
    std::string marked;
    std::vector<std::string_view> infos;
    const Node* root = book.root();
    for (int position = 0; position < root->childCount(); ++position) {
        for (const auto& surname : root->child(position)->children()) {
            // "?" marks the "?" group. A surname that begins with anything
            // but a letter gets it too (the reader takes such a first
            // character off), so the reader keeps its own first character.
            const std::string_view text = surname->text();
            std::string_view written = text;
            if (position == 0 || text.empty() || !isAsciiLetter(text.front())) {
                marked.assign(1, '?');
                marked += text;
                written = marked;
            }
            for (const auto& firstName : surname->children()) {
                infos.clear();
                for (const auto& info : firstName->children())
                    infos.push_back(info->text());
                AppendContactLines(out, written, firstName->text(), infos, NameFields::Exact, "\r\n");
                flush(out);
            }
        }
    }
}

// Writes the file text of book to the new file `file`, with mode when
// given, and flushes it to disk. The text goes out in pieces of
// about kPieceBytes: each piece is on its way to the disk while the next is
// built, so the final flush has little left to wait for, and the text is
// never held whole. Throws std::system_error on failure.
void writeFileText(const PhoneBook& book, const std::filesystem::path& file, std::optional<mode_t> mode)
{
    constexpr size_t kPieceBytes = size_t{1} << 19;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw ioError(errno, file);
    FdCloser closer(fd);
    off_t written = 0;
    const auto writePiece = [fd, &written, &file](std::string& text) {
        if (const int error = WriteAll(fd, text); error != 0)
            throw ioError(error, file);
        // Only a start: the flush below waits for it.
        ::sync_file_range(fd, written, static_cast<off_t>(text.size()), SYNC_FILE_RANGE_WRITE);
        written += static_cast<off_t>(text.size());
        text.clear();
    };
    std::string piece;
    piece.reserve(kPieceBytes + (size_t{1} << 16));
    appendFileText(book, piece, [&writePiece](std::string& text) {
        if (text.size() >= kPieceBytes)
            writePiece(text);
    });
    writePiece(piece);
    if (mode)
        ::fchmod(fd, *mode);
    if (::fsync(fd) != 0)
        throw ioError(errno, file);
}

} // namespace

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
            PhoneBookBatch batch(book);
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

namespace {

// Lines are cut where a save can still write each of them whole: room for
// its line end, a "?" group marker and a pair of quotes a field.
constexpr size_t kMaxImportedLine = kMaxLineBytes - 2 - 2 * static_cast<size_t>(kContactFields);

template <typename Source> bool importLines(PhoneBook& book, const Source& source, int* linesCut)
{
    bool merged = false;
    const ReadResult read = fileLines(book, source, merged, kMaxImportedLine);
    if (linesCut)
        *linesCut = read.linesCut;
    return merged;
}

} // namespace

bool ImportContactLines(PhoneBook& book, const std::filesystem::path& file, int* linesCut)
{
    return importLines(book, file, linesCut);
}

bool ImportContactLines(PhoneBook& book, int fd, int* linesCut)
{
    return importLines(book, fd, linesCut);
}

std::string PhoneBookFileText(const PhoneBook& book, size_t sizeHint)
{
    std::string out;
    out.reserve(sizeHint + sizeHint / 16); // room for some growth; more takes one reallocation
    appendFileText(book, out, [](std::string&) {});
    return out;
}

void WriteFileReplacing(const std::filesystem::path& file, std::string_view content)
{
    namespace fs = std::filesystem;
    std::string tempName(1, '.'); // built by appending: "." + name trips a false -Wrestrict of g++ 12
    tempName += file.filename().string();
    tempName += ".telvox-new";
    const fs::path temp = file.parent_path() / tempName;
    std::error_code error;
    try {
        PosixFileSink().write(temp, content);
    } catch (const std::system_error& e) {
        // The user chose the file, not the temporary name: report that one.
        fs::remove(temp, error);
        throw ioError(e.code().value(), file);
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int renameError = errno;
        fs::remove(temp, error);
        throw ioError(renameError, file);
    }
    SyncDirectory(file.parent_path().empty() ? fs::path(".") : file.parent_path());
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
    // The new file keeps the mode of the one it replaces, but never shuts
    // the owner out.
    const std::optional<mode_t> mode =
        target ? std::optional<mode_t>((info.st_mode & 07777) | S_IRUSR | S_IWUSR) : std::nullopt;
    try {
        if (sink != nullptr)
            sink->write(temp, PhoneBookFileText(book, target ? static_cast<size_t>(info.st_size) : 0));
        else
            writeFileText(book, temp, mode);
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    done(SaveStep::TempWritten);
    if (sink != nullptr && mode)
        ::chmod(temp.c_str(), *mode);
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
    SyncDirectory(dir);
    done(SaveStep::FolderSynced);
    return 2;
}

} // namespace telvox
