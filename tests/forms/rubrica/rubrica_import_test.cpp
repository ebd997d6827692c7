// SPDX-License-Identifier: MIT
// Importing contact files into the phone book window.
#include "rubrica_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

namespace telvox::test {
namespace {

// Drives the window's import and export commands against files in temporary folders, scripting
// each file dialog and message through the prompter. An import asks for a file, reads it line by
// line or card by card into the tree, and marks the document modified even when nothing is added.
// Tests cover the dialog's filters and starting folder, separators chosen per line, repeated
// imports, numbered backups, Ctrl-Z, the size limit and vCard. Export picks vCard or semicolon
// format from the extension or the chosen filter, and refuses the phone book's own file.
class RubricaImport : public RubricaWindow
{
protected:
    RubricaImport() { open({"Rossi;Mario;1"}); }

    // Calling verify right after the click ties a missing or extra prompt to this import rather
    // than to the fixture's destructor.
    void import(const QString& file)
    {
        prompter.expectOpenFile(file);
        form.ImportaRubrica1Click();
        prompter.verify();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(form.Modified());
    }
};

TEST_F(RubricaImport, CancellingTheDialogChangesNothing)
{
    prompter.expectOpenFile(std::nullopt);
    form.ImportaRubrica1Click();
    prompter.verify();
    // On a first import the request offers four filters, the plain-text one selected, and no file.
    const OpenFileRequest& request = prompter.lastOpenFileRequest();
    EXPECT_EQ(request.title, "Importa Rubrica...");
    EXPECT_EQ(request.filters, (QStringList{"File di solo testo (*.txt)", "File con separatori punto e virgola (*.csv)",
                                            "Contatti vCard (*.vcf)", "Tutti i file (*.*)"}));
    EXPECT_EQ(request.selectedFilter, 0);
    EXPECT_EQ(request.initialFile, "");
    EXPECT_FALSE(form.Modified());
    EXPECT_EQ(document.book().contactCount(), 1u);
}

// The dialog opens in the folder of the file imported last, else in the
// user's home, and offers that file again.
TEST_F(RubricaImport, TheDialogOpensWhereTheLastImportedFileLies)
{
    QTemporaryDir other;
    ASSERT_TRUE(QDir(other.path()).mkdir("elenchi"));
    const QString file = QDir(other.path()).filePath("elenchi/amici.csv");
    // Creates the file empty; even an empty import counts, so its folder is remembered for the
    // next dialog.
    QFile(file).open(QIODevice::WriteOnly);

    prompter.expectOpenFile(std::nullopt);
    form.ImportaRubrica1Click();
    EXPECT_EQ(prompter.lastOpenFileRequest().directory.toStdString(), QDir::homePath().toStdString());

    import(file);
    prompter.expectOpenFile(std::nullopt);
    form.ImportaRubrica1Click();
    EXPECT_EQ(prompter.lastOpenFileRequest().directory.toStdString(),
              QDir(other.path()).filePath("elenchi").toStdString());
    EXPECT_EQ(prompter.lastOpenFileRequest().initialFile, file);

    // With that folder gone, the dialog falls back to the home folder.
    ASSERT_TRUE(QDir(QDir(other.path()).filePath("elenchi")).removeRecursively());
    prompter.expectOpenFile(std::nullopt);
    form.ImportaRubrica1Click();
    EXPECT_EQ(prompter.lastOpenFileRequest().directory.toStdString(), QDir::homePath().toStdString());
}

TEST_F(RubricaImport, AnEmptyOrUnreadableFileAddsNothingButSetsModified)
{
    struct Case
    {
        const char* name;
        QString file;
    };
    // A folder and a missing path are handled like an empty file: nothing is added, yet Modified
    // is set. Resetting it before each row lets every row show that again.
    QDir(dir.path()).mkdir("cartella");
    const Case cases[] = {
        {"empty", writeBytes("vuoto.txt", "")},
        {"a folder", filePath("cartella")},
        {"gone", filePath("sparito.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        document.setModified(false);
        import(c.file);
        EXPECT_EQ(document.book().contactCount(), 1u);
    }
}

TEST_F(RubricaImport, EachLineChoosesItsSeparator)
{
    select({"R", "Rossi"});
    import(writeFile("misto.txt", {"Bianchi,Luca,Tel. 2", "Verdi\tAnna\tTel. 3", "Neri\tBruno;Tel. 4"}));
    // Each line splits on the separator found in it: commas for Bianchi, tabs for Verdi. In Neri's
    // line the ';' is taken, leaving "Neri\tBruno" as the surname and "Tel. 4" as the first name.
    EXPECT_EQ(childTexts(node({"B", "Bianchi", "Luca"})), std::vector<std::string>{"Tel. 2"});
    EXPECT_EQ(childTexts(node({"V", "Verdi", "Anna"})), std::vector<std::string>{"Tel. 3"});
    EXPECT_EQ(childTexts(node({"N", "Neri\tBruno"})), std::vector<std::string>{"Tel. 4"});
    EXPECT_EQ(prompter.lastOpenFileRequest().initialFile, "");
    EXPECT_EQ(form.selectedNode(), node({"R", "Rossi"}));
}

TEST_F(RubricaImport, TheSameFileTwiceDoublesTheInformationLines)
{
    const QString file = writeFile("rubrica.csv.txt", {"Rossi;Mario;1", "Bianchi;Luca;2"});
    import(file);
    import(file);
    EXPECT_EQ(prompter.lastOpenFileRequest().initialFile, file);
    // Rossi gets three "1" lines, one from rubrica.csv and one per import, while Bianchi gets two.
    // The count stays 2 because the same names merge.
    EXPECT_EQ(childTexts(node({"R", "Rossi", "Mario"})), (std::vector<std::string>{"1", "1", "1"}));
    EXPECT_EQ(childTexts(node({"B", "Bianchi", "Luca"})), (std::vector<std::string>{"2", "2"}));
    EXPECT_EQ(document.book().contactCount(), 2u);
}

TEST_F(RubricaImport, ANumberedBackupRestoresTheQuestionMarkSurnames)
{
    import(writeFile("rubrica.0", {"?'t Hooft;Gerard;1", "?Élodie;Anne;2", "?;?"}));
    // The three surnames land in the '?' group; they are compared after sorting, so their order
    // there is not checked.
    std::vector<std::string> surnames = childTexts(node({"?"}));
    std::sort(surnames.begin(), surnames.end());
    EXPECT_EQ(surnames, (std::vector<std::string>{"'t Hooft", "?", "Élodie"}));
}

TEST_F(RubricaImport, CtrlZAtALineStartEndsTheImport)
{
    import(writeBytes("fine.txt", "Bianchi;Luca;1\r\n\x1a"
                                  "Verdi;Anna;2\r\nNeri;Bruno;3\r\n"));
    // The 0x1A byte at a line start ends reading: Bianchi is filed, but the Verdi and Neri lines
    // after it are not.
    EXPECT_NE(node({"B", "Bianchi", "Luca"}), nullptr);
    EXPECT_EQ(node({"V"})->childCount() + node({"N"})->childCount(), 0);
}

// What the import has to tell comes in a warning once the busy cursor is gone.
TEST_F(RubricaImport, AFileTooLargeIsRefusedWithAWarning)
{
    const QString file = writeBytes("enorme.vcf", "BEGIN:VCARD\r\nN:Verdi;Anna\r\nEND:VCARD\r\n");
    // One byte above kMaxImportFileBytes, so the size alone refuses the file and no contact is
    // added.
    ASSERT_TRUE(QFile::resize(file, static_cast<qint64>(kMaxImportFileBytes) + 1)); // sparse
    prompter.expectOpenFile(file);
    prompter.expectMessage(MessageKind::Warning,
                           QString::fromUtf8("Il file \xC3\xA8 troppo grande per essere importato (pi\xC3\xB9 di 1 "
                                             "GiB):\n") +
                               file);
    form.ImportaRubrica1Click();
    prompter.verify();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(document.book().contactCount(), 1u);
}

TEST_F(RubricaImport, AVCardFileIsReadCardByCard)
{
    import(writeBytes("contatti.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Rossi;Mario;;;\r\nTEL;TYPE=CELL:333 1\r\n"
                                      "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nN:Verdi;Anna;;;\r\n"
                                      "EMAIL:anna@example.it\r\nEND:VCARD\r\n"));
    // Each card becomes one contact from its N field. TEL with TYPE=CELL becomes "cell. " plus the
    // number after the existing "1", and EMAIL gives the bare address.
    EXPECT_EQ(childTexts(node({"R", "Rossi", "Mario"})), (std::vector<std::string>{"1", "cell. 333 1"}));
    EXPECT_EQ(childTexts(node({"V", "Verdi", "Anna"})), std::vector<std::string>{"anna@example.it"});
}

class RubricaExport : public RubricaImport
{
protected:
    // expectedFile names the file actually written when the chosen name has no extension and the
    // filter adds one.
    QByteArray exported(const QString& file, int filter = 0, const QString& expectedFile = {})
    {
        prompter.expectSaveFile(file, filter);
        form.EsportaRubrica1Click();
        prompter.verify();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        QFile out(expectedFile.isEmpty() ? file : expectedFile);
        EXPECT_TRUE(out.open(QIODevice::ReadOnly)) << out.fileName().toStdString();
        return out.readAll();
    }
};

TEST_F(RubricaExport, TheMenuItemOpensTheSaveDialogWithBothFormats)
{
    EXPECT_EQ(form.findChild<QAction*>("EsportaRubrica1")->text(), "Esporta...");
    prompter.expectSaveFile(std::nullopt);
    form.findChild<QAction*>("EsportaRubrica1")->trigger();
    prompter.verify();
    const SaveFileRequest& request = prompter.lastSaveFileRequest();
    EXPECT_EQ(request.title, "Esporta Rubrica...");
    EXPECT_EQ(request.filters, (QStringList{"Contatti vCard (*.vcf)", "File con separatori punto e virgola (*.csv)"}));
    EXPECT_EQ(request.selectedFilter, 0);
    EXPECT_FALSE(form.Modified());
}

TEST_F(RubricaExport, TheExtensionOrTheFilterChoosesTheFormat)
{
    // "a.vcf" gives vCard, while "b.CSV" with filter 0 still gives CSV, so the extension wins over
    // the filter whatever its case. "c" with filter 1 becomes c.csv and "d" with filter 0 becomes
    // d.vcf. Each dialog offers the file written before it, so the last one offered c.csv.
    EXPECT_TRUE(
        exported(filePath("a.vcf"))
            .startsWith("BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Vardolin//Telvox//IT\r\nN:Rossi;Mario;;;\r\n"));
    EXPECT_EQ(exported(filePath("b.CSV"), 0), "Rossi;Mario;1\r\n");
    EXPECT_EQ(exported(filePath("c"), 1, filePath("c.csv")), "Rossi;Mario;1\r\n");
    EXPECT_TRUE(exported(filePath("d"), 0, filePath("d.vcf")).startsWith("BEGIN:VCARD"));
    EXPECT_EQ(prompter.lastSaveFileRequest().initialFile, filePath("c.csv"));
    EXPECT_FALSE(form.Modified());
}

TEST_F(RubricaExport, ThePhoneBookItselfIsRefusedAndAFailureIsReported)
{
    // Choosing rubrica.csv brings a warning and leaves the book's file as it was. A path in a
    // missing folder brings an error naming that file, and the busy cursor is gone afterwards.
    prompter.expectSaveFile(filePath("rubrica.csv"), 1)
        .expectMessage(MessageKind::Warning,
                       "Non si può esportare sulla rubrica o sulle sue copie:\nscegliere un altro file.");
    form.EsportaRubrica1Click();
    prompter.verify();
    QFile book(filePath("rubrica.csv"));
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    EXPECT_EQ(book.readAll(), "Rossi;Mario;1\r\n");

    const QString missing = filePath("manca/x.vcf");
    prompter.expectSaveFile(missing).expectMessage(MessageKind::Error,
                                                   "Esportazione non riuscita:\nErrore di scrittura su " + missing +
                                                       ": il file o il file a cui rimanda non esiste");
    form.EsportaRubrica1Click();
    prompter.verify();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace telvox::test
