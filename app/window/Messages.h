#pragma once
// The program's two boxes: the message box for its fixed texts and the error
// box for errors that end a command. Both go through one hook, so tests can
// take the boxes over and never wait on a modal window.

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <string>

class QDialog;
class QWidget;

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
// the active window (on the screen when there is none) at its final size. A
// long text shows in a scrollable list of its lines, of bounded size. The std::string forms
// take the table's 8-bit text.
void ShowMessage(const QString& text);
void ShowMessage(const std::string& text);

// The error box: as the message box, with the stop icon.
void ShowError(const std::string& text);
// The error box for an error that ended a command.
void ShowError(const std::exception& error);

// The box that ShowMessage and ShowError show for kind and text, owned by the
// caller and not yet shown; it centres itself on over (or the screen) when
// shown. The real boxes run it modally; tests look at it.
[[nodiscard]] std::unique_ptr<QDialog> MessageBoxFor(MessageKind kind, const QString& text,
                                                     QWidget* over);

// Whether a text is shown in the scrollable box: many lines or many characters.
[[nodiscard]] bool IsLongMessage(const QString& text);

// Runs a command; an error it does not handle ends it and is shown in the
// error box, and the program goes on.
void RunCommand(const std::function<void()>& command);

}  // namespace tallovar
