/*
 * Gives each test a sandbox for driving the real main window. SetUp points the settings file into
 * a fresh temporary folder, empties the clipboard and swaps in message and file-dialog hooks; the
 * hooks record into the public vectors and answer each dialog from the queue filled by Choose and
 * Cancel. TearDown puts the earlier hooks back. CreateWindow passes the settings path, executable
 * path and recovery path to TForm1 as file-system bytes. The remaining helpers read and write
 * files, plant a file that cannot be read, and pull one key from the settings file.
 */
#include "WindowFixture.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "tests/support/Files.h"

namespace tallovar::testing {

void WindowFixture::SetUp() {
    ASSERT_TRUE(temp_.isValid());
    iniFile_ = temp_.filePath(QStringLiteral("config/PlixSoft/Tallovar/Tallovar.ini"));
    // The hook that was in place is kept so that TearDown can restore it; until then every message
    // goes into messages instead.
    previousMessages_ = SetMessageHook(
        [this](MessageKind kind, const QString& text) { messages.emplace_back(kind, text); });
    previousDialogs_ = SetFileDialogHook([this](const FileDialog& dialog) {
        dialogs.push_back(dialog);
        // With no queued answer the dialog gets nothing, which cancels it.
        if (answers_.empty()) return std::optional<QString>();
        const QString answer = answers_.front();
        answers_.pop_front();
        // Cancel queues a null QString and it is mapped to nothing here; an empty but non-null
        // string is still returned as a path.
        return answer.isNull() ? std::nullopt : std::optional<QString>(answer);
    });
    // Emptied so that text copied by an earlier test cannot reach this one.
    QGuiApplication::clipboard()->clear();
}

void WindowFixture::TearDown() {
    SetMessageHook(std::move(previousMessages_));
    SetFileDialogHook(std::move(previousDialogs_));
}

std::unique_ptr<TForm1> WindowFixture::CreateWindow() {
    return CreateWindow(QCoreApplication::applicationFilePath());
}

std::unique_ptr<TForm1> WindowFixture::CreateWindow(const QString& executablePath) {
    return std::make_unique<TForm1>(
        FormEnvironment{QFile::encodeName(iniFile_).toStdString(), executablePath,
                        QFile::encodeName(RecoveryFile()).toStdString()});
}

void WindowFixture::Activate(TForm1& window) {
    window.show();
    window.activateWindow();
    // EXPECT rather than ASSERT, so a window that never becomes active is reported but the test
    // still runs.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

QString WindowFixture::Path(const QString& name) const {
    return temp_.filePath(name);
}

void WindowFixture::WriteFile(const QString& path, const std::string& bytes) {
    WriteBytes(QFile::encodeName(path).toStdString(), bytes);
}

std::string WindowFixture::ReadFile(const QString& path) {
    return ReadBytes(QFile::encodeName(path).toStdString());
}

void WindowFixture::MakeUnreadableFile(const QString& path) {
    const std::string name = QFile::encodeName(path).toStdString();
    std::filesystem::create_directories(std::filesystem::path(name).parent_path());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less than, because sun_path must also hold the terminating NUL that the memcpy
    // copies.
    ASSERT_LT(name.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    const int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    // Closed before the check, so the descriptor is released even when bind fails; the socket node
    // stays on disk after the close.
    close(fd);
    ASSERT_EQ(bound, 0);
}

bool WindowFixture::IniExists() const {
    return QFileInfo::exists(iniFile_);
}

std::optional<std::string> WindowFixture::IniValue(const std::string& key) const {
    std::istringstream lines(Ini());
    std::string line;
    bool inMain = false;
    while (std::getline(lines, line)) {
        // Dropping a trailing CR lets files with CRLF line endings match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            // Every section header other than "[]" ends the main section, and lines before any
            // header do not count as main.
            inMain = line == "[]";
            continue;
        }
        // A prefix test on key plus '=', so key "Width" skips "WidthMax=3"; for "[]", "Width=640"
        // it returns "640", taking the first match.
        if (inMain && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return std::nullopt;
}

QAction* Item(TForm1& window, const char* name) {
    return window.findChild<QAction*>(QString::fromLatin1(name));
}

}  // namespace tallovar::testing
