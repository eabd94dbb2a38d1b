// CommitFile and its backup copy against real failures: the settings file
// gone, or replaced by a folder or a link to a device, after it was read; its
// folder gone; a write or a backup copy that stops part-way; a full disk (with
// and without room for the new file); no free inode; a read-only folder; a
// folder where the backup goes. In every case the settings file holds either
// its previous content or the whole new one, the backup holds the file as it
// was before a commit that made one (or the earlier backup), the error is the
// promised one, and no temporary file is left behind.

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/table/Errors.h"
#include "lib/PlixCustIni.h"
#include "tests/support/ChildProcess.h"

using namespace tallovar;
using namespace tallovar::testing;
namespace fs = std::filesystem;

namespace {

constexpr const char* kOld = "[Form]\r\nWidth=900\r\n\r\n";
constexpr const char* kEarlier = "[Form]\r\nWidth=800\r\n\r\n";

// A settings file of `size` bytes or a little more.
std::string Padded(const std::string& text, std::size_t size) {
    std::string padded = text;
    padded += "[Column widths]\r\n";
    for (int c = 0; padded.size() < size; ++c) {
        padded += std::to_string(c);
        padded += "=64\r\n";
    }
    padded += "\r\n";
    return padded;
}

// The file form of the store, as a commit writes it.
std::string ToText(const TPlixIniFile& store) {
    IniLines lines;
    store.ToLines(lines);
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

struct CommitScene {
    const char* name;
    bool ownMounts;
    // Makes dir with Tallovar.ini (what was there before) and Tallovar.~ini
    // (the backup of an earlier commit).
    std::function<bool(const std::string& dir)> prepare;
    // What happens after the store read the file and before it commits.
    std::function<void(const std::string& dir)> between;
    std::size_t newSize;  // bytes of the text the commit writes
    // "error: ...; ini: ...; backup: ...; files: ..." with {dir} for the folder.
    const char* expected;
};

bool PlainFolder(const std::string& dir, const std::string& old) {
    fs::create_directories(dir);
    WriteBytes(dir + "/Tallovar.ini", old);
    WriteBytes(dir + "/Tallovar.~ini", kEarlier);
    return true;
}

bool Plain(const std::string& dir) {
    return PlainFolder(dir, kOld);
}

bool SmallDisk(const std::string& dir, const std::string& old, std::size_t leave) {
    fs::create_directories(dir);
    if (!MountTmpfs(dir, "size=64k")) return false;
    PlainFolder(dir, old);
    FillUp(dir, leave);
    return true;
}

void Nothing(const std::string&) {}

const CommitScene kScenes[] = {
    // No file to copy: the earlier backup stays, the file is written anew.
    {"FileDeletedAfterReading", false, Plain,
     [](const std::string& dir) { fs::remove(dir + "/Tallovar.ini"); }, 100,
     "error: none; ini: new; backup: earlier; files: Tallovar.ini Tallovar.~ini"},
    {"FileReplacedByAFolder", false, Plain,
     [](const std::string& dir) {
         fs::remove(dir + "/Tallovar.ini");
         fs::create_directory(dir + "/Tallovar.ini");
     },
     100,
     "error: Cannot create file {dir}/Tallovar.ini; ini: (folder); backup: earlier; "
     "files: Tallovar.ini Tallovar.~ini"},
    // A link to a device that refuses writes: written in place, so no backup.
    {"FileReplacedByALinkToADeviceThatRefusesWrites", false, Plain,
     [](const std::string& dir) {
         fs::remove(dir + "/Tallovar.ini");
         fs::create_symlink("/dev/full", dir + "/Tallovar.ini");
     },
     100,
     "error: Stream write error; ini: (device); backup: earlier; files: Tallovar.ini "
     "Tallovar.~ini"},
    {"FolderRemovedAfterReading", false, Plain, [](const std::string& dir) { fs::remove_all(dir); },
     100,
     "error: Cannot create file {dir}/Tallovar.ini; ini: (missing); backup: (missing); "
     "files: (no folder)"},
    // The backup copy (small) is made, the new file (large) stops part-way.
    {"WriteStopsPartWay", false,
     [](const std::string& dir) { return Plain(dir) && LimitFileSize(4096); }, Nothing, 20000,
     "error: Stream write error; ini: old; backup: old; files: Tallovar.ini Tallovar.~ini"},
    // The backup copy (large) stops part-way and is dropped; the new file
    // (small) is written.
    {"BackupCopyStopsPartWay", false,
     [](const std::string& dir) {
         return PlainFolder(dir, Padded(kOld, 12000)) && LimitFileSize(8192);
     },
     Nothing, 100, "error: none; ini: new; backup: earlier; files: Tallovar.ini Tallovar.~ini"},
    {"FullDisk", true, [](const std::string& dir) { return SmallDisk(dir, kOld, 0); }, Nothing, 100,
     "error: Stream write error; ini: old; backup: earlier; "
     "files: Tallovar.ini Tallovar.~ini filler"},
    // Room for the new file but not for a copy of the old one.
    {"FullDiskWithRoomForTheFileOnly", true,
     [](const std::string& dir) { return SmallDisk(dir, Padded(kOld, 20000), 8192); }, Nothing, 100,
     "error: none; ini: new; backup: earlier; files: Tallovar.ini Tallovar.~ini filler"},
    {"NoFreeInode", true,
     [](const std::string& dir) {
         fs::create_directories(dir);
         if (!MountTmpfs(dir, "size=1m,nr_inodes=16")) return false;
         Plain(dir);
         UseEveryInode(dir);
         return true;
     },
     Nothing, 100,
     "error: Cannot create file {dir}/Tallovar.ini; ini: old; backup: earlier; "
     "files: Tallovar.ini Tallovar.~ini"},
    // A read-only folder stops even root: no backup, no new file.
    {"ReadOnlyFolder", true, [](const std::string& dir) { return Plain(dir) && MakeReadOnly(dir); },
     Nothing, 100,
     "error: Cannot create file {dir}/Tallovar.ini; ini: old; backup: earlier; "
     "files: Tallovar.ini Tallovar.~ini"},
    // A folder where the backup goes: no backup, the commit goes on.
    {"FolderWhereTheBackupGoes", false,
     [](const std::string& dir) {
         fs::create_directories(dir + "/Tallovar.~ini");
         WriteBytes(dir + "/Tallovar.ini", kOld);
         return true;
     },
     Nothing, 100, "error: none; ini: new; backup: (folder); files: Tallovar.ini Tallovar.~ini"},
};

class CommitFaults : public ::testing::TestWithParam<CommitScene> {};

TEST_P(CommitFaults, KeepTheFileAndTheBackupWholeAndReportTheError) {
    const CommitScene& scene = GetParam();
    TempFolder root;
    const std::string dir = root / "PlixSoft";
    const auto report = InChild(scene.ownMounts, [&]() -> std::string {
        if (!scene.prepare(dir)) return kNotHere;
        const std::string old = Content(dir + "/Tallovar.ini");
        TPlixIniFile store(dir + "/Tallovar.ini");
        store.StoreValue("Form", "Width", "1000");
        store.RemoveSection("Column widths");  // what Padded added to an old file
        for (int c = 0; ToText(store).size() < scene.newSize; ++c)
            store.StoreInt("Row heights", std::to_string(c), 24);
        const std::string fresh = ToText(store);
        scene.between(dir);
        std::string error = "none";
        try {
            store.CommitFile();
        } catch (const Exception& e) {
            error = e.what();
        }
        const auto name = [&](const std::string& content) -> std::string {
            if (content == old) return "old";
            if (content == kEarlier) return "earlier";
            if (content == fresh) return "new";
            return content.size() > 40 ? "(" + std::to_string(content.size()) + " other bytes)"
                                       : content;
        };
        return "error: " + error + "; ini: " + name(Content(dir + "/Tallovar.ini")) +
               "; backup: " + name(Content(dir + "/Tallovar.~ini")) + "; files: " + Listing(dir);
    });
    if (!report) GTEST_SKIP() << "needs root and mount namespaces";
    std::string expected = scene.expected;
    const std::size_t at = expected.find("{dir}");
    if (at != std::string::npos) expected.replace(at, 5, dir);
    EXPECT_EQ(*report, expected);
}

INSTANTIATE_TEST_SUITE_P(CommitFile, CommitFaults, ::testing::ValuesIn(kScenes),
                         [](const auto& param) { return std::string(param.param.name); });

// A commit that failed keeps the store as it was: once the way is clear, the
// next commit writes every change.
TEST(CommitFaults, AFailedCommitLosesNothingFromTheStore) {
    TempFolder folder;
    const std::string path = folder / "Tallovar.ini";
    WriteBytes(path, kOld);
    TPlixIniFile store(path);
    store.StoreValue("Form", "Width", "1000");
    store.StoreInt("Row heights", "1", 40);
    const std::string fresh = ToText(store);
    fs::remove(path);
    fs::create_directory(path);
    EXPECT_THROW(store.CommitFile(), EFCreateError);
    EXPECT_EQ(ToText(store), fresh);
    fs::remove(path);
    store.CommitFile();
    EXPECT_EQ(Content(path), fresh);
    EXPECT_EQ(Listing(folder.Path()), "Tallovar.ini");
}

}  // namespace
