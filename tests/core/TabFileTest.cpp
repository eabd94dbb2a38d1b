/*
 * Tests the tab-separated file reader and writer against a CellTable: how bytes become lines and
 * fields, how loading resets and grows the table, how rows view the loaded text, and what saving
 * writes and leaves on disk. The TabFileTest fixture gives each test its own temporary folder, and
 * its Load helper writes bytes to in.tab and loads them into a cleared table. Row 0 holds the
 * column labels and is never saved, so tests compare data rows 1 and up, turned into saved text by
 * Lines. Saving writes every data row with CR LF after dropping trailing blanks and empty cells.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/io/TabFile.h"
#include "core/table/CellTable.h"
#include "core/table/Errors.h"
#include "core/table/RowArena.h"
#include "core/text/Text.h"
#include "tests/support/Files.h"
#include "tests/support/TableState.h"

using namespace tallovar;
using namespace tallovar::testing;
namespace fs = std::filesystem;

namespace {

// The data rows of the table as lines, the way they are saved.
std::vector<std::string> Lines(const CellTable& table) {
    // Starts at row 1, since row 0 is the label row that saving skips.
    std::vector<std::string> lines;
    for (int r = 1; r < table.RowCount(); ++r)
        lines.push_back(RowLine(table, r));
    return lines;
}

class TabFileTest : public ::testing::Test {
  protected:
    // An empty dir_ would make PathOf give paths such as "/in.tab" at the filesystem root, so the
    // test stops first.
    void SetUp() override { ASSERT_FALSE(dir_.empty()); }
    [[nodiscard]] std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }

    // Loads bytes into a table that starts as the window's does.
    CellTable Load(std::string_view bytes) {
        WriteBytes(PathOf("in.tab"), bytes);
        CellTable table;
        // EXPECT rather than ASSERT, so the table is still returned for the caller's checks when
        // loading reports a message.
        ClearGrid(table);
        EXPECT_EQ(LoadTabFile(table, PathOf("in.tab")), std::nullopt);
        return table;
    }

    // folder_ is declared before dir_, so it is built first and dir_ can read its path; swapping
    // the two would read an unbuilt folder.
    const TempFolder folder_;
    const std::string dir_ = folder_.Path();
};

// A small table with something in the last of its 30 columns.
CellTable SampleTable() {
    // Row 2's saved line keeps the space after "100n" because "end" follows it: "C1", "", "100n ",
    // then 27 tabs up to column 29.
    CellTable table = TableWithRows(30, {{"R1", "10k"}, {"C1", "", "100n "}});
    table.SetCell(29, 2, "end");
    return table;
}

}  // namespace

TEST(RowLine, JoinsTheCellsAndTrimsTheEnd) {
    struct Case {
        const char* name;
        std::vector<std::string> cells;
        std::string line;
    };
    // The cases show \x01 counts as blank like space and tab, while \xa0 does not; blanks are
    // trimmed only at the line's end.
    const Case cases[] = {
        {"TrailingBlankCellsAndSpace", {"R1", "", "10k "}, "R1\t\t10k"},
        {"EmptyRow", {}, ""},
        {"BlanksOnly", {" ", "\t", "\x01"}, ""},
        {"LeadingEmptyCellsStay", {"", "", "x"}, "\t\tx"},
        {"InnerBlanksStay", {" a ", " ", "b"}, " a \t \tb"},
        {"HighBytesAreNotBlank", {"\xa0"}, "\xa0"},
    };
    for (const Case& c : cases) {
        const CellTable table = TableWithRows(30, {c.cells});
        EXPECT_EQ(RowLine(table, 1), c.line) << c.name;
    }
    // A default table: a row past the end reads as an empty line, while a negative row throws.
    const CellTable table;
    EXPECT_EQ(RowLine(table, 500), "");
    EXPECT_THROW((void)RowLine(table, -1), EListError);
}

TEST_F(TabFileTest, LineEndsAndFieldsAreReadByteForByte) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
        int lastCol;
    };
    // LF then CR is no pair, so it makes two breaks. A trailing tab adds no field: "R1\t" gives 1
    // column, "\t\t" gives 2. An empty line gives 0 columns, yet still makes a row. Text stops at
    // the first NUL, even mid-line ("A\0B" keeps "A"). Bytes are stored as they are, with no UTF-8
    // check.
    const Case cases[] = {
        {"CrLf", "R1\t10k\r\nC1\t100n\r\n", {"R1\t10k", "C1\t100n"}, 2},
        {"LoneLf", "a\nb\n", {"a", "b"}, 1},
        {"LoneCr", "a\rb", {"a", "b"}, 1},
        {"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}, 1},
        {"OnlyABreak", "\r\n", {""}, 0},
        {"EmptyLinesStay", "\n\nx\n", {"", "", "x"}, 1},
        {"TrailingTabGivesNoField", "R1\t\r\n", {"R1"}, 1},
        {"TabsOnly", "\t\t\r\n", {""}, 2},
        {"NulEndsTheText", std::string("a\nb\nA\0B\nc\n", 10), {"a", "b", "A"}, 1},
        {"NulAtLineStartEndsBeforeIt", std::string("a\n\0b\n", 5), {"a"}, 1},
        {"HighAndInvalidUtf8Bytes",
         "\xc3\x28\t\xff\xfe\t\x80\r\n",
         {"\xc3\x28\t\xff\xfe\t\x80"},
         3},
        {"ControlBytes", "\x01\x1b\tx\x7f", {"\x01\x1b\tx\x7f"}, 2},
    };
    for (const Case& c : cases) {
        const CellTable table = Load(c.bytes);
        EXPECT_EQ(Lines(table), c.lines) << c.name;
        EXPECT_EQ(table.RowCount(), static_cast<int>(c.lines.size()) + 1) << c.name;
        EXPECT_EQ(table.LastCol(), c.lastCol) << c.name;
    }
}

TEST_F(TabFileTest, LinesThatCrossReadBlocksAreCutTheSame) {
    // Files are read in blocks of 64 KiB: a CR LF, a long line or a NUL byte
    // may fall on a block's edge.
    const std::string a(65535, 'a');
    // a is 65535 bytes, so a CR right after it is the last byte of the first 64 KiB block and its
    // LF the first of the next. b is 65536 bytes, so its break starts the second block exactly.
    const std::string b(65536, 'b');
    const std::string longLine(200000, 'x');
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"CrLfAcrossTheEdge", a + "\r\nb\r\n", {a, "b"}},
        {"CrAtTheEdgeThenCr", a + "\r\rb", {a, "", "b"}},
        {"LfAtTheEdge", a + "\n\nb", {a, "", "b"}},
        {"LineEndsAtTheEdge", b + "\nc", {b, "c"}},
        {"LongLine",
         "1\n" + longLine + "\t" + longLine + "\n2",
         {"1", longLine + "\t" + longLine, "2"}},
        {"NulInALaterBlock", a + "\r\n" + b + std::string(1, '\0') + "\nafter", {a, b}},
        {"CrAtTheEdgeThenNul", a + "\r" + std::string(1, '\0') + "\n", {a}},
    };
    for (const Case& c : cases) {
        const CellTable table = Load(c.bytes);
        const std::vector<std::string> lines = Lines(table);
        EXPECT_EQ(lines.size(), c.lines.size()) << c.name;
        EXPECT_TRUE(lines == c.lines) << c.name;
    }
}

TEST_F(TabFileTest, ABigFileReadInTwoHalvesGivesTheLinesOfOneReading) {
    // A file of 8 MiB or more is read in two halves at once, the second from
    // the first line start past its middle. Whatever lies at the middle (line
    // ends of each kind, empty lines, a NUL, a line longer than the stretch
    // searched for a break), moved across every byte there, the lines and the
    // widest line must come out as reading front to back cuts them.
    constexpr std::size_t kSize = (std::size_t{8} << 20) + 2;
    // kSize is 8388610, just over 8 MiB, so the file is read in two halves; kMiddle is 4194305.
    constexpr std::size_t kMiddle = kSize / 2;
    const std::string fillerLine =
        "R12\t10k\t0402\tresistor 1% thick film\tmaker\tRC0402FR-0710KL\r\n";  // 6 fields
    // Whole filler lines, then as many bytes of a line without a break, n in all.
    auto filler = [&](std::size_t n) {
        // filler(n) returns exactly n bytes: whole filler lines while they fit, then 'y' bytes as
        // the start of an unfinished line.
        std::string text;
        text.reserve(n);
        while (text.size() + fillerLine.size() <= n)
            text += fillerLine;
        return text + std::string(n - text.size(), 'y');
    };
    const std::string wideLine = "w\tw\tw\tw\tw\tw\tw\tw\tw\tw\tw\tw\r\n";  // 12 fields
    struct Case {
        const char* name;
        std::string region;  // put so that the middle falls on each of its bytes
    };
    const Case cases[] = {
        {"LineEndsOfEachKind", "a\tb\r\nc\r\rd\n\re\n\nf\r\n"},
        {"EmptyLines", "\n\n\r\n\r\r"},
        {"Nul", std::string("x\ty\r\nz\0w\r\nq\n", 13)},
        {"NoBreakNearTheMiddle", "s\r\n" + std::string(70000, 'L') + "\r\n"},
    };
    for (const Case& c : cases) {
        // The long line gets a few places only: each costs two 8 MiB files.
        const std::size_t places = std::min<std::size_t>(c.region.size() + 2, 24);
        for (std::size_t k = 0; k < places; ++k) {
            // The middle falls k - 1 bytes into the region.
            std::string text = filler(kMiddle - 1 - k) + "\r\n" + c.region + wideLine;
            // Pads to exactly kSize; the unfinished 'y' tail becomes the file's last line.
            text += filler(kSize - text.size());
            ASSERT_EQ(text.size(), kSize) << c.name;
            const CellTable table = Load(text);
            std::vector<std::string> expected;
            // The expected lines come from one front-to-back reading: cut at the first NUL, split
            // into lines, trailing blanks trimmed as RowLine trims them.
            for (const std::string_view line : SplitLines(UpToFirstNul(text)))
                expected.emplace_back(TrimRight(line));
            const std::vector<std::string> lines = Lines(table);
            ASSERT_EQ(lines.size(), expected.size()) << c.name << " at " << k;
            EXPECT_TRUE(lines == expected) << c.name << " at " << k;
            // find returns npos when there is no NUL, which is larger than any position, so the
            // wide line counts as read. Otherwise only the 6-field filler lines set LastCol.
            const bool wideLineRead = text.find('\0') > text.find(wideLine);
            EXPECT_EQ(table.LastCol(), wideLineRead ? 12 : 6) << c.name << " at " << k;
        }
    }
}

TEST_F(TabFileTest, OpenClearsTheTableThenGrowsIt) {
    WriteBytes(PathOf("in.tab"), "R1\t10k\r\nR2\r\n\r\n");
    // 30 columns and 201 rows: the label row plus 200 data rows, as a cleared grid has.
    CellTable table(30, 201);
    ClearGrid(table);
    table.SetCell(5, 1, "old");
    table.SetCell(0, 0, "header");
    table.SetRowHeight(1, 70);
    table.SetRowHeight(0, 30);
    table.SetSelection(GridRect{2, 3, 4, 6});
    table.SetLastCol(9);

    ASSERT_EQ(LoadTabFile(table, PathOf("in.tab")), std::nullopt);
    // Loading replaces everything: 4 rows for the 3 lines plus labels, label "0" written back over
    // "header", data row heights back to 24, selection on the first data cell, LastCol from the
    // widest line.
    EXPECT_EQ(table.RowCount(), 4);
    EXPECT_EQ(table.ColCount(), 30);
    EXPECT_EQ(Lines(table), (std::vector<std::string>{"R1\t10k", "R2", ""}));
    EXPECT_EQ(table.Cell(0, 0), "0");
    EXPECT_EQ(table.Cell(29, 0), "29");
    EXPECT_EQ(table.RowHeight(1), 24);
    EXPECT_EQ(table.RowHeight(0), 30);  // the header row keeps its height
    EXPECT_EQ(table.Selection(), (GridRect{0, 1, 0, 1}));
    EXPECT_EQ(table.LastCol(), 2);
}

TEST_F(TabFileTest, AWideLineGrowsTheColumnsWithoutLabels) {
    std::string line;
    for (int i = 0; i < 40; ++i)
        line.append("f").append(std::to_string(i)).append("\t");
    line.pop_back();
    // 40 fields make the table grow from 30 to 40 columns. Columns 30 to 39 get empty labels,
    // while 0 to 29 keep their numbers.
    const CellTable table = Load("a\r\n" + line + "\r\nb\r\n");
    EXPECT_EQ(table.RowCount(), 4);
    EXPECT_EQ(table.ColCount(), 40);
    EXPECT_EQ(table.LastCol(), 40);
    EXPECT_EQ(table.Cell(39, 2), "f39");
    EXPECT_EQ(table.Cell(29, 0), "29");
    for (int c = 30; c < 40; ++c)
        EXPECT_EQ(table.Cell(c, 0), "") << c;
}

TEST_F(TabFileTest, AHugeLineAmongManyShortOnesOpens) {
    constexpr int kFields = 100000;
    constexpr int kLines = 100000;
    std::string bytes;
    for (int i = 0; i < kLines / 2; ++i)
        bytes += "R\t1\r\n";
    for (int i = 0; i < kFields; ++i)
        bytes += "x\t";
    bytes += "y\r\n";
    for (int i = 0; i < kLines / 2; ++i)
        bytes += "C\t2\r\n";
    const CellTable table = Load(bytes);
    // 100000 short lines plus the huge one, plus the label row. The huge line of 100001 fields is
    // row 50001, and row 1's short line has nothing in that far column.
    EXPECT_EQ(table.RowCount(), kLines + 2);
    EXPECT_EQ(table.ColCount(), kFields + 1);
    EXPECT_EQ(table.LastCol(), kFields + 1);
    EXPECT_EQ(table.Cell(kFields, kLines / 2 + 1), "y");
    EXPECT_EQ(table.Cell(1, kLines + 1), "2");
    EXPECT_EQ(table.Cell(kFields, 1), "");
}

TEST_F(TabFileTest, AFileWithNoLineChangesNothing) {
    // An empty file and one that starts with NUL both hold no line, unlike "\r\n", which gives one
    // empty line. Either way the message comes back and the table, selection included, stays as it
    // was.
    for (const std::string& bytes : {std::string(), std::string("\0abc\r\n", 6)}) {
        WriteBytes(PathOf("empty.tab"), bytes);
        CellTable table = SampleTable();
        table.SetSelection(GridRect{1, 1, 2, 2});
        const std::string before = TableState(table);
        EXPECT_EQ(LoadTabFile(table, PathOf("empty.tab")),
                  PathOf("empty.tab") + " is an empty or incompatible file");
        EXPECT_EQ(TableState(table), before);
    }
}

TEST_F(TabFileTest, AFileThatCannotBeReadChangesNothing) {
    fs::create_directory(PathOf("folder.tab"));
    // A missing path and a directory both throw EFOpenError before the table is touched.
    for (const std::string& path : {PathOf("missing.tab"), PathOf("folder.tab")}) {
        CellTable table = SampleTable();
        const std::string before = TableState(table);
        try {
            (void)LoadTabFile(table, path);
            ADD_FAILURE() << path << " opened";
        } catch (const EFOpenError& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot open file " + path);
        }
        EXPECT_EQ(TableState(table), before);
    }
}

TEST_F(TabFileTest, EveryByteButBreaksTabsAndNulComesBackUnchanged) {
    std::string field;
    // NUL is left out because it ends the text; tab, CR and LF are left out because they split
    // fields and lines.
    for (int byte = 1; byte < 256; ++byte)
        if (byte != '\t' && byte != '\r' && byte != '\n') field.push_back(static_cast<char>(byte));
    field.push_back('x');  // not blank at the end, so nothing is trimmed
    const CellTable table = Load(field + "\r\n");
    EXPECT_EQ(table.Cell(0, 1), field);
    SaveTabFile(table, PathOf("out.tab"));
    EXPECT_EQ(ReadBytes(PathOf("out.tab")), field + "\r\n");
}

TEST_F(TabFileTest, ASampleListSavesBackAsItWasRead) {
    const std::string sample = TALLOVAR_TEST_DATA "/partslists/ulx3s-bottom-pos.tab";
    CellTable table;
    ClearGrid(table);
    ASSERT_EQ(LoadTabFile(table, sample), std::nullopt);
    // 144 rows are the label row plus 143 lines. Getting identical bytes back means the sample
    // already uses CR LF and has no trailing blanks.
    EXPECT_EQ(table.RowCount(), 144);
    EXPECT_EQ(table.LastCol(), 7);
    EXPECT_EQ(table.Cell(1, 2), "CR1225");
    SaveTabFile(table, PathOf("copy.tab"));
    EXPECT_EQ(ReadBytes(PathOf("copy.tab")), ReadBytes(sample));
}

TEST_F(TabFileTest, SaveWritesEveryDataRowWithCrLf) {
    CellTable table;
    ClearGrid(table);
    SaveTabFile(table, PathOf("cleared.tab"));
    std::string lineBreaks;
    for (int i = 0; i < 200; ++i)
        lineBreaks += "\r\n";
    // A cleared grid saves its 200 empty data rows as 200 bare line breaks.
    EXPECT_EQ(ReadBytes(PathOf("cleared.tab")), lineBreaks);

    table.SetCell(0, 1, "R1");
    table.SetCell(2, 1, "10k ");
    table.SetCell(1, 3, "x");
    table.SetCell(4, 0, "header is never stored");
    table.SetRowCount(4);
    // The old file is longer than what is written, so the save must also drop the old bytes past
    // the new end.
    WriteBytes(PathOf("out.tab"), std::string(5000, 'z'));  // longer than the new content
    SaveTabFile(table, PathOf("out.tab"));
    EXPECT_EQ(ReadBytes(PathOf("out.tab")), "R1\t\t10k\r\n\r\n\tx\r\n");

    // Only the label row is left, so the file is written empty but still exists.
    table.SetRowCount(1);
    SaveTabFile(table, PathOf("out.tab"));
    EXPECT_TRUE(fs::exists(PathOf("out.tab")));
    EXPECT_EQ(ReadBytes(PathOf("out.tab")), "");
}

TEST_F(TabFileTest, SaveBlocksAddUpOverManyRows) {
    CellTable table(8, 60001);
    // Each row holds its number in column r % 8, so lines carry 0 to 7 leading tabs. The 60000
    // lines span many write blocks.
    for (int r = 1; r < table.RowCount(); ++r)
        table.SetCell(r % 8, r, std::to_string(r));
    SaveTabFile(table, PathOf("big.tab"));
    CellTable back;
    ASSERT_EQ(LoadTabFile(back, PathOf("big.tab")), std::nullopt);
    ASSERT_EQ(back.RowCount(), table.RowCount());
    for (int r = 1; r < table.RowCount(); ++r)
        ASSERT_EQ(RowLine(back, r), RowLine(table, r)) << r;
}

TEST_F(TabFileTest, SaveKeepsPermissionsAndLinks) {
    const std::string target = PathOf("real.tab");
    WriteBytes(target, "old\r\n");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(symlink("real.tab", PathOf("link.tab").c_str()), 0);

    // Saving through the symlink writes its target, keeps the link and the 0640 mode, and leaves
    // no other file behind.
    SaveTabFile(SampleTable(), PathOf("link.tab"));
    EXPECT_TRUE(fs::is_symlink(PathOf("link.tab")));
    EXPECT_EQ(fs::read_symlink(PathOf("link.tab")), "real.tab");
    EXPECT_EQ(ReadBytes(target), "R1\t10k\r\nC1\t\t100n " + std::string(27, '\t') + "end\r\n");
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Listing(dir_), "link.tab real.tab");

    // A new file gets 0666 less the umask: 0666 & ~022 = 0644.
    const mode_t mask = umask(022);
    SaveTabFile(SampleTable(), PathOf("new.tab"));
    umask(mask);
    ASSERT_EQ(stat(PathOf("new.tab").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(TabFileTest, SaveToAFolderOrAMissingFolderFailsWithoutTrace) {
    fs::create_directory(PathOf("folder.tab"));
    // Both paths throw EFCreateError; afterwards the folder is still a folder and nothing else was
    // created.
    for (const std::string& path : {PathOf("folder.tab"), PathOf("missing/out.tab")}) {
        try {
            SaveTabFile(SampleTable(), path);
            ADD_FAILURE() << path << " saved";
        } catch (const EFCreateError& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot create file " + path);
        }
    }
    EXPECT_TRUE(fs::is_directory(PathOf("folder.tab")));
    EXPECT_EQ(Listing(dir_), "folder.tab");
}

TEST_F(TabFileTest, SaveToAFullDeviceReportsAWriteError) {
    try {
        // /dev/full opens, but every write to it fails, so the error comes from writing, not
        // opening.
        SaveTabFile(SampleTable(), "/dev/full");
        ADD_FAILURE() << "/dev/full took the table";
    } catch (const EWriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Stream write error");
    }
    struct stat info {};
    // Still a character device, so the failed save did not put a regular file in its place.
    ASSERT_EQ(stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST_F(TabFileTest, SaveWritesIntoAFifoInPlace) {
    const std::string fifo = PathOf("pipe.tab");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a fifo for writing waits for a reader, so the reader thread must already be running
    // when the save starts.
    std::thread reader([&] { received = ReadBytes(fifo); });
    SaveTabFile(TableWithRows(30, {{"R1", "10k"}}), fifo);
    reader.join();
    EXPECT_EQ(received, "R1\t10k\r\n");
    struct stat info {};
    // lstat shows the path is still the fifo, not a file put in its place.
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(TabFileTest, EachLineReadsAsItsTabSeparatedCells) {
    // Rows view their lines where the file's text lies; a line of more cells
    // than a view may have is stored. Either way a row reads as the line's
    // pieces, trailing empty ones dropped, and saves back as the line did.
    std::string many;
    for (std::size_t i = 0; i <= CellRow::kMostViewCells; ++i) {
        if (i > 0) many += '\t';
        many += std::to_string(i);
    }
    // many has kMostViewCells + 1 cells and atMost has kMostViewCells, the most a view can hold.
    const std::string atMost = many.substr(0, many.rfind('\t'));
    const std::vector<std::string> lines = {"R1\t10k\t0402",
                                            "\tleading",
                                            "trailing\t\t",
                                            "\t\t",
                                            "",
                                            " ",
                                            "a\t \tb ",
                                            "cell with spaces\t\t\tfar",
                                            atMost,
                                            many,
                                            "lone"};
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    const CellTable table = Load(text);
    ASSERT_EQ(table.RowCount(), static_cast<int>(lines.size()) + 1);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::vector<std::string_view> expected;
        // Expected cells are the line's tab-split pieces with trailing empty ones dropped. Get
        // past them must read "".
        SplitFieldViews(lines[k], expected);
        while (!expected.empty() && expected.back().empty())
            expected.pop_back();
        const CellRow& row = table.RowCells(static_cast<int>(k) + 1);
        ASSERT_EQ(row.StoredCount(), expected.size()) << lines[k];
        for (std::size_t c = 0; c < expected.size() + 2; ++c)
            EXPECT_EQ(row.Get(c), c < expected.size() ? expected[c] : "") << lines[k] << " " << c;
        EXPECT_EQ(IsBlank(row.Text()), IsBlank(lines[k])) << lines[k];
    }
    // Row 9 is atMost, still a view; row 10 is many, stored in its own cells.
    EXPECT_TRUE(table.RowCells(9).IsView());
    EXPECT_FALSE(table.RowCells(10).IsView());
    EXPECT_EQ(table.LastCol(), static_cast<int>(CellRow::kMostViewCells) + 1);
}

TEST_F(TabFileTest, TheTableKeepsWhatWasLoadedWhateverTheFileBecomes) {
    const std::string text = "R1\t10k\r\nR2\t22k\r\nC1\t100n\r\n";
    const CellTable table = Load(text);
    // Another program writes into the file, cuts it short, then empties it.
    WriteBytes(PathOf("in.tab"), "X9\t999\r\nX9\t999\r\nX9\t999\r\n");
    EXPECT_EQ(table.Cell(1, 2), "22k");
    ASSERT_EQ(::truncate(PathOf("in.tab").c_str(), 3), 0);
    EXPECT_EQ(table.Cell(0, 3), "C1");
    ASSERT_EQ(::truncate(PathOf("in.tab").c_str(), 0), 0);
    SaveTabFile(table, PathOf("out.tab"));
    EXPECT_EQ(ReadBytes(PathOf("out.tab")), text);
}

// The undo history counts the text a step's rows view: a small file's text
// is to cost about its size, not the 2 MiB of a huge page.
TEST_F(TabFileTest, ASmallFilesTextTakesLittleRoom) {
    const CellTable table = Load("R1\t10k\r\nC1\t100n\r\n");
    const RowArena* arena = table.RowCells(1).ViewedArena();
    ASSERT_NE(arena, nullptr);
    // A 22-byte file must not cost a whole large block in the undo history's count.
    EXPECT_LE(arena->ViewedBytes(), std::size_t{64} << 10);
}

TEST_F(TabFileTest, EditsAfterLoadingTouchOnlyTheEditedRow) {
    CellTable table = Load("R1\t10k\r\nR2\t22k\r\nC1\t100n\r\n");
    const TableContents before = table.Contents();
    // Different text gives row 2 its own cells; the same text in row 3 leaves that row a view.
    table.SetCell(1, 2, "47k");  // the row gets cells of its own
    table.SetCell(0, 3, "C1");   // the same text: nothing changes
    EXPECT_FALSE(table.RowCells(2).IsView());
    EXPECT_TRUE(table.RowCells(1).IsView() && table.RowCells(3).IsView());
    EXPECT_EQ(Lines(table), (std::vector<std::string>{"R1\t10k", "R2\t47k", "C1\t100n"}));
    // A copy taken before (the undo history's) still reads the loaded text.
    CellTable undone = table;
    undone.RestoreContents(before);
    EXPECT_EQ(Lines(undone), (std::vector<std::string>{"R1\t10k", "R2\t22k", "C1\t100n"}));
    // Saved onto the file it came from, the edit is all that changes.
    SaveTabFile(table, PathOf("in.tab"));
    EXPECT_EQ(ReadBytes(PathOf("in.tab")), "R1\t10k\r\nR2\t47k\r\nC1\t100n\r\n");
    SaveTabFile(undone, PathOf("in.tab"));
    EXPECT_EQ(ReadBytes(PathOf("in.tab")), "R1\t10k\r\nR2\t22k\r\nC1\t100n\r\n");
}
