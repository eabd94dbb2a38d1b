#pragma once
// Files, folders and failing file systems for the INI store and settings
// tests. The failing file systems are real: a read-only bind mount and a tiny
// tmpfs, made in a mount namespace private to the test process.

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tallovar::test {

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// A fresh folder under the system's temporary folder, removed with all it
// holds (and any mount made on it) when the object goes.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tallovar-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempFolder() {
        for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it)
            ::umount2(it->c_str(), MNT_DETACH);
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] const std::string& Path() const { return path_; }
    [[nodiscard]] std::string operator/(const std::string& name) const {
        return path_ + "/" + name;
    }

    // Makes the sub-folder `name` read-only through a bind mount, which stops
    // root too. False when the system does not allow it.
    bool MakeReadOnly(const std::string& name) {
        if (!EnterPrivateMounts()) return false;
        const std::string folder = *this / name;
        if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
        mounts_.push_back(folder);
        return ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                       nullptr) == 0;
    }

    // Mounts a tmpfs of `bytes` on the sub-folder `name` (created when
    // missing). False when the system does not allow it.
    bool MountSmallDisk(const std::string& name, std::size_t bytes) {
        if (!EnterPrivateMounts()) return false;
        const std::string folder = *this / name;
        std::filesystem::create_directories(folder);
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
        mounts_.push_back(folder);
        return true;
    }

    // Fills the disk that holds the sub-folder `name` until a write fails.
    void FillDisk(const std::string& name) const {
        const int fd = ::open((*this / name + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0) return;
        const std::vector<char> block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }

  private:
    // Mounts made by a test stay inside its own process.
    static bool EnterPrivateMounts() {
        static const bool entered =
            ::unshare(CLONE_NEWNS) == 0 &&
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return entered;
    }

    std::string path_;
    std::vector<std::string> mounts_;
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

}  // namespace tallovar::test
