// SPDX-License-Identifier: MIT
// Load, import, save and line reading of generated phone books, from and to
// real files in a temporary folder.
#include "phonebook/exchange/contact_import.h"
#include "phonebook/exchange/vcard_writer.h"
#include "phonebook/file/phonebook_file.h"
#include "phonebook/tree/phonebook.h"
#include "phonebook_generator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace telvox::bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* kImportFileName = "elenco.csv";
constexpr const char* kVCardFileName = "elenco.vcf";

// One folder per book size, holding rubrica.csv; removed at exit.
class BookFolders
{
public:
    ~BookFolders()
    {
        std::error_code error;
        if (!m_root.empty())
            fs::remove_all(m_root, error);
    }

    const fs::path& folderFor(int contacts)
    {
        auto found = m_folders.find(contacts);
        if (found != m_folders.end())
            return found->second;
        if (m_root.empty()) {
            std::string pattern = (fs::temp_directory_path() / "telvox-bench-XXXXXX").string();
            if (::mkdtemp(pattern.data()) == nullptr)
                std::abort();
            m_root = pattern;
        }
        const fs::path folder = m_root / std::to_string(contacts);
        fs::create_directories(folder);
        // An exported list in no particular order, to import; and the same
        // contacts as Telvox writes them, to load.
        const std::string list = GeneratePhoneBookText({.contacts = contacts, .seed = 1, .caseVariantPercent = 0});
        std::ofstream(folder / kImportFileName, std::ios::binary) << list;
        PhoneBook book;
        ImportContactLines(book, folder / kImportFileName);
        std::ofstream(folder / kPhoneBookFileName, std::ios::binary) << PhoneBookFileText(book);
        // The same contacts as a vCard file, one card per contact.
        std::ofstream(folder / kVCardFileName, std::ios::binary) << VCardText(book);
        return m_folders.emplace(contacts, folder).first->second;
    }

private:
    fs::path m_root;
    std::map<int, fs::path> m_folders;
};

BookFolders& folders()
{
    static BookFolders instance;
    return instance;
}

void BM_ReadContactLines(benchmark::State& state)
{
    const fs::path file = folders().folderFor(static_cast<int>(state.range(0))) / kPhoneBookFileName;
    for (auto _ : state) {
        size_t bytes = 0;
        ReadContactLines(file, [&bytes](std::string_view line) { bytes += line.size(); });
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(file)));
}

// A file that is one line without a line end, of range(0) MiB: the reader
// cuts it at 1 MiB and reads the rest only to find its end, so the time
// grows with the file's size, not with its square.
void BM_ReadOneLongLine(benchmark::State& state)
{
    const fs::path file = folders().folderFor(1000) / ("long-" + std::to_string(state.range(0)) + ".txt");
    if (!fs::exists(file))
        std::ofstream(file, std::ios::binary) << std::string(static_cast<size_t>(state.range(0)) << 20, 'x');
    for (auto _ : state) {
        size_t bytes = 0;
        ReadContactLines(file, [&bytes](std::string_view line) { bytes += line.size(); });
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(file)));
}

void BM_LoadPhoneBook(benchmark::State& state)
{
    const fs::path& folder = folders().folderFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto book = std::make_unique<PhoneBook>();
        LoadPhoneBook(*book, folder);
        benchmark::DoNotOptimize(book->contactCount());
        state.PauseTiming();
        book.reset();
        state.ResumeTiming();
    }
}

void BM_ImportContactLines(benchmark::State& state)
{
    const fs::path& folder = folders().folderFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto book = std::make_unique<PhoneBook>();
        ImportContactLines(*book, folder / kImportFileName);
        benchmark::DoNotOptimize(book->contactCount());
        state.PauseTiming();
        book.reset();
        state.ResumeTiming();
    }
}

// The import command on a vCard file and on a plain list (which also looks
// for a vCard or a CSV header first): the same contacts as the plain import.
void BM_ImportContacts(benchmark::State& state, const char* fileName)
{
    const fs::path& folder = folders().folderFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto book = std::make_unique<PhoneBook>();
        ImportContacts(*book, folder / fileName);
        benchmark::DoNotOptimize(book->contactCount());
        state.PauseTiming();
        book.reset();
        state.ResumeTiming();
    }
}

void BM_SavePhoneBook(benchmark::State& state)
{
    const fs::path& folder = folders().folderFor(static_cast<int>(state.range(0)));
    PhoneBook book;
    LoadPhoneBook(book, folder);
    for (auto _ : state) {
        if (SavePhoneBook(book, folder) != 2)
            state.SkipWithError("save refused");
        state.PauseTiming();
        fs::remove(folder / "rubrica.0");
        state.ResumeTiming();
    }
}

void BM_PhoneBookFileText(benchmark::State& state)
{
    const fs::path& folder = folders().folderFor(static_cast<int>(state.range(0)));
    PhoneBook book;
    LoadPhoneBook(book, folder);
    for (auto _ : state)
        benchmark::DoNotOptimize(PhoneBookFileText(book));
}

BENCHMARK(BM_ReadContactLines)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOneLongLine)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPhoneBook)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportContactLines)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImportContacts, vcard, kVCardFileName)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImportContacts, plain, kImportFileName)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePhoneBook)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhoneBookFileText)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace telvox::bench

BENCHMARK_MAIN();
