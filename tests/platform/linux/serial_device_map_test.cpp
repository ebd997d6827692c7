// SPDX-License-Identifier: MIT
#include "platform/linux/serial_device_map.h"

#include "pseudo_terminal.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace telvox {
namespace {

// These two texts are what TerminalDeviceProblem returns for a missing path and for an existing
// path that is not a terminal; the second test expects DeviceMapProblem to embed them after "path:
// ".
const QString kMissing = "il dispositivo non esiste: il modem è collegato?";
const QString kNotATerminal = "non è un terminale: non può essere la porta di un modem";

// TerminalDeviceProblem returns an empty string only for a usable terminal and a message
// otherwise, so the pseudo terminal's slave is the one case expected to pass.
TEST(SerialDeviceMap, OnlyATerminalDeviceCanBeTypedAsAPort)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::PseudoTerminal pty;
    ASSERT_TRUE(pty.isValid());
    {
        QFile file(dir.path() + "/notes.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A named pipe with mode 0600 is neither a regular file nor a folder, yet it is still no
    // terminal.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.path() + "/fifo").constData(), 0600), 0);

    struct Case
    {
        QString path;
        QString problem;
    };
    // A path that goes through a regular file as if it were a folder gets its own message,
    // distinct from a missing device.
    const Case cases[] = {
        {pty.slavePath(), ""},
        {dir.path() + "/no-such-modem", kMissing},
        {dir.path() + "/notes.txt", kNotATerminal},
        {dir.path(), kNotATerminal},
        {dir.path() + "/fifo", kNotATerminal},
        {dir.path() + "/notes.txt/x", "il percorso non è valido"},
        // Character devices that are no terminal, and those that only stand
        // for another terminal.
        {"/dev/null", kNotATerminal},
        {"/dev/zero", kNotATerminal},
        {"/dev/tty", kNotATerminal},
        {"/dev/ptmx", kNotATerminal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(TerminalDeviceProblem(c.path), c.problem);
    }
}

// DeviceMapProblem checks only the COM entries whose trimmed, defaulted path differs from
// "before", so COM1's absent device raises nothing while it stays unchanged.
TEST(SerialDeviceMap, OnlyAChangedDeviceIsCheckedAndAnEmptyOneIsTheDefault)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::PseudoTerminal pty;
    ASSERT_TRUE(pty.isValid());
    const QString unplugged = dir.path() + "/ttyACM9";
    // COM1 points at a path that does not exist. COM2 to COM4 hold the paths an empty entry
    // defaults to.
    const SerialDeviceMap before{unplugged, "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};

    struct Case
    {
        const char* name;
        SerialDeviceMap after;
        QString problem;
    };
    // Each message names the port counted from 1. In the fifth case both COM2 and COM3 fail, but
    // only COM2, the lower one, is reported.
    const Case cases[] = {
        {"nothing changed, though COM1's modem is unplugged", before, ""},
        {"blanks around a path change nothing", {" " + unplugged + " ", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"}, ""},
        {"an empty path is the default it was", {unplugged, "", "", "/dev/ttyS3"}, ""},
        {"a terminal", {unplugged, pty.slavePath(), "/dev/ttyS2", "/dev/ttyS3"}, ""},
        {"the first port that cannot be taken is named",
         {unplugged, "/dev/null", dir.path() + "/gone", "/dev/ttyS3"},
         "Impossibile usare questo dispositivo per COM2:\n/dev/null: " + kNotATerminal},
        {"a missing device",
         {unplugged, "/dev/ttyS1", "/dev/ttyS2", dir.path() + "/gone"},
         "Impossibile usare questo dispositivo per COM4:\n" + dir.path() + "/gone: " + kMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DeviceMapProblem(before, c.after), c.problem);
    }
    // Blanks and newlines are trimmed, and an empty or blank-only entry becomes /dev/ttyS plus its
    // zero-based index, so indexes 1 and 2 turn into /dev/ttyS1 and /dev/ttyS2.
    EXPECT_EQ(NormalisedDeviceMap({" /dev/ttyACM0\n", "", "  ", "/dev/ttyUSB0"}),
              (SerialDeviceMap{"/dev/ttyACM0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyUSB0"}));
}

} // namespace
} // namespace telvox
