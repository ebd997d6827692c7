// SPDX-License-Identifier: MIT
#pragma once

#include "platform/api/prompter.h"

#include <memory>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace telvox {

class InputBox;

// The prompts as real Qt dialogs, modal over the active window. The builders
// make each dialog ready to show without running it, so its set-up can be
// checked on its own.
class QtPrompter : public Prompter
{
public:
    Answer message(MessageKind kind, const QString& text, MessageButtons buttons = MessageButtons::Ok) override;
    std::optional<Answer> messageWhile(MessageKind kind, const QString& text, MessageButtons buttons,
                                       const std::function<bool()>& stillWanted) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& value) override;
    std::optional<QString> passwordBox(const QString& caption, const QString& prompt) override;
    std::optional<QString> openFile(const OpenFileRequest& request) override;
    std::optional<SaveFileAnswer> saveFile(const SaveFileRequest& request) override;
    void beep() override;

    // Title and icon by kind ("Informazione", "Errore", "Attenzione",
    // "Conferma"; a plain box has the application's title and no icon).
    // Yes/No: Yes is the default, Escape answers No. OK alone: Escape is OK.
    static std::unique_ptr<QMessageBox> buildMessageBox(MessageKind kind, const QString& text, MessageButtons buttons,
                                                        QWidget* parent = nullptr);
    static std::unique_ptr<InputBox> buildInputBox(const QString& caption, const QString& prompt, const QString& value,
                                                   QWidget* parent = nullptr);
    // The input box empty, with what is typed hidden and no length limit.
    static std::unique_ptr<InputBox> buildPasswordBox(const QString& caption, const QString& prompt,
                                                      QWidget* parent = nullptr);
    // Existing files only, the request's filters with its selected one, the
    // previous file preselected.
    static std::unique_ptr<QFileDialog> buildOpenFileDialog(const OpenFileRequest& request, QWidget* parent = nullptr);
    // Any file name, the request's filters with its selected one, a name
    // typed without extension taking the selected filter's.
    static std::unique_ptr<QFileDialog> buildSaveFileDialog(const SaveFileRequest& request, QWidget* parent = nullptr);
};

} // namespace telvox
