// SPDX-License-Identifier: MIT
// A history of 10,000 calls: reading chiamate.csv, filtering it as the user
// types, and listing it in the "Chiamate recenti" model, against reading the
// same file with `tail`.
#include "dialer/call_history.h"
#include "forms/rubrica/recent_calls_model.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

QTemporaryDir* g_dir = nullptr;

std::string historyFile()
{
    return QDir(g_dir->path()).filePath("chiamate.csv").toStdString();
}

// Ten thousand calls to a few hundred people, as a busy office makes them.
void writeHistory()
{
    telvox::CallHistory history(historyFile());
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
    for (int i = 0; i < int(telvox::CallHistory::kMaxCalls); ++i) {
        const QString number = QStringLiteral("06 %1").arg(1000000 + (i * 7919) % 300000);
        history.append({start.addSecs(i * 600), number.simplified().remove(' '), number,
                        QStringLiteral("Cognome%1 Nome%2").arg(i % 400).arg(i % 13), QStringLiteral("Diretta"),
                        i % 9 == 0 ? QStringLiteral("BUSY") : QStringLiteral("OK")});
    }
}

void BM_OpenHistory(benchmark::State& state)
{
    for (auto _ : state) {
        telvox::CallHistory history(historyFile());
        history.load();
        telvox::RecentCallsModel model(history);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_OpenHistory)->Unit(benchmark::kMillisecond);

void BM_FilterHistory(benchmark::State& state)
{
    telvox::CallHistory history(historyFile());
    history.load();
    telvox::RecentCallsModel model(history);
    const char* const typed[] = {"c", "co", "cognome3", "cognome37", "busy", ""};
    for (auto _ : state) {
        for (const char* text : typed)
            model.setFilter(QString::fromLatin1(text));
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(std::size(typed)));
}
BENCHMARK(BM_FilterHistory)->Unit(benchmark::kMillisecond);

// The standard tool reading the same calls, for comparison.
void BM_TailReference(benchmark::State& state)
{
    const std::string command = "tail -n 10000 '" + historyFile() + "' > /dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_TailReference)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    writeHistory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
