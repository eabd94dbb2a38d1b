#pragma once
// The program's two boxes: the message box for its fixed texts and the error
// box for errors that end a command. Both go through one hook, so tests can
// take the boxes over and never wait on a modal window.

#include <QString>
#include <exception>
#include <functional>
#include <string>

namespace tallovar {

enum class MessageKind { Message, Error };

// Receives every box: its kind and the text as shown (an error's full stop
// already added).
using MessageHook = std::function<void(MessageKind kind, const QString& text)>;

// Replaces the hook (an empty hook brings back the real boxes); gives the one
// it replaced.
MessageHook SetMessageHook(MessageHook hook);

// The title of every box: the application's name.
[[nodiscard]] QString ApplicationTitle();

// The message box: the title, no icon, the text and one OK button, centred on
// the screen. The std::string forms take the table's 8-bit text.
void ShowMessage(const QString& text);
void ShowMessage(const std::string& text);

// The error box: as the message box, with the stop icon.
void ShowError(const std::string& text);
// The error box for an error that ended a command.
void ShowError(const std::exception& error);

// Runs a command; an error it does not handle ends it and is shown in the
// error box, and the program goes on.
void RunCommand(const std::function<void()>& command);

}  // namespace tallovar
