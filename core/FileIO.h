#pragma once
// Whole-file reads and writes that never destroy what a file held before.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tallovar {

// Reads the whole file, or up to the end of the block that holds its first
// NUL byte (where every text the program reads ends). A missing or unreadable
// file, or a folder, throws EFOpenError("Cannot open file " + path).
[[nodiscard]] std::string ReadWholeFile(const std::string& path);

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

    // Throws EFOpenError for a missing or unreadable file, or a folder.
    explicit InputFile(const std::string& path);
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

  private:
    std::string path_;
    int fd_ = -1;
    std::optional<std::uint64_t> regularSize_;
};

// Writes a file so that it either gets the whole new content or keeps its
// previous one. A regular file (or a missing one) is written to a temporary
// file in the same folder that is then renamed over it, keeping the old file's
// permissions; a symbolic link keeps pointing at the file, which is replaced.
// Anything else that exists (a device, a FIFO) is written in place.
//
// Failing to create the file throws EFCreateError; a write that fails
// part-way throws EWriteError. Either way the temporary file is removed.
class SafeFileWriter {
  public:
    explicit SafeFileWriter(const std::string& path);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    void Write(std::string_view data);
    // Flushes, syncs and puts the file in place. Without it, the destructor
    // throws the new content away.
    void Commit();

  private:
    void Flush();
    void Discard() noexcept;

    std::string path_;      // what the user named
    std::string target_;    // the file finally written (links followed)
    std::string tempPath_;  // empty when writing in place
    int fd_ = -1;
    std::string buffer_;
    bool committed_ = false;
};

// Convenience: the whole content in one call.
void WriteFileSafely(const std::string& path, std::string_view data);

}  // namespace tallovar
