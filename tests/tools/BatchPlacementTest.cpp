/*
 * Runs the tallovar-batch program through RunBatch and checks its exit status and the exact bytes
 * it writes to standard output and standard error for the placement words. import-placement adds
 * position, rotation and side cells to the rows of an imported parts list. check-placement
 * compares a list against one or more placement files joined with --and. Options come before the
 * commands they govern, and each case starts a fresh process, so cases share nothing but the test
 * data folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/BatchProcess.h"

using namespace tallovar::testing;
using Words = std::vector<std::string>;

namespace {

// Root folder of the test data, given by the build as a macro; every input path below is built
// under it.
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
    // Cells are compared as text, so the four-decimal form of the numbers is checked along with
    // their values.
    EXPECT_NE(r.out.find(",41.5000,79.5000,-90.0000,top\r\n"), std::string::npos) << r.out;
    // The import-table report comes first on standard error, so the placement message is searched
    // for after a line break rather than at the start.
    EXPECT_NE(r.err.find("\nPlaced 6 rows. 2 references in the file not in the list: J1 J2. "),
              std::string::npos)
        << r.err;
}

// Status 1 marks a file that cannot be read or used; status 2 marks words the batch cannot parse,
// which are refused before any command runs.
TEST(BatchPlacement, RefusalsAndUsage) {
    struct Case {
        const char* name;
        Words words;
        int status;
        std::string err;
    };
    const std::string noColumns = kData + "/fixtures/placement-no-columns.csv";
    // The --units and --file-units cases hold no command at all: the bad value is refused while
    // the words are parsed.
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
        {"--file-units takes a unit",
         {"--file-units", "inches"},
         2,
         "tallovar-batch: --file-units needs auto|mm|in|mil|um, not 'inches'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BatchResult r = RunBatch(c.words);
        EXPECT_EQ(r.status, c.status);
        // Only the start of standard error is compared, since a usage error goes on with the usage
        // text.
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
        // Even with dump after the refused import, nothing reaches standard output: the failure
        // ends the run.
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
    // A check that finds differences exits with 1, yet the dump after it still runs, as the search
    // for the dump's opening brace below shows.
    EXPECT_EQ(r.status, 1);
    // Everything before the first brace is the report; the brace opens the dump's JSON that
    // follows it.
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
    // The JSON file holds six lists, one per kind of difference; the range kept as one reference
    // appears on screen only, and each case difference is a pair in list / placement order.
    EXPECT_EQ(ReadBytes(json),
              "{\"listOnly\":[\"BTN6\",\"TP1-TPX\"],\"placementOnly\":[\"FID1\"],"
              "\"doNotFitPlaced\":[\"J1\"],\"caseDifferences\":[[\"c10\",\"C10\"]],"
              "\"duplicatesInList\":[\"R4\"],\"duplicatesInPlacement\":[\"FID1\"]}\n");
}

TEST(BatchPlacement, CheckThatAgreesExitsZero) {
    const TempFolder folder;
    const std::string list = folder / "list.txt";
    // A plain text list read with open, one reference per CRLF line, both of which the bottom
    // placement file holds.
    WriteBytes(list, "U1\r\nFID1\r\n");
    const std::string json = folder / "report.json";
    const BatchResult r = RunBatch({"--report-json", json, "open", list, "check-placement",
                                    kData + "/fixtures/placement-ranges-bottom.csv"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "Checked 2 references of the list against 2 placements in 1 file.\n"
              "The list and the placement files agree.\n");
    // When the two sides agree every key is still written, each with an empty list.
    EXPECT_EQ(ReadBytes(json),
              "{\"listOnly\":[],\"placementOnly\":[],\"doNotFitPlaced\":[],\"caseDifferences\":[],"
              "\"duplicatesInList\":[],\"duplicatesInPlacement\":[]}\n");
}

TEST(BatchPlacement, HelpNamesTheWords) {
    const BatchResult r = RunBatch({"--help"});
    EXPECT_EQ(r.status, 0);
    // Each form must appear in the help text as written, argument names included.
    for (const char* word : {"import-placement FILE", "--units mm|as-is", "--file-units",
                             "check-placement FILE [--and FILE]", "--report-json"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

// An EAGLE board: a parts list with hyphens in names, the CAM pick-and-place
// pair (front and back in the names) and the empty file EAGLE writes for a
// side without parts. The check agrees and names the empty side; the imports
// fill one block, the empty file changes nothing and stops nothing.
TEST(BatchPlacement, EaglePairCheckedAndImported) {
    const std::string list = kData + "/fixtures/partslist-sensor.csv";
    const std::string front = kData + "/fixtures/PnP_sensor_front.txt";
    const std::string back = kData + "/fixtures/PnP_sensor_back.txt";
    const std::string empty = kData + "/fixtures/PnP_sensor-empty_back.txt";

    // --ref 2 points at the column of the list that holds the references; the empty file is
    // checked first to show it does not stop the check of the two others.
    const BatchResult check = RunBatch({"--ref", "2", "--header", "yes", "import-table", list,
                                        "check-placement", empty, "--and", front, "--and", back});
    EXPECT_EQ(check.status, 0) << check.err;
    // The empty file is named under its own heading but does not count as a difference, so the run
    // exits with 0.
    EXPECT_EQ(check.out,
              "Checked 8 references of the list against 8 placements in 3 files.\n"
              "Files without parts (a board side with none) (1): " +
                  empty +
                  "\n"
                  "The list and the placement files agree.\n");

    const BatchResult imported =
        RunBatch({"--ref", "2", "--header", "yes", "import-table", list, "import-placement", empty,
                  "import-placement", front, "import-placement", back, "save-csv", "-"});
    EXPECT_EQ(imported.status, 0) << imported.err;
    // The row for C1 and C2 gets empty placement cells, and its reference cell is quoted because
    // it holds a comma; placements from the front file are marked top and those from the back file
    // bottom.
    EXPECT_EQ(imported.out,
              "Qty,Value,Parts,Package,PosX,PosY,Rot,Side\r\n"
              "2,100nF,\"C1, C2\",C0603,,,,\r\n"
              "1,10k,R1,R0603,20.32,10.16,0,top\r\n"
              "1,4k7,R2,R0603,10.16,5.08,0,bottom\r\n"
              "1,ATMEGA328P-AU,U1,TQFP32-08,30.48,20.32,180,top\r\n"
              "1,,SW-PWR,SWITCH-TACT,2.54,40.64,270,top\r\n"
              "1,B3U-1000P,BTN-RIGHT1,B3U,50.8,2.54,90,bottom\r\n"
              "1,red,LED1,LED0805,45.72,30.48,180,bottom\r\n");
    // The empty file produces a note on standard error instead of a failure.
    EXPECT_NE(imported.err.find("No placements in " + empty +
                                ": a board side with no parts; the table is unchanged.\n"),
              std::string::npos)
        << imported.err;
    EXPECT_NE(imported.err.find("Coordinates read as millimetres: nothing in the file names a "
                                "unit.\n"),
              std::string::npos)
        << imported.err;

    // The older mountsmd pair gives the same placements.
    const BatchResult mountsmd =
        RunBatch({"--ref", "2", "--header", "yes", "import-table", list, "import-placement",
                  kData + "/fixtures/sensor.mnt", "import-placement",
                  kData + "/fixtures/sensor.mnb", "save-csv", "-"});
    EXPECT_EQ(mountsmd.status, 0) << mountsmd.err;
    // The mountsmd files must give byte for byte the same table as the CAM pair.
    EXPECT_EQ(mountsmd.out, imported.out);
}

// A KiCad CSV in inches says nothing of its unit: read as millimetres and
// said so, or read as inches when told.
TEST(BatchPlacement, FileUnitsReadsNumbersThatCarryNoUnit) {
    const TempFolder folder;
    const std::string list = folder / "list.txt";
    WriteBytes(list, "R1\r\n");
    const std::string csv = kData + "/fixtures/placement-kicad-inches.csv";
    struct Case {
        Words options;
        const char* cells;
        const char* note;
    };
    // Without an option the numbers stay as written (2 and 0.25); with --file-units in they are
    // scaled by 25.4, giving 50.8 and 6.35. In the third case the later --file-units=auto replaces
    // the earlier in, so the last one given wins.
    const Case cases[] = {
        {{}, "R1\t2\t0.25\t0\tbottom", "Coordinates read as millimetres: nothing in the file"},
        {{"--file-units", "in"},
         "R1\t50.8\t6.35\t0\tbottom",
         "Coordinates read as inches, the unit chosen for the file."},
        {{"--file-units", "in", "--file-units=auto"},
         "R1\t2\t0.25\t0\tbottom",
         "nothing in the file names a unit"},
    };
    for (const Case& c : cases) {
        Words words = c.options;
        // Commands are appended after the options of the case, since an option governs only the
        // commands that follow it.
        for (const std::string& word : {std::string("open"), list, std::string("import-placement"),
                                        csv, std::string("save"), std::string("-")})
            words.push_back(word);
        const BatchResult r = RunBatch(words);
        EXPECT_EQ(r.status, 0) << r.err;
        // save writes the single row tab-separated with a CRLF ending: reference, X, Y, rotation
        // and side.
        EXPECT_EQ(r.out, std::string(c.cells) + "\r\n");
        EXPECT_NE(r.err.find(c.note), std::string::npos) << r.err;
    }
}

}  // namespace
