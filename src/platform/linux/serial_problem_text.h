// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <sys/types.h>

namespace telvox::serial_problem {

// The causes a serial device cannot be used for, as one line for the user
// (after the device path): what is wrong and, where there is one, what to do.

QString notFound();      // no such device: the modem is unplugged, or the name is wrong
QString denied();        // the user may not open it: the group dialout
QString notATerminal();  // a file, FIFO, /dev/null...: never a port
QString noAnswer();      // the name exists but no port answers behind it
QString heldByUnknown(); // locked by a program we cannot name
// Locked by the program `name` with process id `pid`; an empty name (its
// process could not be read) says "un altro programma".
QString heldBy(const QString& name, pid_t pid);
// The cause for an errno of stat() or open().
QString fromErrno(int error);

} // namespace telvox::serial_problem
