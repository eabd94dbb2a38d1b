/*
 * Keeps a synced copy of a file's previous bytes while a save overwrites it, and puts those bytes
 * back after a save was interrupted. RollbackCopy::Make writes the copy under a random,
 * user-marked hidden name into the first folder that takes it, and keeps it open under an
 * exclusive lock; PutBack restores from it and Drop deletes it. RecoverInterruptedSaves later
 * scans the state and temporary folders for names with this user's mark and restores each copy
 * that no save holds locked. DeferredStops holds SIGINT, SIGTERM and SIGHUP off until the
 * outermost instance ends, then re-raises the last stop caught.
 */
#include "core/io/RollbackCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include "core/io/FileIO.h"
#include "core/text/KeyedHash.h"

namespace tallovar {

namespace {

constexpr std::string_view kHiddenPrefix = ".~tv";
constexpr std::string_view kNameDigits =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::size_t kRandomLength = 8;
constexpr std::size_t kMarkLength = 8;
// 21 characters: the 4-character prefix, one kind character, 8 random digits and 8 mark digits.
constexpr std::size_t kMarkedLength = kHiddenPrefix.size() + 1 + kRandomLength + kMarkLength;

std::uint64_t RandomBits() {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t random = 0;
    // With GRND_NONBLOCK the call fails rather than block when entropy is short; the process id
    // and the clock are then used instead.
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random)
        random =
            (static_cast<std::uint64_t>(::getpid()) << 32) ^
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // The counter adds a different value on each call, so two names made in one process differ
    // even when the fallback gives the same bits twice.
    return random ^ counter.fetch_add(0x9E3779B97F4A7C15ULL);
}

// Writes count base-62 digits, least significant first: bits of 63 give "11000000", and bits
// beyond count digits are dropped.
void AppendDigits(std::string& out, std::uint64_t bits, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, bits /= kNameDigits.size())
        out += kNameDigits[bits % kNameDigits.size()];
}

// The mark of a name's prefix, kind and random part: a keyed hash under the
// saver's user id, so that another user's names never carry this user's mark.
std::string MarkOf(std::string_view unmarked) {
    const KeyedHash hash(0x74616c6c6f766172ULL ^ static_cast<std::uint64_t>(::geteuid()),
                         0x73617665206d6b31ULL);
    std::string mark;
    // Eight base-62 digits keep only part of the 64-bit hash, so every marked name has the fixed
    // kMarkedLength.
    AppendDigits(mark, hash(unmarked), kMarkLength);
    return mark;
}

// Examples: "a.csv" gives ".", "/a.csv" gives "/", "/x/a.csv" gives "/x".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The checksum of a rollback copy: FNV-1a over its bytes, fed piece by piece.
class Checksum {
  public:
    void Add(std::string_view bytes) {
        for (const char ch : bytes) {
            value_ ^= static_cast<unsigned char>(ch);
            value_ *= 0x100000001b3ULL;
        }
    }
    // Numbers go in as decimal text ended by ';', so neighbouring fields cannot run together: 12
    // then 420 feeds "12;420;", unlike 124 then 20.
    void Add(std::uint64_t number) { Add(std::to_string(number) + ";"); }
    [[nodiscard]] std::uint64_t Value() const { return value_; }

  private:
    // The 64-bit FNV-1a starting value; the multiplier in Add is its prime.
    std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

// A rollback copy is a header of fixed length, the path of the file it
// belongs to, then the file's previous bytes. The header holds the checksum
// of all the rest, so that a copy cut short or never synced is known as one:
// its save had not begun to overwrite anything.
constexpr std::size_t kHeaderLength = 160;
constexpr std::string_view kMagic = "TVROLLBACK1";

struct Header {
    std::uint64_t checksum = 0;
    std::uint64_t size = 0;  // of the previous bytes
    unsigned mode = 0;
    // Device and inode identify the saved file, so recovery restores only into that same file, not
    // into a new one at its path.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // Length of the path stored after the header; Parse refuses more than 65536, which bounds the
    // allocation in ReadCopy.
    std::uint64_t pathLength = 0;

    // Covers every field but the checksum itself; WriteCopyIn and ReadCopy alike add this sum to a
    // Checksum first and then feed the body bytes.
    [[nodiscard]] std::uint64_t Sum(std::string_view path) const {
        Checksum sum;
        sum.Add(size), sum.Add(mode), sum.Add(device), sum.Add(inode), sum.Add(path);
        return sum.Value();
    }

    [[nodiscard]] std::string Text() const {
        std::array<char, kHeaderLength + 1> text{};
        std::snprintf(text.data(), text.size(),
                      "%s %016" PRIx64 " %" PRIu64 " %o %" PRIu64 " %" PRIu64 " %" PRIu64,
                      kMagic.data(), checksum, size, mode, device, inode, pathLength);
        std::string line(text.data());
        // Padding to 159 bytes plus the newline makes every header exactly kHeaderLength bytes
        // long, which Parse requires.
        line.resize(kHeaderLength - 1, ' ');
        return line + '\n';
    }

    static std::optional<Header> Parse(const std::string& text) {
        Header header;
        char magic[16] = {};
        // All seven fields must scan and the magic must match, or the copy counts as not whole.
        if (text.size() != kHeaderLength ||
            std::sscanf(text.c_str(),
                        "%15s %16" SCNx64 " %" SCNu64 " %o %" SCNu64 " %" SCNu64 " %" SCNu64, magic,
                        &header.checksum, &header.size, &header.mode, &header.device, &header.inode,
                        &header.pathLength) != 7 ||
            kMagic != magic || header.pathLength > 65536)
            return std::nullopt;
        return header;
    }
};

// Copies `count` bytes of `from` at `fromAt` to `to` at `toAt`, feeding each
// piece to the checksum when there is one.
bool CopyRange(int from, std::uint64_t fromAt, int to, std::uint64_t toAt, std::uint64_t count,
               Checksum* sum) {
    std::vector<char> block(1 << 16);
    bool written = true;
    std::uint64_t copied = 0;
    // The callback feeds each piece to the checksum before writing it and returns false after a
    // failed write; a negative destination only feeds the checksum, as ReadCopy uses it.
    const bool read = ReadPieces(from, fromAt, count, block, [&](std::string_view piece) {
        if (sum != nullptr) sum->Add(piece);
        written = to < 0 || WriteAll(to, piece, toAt + copied);
        copied += piece.size();
        return written;
    });
    // Also false when fewer bytes came than were asked for, as with a source that shrank.
    return read && written && copied == count;
}

bool SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Syncing the folder makes the new directory entry durable, not just the file's bytes.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

std::vector<std::string> TemporaryFolders() {
    std::vector<std::string> folders;
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0')
        folders.emplace_back(tmp);
    // /tmp is added unless TMPDIR is exactly /tmp: TMPDIR=/var/tmp gives both folders, no TMPDIR
    // gives /tmp alone.
    if (folders.empty() || folders.front() != "/tmp") folders.emplace_back("/tmp");
    return folders;
}

// Writes a rollback copy of `fd` in `folder`; -1 when the folder has no room.
int WriteCopyIn(const std::string& folder, int fd, const struct stat& info,
                const std::string& target, std::string& name) {
    // O_EXCL refuses an existing name, so a clash draws a new random name, up to 100 times; any
    // other open failure gives up on this folder.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = MarkedHiddenName(folder, HiddenKind::Rollback);
        // The exclusive lock taken right after opening lasts while the copy stays open, so
        // RecoverFrom's non-blocking lock fails for a save still running.
        const int copy =
            ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (copy < 0 && errno == EEXIST) continue;
        if (copy < 0) return -1;
        (void)::flock(copy, LOCK_EX | LOCK_NB);
        Header header;
        header.size = static_cast<std::uint64_t>(info.st_size);
        header.mode = info.st_mode & 07777;
        header.device = info.st_dev;
        header.inode = info.st_ino;
        header.pathLength = target.size();
        Checksum sum;
        sum.Add(header.Sum(target));
        // Layout: header at offset 0, path at 160, previous bytes right after the path.
        const std::uint64_t bodyAt = kHeaderLength + target.size();
        bool done = WriteAll(copy, target, kHeaderLength) &&
                    CopyRange(fd, 0, copy, bodyAt, header.size, &sum);
        header.checksum = sum.Value();
        // The header is written last, after path and body: a copy cut short before this has no
        // valid header, and ReadCopy rejects it.
        done = done && WriteAll(copy, header.Text(), 0) && ::fsync(copy) == 0 && SyncFolder(folder);
        if (done) return copy;
        ::unlink(name.c_str());
        ::close(copy);
        return -1;
    }
    return -1;
}

// Reads and checks the copy open as `fd`: its header and path when whole.
std::optional<std::pair<Header, std::string>> ReadCopy(int fd) {
    struct stat info {};
    std::string headerText(kHeaderLength, '\0');
    if (::fstat(fd, &info) != 0 ||
        ::pread(fd, headerText.data(), kHeaderLength, 0) != static_cast<ssize_t>(kHeaderLength))
        return std::nullopt;
    const std::optional<Header> header = Header::Parse(headerText);
    // The file length must be exactly header, path and body, which rejects truncated or extended
    // copies before the checksum pass.
    if (!header || static_cast<std::uint64_t>(info.st_size) !=
                       kHeaderLength + header->pathLength + header->size)
        return std::nullopt;
    std::string path(header->pathLength, '\0');
    if (::pread(fd, path.data(), path.size(), kHeaderLength) != static_cast<ssize_t>(path.size()))
        return std::nullopt;
    Checksum sum;
    sum.Add(header->Sum(path));
    // The checksum is recomputed over the whole body the same way WriteCopyIn built it.
    if (!CopyRange(fd, kHeaderLength + path.size(), -1, 0, header->size, &sum) ||
        sum.Value() != header->checksum)
        return std::nullopt;
    return std::make_pair(*header, std::move(path));
}

// Writes the copy's previous bytes into the file open as `target`.
bool PutBackInto(int copy, const Header& header, int target) {
    struct stat info {};
    // Truncating after the write drops any bytes the interrupted save left beyond the old length.
    if (!CopyRange(copy, kHeaderLength + header.pathLength, target, 0, header.size, nullptr) ||
        ::ftruncate(target, static_cast<off_t>(header.size)) != 0 || ::fstat(target, &info) != 0)
        return false;
    // Only the permission bits kept in the header are restored, and only when they differ; a
    // failed fchmod does not fail the put-back.
    if ((info.st_mode & 07777) != header.mode) (void)::fchmod(target, header.mode);
    return ::fsync(target) == 0;
}

enum class Recovery { PutBack, Removed, LeftAlone };

Recovery RecoverFrom(const std::string& name) {
    // O_NONBLOCK keeps the open from blocking on a FIFO found under the name; the file type is
    // checked after.
    const int copy = ::open(name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (copy < 0) return Recovery::LeftAlone;
    struct stat info {};
    struct stat named {};
    Recovery outcome = Recovery::LeftAlone;
    // Only the user's own copies whose save no longer runs, and only while
    // the name still stands for this file (another recovery may have just
    // removed it).
    if (::fstat(copy, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        ::flock(copy, LOCK_EX | LOCK_NB) == 0 && ::lstat(name.c_str(), &named) == 0 &&
        named.st_ino == info.st_ino && named.st_dev == info.st_dev) {
        // Reached only when the lock was free, so no save holds this copy.
        const auto whole = ReadCopy(copy);
        if (!whole) {
            // Cut short: its save never began to overwrite the file.
            outcome = Recovery::Removed;
        } else {
            const auto& [header, path] = *whole;
            const int target = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            struct stat file {};
            if (target < 0) {
                // A missing file has nothing to restore into; any other open failure leaves the
                // copy for a later try.
                if (errno == ENOENT) outcome = Recovery::Removed;
            } else if (::fstat(target, &file) != 0 || !S_ISREG(file.st_mode) ||
                       file.st_dev != header.device || file.st_ino != header.inode) {
                outcome = Recovery::Removed;  // no longer the file that was saved
            } else if (PutBackInto(copy, header, target)) {
                outcome = Recovery::PutBack;
            }
            if (target >= 0) ::close(target);
        }
        // A copy is deleted once restored or of no further use; a failed put-back keeps it for the
        // next recovery.
        if (outcome != Recovery::LeftAlone) ::unlink(name.c_str());
    }
    ::close(copy);
    return outcome;
}

// The handling of the stops before the first DeferredStops, and the stop that
// came since.
constexpr std::array<int, 3> kStops = {SIGINT, SIGTERM, SIGHUP};
std::mutex g_stopsMutex;
// Number of live DeferredStops; only the first installs NoteStop and only the last restores the
// previous handlers.
int g_stopsDepth = 0;
std::array<struct sigaction, kStops.size()> g_previousStops{};
// Holds the last stop signal caught; a later signal overwrites an earlier one.
volatile std::sig_atomic_t g_pendingStop = 0;

// Only stores the signal number into a sig_atomic_t, which a signal handler may do.
extern "C" void NoteStop(int signal) {
    g_pendingStop = signal;
}

}  // namespace

// The mark is computed over prefix, kind and random digits, so CarriesOwnMark can check it from
// the name alone.
std::string MarkedHiddenName(const std::string& folder, HiddenKind kind) {
    std::string unmarked(kHiddenPrefix);
    unmarked += static_cast<char>(kind);
    AppendDigits(unmarked, RandomBits(), kRandomLength);
    return folder + "/" + unmarked + MarkOf(unmarked);
}

// Length, prefix and kind are checked first; then the trailing 8 digits must equal the mark
// recomputed from the rest.
bool CarriesOwnMark(std::string_view name, HiddenKind kind) {
    if (name.size() != kMarkedLength || name.substr(0, kHiddenPrefix.size()) != kHiddenPrefix ||
        name[kHiddenPrefix.size()] != static_cast<char>(kind))
        return false;
    const std::string_view unmarked = name.substr(0, kMarkedLength - kMarkLength);
    return name.substr(unmarked.size()) == MarkOf(unmarked);
}

std::string RollbackFolder() {
    // XDG_STATE_HOME counts only when it is an absolute path; otherwise the state folder under
    // HOME is used, and empty means neither is set.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/')
        return std::string(state) + "/PlixSoft/Tallovar";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::string(home) + "/.local/state/PlixSoft/Tallovar";
    return {};
}

RollbackCopy::RollbackCopy(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

std::unique_ptr<RollbackCopy> RollbackCopy::Make(int fd, const std::string& target) {
    struct stat info {};
    // Only regular files get a copy; nullptr also when every folder fails.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    std::vector<std::string> places;
    // Tried in order: the private state folder when it can be made, the target's own folder,
    // TMPDIR, then /tmp; the first to take a copy wins.
    if (const std::string folder = RollbackFolder(); !folder.empty() && MakePrivateFolder(folder))
        places.push_back(folder);
    places.push_back(FolderOf(target));
    for (std::string& folder : TemporaryFolders())
        places.push_back(std::move(folder));
    for (const std::string& place : places) {
        std::string name;
        const int copy = WriteCopyIn(place, fd, info, target, name);
        if (copy >= 0)
            return std::unique_ptr<RollbackCopy>(new RollbackCopy(copy, std::move(name)));
    }
    return nullptr;
}

RollbackCopy::~RollbackCopy() {
    if (fd_ >= 0) ::close(fd_);
}

bool RollbackCopy::PutBack(int fd) const noexcept {
    try {
        // The copy is read and checked again before any byte of the target is touched.
        const auto whole = ReadCopy(fd_);
        return whole && PutBackInto(fd_, whole->first, fd);
    } catch (...) {
        return false;
    }
}

void RollbackCopy::Drop() noexcept {
    if (fd_ < 0) return;
    ::unlink(name_.c_str());
    ::close(fd_);
    // Makes a second Drop and the destructor do nothing.
    fd_ = -1;
}

int RecoverInterruptedSavesIn(const std::string& folder) noexcept {
    int putBack = 0;
    try {
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr) return 0;
        // Names are collected and the folder closed before any recovery, so unlinking copies does
        // not disturb the directory scan.
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir))
            if (CarriesOwnMark(entry->d_name, HiddenKind::Rollback))
                names.push_back(folder + "/" + entry->d_name);
        ::closedir(dir);
        for (const std::string& name : names)
            if (RecoverFrom(name) == Recovery::PutBack) ++putBack;
    } catch (...) {
        // Out of memory: the copies stay for the next time.
    }
    return putBack;
}

int RecoverInterruptedSaves() noexcept {
    int putBack = 0;
    try {
        if (const std::string folder = RollbackFolder(); !folder.empty())
            putBack += RecoverInterruptedSavesIn(folder);
        for (const std::string& folder : TemporaryFolders())
            putBack += RecoverInterruptedSavesIn(folder);
    } catch (...) {
    }
    return putBack;
}

DeferredStops::DeferredStops() {
    const std::lock_guard lock(g_stopsMutex);
    // Nested or concurrent instances only count up; the handlers are installed once.
    if (g_stopsDepth++ > 0) return;
    g_pendingStop = 0;
    struct sigaction note {};
    note.sa_handler = NoteStop;
    // SA_RESTART lets system calls interrupted by a stop resume, so the save's reads and writes
    // continue.
    note.sa_flags = SA_RESTART;
    ::sigemptyset(&note.sa_mask);
    for (std::size_t i = 0; i < kStops.size(); ++i)
        ::sigaction(kStops[i], &note, &g_previousStops[i]);
}

DeferredStops::~DeferredStops() {
    const std::lock_guard lock(g_stopsMutex);
    if (--g_stopsDepth > 0) return;
    for (std::size_t i = 0; i < kStops.size(); ++i)
        ::sigaction(kStops[i], &g_previousStops[i], nullptr);
    // Raised after the previous handlers are back in place, so the stop takes its usual effect
    // once the saving is done.
    if (const int stop = g_pendingStop; stop != 0) {
        g_pendingStop = 0;
        ::raise(stop);
    }
}

bool DeferredStops::Pending() noexcept {
    return g_pendingStop != 0;
}

}  // namespace tallovar
