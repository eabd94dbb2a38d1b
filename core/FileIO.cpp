/*
 * Reads files and writes them by replacing them whole. InputFile keeps one descriptor and, for a
 * regular file, its size. ReadBlocks reads up to 64 KiB at a time into a reused buffer and hands
 * each block to a callback, and the other readers are built on it. SafeFileWriter follows links,
 * then writes a missing or regular file into a temporary file beside its target, gathering small
 * writes up to 1 MiB. Commit flushes, syncs, closes and renames the temporary file into place;
 * Discard, which the destructor runs when there was no Commit, closes and unlinks it.
 */
#include "core/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Errors.h"
#include "core/LargeAllocator.h"

namespace tallovar {

namespace {

constexpr std::size_t kWriteBlock = 1 << 20;
// Small enough to come from the allocator's cache: a 1 MiB block is zeroed and
// faulted in again on every read, which dominates reading small files.
constexpr std::size_t kReadBlock = 1 << 16;

// The folder part of path, used to resolve a relative link target: "a/b/c" gives "a/b", "/c" gives
// "/", and a bare "c" gives ".".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Follows symbolic links so that the file they name is replaced, not the link.
std::string ResolveLinks(const std::string& path) {
    std::string current = path;
    // Each pass follows one link. A path that is not a link, cannot be examined or cannot be read
    // ends the walk there. After 40 links the last path reached is returned, so a loop of links
    // still ends.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::vector<char> buffer(PATH_MAX + 1);
        const ssize_t length = readlink(current.c_str(), buffer.data(), PATH_MAX);
        if (length < 0) return current;
        std::string target(buffer.data(), static_cast<std::size_t>(length));
        // A relative target is taken from the link's folder: a link "d/x" pointing to "y" becomes
        // "d/y".
        if (target.empty() || target[0] != '/') target = FolderOf(current) + "/" + target;
        current = target;
    }
    return current;
}

// Loops because write may take fewer bytes than it was given. An interrupted call is retried, and
// any other error fails.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

InputFile::InputFile(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw EFOpenError(path);
    struct stat info {};
    if (fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd_);
        throw EFOpenError(path);
    }
    // Only a regular file gets a size, and having one makes ReadBlocks use positioned reads.
    if (S_ISREG(info.st_mode)) regularSize_ = static_cast<std::uint64_t>(info.st_size);
}

InputFile::~InputFile() {
    ::close(fd_);
}

void InputFile::ReadBlocks(std::uint64_t begin, std::uint64_t end,
                           const std::function<bool(std::string_view)>& consume) const {
    std::vector<char> block(kReadBlock);
    // For example, a 100000-byte file read from 0 to kToTheEnd gives blocks of 65536 and 34464
    // bytes, and then a read of 0 bytes ends the loop.
    for (std::uint64_t at = begin; at < end;) {
        const std::size_t wanted = static_cast<std::size_t>(
            std::min<std::uint64_t>(end - at, static_cast<std::uint64_t>(block.size())));
        // pread leaves the shared file offset alone, so threads can read different ranges of one
        // regular file at once. Any other file is read from wherever it stands, and begin then
        // only limits how many bytes are read.
        const ssize_t got = regularSize_
                                ? ::pread(fd_, block.data(), wanted, static_cast<off_t>(at))
                                : ::read(fd_, block.data(), wanted);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw EFOpenError(path_);
        }
        if (got == 0) break;
        at += static_cast<std::uint64_t>(got);
        if (!consume(std::string_view(block.data(), static_cast<std::size_t>(got)))) break;
    }
}

void ReadFileBlocks(const std::string& path, const std::function<bool(std::string_view)>& consume) {
    InputFile(path).ReadBlocks(0, InputFile::kToTheEnd, consume);
}

std::string ReadWholeFile(const std::string& path) {
    std::string data;
    ReadFileBlocks(path, [&](std::string_view block) {
        // The callback runs once per block, so the buffer is reserved only on the first block,
        // while data is still empty.
        if (data.empty()) {
            // Grow once to the file's size when it has one.
            struct stat info {};
            if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
                data.reserve(static_cast<std::size_t>(info.st_size));
        }
        data.append(block);
        // Every text the program reads ends at its first NUL byte, and a
        // device such as /dev/zero never ends: stop there.
        return std::memchr(block.data(), '\0', block.size()) == nullptr;
    });
    return data;
}

std::string ReadWholeFileBytes(const std::string& path) {
    const InputFile file(path);
    std::string data;
    // This tests whether a size is known; a size of 0 still counts as known.
    if (const auto size = file.RegularSize()) {
        data.reserve(static_cast<std::size_t>(*size));
        // A large file's copy then costs a few page faults instead of one per
        // 4 KiB (bench/README.md).
        PreferHugePages(data.data(), data.capacity());
    }
    file.ReadBlocks(0, InputFile::kToTheEnd, [&](std::string_view block) {
        data.append(block);
        return true;
    });
    return data;
}

SafeFileWriter::SafeFileWriter(const std::string& path) : path_(path), target_(ResolveLinks(path)) {
    struct stat info {};
    const bool exists = ::stat(target_.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) throw EFCreateError(path_);

    if (exists && !S_ISREG(info.st_mode)) {
        // A device or a FIFO cannot be replaced by renaming: write it in place.
        fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0) throw EFCreateError(path_);
        return;
    }
    // A read-only existing file is refused here, before any temporary file is created.
    if (exists && ::access(target_.c_str(), W_OK) != 0) throw EFCreateError(path_);

    // The temporary file sits beside the target so the later rename stays within one file system;
    // mkstemp fills in the X's and creates the file exclusively.
    std::string pattern = target_ + ".XXXXXX";
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) throw EFCreateError(path_);
    tempPath_ = pattern;
    ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
    if (exists) {
        ::fchmod(fd_, info.st_mode & 07777);
        if (::fchown(fd_, info.st_uid, info.st_gid) != 0) {
            // Only the owner matters to whoever reads the file next; a file we
            // cannot give back to its owner is still ours to write.
        }
    } else {
        // umask can only be read by setting it, so it is set and restored at once; with a mask of
        // 022 the new file gets 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd_, 0666 & ~mask);
    }
}

SafeFileWriter::~SafeFileWriter() {
    if (!committed_) Discard();
}

void SafeFileWriter::Write(std::string_view data) {
    // A write of 1 MiB or more goes straight to the file, after the bytes already buffered so the
    // order holds. Smaller writes gather in buffer_ until it reaches 1 MiB.
    if (data.size() >= kWriteBlock) {
        Flush();
        if (!WriteAll(fd_, data.data(), data.size())) {
            Discard();
            throw EWriteError();
        }
        return;
    }
    buffer_.append(data);
    if (buffer_.size() >= kWriteBlock) Flush();
}

void SafeFileWriter::Flush() {
    if (buffer_.empty()) return;
    if (!WriteAll(fd_, buffer_.data(), buffer_.size())) {
        Discard();
        throw EWriteError();
    }
    buffer_.clear();
}

void SafeFileWriter::Commit() {
    // fd_ is -1 after a Discard or an earlier Commit, so neither can be committed.
    if (fd_ < 0) throw EWriteError();
    Flush();
    // The data is synced before the rename makes it visible under the target's name. A file
    // written in place has no temporary file and skips the sync.
    if (!tempPath_.empty() && ::fsync(fd_) != 0) {
        Discard();
        throw EWriteError();
    }
    // fd_ is cleared before Discard runs, so Discard does not close it a second time.
    if (::close(fd_) != 0) {
        fd_ = -1;
        Discard();
        throw EWriteError();
    }
    fd_ = -1;
    if (!tempPath_.empty() && ::rename(tempPath_.c_str(), target_.c_str()) != 0) {
        Discard();
        throw EFCreateError(path_);
    }
    committed_ = true;
}

// Each step clears what it released, so a second call does nothing more.
void SafeFileWriter::Discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    tempPath_.clear();
    buffer_.clear();
}

void WriteFileSafely(const std::string& path, std::string_view data) {
    SafeFileWriter writer(path);
    writer.Write(data);
    writer.Commit();
}

}  // namespace tallovar
