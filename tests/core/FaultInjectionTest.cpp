// File > Save against real failures: the file changed or gone between opening
// and saving, a write that stops part-way, a full disk, a file system without
// free inodes, a read-only folder, a link into a full disk or onto a device
// that refuses writes.
// In every case the previous file keeps its content, the error is the one the
// user is promised, and no temporary file is left behind.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/io/TabFile.h"
#include "core/table/CellTable.h"
#include "core/table/Errors.h"
#include "tests/support/ChildProcess.h"

using namespace tallovar;
using namespace tallovar::testing;
namespace fs = std::filesystem;

namespace {

constexpr const char* kOld = "R1\t10k\r\nR2\t22k\r\n";

// The table of the old file after a morning's work: about 300 KB, more than
// any of the small disks below holds.
CellTable Edited(CellTable table) {
    const int first = table.RowCount();
    table.SetRowCount(first + 6000);
    for (int r = first; r < table.RowCount(); ++r)
        for (int c = 0; c < 6; ++c) {
            std::string cell = std::to_string(r * 10 + c);
            cell.insert(0, "C");
            table.SetCell(c, r, cell);
        }
    return table;
}

std::string SavedText(const CellTable& table) {
    std::string text;
    for (int r = 1; r < table.RowCount(); ++r)
        text += RowLine(table, r) + "\r\n";
    return text;
}

struct SaveScene {
    const char* name;
    bool ownMounts;
    // Makes the folder the file lives in and writes the old file (dir/list.tab).
    std::function<bool(const std::string& dir)> prepare;
    // What happens to the file system after the file was opened.
    std::function<void(const std::string& dir)> between;
    const char* target;  // the file saved to, in dir
    // "error: ...; content: ...; files: ..." with {dir} for the folder.
    const char* expected;
};

bool PlainFolder(const std::string& dir) {
    fs::create_directories(dir);
    WriteBytes(dir + "/list.tab", kOld);
    return true;
}

bool FullDisk(const std::string& dir) {
    fs::create_directories(dir);
    if (!MountTmpfs(dir, "size=64k")) return false;
    WriteBytes(dir + "/list.tab", kOld);
    FillUp(dir);
    return true;
}

void Nothing(const std::string&) {}

const SaveScene kScenes[] = {
    {"FileDeletedAfterOpening", false, PlainFolder,
     [](const std::string& dir) { fs::remove(dir + "/list.tab"); }, "list.tab",
     "error: none; content: (the new table); files: list.tab"},
    {"FileReplacedByAFolder", false, PlainFolder,
     [](const std::string& dir) {
         fs::remove(dir + "/list.tab");
         fs::create_directory(dir + "/list.tab");
         WriteBytes(dir + "/list.tab/inside.txt", "kept");
     },
     "list.tab", "error: Cannot create file {dir}/list.tab; content: (folder); files: list.tab"},
    {"FolderRemovedAfterOpening", false, PlainFolder,
     [](const std::string& dir) { fs::remove_all(dir); }, "list.tab",
     "error: Cannot create file {dir}/list.tab; content: (missing); files: (no folder)"},
    {"WriteStopsPartWay", false,
     [](const std::string& dir) { return PlainFolder(dir) && LimitFileSize(64 * 1024); }, Nothing,
     "list.tab", "error: Stream write error; content: old; files: list.tab"},
    {"FullDisk", true, FullDisk, Nothing, "list.tab",
     "error: Stream write error; content: old; files: filler list.tab"},
    {"FullDiskNewFile", true, FullDisk, Nothing, "new.tab",
     "error: Stream write error; content: (missing); files: filler list.tab"},
    // A read-only folder stops even root: neither the file nor a new one is
    // written.
    {"ReadOnlyFolder", true,
     [](const std::string& dir) { return PlainFolder(dir) && MakeReadOnly(dir); }, Nothing,
     "list.tab", "error: Cannot create file {dir}/list.tab; content: old; files: list.tab"},
    {"ReadOnlyFolderNewFile", true,
     [](const std::string& dir) { return PlainFolder(dir) && MakeReadOnly(dir); }, Nothing,
     "new.tab", "error: Cannot create file {dir}/new.tab; content: (missing); files: list.tab"},
    // No free inode: the temporary file cannot even be made.
    {"NoFreeInode", true,
     [](const std::string& dir) {
         fs::create_directories(dir);
         if (!MountTmpfs(dir, "size=1m,nr_inodes=16")) return false;
         WriteBytes(dir + "/list.tab", kOld);
         UseEveryInode(dir);
         return true;
     },
     Nothing, "list.tab",
     "error: Cannot create file {dir}/list.tab; content: old; files: list.tab"},
    // The name is a link to a file on a full disk: the file keeps its content
    // and the link stays a link.
    {"LinkIntoAFullDisk", true,
     [](const std::string& dir) {
         fs::create_directories(dir + "/disk");
         if (!MountTmpfs(dir + "/disk", "size=64k")) return false;
         WriteBytes(dir + "/disk/real.tab", kOld);
         FillUp(dir + "/disk");
         fs::create_symlink(dir + "/disk/real.tab", dir + "/list.tab");
         return true;
     },
     [](const std::string& dir) {
         WriteBytes(dir + "/report",
                    Content(dir + "/disk/real.tab") == kOld ? "" : "real.tab changed");
     },
     "list.tab", "error: Stream write error; content: (link) old; files: disk list.tab report"},
    {"LinkToADeviceThatRefusesWrites", false,
     [](const std::string& dir) {
         fs::create_directories(dir);
         WriteBytes(dir + "/old.tab", kOld);
         fs::create_symlink("/dev/full", dir + "/list.tab");
         return true;
     },
     Nothing, "list.tab",
     "error: Stream write error; content: (link) (device); files: list.tab old.tab"},
};

class SaveFaults : public ::testing::TestWithParam<SaveScene> {};

TEST_P(SaveFaults, KeepThePreviousFileAndReportTheError) {
    const SaveScene& scene = GetParam();
    TempFolder root;
    const std::string dir = root / "files";
    const auto report = InChild(scene.ownMounts, [&]() -> std::string {
        if (!scene.prepare(dir)) return kNotHere;
        CellTable table;
        const std::string source =
            fs::exists(dir + "/old.tab") ? dir + "/old.tab" : dir + "/list.tab";
        if (LoadTabFile(table, source)) return "the old file did not open";
        const CellTable edited = Edited(table);
        scene.between(dir);
        std::string error = "none";
        try {
            SaveTabFile(edited, dir + "/" + scene.target);
        } catch (const Exception& e) {
            error = e.what();
        }
        const std::string target = dir + "/" + scene.target;
        std::string content = Content(target);
        if (content == kOld)
            content = "old";
        else if (content == SavedText(edited))
            content = "(the new table)";
        if (fs::is_symlink(target)) content = "(link) " + content;
        std::string files = Listing(dir);
        if (content == "(folder)" && Listing(target) != "inside.txt")
            files += " (the folder lost its file)";
        if (fs::exists(dir + "/report") && !Content(dir + "/report").empty())
            files += " " + Content(dir + "/report");
        return "error: " + error + "; content: " + content + "; files: " + files;
    });
    if (!report) GTEST_SKIP() << "needs root and mount namespaces";
    std::string expected = scene.expected;
    const std::size_t at = expected.find("{dir}");
    if (at != std::string::npos) expected.replace(at, 5, dir);
    EXPECT_EQ(*report, expected);
}

INSTANTIATE_TEST_SUITE_P(SaveTabFile, SaveFaults, ::testing::ValuesIn(kScenes),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
