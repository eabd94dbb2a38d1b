// The utility routines: backup names, whole-number texts, file folders, the
// per-user folder and the version read from an executable file.

#include "lib/PlixUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/Files.h"

namespace tallovar {
namespace {

using tallovar::testing::ReadBytes;
using tallovar::testing::TempFolder;
using tallovar::testing::WriteBytes;

// Test parameter names must hold only letters, digits and underscores, and every name in these
// tables is plain letters, so the stored name is returned unchanged.
std::string CaseName(const char* name) {
    return name;
}

// ---------------------------------------------------------------------------
// BackupFileName

struct BackupCase {
    const char* name;
    std::string file;
    std::string backup;
};

class BackupName : public ::testing::TestWithParam<BackupCase> {};

// The tilde goes after the last dot anywhere in the path, not just in the last component: in
// DotOnlyInTheFolder the only dot belongs to ".config", so the folder name is the one changed.
TEST_P(BackupName, InsertsTildeAfterTheLastDot) {
    EXPECT_EQ(BackupFileName(GetParam().file), GetParam().backup);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackupName,
    ::testing::Values(BackupCase{"SettingsFile", "Tallovar.ini", "Tallovar.~ini"},
                      BackupCase{"InAFolder", "/home/u/.config/PlixSoft/Tallovar/Tallovar.ini",
                                 "/home/u/.config/PlixSoft/Tallovar/Tallovar.~ini"},
                      BackupCase{"TwoDots", "parts.list.tab", "parts.list.~tab"},
                      BackupCase{"DotOnlyInTheFolder", "/home/u/.config/settings",
                                 "/home/u/.~config/settings"},
                      BackupCase{"DotAtTheEnd", "name.", "name.~"},
                      BackupCase{"LoneDot", ".", ".~"}),
    [](const auto& p) { return CaseName(p.param.name); });

// Any text with no dot, the empty string included, must throw rather than return a name.
TEST(BackupName, NameWithoutDotIsInvalid) {
    for (const char* name : {"settings", "", "/home/u/settings"}) {
        try {
            (void)BackupFileName(name);
            // FAIL() ends the whole test function, so after the first name that does not throw,
            // the rest of the list goes unchecked.
            FAIL() << "no error for " << name;
        } catch (const Exception& error) {
            // The catch takes the base Exception, so this cast checks that the thrown object
            // really is an EInvalidFileName.
            EXPECT_NE(dynamic_cast<const EInvalidFileName*>(&error), nullptr);
            EXPECT_STREQ(error.what(), "PlixUtils.BackupFileName->Invalid file name.");
        }
    }
}

// ---------------------------------------------------------------------------
// Whole-number texts

struct NumberCase {
    const char* name;
    std::string text;
    // An empty optional marks text the parser must reject.
    std::optional<std::int32_t> value;
};

class WholeNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(WholeNumber, ReadsExactlyTheWholeNumberForm) {
    EXPECT_EQ(ParseWholeNumber(GetParam().text), GetParam().value);
}

constexpr std::optional<std::int32_t> kInvalid = std::nullopt;

// These cases fix the decimal rules. Leading spaces are allowed but a tab is not, and nothing may
// follow the digits. There is at most one sign, and it must touch the digits. Leading zeros do not
// count toward overflow, so "-0002147483648" still reaches INT32_MIN. The range is exactly that of
// a 32-bit signed int.
INSTANTIATE_TEST_SUITE_P(
    Decimal, WholeNumber,
    ::testing::Values(
        NumberCase{"Plain", "64", 64}, NumberCase{"Zero", "0", 0}, NumberCase{"Plus", "+5", 5},
        NumberCase{"Minus", "-5", -5}, NumberCase{"LeadingZeros", "007", 7},
        NumberCase{"NegativeLeadingZeros", "-0002147483648", INT32_MIN},
        NumberCase{"MinusZero", "-0", 0}, NumberCase{"Max", "2147483647", INT32_MAX},
        NumberCase{"Min", "-2147483648", INT32_MIN}, NumberCase{"AboveMax", "2147483648", kInvalid},
        NumberCase{"BelowMin", "-2147483649", kInvalid},
        NumberCase{"FarBeyond", "99999999999999999999999", kInvalid},
        NumberCase{"LeadingSpaces", "   80", 80}, NumberCase{"TrailingSpace", "80 ", kInvalid},
        NumberCase{"LeadingTab", "\t80", kInvalid}, NumberCase{"SpaceAfterSign", "- 5", kInvalid},
        NumberCase{"TwoSigns", "+-5", kInvalid}, NumberCase{"LoneSign", "-", kInvalid},
        NumberCase{"Empty", "", kInvalid}, NumberCase{"SpacesOnly", "   ", kInvalid},
        NumberCase{"TrailingLetters", "12abc", kInvalid},
        NumberCase{"DecimalPoint", "1.5", kInvalid}, NumberCase{"Word", "wide", kInvalid},
        NumberCase{"NulInside",
                   std::string("1\0"
                               "2",
                               3),
                   kInvalid}),
    [](const auto& p) { return CaseName(p.param.name); });

// The hex prefixes are "$", "x", "X", "0x" and "0X", and the digits may be either case. Up to 32
// bits are taken as an unsigned pattern and then read as signed, so $FFFFFFFF gives -1 and
// $80000000 gives INT32_MIN. A ninth significant digit is rejected, but leading zeros are not
// counted. No sign is allowed on either side of the prefix.
INSTANTIATE_TEST_SUITE_P(
    Hexadecimal, WholeNumber,
    ::testing::Values(
        NumberCase{"Dollar", "$1F", 31}, NumberCase{"LowerX", "x1F", 31},
        NumberCase{"UpperX", "X1f", 31}, NumberCase{"ZeroX", "0x1F", 31},
        NumberCase{"ZeroUpperX", "0X1f", 31}, NumberCase{"LeadingSpaces", "  $10", 16},
        NumberCase{"AllOnes", "$FFFFFFFF", -1}, NumberCase{"SignBit", "$80000000", INT32_MIN},
        NumberCase{"MaxPositive", "0x7FFFFFFF", INT32_MAX},
        NumberCase{"NineDigits", "$100000000", kInvalid},
        NumberCase{"LeadingZerosNotSignificant", "$000000001F", 31},
        NumberCase{"SignBeforePrefix", "-$1F", kInvalid},
        NumberCase{"PlusBeforePrefix", "+0x1F", kInvalid},
        NumberCase{"SignAfterPrefix", "$-1", kInvalid}, NumberCase{"PrefixOnly", "$", kInvalid},
        NumberCase{"ZeroXOnly", "0x", kInvalid}, NumberCase{"NotAHexDigit", "$1G", kInvalid},
        NumberCase{"TrailingSpace", "$1F ", kInvalid}, NumberCase{"DoublePrefix", "0x$1", kInvalid},
        NumberCase{"ZeroDollar", "0$1", kInvalid}),
    [](const auto& p) { return CaseName(p.param.name); });

// ---------------------------------------------------------------------------
// FileFolder

struct FolderCase {
    const char* name;
    std::string file;
    std::string folder;
};

class PosixFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(PosixFolder, FolderOfAFileName) {
    EXPECT_EQ(FileFolder(GetParam().file), GetParam().folder);
}

// Edge cases: a file at the root gives "/", a trailing slash is dropped, and a doubled slash
// before the name is kept whole. A backslash counts as an ordinary name character, so a
// Windows-style path has no folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, PosixFolder,
    ::testing::Values(
        FolderCase{"InAFolder", "/home/u/a.tab", "/home/u"}, FolderCase{"AtRoot", "/a.tab", "/"},
        FolderCase{"NoFolder", "a.tab", ""}, FolderCase{"Relative", "parts/a.tab", "parts"},
        FolderCase{"SettingsFile", "/home/u/.config/PlixSoft/Tallovar/Tallovar.ini",
                   "/home/u/.config/PlixSoft/Tallovar"},
        FolderCase{"MissingConfigFolder", "/PlixSoft/Tallovar/Tallovar.ini", "/PlixSoft/Tallovar"},
        FolderCase{"FolderWithSlash", "/home/u/", "/home/u"},
        FolderCase{"DoubleSlash", "/home//a.tab", "/home//"}, FolderCase{"Empty", "", ""},
        FolderCase{"BackslashIsAName", "C:\\Parts\\a.tab", ""}),
    [](const auto& p) { return CaseName(p.param.name); });

// ---------------------------------------------------------------------------
// GetSpecialFolderPath

// Sets or unsets an environment variable for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The pointer from getenv may be overwritten by a later setenv, so the old value is copied
        // now, before the change.
        if (const char* old = std::getenv(name)) old_ = old;
        // A null value means the variable is removed rather than set to empty.
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Restores exactly what was there before, so the next test sees the original environment.
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would restore the variable twice, and possibly out of order.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    // This is not owned; every caller here passes a string literal.
    const char* name_;
    // Empty means the variable was unset, which is kept apart from a variable set to "".
    std::optional<std::string> old_;
};

struct SpecialFolderCase {
    const char* name;
    const char* configHome;  // nullptr: unset
    // As with configHome, nullptr here means HOME is unset.
    const char* home;
    std::string folder;
};

class SpecialFolder : public ::testing::TestWithParam<SpecialFolderCase> {};

TEST_P(SpecialFolder, AppDataFollowsTheEnvironment) {
    const ScopedEnv config("XDG_CONFIG_HOME", GetParam().configHome);
    const ScopedEnv home("HOME", GetParam().home);
    // XDG_CONFIG_HOME wins when it is set and not empty. Otherwise HOME plus "/.config" is used,
    // and with neither available the result is empty.
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_APPDATA), GetParam().folder);
    // Any other folder identifier yields an empty string, whatever the environment holds.
    EXPECT_EQ(GetSpecialFolderPath(5), "") << "only the application-data folder is known";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpecialFolder,
    ::testing::Values(SpecialFolderCase{"ConfigHome", "/cfg", "/home/u", "/cfg"},
                      SpecialFolderCase{"ConfigHomeUnset", nullptr, "/home/u", "/home/u/.config"},
                      SpecialFolderCase{"ConfigHomeEmpty", "", "/home/u", "/home/u/.config"},
                      SpecialFolderCase{"NeitherSet", nullptr, nullptr, ""},
                      SpecialFolderCase{"BothEmpty", "", "", ""}),
    [](const auto& p) { return CaseName(p.param.name); });

// ---------------------------------------------------------------------------
// GetFileVersionString

TEST(FileVersion, ExecutableWithTheRecordGivesItsVersion) {
    EXPECT_EQ(GetFileVersionString(TALLOVAR_VERSION_PROBE), "1.3.0.0");
}

TEST(FileVersion, ExecutableWithoutTheRecordGivesNothing) {
    // A missing record is not an error: the result is just empty.
    EXPECT_EQ(GetFileVersionString(TALLOVAR_VERSION_PROBE_PLAIN), "");
}

// Every unusable input yields an empty string, with no exception.
TEST(FileVersion, UnreadableOrForeignFilesGiveNothing) {
    TempFolder folder;
    WriteBytes(folder / "empty", "");
    WriteBytes(folder / "text.txt", "R1\t10k\r\n");
    WriteBytes(folder / "elf-magic-only",
               "\x7f"
               "ELF");
    EXPECT_EQ(GetFileVersionString(folder / "missing"), "");
    EXPECT_EQ(GetFileVersionString(folder.Path()), "");
    EXPECT_EQ(GetFileVersionString(folder / "empty"), "");
    EXPECT_EQ(GetFileVersionString(folder / "text.txt"), "");
    EXPECT_EQ(GetFileVersionString(folder / "elf-magic-only"), "");
    // /dev/zero supplies zero bytes without end, so this line only returns if the reader stops
    // after a bounded read.
    EXPECT_EQ(GetFileVersionString("/dev/zero"), "");
    EXPECT_EQ(GetFileVersionString(""), "");
}

TEST(FileVersion, TruncatedExecutableGivesNothing) {
    const std::string whole = ReadBytes(TALLOVAR_VERSION_PROBE);
    // The check is fatal because the cuts below assume a file much larger than a 64-byte header.
    ASSERT_GT(whole.size(), 1000u);
    TempFolder folder;
    // The section headers sit at the end of the file: every cut loses some.
    for (const std::size_t size : {std::size_t{4}, std::size_t{16}, std::size_t{63},
                                   std::size_t{64}, whole.size() / 2, whole.size() - 1}) {
        // The cuts cover the magic alone (4), the ident bytes (16), one short of a 64-bit header
        // (63), the bare header (64), half the file and all but its last byte.
        WriteBytes(folder / "cut", whole.substr(0, size));
        EXPECT_EQ(GetFileVersionString(folder / "cut"), "") << "cut at " << size;
    }
}

// Builds a small ELF file: the null section, the section-name table and one
// section of the given name, type and contents.
struct ElfLayout {
    bool wide = true;
    // Only the encoding byte in the header changes: PutLe still writes every field little-endian.
    bool bigEndian = false;
    std::string sectionName = "tallovar_version";
    std::uint32_t sectionType = 1;  // PROGBITS
    // The raw bytes of the section, usually built by Record.
    std::string contents;
    std::uint32_t nameOffsetShift = 0;  // pushes the name offset past the table
    // This is written into the header only. BuildElf always appends three entries, so a larger
    // count claims entries past the end of the file.
    std::uint16_t sectionCount = 3;
};

// Writes the value low byte first, growing the string with zeros if needed. For example, 0x0102
// with width 2 at offset 0 gives the bytes 02 01.
void PutLe(std::string& bytes, std::size_t at, std::uint64_t value, int width) {
    if (bytes.size() < at + static_cast<std::size_t>(width)) bytes.resize(at + width, '\0');
    for (int i = 0; i < width; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The file is laid out as header, name table, contents, then section headers at the end. With the
// defaults, 64-bit and a 44-byte Record, the names take 28 bytes at 64, the contents sit at 92 and
// the table at 136, for 328 bytes in all.
std::string BuildElf(const ElfLayout& layout) {
    const std::size_t headerSize = layout.wide ? 64 : 52;
    const std::size_t entrySize = layout.wide ? 64 : 40;
    // The name table holds the empty name at offset 0, ".shstrtab" at 1 and the section name at
    // 11; those offsets are the ones passed to section() below.
    const std::string names = std::string("\0.shstrtab\0", 11) + layout.sectionName + '\0';
    const std::size_t namesAt = headerSize;
    const std::size_t contentsAt = namesAt + names.size();
    const std::size_t tableAt = contentsAt + layout.contents.size();

    std::string bytes(headerSize, '\0');
    bytes[0] = 0x7f;
    bytes[1] = 'E';
    bytes[2] = 'L';
    bytes[3] = 'F';
    // The ident bytes are class (2 = 64-bit, 1 = 32-bit), data encoding (2 = big-endian, 1 =
    // little-endian) and version 1. Type and machine stay zero, and the Elf64 case still expects a
    // version.
    bytes[4] = layout.wide ? 2 : 1;
    bytes[5] = layout.bigEndian ? 2 : 1;
    bytes[6] = 1;
    const int word = layout.wide ? 8 : 4;
    // These are the section header offset, entry size, entry count and name-table index (1), at
    // their 64-bit or 32-bit offsets.
    PutLe(bytes, layout.wide ? 0x28 : 0x20, tableAt, word);
    PutLe(bytes, layout.wide ? 0x3A : 0x2E, entrySize, 2);
    PutLe(bytes, layout.wide ? 0x3C : 0x30, layout.sectionCount, 2);
    PutLe(bytes, layout.wide ? 0x3E : 0x32, 1, 2);
    bytes += names;
    bytes += layout.contents;

    // Appends one header entry holding only the name, type, file offset and size; all other fields
    // stay zero.
    auto section = [&](std::uint32_t name, std::uint32_t type, std::uint64_t offset,
                       std::uint64_t size) {
        const std::size_t at = bytes.size();
        bytes.resize(at + entrySize, '\0');
        PutLe(bytes, at, name, 4);
        PutLe(bytes, at + 4, type, 4);
        PutLe(bytes, at + (layout.wide ? 0x18 : 0x10), offset, word);
        PutLe(bytes, at + (layout.wide ? 0x20 : 0x14), size, word);
    };
    section(0, 0, 0, 0);
    section(1, 3, namesAt, names.size());  // STRTAB
    // A shift of 1000 sends the name offset far past the 28-byte name table.
    section(11 + layout.nameOffsetShift, layout.sectionType, contentsAt, layout.contents.size());
    return bytes;
}

std::string Record(std::uint32_t high, std::uint32_t low, const std::string& magic = "TVVERSN1") {
    std::string record = magic;
    PutLe(record, 8, high, 4);
    PutLe(record, 12, low, 4);
    PutLe(record, 16, 0x00010000, 4);
    PutLe(record, 20, 0, 4);
    return record + "ProductName=Tallovar";
}

struct ElfCase {
    const char* name;
    ElfLayout layout;
    std::string version;
};

class SyntheticElf : public ::testing::TestWithParam<ElfCase> {};

TEST_P(SyntheticElf, FindsAndReadsTheRecord) {
    TempFolder folder;
    WriteBytes(folder / "probe", BuildElf(GetParam().layout));
    EXPECT_EQ(GetFileVersionString(folder / "probe"), GetParam().version);
}

ElfLayout Layout(std::string contents) {
    ElfLayout layout;
    layout.contents = std::move(contents);
    return layout;
}

// Only captureless lambdas convert to this function pointer, which is why the table's lambdas
// capture nothing.
ElfLayout With(ElfLayout layout, void (*change)(ElfLayout&)) {
    change(layout);
    return layout;
}

// A name that is a prefix of the wanted one, or has it as a prefix, is rejected, and so is a
// NOBITS section (type 8). A count of 60000 still finds the record among the three real entries,
// while a count of 0 finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyntheticElf,
    ::testing::Values(
        ElfCase{"Elf64", Layout(Record(0x00010003, 0)), "1.3.0.0"},
        ElfCase{"Elf32", With(Layout(Record(0x00010003, 0)), [](ElfLayout& s) { s.wide = false; }),
                "1.3.0.0"},
        ElfCase{"NumbersWithoutLeadingZeros", Layout(Record(0x000A0000, 0xFFFF0007)),
                "10.0.65535.7"},
        ElfCase{"BigEndian",
                With(Layout(Record(0x00010003, 0)), [](ElfLayout& s) { s.bigEndian = true; }), ""},
        ElfCase{"OtherSectionName",
                With(Layout(Record(0x00010003, 0)),
                     [](ElfLayout& s) { s.sectionName = "tallovar_versionX"; }),
                ""},
        ElfCase{
            "NameIsAPrefix",
            With(Layout(Record(0x00010003, 0)), [](ElfLayout& s) { s.sectionName = "tallovar"; }),
            ""},
        ElfCase{"WrongMagic", Layout(Record(0x00010003, 0, "XXXXXXXX")), ""},
        ElfCase{"RecordTooShort", Layout("TVVERSN1\x01"), ""},
        ElfCase{"NoBitsSection",
                With(Layout(Record(0x00010003, 0)), [](ElfLayout& s) { s.sectionType = 8; }), ""},
        ElfCase{"NameOffsetPastTheTable",
                With(Layout(Record(0x00010003, 0)), [](ElfLayout& s) { s.nameOffsetShift = 1000; }),
                ""},
        ElfCase{"SectionCountPastTheFile",
                With(Layout(Record(0x00010003, 0)), [](ElfLayout& s) { s.sectionCount = 60000; }),
                "1.3.0.0"},
        ElfCase{"NoSections",
                With(Layout(Record(0x00010003, 0)), [](ElfLayout& s) { s.sectionCount = 0; }), ""}),
    [](const auto& p) { return CaseName(p.param.name); });

}  // namespace
}  // namespace tallovar
