// SPDX-License-Identifier: MIT
#include "platform/linux/qt_prompter.h"

#include "platform/linux/input_box.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace telvox {
namespace {

// Runs `action` on the modal dialog once it is open.
void whenModalOpens(std::function<void(QWidget*)> action)
{
    // The zero-delay timer fires only once the event loop runs, which happens inside the modal
    // dialog's own loop. So the caller must call this before the call that opens the dialog,
    // because that call blocks until the dialog closes.
    QTimer::singleShot(0, [action = std::move(action)] {
        QWidget* modal = QApplication::activeModalWidget();
        // With no modal widget up, the case is reported as a failure and the action is skipped
        // instead of being handed a null widget.
        if (!modal) {
            ADD_FAILURE() << "no modal dialog open";
            return;
        }
        action(modal);
    });
}

TEST(QtPrompterTest, MessageBoxesHaveTitleIconAndButtonsByKind)
{
    // Set first because the Plain kind takes the application display name as its title, so its
    // case below expects "Telvox".
    QApplication::setApplicationDisplayName(QStringLiteral("Telvox"));
    struct Case
    {
        MessageKind kind;
        QString title;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {MessageKind::Information, "Informazione", QMessageBox::Information},
        {MessageKind::Error, "Errore", QMessageBox::Critical},
        {MessageKind::Warning, "Attenzione", QMessageBox::Warning},
        {MessageKind::Confirmation, "Conferma", QMessageBox::Question},
        {MessageKind::Plain, "Telvox", QMessageBox::NoIcon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // The text holds a newline and a <b> tag. The text and PlainText checks show the markup is
        // kept as literal characters and not rendered.
        const auto box = QtPrompter::buildMessageBox(c.kind, "Riga uno\nriga <b>due</b>", MessageButtons::Ok);
        EXPECT_EQ(box->windowTitle(), c.title);
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->text(), "Riga uno\nriga <b>due</b>");
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        // With a single OK button it is both the default and the escape button, so Enter and
        // Escape give the same answer.
        ASSERT_EQ(box->buttons().size(), 1);
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(ok->text(), "OK");
        EXPECT_EQ(box->defaultButton(), ok);
        EXPECT_EQ(box->escapeButton(), ok);
    }

    const auto question = QtPrompter::buildMessageBox(MessageKind::Confirmation, "Continuo?", MessageButtons::YesNo);
    ASSERT_EQ(question->buttons().size(), 2);
    QAbstractButton* yes = question->button(QMessageBox::Yes);
    QAbstractButton* no = question->button(QMessageBox::No);
    ASSERT_TRUE(yes && no);
    EXPECT_EQ(yes->text(), "Sì");
    EXPECT_EQ(no->text(), "No");
    // Yes is the default and No the escape button; the key cases of the next test depend on this
    // pair.
    EXPECT_EQ(question->defaultButton(), yes);
    EXPECT_EQ(question->escapeButton(), no);
}

TEST(QtPrompterTest, MessageAnswersByTheKeyPressed)
{
    struct Case
    {
        const char* name;
        MessageButtons buttons;
        Qt::Key key;
        Answer want;
    };
    // Each case follows from the default and escape buttons checked above: Escape on Yes/No gives
    // No, Enter gives Yes, and Escape on a lone OK still gives Ok.
    const Case cases[] = {
        {"Escape on Yes/No", MessageButtons::YesNo, Qt::Key_Escape, Answer::No},
        {"Enter on Yes/No", MessageButtons::YesNo, Qt::Key_Return, Answer::Yes},
        {"Escape on OK", MessageButtons::Ok, Qt::Key_Escape, Answer::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Queued before message() blocks, so the key click is delivered from inside the message
        // box's modal loop.
        whenModalOpens([key = c.key](QWidget* box) { QTest::keyClick(box, key); });
        QtPrompter prompter;
        EXPECT_EQ(prompter.message(MessageKind::Confirmation, "?", c.buttons), c.want);
    }
}

TEST(QtPrompterTest, InputBoxStartsWithTheValueSelected)
{
    const auto box = QtPrompter::buildInputBox("Modifica", "Nuovo nome:", "Rossi");
    EXPECT_EQ(box->windowTitle(), "Modifica");
    EXPECT_EQ(box->promptLabel()->text(), "Nuovo nome:");
    EXPECT_EQ(box->edit()->text(), "Rossi");
    EXPECT_EQ(box->edit()->selectedText(), "Rossi");
    // The limit of 255 applies only to typing: the cases below show a longer start value kept
    // whole, and typed input cut at 255.
    EXPECT_EQ(box->edit()->maxLength(), 255);
    EXPECT_EQ(box->okButton()->text(), "OK");
    EXPECT_TRUE(box->okButton()->isDefault());
    EXPECT_EQ(box->cancelButton()->text(), "Annulla");

    // Only typing is limited: a longer value starts whole, and nothing more
    // can be typed onto it.
    const auto tooLong = QtPrompter::buildInputBox("c", "p", QString(300, 'x'));
    EXPECT_EQ(tooLong->edit()->text(), QString(300, 'x'));
    // end(false) moves the cursor to the end without selecting, so "yz" would append instead of
    // replacing the selected value.
    tooLong->edit()->end(false);
    QTest::keyClicks(tooLong->edit(), "yz");
    EXPECT_EQ(tooLong->value(), QString(300, 'x'));

    const auto typed = QtPrompter::buildInputBox("c", "p", "");
    QTest::keyClicks(typed->edit(), QString(300, 'y'));
    // 300 characters are typed and 255 remain.
    EXPECT_EQ(typed->value(), QString(255, 'y'));
}

TEST(QtPrompterTest, InputBoxHandsBackTheValueOnlyOnOk)
{
    QtPrompter prompter;
    whenModalOpens([](QWidget* box) {
        // The edit is found by its object name, so renaming it in the input box breaks this
        // lookup.
        QLineEdit* edit = box->findChild<QLineEdit*>("InputBoxEdit");
        ASSERT_TRUE(edit);
        QTest::keyClicks(edit, "Bianchi"); // replaces the selected value
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(prompter.inputBox("Modifica", "Nome:", "Rossi"), std::optional<QString>("Bianchi"));

    whenModalOpens([](QWidget* box) {
        // The edit holds the focus, and Escape cancels, so nothing comes back even though "Verdi"
        // was typed.
        QTest::keyClicks(box->focusWidget(), "Verdi");
        QTest::keyClick(box->focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(prompter.inputBox("Modifica", "Nome:", "Rossi"), std::nullopt);
}

TEST(QtPrompterTest, APasswordBoxHidesWhatIsTypedAndKeepsItWhole)
{
    const auto box = QtPrompter::buildPasswordBox("Rubrica condivisa", "Password di ufficio su dav.esempio.it:");
    EXPECT_EQ(box->edit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(box->promptLabel()->text(), "Password di ufficio su dav.esempio.it:");
    // 304 characters, including a quote, semicolon and percent sign: longer than the input box
    // limit and still returned unchanged.
    const QString longPassword = QString(300, 'k') + "; \"%";
    QTest::keyClicks(box->edit(), longPassword);
    EXPECT_EQ(box->value(), longPassword);
    // The display text is masked, so it differs from the real value.
    EXPECT_NE(box->edit()->displayText(), longPassword);

    QtPrompter prompter;
    whenModalOpens([](QWidget* shown) {
        QTest::keyClicks(shown->focusWidget(), "segreto");
        QTest::keyClick(shown->focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(prompter.passwordBox("Rubrica condivisa", "Password:"), std::optional<QString>("segreto"));
}

TEST(QtPrompterTest, OpenFileDialogShowsTheRequest)
{
    QTemporaryDir dir;
    const QString previous = dir.filePath("contatti.txt");
    QFile file(previous);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    OpenFileRequest request;
    request.title = "Importa";
    request.filters = QStringList{"File di solo testo (*.txt)", "File CSV (*.csv)"};
    // selectedFilter is an index into filters: 1 picks "File CSV (*.csv)".
    request.selectedFilter = 1;
    request.directory = dir.path();
    request.initialFile = previous;
    const auto dialog = QtPrompter::buildOpenFileDialog(request);
    EXPECT_EQ(dialog->windowTitle(), "Importa");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->nameFilters(), request.filters);
    EXPECT_EQ(dialog->selectedNameFilter(), "File CSV (*.csv)");
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_TRUE(dialog->isSizeGripEnabled());
}

TEST(QtPrompterTest, SaveFileDialogShowsTheRequestAndTakesTheFiltersExtension)
{
    QTemporaryDir dir;
    SaveFileRequest request;
    request.title = "Esporta";
    request.filters = QStringList{"Contatti vCard (*.vcf)", "File CSV (*.csv)"};
    // Index 0 picks the vCard filter, and the default suffix "vcf" is taken from its "*.vcf"
    // pattern.
    request.selectedFilter = 0;
    request.initialFile = dir.filePath("contatti.vcf");
    const auto dialog = QtPrompter::buildSaveFileDialog(request);
    EXPECT_EQ(dialog->windowTitle(), "Esporta");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog->nameFilters(), request.filters);
    EXPECT_EQ(dialog->selectedNameFilter(), "Contatti vCard (*.vcf)");
    EXPECT_EQ(dialog->defaultSuffix(), "vcf");
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath());
    // The user picks the other filter: a name typed without extension gets its one.
    Q_EMIT dialog->filterSelected("File CSV (*.csv)");
    EXPECT_EQ(dialog->defaultSuffix(), "csv");
}

// The dialog opens in the folder asked for, and the full path of an existing
// file of any offered type can be typed, whichever filter is chosen.
TEST(QtPrompterTest, OpenFileDialogTakesATypedPathOfAnyOfferedType)
{
    QTemporaryDir start;
    const QString typed = start.filePath("amici.csv");
    // One file of each of two offered types is made, and the .csv one is the path that will be
    // typed.
    for (const QString& path : {start.filePath("vecchi.txt"), typed}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    OpenFileRequest request;
    request.title = "Importa Rubrica...";
    request.filters =
        QStringList{"File di solo testo (*.txt)", "File con separatori punto e virgola (*.csv)", "Tutti i file (*.*)"};
    request.directory = start.path();

    bool opened = false;
    bool openEnabled = false;
    whenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_TRUE(dialog);
        // Canonical paths are compared because the temporary folder's path may pass through
        // symbolic links.
        opened = QDir(dialog->directory()).canonicalPath() == QDir(start.path()).canonicalPath();
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        // Without the dialog's own widgets the test cannot type a name, so it rejects the dialog
        // to let openFile return instead of hanging.
        if (!name || !buttons) {
            ADD_FAILURE() << "not the file dialog's own controls";
            dialog->reject();
            return;
        }
        // Once the folder is read, the file of another type is known and
        // hidden by the chosen filter.
        auto* files = dialog->findChild<QFileSystemModel*>();
        ASSERT_TRUE(files);
        // The file system model reads the folder in the background; waiting for rows makes sure
        // the typed file is already known to the dialog.
        EXPECT_TRUE(QTest::qWaitFor([&] { return files->rowCount(files->index(start.path())) > 0; }));
        dialog->activateWindow();
        // Key clicks need an active window, so the test waits for activation before typing.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        name->setFocus();
        QTest::keyClicks(name, typed);
        QPushButton* open = buttons->button(QDialogButtonBox::Open);
        // The Open button may stay disabled until the typed name is accepted, so its state is
        // polled for up to two seconds.
        openEnabled = QTest::qWaitFor([&] { return open->isEnabled(); }, 2000);
        // A refusal ("File not found") would wait for an answer inside the
        // click: the moment such a box shows, close it.
        QTimer refusal;
        QObject::connect(&refusal, &QTimer::timeout, dialog, [dialog] {
            if (QWidget* box = QApplication::activeModalWidget(); box && box != dialog) {
                ADD_FAILURE() << "the dialog refused the file";
                box->close();
            }
        });
        refusal.start(20);
        if (openEnabled)
            open->click();
        refusal.stop();
        // If Open was never enabled, or the click did not close the dialog, rejecting it lets
        // openFile return so the expectation below fails rather than blocking.
        if (dialog->isVisible())
            dialog->reject();
    });
    QtPrompter prompter;
    // The exact typed path must come back, whichever filter was showing.
    EXPECT_EQ(prompter.openFile(request), std::optional<QString>(typed));
    EXPECT_TRUE(opened) << "the dialog opened elsewhere";
    EXPECT_TRUE(openEnabled) << "the Open button stayed greyed";
}

} // namespace
} // namespace telvox
