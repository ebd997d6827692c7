// SPDX-License-Identifier: MIT
#include "platform/linux/serial_device_scan.h"

#include "made_up_machine.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

#include <functional>
#include <utility>
#include <vector>

namespace telvox {

// Lets gtest print a SerialDevice as {path, "description"} when a comparison of device lists
// fails. It is found by argument-dependent lookup, so it must stay in the telvox namespace.
void PrintTo(const SerialDevice& d, std::ostream* os)
{
    *os << "{" << d.path.toStdString() << ", \"" << d.description.toStdString() << "\"}";
}

namespace {

using test::MadeUpMachine;

// These are by-id link names as udev writes them: a bus prefix, product words joined by
// underscores, a serial, and an interface suffix.
const QString kModemLink = "usb-U.S.Robotics_USR5637_56K_Faxmodem_0000001-if00";
const QString kFtdiLink = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";

// Each case builds a fake sys and dev tree, scans it, and compares the whole ordered list. By-id
// links come first, then ttyACM, ttyUSB and ttyS entries, each group in numeric order, so ttyACM2
// precedes ttyACM10.
TEST(SerialDeviceScan, OffersStableNamesFirstThenUsbDevicesThenRealUarts)
{
    struct Case
    {
        const char* name;
        std::function<void(MadeUpMachine&)> build;
        // Paths relative to the made-up /dev.
        std::vector<std::pair<QString, QString>> want;
    };
    const Case cases[] = {
        {"nothing at all", [](MadeUpMachine&) {}, {}},
        {"USB modem with its stable name",
         [](MadeUpMachine& m) {
             m.addDevice("ttyACM0");
             // The link's description adds its target in parentheses, and the target's own entry
             // takes the product text from the link.
             m.addById(kModemLink, "ttyACM0");
         },
         {{"serial/by-id/" + kModemLink, "U.S.Robotics USR5637 56K Faxmodem (ttyACM0)"},
          {"ttyACM0", "U.S.Robotics USR5637 56K Faxmodem"}}},
        {"FTDI adapter without a stable name",
         [](MadeUpMachine& m) { m.addDevice("ttyUSB0"); },
         {{"ttyUSB0", "adattatore seriale USB"}}},
        {"a PC without serial ports: 32 phantom ttyS",
         [](MadeUpMachine& m) {
             // The expected lists show that a ttyS whose second argument is 0 is left out, while 1
             // is described as 8250 and 4 as 16550A.
             for (int i = 0; i < 32; ++i)
                 m.addTtyS(i, 0);
         },
         {}},
        {"one real 16550A among phantoms",
         [](MadeUpMachine& m) {
             m.addTtyS(0, 0);
             m.addTtyS(1, 4);
             m.addTtyS(2, 0);
         },
         {{"ttyS1", "porta seriale (UART 16550A)"}}},
        {"a ttyS without its sysfs entry is not offered", [](MadeUpMachine& m) { m.addDevice("ttyS0"); }, {}},
        {"all kinds, in number order, other names left out",
         [](MadeUpMachine& m) {
             m.addTtyS(10, 4);
             m.addTtyS(2, 1);
             m.addDevice("ttyUSB0");
             m.addDevice("ttyACM10");
             m.addDevice("ttyACM2");
             // ttyACMx has no number, and tty0 and null are not serial names, so none of the three
             // appear. ttyACM10 has no link and gets the generic USB modem text.
             m.addDevice("ttyACMx");
             m.addDevice("tty0");
             m.addDevice("null");
             m.addById(kFtdiLink, "ttyUSB0");
             m.addById(kModemLink, "ttyACM2");
         },
         {{"serial/by-id/" + kFtdiLink, "FTDI FT232R USB UART (ttyUSB0)"},
          {"serial/by-id/" + kModemLink, "U.S.Robotics USR5637 56K Faxmodem (ttyACM2)"},
          {"ttyACM2", "U.S.Robotics USR5637 56K Faxmodem"},
          {"ttyACM10", "modem USB"},
          {"ttyUSB0", "FTDI FT232R USB UART"},
          {"ttyS2", "porta seriale (UART 8250)"},
          {"ttyS10", "porta seriale (UART 16550A)"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MadeUpMachine machine;
        c.build(machine);
        QList<SerialDevice> want;
        // The table holds relative paths, joined here to the machine's dev root, which is a fresh
        // temporary path for each case.
        for (const auto& [path, description] : c.want)
            want.append({machine.dev() + "/" + path, description});
        EXPECT_EQ(SerialDeviceScan(machine.sys(), machine.dev()).devices(), want);
    }
}

// Watches the fake dev and by-id folders for IN_OPEN while scanning. An open of any non-folder
// entry would show that the scan opened a device.
TEST(SerialDeviceScan, NeverOpensADevice)
{
    MadeUpMachine machine;
    machine.addDevice("ttyACM0");
    machine.addDevice("ttyUSB0");
    machine.addTtyS(0, 4);
    machine.addById(kModemLink, "ttyACM0");

    // The kernel reports every open of a file in a watched folder.
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    for (const QString& folder : {machine.dev(), machine.dev() + "/serial/by-id"})
        ASSERT_GE(::inotify_add_watch(watcher, QFile::encodeName(folder).constData(), IN_OPEN), 0);

    // Four entries: the by-id link, ttyACM0, ttyUSB0 and ttyS0.
    EXPECT_EQ(SerialDeviceScan(machine.sys(), machine.dev()).devices().size(), 4);

    alignas(inotify_event) char buffer[4096];
    std::vector<std::string> opened;
    // The watcher is non-blocking, so the loop drains the queued events and stops once read
    // returns -1 because none are left.
    for (ssize_t n; (n = ::read(watcher, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // Listing a folder opens the folder itself: that is no device.
            if (!(event->mask & IN_ISDIR) && event->len > 0)
                opened.emplace_back(event->name);
            // Each record is a fixed header followed by len bytes of name, so this steps to the
            // next record.
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watcher);
    EXPECT_EQ(opened, std::vector<std::string>{});
}

// Per the expected texts, the bus prefix, interface suffix and trailing serial are dropped,
// underscores become blanks, and \xNN escapes are turned back into characters. A last word such as
// "Serial" or "Modem" is kept when there is no serial.
TEST(SerialDeviceScan, AStableNameGivesItsProductAsReadableText)
{
    struct Case
    {
        QString link;
        QString product;
    };
    const Case cases[] = {
        {kModemLink, "U.S.Robotics USR5637 56K Faxmodem"},
        {kFtdiLink, "FTDI FT232R USB UART"},
        // No serial number: the model's last word stays.
        {"usb-1a86_USB_Serial-if00-port0", "1a86 USB Serial"},
        {"usb-Vendor_Modem-if02", "Vendor Modem"},
        // udev writes odd characters as \xNN.
        {"usb-ACME\\x2fCo_Modem\\x20Pro_12AB-if00", "ACME/Co Modem Pro"},
        {"pci-Intel_Serial_Port_1", "Intel Serial Port"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        EXPECT_EQ(SerialDeviceScan::productOfLinkName(c.link), c.product);
    }
}

} // namespace
} // namespace telvox
