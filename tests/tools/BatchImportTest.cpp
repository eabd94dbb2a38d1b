// import-table and open end on every input: what is no regular file is
// refused (standard input excepted), a run of NULs ends a text, and a
// headerless list keeps its first part.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "core/text/TextDecoding.h"
#include "tests/support/BatchProcess.h"

using namespace tallovar::testing;

namespace {

// Far below what reading a stream of NULs until memory runs out would take.
std::function<void()> CapAt256MiB() {
    if (!kCapsApply) return {};
    return AddressSpaceCap(rlim_t{256} << 20);
}

struct BoundCase {
    const char* name;
    std::vector<std::string> words;  // "FIFO" stands for a FIFO without a writer
    std::string input;
    std::string inputPath;  // read as standard input instead of input
    int status;
    std::string err;  // "FIFO" stands for the FIFO's path
};

TEST(BatchImport, EveryReadEnds) {
    const TempFolder folder;
    const std::string fifo = folder / "pipe.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string textThenNuls = "R1,10k\nR2,1k\n";
    textThenNuls.append(tallovar::kNulRunEndsText, '\0').append("R3,never read\n");

    const BoundCase cases[] = {
        {"ImportTableOfADevice",
         {"import-table", "/dev/zero"},
         {},
         {},
         1,
         "Cannot open file /dev/zero.\n"},
        {"ImportTableOfAFifo", {"import-table", "FIFO"}, {}, {}, 1, "Cannot open file FIFO.\n"},
        {"OpenOfAFifo", {"open", "FIFO"}, {}, {}, 1, "Cannot open file FIFO.\n"},
        {"StandardInputOfNulsForever",
         {"import-table", "-"},
         {},
         "/dev/zero",
         1,
         "No rows to import\n"},
        {"StandardInputWithTextThenNuls",
         {"import-table", "-"},
         textThenNuls,
         {},
         0,
         "Imported 2 rows and 2 columns (comma, UTF-8, no header row, the text ends at a run of "
         "NULs)\n"},
        {"AHeadlessListKeepsItsFirstPart",
         {"import-table", "-"},
         "J1,USB_C,USB_C_Receptacle\nC1,100n,0402\nC2,100n,0402\nR1,10k,0603\nR2,1k,0603\n",
         {},
         0,
         "Imported 5 rows and 3 columns (comma, UTF-8, no header row, row 1 kept as data: it "
         "looks like a part; choose Header: yes if it is one)\n"},
    };
    for (const BoundCase& c : cases) {
        std::vector<std::string> words = c.words;
        for (std::string& word : words)
            if (word == "FIFO") word = fifo;
        std::string err = c.err;
        if (const std::size_t at = err.find("FIFO"); at != std::string::npos)
            err.replace(at, 4, fifo);
        const BatchResult result = RunBatch(words, c.input, {}, c.inputPath, CapAt256MiB());
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.err;
        EXPECT_EQ(result.err, err) << c.name;
    }
}

// The words that say where the table starts and ends, on the files users
// meet: each run's summary line, and the bom after it.
TEST(BatchImport, TablesStartAndEndWhereTheWordsSay) {
    const std::string fixtures = TALLOVAR_TEST_DATA "/fixtures/";
    struct Case {
        const char* name;
        std::vector<std::string> words;
        std::string err;
    };
    const Case cases[] = {
        {"TrailerLeftOut",
         {"-q", "--ref", "3", "--key", "4", "--split-refs", "import-table",
          fixtures + "kibom-statistics.csv", "-v", "bom"},
         "bom: 10 rows in, 10 groups, 27 parts"},
        {"TrailerKeptCountsNoParts",
         {"-q", "--trailer", "keep", "--ref", "3", "--key", "4", "--split-refs", "import-table",
          fixtures + "kibom-statistics.csv", "-v", "bom"},
         "bom: 16 rows in, 10 groups, 27 parts"},
        {"SecondTable",
         {"--table=2", "import-table", fixtures + "kicad-grouped-two-tables.csv"},
         "Imported 6 rows and 9 columns (comma, UTF-8, header row, 5 preamble lines left out, the "
         "second table (Collated Components:), the first of 14 rows left out)\n"},
        {"HeaderLine",
         {"--header-line", "25", "import-table", fixtures + "cost-sheet.csv"},
         "Imported 11 rows and 10 columns (comma, UTF-8, header row, 18 preamble lines left "
         "out)\n"},
        {"NoSuchHeaderLine",
         {"--header-line", "99", "import-table", fixtures + "cost-sheet.csv"},
         "The text has no line 99 to take the header from\n"},
    };
    for (const Case& c : cases) {
        const BatchResult result = RunBatch(c.words);
        EXPECT_EQ(result.err.substr(0, c.err.size()), c.err) << c.name << ": " << result.err;
    }
}

}  // namespace
