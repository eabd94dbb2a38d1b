/*
 * Tests for the import of module position records into a CellTable. Each record line is split on
 * spaces, a fixed choice of its fields is kept, and the first row from row 0 down whose reference
 * cell matches the first field, case ignored, receives the kept fields from column LastCol + 1 on.
 * References that match no row are listed in a message. Further groups cover dropping the comment
 * block and trailer, reading files byte for byte, and index and open errors that must leave the
 * table as it was. A seeded random run checks the import against LiteralImport, a record-by-record
 * transcription of these rules.
 */
#include "core/placement/ModulePositions.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/table/Errors.h"
#include "core/text/Text.h"
#include "core/text/TextCompare.h"
#include "tests/support/Files.h"
#include "tests/support/ReferenceRecordFields.h"
#include "tests/support/TableState.h"

using namespace tallovar;
using namespace tallovar::testing;

namespace {

using Lines = std::vector<std::string>;
// The message lists each missing reference with a space before it, so a full message has two
// spaces after the colon.
const std::string kNotFound = "Some items in the file were not found: ";

// A table as the window has it after start-up.
CellTable ClearedTable(int cols = 30, int rows = 201) {
    CellTable table(cols, rows);
    // ClearGrid leaves header labels in row 0, which the lookup can match (see
    // FirstRowFromTheHeaderDownWins).
    ClearGrid(table);
    return table;
}

// The imports on a table whose used columns reach as far as lastCol marks.
std::optional<std::string> ImportAt(CellTable& table, int lastCol, const Lines& lines,
                                    const ColumnOptions& options) {
    // The import writes from LastCol + 1 and widens the table by it, so it is set before each
    // call.
    table.SetLastCol(lastCol);
    return ImportModulePositions(table, lines, options);
}
std::optional<std::string> ImportFileAt(CellTable& table, int lastCol, const std::string& path,
                                        const ColumnOptions& options) {
    table.SetLastCol(lastCol);
    return ImportModulePositionFile(table, path, options);
}

// A folder of its own for the files a test writes, removed afterwards.
class PosFolder : public TempFolder {
  public:
    // Returns the full path for the import to open.
    [[nodiscard]] std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string file = *this / name;
        WriteBytes(file, bytes);
        return file;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Field selection and the lookup of one record.

struct RecordCase {
    const char* name;
    std::string record;
    std::vector<std::string> written;  // what lands from column lastCol + 1 on
};
void PrintTo(const RecordCase& c, std::ostream* out) {
    *out << c.name;
}

class RecordFields : public ::testing::TestWithParam<RecordCase> {};

// R1 sits in row 5 with LastCol 8, so the fields land from column 9 on.
TEST_P(RecordFields, KeepsReferenceAndTheFileLayoutsFields) {
    const RecordCase& c = GetParam();
    CellTable table = ClearedTable();
    table.SetCell(0, 5, "R1");
    EXPECT_EQ(ImportAt(table, 8, {c.record}, ColumnOptions{.CompRefIndex = 0}), std::nullopt);
    std::vector<std::string> written = RowCells(table, 5);
    // Drops columns 0 to 8, or every cell when the row holds fewer, so a row that got nothing
    // compares as empty.
    written.erase(written.begin(),
                  written.begin() + std::min<std::ptrdiff_t>(9, std::ssize(written)));
    EXPECT_EQ(written, c.written);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ModulePositions, RecordFields, ::testing::Values(
    RecordCase{"SevenFieldsRunsOfSpaces", "R1 a  b   c d  e   top", {"R1", "c", "d", "top"}},
    RecordCase{"FourFieldsOnlyTheReference", "R1 a b c", {"R1"}},
    RecordCase{"FiveFields", "R1 a b c d", {"R1", "d"}},
    RecordCase{"SixFields", "R1 a b c d e", {"R1", "c", "e"}},
    RecordCase{"NineFields", "R1 1 2 3 4 5 6 7 8", {"R1", "3", "4", "5", "6", "8"}},
    RecordCase{"ThreeFieldsIgnored", "R1 a b", {}},
    RecordCase{"TabsSeparateNothing", "R1\ta\tb\tc\td", {}},
    RecordCase{"TabStaysInItsField", "R1 a b c\td e f", {"R1", "c\td", "f"}},
    RecordCase{"BlanksAroundAreTrimmed", "\t  R1 a b c d \r\x01", {"R1", "d"}},
    RecordCase{"CaseIgnoredInTheReference", "r1 a b c d", {"r1", "d"}},
    RecordCase{"EightBitBytesStayAsTheyAre", "R1 \xB5 b \xE9t\xFF d", {"R1", "d"}}),
    [](const ::testing::TestParamInfo<RecordCase>& p) { return std::string(p.param.name); });
// clang-format on

TEST(ModulePositions, WidensBeforeTheSearchAndReportsTheMissing) {
    // 10 columns and LastCol 8: U7's 2 kept fields need 2 + 8 + 2 = 12 columns, and R1's 4 need
    // 14. The table is widened even for records whose reference is not found.
    CellTable table = ClearedTable(10, 20);
    table.SetCell(0, 3, "R1");
    const auto message = ImportAt(table, 8, {"R9 a b c", "U7 a b c d", "R1 a b c d e f"},
                                  ColumnOptions{.CompRefIndex = 0});
    EXPECT_EQ(message, kNotFound + " R9 U7");
    // R1 keeps 4 fields: 4 + 8 + 2.
    EXPECT_EQ(table.ColCount(), 14);
    EXPECT_EQ(RowCells(table, 3), (std::vector<std::string>{"R1", "", "", "", "", "", "", "", "",
                                                            "R1", "c", "d", "f"}));
}

// R9 and U7 are missing from the table, so U7 is listed both times it appears; the lines of three
// fields or fewer and the empty line are skipped without a mention.
TEST(ModulePositions, MissingReferencesAreListedInFileOrderEachTime) {
    CellTable table = ClearedTable();
    const auto message =
        ImportAt(table, 0, {"U7 a b c d", "short x y", "", "R9 a b c", "U7 a b c d"},
                 ColumnOptions{.CompRefIndex = 0});
    EXPECT_EQ(message, kNotFound + " U7 R9 U7");
    // Two kept fields need 2 + 0 + 2 = 4 columns, fewer than 30, so the width stays.
    EXPECT_EQ(table.ColCount(), 30);
}

// The counts come from the import itself: a row written twice is one row
// placed, a reference missing twice is two records not found, and a skipped
// row is neither.
TEST(ModulePositions, TheOutcomeCountsRowsPlacedAndRecordsNotFound) {
    CellTable table = ClearedTable();
    table.SetCell(0, 1, "R1");
    table.SetCell(0, 2, "R2");
    table.SetCell(0, 3, "R3");
    table.SetCell(1, 3, "NF");
    CommandOutcome outcome;
    const auto message = ImportModulePositions(
        table,
        {"R1 a b c d", "U:7 a b c d", "R1 a b c d", "R2 a b c d", "U:7 a b c d", "R3 a b c d"},
        ColumnOptions{.CompRefIndex = 0, .DoSkip = true, .SkipIndex = 1, .Criteria = "nf"},
        &outcome);
    // U:7 is missing twice and listed twice.
    EXPECT_EQ(message, kNotFound + " U:7 U:7");
    EXPECT_EQ(outcome.refusal, std::nullopt);
    // R1 is written twice but is one row, R2 is one row, and R3 is skipped because its column-1
    // cell NF matches "nf" with case ignored: 2 rows placed.
    EXPECT_EQ(outcome.Count("placed"), 2);
    EXPECT_EQ(outcome.Count("notFound"), 2);
    ASSERT_EQ(outcome.findings.size(), 2u);
    EXPECT_EQ(outcome.findings[0].kind, "References not found");
    EXPECT_EQ(outcome.findings[0].text, "U:7");
    EXPECT_EQ(outcome.summary, "2 rows placed, 2 references not found");
}

// r1 in row 4 comes before R1 in row 9 and takes the record; case is ignored in the match.
TEST(ModulePositions, FirstRowFromTheHeaderDownWins) {
    CellTable table = ClearedTable();
    table.SetCell(0, 4, "r1");
    table.SetCell(0, 9, "R1");
    ASSERT_EQ(ImportAt(table, 2, {"R1 a b c d"}, ColumnOptions{.CompRefIndex = 0}), std::nullopt);
    EXPECT_EQ(table.Cell(3, 4), "R1");
    EXPECT_EQ(table.Cell(4, 4), "d");
    EXPECT_EQ(RowCells(table, 9), std::vector<std::string>{"R1"});

    // Column 0's header label is 0 after ClearGrid: a reference 0 lands in the
    // header row.
    ASSERT_EQ(ImportAt(table, 2, {"0 a b c d"}, ColumnOptions{.CompRefIndex = 0}), std::nullopt);
    EXPECT_EQ(table.Cell(3, 0), "0");
    EXPECT_EQ(table.Cell(4, 0), "d");
}

// With the header flag on, row 1 names the columns: a record whose reference
// is the header's text finds the first part that has it, or nothing.
TEST(ModulePositions, AHeaderRowIsNeverWrittenInto) {
    // Row 1 and row 3 both hold Ref. With the header flag off, row 1 takes the record; with it on,
    // row 1 is passed over and row 3 takes it.
    for (const bool header : {false, true}) {
        CellTable table = ClearedTable();
        table.SetCell(0, 1, "Ref");
        table.SetCell(0, 2, "R1");
        table.SetCell(0, 3, "Ref");
        table.SetFirstRowIsHeader(header);
        ASSERT_EQ(
            ImportAt(table, 2, {"Ref a b c d", "R1 a b c d"}, ColumnOptions{.CompRefIndex = 0}),
            std::nullopt);
        EXPECT_EQ(table.Cell(3, 1), header ? "" : "Ref") << header;
        EXPECT_EQ(table.Cell(3, 2), "R1") << header;
        EXPECT_EQ(table.Cell(3, 3), header ? "Ref" : "") << header;
    }
}

// The seven fields keep C1 1.0 2.0 top, written from column 4 on.
TEST(ModulePositions, ImportingTwiceWritesTheSameCells) {
    CellTable table = ClearedTable();
    table.SetCell(0, 1, "C1");
    const Lines lines{"C1 100n C_0603 1.0 2.0 90 top"};
    ASSERT_EQ(ImportAt(table, 3, lines, ColumnOptions{.CompRefIndex = 0}), std::nullopt);
    // Sets LastCol again so both snapshots hold the same LastCol, whatever the import left behind.
    table.SetLastCol(3);
    const std::string once = TableState(table);
    ASSERT_EQ(ImportAt(table, 3, lines, ColumnOptions{.CompRefIndex = 0}), std::nullopt);
    EXPECT_EQ(TableState(table), once);
    EXPECT_EQ(RowCells(table, 1),
              (std::vector<std::string>{"C1", "", "", "", "C1", "1.0", "2.0", "top"}));
}

// With the reference column among the columns the fields land in, a record
// rewrites the reference that later records look for.
TEST(ModulePositions, LaterRecordsSeeReferencesRewrittenByEarlierOnes) {
    // The fields land in columns 1 to 4 and so cover reference column 2. The first record keeps R1
    // X c e and writes X over R1, so r1 is not found. The record x then matches X and writes x and
    // d into columns 1 and 2.
    CellTable table = ClearedTable();
    table.SetCell(2, 3, "R1");
    const auto message = ImportAt(table, 0, {"R1 a b X c d e", "r1 a b c d", "x a b c d"},
                                  ColumnOptions{.CompRefIndex = 2});
    EXPECT_EQ(message, kNotFound + " r1");
    EXPECT_EQ(RowCells(table, 3), (std::vector<std::string>{"", "x", "d", "c", "e"}));
}

// Column 7 lies beyond the 5 columns, so no row matches; 2 kept fields need only 4 columns, so the
// width stays 5.
TEST(ModulePositions, ReferenceColumnOutsideTheTableFindsNothing) {
    CellTable table = ClearedTable(5, 4);
    table.SetCell(0, 1, "R1");
    EXPECT_EQ(ImportAt(table, 0, {"R1 a b c d"}, ColumnOptions{.CompRefIndex = 7}),
              kNotFound + " R1");
    EXPECT_EQ(table.ColCount(), 5);
}

// The skip test: the found row's skip cell against Criteria, ASCII case
// ignored, neither side trimmed.
struct SkipCase {
    const char* name;
    int skipIndex;
    std::string skipCell;
    std::string criteria;
    bool skipped;
};
void PrintTo(const SkipCase& c, std::ostream* out) {
    *out << c.name;
}

class SkipTest : public ::testing::TestWithParam<SkipCase> {};

// The skip cell is in column 7 and the fields land in column 9, which stays empty when the row is
// skipped.
TEST_P(SkipTest, SkippedRowReceivesNothingAndIsNotReported) {
    const SkipCase& c = GetParam();
    CellTable table = ClearedTable();
    table.SetCell(0, 2, "R1");
    table.SetCell(7, 2, c.skipCell);
    EXPECT_EQ(ImportAt(table, 8, {"R1 a b c d"},
                       ColumnOptions{.CompRefIndex = 0,
                                     .DoSkip = true,
                                     .SkipIndex = c.skipIndex,
                                     .Criteria = c.criteria}),
              std::nullopt);
    EXPECT_EQ(table.Cell(9, 2), c.skipped ? "" : "R1");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ModulePositions, SkipTest, ::testing::Values(
    SkipCase{"SameIgnoringCase", 7, "NF", "nf", true},
    SkipCase{"Exact", 7, "NF", "NF", true},
    SkipCase{"CellNotTrimmed", 7, "NF ", "NF", false},
    SkipCase{"CriteriaNotTrimmed", 7, "NF", " NF", false},
    SkipCase{"OtherText", 7, "fit", "nf", false},
    SkipCase{"EightBitBytesCompareExactly", 7, "\xC9", "\xE9", false},
    SkipCase{"ColumnBeyondTableWithEmptyCriteria", 40, "", "", true},
    SkipCase{"ColumnBeyondTableWithCriteria", 40, "", "nf", false}),
    [](const ::testing::TestParamInfo<SkipCase>& p) { return std::string(p.param.name); });
// clang-format on

// ---------------------------------------------------------------------------
// Index errors end the import and leave everything as it was.

TEST(ModulePositions, NegativeReferenceColumnChangesNothing) {
    // The selection and LastCol are set as well, so the snapshot shows that they too survive the
    // error.
    CellTable table = ClearedTable(6, 10);
    table.SetCell(0, 1, "R1");
    table.SetSelection(GridRect{1, 2, 3, 4});
    table.SetLastCol(5);
    const std::string before = TableState(table);
    try {
        (void)ImportAt(table, 5, {"x y", "U7 a b c d e f"}, ColumnOptions{.CompRefIndex = -2});
        FAIL() << "no error";
    } catch (const EListError& error) {
        EXPECT_STREQ(error.what(), "List index out of bounds (-2)");
    }
    EXPECT_EQ(TableState(table), before);

    // Without a record of four fields there is nothing to look up, so no error.
    EXPECT_EQ(ImportAt(table, 5, {"x y z", "", "a b"}, ColumnOptions{.CompRefIndex = -2}),
              std::nullopt);
}

// The skip column is read only for a found row, so U7, which is missing, passes without error.
TEST(ModulePositions, NegativeSkipColumnFailsAtTheFirstFoundRecord) {
    CellTable table = ClearedTable(6, 10);
    table.SetCell(0, 4, "R1");
    table.SetSelection(GridRect{1, 2, 3, 4});
    table.SetLastCol(5);
    const std::string before = TableState(table);
    try {
        // U7 is not found but widens the table first; R1 is found and fails.
        (void)ImportAt(
            table, 5, {"U7 a b c d e f", "R1 a b c d"},
            ColumnOptions{.CompRefIndex = 0, .DoSkip = true, .SkipIndex = -1, .Criteria = "nf"});
        FAIL() << "no error";
    } catch (const EListError& error) {
        EXPECT_STREQ(error.what(), "List index out of bounds (-1)");
    }
    // Equal to the snapshot, width included, although U7 would have widened the table before R1
    // failed.
    EXPECT_EQ(TableState(table), before);

    // Without skipping, the negative skip column plays no part.
    EXPECT_EQ(ImportAt(table, 5, {"R1 a b c d"},
                       ColumnOptions{.CompRefIndex = 0, .DoSkip = false, .SkipIndex = -1}),
              std::nullopt);
    EXPECT_EQ(table.Cell(6, 4), "R1");
}

// ---------------------------------------------------------------------------
// The comment block and the trailer.

struct RecordLinesCase {
    const char* name;
    Lines lines;
    Lines records;
};
void PrintTo(const RecordLinesCase& c, std::ostream* out) {
    *out << c.name;
}

class RecordLinesTest : public ::testing::TestWithParam<RecordLinesCase> {};

// RecordLines drops the leading lines that start with '#', then the last remaining line as the
// trailer.
TEST_P(RecordLinesTest, DropsCommentBlockAndTrailer) {
    EXPECT_EQ(RecordLines(GetParam().lines), GetParam().records);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ModulePositions, RecordLinesTest, ::testing::Values(
    RecordLinesCase{"CommentRecordsTrailer", {"# Ref Val", "R1 a b c d", "R2 a b c d", "## End"},
                    {"R1 a b c d", "R2 a b c d"}},
    RecordLinesCase{"NoTrailerLosesTheLastRecord", {"# Ref", "R1 a b c d", "R2 a b c d"},
                    {"R1 a b c d"}},
    RecordLinesCase{"OneLineAfterCommentsIsTheTrailer", {"#", "end"}, {}},
    RecordLinesCase{"SpaceBeforeHashIsARecord", {" # x", "R1 a b c d", "end"}, {" # x", "R1 a b c d"}},
    RecordLinesCase{"EmptyFirstLineEndsTheBlock", {"", "# late", "R1", "end"}, {"", "# late", "R1"}},
    RecordLinesCase{"HashAfterTheBlockIsARecord", {"#a", "R1", "#b", "end"}, {"R1", "#b"}},
    RecordLinesCase{"ByteOrderMarkIsNoComment", {"\xEF\xBB\xBF# Ref", "R1", "end"},
                    {"\xEF\xBB\xBF# Ref", "R1"}}),
    [](const ::testing::TestParamInfo<RecordLinesCase>& p) { return std::string(p.param.name); });
// clang-format on

TEST(ModulePositions, NothingAfterTheCommentsIsAnIndexError) {
    // An empty list, comments then one line, and a single comment each leave no line to drop as
    // the trailer.
    for (const Lines& lines : {Lines{}, Lines{"# only", "## End"}, Lines{"#"}}) {
        try {
            (void)RecordLines(lines);
            ADD_FAILURE() << "no error for " << lines.size() << " lines";
        } catch (const EListError& error) {
            EXPECT_STREQ(error.what(), "List index out of bounds (0)");
        }
    }
}

// ---------------------------------------------------------------------------
// Reading files byte for byte.

struct FileCase {
    const char* name;
    std::string bytes;
    Lines lines;
};
void PrintTo(const FileCase& c, std::ostream* out) {
    *out << c.name;
}

class PosFileLines : public ::testing::TestWithParam<FileCase> {};

// LF, CRLF and lone CR each end a line, and a NUL ends the whole text, so nothing after it is
// read.
TEST_P(PosFileLines, ReadsTheTextRule) {
    PosFolder folder;
    EXPECT_EQ(ReadModulePositionLines(folder.Write("f.pos", GetParam().bytes)), GetParam().lines);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ModulePositions, PosFileLines, ::testing::Values(
    FileCase{"Empty", "", {}},
    FileCase{"LfEnds", "a\nb\n", {"a", "b"}},
    FileCase{"CrLfEnds", "a\r\nb", {"a", "b"}},
    FileCase{"CrOnlyEnds", "a\rb\r\rc", {"a", "b", "", "c"}},
    FileCase{"NulEndsTheText", std::string("a\nb\0c\nd\n", 8), {"a", "b"}},
    FileCase{"NulFirst", std::string("\0a\n", 3), {}},
    FileCase{"TabsAndEightBitBytesKept", "R1\t\xFF\x80 x\n", {"R1\t\xFF\x80 x"}},
    FileCase{"ByteOrderMarkKept", "\xEF\xBB\xBF# c\nR1\n", {"\xEF\xBB\xBF# c", "R1"}}),
    [](const ::testing::TestParamInfo<FileCase>& p) { return std::string(p.param.name); });
// clang-format on

TEST(ModulePositions, FileThatCannotBeOpenedChangesNothing) {
    PosFolder folder;
    CellTable table = ClearedTable();
    table.SetLastCol(0);
    const std::string before = TableState(table);
    // A missing file and a folder path each throw EFOpenError naming the path.
    for (const std::string& path : {folder.Path() + "/missing.pos", folder.Path()}) {
        try {
            (void)ImportFileAt(table, 0, path, ColumnOptions{.CompRefIndex = 0});
            ADD_FAILURE() << "no error for " << path;
        } catch (const EFOpenError& error) {
            EXPECT_EQ(error.what(), "Cannot open file " + path);
        }
    }
    EXPECT_EQ(TableState(table), before);
}

TEST(ModulePositions, FileWithoutRecordsSaysSoOrImportsNothing) {
    PosFolder folder;
    CellTable table = ClearedTable();
    table.SetCell(0, 1, "R1");
    table.SetLastCol(0);
    const std::string before = TableState(table);
    // An empty file, comments only, and a NUL first byte each hold no record line and throw
    // ENoPositions.
    for (const std::string& bytes :
         {std::string(), std::string("# a\n# b\n"), std::string("\0R1 a b c d\nend\n", 16)}) {
        const std::string path = folder.Write("e.pos", bytes);
        try {
            (void)ImportFileAt(table, 0, path, ColumnOptions{.CompRefIndex = 0});
            ADD_FAILURE() << "no error for " << bytes;
        } catch (const ENoPositions& error) {
            EXPECT_EQ(error.what(), "No positions in " + path);
        }
    }
    // One line after the comments is the trailer: nothing imported, no message.
    EXPECT_EQ(ImportFileAt(table, 0, folder.Write("t.pos", "# a\nR1 a b c d\n"),
                           ColumnOptions{.CompRefIndex = 0}),
              std::nullopt);
    EXPECT_EQ(TableState(table), before);
}

TEST(ModulePositions, OddFileImportsAsTheRulesSay) {
    PosFolder folder;
    CellTable table = ClearedTable();
    table.SetCell(0, 1, "R1");
    table.SetCell(0, 2, "R2");
    table.SetCell(0, 3, "\xC9T");
    // CR-only line ends, a tab-separated record, 8-bit bytes, a duplicate
    // reference, no trailer (the last record is lost), and a NUL that ends it all.
    const std::string bytes = std::string("# c\r") + "R1 a b c\t1 d\r" + "R2\ta\tb\tc\td\r" +
                              "\xC9T a b \xFF d\r" + "r1 a b c d\r" + "R2 a b c d\r" +
                              std::string("\0R9 a b c d\r", 12);
    EXPECT_EQ(
        ImportFileAt(table, 0, folder.Write("odd.pos", bytes), ColumnOptions{.CompRefIndex = 0}),
        std::nullopt);
    EXPECT_EQ(RowCells(table, 1), (std::vector<std::string>{"R1", "r1", "d"}));
    EXPECT_EQ(RowCells(table, 2), std::vector<std::string>{"R2"});
    EXPECT_EQ(RowCells(table, 3), (std::vector<std::string>{"\xC9T", "\xC9T", "d"}));
}

// Compared as text without case: the locale decides for letters beyond ASCII.
TEST(ModulePositions, LookupFollowsTheLocalesCaseRules) {
    // Kept so the locale can be set back.
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    CellTable table = ClearedTable();
    table.SetCell(0, 2, "\xC3\x89T1");  // ÉT1
    const auto message =
        ImportAt(table, 0, {"\xC3\xA9t1 a b c d"}, ColumnOptions{.CompRefIndex = 0});
    // Set back before any assertion, so a failure cannot leave the process in the other locale.
    std::setlocale(LC_CTYPE, previous.c_str());
    EXPECT_EQ(message, std::nullopt);
    EXPECT_EQ(table.Cell(1, 2), "\xC3\xA9t1");
}

// ---------------------------------------------------------------------------
// The import against a literal, record-by-record transcription of its rules
// (a search from the header row down for every record), on seeded random
// tables and files. The index must give the same cells, counts and messages,
// also when the fields land in the reference or skip column.

namespace {

// The first row, from the header down, whose cell in col matches text
// compared without case; a negative col throws as reading it does.
int FindRow(const CellTable& table, int col, std::string_view text) {
    // Row 0 is included, so header labels can match; returns -1 when no row matches.
    for (int r = 0; r < table.RowCount(); ++r)
        if (SameText(table.CellView(col, r), text)) return r;
    return -1;
}

std::optional<std::string> LiteralImport(CellTable& table, int lastCol, const Lines& lines,
                                         const ColumnOptions& o) {
    std::string missing;
    for (const std::string& line : lines) {
        // Records of three fields or fewer are skipped, as the import skips them.
        std::vector<std::string> fields = ReferenceRecordFields(line);
        if (fields.size() <= 3) continue;
        // Removes the second-to-last field, then the third, then the second, in that order so each
        // index still points at the original field. Five fields R1 a b c d leave R1 d.
        fields.erase(fields.begin() + static_cast<long>(fields.size()) - 2);
        fields.erase(fields.begin() + 2);
        fields.erase(fields.begin() + 1);
        const int count = static_cast<int>(fields.size());
        // Widens before the lookup, so a record whose reference is missing also widens the table.
        if (count + lastCol + 2 > table.ColCount()) table.SetColCount(count + lastCol + 2);
        const int row = FindRow(table, o.CompRefIndex, fields[0]);
        if (row < 0) {
            missing += " " + fields[0];
            continue;
        }
        // The skip cell is read only when DoSkip is on, so a negative SkipIndex throws only then.
        if (o.DoSkip && SameTextAscii(table.Cell(o.SkipIndex, row), o.Criteria)) continue;
        for (int k = 0; k < count; ++k)
            table.SetCell(lastCol + 1 + k, row, fields[static_cast<std::size_t>(k)]);
    }
    // Nothing missing means no message.
    if (IsBlank(missing)) return std::nullopt;
    return kNotFound + missing;
}

struct Outcome {
    std::optional<std::string> message;
    std::string error;
    // TableState text, so two tables compare as strings.
    std::string table;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// The literal rules leave a widened table behind an index error; the import
// must not, so the expected outcome is then the table as it was.
template <typename Import>
Outcome RunImport(CellTable table, int lastCol, bool expectUntouchedOnError, Import&& import) {
    // The table arrives by value, so both runs start from the same copy.
    table.SetLastCol(lastCol);
    Outcome outcome;
    const std::string before = TableState(table);
    try {
        outcome.message = import(table);
    } catch (const EListError& error) {
        outcome.error = error.what();
    }
    // When an index error was expected to leave nothing behind, the snapshot from before the
    // import stands in for what the literal rules leave.
    outcome.table = !outcome.error.empty() && expectUntouchedOnError ? before : TableState(table);
    return outcome;
}

}  // namespace

TEST(ModulePositionsRandom, IndexedImportMatchesTheLiteralRules) {
    const std::vector<std::string> words{"R1", "r1", "R2", "U7",   "x",
                                         "NF", "nf", "0",  "\xC9", "c1"};
    const std::vector<std::string> gaps{" ", "  ", "   ", "\t", " \t "};
    std::mt19937 random(4242);
    auto pick = [&](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    auto number = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int round = 0; round < 5000; ++round) {
        // Tables of 1 to 8 columns and 2 to 10 rows, with about two of every three cells filled.
        CellTable table(number(1, 8), number(2, 10));
        for (int r = 0; r < table.RowCount(); ++r)
            for (int c = 0; c < table.ColCount(); ++c)
                if (number(0, 2) > 0) table.SetCell(c, r, pick(words));
        const int lastCol = number(0, 5);
        // Half the rounds put the reference column among the columns the
        // fields land in, where the import rewrites its own keys.
        const int compRef = number(0, 1) ? lastCol + number(1, 3) : number(-1, 9);
        const ColumnOptions options{.CompRefIndex = compRef,
                                    .DoSkip = number(0, 1) == 1,
                                    .SkipIndex = number(-1, 9),
                                    .Criteria = number(0, 1) ? pick(words) : std::string()};
        Lines lines;
        for (int i = number(0, 8); i > 0; --i) {
            // A quarter of the lines start with a space, which the field split trims.
            std::string line = number(0, 3) == 0 ? " " : "";
            for (int f = number(0, 8); f > 0; --f)
                line += pick(words) + (f > 1 ? pick(gaps) : "");
            lines.push_back(line);
        }
        SCOPED_TRACE("round " + std::to_string(round));
        const Outcome expected = RunImport(table, lastCol, true, [&](CellTable& t) {
            return LiteralImport(t, lastCol, lines, options);
        });
        const Outcome actual = RunImport(table, lastCol, false, [&](CellTable& t) {
            return ImportModulePositions(t, lines, options);
        });
        // ASSERT stops at the first round that differs, whose number SCOPED_TRACE prints.
        ASSERT_EQ(actual, expected);
    }
}
