// SPDX-License-Identifier: MIT
#include "platform/linux/serial_problem_text.h"

#include <cerrno>
#include <cstring>

namespace telvox::serial_problem {

QString notFound()
{
    return QStringLiteral("il dispositivo non esiste: il modem è collegato?");
}

QString denied()
{
    return QStringLiteral("permesso negato: aggiungere l'utente al gruppo dialout");
}

QString notATerminal()
{
    return QStringLiteral("non è un terminale: non può essere la porta di un modem");
}

QString noAnswer()
{
    return QStringLiteral("nessuna porta risponde a questo nome (errore di ingresso/uscita)");
}

QString heldByUnknown()
{
    return QStringLiteral("in uso da un altro programma");
}

QString heldBy(const QString& name, pid_t pid)
{
    const QString who = name.isEmpty() ? QStringLiteral("un altro programma") : name;
    // The pid goes through qint64 so arg() takes its integer overload whatever pid_t's width.
    return QStringLiteral("in uso da %1 (pid %2)").arg(who).arg(qint64(pid));
}

QString fromErrno(int error)
{
    // Several errno values share one cause; ENOENT and the others before it all mean the device
    // cannot be found.
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        // ENODEV and ENXIO: the name is still there, the device behind it
        // is gone (a USB modem pulled out while its node lingers).
        return notFound();
    case EACCES:
    case EPERM:
        return denied();
    case EIO:
        return noAnswer();
    case EBUSY:
        return heldByUnknown();
    // These three say the path itself cannot be resolved: a file used as a folder, too many links,
    // or a name too long.
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return QStringLiteral("il percorso non è valido");
    default:
        break;
    }
    // Any other errno falls back to its number and the C library's text for it, decoded from the
    // local encoding.
    return QStringLiteral("errore di sistema %1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace telvox::serial_problem
