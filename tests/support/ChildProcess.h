#pragma once
// Real failures for the tests of every write the program makes. Each scene
// runs in a child process; the child may take a mount namespace of its own,
// where a tiny tmpfs (a full disk, or one without free inodes) or a read-only
// bind mount stop even root, or a file-size limit that makes a write stop
// part-way. The child reports what it saw as text and the test compares it,
// so nothing the child does (mounts, limits) outlives it.

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/Files.h"

namespace tallovar::testing {

// What the child answers when the system does not let it set up the scene.
inline constexpr const char* kNotHere = "\x01not possible here";

// Runs scene in a forked child and gives back what it returned (or the text of
// an exception it let out). With ownMounts the child first moves into a mount
// namespace of its own. Nothing when the scene cannot be set up here: not
// root, no mount namespaces, or the scene answered kNotHere.
inline std::optional<std::string> InChild(bool ownMounts,
                                          const std::function<std::string()>& scene) {
    if (ownMounts && ::geteuid() != 0) return std::nullopt;
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        ::close(fds[0]);
        std::string report = kNotHere;
        if (!ownMounts || (::unshare(CLONE_NEWNS) == 0 &&
                           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)) {
            try {
                report = scene();
            } catch (const std::exception& error) {
                report = std::string("unexpected exception: ") + error.what();
            }
        }
        const char* data = report.data();
        std::size_t left = report.size();
        while (left > 0) {
            const ssize_t written = ::write(fds[1], data, left);
            if (written <= 0) break;
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(got));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return "the child died (status " + std::to_string(status) + ")";
    if (report == kNotHere) return std::nullopt;
    return report;
}

// Runs fn in a forked child that has become another user (its groups, then
// its group, then its user, as setpriv does) and gives back what fn returned.
// Only root can do this; nothing otherwise.
inline std::optional<std::string> AsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
                                         const std::function<std::string()>& fn) {
    if (::geteuid() != 0) return std::nullopt;
    return InChild(false, [&]() -> std::string {
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(gid, gid, gid) != 0 ||
            ::setresuid(uid, uid, uid) != 0)
            return kNotHere;
        return fn();
    });
}

// In the child: a tmpfs on dir ("size=64k", "nr_inodes=4", ...).
inline bool MountTmpfs(const std::string& dir, const std::string& options) {
    return ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// In the child: dir becomes read-only through a bind mount onto itself.
inline bool MakeReadOnly(const std::string& dir) {
    return ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// In the child: every write that would take a file past `bytes` stops there
// (the part before the limit is written, the rest fails with EFBIG).
inline bool LimitFileSize(std::size_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// In the child: a file that takes every free block of dir's file system, then
// gives back `leave` bytes of it.
inline void FillUp(const std::string& dir, std::size_t leave = 0) {
    const std::string filler = dir + "/filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    const std::string block(4096, 'f');
    std::size_t size = 0;
    for (ssize_t written; (written = ::write(fd, block.data(), block.size())) > 0;)
        size += static_cast<std::size_t>(written);
    if (::ftruncate(fd, static_cast<off_t>(size > leave ? size - leave : 0)) != 0) {
    }
    ::close(fd);
}

// In the child: files until no inode is left.
inline void UseEveryInode(const std::string& dir) {
    for (int i = 0;; ++i) {
        const int fd =
            ::open((dir + "/inode" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT, 0600);
        if (fd < 0) break;
        ::close(fd);
    }
}

}  // namespace tallovar::testing
