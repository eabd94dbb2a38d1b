// How every save writes, for tables and the settings file alike: in shared
// folders, over other people's files, through links, beside hard links and
// attributes, on full disks and when killed part-way. Each scene is built by
// root in a child process; the save runs as the user the scene names (as
// setpriv runs a command), and root then looks at what the save left.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/io/RollbackCopy.h"
#include "core/io/TabFile.h"
#include "core/table/CellTable.h"
#include "core/table/Errors.h"
#include "lib/PlixCustIni.h"
#include "tests/support/ChildProcess.h"

using namespace tallovar;
using namespace tallovar::testing;
namespace fs = std::filesystem;

namespace {

// The people of the scenes.
constexpr uid_t kRoot = 0;
constexpr uid_t kSaver = 1234;      // group 1234, also in the team's group
constexpr uid_t kColleague = 2000;  // group 3000, the team's group
constexpr gid_t kTeam = 3000;
constexpr uid_t kStranger = 1235;  // plants links where anyone may write

// A file name of the system's greatest length, 255 bytes.
const std::string kLongName = std::string(251, 'n') + ".tab";

// What is saved: a table or the settings file, each with its previous bytes
// and the new bytes a save writes (about 300 KB: more than the small disks
// below hold).
struct Kind {
    const char* name;
    std::string old;
    std::string fresh;
    // Gets ready to save to path (the settings store reads the file and takes
    // its values) and gives the save itself.
    std::function<std::function<void()>(const std::string& path)> prepare;

    void Save(const std::string& path) const { prepare(path)(); }
};

Kind TableKind(int rows = 6000) {
    CellTable table(6, rows + 1);
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < 6; ++c)
            table.SetCell(c, r, std::string("C").append(std::to_string(r * 10 + c)));
    std::string fresh;
    for (int r = 1; r <= rows; ++r)
        fresh += RowLine(table, r) + "\r\n";
    return {"Table", "R1\t10k\r\nR2\t22k\r\n", fresh, [table](const std::string& path) {
                return [table, path] { SaveTabFile(table, path); };
            }};
}

Kind SettingsKind(int keys = 20000) {
    std::string fresh = "[Form]\r\nWidth=1000\r\n\r\n[Row Heights]\r\n";
    for (int k = 0; k < keys; ++k)
        fresh += std::to_string(k) + "=24\r\n";
    fresh += "\r\n";
    return {"Settings", "[Form]\r\nWidth=900\r\n\r\n", fresh, [keys](const std::string& path) {
                auto store = std::make_shared<TPlixIniFile>(path);
                store->StoreValue("Form", "Width", "1000");
                for (int k = 0; k < keys; ++k)
                    store->StoreInt("Row Heights", std::to_string(k), 24);
                return [store] { store->CommitFile(); };
            }};
}

void Own(const std::string& path, uid_t uid, gid_t gid, mode_t mode) {
    if (::lchown(path.c_str(), uid, gid) != 0) throw std::runtime_error("chown " + path);
    if (!fs::is_symlink(path) && ::chmod(path.c_str(), mode) != 0)
        throw std::runtime_error("chmod " + path);
}

void Folder(const std::string& path, uid_t uid, gid_t gid, mode_t mode) {
    fs::create_directories(path);
    Own(path, uid, gid, mode);
}

void File(const std::string& path, const std::string& bytes, uid_t uid, gid_t gid, mode_t mode) {
    WriteBytes(path, bytes);
    Own(path, uid, gid, mode);
}

// A link made by `uid` itself, as a planted link would be.
void LinkBy(uid_t uid, const std::string& target, const std::string& link) {
    const auto made = AsUser(uid, uid, {}, [&]() -> std::string {
        return ::symlink(target.c_str(), link.c_str()) == 0 ? "" : "no link";
    });
    if (made.value_or("no user") != "") throw std::runtime_error("link " + link);
}

// An access ACL giving user 2000 read and write, in the kernel's xattr form.
std::string AclForColleague() {
    std::string acl;
    const auto add = [&acl](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            acl += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    add(2, 4);  // version
    const std::uint32_t kUndefined = 0xFFFFFFFF;
    add(0x01, 2), add(6, 2), add(kUndefined, 4);  // owner rw
    add(0x02, 2), add(6, 2), add(kColleague, 4);  // user 2000 rw
    add(0x04, 2), add(4, 2), add(kUndefined, 4);  // group r
    add(0x10, 2), add(6, 2), add(kUndefined, 4);  // mask rw
    add(0x20, 2), add(4, 2), add(kUndefined, 4);  // others r
    return acl;
}

// The file's extended attributes, as "name=bytes" in name order.
std::string Attributes(const std::string& path) {
    std::vector<char> names(4096);
    const ssize_t size = ::llistxattr(path.c_str(), names.data(), names.size());
    if (size < 0) return "(none)";
    std::vector<std::string> found;
    for (ssize_t at = 0; at < size;) {
        const std::string name(names.data() + at);
        std::vector<char> value(4096);
        const ssize_t length = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        found.push_back(name + "=" + std::to_string(length) + " bytes");
        if (name.rfind("user.", 0) == 0 && length > 0)
            found.back() = name + "=" + std::string(value.data(), static_cast<std::size_t>(length));
        at += static_cast<ssize_t>(name.size()) + 1;
    }
    std::sort(found.begin(), found.end());
    std::string out;
    for (const std::string& item : found)
        out += (out.empty() ? "" : " ") + item;
    return out.empty() ? "(none)" : out;
}

std::string Owner(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return "(missing)";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(info.st_mode & 07777));
    return std::to_string(info.st_uid) + ":" + std::to_string(info.st_gid) + " " + mode +
           " links " + std::to_string(info.st_nlink);
}

// The names in dir, backups of the settings file left out: only the settings
// save makes them, and whether it can is not the policy's business.
std::string Names(const std::string& dir) {
    std::string out;
    for (const std::string& name : [&] {
             std::vector<std::string> names;
             std::error_code error;
             for (const auto& entry : fs::directory_iterator(dir, error)) {
                 const std::string name = entry.path().filename();
                 if (name.find(".~") == std::string::npos || name[0] == '.') names.push_back(name);
             }
             std::sort(names.begin(), names.end());
             return names;
         }())
        out += (out.empty() ? "" : " ") + name;
    return out;
}

struct Scene {
    const char* name;
    bool ownMounts;
    // Builds the scene under dir as root; false when it cannot be built here.
    std::function<bool(const std::string& dir)> prepare;
    uid_t saver;
    const char* target;  // saved to, under dir
    // What root sees afterwards (with {dir} for the folder); "old" and "new"
    // stand for the two contents.
    std::function<std::string(const std::string& dir)> look;
    const char* expected;
};

std::string LookAt(const std::string& dir, const std::string& file) {
    return Content(dir + "/" + file) + " " + Owner(dir + "/" + file);
}

std::vector<gid_t> GroupsOf(uid_t uid) {
    if (uid == kSaver) return {kSaver, kTeam};
    return {static_cast<gid_t>(uid)};
}

const Scene kScenes[] = {
    // Replaced by a new file that stands in for the old one.
    {"OwnFile", false,
     [](const std::string& dir) {
         Folder(dir + "/home", kSaver, kSaver, 0755);
         File(dir + "/home/list.tab", "{old}", kSaver, kSaver, 0640);
         return true;
     },
     kSaver, "home/list.tab",
     [](const std::string& dir) {
         return LookAt(dir, "home/list.tab") + "; " + Names(dir + "/home");
     },
     "new 1234:1234 640 links 1; list.tab"},
    {"OwnSetuidFile", false,
     [](const std::string& dir) {
         Folder(dir + "/home", kSaver, kSaver, 0755);
         File(dir + "/home/list.tab", "{old}", kSaver, kTeam, 06750);
         return true;
     },
     kSaver, "home/list.tab", [](const std::string& dir) { return LookAt(dir, "home/list.tab"); },
     "new 1234:3000 6750 links 1"},
    {"RootSavesAColleaguesSetuidFile", false,
     [](const std::string& dir) {
         Folder(dir + "/team", kColleague, kTeam, 0775);
         File(dir + "/team/list.tab", "{old}", kColleague, kTeam, 04754);
         return true;
     },
     kRoot, "team/list.tab", [](const std::string& dir) { return LookAt(dir, "team/list.tab"); },
     "new 2000:3000 4754 links 1"},
    {"OwnFileWithAttributesAndAnAcl", false,
     [](const std::string& dir) {
         Folder(dir + "/home", kSaver, kSaver, 0755);
         File(dir + "/home/list.tab", "{old}", kSaver, kSaver, 0644);
         const std::string path = dir + "/home/list.tab";
         const std::string acl = AclForColleague();
         return ::setxattr(path.c_str(), "user.origin", "bom-tool", 8, 0) == 0 &&
                ::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
     },
     kSaver, "home/list.tab",
     [](const std::string& dir) {
         return LookAt(dir, "home/list.tab") + "; " + Attributes(dir + "/home/list.tab");
     },
     "new 1234:1234 664 links 1; system.posix_acl_access=44 bytes user.origin=bom-tool"},
    // Written in place: a new file could not show others what the old one did.
    {"ColleaguesGroupWritableFile", false,
     [](const std::string& dir) {
         Folder(dir + "/team", kColleague, kTeam, 02775);
         File(dir + "/team/list.tab", "{old}", kColleague, kTeam, 0664);
         return true;
     },
     kSaver, "team/list.tab",
     [](const std::string& dir) {
         return LookAt(dir, "team/list.tab") + "; " + Names(dir + "/team");
     },
     "new 2000:3000 664 links 1; list.tab"},
    {"ColleaguesFileInAStickyFolder", false,
     [](const std::string& dir) {
         Folder(dir + "/shared", kRoot, kRoot, 01777);
         File(dir + "/shared/list.tab", "{old}", kColleague, kTeam, 0666);
         return true;
     },
     kSaver, "shared/list.tab",
     [](const std::string& dir) {
         return LookAt(dir, "shared/list.tab") + "; " + Names(dir + "/shared");
     },
     "new 2000:3000 666 links 1; list.tab"},
    {"HardLinkedFile", false,
     [](const std::string& dir) {
         Folder(dir + "/home", kSaver, kSaver, 0755);
         File(dir + "/home/list.tab", "{old}", kSaver, kSaver, 0644);
         fs::create_hard_link(dir + "/home/list.tab", dir + "/home/other.tab");
         return true;
     },
     kSaver, "home/list.tab",
     [](const std::string& dir) {
         return LookAt(dir, "home/list.tab") + "; other: " + Content(dir + "/home/other.tab");
     },
     "new 1234:1234 644 links 2; other: new"},
    {"WritableFileInAReadOnlyFolder", false,
     [](const std::string& dir) {
         Folder(dir + "/closed", kRoot, kRoot, 0555);
         File(dir + "/closed/list.tab", "{old}", kSaver, kSaver, 0644);
         return true;
     },
     kSaver, "closed/list.tab",
     [](const std::string& dir) {
         return LookAt(dir, "closed/list.tab") + "; " + Names(dir + "/closed");
     },
     "new 1234:1234 644 links 1; list.tab"},
    {"NewFileInAReadOnlyFolder", false,
     [](const std::string& dir) {
         Folder(dir + "/closed", kRoot, kRoot, 0555);
         return true;
     },
     kSaver, "closed/new.tab", [](const std::string& dir) { return Names(dir + "/closed"); },
     "error: Cannot create file {dir}/closed/new.tab; "},
    // Another user's file the saver may not write, in a folder only its owner
    // may write, and in one anyone may write: the file stays as it was.
    {"StrangersFileInAFolderOfTheirs", false,
     [](const std::string& dir) {
         Folder(dir + "/closed", kRoot, kRoot, 0755);
         File(dir + "/closed/list.tab", "{old}", kRoot, kRoot, 0644);
         return true;
     },
     kSaver, "closed/list.tab",
     [](const std::string& dir) {
         return LookAt(dir, "closed/list.tab") + "; " + Names(dir + "/closed");
     },
     "error: Cannot create file {dir}/closed/list.tab; old 0:0 644 links 1; list.tab"},
    {"StrangersFileInAFolderAnyoneMayWrite", false,
     [](const std::string& dir) {
         Folder(dir + "/open", kRoot, kRoot, 0777);
         File(dir + "/open/list.tab", "{old}", kRoot, kRoot, 0644);
         return true;
     },
     kSaver, "open/list.tab",
     [](const std::string& dir) {
         return LookAt(dir, "open/list.tab") + "; " + Names(dir + "/open");
     },
     "error: Cannot create file {dir}/open/list.tab; old 0:0 644 links 1; list.tab"},
    // Links in a sticky, world-writable folder.
    {"OwnLinkInAStickyFolder", false,
     [](const std::string& dir) {
         Folder(dir + "/ww", kRoot, kRoot, 01777);
         Folder(dir + "/home", kSaver, kSaver, 0755);
         File(dir + "/home/list.tab", "{old}", kSaver, kSaver, 0644);
         LinkBy(kSaver, "../home/list.tab", dir + "/ww/bom.tab");
         return true;
     },
     kSaver, "ww/bom.tab",
     [](const std::string& dir) {
         return LookAt(dir, "home/list.tab") +
                "; link: " + fs::read_symlink(dir + "/ww/bom.tab").string();
     },
     "new 1234:1234 644 links 1; link: ../home/list.tab"},
    {"LinkOfTheFolderOwnerInAStickyFolder", false,
     [](const std::string& dir) {
         Folder(dir + "/ww", kStranger, kStranger, 01777);
         Folder(dir + "/home", kSaver, kSaver, 0777);
         File(dir + "/home/list.tab", "{old}", kSaver, kSaver, 0644);
         LinkBy(kStranger, "../home/list.tab", dir + "/ww/bom.tab");
         return true;
     },
     kSaver, "ww/bom.tab", [](const std::string& dir) { return LookAt(dir, "home/list.tab"); },
     "new 1234:1234 644 links 1"},
    {"StrangersLinkInAStickyFolder", false,
     [](const std::string& dir) {
         Folder(dir + "/ww", kRoot, kRoot, 01777);
         Folder(dir + "/victim", kSaver, kSaver, 0755);
         File(dir + "/victim/secret.txt", "precious\n", kSaver, kSaver, 0600);
         LinkBy(kStranger, "../victim/secret.txt", dir + "/ww/bom.tab");
         return true;
     },
     kSaver, "ww/bom.tab",
     [](const std::string& dir) {
         return LookAt(dir, "victim/secret.txt") + "; " + Names(dir + "/ww") +
                (fs::is_symlink(dir + "/ww/bom.tab") ? " (link)" : "");
     },
     "error: Cannot create file {dir}/ww/bom.tab; precious\n 1234:1234 600 links 1; bom.tab "
     "(link)"},
    {"StrangersLinkInAStickyFolderSavedByRoot", false,
     [](const std::string& dir) {
         Folder(dir + "/ww", kRoot, kRoot, 01777);
         Folder(dir + "/victim", kRoot, kRoot, 0700);
         File(dir + "/victim/secret.txt", "precious\n", kRoot, kRoot, 0600);
         LinkBy(kStranger, "../victim/secret.txt", dir + "/ww/bom.tab");
         return true;
     },
     kRoot, "ww/bom.tab",
     [](const std::string& dir) {
         return LookAt(dir, "victim/secret.txt") + "; " + Names(dir + "/victim");
     },
     "error: Cannot create file {dir}/ww/bom.tab; precious\n 0:0 600 links 1; secret.txt"},
    {"StrangersDanglingLinkInAStickyFolder", false,
     [](const std::string& dir) {
         Folder(dir + "/ww", kRoot, kRoot, 01777);
         Folder(dir + "/home", kSaver, kSaver, 0755);
         LinkBy(kStranger, "../home/planted.tab", dir + "/ww/bom.tab");
         return true;
     },
     kSaver, "ww/bom.tab", [](const std::string& dir) { return Names(dir + "/home"); },
     "error: Cannot create file {dir}/ww/bom.tab; "},
    // Links anywhere.
    {"OwnDanglingLink", false,
     [](const std::string& dir) {
         Folder(dir + "/home", kSaver, kSaver, 0755);
         LinkBy(kSaver, "made.tab", dir + "/home/list.tab");
         return true;
     },
     kSaver, "home/list.tab",
     [](const std::string& dir) {
         return LookAt(dir, "home/made.tab") + "; " + Names(dir + "/home");
     },
     "new 1234:1234 644 links 1; list.tab made.tab"},
    {"LinkLoop", false,
     [](const std::string& dir) {
         Folder(dir + "/home", kSaver, kSaver, 0755);
         LinkBy(kSaver, "b.tab", dir + "/home/a.tab");
         LinkBy(kSaver, "a.tab", dir + "/home/b.tab");
         return true;
     },
     kSaver, "home/a.tab",
     [](const std::string& dir) {
         return Names(dir + "/home") + (fs::is_symlink(dir + "/home/a.tab") ? " (links)" : "");
     },
     "error: Cannot create file {dir}/home/a.tab; a.tab b.tab (links)"},
    {"NameOfTheLongestLength", false,
     [](const std::string& dir) {
         Folder(dir + "/home", kSaver, kSaver, 0755);
         return true;
     },
     kSaver, "home/{255}",
     [](const std::string& dir) { return Content(dir + "/home/" + kLongName); }, "new"},
    // Failures leave the previous content.
    {"FullDisk", true,
     [](const std::string& dir) {
         Folder(dir + "/disk", kRoot, kRoot, 0755);
         if (!MountTmpfs(dir + "/disk", "size=64k,mode=0755,uid=1234,gid=1234")) return false;
         File(dir + "/disk/list.tab", "{old}", kSaver, kSaver, 0644);
         FillUp(dir + "/disk");
         return true;
     },
     kSaver, "disk/list.tab",
     [](const std::string& dir) {
         return LookAt(dir, "disk/list.tab") + "; " + Names(dir + "/disk");
     },
     "error: Stream write error; old 1234:1234 644 links 1; filler list.tab"},
    {"FullDiskInPlace", true,
     [](const std::string& dir) {
         Folder(dir + "/disk", kRoot, kRoot, 0755);
         if (!MountTmpfs(dir + "/disk", "size=64k,mode=0755,uid=1234,gid=1234")) return false;
         File(dir + "/disk/list.tab", "{old}", kSaver, kSaver, 0644);
         fs::create_hard_link(dir + "/disk/list.tab", dir + "/disk/other.tab");
         FillUp(dir + "/disk");
         return true;
     },
     kSaver, "disk/list.tab",
     [](const std::string& dir) {
         return LookAt(dir, "disk/list.tab") + "; " + Names(dir + "/disk");
     },
     "error: Stream write error; old 1234:1234 644 links 2; filler list.tab other.tab"},
    {"InPlaceWriteStopsPartWay", false,
     [](const std::string& dir) {
         Folder(dir + "/team", kColleague, kTeam, 0775);
         File(dir + "/team/list.tab", "{old}", kColleague, kTeam, 0664);
         return LimitFileSize(64 * 1024);
     },
     kSaver, "team/list.tab",
     [](const std::string& dir) {
         return LookAt(dir, "team/list.tab") + "; " + Names(dir + "/team");
     },
     "error: Stream write error; old 2000:3000 664 links 1; list.tab"},
};

std::string Fill(std::string text, const std::string& dir, const Kind& kind) {
    const auto replace = [&text](const std::string& what, const std::string& with) {
        for (std::size_t at; (at = text.find(what)) != std::string::npos;)
            text.replace(at, what.size(), with);
    };
    replace("{dir}", dir);
    replace("{old}", kind.old);
    replace("{255}", kLongName);
    return text;
}

void PrintTo(const Scene& scene, std::ostream* out) {
    *out << scene.name;
}

class SavePolicy : public ::testing::TestWithParam<std::tuple<const char*, Scene>> {};

TEST_P(SavePolicy, KeepsWhatOthersSeeAndFollowsOnlyTrustedLinks) {
    const Kind kind =
        std::string(std::get<0>(GetParam())) == "Table" ? TableKind() : SettingsKind();
    const Scene& scene = std::get<1>(GetParam());
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to play several users";
    TempFolder root;
    const std::string dir = root / "scene";
    ASSERT_EQ(::chmod(root.Path().c_str(), 0755), 0);
    const auto report = InChild(scene.ownMounts, [&]() -> std::string {
        Folder(dir, kRoot, kRoot, 0755);
        // Scenes write "{old}" where the previous content goes.
        const auto prepare = [&] {
            if (!scene.prepare(dir)) return false;
            for (const auto& entry : fs::recursive_directory_iterator(dir)) {
                if (entry.is_symlink() || !entry.is_regular_file()) continue;
                if (Content(entry.path()) == "{old}") {
                    struct stat info {};
                    ::stat(entry.path().c_str(), &info);
                    WriteBytes(entry.path(), kind.old);
                    // Writing as root keeps owner, mode and attributes.
                    ::chmod(entry.path().c_str(), info.st_mode & 07777);
                }
            }
            return true;
        };
        if (!prepare()) return kNotHere;
        const std::string target = Fill(dir + "/" + scene.target, dir, kind);
        const auto save = [&]() -> std::string {
            try {
                kind.Save(target);
                return "";
            } catch (const Exception& error) {
                return std::string("error: ") + error.what() + "; ";
            }
        };
        const auto error = scene.saver == kRoot
                               ? std::optional<std::string>(save())
                               : AsUser(scene.saver, scene.saver, GroupsOf(scene.saver), save);
        if (!error) return kNotHere;
        std::string seen = *error + scene.look(dir);
        const auto name = [&](const std::string& bytes, const char* word) {
            for (std::size_t at; !bytes.empty() && (at = seen.find(bytes)) != std::string::npos;)
                seen.replace(at, bytes.size(), word);
        };
        name(kind.fresh, "new");
        name(kind.old, "old");
        return seen;
    });
    if (!report) GTEST_SKIP() << "cannot build this scene here (mounts, attributes or users)";
    EXPECT_EQ(*report, Fill(scene.expected, dir, kind));
}

INSTANTIATE_TEST_SUITE_P(Saves, SavePolicy,
                         ::testing::Combine(::testing::Values("Table", "Settings"),
                                            ::testing::ValuesIn(kScenes)),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param)) +
                                    std::get<1>(param.param).name;
                         });

// Stopped at any moment of a save, the process leaves the previous content or
// the new one, whole, and no file of its own. A replaced file is never torn:
// the new one has no name until it is put in place. A file written in place
// keeps its previous bytes in a rollback copy until the commit: SIGTERM and
// SIGINT put them back before the process ends, and after a SIGKILL the next
// start of the program (RecoverInterruptedSaves) does.
struct Interruption {
    const char* name;
    int signal;
};

const Interruption kInterruptions[] = {
    {"Killed", SIGKILL},
    {"Terminated", SIGTERM},
    {"Interrupted", SIGINT},
};

class StoppedSaves : public ::testing::TestWithParam<std::tuple<const char*, bool, Interruption>> {
};

TEST_P(StoppedSaves, LeaveOneWholeVersionAndNoFileBehind) {
    const bool table = std::string(std::get<0>(GetParam())) == "Table";
    const bool inPlace = std::get<1>(GetParam());
    const Interruption stop = std::get<2>(GetParam());
    // About 1.5 MB, so that a save takes long enough to be stopped part-way.
    Kind kind = table ? TableKind(40000) : SettingsKind(100000);
    // A previous table longer than the new one: a torn file shows at its end.
    if (table) kind.old = std::string(2'000'000, 'o');
    const StateFolder state;
    TempFolder folder;
    const std::string path = folder / "list.tab";
    const std::string expectedNames = inPlace ? "list.tab other.tab" : "list.tab";
    const auto reset = [&] {
        WriteBytes(path, kind.old);  // in place: the same file, so the link stays
        if (inPlace && !fs::exists(folder / "other.tab"))
            fs::create_hard_link(path, folder / "other.tab");
        fs::remove(folder / "list.~tab");
    };
    // A child that gets ready, says so, and saves; the parent gets it once
    // the save has begun.
    const auto startSave = [&] {
        int ready[2];
        if (::pipe(ready) != 0) return pid_t{-1};
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                const auto save = kind.prepare(path);
                [[maybe_unused]] const ssize_t said = ::write(ready[1], "r", 1);
                save();
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        char answer = 0;
        [[maybe_unused]] const ssize_t heard = ::read(ready[0], &answer, 1);
        ::close(ready[0]);
        return pid;
    };
    reset();
    const pid_t first = startSave();
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    ::waitpid(first, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto whole = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(Content(path), kind.fresh);

    const auto version = [&](const std::string& content) {
        return content == kind.old ? "old" : content == kind.fresh ? "new" : "torn";
    };
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long long> when(
        0, std::chrono::duration_cast<std::chrono::microseconds>(whole).count() * 11 / 10);
    for (int round = 0; round < 12; ++round) {
        reset();
        const pid_t pid = startSave();
        std::this_thread::sleep_for(std::chrono::microseconds(when(random)));
        ::kill(pid, stop.signal);
        ::waitpid(pid, &status, 0);
        // A stop in the moment a replacing file has a hidden name leaves that
        // name; the next save in the folder removes it.
        std::string names = Names(folder.Path());
        if (names.rfind(".~tvn", 0) == 0 && names.find(' ') != std::string::npos)
            names.erase(0, names.find(' ') + 1);
        EXPECT_EQ(names, expectedNames) << "round " << round;
        // Only a killed save leaves its rollback copy for the next start.
        if (stop.signal != SIGKILL) {
            EXPECT_EQ(state.Copies(), "") << "round " << round;
            EXPECT_NE(version(Content(path)), "torn") << "round " << round;
        }
        (void)RecoverInterruptedSaves();
        EXPECT_NE(version(Content(path)), "torn") << "round " << round;
        EXPECT_EQ(state.Copies(), "") << "round " << round;
    }
    reset();
    const pid_t last = startSave();
    ::waitpid(last, &status, 0);
    EXPECT_EQ(Names(folder.Path()), expectedNames);
    EXPECT_EQ(Content(path), kind.fresh);
}

INSTANTIATE_TEST_SUITE_P(Saves, StoppedSaves,
                         ::testing::Combine(::testing::Values("Table", "Settings"),
                                            ::testing::Bool(), ::testing::ValuesIn(kInterruptions)),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param)) +
                                    (std::get<1>(param.param) ? "WrittenInPlace" : "Replaced") +
                                    std::get<2>(param.param).name;
                         });

}  // namespace
