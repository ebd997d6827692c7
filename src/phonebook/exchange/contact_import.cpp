// SPDX-License-Identifier: MIT
#include "phonebook/exchange/contact_import.h"

#include "phonebook/exchange/contact_card.h"
#include "phonebook/exchange/csv_contacts.h"
#include "phonebook/exchange/vcard_reader.h"
#include "phonebook/file/durable_file.h"
#include "phonebook/file/phonebook_file.h"
#include "phonebook/text/line_source.h"
#include "phonebook/tree/phonebook.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvox {

namespace {

// Files the cards or records of an export; false when the file is neither
// a vCard file nor a CSV file with a known header row.
bool readExport(PhoneBook& book, LineSource& lines, bool& shortened)
{
    PhoneBookBatch batch(book);
    const auto add = [&book](std::string_view line) { book.addContactLine(line); };
    try {
        if (LooksLikeVCard(lines)) {
            shortened = ReadVCardContacts(lines, add).shortened;
            return true;
        }
        // A header row of a known contacts export is looked for in the
        // first record only.
        if (const std::optional<ExchangeCounts> counts = ReadHeaderCsvContacts(lines, add)) {
            shortened = counts->shortened;
            return true;
        }
    } catch (...) {
        shortened = shortened || lines.linesCut();
        return true; // as with any import: what was added stays
    }
    return false;
}

} // namespace

ImportResult ImportContacts(PhoneBook& book, const std::filesystem::path& file)
{
    ImportResult result;
    // Only a regular file is read: a FIFO would block, a device never end.
    struct stat info
    {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return result;
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxImportFileBytes) {
        result.message = "Il file \xC3\xA8 troppo grande per essere importato (pi\xC3\xB9 di 1 GiB):\n" + file.string();
        return result;
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return result;
    bool shortened = false;
    {
        FdCloser closer(fd);
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
            return result;
        FileLineSource lines(fd, kMaxImportTextBytes);
        if (!readExport(book, lines, shortened)) {
            // Anything else is a list of contact lines, read from the start
            // of the file already open.
            int linesCut = 0;
            if (::lseek(fd, 0, SEEK_SET) == 0)
                ImportContactLines(book, fd, &linesCut);
            shortened = linesCut > 0;
        }
    }
    if (shortened) {
        result.message = "Alcuni testi superavano la lunghezza di una riga della rubrica (1 MiB) "
                         "e sono stati accorciati:\n" +
                         file.string();
    }
    return result;
}

} // namespace telvox
