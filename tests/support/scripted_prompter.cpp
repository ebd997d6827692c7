// SPDX-License-Identifier: MIT
#include "scripted_prompter.h"

#include <QTest>

#include <gtest/gtest.h>

namespace telvox::test {

namespace {
// checkMessage compares these names as strings, so a mismatched kind prints readable words; "?"
// covers a value outside the enum.
const char* kindName(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Plain:
        return "plain";
    case MessageKind::Information:
        return "information";
    case MessageKind::Error:
        return "error";
    case MessageKind::Warning:
        return "warning";
    case MessageKind::Confirmation:
        return "confirmation";
    }
    return "?";
}
} // namespace

ScriptedPrompter::~ScriptedPrompter()
{
    // Entries that were scripted but never consumed fail the test even when the test never calls
    // verify() itself.
    verify();
}

ScriptedPrompter& ScriptedPrompter::expectMessage(MessageKind kind, const QString& text, Answer answer)
{
    Entry e;
    e.type = Type::Message;
    e.kind = kind;
    e.text = text;
    e.answer = answer;
    // Entries queue at the back and take() consumes them from the front, so prompts must come in
    // the order they were scripted; *this allows chaining.
    m_script.push_back(std::move(e));
    return *this;
}

ScriptedPrompter& ScriptedPrompter::expectMessageClosedByItself(MessageKind kind, const QString& text)
{
    expectMessage(kind, text);
    // expectMessage has just appended, so back() is that entry. Only messageWhile() consumes such
    // an entry quietly; message() reports it as a failure.
    m_script.back().closesByItself = true;
    return *this;
}

ScriptedPrompter& ScriptedPrompter::expectInput(const QString& caption, const QString& prompt,
                                                const QString& shownValue, std::optional<QString> value)
{
    Entry e;
    e.type = Type::Input;
    e.text = caption;
    e.prompt = prompt;
    e.shownValue = shownValue;
    e.value = std::move(value);
    m_script.push_back(std::move(e));
    return *this;
}

ScriptedPrompter& ScriptedPrompter::expectPassword(const QString& caption, const QString& prompt,
                                                   std::optional<QString> value)
{
    // A password box is an input box that starts empty.
    expectInput(caption, prompt, QString(), std::move(value));
    // The distinct type stops an inputBox() call from consuming a scripted password box, and the
    // reverse.
    m_script.back().type = Type::Password;
    return *this;
}

ScriptedPrompter& ScriptedPrompter::expectOpenFile(std::optional<QString> file)
{
    Entry e;
    e.type = Type::OpenFile;
    e.value = std::move(file);
    m_script.push_back(std::move(e));
    return *this;
}

ScriptedPrompter& ScriptedPrompter::expectSaveFile(std::optional<QString> file, int filter)
{
    Entry e;
    e.type = Type::SaveFile;
    // Save-file dialogs are not compared by caption, so text serves only to name the entry in
    // failure messages from verify() and take().
    e.text = file ? "save-file dialog: " + *file : QStringLiteral("save-file dialog (cancelled)");
    e.value = std::move(file);
    e.filter = filter;
    m_script.push_back(std::move(e));
    return *this;
}

ScriptedPrompter& ScriptedPrompter::whileOpen(std::function<void()> action)
{
    if (m_script.empty()) {
        ADD_FAILURE() << "whileOpen() needs a prompt before it";
        return *this;
    }
    // take() runs the action when this entry is consumed, before its answer goes back, so it
    // happens while the box counts as open.
    m_script.back().action = std::move(action);
    return *this;
}

void ScriptedPrompter::verify()
{
    for (const Entry& e : m_script)
        ADD_FAILURE() << "expected prompt never shown: " << e.text.toStdString();
    // Clearing keeps the destructor's own verify() from reporting the same entries again after an
    // explicit call.
    m_script.clear();
}

std::optional<ScriptedPrompter::Entry> ScriptedPrompter::take(Type type, const char* what)
{
    if (m_script.empty()) {
        ADD_FAILURE() << "unexpected " << what;
        return std::nullopt;
    }
    // The entry is removed even when its type does not match, so the following prompts still line
    // up with the following entries. A mismatched entry's action never runs.
    Entry e = std::move(m_script.front());
    m_script.pop_front();
    if (e.type != type) {
        ADD_FAILURE() << "expected another prompt than a " << what << " (next scripted: " << e.text.toStdString()
                      << ")";
        return std::nullopt;
    }
    if (e.action)
        e.action();
    return e;
}

Answer ScriptedPrompter::message(MessageKind kind, const QString& text, MessageButtons buttons)
{
    auto e = take(Type::Message, "message box");
    // The fallback is always a button the box really has: No for a Yes/No box, otherwise Ok.
    const Answer fallback = buttons == MessageButtons::YesNo ? Answer::No : Answer::Ok;
    if (!e) {
        ADD_FAILURE() << "  the box said (" << kindName(kind) << "): " << text.toStdString();
        return fallback;
    }
    checkMessage(*e, kind, text);
    if (e->closesByItself)
        ADD_FAILURE() << "a box that cannot close by itself was scripted to: " << text.toStdString();
    // The scripted answer must be one of the box's buttons: a question shown
    // with OK alone, or a notice shown with Yes and No, is a fault.
    const bool yesNoAnswer = e->answer == Answer::Yes || e->answer == Answer::No;
    // Example: an entry answering Ok for a box with Yes and No gives yesNoAnswer false against
    // true, so the test fails and the call returns No.
    if (yesNoAnswer != (buttons == MessageButtons::YesNo)) {
        ADD_FAILURE() << "the box has " << (buttons == MessageButtons::YesNo ? "Yes and No" : "OK alone")
                      << ", the script answers otherwise: " << text.toStdString();
        return fallback;
    }
    return e->answer;
}

void ScriptedPrompter::checkMessage(const Entry& e, MessageKind kind, const QString& text)
{
    EXPECT_EQ(kindName(e.kind), std::string(kindName(kind))) << text.toStdString();
    EXPECT_EQ(e.text.toStdString(), text.toStdString());
}

std::optional<Answer> ScriptedPrompter::messageWhile(MessageKind kind, const QString& text, MessageButtons buttons,
                                                     const std::function<bool()>& stillWanted)
{
    // Only a front entry marked closesByItself takes this branch. Any other entry goes to
    // message(), which also fails on a closesByItself entry that is not at the front.
    if (!m_script.empty() && m_script.front().type == Type::Message && m_script.front().closesByItself) {
        // The test just above has checked that the front entry is a Message, so take() cannot
        // return nothing here.
        const Entry e = *take(Type::Message, "message box");
        checkMessage(e, kind, text);
        // Asked as the real box asks, with the event loop running meanwhile.
        if (!QTest::qWaitFor([&] { return !stillWanted(); }, 30000))
            ADD_FAILURE() << "the box never closed by itself: " << text.toStdString();
        return std::nullopt;
    }
    // The user answers before anything closes the box.
    return message(kind, text, buttons);
}

std::optional<QString> ScriptedPrompter::answerInput(Type type, const char* what, const QString& caption,
                                                     const QString& prompt, const QString& value)
{
    auto e = take(type, what);
    if (!e) {
        ADD_FAILURE() << "  " << what << ": " << caption.toStdString() << " / " << prompt.toStdString();
        return std::nullopt;
    }
    EXPECT_EQ(e->text.toStdString(), caption.toStdString());
    EXPECT_EQ(e->prompt.toStdString(), prompt.toStdString());
    // passwordBox() passes an empty value, which matches the empty shownValue that
    // expectPassword() stores.
    EXPECT_EQ(e->shownValue.toStdString(), value.toStdString());
    return e->value;
}

std::optional<QString> ScriptedPrompter::inputBox(const QString& caption, const QString& prompt, const QString& value)
{
    return answerInput(Type::Input, "input box", caption, prompt, value);
}

std::optional<QString> ScriptedPrompter::passwordBox(const QString& caption, const QString& prompt)
{
    return answerInput(Type::Password, "password box", caption, prompt, QString());
}

std::optional<QString> ScriptedPrompter::openFile(const OpenFileRequest& request)
{
    // The request is stored before take(), so lastOpenFileRequest() shows the call even when the
    // dialog was not expected.
    m_lastOpenFile = request;
    auto e = take(Type::OpenFile, "open-file dialog");
    if (!e)
        return std::nullopt;
    return e->value;
}

std::optional<SaveFileAnswer> ScriptedPrompter::saveFile(const SaveFileRequest& request)
{
    m_lastSaveFile = request;
    auto e = take(Type::SaveFile, "save-file dialog");
    // A scripted Cancel and a failed match both return nothing; the filter index goes back only
    // together with a file.
    if (!e || !e->value)
        return std::nullopt;
    return SaveFileAnswer{*e->value, e->filter};
}

} // namespace telvox::test
