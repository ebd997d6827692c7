// SPDX-License-Identifier: MIT
// How long the phone book window takes to appear with a large book: from the
// click on the dial pad's book button until the loaded tree has been painted.
#include "MainUnit.h"
#include "RubricaUnit.h"
#include "phonebook_document.h"
#include "phonebook_generator.h"
#include "silent_platform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

#include <benchmark/benchmark.h>

namespace telvox::bench {
namespace {

void BM_OpenPhoneBookWindow(benchmark::State& state)
{
    QTemporaryDir dir;
    GeneratorOptions options;
    options.contacts = static_cast<int>(state.range(0));
    {
        QFile file(QDir(dir.path()).filePath("rubrica.csv"));
        file.open(QIODevice::WriteOnly);
        const std::string text = GeneratePhoneBookText(options);
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
    SilentPlatform platform;
    const Services services{platform, platform, platform, platform};
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<PhoneBookDocument>(dir.path().toStdString());
        auto formMain = std::make_unique<TFormMain>(services);
        auto formRubrica = std::make_unique<TFormRubrica>(services, *document);
        formMain->setWindows(nullptr, formRubrica.get());
        formMain->setPhoneBookDocument(document.get());
        formMain->show();
        QCoreApplication::processEvents();
        auto* bookButton = formMain->findChild<QToolButton*>("Rubrica");
        state.ResumeTiming();

        bookButton->click();
        QCoreApplication::processEvents();
        formRubrica->tree()->viewport()->repaint();

        state.PauseTiming();
        if (document->book().contactCount() == 0)
            state.SkipWithError("the phone book was not loaded");
        formRubrica.reset();
        formMain.reset();
        document.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenPhoneBookWindow)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace telvox::bench

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
