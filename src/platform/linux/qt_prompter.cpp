// SPDX-License-Identifier: MIT
#include "platform/linux/qt_prompter.h"

#include "platform/linux/input_box.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <chrono>

namespace telvox {

namespace {

// Plain, and any value the cases do not list, takes the application's display name as the title.
QString titleFor(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information:
        return QStringLiteral("Informazione");
    case MessageKind::Error:
        return QStringLiteral("Errore");
    case MessageKind::Warning:
        return QStringLiteral("Attenzione");
    case MessageKind::Confirmation:
        return QStringLiteral("Conferma");
    case MessageKind::Plain:
        break;
    }
    return QGuiApplication::applicationDisplayName();
}

QMessageBox::Icon iconFor(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    case MessageKind::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

// "Contatti vCard (*.vcf)" -> "vcf"; empty when the filter has no single extension.
QString filterSuffix(const QString& filter)
{
    // Only one extension in parentheses matches: "Testo (*.txt)" gives "txt", while "Tutti (*)" or
    // "(*.txt *.csv)" give an empty suffix.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\(\\*\\.(\\w+)\\)")).match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

// Returns the box without showing it; message() and messageWhile() run it and read the clicked
// button.
std::unique_ptr<QMessageBox> QtPrompter::buildMessageBox(MessageKind kind, const QString& text, MessageButtons buttons,
                                                         QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(iconFor(kind));
    box->setWindowTitle(titleFor(kind));
    box->setText(text);
    // Plain text, so a '<' or '&' in names or numbers is shown as typed instead of being read as
    // markup.
    box->setTextFormat(Qt::PlainText);
    if (buttons == MessageButtons::YesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // The texts are set after setStandardButtons(), because button() returns null for a button
        // the box does not have yet.
        box->button(QMessageBox::Yes)->setText(QStringLiteral("Sì"));
        box->button(QMessageBox::No)->setText(QStringLiteral("No"));
        box->setDefaultButton(QMessageBox::Yes);
        // Escape, or closing the window, counts as a click on No, so message() answers No and not
        // an empty result.
        box->setEscapeButton(QMessageBox::No);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
        box->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
        box->setDefaultButton(QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Ok);
    }
    return box;
}

std::unique_ptr<InputBox> QtPrompter::buildInputBox(const QString& caption, const QString& prompt, const QString& value,
                                                    QWidget* parent)
{
    return std::make_unique<InputBox>(caption, prompt, value, parent);
}

std::unique_ptr<InputBox> QtPrompter::buildPasswordBox(const QString& caption, const QString& prompt, QWidget* parent)
{
    auto box = std::make_unique<InputBox>(caption, prompt, QString(), parent);
    box->edit()->setEchoMode(QLineEdit::Password);
    // A password is taken as the server knows it: none is cut short.
    box->edit()->setMaxLength(32767);
    return box;
}

std::unique_ptr<QFileDialog> QtPrompter::buildOpenFileDialog(const OpenFileRequest& request, QWidget* parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent, request.title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(request.filters);
    // A selectedFilter outside the list, such as -1, leaves the dialog on its first filter.
    if (request.selectedFilter >= 0 && request.selectedFilter < request.filters.size())
        dialog->selectNameFilter(request.filters.at(request.selectedFilter));
    // The chosen filter greys out the other files instead of hiding them: a
    // hidden file is unknown to the dialog, which would refuse its full path
    // typed by the user even though another offered filter takes it.
    if (auto* files = dialog->findChild<QFileSystemModel*>())
        files->setNameFilterDisables(true);
    if (!request.directory.isEmpty())
        dialog->setDirectory(request.directory);
    if (!request.initialFile.isEmpty())
        dialog->selectFile(QFileInfo(request.initialFile).fileName());
    dialog->setSizeGripEnabled(true);
    return dialog;
}

std::unique_ptr<QFileDialog> QtPrompter::buildSaveFileDialog(const SaveFileRequest& request, QWidget* parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent, request.title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(request.filters);
    if (request.selectedFilter >= 0 && request.selectedFilter < request.filters.size()) {
        dialog->selectNameFilter(request.filters.at(request.selectedFilter));
        // With "Contatti vCard (*.vcf)" chosen, typing "rubrica" saves "rubrica.vcf"; a filter
        // with no single extension clears the suffix, and nothing is added.
        dialog->setDefaultSuffix(filterSuffix(request.filters.at(request.selectedFilter)));
    }
    QFileDialog* raw = dialog.get();
    // The dialog is the context object, so the connection ends with it; the suffix then follows
    // whatever filter the user picks.
    QObject::connect(raw, &QFileDialog::filterSelected, raw,
                     [raw](const QString& filter) { raw->setDefaultSuffix(filterSuffix(filter)); });
    if (!request.initialFile.isEmpty()) {
        const QFileInfo initial(request.initialFile);
        // The save dialog opens in initialFile's folder; a relative name is resolved against the
        // current working folder.
        dialog->setDirectory(initial.absolutePath());
        dialog->selectFile(initial.fileName());
    }
    dialog->setSizeGripEnabled(true);
    return dialog;
}

Answer QtPrompter::message(MessageKind kind, const QString& text, MessageButtons buttons)
{
    // The active window becomes the parent; when there is none, the box has no parent.
    const auto box = buildMessageBox(kind, text, buttons, QApplication::activeWindow());
    box->exec();
    const QAbstractButton* clicked = box->clickedButton();
    if (buttons == MessageButtons::YesNo)
        return clicked == box->button(QMessageBox::Yes) ? Answer::Yes : Answer::No;
    return Answer::Ok;
}

std::optional<Answer> QtPrompter::messageWhile(MessageKind kind, const QString& text, MessageButtons buttons,
                                               const std::function<bool()>& stillWanted)
{
    const auto box = buildMessageBox(kind, text, buttons, QApplication::activeWindow());
    bool closedByItself = false;
    QTimer poll;
    poll.setInterval(std::chrono::milliseconds(50));
    // The box is the context object; the lambda holds references to locals that live until after
    // exec() returns.
    QObject::connect(&poll, &QTimer::timeout, box.get(), [&] {
        if (stillWanted())
            return;
        closedByItself = true;
        // Stopping first means stillWanted is not asked again while the box is closing.
        poll.stop();
        // done() ends exec() with no button clicked, and closedByItself marks that case as not
        // answered by the user.
        box->done(QMessageBox::Cancel);
    });
    poll.start();
    box->exec();
    poll.stop();
    const QAbstractButton* clicked = box->clickedButton();
    // No button: closed by itself, or the event loops were told to end.
    if (closedByItself || !clicked)
        return std::nullopt;
    if (buttons == MessageButtons::YesNo)
        return clicked == box->button(QMessageBox::Yes) ? Answer::Yes : Answer::No;
    return Answer::Ok;
}

std::optional<QString> QtPrompter::inputBox(const QString& caption, const QString& prompt, const QString& value)
{
    const auto box = buildInputBox(caption, prompt, value, QApplication::activeWindow());
    // Cancel or closing gives nullopt; an accepted empty text is an empty string, not nullopt.
    if (box->exec() != QDialog::Accepted)
        return std::nullopt;
    return box->value();
}

std::optional<QString> QtPrompter::passwordBox(const QString& caption, const QString& prompt)
{
    const auto box = buildPasswordBox(caption, prompt, QApplication::activeWindow());
    if (box->exec() != QDialog::Accepted)
        return std::nullopt;
    return box->value();
}

std::optional<QString> QtPrompter::openFile(const OpenFileRequest& request)
{
    const auto dialog = buildOpenFileDialog(request, QApplication::activeWindow());
    // An accepted dialog with no file selected is treated like a cancel.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().constFirst();
}

std::optional<SaveFileAnswer> QtPrompter::saveFile(const SaveFileRequest& request)
{
    const auto dialog = buildSaveFileDialog(request, QApplication::activeWindow());
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    // indexOf gives -1 when the chosen filter is not one of request.filters, for example when none
    // were given.
    return SaveFileAnswer{dialog->selectedFiles().constFirst(),
                          static_cast<int>(request.filters.indexOf(dialog->selectedNameFilter()))};
}

void QtPrompter::beep()
{
    // The platform's alert sound, played through QApplication.
    QApplication::beep();
}

} // namespace telvox
