// SPDX-License-Identifier: MIT
// Importing contact files into the phone book window.
#include "rubrica_fixture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

namespace telvox::test {
namespace {

class RubricaImport : public RubricaWindow
{
protected:
    RubricaImport() { open({"Rossi;Mario;1"}); }

    void import(const QString& file)
    {
        prompter.expectOpenFile(file);
        form.ImportaRubrica1Click();
        prompter.verify();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(form.Modified);
    }
};

TEST_F(RubricaImport, CancellingTheDialogChangesNothing)
{
    prompter.expectOpenFile(std::nullopt);
    form.ImportaRubrica1Click();
    prompter.verify();
    const OpenFileRequest& request = prompter.lastOpenFileRequest();
    EXPECT_EQ(request.title, "Importa Rubrica...");
    EXPECT_EQ(request.filters, (QStringList{"File di solo testo (*.txt)", "File con separatori punto e virgola (*.csv)",
                                            "Tutti i file (*.*)"}));
    EXPECT_EQ(request.selectedFilter, 0);
    EXPECT_EQ(request.initialFile, "");
    EXPECT_FALSE(form.Modified);
    EXPECT_EQ(form.phoneBook().contactCount(), 1u);
}

// The dialog opens in the folder of the file imported last, else in the
// user's home, and offers that file again.
TEST_F(RubricaImport, TheDialogOpensWhereTheLastImportedFileLies)
{
    QTemporaryDir other;
    ASSERT_TRUE(QDir(other.path()).mkdir("elenchi"));
    const QString file = QDir(other.path()).filePath("elenchi/amici.csv");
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
    QDir(dir.path()).mkdir("cartella");
    const Case cases[] = {
        {"empty", writeBytes("vuoto.txt", "")},
        {"a folder", filePath("cartella")},
        {"gone", filePath("sparito.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.Modified = false;
        import(c.file);
        EXPECT_EQ(form.phoneBook().contactCount(), 1u);
    }
}

TEST_F(RubricaImport, EachLineChoosesItsSeparator)
{
    select({"R", "Rossi"});
    import(writeFile("misto.txt", {"Bianchi,Luca,Tel. 2", "Verdi\tAnna\tTel. 3", "Neri\tBruno;Tel. 4"}));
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
    EXPECT_EQ(childTexts(node({"R", "Rossi", "Mario"})), (std::vector<std::string>{"1", "1", "1"}));
    EXPECT_EQ(childTexts(node({"B", "Bianchi", "Luca"})), (std::vector<std::string>{"2", "2"}));
    EXPECT_EQ(form.phoneBook().contactCount(), 2u);
}

TEST_F(RubricaImport, ANumberedBackupRestoresTheQuestionMarkSurnames)
{
    import(writeFile("rubrica.0", {"?'t Hooft;Gerard;1", "?Élodie;Anne;2", "?;?"}));
    std::vector<std::string> surnames = childTexts(node({"?"}));
    std::sort(surnames.begin(), surnames.end());
    EXPECT_EQ(surnames, (std::vector<std::string>{"'t Hooft", "?", "Élodie"}));
}

TEST_F(RubricaImport, CtrlZAtALineStartEndsTheImport)
{
    import(writeBytes("fine.txt", "Bianchi;Luca;1\r\n\x1a"
                                  "Verdi;Anna;2\r\nNeri;Bruno;3\r\n"));
    EXPECT_NE(node({"B", "Bianchi", "Luca"}), nullptr);
    EXPECT_EQ(node({"V"})->childCount() + node({"N"})->childCount(), 0);
}

} // namespace
} // namespace telvox::test
