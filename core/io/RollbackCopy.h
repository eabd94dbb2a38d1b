#pragma once
// Part of the file unit: what lets a save that writes over a file in place be
// undone after it was killed part-way. The previous bytes are copied under a
// name (a rollback copy), made durable before the first byte of the file is
// overwritten, and removed once the new content is complete; a copy still
// there belongs to a save that never finished, and the next save or the next
// start of the program puts it back. Also the hidden names a save gives its
// own files, which carry a mark that tells them from every other file.

#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tallovar {

// The files a save makes for itself.
enum class HiddenKind : char { NewFile = 'n', Rollback = 'r' };

// "<folder>/.~tv", the kind's letter, eight random letters or digits, then
// eight more that mark the name as the saver's own: a keyed hash of the rest
// under the saver's user id. A file of another program, or of the user, never
// carries the mark by chance.
[[nodiscard]] std::string MarkedHiddenName(const std::string& folder, HiddenKind kind);
// Whether a file name (without folder) is one MarkedHiddenName gives.
[[nodiscard]] bool CarriesOwnMark(std::string_view name, HiddenKind kind);

// The folder that holds rollback copies: $XDG_STATE_HOME, or $HOME/.local/state
// when that is unset or empty, followed by "/PlixSoft/Tallovar"; the empty
// text when neither is set.
[[nodiscard]] std::string RollbackFolder();

class RollbackCopy {
  public:
    // Copies the bytes of the regular file open as `fd`, found at `target`,
    // into a rollback copy and syncs it and its folder before returning: in
    // RollbackFolder() (made 0700), else beside the file, else in the
    // temporary folder. The copy stays locked while this object lives, so no
    // recovery takes it from a save that still runs. Nothing when no place
    // has room.
    [[nodiscard]] static std::unique_ptr<RollbackCopy> Make(int fd, const std::string& target);
    // Closes the copy and leaves it under its name: a save that ends without
    // PutBack or Drop is undone by the next recovery.
    ~RollbackCopy();
    RollbackCopy(const RollbackCopy&) = delete;
    RollbackCopy& operator=(const RollbackCopy&) = delete;

    // Writes the previous bytes back into the file open as `fd`, cuts it to
    // their length, gives it its previous mode and syncs it. False when any
    // step fails: the copy then stays for a later recovery.
    [[nodiscard]] bool PutBack(int fd) const noexcept;
    // The new content is complete, or the old one is back: removes the copy.
    void Drop() noexcept;

  private:
    RollbackCopy(int fd, std::string name);

    int fd_;
    std::string name_;
};

// Puts back the previous version of every file whose save was interrupted,
// from the rollback copies in RollbackFolder() and the temporary folders, and
// removes those copies. The window and the batch program call it as they
// start, and every save. A copy whose save still runs is left alone; so is one
// whose file cannot be opened now (it is tried again next time). A copy whose
// file has gone, or was replaced by another file, is removed. Gives how many
// files were put back.
int RecoverInterruptedSaves() noexcept;
// The same for the copies in one folder: a save looks there before writing.
int RecoverInterruptedSavesIn(const std::string& folder) noexcept;

// While one lives, SIGINT, SIGTERM and SIGHUP only mark themselves pending,
// so that a save writing in place can finish or put the old bytes back before
// the program stops. The last one to end restores the previous handling and
// raises the pending signal again.
class DeferredStops {
  public:
    DeferredStops();
    ~DeferredStops();
    DeferredStops(const DeferredStops&) = delete;
    DeferredStops& operator=(const DeferredStops&) = delete;

    // Whether a stop came while the save ran.
    [[nodiscard]] static bool Pending() noexcept;
};

}  // namespace tallovar
