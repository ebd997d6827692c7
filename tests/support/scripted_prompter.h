// SPDX-License-Identifier: MIT
#pragma once

#include "platform/api/prompter.h"

#include <QString>

#include <deque>
#include <functional>
#include <optional>

namespace telvox::test {

// A Prompter that answers from a script of expected prompts. It fails the
// running test on a prompt it did not expect, on a kind, text or buttons that
// differ, and (at destruction or verify()) on entries left over.
class ScriptedPrompter : public Prompter
{
public:
    ~ScriptedPrompter() override;

    // Expect a message box of this kind and text; answer with `answer`, which
    // also tells its buttons: Ok for a box with OK alone, Yes or No for one
    // with Yes and No.
    ScriptedPrompter& expectMessage(MessageKind kind, const QString& text, Answer answer = Answer::Ok);
    // Expect a box shown with messageWhile() that closes by itself: the
    // script waits (up to a generous deadline) until the box is no longer
    // wanted, as a real box would stay open until then.
    ScriptedPrompter& expectMessageClosedByItself(MessageKind kind, const QString& text);
    // Expect an input box; answer with `value` (nullopt = Cancel).
    ScriptedPrompter& expectInput(const QString& caption, const QString& prompt, const QString& shownValue,
                                  std::optional<QString> value);
    // Expect a password box; answer with `value` (nullopt = Cancel).
    ScriptedPrompter& expectPassword(const QString& caption, const QString& prompt, std::optional<QString> value);
    // Expect the open-file dialog; answer with `file` (nullopt = Cancel).
    ScriptedPrompter& expectOpenFile(std::optional<QString> file);
    // Expect the save-file dialog; answer with `file` chosen under the
    // filter at `filter` (nullopt = Cancel).
    ScriptedPrompter& expectSaveFile(std::optional<QString> file, int filter = 0);
    // Runs while a message box is open (e.g. to look at the serial port).
    ScriptedPrompter& whileOpen(std::function<void()> action);

    // Fails the test when script entries are left; clears them.
    void verify();

    int beeps() const { return m_beeps; }
    const OpenFileRequest& lastOpenFileRequest() const { return m_lastOpenFile; }
    const SaveFileRequest& lastSaveFileRequest() const { return m_lastSaveFile; }

    Answer message(MessageKind kind, const QString& text, MessageButtons buttons) override;
    std::optional<Answer> messageWhile(MessageKind kind, const QString& text, MessageButtons buttons,
                                       const std::function<bool()>& stillWanted) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& value) override;
    std::optional<QString> passwordBox(const QString& caption, const QString& prompt) override;
    std::optional<QString> openFile(const OpenFileRequest& request) override;
    std::optional<SaveFileAnswer> saveFile(const SaveFileRequest& request) override;
    void beep() override { ++m_beeps; }

private:
    enum class Type { Message, Input, Password, OpenFile, SaveFile };
    struct Entry
    {
        Type type = Type::Message;
        MessageKind kind = MessageKind::Plain;
        QString text;
        QString prompt;
        QString shownValue;
        Answer answer = Answer::Ok;
        std::optional<QString> value;
        int filter = 0;
        std::function<void()> action;
        bool closesByItself = false;
    };

    void checkMessage(const Entry& e, MessageKind kind, const QString& text);

    std::optional<Entry> take(Type type, const char* what);
    // Answers an input or password box from the next entry.
    std::optional<QString> answerInput(Type type, const char* what, const QString& caption, const QString& prompt,
                                       const QString& value);

    std::deque<Entry> m_script;
    OpenFileRequest m_lastOpenFile;
    SaveFileRequest m_lastSaveFile;
    int m_beeps = 0;
};

} // namespace telvox::test
