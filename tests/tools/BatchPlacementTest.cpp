#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/BatchProcess.h"

using namespace tallovar::testing;
using Words = std::vector<std::string>;

namespace {

const std::string kData = TALLOVAR_TEST_DATA;

TEST(BatchPlacement, ImportWritesFourColumnsAndOneMessage) {
    const BatchResult r =
        RunBatch({"import-table", kData + "/partslists/tillitis-tp1-bom.csv", "--units", "as-is",
                  "import-placement", kData + "/pos/tillitis-tp1-top.pos", "save-csv", "-"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Ref,Qnty,Value,Footprint,Description,Manufacturer,Manufacturer Part "
                         "Number,Supplier,Supplier Part Number,PosX,PosY,Rot,Side\r\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(",41.5000,79.5000,-90.0000,top\r\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("\nPlaced 6 rows. 2 references in the file not in the list: J1 J2. "),
              std::string::npos)
        << r.err;
}

TEST(BatchPlacement, RefusalsAndUsage) {
    struct Case {
        const char* name;
        Words words;
        int status;
        std::string err;
    };
    const std::string noColumns = kData + "/fixtures/placement-no-columns.csv";
    const Case cases[] = {
        {"no recognisable columns",
         {"import-placement", noColumns, "dump"},
         1,
         "Not a placement file: " + noColumns + "\n"},
        {"the check refuses such a file too",
         {"check-placement", kData + "/pos/tillitis-tp1-top.pos", "--and", noColumns},
         1,
         "Not a placement file: " + noColumns + "\n"},
        {"missing file",
         {"import-placement", "/nonexistent/x.pos"},
         1,
         "Cannot open file /nonexistent/x.pos.\n"},
        {"--and without a file",
         {"check-placement", "a.pos", "--and"},
         2,
         "tallovar-batch: --and needs a file\n"},
        {"--units takes two words",
         {"--units", "inch"},
         2,
         "tallovar-batch: --units needs mm|as-is, not 'inch'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BatchResult r = RunBatch(c.words);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
        EXPECT_EQ(r.out, "");
    }
}

TEST(BatchPlacement, CheckPrintsTheReportAndWritesJson) {
    const TempFolder folder;
    const std::string json = folder / "report.json";
    const BatchResult r =
        RunBatch({"--header", "yes", "--dnp-columns", "3", "--report-json", json, "import-table",
                  kData + "/fixtures/partslist-ranges.csv", "check-placement",
                  kData + "/fixtures/placement-ranges.pos", "--and",
                  kData + "/fixtures/placement-ranges-bottom.csv", "dump"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.substr(0, r.out.find("{")),
              "Checked 18 references of the list against 18 placements in 2 files.\n"
              "In the list but in no placement file (2): BTN6 TP1-TPX\n"
              "In a placement file but not in the list (1): FID1\n"
              "Marked do-not-fit but placed (1): J1\n"
              "Spelled in different case (list / placement) (1): c10 / C10\n"
              "Twice in the list (1): R4\n"
              "Twice across the placement files (1): FID1\n"
              "Kept as one reference (not a range we expand) (1): TP1-TPX\n"
              "The list and the placement files differ.\n");
    EXPECT_NE(r.out.find("{\"colCount\""), std::string::npos) << "the run goes on after it";
    EXPECT_EQ(ReadBytes(json),
              "{\"listOnly\":[\"BTN6\",\"TP1-TPX\"],\"placementOnly\":[\"FID1\"],"
              "\"doNotFitPlaced\":[\"J1\"],\"caseDifferences\":[[\"c10\",\"C10\"]],"
              "\"duplicatesInList\":[\"R4\"],\"duplicatesInPlacement\":[\"FID1\"]}\n");
}

TEST(BatchPlacement, CheckThatAgreesExitsZero) {
    const TempFolder folder;
    const std::string list = folder / "list.txt";
    WriteBytes(list, "U1\r\nFID1\r\n");
    const std::string json = folder / "report.json";
    const BatchResult r = RunBatch({"--report-json", json, "open", list, "check-placement",
                                    kData + "/fixtures/placement-ranges-bottom.csv"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "Checked 2 references of the list against 2 placements in 1 file.\n"
              "The list and the placement files agree.\n");
    EXPECT_EQ(ReadBytes(json),
              "{\"listOnly\":[],\"placementOnly\":[],\"doNotFitPlaced\":[],\"caseDifferences\":[],"
              "\"duplicatesInList\":[],\"duplicatesInPlacement\":[]}\n");
}

TEST(BatchPlacement, HelpNamesTheWords) {
    const BatchResult r = RunBatch({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* word : {"import-placement FILE", "--units mm|as-is",
                             "check-placement FILE [--and FILE]", "--report-json"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

}  // namespace
