// SPDX-License-Identifier: MIT
// The phone book file against crashes and hostile files: a saving process
// killed at every step, a missing book put back from its newest complete
// copy, and books that cannot or must not be read.
#include "phonebook/file/phonebook_file.h"

#include "phonebook/tree/phonebook.h"
#include "tree_dump.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace telvox {
namespace {

namespace fs = std::filesystem;
using test::DumpContacts;
using Rows = std::vector<std::string>;

// Binary mode keeps each "\r\n" exactly as given, so the tests can compare bytes. An existing file
// is truncated first.
void writeFile(const fs::path& file, const std::string& content)
{
    std::ofstream out(file, std::ios::binary);
    out << content;
}

// Reads the whole file as raw bytes. A missing file gives an empty string, because the failed
// stream yields an empty iterator range.
std::string readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lists every entry's name, including dot-prefixed ones, as a sorted set. This lets a test compare
// the whole folder, leftovers included, against an exact expectation.
std::set<std::string> names(const fs::path& dir)
{
    std::set<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir))
        out.insert(entry.path().filename().string());
    return out;
}

// Runs body in a child process and returns its wait status. A watchdog
// ends a child that hangs, so a test fails instead of hanging.
int runInChild(const std::function<void()>& body)
{
    // Only the child sees pid 0. It ends through _exit, so it never returns into the test
    // framework and never runs the rest of the test a second time.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(30);
        body();
        ::_exit(0);
    }
    // Blocks until the child is gone. If waitpid fails, the status stays 0, which reads as a
    // normal exit.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

class PhoneBookFileSafetyTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_temp.isValid()); }

    // A fresh folder inside the temporary one.
    fs::path folder(const std::string& name) const
    {
        // Each case passes its own name, so no two cases share a folder or its files.
        // create_directory does not fail if the folder already exists.
        const fs::path path = fs::path(m_temp.path().toStdString()) / name;
        fs::create_directory(path);
        return path;
    }
    fs::path root() const { return fs::path(m_temp.path().toStdString()); }

private:
    // QTemporaryDir removes the folder and everything in it when the fixture is destroyed.
    QTemporaryDir m_temp;
};

// Writes half of the new book, then the process dies, as in a crash while
// writing.
class DyingSink : public FileSink
{
public:
    // writeFile closes its stream before returning, so the half-written text is on disk before
    // SIGKILL ends the process. SIGKILL also skips every destructor and flush that would otherwise
    // run.
    void write(const fs::path& file, std::string_view content) override
    {
        writeFile(file, std::string(content.substr(0, content.size() / 2)));
        ::raise(SIGKILL);
    }
};

TEST_F(PhoneBookFileSafetyTest, ASaveKilledAtAnyStepLeavesTheOldOrTheNewBook)
{
    // oldText is the file form of oldBook, so either outcome can be checked both as bytes and as a
    // loaded tree.
    const std::string oldText = "Rossi;Mario;06 1\r\nVerdi;Anna\r\n";
    PhoneBook oldBook;
    oldBook.addContactLine("Rossi;Mario;06 1");
    oldBook.addContactLine("Verdi;Anna");
    PhoneBook book;
    book.addContactLine("Rossi;Mario;06 1");
    book.addContactLine("Verdi;Anna");
    book.addContactLine("Bianchi;Luca;2");
    // The expected bytes come from the same formatter the save uses, so the order of the three
    // contacts is not spelled out by hand.
    const std::string newText = PhoneBookFileText(book);

    struct Case
    {
        const char* name;
        std::optional<SaveStep> killedAfter; // none: killed while writing
        // True for the steps at which rubrica.csv already holds the new text.
        bool newInPlace;
    };
    const std::vector<Case> cases = {
        {"while-writing", std::nullopt, false},
        {"after-writing", SaveStep::TempWritten, false},
        {"after-marking-complete", SaveStep::TempComplete, false},
        {"between-backup-and-replace", SaveStep::BackupMade, false},
        {"after-replace", SaveStep::Replaced, true},
        {"after-sync", SaveStep::FolderSynced, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = folder(c.name);
        writeFile(dir / "rubrica.csv", oldText);
        // A backup 0 already exists, so the save must pick another backup number and leave this
        // file untouched.
        writeFile(dir / "rubrica.0", "zero");

        const int status = runInChild([&] {
            DyingSink dying;
            // With killedAfter set, no sink is passed, so the save uses its own writer and the
            // step callback does the killing. With nullopt, DyingSink kills during the write, and
            // `step == c.killedAfter` is never true for an empty optional.
            SavePhoneBook(book, dir, c.killedAfter ? nullptr : &dying, [&c](SaveStep step) {
                if (step == c.killedAfter)
                    ::raise(SIGKILL);
            });
        });
        // Anything but death by SIGKILL means the save ran past the intended point: a normal exit,
        // the watchdog's SIGALRM, or another crash.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        const std::string held = readFile(dir / "rubrica.csv");
        EXPECT_EQ(held, c.newInPlace ? newText : oldText);
        EXPECT_EQ(readFile(dir / "rubrica.0"), "zero");
        PhoneBook loaded;
        const LoadResult load = LoadPhoneBook(loaded, dir);
        // A load after the crash must report nothing, whether it finds the old book or the new
        // one.
        EXPECT_EQ(load.message, "");
        EXPECT_EQ(DumpContacts(loaded), DumpContacts(c.newInPlace ? book : oldBook));

        // The next save goes through and leaves no temporary file behind.
        ASSERT_EQ(SavePhoneBook(book, dir), 2);
        EXPECT_EQ(readFile(dir / "rubrica.csv"), newText);
        // The save's temporary files have dot-prefixed names, for example ".rubrica.csv.tmp" and
        // ".rubrica.csv.new".
        for (const std::string& name : names(dir))
            EXPECT_FALSE(name.starts_with(".")) << name;
    }
}

TEST_F(PhoneBookFileSafetyTest, AMissingBookIsPutBackFromItsNewestCompleteCopy)
{
    struct File
    {
        std::string name;
        std::string content;
        // Turned into a modification time of now minus this many seconds, so cases can state which
        // copy is newest.
        int age; // seconds since it was written
    };
    struct Case
    {
        const char* name;
        std::vector<File> files;
        std::string from; // empty: nothing to put back, a new book
        Rows want;
    };
    // Only complete copies count: the ".new" file and backups named "rubrica." plus a number.
    // "rubrica.01" and "rubrica.x" are newer than "rubrica.0" but are passed over, and rubrica.0
    // (10 s old) beats rubrica.1 (100 s old). An unfinished ".tmp" is never a source, so a folder
    // holding only one counts as a new book.
    const std::vector<Case> cases = {
        {"save-stopped-before-its-last-rename",
         {{"rubrica.0", "Rossi;Mario\r\n", 100}, {".rubrica.csv.new", "Rossi;Mario\r\nVerdi;Anna\r\n", 10}},
         ".rubrica.csv.new",
         {"R|Rossi|Mario", "V|Verdi|Anna"}},
        {"newest-backup-whatever-its-number",
         {{"rubrica.0", "Verdi;Anna\r\n", 10},
          {"rubrica.1", "Rossi;Mario\r\n", 100},
          {"rubrica.01", "Bianchi;Luca\r\n", 1},
          {"rubrica.x", "Neri;Ugo\r\n", 1}},
         "rubrica.0",
         {"V|Verdi|Anna"}},
        {"unfinished-new-file-is-no-copy",
         {{"rubrica.0", "Rossi;Mario\r\n", 100}, {".rubrica.csv.tmp", "Verdi;An", 1}},
         "rubrica.0",
         {"R|Rossi|Mario"}},
        {"nothing-to-put-back", {{".rubrica.csv.tmp", "Verdi;An", 1}}, "", {}},
    };
    // Taken once, so every age in a case is measured from the same instant.
    const auto now = fs::file_time_type::clock::now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = folder(c.name);
        for (const File& f : c.files) {
            writeFile(dir / f.name, f.content);
            // Must follow the write, which sets the time to the current moment.
            fs::last_write_time(dir / f.name, now - std::chrono::seconds(f.age));
        }
        PhoneBook book;
        const LoadResult load = LoadPhoneBook(book, dir);
        // Without a copy to put back, the load behaves like a first load: a sample contact and
        // modified set.
        if (c.from.empty()) {
            EXPECT_EQ(load.message, "");
            EXPECT_TRUE(load.modified);
            EXPECT_EQ(book.contactCount(), 1u); // the sample contact
            continue;
        }
        EXPECT_EQ(load.message, "Il file della rubrica mancava:\n" + (dir / "rubrica.csv").string() +
                                    "\n\xC3\x88 stato ripristinato dal salvataggio pi\xC3\xB9 recente:\n" +
                                    (dir / c.from).string());
        // The restored file already matches the tree, so nothing asks to be saved.
        EXPECT_FALSE(load.modified);
        EXPECT_EQ(DumpContacts(book), c.want);
        std::string content;
        for (const File& f : c.files) {
            if (f.name == c.from)
                content = f.content;
        }
        EXPECT_EQ(readFile(dir / "rubrica.csv"), content);
        // The ".new" file is moved into place rather than copied, so only a numbered backup is
        // still there to compare.
        if (c.from != ".rubrica.csv.new") {
            EXPECT_EQ(readFile(dir / c.from), content); // a backup stays
        }
        EXPECT_EQ(SavePhoneBook(book, dir), 2);
    }
}

// What a load in a child process came to; `finished` is false when the
// child hung or died.
struct ChildLoad
{
    // A pipe failure returns a default ChildLoad, so it also reads as not finished.
    bool finished = false;
    bool unreadable = false;
    bool notRegular = false;
    size_t contacts = 0;
    std::string message;
};

// The load runs in a child, so a read that blocks on a FIFO or never ends on a device is stopped
// by the watchdog rather than hanging the test. The child sends back one line with two flag digits
// and the contact count, then the message. Unreadable, regular, 0 contacts and message "m" arrive
// as "100\nm".
ChildLoad loadInChild(const fs::path& dir, bool asNobody)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const int status = runInChild([&] {
        ::close(fds[0]);
        // Root reads any file: a user without rights is needed to meet a
        // refused read.
        if (asNobody && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        PhoneBook book;
        const LoadResult load = LoadPhoneBook(book, dir);
        const std::string out = std::string(load.unreadable ? "1" : "0") + (load.notRegular ? "1" : "0") +
                                std::to_string(book.contactCount()) + "\n" + load.message;
        // A short write exits with 4, which the parent also sees as unfinished.
        if (::write(fds[1], out.data(), out.size()) != static_cast<ssize_t>(out.size()))
            ::_exit(4);
    });
    ::close(fds[1]);
    std::string got;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) > 0;)
        got.append(chunk, static_cast<size_t>(n));
    ::close(fds[0]);
    ChildLoad result;
    // Only a child that ran its whole body exits with 0.
    result.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const size_t lineEnd = got.find('\n');
    // At least two flag digits and one count digit must come before the newline: "000\n" has
    // lineEnd == 3.
    if (!result.finished || lineEnd == std::string::npos || lineEnd < 3)
        return result;
    result.unreadable = got[0] == '1';
    result.notRegular = got[1] == '1';
    // The digits between the flags and the newline: "1012\n" gives 12 contacts.
    result.contacts = std::stoul(got.substr(2, lineEnd - 2));
    result.message = got.substr(lineEnd + 1);
    return result;
}

// A book that is not a regular file is reported, never read (a FIFO would
// block, /dev/zero never end) and never replaced; one that cannot be read is
// reported with the reason, and may be replaced (the window asks first).
TEST_F(PhoneBookFileSafetyTest, BooksThatCannotOrMustNotBeReadAreReported)
{
    struct Case
    {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool notRegular;
        std::string reason;
        bool asNobody = false;
    };
    // Root reads despite permission bits, so the no-permission case runs as another user only when
    // the tests run as root.
    const bool isRoot = ::geteuid() == 0;
    // A symbolic link pointing to itself is not classified as a special file. Opening it fails, so
    // it is reported as unreadable, with notRegular false.
    const std::vector<Case> cases = {
        {"folder", [](const fs::path& f) { fs::create_directory(f); }, true, "\xC3\xA8 una cartella"},
        {"fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, true,
         "\xC3\xA8 una pipe con nome (FIFO)"},
        {"link-to-dev-zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, true,
         "\xC3\xA8 un dispositivo"},
        {"link-to-itself", [](const fs::path& f) { fs::create_symlink(f.filename(), f); }, false,
         "troppi collegamenti simbolici, forse un collegamento a se stesso"},
        {"no-read-permission",
         [](const fs::path& f) {
             writeFile(f, "Rossi;Mario\r\n");
             fs::permissions(f, fs::perms::none);
         },
         false, "permesso negato", isRoot},
    };
    // The other user needs to pass through the temporary folder and the case folder, so group and
    // others get execute permission only.
    if (isRoot)
        fs::permissions(root(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = folder(c.name);
        if (c.asNobody)
            fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        const fs::path file = dir / "rubrica.csv";
        c.make(file);

        const ChildLoad load = loadInChild(dir, c.asNobody);
        // A FIFO that was opened for reading would block here until the watchdog ended the child.
        ASSERT_TRUE(load.finished);
        EXPECT_EQ(load.contacts, 0u);
        EXPECT_EQ(load.notRegular, c.notRegular);
        // Each case is exactly one of the two kinds: refused as not regular, or reported as
        // unreadable.
        EXPECT_EQ(load.unreadable, !c.notRegular);
        if (c.notRegular) {
            EXPECT_EQ(load.message, "La rubrica non \xC3\xA8 un file normale:\n" + file.string() + "\n(" + c.reason +
                                        ")\nNon viene letta n\xC3\xA9 sostituita: la rubrica si apre vuota.");
        } else {
            EXPECT_EQ(load.message, "Impossibile leggere la rubrica:\n" + file.string() + "\n(" + c.reason +
                                        ")\nPrima di sostituire il file all'uscita verr\xC3\xA0 chiesta conferma.");
        }

        // symlink_status looks at the link itself, so a link that is moved or replaced shows up as
        // a change of type.
        const fs::file_status before = fs::symlink_status(file);
        PhoneBook book;
        book.addContactLine("Verdi;Anna");
        if (c.notRegular) {
            EXPECT_EQ(SavePhoneBook(book, dir), 0);
            EXPECT_EQ(fs::symlink_status(file).type(), before.type());
            // The refused save leaves neither a backup nor a temporary file.
            EXPECT_EQ(names(dir), std::set<std::string>{"rubrica.csv"});
        } else {
            // Replaced only once the user agreed; the old one is kept.
            EXPECT_EQ(SavePhoneBook(book, dir), 2);
            EXPECT_EQ(readFile(file), "Verdi;Anna\r\n");
            // The new book does not take over a mode that kept its owner out.
            const fs::perms mode = fs::status(file).permissions();
            EXPECT_NE(mode & fs::perms::owner_read, fs::perms::none);
            EXPECT_NE(mode & fs::perms::owner_write, fs::perms::none);
            // The old entry is moved unchanged into backup 0: a regular file stays regular, and a
            // link stays a link.
            EXPECT_EQ(fs::symlink_status(dir / "rubrica.0").type(), before.type());
        }
    }
}

} // namespace
} // namespace telvox
