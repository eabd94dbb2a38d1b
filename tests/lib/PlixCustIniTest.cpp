// The INI store: matching rules, the file form read and written, and commits
// that keep a backup and never leave a half-written file.

#include "lib/PlixCustIni.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/table/Errors.h"
#include "lib/PlixUtils.h"
#include "tests/support/Files.h"

namespace tallovar {
namespace {

using namespace std::string_literals;
using tallovar::testing::Exists;
using tallovar::testing::HonourPermissions;
using tallovar::testing::ReadBytes;
using tallovar::testing::TempFolder;
using tallovar::testing::WriteBytes;

// A store read from these file bytes.
class StoreFromBytes {
  public:
    // The bytes are written before the store is made, so the store's constructor reads them. Each
    // object has its own temporary folder.
    explicit StoreFromBytes(const std::string& bytes) {
        WriteBytes(path_, bytes);
        store_ = std::make_unique<TPlixIniFile>(path_);
    }
    TPlixIniFile& operator*() { return *store_; }
    TPlixIniFile* operator->() { return store_.get(); }
    // Returns the raw bytes on disk, so tests compare the exact written form, CR LF endings and
    // blank lines included.
    [[nodiscard]] std::string CommitAndRead() {
        store_->CommitFile();
        return ReadBytes(path_);
    }
    [[nodiscard]] const std::string& Path() const { return path_; }

  private:
    TempFolder folder_;
    // This initialiser uses folder_, which works only because folder_ is declared first and
    // members are set up in declaration order.
    std::string path_ = folder_ / "Tallovar.ini";
    // The store is held by pointer so it can be built in the constructor body after the file
    // exists. Destruction runs in reverse, so it goes before the folder.
    std::unique_ptr<TPlixIniFile> store_;
};

std::vector<std::string> SectionNames(const TPlixIniFile& store) {
    std::vector<std::string> names;
    store.ListSections(names);
    return names;
}

// ---------------------------------------------------------------------------
// The file form

TEST(PlixIniFileForm, WritesEachSectionWithHeaderLinesAndEmptyLineInCrLf) {
    // The section named "" is written as "[]". Each section is a header line, its lines, then an
    // empty line, all ending in CR LF.
    TempFolder folder;
    TPlixIniFile store(folder / "Tallovar.ini");
    store.StoreValue("", "FileDir", "C:\\Work");
    store.StoreValue("Column widths", "0", "64");
    store.CommitFile();
    EXPECT_EQ(ReadBytes(folder / "Tallovar.ini"),
              "[]\r\nFileDir=C:\\Work\r\n\r\n[Column widths]\r\n0=64\r\n\r\n");
}

// A commit of an empty store still creates the file, with zero bytes.
TEST(PlixIniFileForm, EmptyStoreWritesAnEmptyFile) {
    TempFolder folder;
    TPlixIniFile store(folder / "a.ini");
    store.CommitFile();
    EXPECT_TRUE(Exists(folder / "a.ini"));
    EXPECT_EQ(ReadBytes(folder / "a.ini"), "");
}

struct ReadCase {
    const char* name;
    std::string bytes;
    std::string written;  // what a commit writes back
};

class PlixIniRead : public ::testing::TestWithParam<ReadCase> {};

// Reading and then committing shows the store's parsed form: what was dropped on reading is
// missing from the bytes written back.
TEST_P(PlixIniRead, CommitWritesBackTheSectionsAsRead) {
    StoreFromBytes store(GetParam().bytes);
    EXPECT_EQ(store.CommitAndRead(), GetParam().written);
}

// Reading rules shown here: LF, CR and CR LF all end a line, and "\n\r" is two breaks. Empty lines
// are skipped, but one is written after each section. Lines before the first header are dropped. A
// header must start with "[" and end with "]", so "[b] " is an ordinary line. Names are not
// trimmed. The text ends at the first NUL. In the mark case, the first line does not start with
// "[", so it and its lines are dropped. The s suffix keeps bytes after an embedded NUL in the
// std::string.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlixIniRead,
    ::testing::Values(
        ReadCase{"LfOnly", "[a]\nk=1\n\n[b]\nj=2", "[a]\r\nk=1\r\n\r\n[b]\r\nj=2\r\n\r\n"},
        ReadCase{"CrOnly", "[a]\rk=1\r[b]\rj=2\r", "[a]\r\nk=1\r\n\r\n[b]\r\nj=2\r\n\r\n"},
        ReadCase{"MixedLineEnds", "[a]\r\nk=1\n\rj=2\r", "[a]\r\nk=1\r\nj=2\r\n\r\n"},
        ReadCase{"EmptyLinesSkipped", "\r\n\r\n[a]\r\n\r\n\r\nk=1\r\n\r\n", "[a]\r\nk=1\r\n\r\n"},
        ReadCase{"LinesBeforeFirstHeaderDropped", "Width=900\r\n[a]\r\nk=1\r\n",
                 "[a]\r\nk=1\r\n\r\n"},
        ReadCase{"ByteOrderMarkLosesFirstSection", "\xEF\xBB\xBF[a]\r\nk=1\r\n[b]\r\nj=2\r\n",
                 "[b]\r\nj=2\r\n\r\n"},
        ReadCase{"HeaderWithTrailingSpaceIsALineOfThePreviousSection", "[a]\r\n[b] \r\nk=1\r\n",
                 "[a]\r\n[b] \r\nk=1\r\n\r\n"},
        ReadCase{"HeaderWithTrailingSpaceFirstIsDropped", "[b] \r\nk=1\r\n[c]\r\n", "[c]\r\n\r\n"},
        ReadCase{"NamesNotTrimmed", "[ a ]\r\n k = v \r\n", "[ a ]\r\n k = v \r\n\r\n"},
        ReadCase{"EmptyName", "[]\r\nk=1\r\n", "[]\r\nk=1\r\n\r\n"},
        ReadCase{"LoneBracketsAreLines", "[a]\r\n[\r\n]\r\n", "[a]\r\n[\r\n]\r\n\r\n"},
        ReadCase{"BracketsInsideName", "[[x]]\r\n", "[[x]]\r\n\r\n"},
        ReadCase{"CommentsAndKeylessLinesKept", "[a]\r\n;note\r\nplain\r\n;k=1\r\n",
                 "[a]\r\n;note\r\nplain\r\n;k=1\r\n\r\n"},
        ReadCase{"DuplicateSectionsBothWritten", "[a]\r\nk=1\r\n[A]\r\nk=2\r\n",
                 "[a]\r\nk=1\r\n\r\n[A]\r\nk=2\r\n\r\n"},
        ReadCase{"NulEndsTheText", "[a]\r\nk=1\r\n\0[b]\r\nj=2\r\n"s, "[a]\r\nk=1\r\n\r\n"},
        ReadCase{"NulInsideALine", "[a]\r\nk=1\0tail\r\n"s, "[a]\r\nk=1\r\n\r\n"},
        ReadCase{"BinaryBytesKeptAsText", std::string("[a]\r\nk=\x01\xFF\xFE\x80\r\n"),
                 "[a]\r\nk=\x01\xFF\xFE\x80\r\n\r\n"},
        ReadCase{"EmptyFile", "", ""}),
    [](const auto& p) { return std::string(p.param.name); });

// 131 and 256 share no factor, so every 256-byte run of this pattern holds each byte value once.
// Only the absence of an exception is checked, not the content.
TEST(PlixIniRead, BinaryFileNeverFails) {
    std::string bytes;
    for (int i = 0; i < 64 * 1024; ++i)
        bytes.push_back(static_cast<char>((i * 131 + 7) % 256));
    bytes[0] = '[';  // keep bytes up to the first NUL meaningful
    StoreFromBytes store(bytes);
    EXPECT_NO_THROW((void)store.CommitAndRead());
}

// 200000 lines go into one section, and a further section follows it. Reading the last key and the
// later section shows the whole file was read.
TEST(PlixIniRead, HugeFileIsReadWhole) {
    std::string bytes = "[Row Heights]\r\n";
    for (int i = 0; i < 200000; ++i)
        bytes += std::to_string(i) + "=24\r\n";
    bytes += "[]\r\nWidth=900\r\n";
    StoreFromBytes store(bytes);
    EXPECT_EQ(store->FetchValue("Row Heights", "199999", "x"), "24");
    EXPECT_EQ(store->FetchInt("", "Width", 0), 900);
}

// ---------------------------------------------------------------------------
// Matching rules

struct FetchCase {
    const char* name;
    std::string bytes;
    std::string section;
    std::string key;
    // FetchValue returns an empty value as "", so only "<default>" marks a key that was not found.
    std::string expected;  // "<default>" when the default comes back
};

class PlixIniFetch : public ::testing::TestWithParam<FetchCase> {};

TEST_P(PlixIniFetch, FindsFirstSectionAndFirstKey) {
    StoreFromBytes store(GetParam().bytes);
    EXPECT_EQ(store->FetchValue(GetParam().section, GetParam().key, "<default>"),
              GetParam().expected);
}

// Sections and keys match without case. A key is everything before the first "=", untrimmed, so
// "Width = 900" has key "Width " and value " 900". When a section name repeats, only the first
// such section is searched, so a key only in the second gives the default. A ";k=1" line still has
// the key ";k".
INSTANTIATE_TEST_SUITE_P(
    Cases, PlixIniFetch,
    ::testing::Values(
        FetchCase{"KeyWithoutCase", "[]\r\nwidth=900\r\n", "", "Width", "900"},
        FetchCase{"SectionWithoutCase", "[Column Widths]\r\n0=80\r\n", "column WIDTHS", "0", "80"},
        FetchCase{"SpaceBeforeEqualsBelongsToKey", "[]\r\nWidth = 900\r\n", "", "Width",
                  "<default>"},
        FetchCase{"KeyWithSpaceFindsIt", "[]\r\nWidth = 900\r\n", "", "Width ", " 900"},
        FetchCase{"EmptyValueIsNotDefault", "[]\r\nCriteria=\r\n", "", "Criteria", ""},
        FetchCase{"ValueKeepsSpaces", "[]\r\nCriteria= DNF \r\n", "", "Criteria", " DNF "},
        FetchCase{"ValueAfterFirstEquals", "[]\r\nk=a=b\r\n", "", "k", "a=b"},
        FetchCase{"LineWithoutEqualsHasNoKey", "[]\r\nWidth\r\nWidth=5\r\n", "", "Width", "5"},
        FetchCase{"FirstOfRepeatedKeys", "[]\r\nk=1\r\nK=2\r\n", "", "k", "1"},
        FetchCase{"FirstOfRepeatedSections", "[a]\r\nx=1\r\n[a]\r\nk=2\r\n", "a", "k", "<default>"},
        FetchCase{"MissingSection", "[a]\r\nk=1\r\n", "b", "k", "<default>"},
        FetchCase{"MissingKey", "[a]\r\nk=1\r\n", "a", "j", "<default>"},
        FetchCase{"EmptyKeyFound", "[a]\r\n=v\r\n", "a", "", "v"},
        FetchCase{"EmptySectionNameIsItsOwn", "[a]\r\nk=1\r\n[]\r\nk=2\r\n", "", "k", "2"},
        FetchCase{"CommentLineWithEquals", "[a]\r\n;k=1\r\n", "a", ";k", "1"},
        FetchCase{"EmptyStore", "", "", "Width", "<default>"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PlixIniStore, StoreReplacesTheLineInPlaceWithTheNewSpelling) {
    // The line matched is "width", found without case. It is replaced whole with the caller's
    // spelling "Width=1000" and keeps its place between Height and Top.
    StoreFromBytes store("[]\r\nHeight=1\r\nwidth=900\r\nTop=3\r\n");
    store->StoreValue("", "Width", "1000");
    EXPECT_EQ(store.CommitAndRead(), "[]\r\nHeight=1\r\nWidth=1000\r\nTop=3\r\n\r\n");
}

// New sections and keys are appended in the order first written. "B" matches section "b" and key
// "2" matches "2=x", so "2=z" replaces that line where it stands.
TEST(PlixIniStore, StoreAppendsNewKeysAndSectionsInOrderOfFirstWrite) {
    TempFolder folder;
    TPlixIniFile store(folder / "a.ini");
    store.StoreValue("b", "2", "x");
    store.StoreValue("a", "1", "x");
    store.StoreValue("b", "1", "y");
    store.StoreValue("B", "2", "z");  // replaces, does not move
    IniLines lines;
    store.ToLines(lines);
    EXPECT_EQ(lines, (IniLines{"[b]", "2=z", "1=y", "", "[a]", "1=x", ""}));
}

TEST(PlixIniStore, StoreUsesTheFirstOfRepeatedSections) {
    // Both the replacement and the new key "1=4" go into the first [Column widths]; the second
    // section is left as read.
    StoreFromBytes store("[Column widths]\r\n0=1\r\n[Column widths]\r\n0=2\r\n");
    store->StoreValue("Column widths", "0", "3");
    store->StoreValue("Column widths", "1", "4");
    EXPECT_EQ(store.CommitAndRead(),
              "[Column widths]\r\n0=3\r\n1=4\r\n\r\n[Column widths]\r\n0=2\r\n\r\n");
}

TEST(PlixIniStore, StoreNeverMatchesAKeylessLine) {
    // "Width" has no "=" and so no key. The store therefore appends "Width=5" after it instead of
    // replacing it.
    StoreFromBytes store("[]\r\nWidth\r\n");
    store->StoreValue("", "Width", "5");
    EXPECT_EQ(store.CommitAndRead(), "[]\r\nWidth\r\nWidth=5\r\n\r\n");
}

// ---------------------------------------------------------------------------
// Typed readers and writers

struct IntCase {
    const char* name;
    std::string value;  // "<missing>" for no key at all
    std::int32_t expected;
};

class PlixIniFetchInt : public ::testing::TestWithParam<IntCase> {};

// 4242 is the default, so any result of 4242 means the text was rejected or the key is missing.
TEST_P(PlixIniFetchInt, ReadsAWholeNumberTextOrGivesTheDefault) {
    TempFolder folder;
    TPlixIniFile store(folder / "a.ini");
    if (GetParam().value != "<missing>") store.StoreValue("s", "k", GetParam().value);
    EXPECT_EQ(store.FetchInt("s", "k", 4242), GetParam().expected);
}

// Hex may start with 0x, 0X, $ or x. A leading space is accepted but a trailing one or trailing
// letters are not, and no sign may come before a hex prefix. "$FFFFFFFF" wraps to -1 as a 32-bit
// value, while the decimal 2147483648 and any nine hex digits are out of range and give the
// default.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlixIniFetchInt,
    ::testing::Values(IntCase{"ZeroXPrefix", "0x1F", 31}, IntCase{"DollarPrefix", "$1F", 31},
                      IntCase{"XPrefix", "x1F", 31}, IntCase{"UpperZeroXPrefix", "0X1f", 31},
                      IntCase{"Negative", "-5", -5}, IntCase{"LeadingSpace", " 7", 7},
                      IntCase{"HexAllOnes", "$FFFFFFFF", -1},
                      IntCase{"TrailingLetters", "12abc", 4242},
                      IntCase{"TrailingSpace", "7 ", 4242}, IntCase{"SignBeforeHex", "-$1F", 4242},
                      IntCase{"BeyondInt32", "2147483648", 4242},
                      IntCase{"NineHexDigits", "$100000000", 4242}, IntCase{"EmptyValue", "", 4242},
                      IntCase{"MissingKey", "<missing>", 4242}),
    [](const auto& p) { return std::string(p.param.name); });

struct FlagCase {
    const char* name;
    std::string value;
    bool whenDefaultFalse;
    bool whenDefaultTrue;
};

class PlixIniFetchFlag : public ::testing::TestWithParam<FlagCase> {};

// Each value is read twice, once with each default. A result that follows the default means the
// text was not taken as a number. Every number other than zero, hex zero included, counts as true.
TEST_P(PlixIniFetchFlag, TrueForEveryNumberButZero) {
    TempFolder folder;
    TPlixIniFile store(folder / "a.ini");
    store.StoreValue("", "DoSkip", GetParam().value);
    EXPECT_EQ(store.FetchFlag("", "DoSkip", false), GetParam().whenDefaultFalse);
    EXPECT_EQ(store.FetchFlag("", "DoSkip", true), GetParam().whenDefaultTrue);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlixIniFetchFlag,
    ::testing::Values(FlagCase{"Two", "2", true, true}, FlagCase{"MinusOne", "-1", true, true},
                      FlagCase{"Zero", "0", false, false}, FlagCase{"HexZero", "0x0", false, false},
                      FlagCase{"Word", "yes", false, true}, FlagCase{"Empty", "", false, true}),
    [](const auto& p) { return std::string(p.param.name); });

// The lowest 32-bit value is written as -2147483647 - 1 because the literal 2147483648 does not
// fit an int. StoreFlag writes 1 or 0.
TEST(PlixIniTyped, StoreIntAndStoreFlagWriteThePlainForms) {
    TempFolder folder;
    TPlixIniFile store(folder / "a.ini");
    store.StoreInt("", "a", -2147483647 - 1);
    store.StoreInt("", "b", 0);
    store.StoreInt("", "c", 1200);
    store.StoreFlag("", "d", true);
    store.StoreFlag("", "e", false);
    IniLines lines;
    store.CopySectionLines("", lines);
    EXPECT_EQ(lines, (IniLines{"a=-2147483648", "b=0", "c=1200", "d=1", "e=0"}));
}

// ---------------------------------------------------------------------------
// Section and key lists

TEST(PlixIniLists, ListsAndCopiesEmptyTheirOutputFirst) {
    // "A" finds the first section "a" without case. Its keyless line "plain" and the empty key of
    // "=v" both list as "". Each list and copy call starts by clearing its output.
    StoreFromBytes store("[a]\r\nk=1\r\nplain\r\n=v\r\n[b]\r\n[A]\r\nz=9\r\n");
    std::vector<std::string> out{"stale"};
    store->ListSectionKeys("A", out);
    EXPECT_EQ(out, (std::vector<std::string>{"k", "", ""}));
    // Asking for a section that is missing leaves the output empty, not holding the earlier
    // result.
    store->ListSectionKeys("missing", out);
    EXPECT_TRUE(out.empty());

    out = {"stale"};
    store->ListSections(out);
    EXPECT_EQ(out, (std::vector<std::string>{"a", "b", "A"}));

    IniLines lines{"stale"};
    store->CopySectionLines("a", lines);
    EXPECT_EQ(lines, (IniLines{"k=1", "plain", "=v"}));
    store->CopySectionLines("missing", lines);
    EXPECT_TRUE(lines.empty());
}

TEST(PlixIniLists, RemoveSectionRemovesOnlyTheFirstOfThatName) {
    StoreFromBytes store("[a]\r\nk=1\r\n[b]\r\n[A]\r\nk=2\r\n");
    // Only the first section matching "A", which is [a], goes. The later [A] then becomes the
    // first match, so FetchValue on "a" finds its "2".
    store->RemoveSection("A");
    EXPECT_EQ(SectionNames(*store), (std::vector<std::string>{"b", "A"}));
    EXPECT_EQ(store->FetchValue("a", "k", ""), "2");
    store->RemoveSection("missing");
    EXPECT_EQ(SectionNames(*store).size(), 2u);
}

TEST(PlixIniLists, RemoveKeyRemovesOneLine) {
    StoreFromBytes store("[a]\r\nk=1\r\nK=2\r\nj=3\r\n");
    // Only the first line whose key matches "k" goes, so "K=2" stays. Removing a missing key, or a
    // key from a missing section, changes nothing.
    store->RemoveKey("a", "k");
    IniLines lines;
    store->CopySectionLines("a", lines);
    EXPECT_EQ(lines, (IniLines{"K=2", "j=3"}));
    store->RemoveKey("a", "missing");
    store->RemoveKey("missing", "j");
    store->CopySectionLines("a", lines);
    EXPECT_EQ(lines.size(), 2u);
}

TEST(PlixIniLists, NewSectionAppendsEvenWhenTheNameExists) {
    TempFolder folder;
    TPlixIniFile store(folder / "a.ini");
    // The second "a" section is appended, not merged. Lookups still stop at the first section of
    // that name, so "k" reads "1".
    store.NewSection("a", {"k=1"});
    store.NewSection("a", {"k=2"});
    store.NewSection("b");
    EXPECT_EQ(SectionNames(store), (std::vector<std::string>{"a", "a", "b"}));
    EXPECT_EQ(store.FetchValue("a", "k", ""), "1");
    ASSERT_EQ(store.SectionList().size(), 3u);
    EXPECT_EQ(store.SectionList()[1]->lines, (IniLines{"k=2"}));
}

// FromLines drops the existing "old" section and parses its lines as the file reader would. "x=0"
// comes before any header, and the empty line is skipped. ToLines appends after "kept" and ends
// each section with "".
TEST(PlixIniLists, FromLinesReplacesAndToLinesAppends) {
    TempFolder folder;
    TPlixIniFile store(folder / "a.ini");
    store.StoreValue("old", "k", "1");
    store.FromLines(IniLines{"x=0", "[s]", "", "k=1", "[t]"});
    IniLines out{"kept"};
    store.ToLines(out);
    EXPECT_EQ(out, (IniLines{"kept", "[s]", "k=1", "", "[t]", ""}));
    store.ClearSections();
    EXPECT_TRUE(store.SectionList().empty());
}

TEST(PlixIniLists, FromLinesAcceptsTheStoresOwnLines) {
    TempFolder folder;
    TPlixIniFile store(folder / "a.ini");
    // FromLines is given a reference to the lines of a section that it replaces. The result shows
    // those lines were read before the old sections went, and "[t]" inside them became a header.
    store.NewSection("s", {"[t]", "k=1"});
    store.FromLines(store.SectionList()[0]->lines);
    EXPECT_EQ(SectionNames(store), (std::vector<std::string>{"t"}));
    EXPECT_EQ(store.FetchValue("t", "k", ""), "1");
}

// ---------------------------------------------------------------------------
// Reading the file

TEST(PlixIniLoad, MissingFileEmptyPathAndFolderGiveAnEmptyStore) {
    // A missing file, an empty path, a folder and a path through missing folders all give an empty
    // store rather than an error.
    TempFolder folder;
    EXPECT_TRUE(TPlixIniFile(folder / "missing.ini").SectionList().empty());
    EXPECT_TRUE(TPlixIniFile("").SectionList().empty());
    EXPECT_TRUE(TPlixIniFile(folder.Path()).SectionList().empty());
    EXPECT_TRUE(TPlixIniFile(folder / "no/such/folder/a.ini").SectionList().empty());
}

// A device may never end and a FIFO waits for a writer: only a regular file
// is read.
TEST(PlixIniLoad, FileThatIsNotRegularThrowsCannotOpenFile) {
    TempFolder folder;
    const std::string link = folder / "zero.ini";
    ASSERT_EQ(::symlink("/dev/zero", link.c_str()), 0);
    const std::string fifo = folder / "fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Each of these two is opened as the store's file, and each must be refused with a message
    // naming its path.
    for (const std::string& path : {link, fifo}) {
        try {
            TPlixIniFile store(path);
            ADD_FAILURE() << path << " was read";
        } catch (const EFOpenError& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot open file " + path);
        }
    }
}

TEST(PlixIniLoad, LoadFromDiskRereadsTheFile) {
    // The unsaved "k=2" is discarded, and the store then holds only what the file says now.
    StoreFromBytes store("[a]\r\nk=1\r\n");
    store->StoreValue("a", "k", "2");
    WriteBytes(store.Path(), "[a]\r\nk=3\r\n");
    store->LoadFromDisk();
    EXPECT_EQ(store->FetchValue("a", "k", ""), "3");
}

TEST(PlixIniLoad, FileThatCannotBeReadThrowsCannotOpenFile) {
    // Opening succeeds, reading fails: there is nothing mapped at address 0.
    try {
        TPlixIniFile store("/proc/self/mem");
        FAIL() << "no error";
    } catch (const EFOpenError& error) {
        // The error is the same EFOpenError as for a file that cannot be opened at all.
        EXPECT_STREQ(error.what(), "Cannot open file /proc/self/mem");
    }
}

TEST(PlixIniLoad, FileWithoutReadPermissionThrowsCannotOpenFile) {
    TempFolder folder;
    const std::string path = folder / "Tallovar.ini";
    WriteBytes(path, "[a]\r\nk=1\r\n");
    ::chmod(path.c_str(), 0200);
    HonourPermissions honour;
    // AT_EACCESS checks with the effective ids. If reading is still allowed, as it can be for a
    // privileged user, the test is skipped instead of failing.
    if (::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0)
        GTEST_SKIP() << "permissions are not enforced here";
    try {
        TPlixIniFile store(path);
        FAIL() << "no error";
    } catch (const EFOpenError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open file " + path);
    }
}

// ---------------------------------------------------------------------------
// Committing

TEST(PlixIniCommit, BackupHoldsTheFileAsItWasBeforeEachCommit) {
    TempFolder folder;
    const std::string path = folder / "Tallovar.ini";
    const std::string backup = folder / "Tallovar.~ini";
    // The file does not exist yet, so the first commit has nothing to back up.
    TPlixIniFile store(path);
    store.StoreValue("", "k", "1");
    store.CommitFile();
    EXPECT_FALSE(Exists(backup)) << "the first commit of a new file makes no backup";
    const std::string first = ReadBytes(path);
    store.StoreValue("", "k", "2");
    store.CommitFile();
    // The backup beside Tallovar.ini is Tallovar.~ini, and it holds exactly the bytes the first
    // commit wrote.
    EXPECT_EQ(ReadBytes(backup), first);
    EXPECT_EQ(ReadBytes(path), "[]\r\nk=2\r\n\r\n");
}

TEST(PlixIniCommit, DestroyingNeverWrites) {
    // The second store reads the same file, changes it and is destroyed without a commit, so its
    // change never reaches the disk.
    StoreFromBytes store("[a]\r\nk=1\r\n");
    {
        TPlixIniFile other(store.Path());
        other.StoreValue("a", "k", "2");
    }
    EXPECT_EQ(ReadBytes(store.Path()), "[a]\r\nk=1\r\n");
}

TEST(PlixIniCommit, LastCommitWinsOverChangesMadeMeanwhile) {
    StoreFromBytes store("[a]\r\nk=1\r\n");
    // The file changes on disk after the store read it. The commit writes the store's own content,
    // so the outside change is lost, not merged.
    WriteBytes(store.Path(), "[a]\r\nk=changed\r\nnew=1\r\n");
    EXPECT_EQ(store.CommitAndRead(), "[a]\r\nk=1\r\n\r\n");
}

TEST(PlixIniCommit, FailedBackupCopyDoesNotStopTheCommit) {
    TempFolder folder;
    const std::string path = folder / "Tallovar.ini";
    WriteBytes(path, "[a]\r\nk=1\r\n");
    // A folder at the backup's path makes the backup fail, yet the commit still writes the
    // settings file.
    std::filesystem::create_directory(folder / "Tallovar.~ini");  // cannot be replaced
    TPlixIniFile store(path);
    store.StoreValue("a", "k", "2");
    store.CommitFile();
    EXPECT_EQ(ReadBytes(path), "[a]\r\nk=2\r\n\r\n");
}

// The backup is a new file put in place whole: a link planted where it goes
// is replaced, never written through, and no file of its own stays beside it.
TEST(PlixIniCommit, BackupReplacesALinkWhereItGoesWithoutWritingThroughIt) {
    TempFolder folder;
    const std::string path = folder / "Tallovar.ini";
    const std::string other = folder / "other.txt";
    WriteBytes(path, "[a]\r\nk=1\r\n");
    WriteBytes(other, "someone else's\n");
    ASSERT_EQ(::symlink("other.txt", (folder / "Tallovar.~ini").c_str()), 0);
    TPlixIniFile store(path);
    store.StoreValue("a", "k", "2");
    store.CommitFile();
    EXPECT_EQ(ReadBytes(other), "someone else's\n");
    struct stat info {};
    // lstat does not follow links, so this shows the planted link was replaced by a regular file.
    ASSERT_EQ(::lstat((folder / "Tallovar.~ini").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(ReadBytes(folder / "Tallovar.~ini"), "[a]\r\nk=1\r\n");
    // The folder must hold exactly these three names, which shows no temporary file was left
    // behind.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Tallovar.ini", "Tallovar.~ini", "other.txt"}));
}

// The file exists but its name has no dot, so naming its backup throws EInvalidFileName. The file
// keeps its old bytes, which shows the commit stopped before writing.
TEST(PlixIniCommit, ExistingFileWithoutDotRaisesInvalidFileNameAndIsNotWritten) {
    TempFolder folder;
    const std::string path = folder / "settings";
    WriteBytes(path, "[a]\r\nk=1\r\n");
    TPlixIniFile store(path);
    store.StoreValue("a", "k", "2");
    try {
        store.CommitFile();
        FAIL() << "no error";
    } catch (const EInvalidFileName& error) {
        EXPECT_STREQ(error.what(), "PlixUtils.BackupFileName->Invalid file name.");
    }
    EXPECT_EQ(ReadBytes(path), "[a]\r\nk=1\r\n");
}

TEST(PlixIniCommit, NewFileWithoutDotIsWrittenWithoutBackup) {
    TempFolder folder;
    // With no existing file there is nothing to back up, so the name without a dot is accepted.
    TPlixIniFile store(folder / "settings");
    store.StoreValue("a", "k", "1");
    store.CommitFile();
    EXPECT_EQ(ReadBytes(folder / "settings"), "[a]\r\nk=1\r\n\r\n");
}

TEST(PlixIniCommit, KeepsPermissionsOfTheFileAndGivesThemToTheBackup) {
    StoreFromBytes store("[a]\r\nk=1\r\n");
    ::chmod(store.Path().c_str(), 0640);
    store->StoreValue("a", "k", "2");
    (void)store.CommitAndRead();
    struct stat info {};
    ASSERT_EQ(::stat(store.Path().c_str(), &info), 0);
    // Masking with 07777 keeps only the permission and special bits; both the file and its backup
    // must keep 0640.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    const std::string backup = BackupFileName(store.Path());
    ASSERT_EQ(::stat(backup.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(PlixIniCommit, ReplacesTheFileALinkNamesAndKeepsTheLink) {
    TempFolder folder;
    const std::string real = folder / "real.ini";
    // The link path is what the store is given. The commit must leave the link in place and put
    // the new content into real.ini.
    const std::string link = folder / "Tallovar.ini";
    WriteBytes(real, "[a]\r\nk=1\r\n");
    ASSERT_EQ(::symlink("real.ini", link.c_str()), 0);
    TPlixIniFile store(link);
    EXPECT_EQ(store.FetchValue("a", "k", ""), "1");
    store.StoreValue("a", "k", "2");
    store.CommitFile();
    struct stat info {};
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ReadBytes(real), "[a]\r\nk=2\r\n\r\n");
    // The backup is named after the link's path and holds the target's earlier bytes.
    EXPECT_EQ(ReadBytes(folder / "Tallovar.~ini"), "[a]\r\nk=1\r\n");
}

TEST(PlixIniCommit, FileThatIsNotRegularIsWrittenInPlaceWithoutBackup) {
    TempFolder folder;
    const std::string link = folder / "null.ini";
    // The store starts empty because nothing exists at this path yet.
    TPlixIniFile store(link);  // read before the device took the file's place
    ASSERT_EQ(::symlink("/dev/null", link.c_str()), 0);
    store.StoreValue("a", "k", "1");
    // The link points at a device, which is not a regular file. So the store writes through it in
    // place, no backup is made, and the link remains.
    EXPECT_NO_THROW(store.CommitFile());
    struct stat info {};
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_FALSE(Exists(folder / "null.~ini"));
}

TEST(PlixIniCommit, EmptyStorePathCannotBeCreated) {
    // An empty path still gives a working store in memory, but a commit cannot create a file.
    TPlixIniFile store("");
    store.StoreValue("a", "k", "1");
    EXPECT_THROW(store.CommitFile(), EFCreateError);
}

}  // namespace
}  // namespace tallovar

namespace tallovar {
namespace {

// A close stores one key per row and column: a big table must not make every
// store search the whole section, and the first-match rules must hold all the
// same after replacements, other spellings and removals.
TEST(PlixIniKeys, ManyKeysKeepFirstMatchOrderAndRemovals) {
    // An empty path keeps this store in memory only, which suits a test that never commits.
    TPlixIniFile store("");
    constexpr int kKeys = 100000;
    for (int k = 0; k < kKeys; ++k)
        store.StoreInt("Row Heights", std::to_string(k), k);
    store.StoreValue("Row Heights", "x", "first");
    // "X" matches the line "x=first" without case and replaces it in place, so "x" reads the new
    // value.
    store.StoreValue("Row Heights", "X", "replaced in place");
    store.StoreInt("Row Heights", "5", 55);
    // Removing "7" moves every later line up one place. Storing "7" again then appends it at the
    // end instead of restoring its old position.
    store.RemoveKey("Row Heights", "7");
    store.StoreInt("Row Heights", "7", 77);  // appended again, at the end

    // The section name is given in lower case and still matches.
    EXPECT_EQ(store.FetchInt("row heights", "99999", -1), 99999);
    EXPECT_EQ(store.FetchInt("Row Heights", "5", -1), 55);
    EXPECT_EQ(store.FetchValue("Row Heights", "x", "-"), "replaced in place");
    std::vector<std::string> keys;
    store.ListSectionKeys("Row Heights", keys);
    // There are 100000 numbered keys plus the "X" line, and removing and re-adding 7 keeps the
    // count. After "7" leaves index 7, "8" takes its place. "X", first appended at index 100000,
    // moves to 99999, and the re-added "7" is last at index 100000.
    ASSERT_EQ(keys.size(), static_cast<std::size_t>(kKeys) + 1);
    EXPECT_EQ(keys[5], "5");
    EXPECT_EQ(keys[7], "8");
    EXPECT_EQ(keys[kKeys - 1], "X");
    EXPECT_EQ(keys.back(), "7");
}

// The key index never goes stale: after an edit through each public path,
// every key reads as in a store built afresh from the same lines.
TEST(PlixIniKeys, EveryEditKeepsTheKeyIndexInStep) {
    TempFolder folder;
    const std::string path = folder / "a.ini";
    WriteBytes(path, "[s]\r\nb=9\r\n");
    struct Edit {
        const char* name;
        std::function<void(TPlixIniFile&)> apply;
    };
    // Each edit touches lines the index may hold. "S" and "A" replace "a=1" without case. Removing
    // "x" moves y and the second "a" up. Removing the first "a" makes "a=shadowed" the match.
    // FromLines, ClearSections and LoadFromDisk replace everything, LoadFromDisk with the file's
    // "[s] b=9".
    const Edit edits[] = {
        {"StoreValueReplaces", [](TPlixIniFile& s) { s.StoreValue("S", "A", "2"); }},
        {"StoreValueAppends", [](TPlixIniFile& s) { s.StoreValue("s", "c", "3"); }},
        {"StoreValueNewSection", [](TPlixIniFile& s) { s.StoreValue("t", "a", "4"); }},
        {"StoreInt", [](TPlixIniFile& s) { s.StoreInt("s", "d", 5); }},
        {"StoreFlag", [](TPlixIniFile& s) { s.StoreFlag("s", "a", false); }},
        {"RemoveKeyMovesLaterLines", [](TPlixIniFile& s) { s.RemoveKey("s", "x"); }},
        {"RemoveKeyOfTheFirstLine", [](TPlixIniFile& s) { s.RemoveKey("s", "a"); }},
        {"RemoveSection", [](TPlixIniFile& s) { s.RemoveSection("s"); }},
        {"NewSectionOfTheSameName",
         [](TPlixIniFile& s) {
             s.NewSection("s", {"a=6", "e=7"});
         }},
        {"NewSectionFirstOfItsName", [](TPlixIniFile& s) { s.NewSection("u", {"a=8"}); }},
        {"FromLines",
         [](TPlixIniFile& s) {
             s.FromLines(IniLines{"[s]", "b=1", "a=2"});
         }},
        {"ClearSections", [](TPlixIniFile& s) { s.ClearSections(); }},
        {"LoadFromDisk", [](TPlixIniFile& s) { s.LoadFromDisk(); }},
    };
    const std::vector<std::string> keys{"a", "A", "b", "c", "d", "e", "x", "y"};
    for (const Edit& edit : edits) {
        TPlixIniFile store(path);
        // This sets one known start for every edit, replacing what was read from the file. The
        // second "a" line only shows if the first one goes.
        store.FromLines(IniLines{"[s]", "a=1", "x=0", "y=1", "a=shadowed", "[t]", "a=t"});
        for (const std::string& key : keys)  // builds the index
            (void)store.FetchValue("s", key, "-");
        edit.apply(store);
        IniLines lines;
        store.ToLines(lines);
        // The second store is built from the edited lines and has never searched before. Any key
        // that reads differently in the edited store shows an index entry that was not updated.
        TPlixIniFile fresh("");
        fresh.FromLines(lines);
        // Section "u" exists only after NewSectionFirstOfItsName, and "t" changes only with some
        // edits. Reading all three sections catches a stale entry anywhere.
        for (const char* section : {"s", "t", "u"})
            for (const std::string& key : keys)
                EXPECT_EQ(store.FetchValue(section, key, "-"), fresh.FetchValue(section, key, "-"))
                    << edit.name << ": [" << section << "] " << key;
    }
}

// A wanted key holding "=" never matches a line (a line's key ends at its
// first "="), so storing it twice appends twice.
TEST(PlixIniKeys, KeyWithEqualsSignIsNeverFound) {
    TPlixIniFile store("");
    // The stored line is "a=b=1", whose key is "a". So "a=b" never matches, the second store
    // appends "a=b=2", and looking up "a" gives "b=1".
    store.StoreValue("S", "a=b", "1");
    store.StoreValue("S", "a=b", "2");
    IniLines lines;
    store.CopySectionLines("S", lines);
    EXPECT_EQ(lines, (IniLines{"a=b=1", "a=b=2"}));
    EXPECT_EQ(store.FetchValue("S", "a", "-"), "b=1");
}

}  // namespace
}  // namespace tallovar
