/*
 * Collects small helpers: backup names, whole-number parsing, the folder part of a path, the
 * per-user configuration folder and the version of an ELF executable. The version is read along
 * one path. A FileReader owns the descriptor and the file size, and ElfSections borrows it, so the
 * reader must outlive it. Open finds the section table from the ELF header, and Find walks that
 * table for the record's section by name. GetFileVersionString then reads the first 16 bytes of
 * the record at that section's offset.
 */
#include "lib/PlixUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/io/FileIO.h"

namespace tallovar {

// Only the last "." counts, so "archive.tar.gz" gives "archive.tar.~gz".
std::string BackupFileName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        throw EInvalidFileName("PlixUtils.BackupFileName->Invalid file name.");
    std::string backup(name.substr(0, dot + 1));
    backup += '~';
    backup += name.substr(dot + 1);
    return backup;
}

namespace {

int HexDigitValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// Leading zeros are not counted as significant, so "$000000001" is accepted as 1, while a ninth
// significant digit rejects the text. With at most eight of them, the 4-bit shifts never push a
// set bit out of the 32-bit value.
std::optional<std::int32_t> ParseHex(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (const char ch : digits) {
        const int digit = HexDigitValue(ch);
        if (digit < 0) return std::nullopt;
        if (significant > 0 || digit != 0) ++significant;
        if (significant > 8) return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ParseDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // The magnitude of -2147483648 does not fit an int32, so count in int64.
    std::int64_t magnitude = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        magnitude = magnitude * 10 + (ch - '0');
        // Stopping as soon as the magnitude passes 2147483648 keeps even a long run of digits from
        // overflowing the int64.
        if (magnitude > 2147483648LL) return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // 2147483648 passes only when negated: "-2147483648" gives a value, while "+2147483648" and
    // "2147483648" give nothing.
    if (value > 2147483647LL) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::optional<std::int32_t> ParseWholeNumber(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && text[start] == ' ')
        ++start;
    text.remove_prefix(start);
    if (text.empty()) return std::nullopt;
    // No sign is taken with the hexadecimal forms: "-$10" reaches ParseDecimal and fails on "$". A
    // lone "x" leaves ParseHex an empty text, which gives nothing.
    if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') return ParseHex(text.substr(1));
    // This is checked after the one-character prefixes, so "0x1F" gives 31, while "0" alone or
    // "012" (which gives 12) goes to ParseDecimal.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return ParseHex(text.substr(2));
    return ParseDecimal(text);
}

std::string FileFolder(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string_view::npos) return {};
    // A separator that follows another one belongs to the folder ("//" stays).
    if (slash > 0 && name[slash - 1] != '/') return std::string(name.substr(0, slash));
    // Reached for a doubled separator too: "a//b" keeps "a//".
    return std::string(name.substr(0, slash + 1));
}

std::string GetSpecialFolderPath(int folder) {
    if (folder != CSIDL_APPDATA) return {};
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && *config != '\0') return config;
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return std::string(home) + "/.config";
    return {};
}

// ---------------------------------------------------------------------------
// The version record. cmake/VersionRecord.cmake places it in the section
// below; its layout is the magic, then the file version and the product
// version as two 32-bit halves each (major << 16 | minor, release << 16 |
// build), little-endian, then the product and internal names.

namespace {

constexpr std::string_view kVersionSection = "tallovar_version";
constexpr std::string_view kVersionMagic = "TVVERSN1";

// The descriptor is read-only, closed on destruction and not inherited across exec. The size stays
// 0 when the open or the fstat fails, or when the path is not a regular file, so every later Read
// of one or more bytes fails.
class FileReader {
  public:
    explicit FileReader(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat info {};
        if (fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode))
            size_ = static_cast<std::uint64_t>(info.st_size);
    }
    ~FileReader() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    [[nodiscard]] std::uint64_t Size() const { return size_; }

    // Reads exactly `count` bytes at `offset`; false when the file is shorter
    // or the read fails.
    bool Read(std::uint64_t offset, void* out, std::uint64_t count) const {
        // The check is written as a subtraction rather than offset + count > size_, so the check
        // itself cannot overflow.
        if (offset > size_ || count > size_ - offset) return false;
        auto* bytes = static_cast<char*>(out);
        std::uint64_t done = 0;
        // The pieces are small (headers, a section name): a small block will do.
        std::array<char, 64> block{};
        // ReadPieces delivers the range through the callback, which appends each piece. Success
        // needs both its result and exactly `count` bytes gathered.
        const bool read = ReadPieces(fd_, offset, count, block, [&](std::string_view piece) {
            std::memcpy(bytes + done, piece.data(), piece.size());
            done += piece.size();
            return true;
        });
        return read && done == count;
    }

  private:
    int fd_;
    std::uint64_t size_ = 0;
};

std::uint64_t LittleEndian(const unsigned char* bytes, int width) {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

struct SectionHeader {
    std::uint32_t name = 0;
    std::uint32_t type = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint32_t link = 0;
};

// This is the ELF section type whose contents take no bytes in the file, so its offset has nothing
// to read.
constexpr std::uint32_t kShtNobits = 8;

// Open must succeed before Find is called, because Find relies on the table offset, entry size,
// count and names index that Open fills in.
class ElfSections {
  public:
    explicit ElfSections(const FileReader& file) : file_(file) {}

    bool Open() {
        std::array<unsigned char, 64> header{};
        if (!file_.Read(0, header.data(), 16)) return false;
        if (std::memcmp(header.data(),
                        "\x7f"
                        "ELF",
                        4) != 0)
            return false;
        if (header[5] != 1) return false;  // little-endian only
        // Class 2 is the 64-bit layout and class 1 the 32-bit one, with headers of 64 and 52 bytes
        // and section entries of at least 64 and 40 bytes.
        wide_ = header[4] == 2;
        if (!wide_ && header[4] != 1) return false;
        const std::uint64_t headerSize = wide_ ? 64 : 52;
        if (!file_.Read(0, header.data(), headerSize)) return false;
        const unsigned char* h = header.data();
        if (wide_) {
            tableOffset_ = LittleEndian(h + 0x28, 8);
            entrySize_ = LittleEndian(h + 0x3A, 2);
            count_ = LittleEndian(h + 0x3C, 2);
            namesIndex_ = static_cast<std::uint32_t>(LittleEndian(h + 0x3E, 2));
        } else {
            tableOffset_ = LittleEndian(h + 0x20, 4);
            entrySize_ = LittleEndian(h + 0x2E, 2);
            count_ = LittleEndian(h + 0x30, 2);
            namesIndex_ = static_cast<std::uint32_t>(LittleEndian(h + 0x32, 2));
        }
        // Checking the entry size here keeps Section from dividing by zero, and it makes each
        // entry hold the bytes that Section decodes.
        if (tableOffset_ == 0 || entrySize_ < (wide_ ? 64u : 40u)) return false;
        // Many sections: the real count and name-table index sit in section 0.
        if (count_ == 0 || namesIndex_ == 0xFFFF) {
            SectionHeader first;
            if (!Section(0, first, true)) return false;
            if (count_ == 0) count_ = first.size;
            if (namesIndex_ == 0xFFFF) namesIndex_ = first.link;
        }
        return count_ > 0 && namesIndex_ < count_;
    }

    // Finds the section of that name and gives its header.
    bool Find(std::string_view wanted, SectionHeader& found) const {
        SectionHeader names;
        if (!Section(namesIndex_, names)) return false;
        // The buffer holds one byte more than the wanted name, so the terminating NUL is compared
        // too: "tallovar_version" does not match a section named "tallovar_version2".
        std::vector<char> buffer(wanted.size() + 1);
        for (std::uint64_t i = 0; i < count_; ++i) {
            SectionHeader section;
            if (!Section(i, section)) return false;
            // Entries are skipped when their name offset, or the bytes to compare, would run past
            // the names section.
            if (section.name >= names.size || buffer.size() > names.size - section.name) continue;
            if (!file_.Read(names.offset + section.name, buffer.data(), buffer.size())) continue;
            if (std::string_view(buffer.data(), wanted.size()) == wanted &&
                buffer[wanted.size()] == '\0') {
                found = section;
                return true;
            }
        }
        return false;
    }

  private:
    bool Section(std::uint64_t index, SectionHeader& out, bool unchecked = false) const {
        if (!unchecked && index >= count_) return false;
        // Past the end of the file (Read refuses it) or beyond any offset.
        if (index > (UINT64_MAX - tableOffset_) / entrySize_) return false;
        std::array<unsigned char, 64> entry{};
        const std::uint64_t used = wide_ ? 64 : 40;
        // Only the 40 or 64 bytes that the layout defines are read, even when entrySize_ is
        // larger; the entries are still spaced by entrySize_.
        if (!file_.Read(tableOffset_ + index * entrySize_, entry.data(), used)) return false;
        const unsigned char* e = entry.data();
        out.name = static_cast<std::uint32_t>(LittleEndian(e, 4));
        out.type = static_cast<std::uint32_t>(LittleEndian(e + 4, 4));
        if (wide_) {
            out.offset = LittleEndian(e + 0x18, 8);
            out.size = LittleEndian(e + 0x20, 8);
            out.link = static_cast<std::uint32_t>(LittleEndian(e + 0x28, 4));
        } else {
            out.offset = LittleEndian(e + 0x10, 4);
            out.size = LittleEndian(e + 0x14, 4);
            out.link = static_cast<std::uint32_t>(LittleEndian(e + 0x18, 4));
        }
        return true;
    }

    const FileReader& file_;
    bool wide_ = false;
    std::uint64_t tableOffset_ = 0;
    std::uint64_t entrySize_ = 0;
    std::uint64_t count_ = 0;
    std::uint32_t namesIndex_ = 0;
};

}  // namespace

std::string GetFileVersionString(const std::string& path) {
    const FileReader file(path);
    if (file.Size() == 0) return {};
    ElfSections sections(file);
    if (!sections.Open()) return {};
    SectionHeader record;
    if (!sections.Find(kVersionSection, record) || record.type == kShtNobits) return {};
    std::array<unsigned char, 16> fixed{};
    if (record.size < fixed.size()) return {};
    // The 16 bytes are the 8-byte magic and the two halves of the file version; the product
    // version and the names that follow are not read.
    if (!file.Read(record.offset, fixed.data(), fixed.size())) return {};
    if (std::memcmp(fixed.data(), kVersionMagic.data(), kVersionMagic.size()) != 0) return {};
    const auto high = static_cast<std::uint32_t>(LittleEndian(fixed.data() + 8, 4));
    const auto low = static_cast<std::uint32_t>(LittleEndian(fixed.data() + 12, 4));
    return std::to_string(high >> 16) + "." + std::to_string(high & 0xFFFF) + "." +
           std::to_string(low >> 16) + "." + std::to_string(low & 0xFFFF);
}

}  // namespace tallovar
