// SPDX-License-Identifier: MIT
// One measurement per run, for bench/compare.sh: prints one number on
// standard output (milliseconds, or kilobytes for memory).
//
//   telvox_measure generate N DIR   writes DIR/rubrica.csv with N contacts as Telvox saves them
//   telvox_measure load DIR         reads DIR/rubrica.csv into a sorted tree
//   telvox_measure save DIR         loads DIR, then saves it (backup and fsync) in a copy of DIR;
//                                   fails when the saved bytes differ from the file loaded
//   telvox_measure search DIR TEXT  loads DIR, then looks for TEXT from the root
//   telvox_measure window DIR       dial pad shown, click on its book button until the tree is painted
//   telvox_measure memory DIR       the same, then the peak resident size (VmHWM, kB)
//   telvox_measure startup CMD...   starts CMD on $DISPLAY and waits until it maps its first window
#include "forms/dial_pad/MainUnit.h"
#include "forms/rubrica/RubricaUnit.h"
#include "phonebook/file/phonebook_file.h"
#include "phonebook/phonebook_document.h"
#include "phonebook/tree/phonebook.h"
#include "phonebook/tree/search.h"
#include "phonebook_generator.h"
#include "silent_platform.h"

#include <QApplication>
#include <QToolButton>
#include <QTreeView>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace telvox::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void printMs(double ms)
{
    std::setlocale(LC_NUMERIC, "C"); // Qt applies the user's locale: keep a full stop
    std::printf("%.2f\n", ms);
}

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int generate(int contacts, const fs::path& dir)
{
    fs::create_directories(dir);
    const fs::path list = dir / "elenco.csv";
    std::ofstream(list, std::ios::binary) << GeneratePhoneBookText({.contacts = contacts, .seed = 1});
    PhoneBook book;
    ImportContactLines(book, list);
    fs::remove(list);
    std::ofstream(dir / kPhoneBookFileName, std::ios::binary) << PhoneBookFileText(book);
    return 0;
}

int load(const fs::path& dir)
{
    const auto start = Clock::now();
    auto* book = new PhoneBook; // left to the exit: freeing it is not part of a load
    LoadPhoneBook(*book, dir);
    printMs(msSince(start));
    std::fflush(stdout);
    std::_Exit(book->contactCount() > 0 ? 0 : 1);
}

int save(const fs::path& dir)
{
    std::string pattern = (fs::temp_directory_path() / "telvox-measure-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return 1;
    const fs::path copy = pattern;
    fs::copy_file(dir / kPhoneBookFileName, copy / kPhoneBookFileName);
    int rc = 0;
    {
        PhoneBook book;
        LoadPhoneBook(book, copy);
        const auto start = Clock::now();
        const int written = SavePhoneBook(book, copy);
        printMs(msSince(start));
        if (written != 2 || readAll(copy / kPhoneBookFileName) != readAll(dir / kPhoneBookFileName)) {
            std::cerr << "the saved file differs from the file loaded\n";
            rc = 1;
        }
    }
    fs::remove_all(copy);
    return rc;
}

int search(const fs::path& dir, const std::string& needle)
{
    PhoneBook book;
    LoadPhoneBook(book, dir);
    const auto start = Clock::now();
    const Node* found = FindText(book, book.root(), needle, true);
    printMs(msSince(start));
    std::fflush(stdout);
    std::_Exit(found == nullptr ? 0 : 1);
}

long peakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

int openWindow(int argc, char** argv, const fs::path& dir, bool memory)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    SilentPlatform platform;
    const Services services{platform, platform, platform, platform};
    PhoneBookDocument document(dir);
    TFormMain formMain(services);
    TFormRubrica formRubrica(services, document);
    formMain.setWindows(nullptr, &formRubrica);
    formMain.setPhoneBookDocument(&document);
    formMain.show();
    QCoreApplication::processEvents();
    auto* bookButton = formMain.findChild<QToolButton*>("Rubrica");

    const auto start = Clock::now();
    bookButton->click();
    QCoreApplication::processEvents();
    formRubrica.tree()->viewport()->repaint();
    const double ms = msSince(start);

    if (document.book().contactCount() == 0) {
        std::cerr << "the phone book was not loaded\n";
        return 1;
    }
    if (memory)
        std::printf("%ld\n", peakResidentKb());
    else
        printMs(ms);
    std::fflush(stdout);
    std::_Exit(0);
}

// From just before exec until the X server reports the first window of the
// program mapped (no window manager runs, so top-level windows are children
// of the root window).
int startup(char** command)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        std::cerr << "no X display\n";
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_request_check(connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask));

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(command[0], command);
        _exit(127);
    }
    int rc = 1;
    pollfd pfd{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (rc != 0 && msSince(start) < 20000) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            std::free(event);
            if (mapped && rc != 0) {
                printMs(msSince(start));
                rc = 0;
            }
        }
        if (rc != 0)
            poll(&pfd, 1, 100);
    }
    if (rc != 0)
        std::cerr << "no window was mapped\n";
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(connection);
    return rc;
}

int usage()
{
    std::cerr << "usage: telvox_measure generate N DIR | load DIR | save DIR | search DIR TEXT | window DIR |"
                 " memory DIR | startup CMD...\n";
    return 2;
}

} // namespace
} // namespace telvox::bench

int main(int argc, char** argv)
{
    using namespace telvox::bench;
    if (argc < 3)
        return usage();
    const std::string command = argv[1];
    if (command == "generate" && argc == 4)
        return generate(std::atoi(argv[2]), argv[3]);
    if (command == "load")
        return load(argv[2]);
    if (command == "save")
        return save(argv[2]);
    if (command == "search" && argc == 4)
        return search(argv[2], argv[3]);
    if (command == "window" || command == "memory") {
        int qtArgc = 1;
        return openWindow(qtArgc, argv, argv[2], command == "memory");
    }
    if (command == "startup")
        return startup(argv + 2);
    return usage();
}
