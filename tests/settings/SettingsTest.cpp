// Restoring and saving the settings against a stand-in for the window, with
// the configuration folder pointed at a temporary folder of this process.

#include "settings/Settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/table/Errors.h"
#include "lib/PlixUtils.h"
#include "settings/SettingsFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"

namespace tallovar {
namespace {

using namespace std::string_literals;
using ::testing::ElementsAre;
using testing::Exists;
using testing::FillUp;
using testing::HonourPermissions;
using testing::InChild;
using testing::kNotHere;
using testing::MakeReadOnly;
using ::testing::MatchesRegex;
using testing::MountTmpfs;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// The configuration folder of this test process (XDG_CONFIG_HOME).
std::string g_configHome;

// The window's values as created: the grid's defaults, a design size and
// place, and the design values of the toolbar (Skip ticked, Skip index 7,
// criteria "0"), which differ from the settings defaults.
class FakeWindow : public SettingsTarget {
  public:
    // Thirty columns of width 64 and 201 rows of height 24, rows 0 to 200; the exact-file and
    // round-trip tests depend on these counts.
    std::vector<int> widths = std::vector<int>(30, 64);
    std::vector<int> heights = std::vector<int>(201, 24);
    // A test that still finds 1033 here afterwards knows the stored Width was not applied.
    int width = 1033, height = 641, top = 120, left = 250;
    int sortIndex = 4;
    bool doSkip = true;
    int skipIndex = 7;
    std::string criteria = "0";
    int compRefIndex = 0;
    bool firstRowIsHeader = false;
    bool maximized = false;
    // Every text passed to ShowMessage, in order; tests compare it whole or by count.
    std::vector<std::string> messages;
    // Makes the next SetHeight fail after setting errno, as a window whose
    // setter runs into a system error would.
    int failHeightWithErrno = 0;
    // When true, RowHeight throws, which makes a save fail before anything is committed.
    bool failRowHeightRead = false;

    int ColCount() const override { return static_cast<int>(widths.size()); }
    int RowCount() const override { return static_cast<int>(heights.size()); }
    // at() throws std::out_of_range for an index past ColCount or RowCount, so reading beyond the
    // grid fails the test instead of reading outside the vector.
    int ColWidth(int col) const override { return widths.at(static_cast<std::size_t>(col)); }
    void SetColWidth(int col, int value) override {
        widths.at(static_cast<std::size_t>(col)) = value;
    }
    int RowHeight(int row) const override {
        if (failRowHeightRead) throw std::runtime_error("row height");
        return heights.at(static_cast<std::size_t>(row));
    }
    void SetRowHeight(int row, int value) override {
        heights.at(static_cast<std::size_t>(row)) = value;
    }
    int Width() const override { return width; }
    void SetWidth(int value) override { width = value; }
    int Height() const override { return height; }
    void SetHeight(int value) override {
        if (failHeightWithErrno != 0) {
            errno = failHeightWithErrno;
            // height keeps its old value when this throws.
            throw std::runtime_error("height");
        }
        height = value;
    }
    int Top() const override { return top; }
    void SetTop(int value) override { top = value; }
    int Left() const override { return left; }
    void SetLeft(int value) override { left = value; }
    int SortIndex() const override { return sortIndex; }
    void SetSortIndex(int value) override { sortIndex = value; }
    bool DoSkip() const override { return doSkip; }
    void SetDoSkip(bool value) override { doSkip = value; }
    int SkipIndex() const override { return skipIndex; }
    void SetSkipIndex(int value) override { skipIndex = value; }
    std::string Criteria() const override { return criteria; }
    void SetCriteria(const std::string& value) override { criteria = value; }
    int CompRefIndex() const override { return compRefIndex; }
    void SetCompRefIndex(int value) override { compRefIndex = value; }
    bool FirstRowIsHeader() const override { return firstRowIsHeader; }
    void SetFirstRowIsHeader(bool value) override { firstRowIsHeader = value; }
    bool Maximized() const override { return maximized; }
    void SetMaximized(bool value) override { maximized = value; }
    // Messages are recorded, never shown, so tests can compare their text.
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

// The settings folder starts empty in every test.
class Settings : public ::testing::Test {
  protected:
    void SetUp() override {
        // The error_code overload does not throw, so a folder that is already missing is not an
        // error; every test then starts as a first run.
        std::error_code ignored;
        std::filesystem::remove_all(g_configHome + "/PlixSoft", ignored);
    }
    static void WriteSettings(const std::string& bytes) {
        // SetUp removed the folder, so it is created before the file is written into it.
        std::filesystem::create_directories(IniDir());
        WriteBytes(IniFileName(), bytes);
    }
};

// Ends every line with CRLF, the ending the saved file uses, so {"[]", "SkipIndex=3"} becomes
// "[]\r\nSkipIndex=3\r\n".
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// ---------------------------------------------------------------------------
// Location

TEST_F(Settings, FileLivesInTheConfigurationFolder) {
    EXPECT_EQ(IniDir(), g_configHome + "/PlixSoft/Tallovar/");
    EXPECT_EQ(IniFileName(), g_configHome + "/PlixSoft/Tallovar/Tallovar.ini");
    // IniDir ends with a slash and FileFolder gives the folder without one, hence the added "/".
    EXPECT_EQ(FileFolder(IniFileName()) + "/", IniDir());
}

TEST_F(Settings, FolderIsFixedForTheRun) {
    const std::string before = IniDir();
    ::setenv("XDG_CONFIG_HOME", "/elsewhere", 1);
    // IniDir keeps the folder it was given for the run, while ComputeIniDir reads the environment
    // again on each call; the variable is put back so later tests use the temporary folder.
    EXPECT_EQ(IniDir(), before);
    EXPECT_EQ(ComputeIniDir(), "/elsewhere/PlixSoft/Tallovar/");
    ::setenv("XDG_CONFIG_HOME", g_configHome.c_str(), 1);
}

TEST_F(Settings, WithoutAnyConfigurationFolderTheFolderIsAtTheRoot) {
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", "/home/u", 1);
    // Without XDG_CONFIG_HOME the folder goes under HOME/.config; with HOME unset too the prefix
    // is empty and the folder starts at the root. HOME is set back afterwards, as an empty string
    // if it was unset before.
    EXPECT_EQ(ComputeIniDir(), "/home/u/.config/PlixSoft/Tallovar/");
    ::unsetenv("HOME");
    EXPECT_EQ(ComputeIniDir(), "/PlixSoft/Tallovar/");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", g_configHome.c_str(), 1);
}

// ---------------------------------------------------------------------------
// First run

TEST_F(Settings, FirstRunShowsTheDefaultsAndCreatesTheFolderButNoFile) {
    FakeWindow window;
    // Restoring from no file applies the settings defaults (DoSkip off, SkipIndex 1 and empty
    // criteria) over the design values true, 7 and "0". It leaves the size, place and widths alone
    // and shows no message.
    RestoreSettings(window);
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(window.sortIndex, 4);
    EXPECT_FALSE(window.doSkip);
    EXPECT_EQ(window.skipIndex, 1);
    EXPECT_EQ(window.criteria, "");
    EXPECT_EQ(window.compRefIndex, 0);
    EXPECT_EQ(window.width, 1033);
    EXPECT_EQ(window.left, 250);
    EXPECT_EQ(window.widths, std::vector<int>(30, 64));
    // Restore makes the folder and leaves the file to the first save.
    EXPECT_TRUE(std::filesystem::is_directory(IniDir()));
    EXPECT_FALSE(Exists(IniFileName()));
}

TEST_F(Settings, FirstRunClosedAtOnceWritesTheThreeSectionsThenTheTableSection) {
    FakeWindow window;
    RestoreSettings(window);
    SaveSettings(window);
    EXPECT_TRUE(window.messages.empty());

    // The expected file: Column widths, Row Heights, the unnamed section written as "[]", then
    // Table, each followed by a blank line; row 0's height is written though a start does not read
    // it.
    std::vector<std::string> lines{"[Column widths]"};
    for (int col = 0; col < 30; ++col)
        lines.push_back(std::to_string(col) + "=64");
    lines.insert(lines.end(), {"", "[Row Heights]"});
    for (int row = 0; row <= 200; ++row)
        lines.push_back(std::to_string(row) + "=24");
    lines.insert(lines.end(),
                 {"", "[]", "Width=1033", "Height=641", "Top=120", "Left=250", "SortIndex=4",
                  "DoSkip=0", "SkipIndex=1", "Criteria=", "CompRefIndex=0", "Maximized=0", "",
                  "[Table]", "FirstRowIsHeader=0", ""});
    EXPECT_EQ(ReadBytes(IniFileName()), Lines(lines));
    // With no file before the save there is nothing to back up, so no Tallovar.~ini appears.
    EXPECT_FALSE(Exists(IniDir() + "Tallovar.~ini"));
}

// ---------------------------------------------------------------------------
// Round trip

TEST_F(Settings, SavedValuesComeBackAtTheNextStart) {
    FakeWindow before;
    before.widths[0] = 30;
    before.widths[29] = 400;
    before.heights[0] = 40;
    before.heights[5] = 90;
    // Values a real window would not have come back unchanged: a negative height, top and indexes,
    // a far left and criteria with spaces. None of them is clamped on either side.
    before.width = 800;
    before.height = -600;
    before.top = -20;
    before.left = 3000;
    before.sortIndex = 35;
    before.doSkip = true;
    before.skipIndex = -3;
    before.criteria = " DNF ";
    before.compRefIndex = -1;
    before.firstRowIsHeader = true;
    before.maximized = true;
    SaveSettings(before);

    FakeWindow after;
    RestoreSettings(after);
    EXPECT_TRUE(after.messages.empty());
    EXPECT_EQ(after.widths, before.widths);
    EXPECT_EQ(after.heights[0], 24) << "the header row's height is not read back";
    EXPECT_EQ(after.heights[5], 90);
    EXPECT_EQ(after.width, 800);
    EXPECT_EQ(after.height, -600);
    EXPECT_EQ(after.top, -20);
    EXPECT_EQ(after.left, 3000);
    EXPECT_EQ(after.sortIndex, 35);
    EXPECT_TRUE(after.doSkip);
    EXPECT_EQ(after.skipIndex, -3);
    EXPECT_EQ(after.criteria, " DNF ");
    EXPECT_EQ(after.compRefIndex, -1);
    EXPECT_TRUE(after.firstRowIsHeader);
    EXPECT_TRUE(after.maximized);
}

TEST_F(Settings, SaveKeepsOtherKeysAndKeysBeyondTheCounts) {
    // An existing file with FileDir in the unnamed section, a row key 300 far past the window's
    // rows, and a section the settings do not use.
    WriteSettings(Lines(
        {"[]", "FileDir=/home/u/parts", "[Row Heights]", "0=24", "300=50", "[Other]", "k=v"}));
    const std::string previous = ReadBytes(IniFileName());
    FakeWindow window;
    // 51 rows, so the save writes row keys 0 to 50.
    window.heights.resize(51, 24);
    SaveSettings(window);
    EXPECT_TRUE(window.messages.empty());
    TPlixIniFile store(IniFileName());
    EXPECT_EQ(LastFolder(store, "x"), "/home/u/parts");
    // Key 300 lies past the rows written and survives, 50 is written, and 51 is absent because
    // neither the file nor the save has it.
    EXPECT_EQ(store.FetchValue("Row Heights", "300", ""), "50");
    EXPECT_EQ(store.FetchValue("Row Heights", "50", ""), "24");
    EXPECT_EQ(store.FetchValue("Row Heights", "51", "none"), "none");
    EXPECT_EQ(store.FetchValue("Other", "k", ""), "v");
    std::vector<std::string> sections;
    store.ListSections(sections);
    // Existing sections keep their order and the two the file lacked are appended after them.
    EXPECT_THAT(sections, ElementsAre("", "Row Heights", "Other", "Column widths", "Table"));
    std::vector<std::string> keys;
    store.ListSectionKeys("", keys);
    // FileDir stays first among the unnamed section's keys, ahead of those the save adds.
    EXPECT_EQ(keys.front(), "FileDir");
    // The backup holds the file as it was before this save, byte for byte.
    EXPECT_EQ(ReadBytes(IniDir() + "Tallovar.~ini"), previous);
}

// ---------------------------------------------------------------------------
// Reading stored values

struct StoredCase {
    const char* name;
    std::string file;
    bool message;     // "Error reading ini file: " shown
    int width3;       // column 3 afterwards
    int windowWidth;  // window width afterwards
    int skipIndex;    // afterwards
};

class StoredValues : public Settings, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValues, RestoreAppliesWhatItCanRead) {
    WriteSettings(GetParam().file);
    FakeWindow window;
    // Column 3 is read first, and Width and SkipIndex of the unnamed section later, so the three
    // values show how far the read got before an error.
    RestoreSettings(window);
    if (GetParam().message) {
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_THAT(window.messages[0], MatchesRegex("Error reading ini file: [0-9]+"));
    } else {
        // The streamed text is only evaluated when the expectation fails, that is when messages is
        // not empty, so messages[0] exists then.
        EXPECT_TRUE(window.messages.empty()) << window.messages[0];
    }
    EXPECT_EQ(window.widths[3], GetParam().width3);
    EXPECT_EQ(window.width, GetParam().windowWidth);
    EXPECT_EQ(window.skipIndex, GetParam().skipIndex);
}

// Placed after the grid sections: an error while reading widths or heights stops the restore
// before Width 900 and SkipIndex 2 are applied, leaving 1033 and 7.
const std::string kRest = "[]\r\nWidth=900\r\nSkipIndex=2\r\n";

// Traced: "$50" reads as hexadecimal 80; -5 and 0 are raised to the minimum 8. A trailing space, a
// word, an empty value or 2^32 stops the read with one message, as does a bad row height except in
// row 0. A bad window Width is skipped without a message while SkipIndex is still read. Section
// names match regardless of case and the first wins; a line without "=" or with spaces around it
// sets nothing; nothing after a NUL is read, so SkipIndex falls back to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredValues,
    ::testing::Values(
        StoredCase{"Plain", "[Column widths]\r\n3=80\r\n" + kRest, false, 80, 900, 2},
        StoredCase{"LeadingSpace", "[Column widths]\r\n3= 80\r\n" + kRest, false, 80, 900, 2},
        StoredCase{"Hexadecimal", "[Column widths]\r\n3=$50\r\n" + kRest, false, 80, 900, 2},
        StoredCase{"NegativeReadAsTheMinimum", "[Column widths]\r\n3=-5\r\n" + kRest, false, 8, 900,
                   2},
        StoredCase{"ZeroReadAsTheMinimum", "[Column widths]\r\n3=0\r\n" + kRest, false, 8, 900, 2},
        StoredCase{"TrailingSpace", "[Column widths]\r\n3=80 \r\n" + kRest, true, 64, 1033, 7},
        StoredCase{"Word", "[Column widths]\r\n3=wide\r\n" + kRest, true, 64, 1033, 7},
        StoredCase{"EmptyWidth", "[Column widths]\r\n3=\r\n" + kRest, true, 64, 1033, 7},
        StoredCase{"BeyondInt32", "[Column widths]\r\n3=4294967296\r\n" + kRest, true, 64, 1033, 7},
        StoredCase{"MalformedRowHeight",
                   "[Column widths]\r\n3=80\r\n[Row Heights]\r\n7=x\r\n" + kRest, true, 80, 1033,
                   7},
        StoredCase{"HeaderRowHeightNeverRead",
                   "[Column widths]\r\n3=80\r\n[Row Heights]\r\n0=x\r\n" + kRest, false, 80, 900,
                   2},
        StoredCase{"WindowWidthWord", "[]\r\nWidth=abc\r\nSkipIndex=2\r\n", false, 64, 1033, 2},
        StoredCase{"WindowWidthEmpty", "[]\r\nWidth=\r\nSkipIndex=2\r\n", false, 64, 1033, 2},
        StoredCase{"ByteOrderMarkLosesTheFirstSection",
                   "\xEF\xBB\xBF[Column widths]\r\n3=wide\r\n" + kRest, false, 64, 900, 2},
        StoredCase{"CrOnly", "[Column widths]\r3=80\r[]\rWidth=900\rSkipIndex=2\r", false, 80, 900,
                   2},
        StoredCase{"DuplicateSectionsFirstWins",
                   "[Column widths]\r\n3=80\r\n[COLUMN WIDTHS]\r\n3=wide\r\n" + kRest, false, 80,
                   900, 2},
        StoredCase{"KeysWithoutEquals", "[Column widths]\r\n3\r\n3 80\r\n" + kRest, false, 64, 900,
                   2},
        StoredCase{"SpacesAroundEquals", "[Column widths]\r\n3 = 80\r\n" + kRest, false, 64, 900,
                   2},
        StoredCase{"NulEndsTheFile", "[]\r\nWidth=900\r\n\0SkipIndex=2\r\n"s, false, 64, 900, 1},
        StoredCase{"Binary", "\x01\x02[\xff\xfe]\r\n=\x7f\x80\r\n\x1b"s, false, 64, 1033, 1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Settings, MalformedWidthKeepsTheColumnsBeforeIt) {
    WriteSettings(Lines({"[Column widths]", "0=100", "1=101", "2=102", "3=wide", "4=104", "[]",
                         "Width=900", "SortIndex=9", "DoSkip=0", "Criteria=x"}));
    FakeWindow window;
    RestoreSettings(window);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_THAT(window.messages[0], MatchesRegex("Error reading ini file: [0-9]+"));
    // Reading stops at the first bad key: columns 0 to 2 take their values, 3 and 4 keep 64, and
    // no value of the unnamed section is applied, so sort index, DoSkip, SkipIndex and criteria
    // keep their design values.
    EXPECT_THAT(std::vector<int>(window.widths.begin(), window.widths.begin() + 5),
                ElementsAre(100, 101, 102, 64, 64));
    EXPECT_EQ(window.width, 1033);
    EXPECT_EQ(window.sortIndex, 4);
    EXPECT_TRUE(window.doSkip);
    EXPECT_EQ(window.skipIndex, 7);
    EXPECT_EQ(window.criteria, "0");
}

TEST_F(Settings, ErrorCodeIsTheLastOneWhenTheMessageIsBuilt) {
    WriteSettings(Lines({"[]", "Width=900", "Height=700", "Top=5"}));
    FakeWindow window;
    // SetHeight sets errno to EACCES and throws; the message carries that number, so it is built
    // from errno after the failure, not from an earlier error.
    window.failHeightWithErrno = EACCES;
    RestoreSettings(window);
    EXPECT_THAT(window.messages, ElementsAre("Error reading ini file: " + std::to_string(EACCES)));
    // Width, applied before Height, keeps 900; Top, after it, is not applied.
    EXPECT_EQ(window.width, 900);
    EXPECT_EQ(window.top, 120);
}

TEST_F(Settings, CriteriaKeepsItsSpaces) {
    WriteSettings(Lines({"[]", "Criteria=DNF ", "DoSkip=1"}));
    FakeWindow window;
    window.doSkip = false;
    RestoreSettings(window);
    // A string keeps a trailing space, unlike a number, where a trailing space is a read error.
    EXPECT_EQ(window.criteria, "DNF ");
    EXPECT_TRUE(window.doSkip);
}

TEST_F(Settings, RowHeightsAreReadFromRowOneToTheLast) {
    std::vector<std::string> lines{"[Row Heights]"};
    for (int row = 0; row <= 210; ++row)
        lines.push_back(std::to_string(row) + "=" + std::to_string(row + 1000));
    WriteSettings(Lines(lines));
    FakeWindow window;
    RestoreSettings(window);
    // The file holds rows 0 to 210: row 0 is not read, rows 1 to 200 of the 201-row window are,
    // and the keys past it are ignored without a message.
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(window.heights[0], 24);
    EXPECT_EQ(window.heights[1], 1001);
    EXPECT_EQ(window.heights[200], 1200);
}

// ---------------------------------------------------------------------------
// Failing folders and files

TEST_F(Settings, FileInPlaceOfTheFolderReportsAndGoesOn) {
    std::filesystem::create_directories(g_configHome);
    WriteBytes(g_configHome + "/PlixSoft", "not a folder");
    FakeWindow window;
    RestoreSettings(window);
    // A plain file named PlixSoft blocks the folder: restore reports it and applies the defaults.
    EXPECT_THAT(window.messages, ElementsAre("Can't create file " + IniFileName()));
    EXPECT_EQ(window.skipIndex, 1) << "reads give the defaults";

    window.messages.clear();
    SaveSettings(window);
    // A save reports the same, then a write error with the system's number, and leaves the
    // blocking file as it was.
    ASSERT_EQ(window.messages.size(), 2u);
    EXPECT_EQ(window.messages[0], "Can't create file " + IniFileName());
    EXPECT_THAT(window.messages[1], MatchesRegex("Error writing ini file: [0-9]+"));
    EXPECT_EQ(ReadBytes(g_configHome + "/PlixSoft"), "not a folder");
    std::filesystem::remove(g_configHome + "/PlixSoft");
}

// The messages one a line, with the system's error number in "Error writing
// ini file: N" as N.
std::string Said(const std::vector<std::string>& messages) {
    // Counts as numbered only with at least one digit after the prefix and nothing but digits. So
    // "Error writing ini file: 28" becomes "Error writing ini file: N" and the expectation does
    // not depend on the error number.
    static const std::string kWriting = "Error writing ini file: ";
    std::string out;
    for (const std::string& message : messages) {
        const bool numbered =
            message.rfind(kWriting, 0) == 0 && message.size() > kWriting.size() &&
            message.find_first_not_of("0123456789", kWriting.size()) == std::string::npos;
        out += numbered ? kWriting + "N" : message;
        out += "\n";
    }
    return out;
}

// The full and read-only disks are mounted in a child process of their own
// (tests/support/ChildProcess.h), which reports what the window was told.
TEST_F(Settings, FolderThatCannotBeCreatedOnAReadOnlyDisk) {
    TempFolder folder;
    const std::string config = folder / "config";
    std::filesystem::create_directory(config);
    const std::string iniFile = config + "/PlixSoft/Tallovar/Tallovar.ini";
    // The child makes the config folder read-only, so neither restore nor save can create
    // PlixSoft/Tallovar below it; kNotHere comes back when it cannot do that.
    const auto report = InChild(true, [&]() -> std::string {
        if (!MakeReadOnly(config)) return kNotHere;
        FakeWindow window;
        RestoreSettings(window, iniFile);
        const std::string restored = Said(window.messages);
        window.messages.clear();
        SaveSettings(window, iniFile);
        return "restore: " + restored + "save: " + Said(window.messages);
    });
    // Without a report from the child the test is skipped.
    if (!report) GTEST_SKIP() << "needs root and mount namespaces";
    EXPECT_EQ(*report, "restore: Can't create file " + iniFile + "\nsave: Can't create file " +
                           iniFile + "\nError writing ini file: N\n");
}

TEST_F(Settings, CommitOnAReadOnlyFolderReportsAndKeepsTheFile) {
    TempFolder folder;
    const std::string config = folder / "config";
    std::filesystem::create_directories(config + "/PlixSoft/Tallovar");
    const std::string iniFile = config + "/PlixSoft/Tallovar/Tallovar.ini";
    // Here the folder and file exist before the disk turns read-only, so restore reads SkipIndex 3
    // without a message and only the save's commit fails.
    WriteBytes(iniFile, Lines({"[]", "SkipIndex=3"}));
    const auto report = InChild(true, [&]() -> std::string {
        if (!MakeReadOnly(config)) return kNotHere;
        FakeWindow window;
        RestoreSettings(window, iniFile);
        const std::string restored = Said(window.messages);
        const int skipIndex = window.skipIndex;
        window.skipIndex = 9;
        window.messages.clear();
        SaveSettings(window, iniFile);
        // The changed SkipIndex would alter the file if the commit wrote it; the bytes are
        // compared with what was there.
        return "restore: " + restored + "skip " + std::to_string(skipIndex) +
               "; save: " + Said(window.messages) +
               (ReadBytes(iniFile) == Lines({"[]", "SkipIndex=3"}) ? "file kept" : "file changed");
    });
    if (!report) GTEST_SKIP() << "needs root and mount namespaces";
    EXPECT_EQ(*report, "restore: skip 3; save: Error writing ini file: N\nfile kept");
}

TEST_F(Settings, CommitOnAFullDiskReportsAndKeepsTheFile) {
    TempFolder folder;
    const std::string disk = folder / "disk";
    std::filesystem::create_directory(disk);
    const std::string iniFile = disk + "/PlixSoft/Tallovar/Tallovar.ini";
    const auto report = InChild(true, [&]() -> std::string {
        if (!MountTmpfs(disk, "size=64k")) return kNotHere;
        FakeWindow window;
        // The first save on the empty 64k disk succeeds with no message. After FillUp, the changed
        // width would change the file, yet it keeps the first save's bytes.
        SaveSettings(window, iniFile);
        const std::string first = Said(window.messages);
        const std::string saved = ReadBytes(iniFile);
        FillUp(disk);
        window.width = 1;
        window.messages.clear();
        SaveSettings(window, iniFile);
        return "first: " + first + "; then: " + Said(window.messages) +
               (ReadBytes(iniFile) == saved ? "file kept" : "file changed");
    });
    if (!report) GTEST_SKIP() << "needs root and mount namespaces";
    EXPECT_EQ(*report, "first: ; then: Error writing ini file: N\nfile kept");
}

TEST_F(Settings, ErrorBeforeTheCommitWritesNothing) {
    WriteSettings(Lines({"[]", "SkipIndex=3"}));
    FakeWindow window;
    // RowHeight throws while the save collects values. The result is one write message, the file
    // unchanged and no backup, since the failure comes before the commit.
    window.failRowHeightRead = true;
    SaveSettings(window);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_THAT(window.messages[0], MatchesRegex("Error writing ini file: [0-9]+"));
    EXPECT_EQ(ReadBytes(IniFileName()), Lines({"[]", "SkipIndex=3"}));
    EXPECT_FALSE(Exists(IniDir() + "Tallovar.~ini"));
}

TEST_F(Settings, UnreadableFileIsTheCallersToReport) {
    WriteSettings(Lines({"[]", "SkipIndex=3"}));
    ::chmod(IniFileName().c_str(), 0200);
    HonourPermissions honour;
    // Skipped where the write-only file can still be read, since then there is nothing to refuse.
    if (::faccessat(AT_FDCWD, IniFileName().c_str(), R_OK, AT_EACCESS) == 0)
        GTEST_SKIP() << "permissions are not enforced here";
    FakeWindow window;
    try {
        // The open error is thrown to the caller rather than shown, and nothing is applied:
        // SkipIndex keeps 7.
        RestoreSettings(window);
        FAIL() << "no error";
    } catch (const EFOpenError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open file " + IniFileName());
    }
    EXPECT_THROW(SaveSettings(window), EFOpenError);
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(window.skipIndex, 7);
}

// A FIFO would hold start-up until some other program wrote to it; a device
// may never end. Either is refused as a file that cannot be read.
TEST_F(Settings, FileThatIsNotRegularIsRefusedAsUnreadable) {
    std::filesystem::create_directories(IniDir());
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    // A FIFO, and a symlink to /dev/zero, each made fresh for its case and removed after it, so
    // one case does not see the other's file.
    const Case cases[] = {
        {"Fifo", [] { ASSERT_EQ(::mkfifo(IniFileName().c_str(), 0600), 0); }},
        {"LinkToADevice", [] { ASSERT_EQ(::symlink("/dev/zero", IniFileName().c_str()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(IniFileName());
        c.make();
        FakeWindow window;
        try {
            RestoreSettings(window);
            ADD_FAILURE() << "no error";
        } catch (const EFOpenError& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot open file " + IniFileName());
        }
        EXPECT_THROW(SaveSettings(window), EFOpenError);
        EXPECT_TRUE(window.messages.empty());
        EXPECT_EQ(window.skipIndex, 7);
        std::filesystem::remove(IniFileName());
    }
}

// Start-up reads back the rows a new window has: after a huge table the file
// still holds only those.
TEST_F(Settings, RowHeightsAreWrittenOnlyForTheRowsAStartReads) {
    FakeWindow window;
    // Ten million rows, yet only keys 0 to 200 are written, the 201 a new window reads back.
    window.heights.assign(10'000'000, 30);
    SaveSettings(window);
    EXPECT_TRUE(window.messages.empty());
    TPlixIniFile store(IniFileName());
    std::vector<std::string> keys;
    store.ListSectionKeys("Row Heights", keys);
    ASSERT_EQ(keys.size(), 201u);
    EXPECT_EQ(keys.front(), "0");
    EXPECT_EQ(keys.back(), "200");
    FakeWindow after;
    RestoreSettings(after);
    EXPECT_EQ(after.heights[200], 30);
}

// A wide table shown once must not leave a width per column in the file for
// good: the close keeps the widths of the columns that exist, a few hundred
// at most, and the sections keep their places.
struct WidthsCase {
    const char* name;
    int storedBefore;  // "Column widths" keys 0 to n - 1 in the file
    int columns;       // of the window at close
    std::size_t kept;  // keys afterwards
};

class StoredWidths : public Settings, public ::testing::WithParamInterface<WidthsCase> {};

TEST_P(StoredWidths, SaveKeepsTheColumnsThatExistAtMostAFewHundred) {
    std::vector<std::string> lines{"[]", "FileDir=/home/u", "[Column widths]"};
    // The file holds storedBefore numbered widths, a non-numeric key x and a section after Column
    // widths. The save keeps only keys 0 to kept - 1 and drops x and the keys past the columns,
    // unlike Row Heights, where keys past the rows survive. The sections stay in place, with Row
    // Heights and Table appended.
    for (int col = 0; col < GetParam().storedBefore; ++col)
        lines.push_back(std::to_string(col) + "=90");
    lines.insert(lines.end(), {"x=1", "[Other]", "k=v"});
    WriteSettings(Lines(lines));
    FakeWindow window;
    window.widths.assign(static_cast<std::size_t>(GetParam().columns), 70);
    SaveSettings(window);
    EXPECT_TRUE(window.messages.empty());

    TPlixIniFile store(IniFileName());
    std::vector<std::string> keys;
    store.ListSectionKeys("Column widths", keys);
    ASSERT_EQ(keys.size(), GetParam().kept);
    EXPECT_EQ(keys.front(), "0");
    EXPECT_EQ(keys.back(), std::to_string(GetParam().kept - 1));
    EXPECT_EQ(store.FetchValue("Column widths", "0", ""), "70");
    std::vector<std::string> sections;
    store.ListSections(sections);
    EXPECT_THAT(sections, ElementsAre("", "Column widths", "Other", "Row Heights", "Table"));
    EXPECT_EQ(store.FetchValue("Other", "k", ""), "v");
    EXPECT_EQ(LastFolder(store, ""), "/home/u");
}

// With 100000 columns the count kept is kMaxStoredColumnWidths, whatever the file held before.
INSTANTIATE_TEST_SUITE_P(Cases, StoredWidths,
                         ::testing::Values(WidthsCase{"FewerColumnsThanStored", 5000, 30, 30},
                                           WidthsCase{"MoreColumnsThanStored", 10, 40, 40},
                                           WidthsCase{"ManyColumns", 5000, 100'000,
                                                      kMaxStoredColumnWidths}),
                         [](const auto& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------------------
// The dialogs' last folder

TEST_F(Settings, LastFolderGivesTheStoredFolderOrTheDefault) {
    WriteSettings(Lines({"[]", "FileDir=/home/u/boards"}));
    // FileDir is read from the unnamed section only. An empty value comes back empty rather than
    // as the default, and one in another section gives the default.
    EXPECT_EQ(LastFolder(TPlixIniFile(IniFileName()), "/cwd"), "/home/u/boards");
    WriteSettings(Lines({"[]", "FileDir="}));
    EXPECT_EQ(LastFolder(TPlixIniFile(IniFileName()), "/cwd"), "");
    WriteSettings(Lines({"[Other]", "FileDir=/x"}));
    EXPECT_EQ(LastFolder(TPlixIniFile(IniFileName()), "/cwd"), "/cwd");
}

TEST_F(Settings, KeepLastFolderStoresTheFolderAndTheStepCommitsIt) {
    // The step writes into an existing folder; a step does not create it, as the last test shows.
    std::filesystem::create_directories(IniDir());
    {
        SettingsStep step = SettingsFile(IniFileName()).Begin();
        // Only the folder of the path is kept, "/home/u/boards" here; the file name goes.
        step.KeepLastFolder("/home/u/boards/main.tab");
        step.Commit();
    }
    EXPECT_EQ(ReadBytes(IniFileName()), Lines({"[]", "FileDir=/home/u/boards", ""}));
    {
        SettingsStep step = SettingsFile(IniFileName()).Begin();
        step.KeepLastFolder("");  // a cancelled dialog with no file chosen yet
        step.Commit();
    }
    // The second commit copies the first file to Tallovar.~ini before replacing it.
    EXPECT_EQ(ReadBytes(IniFileName()), Lines({"[]", "FileDir=", ""}));
    EXPECT_EQ(ReadBytes(IniDir() + "Tallovar.~ini"), Lines({"[]", "FileDir=/home/u/boards", ""}));

    // A later close keeps the folder and adds its sections after it.
    FakeWindow window;
    // The close keeps the empty FileDir and puts its sections after the unnamed one.
    SaveSettings(window);
    TPlixIniFile store(IniFileName());
    std::vector<std::string> sections;
    store.ListSections(sections);
    EXPECT_THAT(sections, ElementsAre("", "Column widths", "Row Heights", "Table"));
    EXPECT_EQ(LastFolder(store, "x"), "");
}

TEST_F(Settings, AStepLetsCommitErrorsThrough) {
    // No settings folder: the dialog commands do not create it.
    SettingsStep step = SettingsFile(IniFileName()).Begin();
    step.KeepLastFolder("/home/u/a.tab");
    // The commit's create error reaches the caller as EFCreateError; the step does not catch it.
    EXPECT_THROW(step.Commit(), EFCreateError);
}

}  // namespace
}  // namespace tallovar

int main(int argc, char** argv) {
    const tallovar::testing::TempFolder folder;
    // An empty path means the folder could not be made, and the run ends with 2.
    if (folder.Path().empty()) return 2;
    // XDG_CONFIG_HOME is set before any test runs, so the settings folder fixed for the run lies
    // inside the temporary folder.
    tallovar::g_configHome = folder / "config";
    ::setenv("XDG_CONFIG_HOME", tallovar::g_configHome.c_str(), 1);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
