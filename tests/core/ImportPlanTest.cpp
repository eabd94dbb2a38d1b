// The import's plan: what detection keeps as data, lists the program wrote
// read back as written, the preview's plan against the import's, and the
// reads that must end (NUL runs, FIFOs, devices).
#include "core/io/import/ImportPlan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/io/CsvWriter.h"
#include "core/io/FileIO.h"
#include "core/io/TabFile.h"
#include "core/io/import/DelimitedImport.h"
#include "core/table/Errors.h"
#include "tests/support/Files.h"
#include "tests/support/TableState.h"

using namespace tallovar;
using namespace tallovar::testing;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// ---------------------------------------------------------------------------
// Detection never drops a part.

struct DetectionCase {
    const char* name;
    std::string text;
    std::size_t rows;  // rows imported, the header row included
    // Whether the plan takes the first kept line as column names.
    bool header;
    // Lines before the header that the import leaves out, 2 for the Source and Date lines of
    // APreambleBeforeAHeaderIsLeftOut.
    std::size_t preamble;
    // Sparse lines at the top kept as rows, 2 for "AE1,,," and "BT1,,," in
    // SparseFirstRowsAreParts.
    std::size_t shortLinesKept;
    bool firstRowLooksLikePart;
};
// Prints only the case name, so gtest shows a failing parameter by name rather than as raw bytes.
void PrintTo(const DetectionCase& c, std::ostream* out) {
    *out << c.name;
}

// In SparsePartsBelowATitleAndAHeader the title is left out (preamble 1) and the header plus three
// parts make 4 rows; in ATitleBeforeAHeadlessListIsKept the title stays as one kept line, making 3
// rows.
const DetectionCase kDetectionCases[] = {
    // The footprint column holds numbers below; the part above them is no
    // column names.
    {"HeadlessListWhoseFirstPartHasATextFootprint",
     "J1,USB_C,USB_C_Receptacle\nC1,100n,0402\nC2,100n,0402\nR1,10k,0603\nR2,1k,0603\n", 5, false,
     0, 0, true},
    {"SparseFirstRowsAreParts",
     "AE1,,,\nBT1,,,\nC1,100n,0402,Cap\nC2,1u,0603,Cap\nR1,10k,0603,Res\n", 5, false, 0, 2, false},
    {"SparsePartsBelowATitleAndAHeader",
     "Board A\nRef,Value,Footprint,Kind\nAE1,,,\nC1,100n,0402,Cap\nC2,1u,0603,Cap\n", 4, true, 1, 0,
     false},
    {"ShortLinesOfTheRowsShapeAreData",
     "alpha,,,\nbeta,,,\nname,x,3,blue\nother,y,4,red\nmore,z,5,green\n", 5, false, 0, 2, false},
    {"AMissingValueIsNoColumnName", "alpha,x,,blue\nbeta,y,3,red\ngamma,z,4,green\n", 3, false, 0,
     0, true},
    {"ATitleBeforeAHeadlessListIsKept", "Board rev B\nR1,10k,0603,Res\nR2,1k,0603,Res\n", 3, false,
     0, 1, false},
    {"APreambleBeforeAHeaderIsLeftOut",
     "Source:,C:\\board.sch\nDate:,2024-05-01\nRef,Qty,Value,Footprint,Note\nR1,2,10k,0603,a\n"
     "R2,1,1k,0603,b\n",
     3, true, 2, 0, false},
    {"ColumnNamesOverDesignatorsAreAHeader", "Ref,Value,Footprint\nR1,10k,R_0603\nR2,1k,R_0603\n",
     3, true, 0, 0, false},
    {"ARangeOfDesignatorsIsAPart", "R1-R4,USB_C,Conn\nC1,100n,0402\nC2,1u,0603\n", 3, false, 0, 0,
     true},
};

class Detection : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(Detection, KeepsEveryRowThatLooksLikeAPart) {
    const DetectionCase& c = GetParam();
    const DelimitedTextResult result = ReadDelimitedText(c.text, {});
    const ImportPlan& plan = result.summary.plan;
    EXPECT_EQ(result.rows.size(), c.rows);
    EXPECT_EQ(plan.headerRow, c.header);
    EXPECT_EQ(plan.preambleLines, c.preamble);
    EXPECT_EQ(plan.shortLinesKept, c.shortLinesKept);
    EXPECT_EQ(plan.firstRowLooksLikePart, c.firstRowLooksLikePart);
}

// The name field becomes the instance name, such as
// Cases/Detection.KeepsEveryRowThatLooksLikeAPart/SparseFirstRowsAreParts.
INSTANTIATE_TEST_SUITE_P(Cases, Detection, ::testing::ValuesIn(kDetectionCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The summary says what detection kept as data and why, so the user can override a close guess:
// case 0 gives 5 rows of 3 columns, case 1 gives 4 columns and 2 kept short lines.
TEST(Detection, TheSummarySaysWhatACloseGuessKept) {
    EXPECT_EQ(FormatImportSummary(ReadDelimitedText(kDetectionCases[0].text, {}).summary),
              "Imported 5 rows and 3 columns (comma, UTF-8, no header row, row 1 kept as data: it "
              "looks like a part; choose Header: yes if it is one)");
    EXPECT_EQ(FormatImportSummary(ReadDelimitedText(kDetectionCases[1].text, {}).summary),
              "Imported 5 rows and 4 columns (comma, UTF-8, no header row, 2 short lines at the "
              "top kept as data: they may be parts)");
    // Chosen, the header is what the user says.
    const DelimitedTextResult chosen =
        ReadDelimitedText(kDetectionCases[0].text, {.header = HeaderChoice::Yes});
    EXPECT_TRUE(chosen.summary.plan.headerRow);
    EXPECT_FALSE(chosen.summary.plan.firstRowLooksLikePart);
}

// ---------------------------------------------------------------------------
// What the program wrote reads back as it was written.

struct WrittenList {
    const char* name;
    Rows rows;
    bool header;
};

// Each list is saved as comma CSV and as a tab file and imported with default options, so
// detection alone must recover the rows and the header flag.
TEST(WrittenLists, ReadBackAsWrittenFromCsvAndTab) {
    const WrittenList lists[] = {
        {"HeadlessWithATextFootprint",
         {{"J1", "USB_C", "USB_C_Receptacle"}, {"C1", "100n", "0402"}, {"R1", "10k", "0603"}},
         false},
        {"SparseFirstRows",
         {{"AE1"}, {"BT1"}, {"C1", "100n", "0402", "Cap"}, {"R1", "10k", "0603", "Res"}},
         false},
        {"WithAHeader", {{"Ref", "Qty", "Value"}, {"R1", "2", "10k"}, {"C1", "1", "100n"}}, true},
        {"Collated",
         {{"2", "R1 R2", "10k", "0603"}, {"1", "J1", "USB_C", "USB_C_Receptacle"}},
         false},
    };
    const TempFolder folder;
    for (const WrittenList& list : lists) {
        CellTable table;
        ClearGrid(table);
        // Rows go in from row 1, and the read-back RowCount is checked as the list's row count
        // plus one.
        for (std::size_t r = 0; r < list.rows.size(); ++r)
            for (std::size_t c = 0; c < list.rows[r].size(); ++c)
                table.SetCell(static_cast<int>(c), static_cast<int>(r) + 1, list.rows[r][c]);
        // LastCol takes the widest row's cell count, 4 for SparseFirstRows, so shorter rows read
        // back with empty cells at the end, which are trimmed before comparing.
        for (const Rows::value_type& row : list.rows)
            table.SetLastCol(std::max(table.LastCol(), static_cast<int>(row.size())));
        table.SetFirstRowIsHeader(list.header);

        SaveCsvFile(table, CsvSeparator::Comma, folder / "list.csv");
        SaveTabFile(table, folder / "list.tab");
        for (const char* file : {"list.csv", "list.tab"}) {
            CellTable back;
            DelimitedTextSummary summary;
            ASSERT_EQ(ImportDelimitedFile(back, folder / file, {}, summary), std::nullopt);
            EXPECT_EQ(back.RowCount(), static_cast<int>(list.rows.size()) + 1)
                << list.name << " " << file;
            for (std::size_t r = 0; r < list.rows.size(); ++r) {
                std::vector<std::string> cells = RowCells(back, static_cast<int>(r) + 1);
                while (!cells.empty() && cells.back().empty())
                    cells.pop_back();
                EXPECT_EQ(cells, list.rows[r]) << list.name << " " << file << " row " << r + 1;
            }
            // The header flag must come back the same for both formats, though no header choice is
            // passed.
            EXPECT_EQ(back.FirstRowIsHeader(), list.header) << list.name << " " << file;
        }
    }
}

// ---------------------------------------------------------------------------
// The preview is the import.

// 300 long notes of two fields, a header and 700 parts of six: 1.1 MB, whose
// notes alone fill the first mebibyte.
std::string NotesThenParts() {
    // Each note line is about 3.5 KB (the label, a colon and comma, 3,500 letters, CRLF), so the
    // 300 notes pass 1,048,576 bytes before the header; the parts' Qty cycles 1 to 5.
    std::string text;
    for (int i = 0; i < 300; ++i)
        text.append("Note ")
            .append(std::to_string(i))
            .append(":,")
            .append(3500, 'n')
            .append("\r\n");
    text += "Ref,Value,Footprint,Qty,MPN,Note\r\n";
    for (int i = 0; i < 700; ++i)
        text.append("R")
            .append(std::to_string(i))
            .append(",10k,0603,")
            .append(std::to_string(i % 5 + 1))
            .append(",RC0603,")
            .append(std::to_string(i))
            .append("\r\n");
    return text;
}

// Past the sample: a quoted field across the sample's end and a byte that is
// not UTF-8 far after it.
std::string LongWithALateByte() {
    // Rows are added until the text runs 4,096 bytes past kPlanSampleBytes, each with a quoted
    // note holding a CRLF.
    std::string text = "Ref,Value,Note\r\n";
    for (int i = 0; text.size() < kPlanSampleBytes + 4096; ++i)
        text.append("R").append(std::to_string(i)).append(",10k,\"two\r\nlines\"\r\n");
    // The literal is split after \xB5 because an F right after it would be read as one more hex
    // digit of the same escape.
    return text +
           "R0,10\xB5"
           "F,end\r\n";
}

// Correct for ASCII input only: the FF FE byte-order mark, then each character's byte followed by
// a zero byte.
std::string Utf16Le(std::string_view ascii) {
    std::string bytes = "\xFF\xFE";
    for (const char ch : ascii) {
        bytes += ch;
        bytes += '\0';
    }
    return bytes;
}

TEST(PreviewIsTheImport, TheSamePlanAndTheSameFirstRows) {
    struct File {
        const char* name;
        std::string bytes;
    };
    std::string utf16Text = "Id\tName\r\n";
    // The ASCII text reaches kPlanSampleBytes, so its UTF-16 form is about twice the sample.
    for (int i = 0; utf16Text.size() < kPlanSampleBytes; ++i)
        utf16Text.append(std::to_string(i)).append("\tR").append(std::to_string(i)).append("\r\n");
    const File files[] = {
        {"NotesThenParts", NotesThenParts()},
        {"LongWithALateByte", LongWithALateByte()},
        {"Utf16LargerThanTheSample", Utf16Le(utf16Text)},
        {"Small", "Title\nRef;Qty\nR1;2\n"},
    };
    const TempFolder folder;
    for (const File& file : files) {
        const std::string path = folder / (std::string(file.name) + ".csv");
        WriteBytes(path, file.bytes);
        // The preview reads only FileSample's leading bytes; its plan must equal the full
        // import's, and each preview row must match the start of the same imported row.
        const ImportPreview preview = ReadImportPreview(FileSample(path), {});

        CellTable table;
        DelimitedTextSummary summary;
        ASSERT_EQ(ImportDelimitedFile(table, path, {}, summary), std::nullopt);
        EXPECT_TRUE(preview.Summary.plan == summary.plan) << file.name;
        for (std::size_t r = 0; r < preview.Rows.size(); ++r) {
            std::vector<std::string> cells = RowCells(table, static_cast<int>(r) + 1);
            // resize cuts the imported row to the preview row's width, or pads it with empty
            // cells, before the comparison.
            cells.resize(preview.Rows[r].size());
            EXPECT_EQ(cells, preview.Rows[r]) << file.name << " row " << r + 1;
        }
    }

    // The file of the notes, in both: 300 lines left out before the header.
    const ImportPreview notes = ReadImportPreview(TextSample(NotesThenParts()), {});
    EXPECT_EQ(notes.Summary.plan.preambleLines, 300u);
    EXPECT_TRUE(notes.Summary.plan.headerRow);
    EXPECT_EQ(notes.Summary.columns, 6u);
    EXPECT_EQ(notes.Summary.rows, 701u);
}

TEST(PreviewIsTheImport, ALateByteThatIsNotUtf8IsReadAsWindows1252) {
    DelimitedTextSummary summary;
    CellTable table;
    ASSERT_EQ(ImportDelimitedText(table, LongWithALateByte(), {}, summary), std::nullopt);
    EXPECT_EQ(summary.plan.reading.encoding, TextEncoding::Utf8);
    EXPECT_EQ(summary.bytesReadAsWindows1252, 1u);
    EXPECT_EQ(table.CellView(1, table.RowCount() - 1), "10\u00B5F");
}

// ---------------------------------------------------------------------------
// Reads that end.

TEST(BoundedReads, ARunOfNulsEndsTheText) {
    struct Case {
        const char* name;
        std::string bytes;
        Rows rows;
        bool ended;
    };
    // Builds the bytes before, then a run of nuls NUL bytes, then the bytes after.
    const auto around = [](std::string_view before, std::size_t nuls, std::string_view after) {
        std::string bytes(before);
        bytes.append(nuls, '\0');
        bytes.append(after);
        return bytes;
    };
    // The expected cell of AShorterRunStaysAsSpaces: "a", one space for each of the
    // kNulRunEndsText - 1 NULs, then "b".
    std::string spaces = "a";
    spaces.append(kNulRunEndsText - 1, ' ').append("b");
    // In ARunInsideALine the run cuts R2's value after "1" and the "k" after it is lost with
    // everything else; OnlyNuls, 1 MiB of zeros, gives no rows at all.
    const Case cases[] = {
        {"TextThenARun",
         around("R1,10k\nR2,1k\n", kNulRunEndsText, "R3,junk\n"),
         {{"R1", "10k"}, {"R2", "1k"}},
         true},
        {"ARunInsideALine",
         around("R1,10k\nR2,1", kNulRunEndsText, "k\nR3,1\n"),
         {{"R1", "10k"}, {"R2", "1"}},
         true},
        {"AShorterRunStaysAsSpaces",
         around("R1,a", kNulRunEndsText - 1, "b\n"),
         {{"R1", spaces}},
         false},
        {"OnlyNuls", std::string(1 << 20, '\0'), {}, true},
    };
    for (const Case& c : cases) {
        // HeaderChoice::No keeps the first line a row, so rows compare to the lists as given.
        const DelimitedTextResult result = ReadDelimitedText(c.bytes, {.header = HeaderChoice::No});
        EXPECT_EQ(result.rows, c.rows) << c.name;
        EXPECT_EQ(result.summary.endedAtNuls, c.ended) << c.name;
        // In blocks, as a file is read, the same.
        const TempFolder folder;
        WriteBytes(folder / "nuls.csv", c.bytes);
        CellTable table;
        DelimitedTextSummary summary;
        (void)ImportDelimitedFile(table, folder / "nuls.csv", {.header = HeaderChoice::No},
                                  summary);
        // Read from a file, the text must end at the same run with the same number of rows.
        EXPECT_EQ(summary.endedAtNuls, c.ended) << c.name;
        EXPECT_EQ(summary.rows, c.rows.size()) << c.name;
    }
    // With default options the summary tells the user that the text ended at a NUL run.
    EXPECT_EQ(FormatImportSummary(ReadDelimitedText(cases[0].bytes, {}).summary),
              "Imported 2 rows and 2 columns (comma, UTF-8, no header row, the text ends at a run "
              "of NULs)");
}

TEST(BoundedReads, OpenAndImportTakeRegularFilesOnly) {
    const TempFolder folder;
    const std::string fifo = folder / "pipe.csv";
    // Owner read and write only; a result of 0 means the FIFO was created.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO without a writer would hold the read forever; a device may
    // never end.
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        CellTable table;
        ClearGrid(table);
        // The snapshot shows that a refused open leaves the table unchanged.
        const std::string before = TableState(table);
        DelimitedTextSummary summary;
        // Each of the three readers must throw EFOpenError for both the FIFO and the device.
        EXPECT_THROW((void)ImportDelimitedFile(table, path, {}, summary), EFOpenError) << path;
        EXPECT_THROW((void)LoadTabFile(table, path), EFOpenError) << path;
        EXPECT_THROW((void)FileSample(path), EFOpenError) << path;
        EXPECT_EQ(TableState(table), before) << path;
    }
}

}  // namespace
