#pragma once
// The file unit: whole-file reads, writes that never destroy what a file held
// before, and the read and write loops of every unit that holds a descriptor.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tallovar {

class DeferredStops;
class RollbackCopy;

// The loops every unit that holds a descriptor of its own reads and writes
// through: the system may stop a read or a write early (a signal, a pipe's
// room), and these carry on until the bytes are done.

// Writes every byte, at offset `at` of the file or, without one, where the
// descriptor stands. False when a write fails (errno says why) or takes
// nothing.
[[nodiscard]] bool WriteAll(int fd, std::string_view bytes,
                            std::optional<std::uint64_t> at = std::nullopt);

// Reads up to `count` bytes from offset `at` of the file or, without one,
// from where the descriptor stands, into `block` again and again, handing
// every piece read to consume until it returns false or the file ends. False,
// with errno set, when a read fails.
[[nodiscard]] bool ReadPieces(int fd, std::optional<std::uint64_t> at, std::uint64_t count,
                              std::span<char> block,
                              const std::function<bool(std::string_view)>& consume);

// Reads the whole file, or up to the end of the block that holds its first
// NUL byte (where every text the program reads ends). A missing or unreadable
// file, or a folder, throws EFOpenError("Cannot open file " + path).
[[nodiscard]] std::string ReadWholeFile(const std::string& path);

// Standard input read as ReadWholeFile reads a file, from where it stands:
// a stream that never ends (/dev/zero) stops at its first NUL byte as a file
// does. Throws EFOpenError("-") when it cannot be read.
[[nodiscard]] std::string ReadWholeStandardInput();
// Every byte of standard input, NULs included, as ReadWholeFileBytes reads a
// file.
[[nodiscard]] std::string ReadWholeStandardInputBytes();
// Hands standard input block by block to consume until it returns false or
// the input ends. Throws EFOpenError("-") when it cannot be read.
void ReadStandardInputBlocks(const std::function<bool(std::string_view)>& consume);

// Reads every byte of the file, NULs included, for the readers that decode
// the text themselves (UTF-16 holds NULs). Throws EFOpenError as
// ReadWholeFile does.
[[nodiscard]] std::string ReadWholeFileBytes(const std::string& path);

// Reads the file block by block (64 KiB at most each), handing every block to
// consume until it returns false or the file ends; for reading large files
// without holding them whole. Throws EFOpenError as ReadWholeFile does.
void ReadFileBlocks(const std::string& path, const std::function<bool(std::string_view)>& consume);

// A file open for reading, which several threads may read parts of at once.
class InputFile {
  public:
    static constexpr std::uint64_t kToTheEnd = UINT64_MAX;

    // What may be opened besides a regular file. A command that reads a
    // table takes regular files only: a FIFO without a writer would hold it
    // (the open itself waits), and a device may never end.
    enum class Accept { AnyFile, RegularOnly };

    // Throws EFOpenError for a missing or unreadable file, a folder, or,
    // with RegularOnly, anything but a regular file.
    explicit InputFile(const std::string& path, Accept accept = Accept::AnyFile);
    // Standard input, read from where it stands as a stream (RegularSize
    // gives nothing); "-" in its errors.
    [[nodiscard]] static InputFile StandardInput();
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The size of a regular file; nothing for a device, a FIFO and the like,
    // which can only be read from the start, once.
    [[nodiscard]] std::optional<std::uint64_t> RegularSize() const { return regularSize_; }
    // Reads the bytes from begin up to end (or the end of the file) block by
    // block, as ReadFileBlocks does. Only a regular file can start elsewhere
    // than at 0. Throws EFOpenError when reading fails.
    void ReadBlocks(std::uint64_t begin, std::uint64_t end,
                    const std::function<bool(std::string_view)>& consume) const;
    // Reads up to size bytes from at (a stream reads on from where it stands)
    // straight into buffer; 0 at the end. Throws EFOpenError when reading fails.
    [[nodiscard]] std::size_t ReadSome(std::uint64_t at, char* buffer, std::size_t size) const;

  private:
    // Takes fd (a descriptor of its own) and its name in errors; seekable
    // lets a regular file be read in parts.
    InputFile(int fd, std::string path, bool seekable, Accept accept);

    std::string path_;
    int fd_ = -1;
    std::optional<std::uint64_t> regularSize_;
};

// Writes a file so that it either gets the whole new content or keeps its
// previous one, and so that whoever else uses the file sees what they saw
// before: its owner, group, mode, extended attributes (ACLs included) and hard
// links.
//
// Symbolic links are followed to the file they name, which is written, but
// only as the kernel's protection for shared folders would follow them: a
// link in a sticky, world-writable folder is followed only when it belongs to
// the saver or to the folder's owner. A link that may not be followed, or a
// chain of more than 40 links (a loop), throws EFCreateError.
//
// A regular file is replaced by a new one made beside it (an unnamed file
// linked in at Commit where the system offers one, a short hidden name
// elsewhere) when the new one can stand in for it: the saver can give it the
// old owner, group, mode and attributes, and the old file has one link.
// Otherwise, and when the folder forbids a new file, the file is written in
// place: its previous bytes are first kept in a rollback copy (RollbackCopy,
// synced before the first byte is overwritten), put back when the write fails
// or is never committed, and removed at Commit. A process killed part-way
// leaves the copy, and the next save or the next start of the program puts
// the old content back (RecoverInterruptedSaves). SIGINT, SIGTERM and SIGHUP
// that come meanwhile wait: the next Write puts the old bytes back and lets
// the stop go on, and one during Commit waits for its end. A device or a FIFO
// is written in place as it is.
//
// Failing to create the file throws EFCreateError; a write that fails
// part-way throws EWriteError. Either way the previous content stays and
// nothing is left behind.
class SafeFileWriter {
  public:
    explicit SafeFileWriter(const std::string& path);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // The file finally written: the path with its links followed.
    [[nodiscard]] const std::string& Target() const { return target_; }

    void Write(std::string_view data);
    // Flushes, syncs and puts the file in place. Without it, the destructor
    // throws the new content away.
    void Commit();

  private:
    enum class Mode { Replace, InPlace, Stream };

    void OpenInPlace(unsigned previousMode);
    void StopWhenAsked();
    void KeepMode() noexcept;
    void Flush();
    void Discard() noexcept;

    Mode mode_ = Mode::Replace;
    std::string path_;        // what the user named
    std::string target_;      // the file finally written (links followed)
    std::string hiddenName_;  // the temporary file's name where it has one
    int fd_ = -1;
    std::unique_ptr<RollbackCopy> rollback_;  // in place: the previous bytes
    std::unique_ptr<DeferredStops> stops_;    // in place: stops held until the end
    std::uint64_t written_ = 0;               // in place: bytes written so far
    static constexpr unsigned kNoMode = ~0u;
    unsigned previousMode_ = kNoMode;  // the mode of the file replaced
    std::string buffer_;
    bool committed_ = false;
};

// Copies the regular file `source` to `copy` through a new file put in place
// whole (a link at `copy` is replaced, not followed), with the source's
// permission bits. False, leaving nothing behind, when it could not.
[[nodiscard]] bool CopyFileReplacing(const std::string& source, const std::string& copy);

// Makes the folder and its missing parents, each missing one private to the
// user (0700, as the per-user folders should be), and sets the folder itself
// to 0700 when others could enter it. False when it cannot be made, or is not
// a folder of the user's.
[[nodiscard]] bool MakePrivateFolder(const std::string& folder);

// Gets `path` ready for content only the user may read: a missing file is
// made empty with mode 0600, an existing regular file of the user's is set to
// 0600, so that SafeFileWriter, which keeps the mode of the file it replaces,
// writes it 0600. False for anything else (a link, a FIFO, a device, another
// user's file), which is then left as it is.
[[nodiscard]] bool MakePrivateFile(const std::string& path);

// Convenience: the whole content in one call.
void WriteFileSafely(const std::string& path, std::string_view data);

}  // namespace tallovar
