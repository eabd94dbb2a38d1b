/*
 * Shows the program's message and error boxes through one replaceable hook. When a hook is set,
 * every box goes to it; otherwise a modal QMessageBox is shown. Texts given as std::string are
 * read as the locale's 8-bit text, and error texts pass through ErrorBoxText first. RunCommand
 * runs a command and turns any std::exception that escapes it into an error box, so the caller
 * continues.
 */
#include "app/Messages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <new>

#include "core/Errors.h"

namespace tallovar {

namespace {

MessageHook& Hook() {
    static MessageHook hook;
    return hook;
}

QString FromLocal8Bit(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// Tied to the active window so the window manager keeps it in front, but
// placed at the screen's centre rather than over the window.
void ShowBox(MessageKind kind, const QString& text) {
    // The Error kind gets the Critical icon; a message gets no icon.
    QMessageBox box(kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    ApplicationTitle(), text, QMessageBox::Ok, QApplication::activeWindow());
    // Plain text, so cell text that looks like markup is shown exactly as typed.
    box.setTextFormat(Qt::PlainText);
    // Sizes the box now so that frameGeometry gives its real extent for the centring below.
    box.adjustSize();
    // Takes the active window's screen, else the screen under the mouse, else the primary screen;
    // if none is found, the box stays where Qt places it.
    QScreen* screen = QApplication::activeWindow() != nullptr
                          ? QApplication::activeWindow()->screen()
                          : QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        QRect frame = box.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        box.move(frame.topLeft());
    }
    // A busy cursor of the command must not hide the box's own.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (busy) QApplication::restoreOverrideCursor();
}

void Show(MessageKind kind, const QString& text) {
    if (Hook())
        Hook()(kind, text);
    else
        ShowBox(kind, text);
}

}  // namespace

MessageHook SetMessageHook(MessageHook hook) {
    MessageHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

QString ApplicationTitle() {
    return QCoreApplication::applicationName();
}

void ShowMessage(const QString& text) {
    Show(MessageKind::Message, text);
}

void ShowMessage(const std::string& text) {
    ShowMessage(FromLocal8Bit(text));
}

void ShowError(const std::string& text) {
    Show(MessageKind::Error, FromLocal8Bit(ErrorBoxText(text)));
}

void ShowError(const std::exception& error) {
    Show(MessageKind::Error, FromLocal8Bit(ErrorBoxText(error)));
}

void RunCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        ShowError(error);
    }
}

}  // namespace tallovar
