// SPDX-License-Identifier: MIT
#include "phonebook/file/file_problem_text.h"

#include <cerrno>

#include <sys/stat.h>

namespace telvox {

// Maps each errno value the phone book can meet to a fixed Italian text, with related codes such
// as EACCES and EPERM sharing one; any other value gets its number, so 71 gives "errore di sistema
// 71".
std::string ErrorReasonText(int error)
{
    // The C library's own texts follow the process locale, which is not
    // always Italian: the reasons a phone book can meet are named here.
    switch (error) {
    case EACCES:
    case EPERM:
        return "permesso negato";
    case ENOENT:
        return "il file o il file a cui rimanda non esiste";
    case ELOOP:
        return "troppi collegamenti simbolici, forse un collegamento a se stesso";
    case ENOTDIR:
        return "una parte del percorso non è una cartella";
    case EISDIR:
        return "è una cartella";
    case ENAMETOOLONG:
        return "nome del file troppo lungo";
    case EIO:
        return "errore di lettura dal disco";
    case ENOSPC:
        return "spazio su disco esaurito";
    case EDQUOT:
        return "quota del disco superata";
    case EROFS:
        return "disco di sola lettura";
    case EBUSY:
    case ETXTBSY:
        return "file in uso";
    case ENOMEM:
        return "memoria insufficiente";
    case EMFILE:
    case ENFILE:
        return "troppi file aperti";
    case ENXIO:
    case ENODEV:
        return "dispositivo non disponibile";
    default:
        return "errore di sistema " + std::to_string(error);
    }
}

// The tests run in order, and a regular file is never matched, so its mode falls through to the
// last text; character and block devices share one text.
std::string FileKindText(mode_t mode)
{
    if (S_ISDIR(mode))
        return "è una cartella";
    if (S_ISFIFO(mode))
        return "è una pipe con nome (FIFO)";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "è un dispositivo";
    if (S_ISSOCK(mode))
        return "è un socket";
    return "non è un file normale";
}

namespace {

class ItalianErrno : public std::error_category
{
public:
    const char* name() const noexcept override { return "telvox-errno"; }
    // message() is the only text this category adds; its name stays the fixed string above.
    std::string message(int error) const override { return ErrorReasonText(error); }
    // Delegating to the generic category makes an error of this category compare equal to the
    // std::errc value of the same number.
    std::error_condition default_error_condition(int error) const noexcept override
    {
        return std::generic_category().default_error_condition(error);
    }
};

} // namespace

const std::error_category& ItalianErrnoCategory()
{
    // A function-local static is built once, on first use, and the same object is returned each
    // time, as error categories are compared by their address.
    static const ItalianErrno category;
    return category;
}

} // namespace telvox
