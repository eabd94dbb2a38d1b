#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/BatchProcess.h"
#include "tools/BatchDump.h"
#include "tools/BatchRunner.h"

using namespace tallovar::testing;
using Words = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

const std::string kSample = TALLOVAR_TEST_DATA "/partslists/ulx3s-bottom-pos.tab";
const std::string kSamplePos = TALLOVAR_TEST_DATA "/pos/ulx3s-bottom.pos";

// The header row as ClearGrid labels it, in the dump's form.
std::string HeaderJson() {
    std::string json = "[";
    for (int c = 0; c < 30; ++c)
        json.append(c > 0 ? ",\"" : "\"").append(std::to_string(c)).append("\"");
    return json + "]";
}

// The dump of the table as it is at start-up: 30 labelled header cells and
// 200 empty data rows.
std::string StartDump() {
    std::string dump =
        R"({"colCount":30,"rowCount":201,"lastCol":0,"selection":[0,1,0,1],"rows":[)";
    dump += HeaderJson();
    for (int r = 1; r < 201; ++r)
        dump += ",[]";
    return dump + "]}\n";
}

class BatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tallovar-batch-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    [[nodiscard]] std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }
    std::string File(const std::string& name, std::string_view bytes) {
        WriteFileBytes(PathOf(name), bytes);
        return PathOf(name);
    }

    std::string dir_;
};

}  // namespace

TEST(BatchUsage, BadWordsStopBeforeAnythingRuns) {
    struct Case {
        const char* name;
        Words words;
        std::string problem;
    };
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
    };
    for (const Case& c : cases) {
        const BatchResult result = RunBatch(c.words);
        EXPECT_EQ(result.status, 2) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_EQ(result.err.substr(0, result.err.find('\n')), "tallovar-batch: " + c.problem)
            << c.name;
        EXPECT_NE(result.err.find("\nusage: tallovar-batch "), std::string::npos) << c.name;
    }
}

TEST(BatchUsage, HelpPrintsTheUsage) {
    const BatchResult result = RunBatch({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("usage: tallovar-batch ", 0), 0u);
    EXPECT_EQ(result.out, tallovar::batch::HelpText());
    EXPECT_EQ(result.err, "");
}

TEST(BatchUsage, NumbersTakeSignsAndTheWholeRange) {
    const BatchResult result = RunBatch({"--ref", "-2147483648", "--sort", "+7", "--skip",
                                         "2147483647", "select", "-1", "-2", "-3", "-4", "dump"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("\"selection\":[-3,-4,-1,-2]"), std::string::npos);
}

TEST_F(BatchTest, NothingToDoIsSuccess) {
    const BatchResult result = RunBatch({});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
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
    const BatchResult result = RunBatch(
        {"--sort", "0", "paste", "-", "select", "3", "4", "1", "2", "dump"}, line + "\r\n");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string expectedRows =
        R"("rows":[["0","1","2","3","4","5","6","7","8","9","10","11","12","13","14","15","16",)"
        R"("17","18","19","20","21","22","23","24","25","26","27","28","29"],)"
        R"(["\u0001\u001f !\"#\\~\u007f","\u0080\u00c3\u00a9\u00ff","\u001b[0m"]]})";
    EXPECT_EQ(result.out, R"({"colCount":30,"rowCount":2,"lastCol":3,"selection":[1,2,3,4],)" +
                              expectedRows + "\n");
}

TEST(BatchDump, JsonStringsStandForTheBytes) {
    for (int byte = 0; byte < 256; ++byte) {
        std::string out;
        tallovar::batch::AppendJsonString(out, std::string(1, static_cast<char>(byte)));
        std::string expected;
        if (byte == '"')
            expected = "\"\\\"\"";
        else if (byte == '\\')
            expected = "\"\\\\\"";
        else if (byte >= 0x20 && byte <= 0x7e)
            expected = "\"" + std::string(1, static_cast<char>(byte)) + "\"";
        else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", byte);
            expected = std::string("\"") + hex + "\"";
        }
        EXPECT_EQ(out, expected) << byte;
    }
}

TEST(BatchErrors, AFullStopFollowsTextsEndingAfterTheDot) {
    using tallovar::batch::ErrorBoxText;
    EXPECT_EQ(ErrorBoxText("Cannot open file a.tab"), "Cannot open file a.tab.");
    EXPECT_EQ(ErrorBoxText("Stream write error"), "Stream write error.");
    EXPECT_EQ(ErrorBoxText("List index out of bounds (-1)"), "List index out of bounds (-1)");
    EXPECT_EQ(ErrorBoxText("ends with a dot."), "ends with a dot.");
    EXPECT_EQ(ErrorBoxText("ends with a dash-"), "ends with a dash-");  // '-' sorts before '.'
    EXPECT_EQ(ErrorBoxText("folder/"), "folder/.");
    EXPECT_EQ(ErrorBoxText("digit 7"), "digit 7.");
    EXPECT_EQ(ErrorBoxText("latin \xe9"), "latin \xe9.");  // bytes compare unsigned
    EXPECT_EQ(ErrorBoxText(""), "");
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
        EXPECT_EQ(result.out, c.dumped ? StartDump() : "") << c.name;
    }
}

TEST_F(BatchTest, ANegativeReferenceColumnEndsTheCollateWithTheIndexError) {
    const std::string list = File("list.tab", "R1\t10k\r\nR2\t10K\r\nC1\t1n\r\n");
    const BatchResult before = RunBatch({"open", list, "dump"});
    const BatchResult result =
        RunBatch({"--keep-going", "--ref", "-4", "--sort", "1", "open", list, "collate", "dump"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "List index out of bounds (-4)\n");
    EXPECT_EQ(result.out, before.out);  // the stopped collate changed nothing
}

TEST_F(BatchTest, WritingToAFullStandardOutputFails) {
    for (const Words& words : {Words{"dump"}, Words{"save", "-"}}) {
        const BatchResult result = RunBatch(words, {}, "/dev/full");
        EXPECT_EQ(result.status, 1) << words[0];
        EXPECT_EQ(result.err, "Stream write error.\n") << words[0];
    }
}

TEST_F(BatchTest, OptionsApplyToTheCommandsAfterThem) {
    const std::string list = File("list.tab", "R1\t10k\r\nR2\t10K\r\nC1\t1n\r\nNF1\t1n\tNF\r\n");
    const BatchResult late = RunBatch({"open", list, "collate", "--sort", "1", "save", "-"});
    // Sort column 4 holds no key: every row stands alone, without a quantity.
    EXPECT_EQ(late.status, 0);
    EXPECT_EQ(late.out, "\tR1\t10k\r\n\tR2\t10K\r\n\tC1\t1n\r\n\tNF1\t1n\tNF\r\n");
    const BatchResult result = RunBatch(
        {"--sort", "1", "--skip", "2", "--criteria", "NF", "open", list, "collate", "save", "-"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "2\tR1 R2\t10k\r\n1\tC1\t1n\r\n");
    const BatchResult noSkip = RunBatch({"--sort", "1", "--skip", "2", "--criteria", "NF",
                                         "--no-skip", "open", list, "collate", "save", "-"});
    EXPECT_EQ(noSkip.out, "2\tR1 R2\t10k\r\n2\tC1 NF1\t1n\r\n");
}

TEST_F(BatchTest, PasteCopyClearAndSelect) {
    const BatchResult pasted = RunBatch({"--sort", "1", "paste", "-", "copy"}, "R1\t10k\nR2\t \n");
    EXPECT_EQ(pasted.status, 0) << pasted.err;
    // A single selected cell copies every data row with all 30 columns.
    EXPECT_EQ(pasted.out,
              "R1\t10k" + std::string(28, '\t') + "\r\n" + std::string(29, '\t') + "\r\n");

    const BatchResult block = RunBatch(
        {"--sort", "1", "paste", "-", "select", "0", "1", "1", "2", "copy"}, "R1\t10k\nR2\t22k\n");
    EXPECT_EQ(block.out, "R1\t10k\r\nR2\t22k\r\n");

    const std::string list = File("paste.txt", "R1\t10k\n");
    const BatchResult cleared = RunBatch({"--sort", "1", "paste", list, "clear", "copy", "dump"});
    EXPECT_EQ(cleared.status, 0);
    // A blank table copies nothing.
    EXPECT_EQ(cleared.out,
              R"({"colCount":30,"rowCount":2,"lastCol":0,"selection":[0,1,0,1],"rows":[)" +
                  HeaderJson() + ",[]]}\n");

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
    std::istringstream list(ReadFileBytes(kSample));
    for (std::string line; std::getline(list, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string ref = line.substr(0, line.find('\t'));
        const std::string rest = line.substr(line.find('\t') + 1);
        valueOf[ref] = rest.substr(0, rest.find('\t'));
        values.insert(valueOf[ref]);
    }
    std::istringstream output(ReadFileBytes(bom));
    int lines = 0;
    int total = 0;
    std::set<std::string> seen;
    for (std::string line; std::getline(output, line);) {
        ASSERT_EQ(line.back(), '\r');
        ++lines;
        std::istringstream fields(line.substr(0, line.size() - 1));
        std::string quantity, refs, value;
        std::getline(fields, quantity, '\t');
        std::getline(fields, refs, '\t');
        std::getline(fields, value, '\t');
        std::istringstream refList(refs);
        int count = 0;
        for (std::string ref; refList >> ref; ++count) {
            EXPECT_EQ(valueOf[ref], value) << ref;
            EXPECT_TRUE(seen.insert(ref).second) << ref << " twice";
        }
        EXPECT_EQ(std::to_string(count), quantity) << line;
        total += count;
    }
    EXPECT_EQ(total, 143);
    EXPECT_EQ(lines, static_cast<int>(values.size()));
    EXPECT_NE(
        ReadFileBytes(bom).find("\r\n17\tC25 C26 C27 C28 C29 C30 C31 C32 C33 C34 C35 C48 C49 C50 "
                                "C51 C52 C53\t22nF\tC_0603_1608Metric\t"),
        std::string::npos);
}

TEST_F(BatchTest, AModulePositionImportReportsMissingReferencesAndGoesOn) {
    const BatchResult result = RunBatch({"--ref", "0", "--sort", "1", "open", kSample, "import-pos",
                                         kSamplePos, "collate", "save", "-"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err.rfind("Some items in the file were not found:  C56 ", 0), 0u)
        << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
    EXPECT_NE(result.out.find("\r\n13\tC1 C3 C4 C5 C7 C8 C9 C11 C12 C15 C21 C54 C55\t22uF\t"),
              std::string::npos);

    const BatchResult headerOnly =
        RunBatch({"import-pos", TALLOVAR_TEST_DATA "/pos/tomu-top.pos", "dump"});
    EXPECT_EQ(headerOnly.status, 1);
    EXPECT_EQ(headerOnly.err, "List index out of bounds (0)\n");
}

TEST_F(BatchTest, NoInputMakesItCrash) {
    std::mt19937 rng(7);
    for (int round = 0; round < 12; ++round) {
        std::string bytes(static_cast<std::size_t>(rng() % 4000), '\0');
        for (char& ch : bytes)
            ch = static_cast<char>(rng() % 6 == 0 ? "\t\r\n \0#"[rng() % 6] : rng());
        const std::string file = File("junk" + std::to_string(round), bytes);
        const std::string sort = std::to_string(static_cast<int>(rng() % 7) - 2);
        const std::string ref = std::to_string(static_cast<int>(rng() % 7) - 2);
        const BatchResult result = RunBatch(
            {"--keep-going", "--ref", ref,       "--sort", sort,          "--skip", "1",
             "--criteria",   "#",     "open",    file,     "import-pos",  file,     "collate",
             "paste",        "-",     "collate", "copy",   "select",      "0",      "0",
             "40",           "3",     "copy",    "save",   PathOf("out"), "dump"},
            bytes);
        EXPECT_EQ(result.signal, 0) << round;
        EXPECT_TRUE(result.status == 0 || result.status == 1) << round;
    }
}
