#pragma once
// A fixture for tests that drive the real main window: a temporary folder for
// the settings file and other files, message boxes and file dialogs taken
// over (recorded, and answered from a queue), an empty clipboard.

#include <gtest/gtest.h>

#include <QAction>
#include <QString>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/dialogs/FileDialogs.h"
#include "app/window/Messages.h"
#include "app/window/Unit1.h"

namespace tallovar::testing {

class WindowFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A window on this test's settings file; the running test program is its
    // executable.
    [[nodiscard]] std::unique_ptr<TForm1> CreateWindow();
    [[nodiscard]] std::unique_ptr<TForm1> CreateWindow(const QString& executablePath);
    // Shows the window and waits until it has the keyboard.
    void Activate(TForm1& window);

    [[nodiscard]] QString Path(const QString& name) const;
    static void WriteFile(const QString& path, const std::string& bytes);
    [[nodiscard]] static std::string ReadFile(const QString& path);
    // A Unix socket at the path (its folder made first): it exists like a
    // file, but opening it for reading fails, even for root.
    static void MakeUnreadableFile(const QString& path);
    [[nodiscard]] QString IniFile() const { return iniFile_; }
    // Where this test's windows keep their table at close.
    [[nodiscard]] QString RecoveryFile() const {
        return temp_.filePath(QStringLiteral("data/PlixSoft/Tallovar/Recovery.tab"));
    }
    [[nodiscard]] bool IniExists() const;
    [[nodiscard]] std::string Ini() const { return ReadFile(iniFile_); }
    // The value of a key of the section with the empty name, or nothing.
    [[nodiscard]] std::optional<std::string> IniValue(const std::string& key) const;

    // The next dialog chooses this path; with the queue empty a dialog is
    // cancelled.
    void Choose(const QString& path) { answers_.push_back(path); }
    void Cancel() { answers_.push_back(QString()); }

    std::vector<FileDialog> dialogs;                        // as shown
    std::vector<std::pair<MessageKind, QString>> messages;  // as shown

  private:
    QTemporaryDir temp_;
    QString iniFile_;
    std::deque<QString> answers_;  // a null text cancels
    MessageHook previousMessages_;
    FileDialogHook previousDialogs_;
};

// The window's action of that object name ("Open1", "Undo1", ...).
QAction* Item(TForm1& window, const char* name);

}  // namespace tallovar::testing
