// compare and merge-boards from the command line, on real parts lists and
// revisions of them made here.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/io/CsvWriter.h"
#include "tests/support/BatchProcess.h"
#include "tests/support/CsvRecords.h"

using namespace tallovar::testing;
using Records = std::vector<std::vector<std::string>>;

namespace {

const std::string kBom = TALLOVAR_TEST_DATA "/partslists/ulx3s-ulx3s_bom.csv";
// ulx3s: References in column 3, Value 4, Footprint 5, MPN 9.
const std::vector<std::string> kColumns = {"--ref", "3", "--key", "4,5"};

// The file's records (its lines end in LF alone).
Records BomRecords() {
    // Each LF becomes CR LF before parsing; any CR already in the file is copied unchanged, so a
    // file that already had CRLF ends would come out with CR CR LF.
    std::string text;
    for (const char ch : ReadBytes(kBom))
        text += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    return CsvRecords(text);
}

// Joins the records back into one comma-separated text. The string_view cells point into record,
// which lives until AppendCsvRecord has copied them into out.
std::string CsvText(const Records& records) {
    std::string out;
    for (const std::vector<std::string>& record : records) {
        const std::vector<std::string_view> cells(record.begin(), record.end());
        tallovar::AppendCsvRecord(out, cells, ',');
    }
    return out;
}

// The next revision of the board: a value changed, a part removed, a part
// added, the rows in another order.
Records Revision(Records records) {
    // Finds the first record whose column 3 equals the whole references cell and returns end()
    // when none does; records of three cells or fewer are skipped, so r[3] is only read where it
    // exists.
    auto row = [&](const std::string& refs) {
        return std::find_if(records.begin(), records.end(),
                            [&](const auto& r) { return r.size() > 3 && r[3] == refs; });
    };
    // The ten capacitors share one row, so changing its Value shows up as 10 changed, one per
    // reference, and in the report as that whole key group falling from 10 to 0.
    const auto caps = row("C13 C16 C17 C19 C20 C22 C23 C24 C46 C47");
    EXPECT_NE(caps, records.end());
    (*caps)[4] = "4.7uF";
    const auto battery = row("BAT1");
    EXPECT_NE(battery, records.end());
    // Dropping the BAT1 row gives the "1 removed" below; caps is not used after this erase.
    records.erase(battery);
    // The added row is as wide as the header row, with only References, Value and Footprint
    // filled, and gives the "1 added" R999.
    std::vector<std::string> added(records[0].size());
    added[3] = "R999";
    added[4] = "10k";
    added[5] = "R_0603_1608Metric";
    records.push_back(added);
    // Everything after the header row is reversed, including the appended R999, so the compare has
    // to match rows by reference and not by position.
    std::reverse(records.begin() + 1, records.end());
    return records;
}

// Returns words with more appended after them, so the shared options come before the commands in
// the argument list.
std::vector<std::string> Words(std::vector<std::string> words,
                               const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

TEST(BatchCompare, RevisionOfARealBomReportsWhatChanged) {
    const TempFolder folder;
    const std::string revised = folder / "rev-b.csv";
    WriteBytes(revised, CsvText(Revision(BomRecords())));
    const std::string json = folder / "compare.json";
    const BatchResult r = RunBatch(
        Words(kColumns, {"--report-json", json, "import-table", kBom, "compare", revised}));
    // Status 1 means the lists differ; the next test pins 0 for equal lists and 2 for trouble.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(
        r.out.starts_with("compare: 1 added, 1 removed, 10 changed, 0 not fitted, 0 "
                          "fitted again, 0 spelling only, 180 unchanged; 4 parts"))
        << r.out;
    // Each changed reference gets its own line with the column and the old and new text.
    EXPECT_NE(r.out.find("C13: Value '2.2uF' -> '4.7uF'"), std::string::npos);
    const std::string report = ReadBytes(json);
    // The report begins with added, removed and changed in that order, and C13 is the first
    // changed entry.
    EXPECT_TRUE(
        report.starts_with("{\"added\":[\"R999\"],\"removed\":[\"BAT1\"],\"changed\":[{"
                           "\"ref\":\"C13\",\"column\":\"Value\",\"old\":\"2.2uF\","
                           "\"new\":\"4.7uF\"},"))
        << report;
    // The old key group loses all ten references because the new value makes a different key,
    // "4.7uF | C_0805_2012Metric".
    EXPECT_NE(report.find("{\"key\":\"2.2uF | C_0805_2012Metric\",\"old\":10,\"new\":0,"
                          "\"addedRefs\":[],\"removedRefs\":[\"C13\",\"C16\",\"C17\",\"C19\","
                          "\"C20\",\"C22\",\"C23\",\"C24\",\"C46\",\"C47\"]}"),
              std::string::npos);
    EXPECT_NE(report.find("\"unchanged\":180,"), std::string::npos);
}

TEST(BatchCompare, ExitStatusTellsEqualDifferentAndTrouble) {
    const TempFolder folder;
    const std::string resorted = folder / "resorted.csv";
    Records records = BomRecords();
    // The parts re-sorted; the statistics block after them stays last.
    const auto parts_end = std::find_if(records.begin() + 1, records.end(),
                                        [](const auto& record) { return record.size() < 2; });
    // parts_end is the first record after the header with fewer than two cells. Reversing only up
    // to there re-sorts the parts and leaves the block after them in place.
    std::reverse(records.begin() + 1, parts_end);
    WriteBytes(resorted, CsvText(records));
    const std::string renamed = folder / "renamed.csv";
    // renamed is the re-sorted list with the References heading renamed, so only the column name
    // differs from resorted.csv.
    records[0][3] = "Designator";
    WriteBytes(renamed, CsvText(records));
    struct Case {
        const char* name;
        std::vector<std::string> words;
        int status;
        std::string firstLine;  // of standard output, or of standard error when trouble
    };
    const Case cases[] = {
        {"Itself", {"compare", kBom}, 0, "compare: 0 added, 0 removed, 0 changed"},
        {"Resorted", {"compare", resorted}, 0, "compare: 0 added, 0 removed, 0 changed"},
        {"NoSuchFile", {"compare", folder / "missing.csv"}, 2, "Cannot open file"},
        {"ColumnRenamed", {"compare", renamed}, 2, "The other list has no column 'References'"},
        {"ColumnMapped",
         {"--column-map", "References=Designator", "compare", renamed},
         0,
         "compare: 0 added"},
        {"KeyOutside", {"--key", "99", "compare", kBom}, 2, "Key column 99 is outside"},
    };
    // Every case first imports the same list with -q and the same columns, then runs its own words
    // against it.
    for (const Case& c : cases) {
        const BatchResult r =
            RunBatch(Words({"-q", "--ref", "3", "--key", "4,5", "import-table", kBom}, c.words));
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        // When the status is 2 the message is on standard error; otherwise the summary is on
        // standard output.
        const std::string& shown = c.status == 2 ? r.err : r.out;
        EXPECT_TRUE(shown.starts_with(c.firstLine)) << c.name << ": " << shown;
    }
}

TEST(BatchCompare, BadOptionsAreUsageErrors) {
    for (const auto& [words, problem] :
         std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--column-map", "Value", "compare", kBom},
              "--column-map needs names like 'Mfr Part=MPN', not 'Value'"},
             {{"compare"}, "compare needs a file"},
             {{"--board", "a.csv:0", "merge-boards"},
              "--board: A board's count must be from 1 to 1000000000: 'a.csv:0'"},
             {{"--board", "a.csv", "merge-boards", "--board", "b.csv"},
              "option --board after the last command changes nothing"}}) {
        const BatchResult r = RunBatch(words);
        EXPECT_EQ(r.status, 2);
        // Only the first line of standard error is compared, and it must carry the
        // "tallovar-batch: " prefix; if there is no newline, find gives npos and substr takes the
        // whole text.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "tallovar-batch: " + problem);
    }
}

TEST(BatchMergeBoards, OnePurchaseListForTwoBoards) {
    const TempFolder folder;
    const std::string json = folder / "merge.json";
    // Each --board is path:count:prefix, so the same list is merged as two boards, 10 of MAIN and
    // 2 of ALT, and save-csv "-" writes the merged list to standard output.
    const BatchResult r =
        RunBatch(Words(kColumns, {"--split-refs", "--spares", "10%", "--report-json", json,
                                  "--board", kBom + ":10:MAIN", "--board", kBom + ":2:ALT",
                                  "merge-boards", "save-csv", "-"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const Records out = CsvRecords(r.out);
    ASSERT_GT(out.size(), 4u);
    // After the first three headings comes one column per board, named by its prefix and count.
    EXPECT_EQ(std::vector<std::string>(out[0].begin(), out[0].begin() + 6),
              (std::vector<std::string>{"Value", "Footprint", "Qty", "MAIN x10", "ALT x2",
                                        "References"}));
    const auto buttons =
        std::find_if(out.begin(), out.end(), [](const auto& row) { return row[0] == "PTS645"; });
    ASSERT_NE(buttons, out.end());
    // 7 a board: 7 * 10 + 7 * 2 = 84, and 10% spares rounded up: 93.
    EXPECT_EQ((*buttons)[2], "93");
    // The per-board columns hold the count on one board, 7 for each, not that count times the
    // number of boards.
    EXPECT_EQ((*buttons)[3], "7");
    EXPECT_EQ((*buttons)[4], "7");
    // Each reference carries its board's prefix, so both boards' BTN references appear in one
    // cell.
    EXPECT_TRUE((*buttons)[5].starts_with("MAIN:BTN0 MAIN:BTN1")) << (*buttons)[5];
    EXPECT_NE((*buttons)[5].find("ALT:BTN6"), std::string::npos);
    const std::string report = ReadBytes(json);
    // 94 rows in is the same 47-row list read once for each of the two boards, as the per-board
    // entry and the MAIN summary line confirm.
    EXPECT_TRUE(report.starts_with("{\"rowsIn\":94,")) << report;
    EXPECT_NE(report.find(",\"boards\":[{\"prefix\":\"MAIN\",\"count\":10,\"rowsIn\":47,"),
              std::string::npos)
        << report;
    EXPECT_NE(r.err.find("MAIN x10: 47 rows"), std::string::npos) << r.err;
}

TEST(BatchMergeBoards, WithoutBoardsOrWithAnUnreadableOneItRefuses) {
    const BatchResult none = RunBatch({"merge-boards"});
    // No boards, or a board file that cannot be read, ends with status 1, not the status 2 of a
    // usage error.
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("No boards to merge"), std::string::npos);
    const BatchResult missing = RunBatch({"--board", "/nonexistent/x.csv", "merge-boards"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("x.csv"), std::string::npos) << missing.err;
}

}  // namespace
