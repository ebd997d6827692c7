// SPDX-License-Identifier: MIT
#include "file_problem_text.h"

#include <cerrno>

#include <sys/stat.h>

namespace telvox {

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

} // namespace telvox
