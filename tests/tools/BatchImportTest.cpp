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

// EAGLE's part list is aligned with blanks, its cells holding commas: read as
// aligned columns it gives one row a line, and the bom counts its 17 parts in
// 7 groups. --sep comma still reads it as before.
TEST(BatchImport, AlignedPartListReadsAsItsColumnsAndCollates) {
    const std::string eagle = TALLOVAR_TEST_DATA "/fixtures/eagle-partlist.txt";
    const BatchResult bom =
        RunBatch({"--ref", "4", "--key", "1,2,3", "import-table", eagle, "bom", "save", "-"});
    EXPECT_EQ(bom.status, 0) << bom.err;
    EXPECT_EQ(bom.err.substr(0, bom.err.find("bom:")),
              "Imported 8 rows and 8 columns (aligned columns, UTF-8, header row, 3 preamble "
              "lines left out)\n");
    EXPECT_NE(bom.err.find("bom: 7 rows in, 7 groups, 17 parts, 0 do not fit"), std::string::npos)
        << bom.err;
    EXPECT_EQ(bom.out,
              "Qty\tQty\tValue\tDevice\tPackage\tParts\tDescription\tMF\tMPN\r\n"
              "6\t6\t100n\tC-EUC0402\tC0402\tC1 C2 C3 C4 C5 C6\tCAPACITOR, European "
              "symbol\tMurata\tGRM155R71C104KA88D\r\n"
              "2\t2\t10u\tC-EUC0805\tC0805\tC7 C8\tCAPACITOR, European "
              "symbol\tSamsung\tCL21A106KOQNNNE\r\n"
              "4\t4\t10k\tR-EU_R0402\tR0402\tR1 R2 R3 R4\tRESISTOR, European "
              "symbol\tYageo\tRC0402FR-0710KL\r\n"
              "1\t1\t4k7\tR-EU_R0402\tR0402\tR5\tRESISTOR, European "
              "symbol\tYageo\tRC0402FR-074K7L\r\n"
              "2\t2\tGREEN\tLED0603\tLED-0603\tLED1 LED2\tLED\r\n"
              "1\t1\tATTINY85-20SU\tATTINY85-20SU\tSO-08\tIC1\t8-bit AVR "
              "Microcontroller\tMicrochip\tATTINY85-20SU\r\n"
              "1\t1\t\tPINHD-1X4\t1X04\tJP1\tPIN HEADER\r\n");

    const BatchResult comma = RunBatch({"--sep", "comma", "import-table", eagle});
    EXPECT_EQ(comma.err, "Imported 11 rows and 7 columns (comma, UTF-8, no header row)\n");
}

// Aligned columns chosen read a text that shows too few lines to be found so.
TEST(BatchImport, AlignedColumnsChosenCutUnderTheFirstLine) {
    const BatchResult result = RunBatch({"--sep", "aligned", "import-table", "-", "save", "-"},
                                        "Ref  Value  Note\nR1   10k    1%, thin film\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "Imported 2 rows and 3 columns (aligned columns, UTF-8, header row)\n");
    EXPECT_EQ(result.out, "Ref\tValue\tNote\r\nR1\t10k\t1%, thin film\r\n");
}

// A text that neither a separator nor aligned columns explain is refused by
// its name, and the table stays as it was.
TEST(BatchImport, ProseIsRefusedAndChangesNothing) {
    const TempFolder folder;
    const std::string list = folder / "list.tab";
    const std::string prose = folder / "letter.txt";
    WriteBytes(list, "R1\t10k\r\nR2\t1k\r\n");
    WriteBytes(prose,
               "Dear reader, this is not a parts list at all but a letter.\n"
               "It goes on for a few lines of words\n"
               "that do not line up, and the commas, which come here and there, give no\n"
               "shape; nor do the blanks between the words of it.\n");
    const BatchResult result =
        RunBatch({"--keep-going", "open", list, "import-table", prose, "save", "-"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              prose + " has no columns: no delimiter or aligned header explains its lines\n");
    EXPECT_EQ(result.out, "R1\t10k\r\nR2\t1k\r\n");
}

}  // namespace
