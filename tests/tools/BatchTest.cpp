/*
 * Drives the tallovar-batch program end to end through RunBatch, which starts a process and
 * returns its exit status, any signal, and its standard output and error, and checks those bytes
 * exactly. All words on the command line are parsed before any of them runs, options apply only to
 * the commands after them, and a failing command ends the run unless --keep-going came earlier.
 * The BatchTest fixture gives each test a private temporary folder for its input and output files.
 * Later tests run under an address-space cap to show that pasting, collating and copying stay
 * within bounded memory, and one, run only as root, checks that save does not write through a link
 * another user placed in a shared folder.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/BatchProcess.h"
#include "tools/BatchRunner.h"

using namespace tallovar::testing;
using Words = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// A real parts list and the module position file for the same board, used by the bill-of-materials
// tests.
const std::string kSample = TALLOVAR_TEST_DATA "/partslists/ulx3s-bottom-pos.tab";
const std::string kSamplePos = TALLOVAR_TEST_DATA "/pos/ulx3s-bottom.pos";

// The header row as ClearGrid labels it, in the dump's form.
std::string HeaderJson() {
    std::string json = "[";
    // The comma goes before every label after the first, giving ["0","1",...,"29"].
    for (int c = 0; c < 30; ++c)
        json.append(c > 0 ? ",\"" : "\"").append(std::to_string(c)).append("\"");
    return json + "]";
}

// The dump of the table as it is at start-up: 30 labelled header cells and
// 200 empty data rows.
std::string StartDump() {
    // rowCount 201 counts the header row and 200 empty data rows; lastCol 0 means no column holds
    // data yet.
    std::string dump =
        R"({"colCount":30,"rowCount":201,"lastCol":0,"selection":[0,1,0,1],"rows":[)";
    dump += HeaderJson();
    // Each empty data row dumps as an empty array.
    for (int r = 1; r < 201; ++r)
        dump += ",[]";
    return dump + "]}\n";
}

class BatchTest : public ::testing::Test {
  protected:
    // With an empty folder path every PathOf result would sit at the root of the file system, so
    // the test stops here.
    void SetUp() override { ASSERT_FALSE(dir_.empty()); }
    [[nodiscard]] std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }
    // Writes the bytes and returns the full path, so a case can make its input inline.
    std::string File(const std::string& name, std::string_view bytes) {
        WriteBytes(PathOf(name), bytes);
        return PathOf(name);
    }

    // folder_ must be declared before dir_: members are built in declaration order, and dir_ reads
    // its path from folder_.
    const TempFolder folder_;
    const std::string dir_ = folder_.Path();
};

}  // namespace

// Each case is refused with status 2 and no output, even where good commands such as dump come
// first, because all words are checked before the first one runs.
TEST(BatchUsage, BadWordsStopBeforeAnythingRuns) {
    struct Case {
        const char* name;
        Words words;
        std::string problem;
    };
    // Numbers must fit an int: 2147483648 is one above its largest value and -2147483649 one below
    // its smallest. An option after the last command is refused since it would govern nothing, and
    // the name=value form is accepted only for options that take a value.
    const Case cases[] = {
        {"UnknownWord", {"dump", "frobnicate"}, "unknown word 'frobnicate'"},
        {"MisspeltCommandAfterGoodOnes", {"dump", "dmup"}, "unknown word 'dmup'"},
        {"MissingNumber", {"dump", "--ref"}, "--ref needs a number"},
        {"NotANumber", {"--sort", "x", "dump"}, "--sort needs a whole number, not 'x'"},
        {"Fraction", {"--skip", "1.5"}, "--skip needs a whole number, not '1.5'"},
        {"Hexadecimal", {"--skip", "0x10"}, "--skip needs a whole number, not '0x10'"},
        {"TooLarge", {"--ref", "2147483648"}, "--ref needs a whole number, not '2147483648'"},
        {"TooSmall", {"--ref", "-2147483649"}, "--ref needs a whole number, not '-2147483649'"},
        {"EmptyNumber", {"--ref", ""}, "--ref needs a whole number, not ''"},
        {"SelectShort", {"select", "1", "2", "3"}, "select needs four numbers"},
        {"SelectBadCorner", {"select", "1", "2", "x", "4"}, "select needs a whole number, not 'x'"},
        {"OpenWithoutFile", {"open"}, "open needs a file"},
        {"SaveWithoutFile", {"dump", "save"}, "save needs a file"},
        {"CriteriaWithoutText", {"--criteria"}, "--criteria needs a text"},
        {"OptionsAreCaseSensitive", {"DUMP"}, "unknown word 'DUMP'"},
        {"Separator",
         {"--sep", "pipe"},
         "--sep needs auto|tab|comma|semicolon|aligned, not 'pipe'"},
        {"Encoding",
         {"--encoding", "latin1"},
         "--encoding needs auto|utf-8|utf-16|windows-1252, not 'latin1'"},
        {"Header", {"--header", "maybe"}, "--header needs auto|yes|no, not 'maybe'"},
        {"PreambleWithoutWord", {"--preamble"}, "--preamble needs auto|keep"},
        {"CsvSeparator", {"--csv-sep", "tab"}, "--csv-sep needs comma|semicolon, not 'tab'"},
        {"ImportWithoutFile", {"import-table"}, "import-table needs a file"},
        {"OptionAfterTheLastCommand",
         {"import-table", "x.csv", "bom", "--key", "2,3", "--report-json", "r.json"},
         "option --key after the last command changes nothing"},
        {"OptionsAlone", {"--ref", "0"}, "option --ref after the last command changes nothing"},
        {"QuietAfterTheLastCommand",
         {"dump", "-q"},
         "option -q after the last command changes nothing"},
        {"HeaderAfterTheLastCommand",
         {"dump", "--header=yes"},
         "option --header after the last command changes nothing"},
        {"ValueOnAnOptionWithout",
         {"--no-skip=1", "dump"},
         "--no-skip takes no value, not '--no-skip=1'"},
        {"ValueOnABomSwitch",
         {"--ranges=yes", "bom"},
         "--ranges takes no value, not '--ranges=yes'"},
        {"UnknownWithValue", {"--frob=1", "dump"}, "unknown word '--frob=1'"},
        {"BadValueAfterEquals",
         {"--sep=pipe", "dump"},
         "--sep needs auto|tab|comma|semicolon|aligned, not 'pipe'"},
        {"EmptyValueAfterEquals", {"--ref=", "dump"}, "--ref needs a whole number, not ''"},
        {"CommandsTakeNoEquals", {"open=x.tab"}, "unknown word 'open=x.tab'"},
    };
    for (const Case& c : cases) {
        const BatchResult result = RunBatch(c.words);
        EXPECT_EQ(result.status, 2) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        // Only the first line of standard error holds the problem; the usage text follows it after
        // a line break.
        EXPECT_EQ(result.err.substr(0, result.err.find('\n')), "tallovar-batch: " + c.problem)
            << c.name;
        EXPECT_NE(result.err.find("\nusage: tallovar-batch "), std::string::npos) << c.name;
    }
}

TEST(BatchUsage, HelpPrintsTheUsage) {
    const BatchResult result = RunBatch({"--help"});
    EXPECT_EQ(result.status, 0);
    // rfind with a start position of 0 can match only at the start, so this checks that the output
    // begins with the usage line.
    EXPECT_EQ(result.out.rfind("usage: tallovar-batch ", 0), 0u);
    EXPECT_EQ(result.out, tallovar::batch::HelpText());
    EXPECT_EQ(result.err, "");
}

TEST(BatchUsage, NumbersTakeSignsAndTheWholeRange) {
    // The smallest int and a leading plus sign are both accepted.
    const BatchResult result = RunBatch({"--ref", "-2147483648", "--sort", "+7", "--skip",
                                         "2147483647", "select", "-1", "-2", "-3", "-4", "dump"});
    EXPECT_EQ(result.status, 0) << result.err;
    // select a b c d is dumped as [c,d,a,b]: here -1 -2 -3 -4 becomes [-3,-4,-1,-2], and negative
    // corners are kept as given.
    EXPECT_NE(result.out.find("\"selection\":[-3,-4,-1,-2]"), std::string::npos);
}

TEST_F(BatchTest, NoArgumentsIsAUsageError) {
    const BatchResult result = RunBatch({});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    // With no words at all, standard error is exactly the usage text, with no "tallovar-batch:"
    // problem line before it.
    EXPECT_EQ(result.err, tallovar::batch::UsageText());
}

TEST_F(BatchTest, DumpOfTheStartTableIsExact) {
    const BatchResult result = RunBatch({"dump"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, StartDump());
    EXPECT_EQ(result.err, "");
}

TEST_F(BatchTest, DumpWritesEveryByteExactly) {
    // One line of three fields: controls, quote and backslash, high bytes.
    const std::string line = std::string("\x01\x1f !\"#\\~\x7f") + "\t\x80\xc3\xa9\xff\t\x1b[0m";
    // paste - reads the line from standard input into the table; select 3 4 1 2 then shows as
    // [1,2,3,4] in the dump.
    const BatchResult result = RunBatch(
        {"--sort", "0", "paste", "-", "select", "3", "4", "1", "2", "dump"}, line + "\r\n");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string expectedRows =
        R"("rows":[["0","1","2","3","4","5","6","7","8","9","10","11","12","13","14","15","16",)"
        R"("17","18","19","20","21","22","23","24","25","26","27","28","29"],)"
        R"(["\u0001\u001f !\"#\\~\u007f","\udc80)"
        "\xc3\xa9"
        R"(\udcff","\u001b[0m"]]})";
    // lastCol 3 matches the three pasted fields, and rowCount 2 is the header plus one row.
    EXPECT_EQ(result.out, R"({"colCount":30,"rowCount":2,"lastCol":3,"selection":[1,2,3,4],)" +
                              expectedRows + "\n");
}

TEST_F(BatchTest, ErrorsAndRefusalsStopTheRunUnlessToldToGoOn) {
    const std::string missing = PathOf("missing.tab");
    const std::string empty = File("empty.tab", "");
    struct Case {
        const char* name;
        Words words;
        int status;
        std::string err;
        bool dumped;
    };
    // A case with dumped set expects the start dump on standard output. --keep-going covers only
    // failures after it: in KeepGoingCountsFromWhereItStands the collate fails before the option,
    // so dump never runs. /dev/full accepts the save but fails its write.
    const Case cases[] = {
        {"OpenMissing", {"open", missing, "dump"}, 1, "Cannot open file " + missing + ".\n", false},
        {"OpenFolder", {"open", dir_ + "/", "dump"}, 1, "Cannot open file " + dir_ + "/.\n", false},
        {"OpenEmptyIsAMessageWithoutFullStop",
         {"open", empty, "dump"},
         1,
         empty + " is an empty or incompatible file\n",
         false},
        {"PathEndingInParenthesis",
         {"open", PathOf("x)"), "dump"},
         1,
         "Cannot open file " + PathOf("x)") + "\n",
         false},
        {"CollateTooFewRows", {"collate", "dump"}, 1, "Can't sort less than two lines\n", false},
        {"KeepGoing",
         {"--keep-going", "open", missing, "collate", "dump"},
         1,
         "Cannot open file " + missing + ".\nCan't sort less than two lines\n",
         true},
        {"KeepGoingCountsFromWhereItStands",
         {"collate", "--keep-going", "dump"},
         1,
         "Can't sort less than two lines\n",
         false},
        {"SaveToAFolder", {"save", dir_, "dump"}, 1, "Cannot create file " + dir_ + ".\n", false},
        {"SaveToAFullDevice", {"save", "/dev/full", "dump"}, 1, "Stream write error.\n", false},
    };
    for (const Case& c : cases) {
        const BatchResult result = RunBatch(c.words);
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
        // The status stays 1 even when the run went on to dump.
        EXPECT_EQ(result.out, c.dumped ? StartDump() : "") << c.name;
    }
}

TEST_F(BatchTest, ANegativeReferenceColumnEndsTheCollateWithTheIndexError) {
    const std::string list = File("list.tab", "R1\t10k\r\nR2\t10K\r\nC1\t1n\r\n");
    // The list is dumped on its own first, to compare against the table after the failed collate.
    const BatchResult before = RunBatch({"open", list, "dump"});
    // Even under --keep-going, the index error from the negative reference column is reported and
    // the status is 1.
    const BatchResult result =
        RunBatch({"--keep-going", "--ref", "-4", "--sort", "1", "open", list, "collate", "dump"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "List index out of bounds (-4)\n");
    EXPECT_EQ(result.out, before.out);  // the stopped collate changed nothing
}

TEST_F(BatchTest, WritingToAFullStandardOutputFails) {
    for (const Words& words : {Words{"dump"}, Words{"save", "-"}}) {
        // The third argument of RunBatch sends standard output to the given file; /dev/full makes
        // every write to it fail, for both dump and save -.
        const BatchResult result = RunBatch(words, {}, "/dev/full");
        EXPECT_EQ(result.status, 1) << words[0];
        EXPECT_EQ(result.err, "Stream write error.\n") << words[0];
    }
}

TEST_F(BatchTest, OptionsApplyToTheCommandsAfterThem) {
    const std::string list = File("list.tab", "R1\t10k\r\nR2\t10K\r\nC1\t1n\r\nNF1\t1n\tNF\r\n");
    // collate runs before the --sort that follows it, so it uses the default sort column.
    const BatchResult late = RunBatch({"open", list, "collate", "--sort", "1", "save", "-"});
    // Sort column 4 holds no key: every row stands alone, without a quantity.
    EXPECT_EQ(late.status, 0);
    // Each row starts with a tab: an empty quantity cell before the unchanged row.
    EXPECT_EQ(late.out, "\tR1\t10k\r\n\tR2\t10K\r\n\tC1\t1n\r\n\tNF1\t1n\tNF\r\n");
    const BatchResult result = RunBatch(
        {"--sort", "1", "--skip", "2", "--criteria", "NF", "open", list, "collate", "save", "-"});
    EXPECT_EQ(result.status, 0) << result.err;
    // With sort column 1 (the value), R1 10k and R2 10K form one group that keeps the first
    // spelling, and NF1 is left out because its column 2 matches the --criteria text, the column
    // --skip 2 names.
    EXPECT_EQ(result.out, "2\tR1 R2\t10k\r\n1\tC1\t1n\r\n");
    const BatchResult noSkip = RunBatch({"--sort", "1", "--skip", "2", "--criteria", "NF",
                                         "--no-skip", "open", list, "collate", "save", "-"});
    // --no-skip turns the skip off again, so NF1 joins C1 in the 1n group.
    EXPECT_EQ(noSkip.out, "2\tR1 R2\t10k\r\n2\tC1 NF1\t1n\r\n");
}

TEST_F(BatchTest, PasteCopyClearAndSelect) {
    // paste - reads the two rows from standard input; copy writes the copied cells to standard
    // output.
    const BatchResult pasted = RunBatch({"--sort", "1", "paste", "-", "copy"}, "R1\t10k\nR2\t \n");
    EXPECT_EQ(pasted.status, 0) << pasted.err;
    // A single selected cell copies every data row with all 30 columns.
    EXPECT_EQ(pasted.out,
              "R1\t10k" + std::string(28, '\t') + "\r\n" + std::string(29, '\t') + "\r\n");

    const BatchResult block = RunBatch(
        {"--sort", "1", "paste", "-", "select", "0", "1", "1", "2", "copy"}, "R1\t10k\nR2\t22k\n");
    // A selected block copies only its own cells: the two pasted rows and their two filled
    // columns, each line ending in CRLF.
    EXPECT_EQ(block.out, "R1\t10k\r\nR2\t22k\r\n");

    const std::string list = File("paste.txt", "R1\t10k\n");
    // clear empties the pasted row, leaving rowCount 2 and lastCol 0.
    const BatchResult cleared = RunBatch({"--sort", "1", "paste", list, "clear", "copy", "dump"});
    EXPECT_EQ(cleared.status, 0);
    // A blank table copies nothing.
    EXPECT_EQ(cleared.out,
              R"({"colCount":30,"rowCount":2,"lastCol":0,"selection":[0,1,0,1],"rows":[)" +
                  HeaderJson() + ",[]]}\n");

    // --sort 3 names a column beyond the two pasted, so the paste is refused with status 1.
    const BatchResult refused = RunBatch({"--sort", "3", "paste", "-", "dump"}, "R1\t10k\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "Sort index greater than number of columns\n");
}

TEST_F(BatchTest, ASampleListBecomesABillOfMaterials) {
    const std::string bom = PathOf("bom.tab");
    const BatchResult result =
        RunBatch({"--ref", "0", "--sort", "1", "open", kSample, "collate", "save", bom});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");

    // Every reference of the list appears once, in the group of its value.
    std::map<std::string, std::string> valueOf;  // reference -> value, as the list has it
    std::set<std::string> values;
    // The list is read back to map each reference to the value in its second field and to count
    // distinct values; a CR left by getline on a CRLF line is cut off first.
    std::istringstream list(ReadBytes(kSample));
    for (std::string line; std::getline(list, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string ref = line.substr(0, line.find('\t'));
        const std::string rest = line.substr(line.find('\t') + 1);
        valueOf[ref] = rest.substr(0, rest.find('\t'));
        values.insert(valueOf[ref]);
    }
    std::istringstream output(ReadBytes(bom));
    int lines = 0;
    int total = 0;
    std::set<std::string> seen;
    for (std::string line; std::getline(output, line);) {
        // Every line of the saved bill of materials must end in CR, so every row is
        // CRLF-terminated.
        ASSERT_EQ(line.back(), '\r');
        ++lines;
        std::istringstream fields(line.substr(0, line.size() - 1));
        std::string quantity, refs, value;
        // Each output row is quantity, references separated by spaces, then value.
        std::getline(fields, quantity, '\t');
        std::getline(fields, refs, '\t');
        std::getline(fields, value, '\t');
        std::istringstream refList(refs);
        int count = 0;
        // Each reference must carry the value it has in the list and appear in one group only, and
        // the group's quantity must equal its count of references.
        for (std::string ref; refList >> ref; ++count) {
            EXPECT_EQ(valueOf[ref], value) << ref;
            EXPECT_TRUE(seen.insert(ref).second) << ref << " twice";
        }
        EXPECT_EQ(std::to_string(count), quantity) << line;
        total += count;
    }
    // 143 references in all, and one line for each distinct value.
    EXPECT_EQ(total, 143);
    EXPECT_EQ(lines, static_cast<int>(values.size()));
    EXPECT_NE(ReadBytes(bom).find("\r\n17\tC25 C26 C27 C28 C29 C30 C31 C32 C33 C34 C35 C48 C49 C50 "
                                  "C51 C52 C53\t22nF\tC_0603_1608Metric\t"),
              std::string::npos);
}

TEST_F(BatchTest, AModulePositionImportReportsMissingReferencesAndGoesOn) {
    const BatchResult result = RunBatch({"--ref", "0", "--sort", "1", "open", kSample, "import-pos",
                                         kSamplePos, "collate", "save", "-"});
    EXPECT_EQ(result.status, 0);
    // References of the position file absent from the list are named in a single line, after two
    // spaces, and the run goes on with status 0.
    EXPECT_EQ(result.err.rfind("Some items in the file were not found:  C56 ", 0), 0u)
        << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
    EXPECT_NE(result.out.find("\r\n13\tC1 C3 C4 C5 C7 C8 C9 C11 C12 C15 C21 C54 C55\t22uF\t"),
              std::string::npos);

    // A position file with only a header holds no positions, which fails with status 1.
    const BatchResult headerOnly =
        RunBatch({"import-pos", TALLOVAR_TEST_DATA "/fixtures/header-only-v4.pos", "dump"});
    EXPECT_EQ(headerOnly.status, 1);
    EXPECT_EQ(headerOnly.err,
              "No positions in " TALLOVAR_TEST_DATA "/fixtures/header-only-v4.pos.\n");
}

TEST_F(BatchTest, NoInputMakesItCrash) {
    // A fixed seed makes the twelve rounds the same on every run.
    std::mt19937 rng(7);
    for (int round = 0; round < 12; ++round) {
        std::string bytes(static_cast<std::size_t>(rng() % 4000), '\0');
        for (char& ch : bytes)
            ch = static_cast<char>(rng() % 6 == 0 ? "\t\r\n \0#"[rng() % 6] : rng());
        const std::string file = File("junk" + std::to_string(round), bytes);
        // Sort and reference columns range from -2 to 4, covering negative and out-of-range
        // values.
        const std::string sort = std::to_string(static_cast<int>(rng() % 7) - 2);
        const std::string ref = std::to_string(static_cast<int>(rng() % 7) - 2);
        // The same bytes are opened as a file, imported as positions and pasted from standard
        // input, with --keep-going so every command runs whatever fails.
        const BatchResult result = RunBatch(
            {"--keep-going", "--ref", ref,       "--sort", sort,          "--skip", "1",
             "--criteria",   "#",     "open",    file,     "import-pos",  file,     "collate",
             "paste",        "-",     "collate", "copy",   "select",      "0",      "0",
             "40",           "3",     "copy",    "save",   PathOf("out"), "dump"},
            bytes);
        // A refusal with status 1 passes; a signal or any other status fails the round.
        EXPECT_EQ(result.signal, 0) << round;
        EXPECT_TRUE(result.status == 0 || result.status == 1) << round;
    }
}

// ---------------------------------------------------------------------------
// Bounded memory: each of these runs under an address-space cap far below
// what the unbounded way would take (AddressSpaceCap).

namespace {

// One mebibyte as an rlim_t, for the address-space caps below.
constexpr rlim_t kMiB = 1 << 20;

}  // namespace

TEST_F(BatchTest, PasteFromStandardInputStopsAtTheFirstNulAsFromAFile) {
    if (!kCapsApply) GTEST_SKIP() << "address-space caps do not apply under a sanitizer";
    // /dev/zero yields NUL bytes without end; paste stops at the first, so it finishes under a 256
    // MiB cap whether the bytes come from a file or, through the fourth argument, from standard
    // input.
    const BatchResult fromFile = RunBatch({"--sort", "0", "paste", "/dev/zero", "dump"}, {}, {}, {},
                                          AddressSpaceCap(256 * kMiB));
    const BatchResult fromInput = RunBatch({"--sort", "0", "paste", "-", "dump"}, {}, {},
                                           "/dev/zero", AddressSpaceCap(256 * kMiB));
    EXPECT_EQ(fromInput.status, fromFile.status);
    EXPECT_EQ(fromInput.err, fromFile.err);
    EXPECT_EQ(fromInput.out, fromFile.out);
    EXPECT_NE(fromInput.err, "Out of memory.\n");

    // Text before the NUL is pasted as from a file.
    const std::string text = std::string("R1\t10k\nR2\t22k\n\0R3\t1\n", 20);
    const std::string file = File("nul.txt", text);
    const BatchResult pastedFile = RunBatch({"--sort", "1", "paste", file, "dump"});
    const BatchResult pastedInput = RunBatch({"--sort", "1", "paste", "-", "dump"}, text);
    EXPECT_EQ(pastedInput.out, pastedFile.out);
    EXPECT_EQ(pastedInput.status, 0) << pastedInput.err;
}

// One line of a million tabs and 2,999 short rows, each its own part: a 1 MB
// file whose collate would fill every cell of 3,000 rows of a million columns
// (15 GB).
TEST_F(BatchTest, CollateBeyondTheMemoryLeftIsRefusedBeforeTheTableChanges) {
    if (!kCapsApply) GTEST_SKIP() << "address-space caps do not apply under a sanitizer";
    // The first row is R0, a million tabs and x, making the table a million columns wide; rows 1
    // to 2999 each hold a distinct value, so no two share a group.
    std::string wide = "R0" + std::string(1'000'000, '\t') + "x\r\n";
    for (int r = 1; r < 3000; ++r)
        wide.append("R")
            .append(std::to_string(r))
            .append("\t")
            .append(std::to_string(r))
            .append("\r\n");
    const std::string file = File("wide.tab", wide);
    // The table as opened and saved without a collate, for comparison.
    const BatchResult before = RunBatch({"open", file, "save", "-"});
    const BatchResult refused =
        RunBatch({"--keep-going", "--sort", "1", "open", file, "collate", "save", "-"}, {}, {}, {},
                 AddressSpaceCap(1024 * kMiB));
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "Out of memory.\n");
    EXPECT_TRUE(refused.out == before.out) << "the table changed";
}

// Rows beyond the table's end copy as empty lines: 100 MB of them here,
// written as they are made under a cap of 64 MB.
TEST_F(BatchTest, CopyOfABlockFarBelowTheTableStreamsItsEmptyLines) {
    if (!kCapsApply) GTEST_SKIP() << "address-space caps do not apply under a sanitizer";
    // 50 million rows: the two pasted ones plus 49,999,998 empty ones.
    constexpr long long kBottom = 50'000'000;
    const std::string out = PathOf("copy.txt");
    const BatchResult copied = RunBatch(
        {"--sort", "1", "paste", "-", "select", "0", "1", "1", std::to_string(kBottom), "copy"},
        "R1\t10k\nR2\t22k\n", out, {}, AddressSpaceCap(64 * kMiB));
    EXPECT_EQ(copied.status, 0) << copied.err;
    // The two pasted rows take 8 bytes each (16), and each of the other kBottom - 2 rows is a bare
    // CRLF of 2 bytes: about 100 MB, more than the 64 MiB cap could hold at once.
    EXPECT_EQ(fs::file_size(out), 16u + 2u * (kBottom - 2));
    // The start and the end, byte for byte.
    std::ifstream in(out, std::ios::binary);
    std::string head(24, '\0');
    in.read(head.data(), 24);
    // 24 bytes: the two rows, then four empty lines.
    EXPECT_EQ(head, "R1\t10k\r\nR2\t22k\r\n\r\n\r\n\r\n\r\n");
    in.seekg(-6, std::ios::end);
    std::string tail(6, '\0');
    in.read(tail.data(), 6);
    EXPECT_EQ(tail, "\r\n\r\n\r\n");
}

// The planted link of a shared folder, as another user would plant it.
TEST_F(BatchTest, SaveRefusesAStrangersLinkInASharedFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to plant a link as another user";
    // The folder is opened to others so the second user can reach the shared folder inside it.
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    const std::string shared = PathOf("ww");
    const std::string victim = PathOf("victim");
    fs::create_directory(shared);
    fs::create_directory(victim);
    // 01777 makes the shared folder writable by everyone with the sticky bit set.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string secret = File("victim/secret.txt", "precious\n");
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    // setpriv runs ln as user and group 1234 with no extra groups, so the link belongs to another
    // user and points at the secret file.
    const std::string command =
        "setpriv --reuid=1234 --regid=1234 --clear-groups ln -s "
        "../victim/secret.txt " +
        shared + "/bom.tab";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "setpriv is not available";
    const BatchResult saved =
        RunBatch({"--sort", "1", "paste", "-", "save", shared + "/bom.tab"}, "R1\t10k\n");
    // save refuses to write through the link: status 1, the secret keeps its bytes and the link
    // remains.
    EXPECT_EQ(saved.status, 1);
    EXPECT_EQ(saved.err, "Cannot create file " + shared + "/bom.tab.\n");
    EXPECT_EQ(ReadBytes(secret), "precious\n");
    EXPECT_TRUE(fs::is_symlink(shared + "/bom.tab"));
}

TEST_F(BatchTest, ImportTableReadsRealExportsAndSaysWhatItFound) {
    const BatchResult kicad = RunBatch(
        {"import-table", TALLOVAR_TEST_DATA "/partslists/tillitis-tp1-bom.csv", "save-csv", "-"});
    EXPECT_EQ(kicad.status, 0) << kicad.err;
    // The report names the row and column counts, the separator, the encoding, the header and how
    // many preamble lines were left out.
    EXPECT_EQ(kicad.err,
              "Imported 12 rows and 9 columns (comma, UTF-8, header row, 5 preamble lines left "
              "out)\n");
    EXPECT_TRUE(
        kicad.out.starts_with("Ref,Qnty,Value,Footprint,Description,Manufacturer,"
                              "Manufacturer Part Number,Supplier,Supplier Part Number\r\n"
                              "F1,1,50mA,"))
        << kicad.out;

    // The EasyEDA export is read as tab-separated UTF-16 LE; --csv-sep semicolon sets the
    // separator that save-csv writes.
    const BatchResult easyEda =
        RunBatch({"--csv-sep", "semicolon", "import-table",
                  TALLOVAR_TEST_DATA "/partslists/yawl-easyeda-bom.csv", "save-csv", "-"});
    EXPECT_EQ(easyEda.status, 0) << easyEda.err;
    EXPECT_EQ(easyEda.err, "Imported 20 rows and 10 columns (tab, UTF-16 LE, header row)\n");
    EXPECT_NE(easyEda.out.find("\r\n2;10uF;C2,C5,C6;C0603;3;"), std::string::npos) << easyEda.out;
}

TEST_F(BatchTest, ImportTableOptionsAndTheHeaderFlagInTheDump) {
    const std::string text = "Title\nR1;\"a\tb\";2\nR2;x;3\n";
    // The given separator, encoding, preamble and header settings take the place of detection:
    // Title is kept as a row, and the quoted cell's tab is joined into a space, which the report
    // counts.
    const BatchResult chosen =
        RunBatch({"--sep", "semicolon", "--encoding", "windows-1252", "--preamble", "keep",
                  "--header", "no", "import-table", "-", "dump"},
                 text);
    EXPECT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(chosen.err,
              "Imported 3 rows and 3 columns (semicolon, Windows-1252, no header row, 1 cell "
              "with a tab or line break joined)\n");
    EXPECT_TRUE(chosen.out.ends_with(R"(["Title"],["R1","a b","2"],["R2","x","3"]]})"
                                     "\n"))
        << chosen.out;

    // --header yes gives an opened table its header row; a dump says so
    // after its usual keys, and only then.
    const std::string list = File("list.tab", "Ref\tValue\r\nR1\t10k\r\n");
    // The same table is dumped before and after --header yes; only the second dump carries the
    // flag.
    const BatchResult opened = RunBatch({"open", list, "dump", "--header", "yes", "dump"});
    EXPECT_EQ(opened.status, 0) << opened.err;
    const std::string plain =
        R"({"colCount":30,"rowCount":3,"lastCol":2,"selection":[0,1,0,1],"rows":[)" + HeaderJson() +
        R"(,["Ref","Value"],["R1","10k"]]})";
    // The second dump is the first with its closing brace replaced by ,"header":true}.
    EXPECT_EQ(opened.out, plain + "\n" + plain.substr(0, plain.size() - 1) + ",\"header\":true}\n");

    // Rows of empty cells count as no rows, so the import fails with status 1 and dump never runs.
    const BatchResult empty = RunBatch({"import-table", "-", "dump"}, "\r\n,,\r\n");
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "No rows to import\n");
    EXPECT_EQ(empty.out, "");

    const BatchResult missing = RunBatch({"import-table", PathOf("missing.csv")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "Cannot open file " + PathOf("missing.csv") + ".\n");
}

TEST_F(BatchTest, SaveCsvWritesAFileAtomically) {
    const std::string out = PathOf("out.csv");
    const BatchResult saved =
        RunBatch({"--sort", "0", "paste", "-", "save-csv", out}, "R1,R2\t5\" disk\nR3\t1k\n");
    EXPECT_EQ(saved.status, 0) << saved.err;
    // Cells holding a comma or a quote are quoted with inner quotes doubled, and each row ends in
    // CRLF.
    EXPECT_EQ(ReadBytes(out), "\"R1,R2\",\"5\"\" disk\"\r\nR3,1k\r\n");
    const BatchResult failed =
        RunBatch({"--sort", "0", "paste", "-", "save-csv", PathOf("no/such/x.csv")}, "a\n");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "Cannot create file " + PathOf("no/such/x.csv") + ".\n");
}

namespace {

// The seams between commands a BOM job chains: what one command leaves, the
// next keeps. Each case runs the batch words on a small list (Ref, Value,
// Footprint, MPN) and a placement file, and names text that must (and must
// not) be in the output.
TEST_F(BatchTest, NothingIsLostBetweenCommands) {
    // Columns: reference, value, footprint and part number, with R1 and R2 sharing a value.
    const std::string list = File("small.tab",
                                  "R1\t10k\t0402\tRC0402-10K\r\n"
                                  "R2\t10k\t0402\tRC0402-10K\r\n"
                                  "C1\t100n\t0603\tCL10B104\r\n");
    // The placement file gives coordinates with an mm suffix, a layer letter and a rotation, for
    // C1 only.
    const std::string pos = File("board.pos",
                                 "Designator,Mid X,Mid Y,Layer,Rotation\r\n"
                                 "C1,5mm,6mm,T,90\r\n");
    struct Case {
        const char* name;
        Words words;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // --boards 10 adds a column of quantity times boards: 2 × 10 = 20 for the resistors. After
    // collate the references sit in column 1, behind the quantity, so the placement import needs
    // --ref 1, and the R1 R2 row gains no cells. C1 is also in the bottom file but keeps its top
    // placement, so its 1, 1 cells must be absent. Collating an imported table by column 2, the
    // footprint, adds Qty to the header row without counting it as a part.
    const Case cases[] = {
        {"CsvAfterCollate",
         {"--sort", "1", "open", list, "collate", "save-csv", "-"},
         {"2,R1 R2,10k,0402,RC0402-10K\r\n", "1,C1,100n,0603,CL10B104\r\n"},
         {}},
        {"CsvAfterBomWithBoards",
         {"--sort", "1", "open", list, "--boards", "10", "bom", "save-csv", "-"},
         {"2,R1 R2,10k,0402,RC0402-10K,20\r\n", "1,C1,100n,0603,CL10B104,10\r\n"},
         {}},
        {"PlacementAfterCollateKeepsTheLastColumn",
         {"--sort", "1", "open", list, "collate", "--ref", "1", "import-placement", pos, "save",
          "-"},
         {"1\tC1\t100n\t0603\tCL10B104\t5\t6\t90\ttop\r\n", "2\tR1 R2\t10k\t0402\tRC0402-10K\r\n"},
         {}},
        {"TopAndBottomInOneBlock",
         {"open", list, "import-placement", pos, "import-placement",
          File("bottom.pos",
               "Designator,Mid X,Mid Y,Layer,Rotation\r\nR2,7mm,8mm,B,0\r\nC1,1mm,1mm,B,0\r\n"),
          "save", "-"},
         {"C1\t100n\t0603\tCL10B104\t5\t6\t90\ttop\r\n",
          "R2\t10k\t0402\tRC0402-10K\t7\t8\t0\tbottom\r\n"},
         {"\t1\t1\t"}},
        // The imported header stays the header: it is no part of its own.
        {"CollateAfterAnImportedHeader",
         {"--sort", "2", "import-table",
          File("h.csv", "Ref,Value,Footprint\r\nR1,10k,0402\r\nR2,10k,0402\r\nC1,100n,0603\r\n"),
          "collate", "save-csv", "-"},
         {"Qty,Ref,Value,Footprint\r\n", "2,R1 R2,10k,0402\r\n"},
         {"1,Ref"}},
    };
    for (const Case& c : cases) {
        const BatchResult result = RunBatch(c.words);
        EXPECT_EQ(result.status, 0) << c.name << ": " << result.err;
        for (const std::string& text : c.present)
            EXPECT_NE(result.out.find(text), std::string::npos)
                << c.name << ": no " << text << " in\n"
                << result.out;
        for (const std::string& text : c.absent)
            EXPECT_EQ(result.out.find(text), std::string::npos) << c.name << ": " << text;
    }
}

}  // namespace
