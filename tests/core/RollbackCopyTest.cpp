// What a save leaves when it writes over a file in place, and what the next
// start does with it: the rollback copy of a save that never finished puts
// the old bytes back, one cut short or of another file goes, one of a save
// still running stays. And the hidden files a save cleans up: only the ones
// that carry its own mark.

#include "core/io/RollbackCopy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/io/FileIO.h"
#include "tests/support/Files.h"

using namespace tallovar;
using namespace tallovar::testing;
namespace fs = std::filesystem;

namespace {

constexpr const char* kOld = "R1\t10k\r\nR2\t22k\r\nR3\t47k\r\n";
constexpr const char* kNew = "C1\t100n";

unsigned Mode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A save in place begun on `path`: the old bytes copied, then the first new
// ones written over them, as a save killed there leaves it.
struct BegunSave {
    std::string path;
    int fd = -1;
    std::unique_ptr<RollbackCopy> copy;

    explicit BegunSave(std::string file) : path(std::move(file)) {
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        copy = RollbackCopy::Make(fd, path);
        [[maybe_unused]] const bool written = WriteAll(fd, kNew, 0);
        ::fchmod(fd, 0600);  // writing may clear bits; the copy knows the old mode
    }
    ~BegunSave() { ::close(fd); }
    BegunSave(const BegunSave&) = delete;
    BegunSave& operator=(const BegunSave&) = delete;

    // The process ends here, without commit or roll-back.
    void Killed() { copy.reset(); }
};

struct RecoveryCase {
    const char* name;
    // What happens between the begun save and the next start.
    std::function<void(BegunSave& save, const StateFolder& state)> meanwhile;
    int putBack;          // RecoverInterruptedSaves' count
    const char* content;  // of the file afterwards
    bool copyLeft;        // a rollback copy still waits
};

const std::string kTorn = std::string(kNew) + std::string(kOld).substr(7);

const RecoveryCase kRecoveryCases[] = {
    {"KilledSaveGetsItsOldFileBack", [](BegunSave& save, const StateFolder&) { save.Killed(); }, 1,
     kOld, false},
    {"CopyCutShortIsDroppedAndTheFileLeftAlone",
     [](BegunSave& save, const StateFolder& state) {
         const std::string copy = state.Folder() + "/" + state.Copies();
         save.Killed();
         fs::resize_file(copy, fs::file_size(copy) - 3);
     },
     0, kTorn.c_str(), false},
    {"CopyWithABitFlippedIsDropped",
     [](BegunSave& save, const StateFolder& state) {
         const std::string copy = state.Folder() + "/" + state.Copies();
         save.Killed();
         const int fd = ::open(copy.c_str(), O_RDWR);
         const off_t last = static_cast<off_t>(fs::file_size(copy)) - 1;
         [[maybe_unused]] const ssize_t written = ::pwrite(fd, "X", 1, last);
         ::close(fd);
     },
     0, kTorn.c_str(), false},
    {"FileRemovedSinceIsNotMadeAgain",
     [](BegunSave& save, const StateFolder&) {
         save.Killed();
         fs::remove(save.path);
     },
     0, "(missing)", false},
    {"FileReplacedSinceIsLeftAlone",
     [](BegunSave& save, const StateFolder&) {
         save.Killed();
         WriteBytes(save.path + ".other", "another file");
         fs::rename(save.path + ".other", save.path);
     },
     0, "another file", false},
    {"SaveStillRunningKeepsItsCopy", [](BegunSave&, const StateFolder&) {}, 0, kTorn.c_str(), true},
};

class NextStart : public ::testing::TestWithParam<RecoveryCase> {};

TEST_P(NextStart, PutsBackOrDropsEachRollbackCopy) {
    const StateFolder state;
    TempFolder folder;
    const std::string path = folder / "list.tab";
    WriteBytes(path, kOld);
    ::chmod(path.c_str(), 0640);
    BegunSave save(path);
    ASSERT_NE(save.copy, nullptr);
    ASSERT_NE(state.Copies(), "");
    EXPECT_EQ(Content(path), kTorn);

    GetParam().meanwhile(save, state);
    EXPECT_EQ(RecoverInterruptedSaves(), GetParam().putBack);
    EXPECT_EQ(Content(path), GetParam().content);
    EXPECT_EQ(state.Copies() != "", GetParam().copyLeft);
    if (GetParam().putBack > 0) {
        EXPECT_EQ(Mode(path), 0640u);  // the mode the file had
    }
    EXPECT_EQ(Listing(folder.Path(), ""), Exists(path) ? "list.tab" : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, NextStart, ::testing::ValuesIn(kRecoveryCases),
                         [](const auto& param) { return std::string(param.param.name); });

// A save in place whose folder holds the rollback copy (no state folder to
// keep it in) is undone by the next save in that folder.
TEST(NextSave, PutsBackACopyLeftBesideItsFile) {
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    const std::string savedState = state != nullptr ? state : "";
    const std::string savedHome = home != nullptr ? home : "";
    ::unsetenv("XDG_STATE_HOME");
    ::unsetenv("HOME");
    TempFolder folder;
    const std::string path = folder / "list.tab";
    WriteBytes(path, kOld);
    {
        BegunSave save(path);
        ASSERT_NE(save.copy, nullptr);
        save.Killed();
    }
    EXPECT_NE(Listing(folder.Path(), "list"), "");  // the copy, beside the file
    WriteFileSafely(folder / "other.tab", "x");
    EXPECT_EQ(Content(path), kOld);
    EXPECT_EQ(Listing(folder.Path(), ""), "list.tab other.tab");
    if (state != nullptr) ::setenv("XDG_STATE_HOME", savedState.c_str(), 1);
    if (home != nullptr) ::setenv("HOME", savedHome.c_str(), 1);
}

// A save in place that fails or is never committed puts the old bytes back
// itself and leaves no copy.
TEST(SaveInPlace, LeavesNoRollbackCopy) {
    const StateFolder state;
    TempFolder folder;
    const std::string path = folder / "list.tab";
    WriteBytes(path, kOld);
    fs::create_hard_link(path, folder / "link.tab");  // a second link: written in place
    {
        SafeFileWriter writer(path);
        writer.Write(std::string(3'000'000, 'x'));  // past the buffer: on disk
    }
    EXPECT_EQ(Content(path), kOld);
    EXPECT_EQ(state.Copies(), "");
    WriteFileSafely(path, kNew);
    EXPECT_EQ(Content(folder / "link.tab"), kNew);
    EXPECT_EQ(state.Copies(), "");
}

// The hidden files in a folder a save cleans up: its own, of saves that no
// longer run, and nothing else, whatever its name looks like.
struct HiddenCase {
    const char* name;
    std::function<std::string(const std::string& folder)> make;  // gives the path
    bool removed;
};

const HiddenCase kHiddenCases[] = {
    {"OwnFileOfAKilledSave",
     [](const std::string& folder) { return MarkedHiddenName(folder, HiddenKind::NewFile); }, true},
    {"ShortNameOfTheSameLetters", [](const std::string& folder) { return folder + "/.~tvab12CD"; },
     false},
    {"NameOfTheRightLengthWithoutTheMark",
     [](const std::string& folder) {
         std::string name = MarkedHiddenName(folder, HiddenKind::NewFile);
         name.back() = name.back() == 'a' ? 'b' : 'a';
         return name;
     },
     false},
    {"MarkOfAnotherKind",
     [](const std::string& folder) {
         std::string name = MarkedHiddenName(folder, HiddenKind::NewFile);
         name[folder.size() + 5] = 'x';
         return name;
     },
     false},
};

class HiddenFiles : public ::testing::TestWithParam<HiddenCase> {};

TEST_P(HiddenFiles, ASaveRemovesOnlyTheOnesItCanProveItMade) {
    TempFolder folder;
    const std::string hidden = GetParam().make(folder.Path());
    WriteBytes(hidden, "someone's bytes");
    WriteFileSafely(folder / "list.tab", kNew);
    EXPECT_EQ(Exists(hidden), !GetParam().removed);
    EXPECT_EQ(Content(folder / "list.tab"), kNew);
}

INSTANTIATE_TEST_SUITE_P(Cases, HiddenFiles, ::testing::ValuesIn(kHiddenCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(HiddenFiles, OneASaveStillHoldsStays) {
    TempFolder folder;
    const std::string hidden = MarkedHiddenName(folder.Path(), HiddenKind::NewFile);
    WriteBytes(hidden, "a running save's bytes");
    const int fd = ::open(hidden.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    WriteFileSafely(folder / "list.tab", kNew);
    EXPECT_TRUE(Exists(hidden));
    ::close(fd);
}

}  // namespace
