#include "core/io/FileIO.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/io/RollbackCopy.h"
#include "core/table/Errors.h"
#include "core/table/LargeAllocator.h"

namespace tallovar {

namespace {

constexpr std::size_t kWriteBlock = 1 << 20;
// Small enough to come from the allocator's cache: a 1 MiB block is zeroed and
// faulted in again on every read, which dominates reading small files.
constexpr std::size_t kReadBlock = 1 << 16;

}  // namespace

bool WriteAll(int fd, std::string_view bytes, std::optional<std::uint64_t> at) {
    while (!bytes.empty()) {
        const ssize_t written =
            at ? ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(*at))
               : ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
        if (at) *at += static_cast<std::uint64_t>(written);
    }
    return true;
}

bool ReadPieces(int fd, std::optional<std::uint64_t> at, std::uint64_t count, std::span<char> block,
                const std::function<bool(std::string_view)>& consume) {
    while (count > 0) {
        const std::size_t wanted = static_cast<std::size_t>(
            std::min<std::uint64_t>(count, static_cast<std::uint64_t>(block.size())));
        const ssize_t got = at ? ::pread(fd, block.data(), wanted, static_cast<off_t>(*at))
                               : ::read(fd, block.data(), wanted);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        count -= static_cast<std::uint64_t>(got);
        if (at) *at += static_cast<std::uint64_t>(got);
        if (!consume(std::string_view(block.data(), static_cast<std::size_t>(got)))) break;
    }
    return true;
}

namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Whether the kernel's protection for shared folders (fs.protected_symlinks)
// would follow this link, found in `folder`: not in a sticky, world-writable
// folder, or owned by the saver or by the folder's owner. The program follows
// links itself, so the protection never applies unless it is checked here.
bool MayFollow(const struct stat& link, const std::string& folder) {
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0) return false;
    if ((dir.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
    return link.st_uid == ::geteuid() || link.st_uid == dir.st_uid;
}

// Follows symbolic links so that the file they name is replaced, not the link.
// A link that may not be followed, a loop and an unreadable link refuse the
// save: replacing the link by a file would hide the mistake.
std::string ResolveLinks(const std::string& path) {
    constexpr int kMaxLinks = 40;  // as the kernel counts
    std::string current = path;
    for (int followed = 0;; ++followed) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        const std::string folder = FolderOf(current);
        if (followed == kMaxLinks || !MayFollow(info, folder)) throw EFCreateError(path);
        std::vector<char> buffer(PATH_MAX + 1);
        const ssize_t length = ::readlink(current.c_str(), buffer.data(), PATH_MAX);
        if (length <= 0) throw EFCreateError(path);
        std::string target(buffer.data(), static_cast<std::size_t>(length));
        if (target[0] != '/') target = folder + "/" + target;
        current = std::move(target);
    }
}

// A hidden name of the saver's own for a new file (see MarkedHiddenName).
std::string HiddenName(const std::string& folder) {
    return MarkedHiddenName(folder, HiddenKind::NewFile);
}

// An unnamed file is given its name through /proc; without it only root can.
bool CanNameUnnamedFiles() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0 || ::geteuid() == 0;
    return can;
}

// A new, empty file in a folder, for the saver only.
struct NewFile {
    int fd = -1;
    std::string name;  // the hidden name, when the file has one
    int error = 0;     // why there is none, when fd is -1
};

// A hidden name is the saver's only while its save runs, and the save holds a
// lock on the file all that time. One whose lock nobody holds belongs to a
// save that was killed (the replace of an existing name gives the new file a
// hidden name for a moment): the next save in the folder removes it. Only
// regular files of the saver whose names carry its mark are touched, never
// another file that happens to start with the same letters.
void RemoveStaleHiddenFiles(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!CarriesOwnMark(entry->d_name, HiddenKind::NewFile)) continue;
        const std::string path = folder + "/" + entry->d_name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

// Unnamed where the system offers it, so that a process killed mid-save leaves
// nothing behind; elsewhere under a hidden name, made with exclusive create
// and never through a link. fd is -1 when the folder takes no new file. The
// file is locked for as long as it is open (see RemoveStaleHiddenFiles).
NewFile CreateInFolder(const std::string& folder) {
    RemoveStaleHiddenFiles(folder);
    if (CanNameUnnamedFiles()) {
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) {
            (void)::flock(fd, LOCK_EX | LOCK_NB);
            return {fd, {}, 0};
        }
        // Any other error would stop a named file as well.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return {-1, {}, errno};
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = HiddenName(folder);
        const int fd =
            ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            (void)::flock(fd, LOCK_EX | LOCK_NB);
            return {fd, std::move(name), 0};
        }
        if (errno != EEXIST) return {-1, {}, errno};
    }
    return {-1, {}, EEXIST};
}

bool LinkUnnamed(int fd, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != ENOENT) return false;
    return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;  // no /proc
}

// Gives the new file the name `target`, replacing whatever has that name (a
// link there is replaced, not followed). False when it could not; a hidden
// name it had is then still the caller's to remove.
bool PutInPlace(NewFile& file, const std::string& target) {
    if (!file.name.empty()) {
        if (::rename(file.name.c_str(), target.c_str()) != 0) return false;
        file.name.clear();
        return true;
    }
    if (LinkUnnamed(file.fd, target)) return true;
    if (errno != EEXIST) return false;
    // A name in use is replaced by a rename, from a hidden name the file has
    // only between these two calls.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string hidden = HiddenName(FolderOf(target));
        if (!LinkUnnamed(file.fd, hidden)) {
            if (errno == EEXIST) continue;
            return false;
        }
        if (::rename(hidden.c_str(), target.c_str()) == 0) return true;
        ::unlink(hidden.c_str());
        return false;
    }
    return false;
}

// Copies every byte of `from` to the same places in `to`.
bool CopyBytes(int from, int to) {
    std::vector<char> block(kReadBlock);
    std::uint64_t at = 0;
    bool written = true;
    const bool read = ReadPieces(from, 0, UINT64_MAX, block, [&](std::string_view piece) {
        written = WriteAll(to, piece, at);
        at += piece.size();
        return written;
    });
    return read && written;
}

// The names of a file's extended attributes; nothing when it cannot have any.
std::optional<std::vector<std::string>> AttributeNames(
    const std::function<ssize_t(char*, size_t)>& list) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = list(nullptr, 0);
        if (size < 0) {
            if (errno == ENOTSUP) return std::vector<std::string>{};
            return std::nullopt;
        }
        std::vector<char> buffer(static_cast<std::size_t>(size));
        const ssize_t got = list(buffer.data(), buffer.size());
        if (got < 0 && errno == ERANGE) continue;  // grew meanwhile
        if (got < 0) return std::nullopt;
        std::vector<std::string> names;
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            names.emplace_back(buffer.data() + at);
            at += names.back().size() + 1;
        }
        return names;
    }
    return std::nullopt;
}

std::optional<std::string> AttributeValue(const std::function<ssize_t(void*, size_t)>& get) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0) return std::nullopt;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = get(value.data(), value.size());
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) return std::nullopt;
        value.resize(static_cast<std::size_t>(got));
        return value;
    }
    return std::nullopt;
}

// Gives the new file exactly the extended attributes (ACLs included) of the
// old one: a folder's default ACL may have given it some of its own.
bool CopyAttributes(const std::string& old, int fd) {
    const auto oldNames = AttributeNames(
        [&](char* list, size_t size) { return ::llistxattr(old.c_str(), list, size); });
    const auto newNames =
        AttributeNames([&](char* list, size_t size) { return ::flistxattr(fd, list, size); });
    if (!oldNames || !newNames) return false;
    for (const std::string& name : *newNames)
        if (std::find(oldNames->begin(), oldNames->end(), name) == oldNames->end() &&
            ::fremovexattr(fd, name.c_str()) != 0)
            return false;
    for (const std::string& name : *oldNames) {
        const auto value = AttributeValue([&](void* data, size_t size) {
            return ::lgetxattr(old.c_str(), name.c_str(), data, size);
        });
        if (!value) return false;
        const auto present = AttributeValue(
            [&](void* data, size_t size) { return ::fgetxattr(fd, name.c_str(), data, size); });
        if (present == value) continue;
        if (::fsetxattr(fd, name.c_str(), value->data(), value->size(), 0) != 0) return false;
    }
    return true;
}

// Whether the new file can replace the old one without anyone noticing but by
// its content: same owner, group, mode and attributes, and no second link of
// the old file that would keep the old content.
bool StandsIn(int fd, const std::string& old, const struct stat& info) {
    if (info.st_nlink != 1) return false;
    if (::fchown(fd, info.st_uid, info.st_gid) != 0) return false;
    if (::fchmod(fd, info.st_mode & 07777) != 0) return false;
    if (!CopyAttributes(old, fd)) return false;
    // A set-group-ID bit the saver may not set is dropped without an error.
    struct stat made {};
    return ::fstat(fd, &made) == 0 && made.st_uid == info.st_uid && made.st_gid == info.st_gid &&
           (made.st_mode & 07777) == (info.st_mode & 07777);
}

}  // namespace

// Without a writer, opening a FIFO waits for one; not so when non-blocking,
// which changes nothing for a regular file.
InputFile::InputFile(const std::string& path, Accept accept)
    : InputFile(::open(path.c_str(),
                       O_RDONLY | O_CLOEXEC | (accept == Accept::RegularOnly ? O_NONBLOCK : 0)),
                path, true, accept) {}

InputFile InputFile::StandardInput() {
    // A copy of the descriptor, so that closing this one leaves standard
    // input open; read as a stream, so that even a file starts where the
    // input stands.
    return InputFile(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0), "-", false, Accept::AnyFile);
}

InputFile::InputFile(int fd, std::string path, bool seekable, Accept accept)
    : path_(std::move(path)), fd_(fd) {
    if (fd_ < 0) throw EFOpenError(path_);
    struct stat info {};
    if (fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode) ||
        (accept == Accept::RegularOnly && !S_ISREG(info.st_mode))) {
        ::close(fd_);
        throw EFOpenError(path_);
    }
    if (seekable && S_ISREG(info.st_mode)) regularSize_ = static_cast<std::uint64_t>(info.st_size);
}

InputFile::~InputFile() {
    ::close(fd_);
}

void InputFile::ReadBlocks(std::uint64_t begin, std::uint64_t end,
                           const std::function<bool(std::string_view)>& consume) const {
    if (begin >= end) return;
    std::vector<char> block(kReadBlock);
    const std::optional<std::uint64_t> at =
        regularSize_ ? std::optional<std::uint64_t>(begin) : std::nullopt;
    if (!ReadPieces(fd_, at, end - begin, block, consume)) throw EFOpenError(path_);
}

std::size_t InputFile::ReadSome(std::uint64_t at, char* buffer, std::size_t size) const {
    for (;;) {
        const ssize_t got = regularSize_ ? ::pread(fd_, buffer, size, static_cast<off_t>(at))
                                         : ::read(fd_, buffer, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw EFOpenError(path_);
    }
}

void ReadFileBlocks(const std::string& path, const std::function<bool(std::string_view)>& consume) {
    InputFile(path).ReadBlocks(0, InputFile::kToTheEnd, consume);
}

namespace {

// Adds a block of a text being read; false once the text has ended. Every text
// the program reads ends at its first NUL byte, and a device such as /dev/zero
// never ends: reading stops there.
bool AppendTextBlock(std::string& data, std::string_view block) {
    data.append(block);
    return std::memchr(block.data(), '\0', block.size()) == nullptr;
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
    std::string data;
    ReadFileBlocks(path, [&](std::string_view block) {
        if (data.empty()) {
            // Grow once to the file's size when it has one.
            struct stat info {};
            if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
                data.reserve(static_cast<std::size_t>(info.st_size));
        }
        return AppendTextBlock(data, block);
    });
    return data;
}

void ReadStandardInputBlocks(const std::function<bool(std::string_view)>& consume) {
    std::vector<char> block(kReadBlock);
    if (!ReadPieces(STDIN_FILENO, std::nullopt, UINT64_MAX, block, consume)) throw EFOpenError("-");
}

std::string ReadWholeStandardInput() {
    std::string data;
    ReadStandardInputBlocks([&](std::string_view block) { return AppendTextBlock(data, block); });
    return data;
}

std::string ReadWholeStandardInputBytes() {
    std::string data;
    ReadStandardInputBlocks([&](std::string_view block) {
        data.append(block);
        return true;
    });
    return data;
}

std::string ReadWholeFileBytes(const std::string& path) {
    const InputFile file(path);
    std::string data;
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
    // A save killed while it wrote in place is undone before anything else
    // is written: its copy is in the rollback folder, or beside its file.
    (void)RecoverInterruptedSaves();
    (void)RecoverInterruptedSavesIn(FolderOf(target_));
    struct stat info {};
    const bool exists = ::lstat(target_.c_str(), &info) == 0;
    if (exists && (S_ISDIR(info.st_mode) || S_ISLNK(info.st_mode))) throw EFCreateError(path_);

    if (exists && !S_ISREG(info.st_mode)) {
        // A device or a FIFO cannot be replaced by renaming: write it in place.
        mode_ = Mode::Stream;
        fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ < 0) throw EFCreateError(path_);
        return;
    }
    if (exists && ::access(target_.c_str(), W_OK) != 0) throw EFCreateError(path_);

    NewFile file = CreateInFolder(FolderOf(target_));
    // Only a folder that forbids new files sends the save in place: a file
    // system out of room or read-only would stop that too.
    if (file.fd < 0 && (!exists || (file.error != EACCES && file.error != EPERM)))
        throw EFCreateError(path_);
    if (file.fd >= 0) {
        fd_ = file.fd;
        hiddenName_ = std::move(file.name);
        if (!exists) {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd_, 0666 & ~mask);
            return;
        }
        if (StandsIn(fd_, target_, info)) {
            previousMode_ = info.st_mode & 07777;
            return;
        }
        Discard();
    }
    OpenInPlace(info.st_mode & 07777);
}

void SafeFileWriter::OpenInPlace(unsigned previousMode) {
    mode_ = Mode::InPlace;
    previousMode_ = previousMode;
    // Stops are held from before the copy is made, so that none lands
    // between the copy and the first write without the copy being dropped or
    // used.
    stops_ = std::make_unique<DeferredStops>();
    fd_ = ::open(target_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode))
        rollback_ = RollbackCopy::Make(fd_, target_);
    if (rollback_ == nullptr) {
        stops_.reset();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        throw EFCreateError(path_);
    }
}

SafeFileWriter::~SafeFileWriter() {
    if (!committed_) Discard();
}

void SafeFileWriter::Write(std::string_view data) {
    StopWhenAsked();
    if (data.size() >= kWriteBlock) {
        Flush();
        written_ += data.size();  // counted first: a failure part-way has touched the file
        if (!WriteAll(fd_, data)) {
            Discard();
            throw EWriteError();
        }
        return;
    }
    buffer_.append(data);
    if (buffer_.size() >= kWriteBlock) Flush();
}

void SafeFileWriter::StopWhenAsked() {
    if (stops_ == nullptr || !DeferredStops::Pending()) return;
    // Put the old bytes back, then let the stop have its way; a handler of
    // the program's own that lets it go on sees the save fail.
    Discard();
    throw EWriteError();
}

void SafeFileWriter::Flush() {
    StopWhenAsked();
    if (buffer_.empty()) return;
    written_ += buffer_.size();
    if (!WriteAll(fd_, buffer_)) {
        Discard();
        throw EWriteError();
    }
    buffer_.clear();
}

void SafeFileWriter::Commit() {
    if (fd_ < 0) throw EWriteError();
    Flush();
    switch (mode_) {
        case Mode::Stream:
            break;
        case Mode::InPlace: {
            if (::ftruncate(fd_, static_cast<off_t>(written_)) != 0 || ::fsync(fd_) != 0) {
                Discard();
                throw EWriteError();
            }
            KeepMode();
            // The new content is whole: the old one is no longer needed.
            rollback_->Drop();
            rollback_.reset();
            break;
        }
        case Mode::Replace: {
            if (previousMode_ != kNoMode) KeepMode();
            if (::fsync(fd_) != 0) {
                Discard();
                throw EWriteError();
            }
            NewFile file{fd_, hiddenName_};
            if (!PutInPlace(file, target_)) {
                Discard();
                throw EFCreateError(path_);
            }
            hiddenName_.clear();
            break;
        }
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && mode_ == Mode::Stream) {
        Discard();
        throw EWriteError();
    }
    committed_ = true;
    stops_.reset();  // a stop that came meanwhile takes effect now
}

void SafeFileWriter::KeepMode() noexcept {
    // Writing clears the set-user-ID and set-group-ID bits of a file whose
    // writer lacks the right to keep them, its owner included; the owner (or
    // root) may set them again.
    struct stat info {};
    if (::fstat(fd_, &info) == 0 && (info.st_mode & 07777) != previousMode_)
        ::fchmod(fd_, previousMode_);
}

void SafeFileWriter::Discard() noexcept {
    if (rollback_ != nullptr) {
        // Puts the previous bytes back where the new ones went; when that
        // fails, the rollback copy stays for the next save or start.
        if (written_ == 0 || (fd_ >= 0 && rollback_->PutBack(fd_))) rollback_->Drop();
        rollback_.reset();
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!hiddenName_.empty()) ::unlink(hiddenName_.c_str());
    hiddenName_.clear();
    buffer_.clear();
    stops_.reset();  // the old content is back: a stop takes effect now
}

bool MakePrivateFolder(const std::string& folder) {
    if (folder.empty()) return false;
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & 077) == 0 || ::chmod(folder.c_str(), 0700) == 0;
}

bool MakePrivateFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST)
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    const bool mine = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                      info.st_uid == ::geteuid() &&
                      ((info.st_mode & 07777) == 0600 || ::fchmod(fd, 0600) == 0);
    ::close(fd);
    return mine;
}

bool CopyFileReplacing(const std::string& source, const std::string& copy) {
    const int from = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (from < 0) return false;
    struct stat info {};
    NewFile file;
    bool done = false;
    if (::fstat(from, &info) == 0 && S_ISREG(info.st_mode)) {
        file = CreateInFolder(FolderOf(copy));
        done = file.fd >= 0 && CopyBytes(from, file.fd) &&
               ::fchmod(file.fd, info.st_mode & 07777) == 0 && ::fsync(file.fd) == 0 &&
               PutInPlace(file, copy);
    }
    ::close(from);
    if (file.fd >= 0) ::close(file.fd);
    if (!file.name.empty()) ::unlink(file.name.c_str());
    return done;
}

void WriteFileSafely(const std::string& path, std::string_view data) {
    SafeFileWriter writer(path);
    writer.Write(data);
    writer.Commit();
}

}  // namespace tallovar
