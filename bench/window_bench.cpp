// SPDX-License-Identifier: MIT
// How long the phone book window takes to appear with a large book: from the
// click on the dial pad's book button until the loaded tree has been painted.
#include "forms/dial_pad/MainUnit.h"
#include "forms/rubrica/InserisciUnit.h"
#include "forms/rubrica/RubricaUnit.h"
#include "phonebook/phonebook_document.h"
#include "phonebook_generator.h"
#include "silent_platform.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <cstdio>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace telvox::bench {
namespace {

// range(0) is the contact count (10,000 or 100,000). Each iteration builds a fresh document and
// fresh windows, so every timed click loads the book from disk instead of finding it already
// loaded by an earlier iteration.
void BM_OpenPhoneBookWindow(benchmark::State& state)
{
    // The directory and its rubrica.csv are removed when the function returns, after all the
    // iterations.
    QTemporaryDir dir;
    GeneratorOptions options;
    options.contacts = static_cast<int>(state.range(0));
    {
        // The inner block closes the QFile, so the text is on disk before any document reads the
        // directory.
        QFile file(QDir(dir.path()).filePath("rubrica.csv"));
        file.open(QIODevice::WriteOnly);
        const std::string text = GeneratePhoneBookText(options);
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
    SilentPlatform platform;
    const Services services{platform, platform, platform, platform};
    for (auto _ : state) {
        // Building the windows, showing the dial pad and handling its first events stay out of the
        // measured time.
        state.PauseTiming();
        auto document = std::make_unique<PhoneBookDocument>(dir.path().toStdString());
        auto formMain = std::make_unique<TFormMain>(services);
        auto formRubrica = std::make_unique<TFormRubrica>(services, *document);
        formMain->setWindows(nullptr, formRubrica.get());
        formMain->setPhoneBookDocument(document.get());
        formMain->show();
        // Delivers the pending show events now, so the dial pad's own appearance is not counted in
        // the click.
        QCoreApplication::processEvents();
        auto* bookButton = formMain->findChild<QToolButton*>("Rubrica");
        state.ResumeTiming();

        // The measured span is the click, the events it queues and a synchronous paint of the
        // tree.
        bookButton->click();
        QCoreApplication::processEvents();
        // repaint() paints at once rather than scheduling an update, so the tree's paint falls
        // inside the timed span.
        formRubrica->tree()->viewport()->repaint();

        state.PauseTiming();
        // A book with no contacts means the click did not load the file, and the timing would mean
        // nothing.
        if (document->book().contactCount() == 0)
            state.SkipWithError("the phone book was not loaded");
        // The forms are destroyed before the document they were given.
        formRubrica.reset();
        formMain.reset();
        document.reset();
        state.ResumeTiming();
    }
}
// Three iterations per size: each one loads the whole book again.
BENCHMARK(BM_OpenPhoneBookWindow)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// How the tree stands when a contact is added.
enum class TreeShape {
    Collapsed,     // as loaded: nothing opened
    Expanded,      // "Espandi": every node shown
    CollapsedAgain // "Espandi", then "Comprimi"
};

// One contact typed into the new-contact dialog and filed by "Inserisci",
// until the tree has been painted again, with the book of range(0) contacts
// shown in the phone book window.
void BM_AddContact(benchmark::State& state, TreeShape shape)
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
    // One document serves all the iterations, so the book grows by one contact per iteration.
    PhoneBookDocument document(dir.path().toStdString());
    TFormRubrica formRubrica(services, document);
    TFormInserisci formInserisci(services);
    // The same link ConnectWindows makes: the dialog's typed lines are filed by the document, with
    // the dialog as the connection's context.
    QObject::connect(&formInserisci, &TFormInserisci::contactEntered, &formInserisci,
                     [&document](const std::vector<std::string>& lines) { document.addTypedContact(lines); });
    formRubrica.show();
    QCoreApplication::processEvents();
    // The window's show has loaded the book by this point; no contacts means the file was not
    // read.
    if (document.book().contactCount() == 0)
        state.SkipWithError("the phone book was not loaded");
    // Expanded and CollapsedAgain both expand; only CollapsedAgain then collapses.
    if (shape != TreeShape::Collapsed)
        formRubrica.PUP_EspandiClick();
    if (shape == TreeShape::CollapsedAgain)
        formRubrica.PUP_ComprimiClick();
    // The chosen shape is painted before the loop, so the first iteration does not pay for that
    // first paint.
    formRubrica.tree()->viewport()->repaint();

    auto* surname = formInserisci.findChild<QLineEdit*>("Cognome");
    auto* firstName = formInserisci.findChild<QLineEdit*>("Nome");
    auto* memo = formInserisci.findChild<QPlainTextEdit*>("AltreInfo");
    auto* insert = formInserisci.findChild<QPushButton*>("BTN_Inserisci");
    // Only the surname changes between iterations; the first name and the memo stay fixed.
    firstName->setText("Mario");
    memo->setPlainText("Tel. 06 1234567\nmario@esempio.it");
    int added = 0;
    for (auto _ : state) {
        // A new surname each time, in a crowded group.
        state.PauseTiming();
        // added makes the surnames Rossetti0, Rossetti1, and so on, each one new.
        surname->setText(QStringLiteral("Rossetti%1").arg(added++));
        state.ResumeTiming();

        // Splits each iteration for standard error: a is the click, b-a the queued events, c-b the
        // paint, printed in milliseconds (a = 2,500,000 ns prints 2.50).
        QElapsedTimer t;
        t.start();
        insert->click();
        qint64 a = t.nsecsElapsed();
        QCoreApplication::processEvents();
        qint64 b = t.nsecsElapsed();
        formRubrica.tree()->viewport()->repaint();
        qint64 c = t.nsecsElapsed();
        fprintf(stderr, "click %.2f events %.2f paint %.2f\n", a / 1e6, (b - a) / 1e6, (c - b) / 1e6);
    }
}
// Each shape is registered on its own at 100,000 contacts; the library chooses the number of
// iterations.
BENCHMARK_CAPTURE(BM_AddContact, collapsed, TreeShape::Collapsed)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AddContact, expanded, TreeShape::Expanded)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AddContact, collapsed_again, TreeShape::CollapsedAgain)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace telvox::bench

int main(int argc, char** argv)
{
    // With no platform chosen, the offscreen one lets the benchmark run without a display; a value
    // set outside always wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The widgets need the QApplication before any benchmark runs;
    // setQuitOnLastWindowClosed(false) keeps closing the last window from asking the application
    // to quit.
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Runs after QApplication, which has already taken argc and argv and may have removed Qt's own
    // options, so the library parses what is left.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
