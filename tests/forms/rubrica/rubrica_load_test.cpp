// SPDX-License-Identifier: MIT
// What the phone book window tells the user about the file at its first
// activation: a book it must not read, or one it put back.
#include "rubrica_fixture.h"
#include "wait.h"

#include <QFileInfo>
#include <QTest>

namespace telvox::test {
namespace {

using RubricaLoad = RubricaWindow;

// Reported once, naming the file and why; the failed load still ends the
// first activation, the window works on an empty tree, and the folder is
// left alone.
TEST_F(RubricaLoad, ABookThatIsNotAFileIsReportedOnce)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("rubrica.csv"));
    prompter.expectMessage(MessageKind::Error,
                           QString::fromUtf8("La rubrica non è un file normale:\n%1\n(è una cartella)\nNon viene "
                                             "letta né sostituita: la rubrica si apre vuota.")
                               .arg(filePath("rubrica.csv")));
    form.show();
    EXPECT_FALSE(form.FirstActivation());
    prompter.verify();
    EXPECT_FALSE(form.Modified());
    EXPECT_EQ(document.book().contactCount(), 0u);
    EXPECT_FALSE(document.unreadable()); // never replaced: no question at exit either

    document.addContactLine("Rossi;Mario");
    EXPECT_EQ(document.book().contactCount(), 1u);
    form.hide();
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_TRUE(holdsFor([&] { return QFileInfo(filePath("rubrica.csv")).isDir(); }));
    EXPECT_EQ(document.book().contactCount(), 1u);
}

TEST_F(RubricaLoad, AMissingBookIsPutBackAndTheUserTold)
{
    writeFile("rubrica.0", {"Rossi;Mario;06 1"});
    prompter.expectMessage(MessageKind::Warning,
                           QString::fromUtf8("Il file della rubrica mancava:\n%1\nÈ stato ripristinato dal salvataggio "
                                             "più recente:\n%2")
                               .arg(filePath("rubrica.csv"), filePath("rubrica.0")));
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form.FirstActivation(); }));
    prompter.verify();
    EXPECT_NE(node({"R", "Rossi", "Mario", "06 1"}), nullptr);
    EXPECT_FALSE(form.Modified());
    EXPECT_TRUE(QFileInfo(filePath("rubrica.csv")).isFile());
}

} // namespace
} // namespace telvox::test
