// The command line around the commands: --opt=value, help and version, open
// from standard input, quiet and verbose, and the JSON a script reads back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/BatchProcess.h"
#include "tools/BatchArguments.h"

using namespace tallovar::testing;
using Words = std::vector<std::string>;

namespace {

// A header and three rows. R2 holds "NF" in the Fit column, the same text the collate case passes
// to --criteria.
const std::string kList =
    "Ref\tValue\tFootprint\tFit\r\n"
    "R1\t10k\t0402\t\r\n"
    "R2\t10K\t0402\tNF\r\n"
    "C1\t1n\t0402\t\r\n";

// File writes the bytes into the fixture's temporary folder and returns the path. PathOf only
// builds a path, for files the program is to create or that must stay absent.
class BatchCommandLine : public ::testing::Test {
  protected:
    std::string File(const std::string& name, std::string_view bytes) {
        WriteBytes(folder_ / name, bytes);
        return folder_ / name;
    }
    [[nodiscard]] std::string PathOf(const std::string& name) const { return folder_ / name; }

    const TempFolder folder_;
};

}  // namespace

TEST_F(BatchCommandLine, AValueWrittenOntoItsOptionIsTheNextWord) {
    const std::string list = File("list.tab", kList);
    const std::string pos = File("top.pos", "Ref,PosX,PosY,Rot,Side\r\nR1,1,2,0,top\r\n");
    const std::string other = File("bottom.pos", "Ref,PosX,PosY,Rot,Side\r\nC1,3,4,90,bottom\r\n");
    struct Case {
        const char* name;
        Words attached;
        Words apart;
    };
    // Each case is run once with "--opt=value" and once with the value as the next word, and both
    // runs must agree on status, output and errors. The value " = " shows that only the first '='
    // splits the option from its value.
    const Case cases[] = {
        {"Key",
         {"--key=1,2", "open", list, "bom", "save", "-"},
         {"--key", "1,2", "open", list, "bom", "save", "-"}},
        {"NumberAndText",
         {"--sort=1", "--skip=3", "--criteria=NF", "open", list, "collate", "save", "-"},
         {"--sort", "1", "--skip", "3", "--criteria", "NF", "open", list, "collate", "save", "-"}},
        {"ValueHoldingAnEqualsSign",
         {"--sort=1", "--ref-sep= = ", "open", list, "bom", "save", "-"},
         {"--sort", "1", "--ref-sep", " = ", "open", list, "bom", "save", "-"}},
        {"Choice",
         {"--sep=tab", "--header=yes", "import-table", list, "dump"},
         {"--sep", "tab", "--header", "yes", "import-table", list, "dump"}},
        {"AndOfTheCheck",
         {"--ref=0", "open", list, "check-placement", pos, "--and=" + other},
         {"--ref", "0", "open", list, "check-placement", pos, "--and", other}},
    };
    for (const Case& c : cases) {
        const BatchResult attached = RunBatch(c.attached);
        const BatchResult apart = RunBatch(c.apart);
        EXPECT_EQ(attached.status, apart.status) << c.name;
        EXPECT_EQ(attached.out, apart.out) << c.name;
        EXPECT_EQ(attached.err, apart.err) << c.name;
        // A non-empty output keeps the comparison from passing between two runs that printed
        // nothing.
        EXPECT_FALSE(apart.out.empty()) << c.name;
    }
}

TEST(BatchCommandLineUsage, HelpAndVersionGoToStandardOutput) {
    struct Case {
        const char* name;
        Words words;
        std::string out;
    };
    // The help text is matched whole, and -h is still honoured after other options. Nothing may go
    // to standard error.
    const Case cases[] = {
        {"Help", {"--help"}, tallovar::batch::HelpText()},
        {"ShortHelp", {"-h"}, tallovar::batch::HelpText()},
        {"HelpAfterOtherWords", {"--sort", "1", "-h"}, tallovar::batch::HelpText()},
        {"Version", {"--version"}, "tallovar-batch " TALLOVAR_VERSION "\n"},
    };
    for (const Case& c : cases) {
        const BatchResult result = RunBatch(c.words);
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, "") << c.name;
    }
}

TEST_F(BatchCommandLine, OpenReadsStandardInputAsAFile) {
    const std::string list = File("list.tab", kList);
    const BatchResult fromFile = RunBatch({"open", list, "dump"});
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    // Through a pipe-like temporary file and through the file itself as input.
    const BatchResult fromInput = RunBatch({"open", "-", "dump"}, kList);
    const BatchResult redirected = RunBatch({"open", "-", "dump"}, {}, {}, list);
    EXPECT_EQ(fromInput.status, 0) << fromInput.err;
    EXPECT_EQ(fromInput.out, fromFile.out);
    EXPECT_EQ(redirected.out, fromFile.out);

    // With no input given, "-" reads as an empty file and is refused with status 1.
    const BatchResult empty = RunBatch({"open", "-", "dump"});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "- is an empty or incompatible file\n");
    EXPECT_EQ(empty.out, "");
}

TEST_F(BatchCommandLine, OpenReadsALongStandardInputWhole) {
    // Several times the first block a stream is read into, which grows as it
    // fills, and a last line without a break.
    std::string list;
    // Stops once the text reaches 5 << 20 = 5,242,880 bytes.
    for (int i = 0; list.size() < (std::size_t{5} << 20); ++i) {
        list += 'R';
        list += std::to_string(i);
        list += "\t10k\t0402\tthick film resistor\r\n";
    }
    list += "C1\t100n";
    const std::string saved = File("saved.tab", "");
    const BatchResult fromInput = RunBatch({"open", "-", "save", saved}, list);
    ASSERT_EQ(fromInput.status, 0) << fromInput.err;
    // The last line had no break, and the saved file ends it with CR LF, so the file equals the
    // input plus "\r\n".
    EXPECT_EQ(ReadBytes(saved), list + "\r\n");
}

TEST_F(BatchCommandLine, QuietKeepsOnlyErrorsAndRefusals) {
    const std::string csv = File("list.csv", "Ref,Value\r\nR1,10k\r\nR2,10k\r\n");
    const std::string missing = PathOf("missing.tab");
    const std::string summary = "Imported 3 rows and 2 columns (comma, UTF-8, header row)\n";
    struct Case {
        const char* name;
        Words words;
        int status;
        std::string err;
    };
    // -q drops summaries but keeps errors and refusals. A later --verbose restores them, so the
    // second import prints its summary again.
    const Case cases[] = {
        {"SummaryByDefault", {"import-table", csv}, 0, summary},
        {"QuietSummary", {"-q", "import-table", csv}, 0, ""},
        {"QuietBomSummary", {"--quiet", "--sort", "1", "import-table", csv, "bom"}, 0, ""},
        {"VerboseBringsItBack",
         {"-q", "import-table", csv, "--verbose", "import-table", csv},
         0,
         summary},
        {"QuietKeepsTheError",
         {"-q", "import-table", csv, "open", missing},
         1,
         "Cannot open file " + missing + ".\n"},
        {"QuietKeepsTheRefusal", {"-q", "collate"}, 1, "Can't sort less than two lines\n"},
    };
    for (const Case& c : cases) {
        const BatchResult result = RunBatch(c.words);
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
    }
}

// What a script in Python reads from the JSON is each cell's bytes, whatever
// they are: characters as characters, other bytes through surrogateescape.
TEST_F(BatchCommandLine, JsonReadsBackAsTheCellsBytes) {
    const std::vector<std::string> cells = {"10k\xCE\xA9",
                                            "4.7\xC2\xB5"
                                            "F",
                                            "\xC2\xB1"
                                            "1%",
                                            "a\xFF"
                                            "b",
                                            "R1\xE2\x82",
                                            "\xC0\xAF",
                                            "\xED\xA0\x80",
                                            "\x01\x1b[0m",
                                            "5\" \\x"};
    std::string line;
    for (const std::string& cell : cells)
        line += (line.empty() ? "" : "\t") + cell;
    const std::string dumped = PathOf("dump.json");
    // The cells are pasted as one tab-joined line from standard input, and the dump's JSON goes to
    // the file given as the third argument.
    const BatchResult dump = RunBatch({"--sort", "0", "paste", "-", "dump"}, line + "\r\n", dumped);
    ASSERT_EQ(dump.status, 0) << dump.err;
    // Python loads the JSON, encodes each cell of rows[1] with surrogateescape and writes the
    // cells joined by tabs, which must give back the bytes of the pasted line.
    const BatchResult read = RunProgram(
        "python3", {"-c",
                    "import json, sys\n"
                    "rows = json.load(open(sys.argv[1], encoding='utf-8'))['rows']\n"
                    "sys.stdout.buffer.write(b'\\t'.join(c.encode('utf-8', 'surrogateescape')\n"
                    "                                    for c in rows[1]))\n",
                    dumped});
    // Status 127 is taken to mean that python3 could not be run, so the test is skipped rather
    // than failed.
    if (read.status == 127) GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, line);
}
