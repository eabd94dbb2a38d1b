/*
 * Runs the batch program with option words and checks its exit status, standard output and
 * standard error for the bom command. Usage mistakes must exit with 2 before any command runs, and
 * refusals of a loaded table exit with 1. Most tests build a small tab list in a temporary folder
 * or take a shared part list from the test data, save the result to standard output with "save -",
 * and parse that text back with SavedRows and Field. Group counts, reference order and keys are
 * then checked against the input's own rows.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/BatchProcess.h"

using namespace tallovar::testing;
using Words = std::vector<std::string>;
using Fields = std::vector<std::string>;

namespace {

// The trailing slash lets a file name be appended directly, as in kData + "ulx3s-bottom-pos.tab".
const std::string kData = TALLOVAR_TEST_DATA "/partslists/";

// The lines of a saved table, each cut at its tabs (the CR dropped).
std::vector<Fields> SavedRows(const std::string& text) {
    // Example: "R1\t\t10k\r" gives {"R1", "", "10k"}. A line with no tab gives one field, and an
    // empty line gives one empty field.
    std::vector<Fields> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Saved lines end in CR LF, and getline removes only the LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Fields fields;
        std::size_t pos = 0;
        while (true) {
            const std::size_t tab = line.find('\t', pos);
            // When no tab is left, npos as the count takes the rest of the line.
            fields.push_back(line.substr(pos, tab == std::string::npos ? tab : tab - pos));
            if (tab == std::string::npos) break;
            pos = tab + 1;
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

// Rows shorter than i + 1 read as an empty field instead of indexing past the end.
std::string Field(const Fields& row, std::size_t i) {
    return i < row.size() ? row[i] : std::string();
}

TEST(BatchBomUsage, BadOptionsStopBeforeAnythingRuns) {
    struct Case {
        const char* name;
        Words words;
        std::string problem;
    };
    const Case cases[] = {
        {"KeyNotANumber", {"--key", "3,x", "bom"}, "--key needs a whole number, not 'x'"},
        {"KeyEmptyPiece", {"--key", "3,,5"}, "--key needs column numbers like 3,5, not '3,,5'"},
        {"KeyMissing", {"--key"}, "--key needs column numbers"},
        {"KeyTooLarge", {"--key", "99999999999"}, "--key needs a whole number, not '99999999999'"},
        {"DnpColumnsWord",
         {"--dnp-columns", "all"},
         "--dnp-columns needs a whole number, not 'all'"},
        {"DnpPolicy", {"--dnp", "skip"}, "--dnp needs drop or keep, not 'skip'"},
        {"RefOrder", {"--ref-order", "sorted"}, "--ref-order needs input or natural, not 'sorted'"},
        {"SparesFraction", {"--spares", "2.5%"}, "--spares needs a whole number, not '2.5'"},
        {"SparesMissing", {"--spares"}, "--spares needs a percentage or a number"},
        {"QtyColumnText", {"--qty-column", "Qty"}, "--qty-column needs a whole number, not 'Qty'"},
        {"ReportWithoutFile", {"bom", "--report-json"}, "--report-json needs a file"},
        {"RefClassWord",
         {"--group-by-ref-class", "maybe"},
         "--group-by-ref-class needs yes or no, not 'maybe'"},
    };
    // Only the first line of standard error is compared, because find returns npos when there is
    // no break and substr then keeps the whole text.
    for (const Case& c : cases) {
        const BatchResult result = RunBatch(c.words);
        EXPECT_EQ(result.status, 2) << c.name;
        EXPECT_EQ(result.err.substr(0, result.err.find('\n')), "tallovar-batch: " + c.problem)
            << c.name;
    }
}

TEST(BatchBomUsage, HelpListsTheBomOptions) {
    const BatchResult result = RunBatch({"--help"});
    EXPECT_EQ(result.status, 0);
    // "--dnp " carries a trailing space so that it is not found only as the start of "--dnp-words"
    // or "--dnp-columns".
    for (const char* word :
         {"--key", "--dnp-words", "--dnp-columns", "--dnp ", "--split-refs", "--qty-column",
          "--ref-order", "--ref-sep", "--ranges", "--boards", "--spares", "--show-conflicts",
          "--merge-near-duplicates", "--group-by-ref-class", "--report-json"})
        EXPECT_NE(result.out.find(word), std::string::npos) << word;
}

TEST(BatchBom, RefusalsAndBadColumnsReportAndStop) {
    const BatchResult outside =
        RunBatch({"--key", "1,400", "open", kData + "ulx3s-bottom-pos.tab", "bom", "dump"});
    // Status 1 with empty standard output shows that the refusal stops the run before "dump"
    // prints anything.
    EXPECT_EQ(outside.status, 1);
    EXPECT_EQ(outside.err, "Key column 400 is outside the table (columns 0 to 29)\n");
    EXPECT_EQ(outside.out, "");
    const BatchResult boards =
        RunBatch({"--boards", "0", "open", kData + "ulx3s-bottom-pos.tab", "bom"});
    EXPECT_EQ(boards.status, 1);
    EXPECT_EQ(boards.err, "The number of boards must be from 1 to 1000000000\n");
}

TEST(BatchBom, AQuantityColumnThatIsTheReferenceOrAKeyIsRefused) {
    const TempFolder folder;
    const std::string list = folder / "list.tab";
    WriteBytes(list, "R1\t10k\t2\r\nR2\t10k\t3\r\n");
    const struct {
        const char* name;
        Words options;
        const char* message;
    } cases[] = {
        {"Reference",
         {"--ref", "0", "--qty-column", "0"},
         "The quantity column 0 is the reference column; choose another\n"},
        {"SortColumnAsKey",
         {"--ref", "0", "--sort", "2", "--qty-column", "2"},
         "The quantity column 2 is a key column; choose another\n"},
        {"OneOfTheKeys",
         {"--ref", "0", "--key", "2,1", "--qty-column", "1"},
         "The quantity column 1 is a key column; choose another\n"},
    };
    // Each case's options are followed by "open", the list and "bom". The second case shows that a
    // --sort column counts as a key column.
    for (const auto& c : cases) {
        Words words = c.options;
        for (const std::string& word : {std::string("open"), list, std::string("bom")})
            words.push_back(word);
        const BatchResult result = RunBatch(words);
        EXPECT_EQ(result.status, 1) << c.name;
        EXPECT_EQ(result.err, c.message) << c.name;
    }
}

TEST(BatchBom, ReferenceClassesSplitUnlessToldAndAreSummed) {
    const TempFolder folder;
    const std::string list = folder / "list.tab";
    WriteBytes(list, "C5\t10u\t0805\r\nL1\t10u\t0805\r\nC6\t10u\t0805\r\n");
    const Words base{"--ref", "0", "--key", "1,2", "open", list};
    Words split = base;
    for (const char* word : {"bom", "save", "-"})
        split.emplace_back(word);
    // The saved rows hold the count first, then the references, then the key columns. Without the
    // option, C5 and C6 form a group of 2 and L1 a group of 1, although all three share one key.
    const BatchResult apart = RunBatch(split);
    ASSERT_EQ(apart.status, 0) << apart.err;
    EXPECT_EQ(apart.out, "2\tC5 C6\t10u\t0805\r\n1\tL1\t10u\t0805\r\n");
    EXPECT_NE(apart.err.find("Split by reference class (1): 10u | 0805: C L"), std::string::npos)
        << apart.err;
    // With "no", the three rows become one group of 3 and keep their input order, "C5 L1 C6". The
    // option goes before every other word.
    Words merged{"--group-by-ref-class", "no"};
    merged.insert(merged.end(), split.begin(), split.end());
    const BatchResult together = RunBatch(merged);
    ASSERT_EQ(together.status, 0) << together.err;
    EXPECT_EQ(together.out, "3\tC5 L1 C6\t10u\t0805\r\n");
    EXPECT_NE(together.err.find("Reference classes merged (1): 10u | 0805: C L"), std::string::npos)
        << together.err;
}

TEST(BatchBom, GroupedListsRegroupWithTheirQuantityColumns) {
    struct Case {
        const char* file;
        Words options;
        std::size_t refCol;
        std::size_t qtyCol;
        std::size_t valueCol;
        int parts;  // the list's own count of its parts
    };
    // refCol and valueCol are columns of the input. The saved rows put the count first, so the
    // loop reads them at index + 1.
    const Case cases[] = {
        // KiCad's grouped output: five lines before the header, refs joined by
        // commas, values holding commas; "Component Count: 25".
        {"tillitis-tp1-bom.tab", {"--ref", "0", "--key", "2,3", "--qty-column", "1"}, 0, 1, 2, 25},
        // EasyEDA's export (converted from UTF-16): Quantity in column 4.
        {"yawl-easyeda-bom.tab", {"--ref", "2", "--key", "1,3", "--qty-column", "4"}, 2, 4, 1, 30},
    };
    for (const Case& c : cases) {
        Words words = c.options;
        for (const char* word : {"--split-refs", "--ref-order", "natural", "open"})
            words.emplace_back(word);
        words.push_back(kData + c.file);
        for (const char* word : {"bom", "save", "-"})
            words.emplace_back(word);
        const BatchResult result = RunBatch(words);
        ASSERT_EQ(result.status, 0) << c.file << result.err;
        // The count of each group is its number of references and its quantity
        // cell; the list's header line is not a count and is told about.
        int parts = 0;
        // Preamble lines have an empty value and are skipped. For the rest, count is the number of
        // spaces plus one, so "C1 C2 C3" gives 3, and it must equal the count column.
        for (const Fields& row : SavedRows(result.out)) {
            const std::string refs = Field(row, c.refCol + 1);
            if (Field(row, c.valueCol + 1).empty()) continue;  // preamble lines
            int count = 1;
            for (const char ch : refs)
                count += ch == ' ' ? 1 : 0;
            EXPECT_EQ(std::to_string(count), row[0]) << c.file << ": " << refs;
            parts += std::stoi(row[0]);
        }
        // The header line is regrouped as a part with one reference, so the sum is one more than
        // the list's own count. The message containing "is no count" reports that line.
        EXPECT_EQ(parts, c.parts + 1) << c.file;  // + the header line's one reference
        EXPECT_NE(result.err.find("is no count"), std::string::npos) << result.err;
    }
}

TEST(BatchBom, APlacementListGroupsByValueAndPackage) {
    const std::string list = kData + "ulx3s-bottom-pos.tab";
    // One run groups by --sort 1 and the other by --key 1,2 in natural order, so the two key
    // choices can be compared.
    const BatchResult one =
        RunBatch({"--ref", "0", "--sort", "1", "open", list, "bom", "save", "-"});
    const BatchResult two = RunBatch(
        {"--ref", "0", "--key", "1,2", "--ref-order", "natural", "open", list, "bom", "save", "-"});
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(two.status, 0) << two.err;
    // Positions differ within every group and are told as conflicts; in this
    // list each value has one package, so both keys give the same groups.
    EXPECT_NE(one.err.find("22nF, column 3: "), std::string::npos) << one.err;
    EXPECT_EQ(one.err.find(", column 2:"), std::string::npos) << one.err;

    // Maps each reference of the input to its value and package, so that every saved group can be
    // checked reference by reference.
    std::map<std::string, std::pair<std::string, std::string>> partOf;  // ref -> value, package
    for (const Fields& row : SavedRows(ReadBytes(list)))
        partOf[row[0]] = {Field(row, 1), Field(row, 2)};
    std::set<std::string> seen;
    int total = 0;
    std::set<std::pair<std::string, std::string>> keys;
    for (const Fields& row : SavedRows(two.out)) {
        std::istringstream refs(row[1]);
        int count = 0;
        std::string previous;
        // Each reference must carry its group's value and package, appear in only one group, and
        // follow the reference before it in natural order.
        for (std::string ref; refs >> ref; ++count) {
            EXPECT_EQ(partOf[ref], std::make_pair(row[2], row[3])) << ref;
            EXPECT_TRUE(seen.insert(ref).second) << ref;
            if (!previous.empty()) {
                // Natural order: the prefix, then the number as a number.
                const auto number = [](const std::string& r) {
                    // Takes the number from the first digit on, so "R9" gives 9 and "R10" gives
                    // 10. R9 then comes first, where a plain string comparison would put R10
                    // first.
                    return std::stoi(r.substr(r.find_first_of("0123456789")));
                };
                const auto prefix = [](const std::string& r) {
                    return r.substr(0, r.find_first_of("0123456789"));
                };
                EXPECT_TRUE(prefix(previous) < prefix(ref) ||
                            (prefix(previous) == prefix(ref) && number(previous) < number(ref)))
                    << previous << " before " << ref;
            }
            previous = ref;
        }
        EXPECT_EQ(std::to_string(count), row[0]);
        EXPECT_TRUE(keys.insert({row[2], row[3]}).second) << row[2] << " " << row[3];
        total += count;
    }
    // The counts add up to the number of distinct input references, so no part is lost or counted
    // twice.
    EXPECT_EQ(total, static_cast<int>(partOf.size()));
    // Both keys must give the same number of saved rows.
    EXPECT_EQ(SavedRows(two.out).size(), SavedRows(one.out).size());
}

// Forced yes and the bare word also split, but only automatic splitting is reported, so said is
// true just for the default and "auto".
struct SplitWordsCase {
    std::vector<std::string> words;  // before open
    const char* summary;             // the start of bom's summary
    bool said;                       // the findings say the cells were split
};

// --split-refs auto, the default, splits a grouped list and says so; yes and
// no force either way; the word alone still means yes.
TEST(BatchBom, SplitRefsIsAutoUnlessToldOtherwise) {
    const TempFolder folder;
    const std::string list = folder / "grouped.tab";
    // Split, the rows give C1 and C2, C3 to C5, and R1, which is 2 + 3 + 1 = 6 parts. Unsplit they
    // give 3 parts. Either way there are two groups, 100n and 10k.
    WriteBytes(list, "C1, C2\t100n\r\nC3-C5\t100n\r\nR1\t10k\r\n");
    const SplitWordsCase cases[] = {
        {{}, "bom: 3 rows in, 2 groups, 6 parts", true},
        {{"--split-refs", "auto"}, "bom: 3 rows in, 2 groups, 6 parts", true},
        {{"--split-refs=no"}, "bom: 3 rows in, 2 groups, 3 parts", false},
        {{"--split-refs", "yes"}, "bom: 3 rows in, 2 groups, 6 parts", false},
        {{"--split-refs"}, "bom: 3 rows in, 2 groups, 6 parts", false},
    };
    for (const SplitWordsCase& c : cases) {
        std::vector<std::string> words{"--ref", "0", "--key", "1"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        for (const std::string& word : {std::string("open"), list, std::string("bom")})
            words.push_back(word);
        const BatchResult result = RunBatch(words);
        ASSERT_EQ(result.status, 0) << result.err;
        // rfind with position 0 returns 0 only when standard error starts with the summary.
        EXPECT_EQ(result.err.rfind(c.summary, 0), 0U) << result.err;
        EXPECT_EQ(result.err.find("Grouped reference cells split (1): 2 rows hold several "
                                  "references in one cell") != std::string::npos,
                  c.said)
            << result.err;
    }
    // An unknown --split-refs word is a usage error, so the status is 2.
    const BatchResult bad = RunBatch({"--split-refs=maybe", "open", list, "bom"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--split-refs needs auto, yes or no, not 'maybe'"), std::string::npos)
        << bad.err;
}

TEST(BatchBom, TheJsonReportHasExactlyItsKeys) {
    const TempFolder folder;
    const std::string list = folder / "list.tab";
    const std::string json = folder / "report.json";
    // R2 appears twice, C1 has DNP in column 3, the sixth row has no reference, and R9-R7 runs
    // downward.
    WriteBytes(list,
               "R1\t10k\t0603\r\nR2\t10k\t0805\r\nR2\t1k\r\nC1\t100n\t\tDNP\r\n"
               "C2\t0.1u\r\n\t47k\r\nR9-R7\t1M\r\n");
    const BatchResult result =
        RunBatch({"--ref", "0", "--key", "1", "--dnp-columns", "3", "--split-refs", "open", list,
                  "--report-json", json, "bom"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Comparing the whole text pins down both the set and the order of the keys. The 10k key holds
    // 0603 and 0805 in column 2, which makes one conflict. The row without a reference is numbered
    // 6, so rows count from 1 here.
    EXPECT_EQ(ReadBytes(json),
              "{\"rowsIn\":7,\"groups\":5,\"parts\":5,\"doNotFit\":[\"C1\"],"
              "\"conflicts\":[{\"key\":\"10k\",\"columns\":[{\"column\":2,\"values\":["
              "{\"value\":\"0603\",\"count\":1,\"refs\":[\"R1\"]},"
              "{\"value\":\"0805\",\"count\":1,\"refs\":[\"R2\"]}]}]}],"
              "\"nearDuplicateKeys\":[],\"duplicateReferences\":[\"R2\"],"
              "\"rowsWithoutReference\":[6],\"rowsWithoutKeyOrReference\":[],\"rangesNotExpanded\":"
              "[\"R9-R7\"],"
              "\"referenceClasses\":[]}\n");
    EXPECT_EQ(result.err.rfind("bom: 7 rows in, 5 groups, 5 parts, 1 do not fit, 1 conflicts, 0 "
                               "near-duplicate keys, 1 doubled references\n",
                               0),
              0U)
        << result.err;
    // Nothing is saved, so standard output stays empty while the report goes to the file.
    EXPECT_EQ(result.out, "");
}

}  // namespace
