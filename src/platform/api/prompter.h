// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace telvox {

// The kind of a message box: it sets the icon and the title.
enum class MessageKind { Plain, Information, Error, Warning, Confirmation };

enum class MessageButtons { Ok, YesNo };

enum class Answer { Ok, Yes, No, Cancel };

// What the open-file dialog shows.
struct OpenFileRequest
{
    QString title;
    QStringList filters;    // e.g. "File di solo testo (*.txt)"
    int selectedFilter = 0; // index into filters
    QString directory;      // the folder the dialog opens in
    QString initialFile;    // the file chosen the previous time, if any
};

// What the save-file dialog shows.
struct SaveFileRequest
{
    QString title;
    QStringList filters;    // e.g. "Contatti vCard (*.vcf)"
    int selectedFilter = 0; // index into filters
    QString initialFile;    // the file chosen the previous time, if any
};

// The file chosen in the save-file dialog and the filter selected there.
struct SaveFileAnswer
{
    QString file;
    int filter = 0;
};

// Everything the program asks the user goes through here, so tests can answer
// by script while the application uses real Qt dialogs.
class Prompter
{
public:
    virtual ~Prompter() = default;

    // Shows a modal message box; a line break inside text is "\n".
    virtual Answer message(MessageKind kind, const QString& text, MessageButtons buttons = MessageButtons::Ok) = 0;

    // Shows a modal message box like message(), which also closes by itself
    // as soon as `stillWanted` answers false; it is asked every few tens of
    // milliseconds while the box is open. Returns nothing when the box closed
    // that way, or because Telvox is ending.
    virtual std::optional<Answer> messageWhile(MessageKind kind, const QString& text, MessageButtons buttons,
                                               const std::function<bool()>& stillWanted) = 0;

    // A centred input box holding `value` all selected, 255 characters at most.
    // Returns the edited value on OK, nothing on Cancel.
    virtual std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& value) = 0;

    // An input box for a password: it starts empty and shows dots for what
    // is typed. Returns the typed text on OK, nothing on Cancel.
    virtual std::optional<QString> passwordBox(const QString& caption, const QString& prompt) = 0;

    // The open-file dialog; returns the chosen existing file, nothing on cancel.
    virtual std::optional<QString> openFile(const OpenFileRequest& request) = 0;

    // The save-file dialog (it asks before replacing an existing file);
    // returns the chosen file, nothing on cancel.
    virtual std::optional<SaveFileAnswer> saveFile(const SaveFileRequest& request) = 0;

    // The desktop's default message beep.
    virtual void beep() = 0;
};

} // namespace telvox
