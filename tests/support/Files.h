#pragma once
// Files and folders for the tests: whole-file bytes, a temporary folder, and
// permission bits that hold for root too. Failing file systems are made in a
// child process (tests/support/ChildProcess.h).

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallovar::testing {

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// What the path holds, or what stands in its place: (missing), (folder),
// (dangling link), (device).
inline std::string Content(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "(missing)";
    if (S_ISDIR(info.st_mode)) return "(folder)";
    if (::stat(path.c_str(), &info) != 0) return "(dangling link)";
    if (!S_ISREG(info.st_mode)) return "(device)";
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names in dir, sorted, without the ones that start with `hide`.
inline std::string Listing(const std::string& dir, const std::string& hide = "inode") {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename();
        if (hide.empty() || name.rfind(hide, 0) != 0) names.push_back(name);
    }
    if (error) return "(no folder)";
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : " ") + name;
    return out;
}

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tallovar-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (path_.empty()) return;
        // A test may have taken the write permission away.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] const std::string& Path() const { return path_; }
    [[nodiscard]] std::string operator/(const std::string& name) const {
        return path_ + "/" + name;
    }

  private:
    std::string path_;
};

// While it lives, the rollback copies of saves written in place go to a
// folder of the test: XDG_STATE_HOME points there.
class StateFolder {
  public:
    StateFolder() {
        if (const char* previous = std::getenv("XDG_STATE_HOME")) previous_ = previous;
        ::setenv("XDG_STATE_HOME", folder_.Path().c_str(), 1);
    }
    ~StateFolder() {
        if (previous_)
            ::setenv("XDG_STATE_HOME", previous_->c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
    }
    StateFolder(const StateFolder&) = delete;
    StateFolder& operator=(const StateFolder&) = delete;

    // The program's folder in it, and the names of the rollback copies
    // waiting there.
    [[nodiscard]] std::string Folder() const { return folder_ / "PlixSoft/Tallovar"; }
    [[nodiscard]] std::string Copies() const {
        const std::string copies = Listing(Folder(), "");
        return copies == "(no folder)" ? "" : copies;
    }

  private:
    TempFolder folder_;
    std::optional<std::string> previous_;
};

// While it lives, the process reads and writes files as their permission bits
// say, also when it runs as root: it drops the capabilities that override
// them from its effective set and raises them again at the end.
class HonourPermissions {
  public:
    HonourPermissions() {
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        lowered[0].effective &= ~mask;
        active_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~HonourPermissions() {
        if (active_) ::syscall(SYS_capset, &header_, saved_);
    }
    HonourPermissions(const HonourPermissions&) = delete;
    HonourPermissions& operator=(const HonourPermissions&) = delete;

  private:
    bool active_ = false;
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
};

}  // namespace tallovar::testing
