/*
 * Tests reading, importing and writing delimited text. ReadDelimitedText decodes the bytes,
 * detects separator, preamble and header, and returns rows plus a summary of what it found and
 * changed. DecodeText and TextDecoder turn bytes into UTF-8, and DelimitedRecordReader splits
 * records, also across pieces through Consumed and Resume. ImportDelimitedText and
 * ImportDelimitedFile fill a CellTable. AppendCsvRecord, WriteCsvText and SaveCsvFile write CSV
 * back out. Fixture files under kLists are checked against known cells and tab-separated twins,
 * and saving and reimporting must give the same TableState.
 */
#include "core/text/DelimitedRecordReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/io/CsvWriter.h"
#include "core/io/FileIO.h"
#include "core/io/import/DelimitedImport.h"
#include "core/table/Errors.h"
#include "core/text/Text.h"
#include "tests/support/Files.h"
#include "tests/support/TableState.h"

using namespace tallovar;
using namespace tallovar::testing;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// TALLOVAR_TEST_DATA is a string literal joined with this one; fixture file names are appended to
// kLists with +.
const std::string kLists = TALLOVAR_TEST_DATA "/partslists/";

// The text as UTF-16 code units, each two bytes in the given order; plain
// ASCII and the BMP only, which is all the fixtures need.
std::string Utf16(std::u16string_view text, bool bigEndian, bool mark) {
    std::string bytes;
    // Writes one code unit as two bytes. 'A' (0x0041) becomes "A\0" little-endian and "\0A"
    // big-endian.
    const auto put = [&](char16_t unit) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes.push_back(bigEndian ? high : low);
        bytes.push_back(bigEndian ? low : high);
    };
    // The mark 0xFEFF goes through the same byte order, so it shows which order the rest uses.
    if (mark) put(0xFEFF);
    for (const char16_t unit : text)
        put(unit);
    return bytes;
}

// Keeps only the cells when a test has no use for the summary.
Rows ReadRows(const std::string& bytes, const DelimitedTextOptions& options = {}) {
    return ReadDelimitedText(bytes, options).rows;
}

// Every record of the text, read whole.
Rows AllRecords(std::string_view text, char separator) {
    // Built with the reader's default third argument, which the piece-wise test compares against.
    DelimitedRecordReader reader(text, separator);
    std::vector<std::string_view> fields;
    Rows rows;
    // Each field view is copied into a std::string straight away, so the rows own their text.
    while (reader.Next(fields))
        rows.emplace_back(fields.begin(), fields.end());
    return rows;
}

// ---------------------------------------------------------------------------
// The reader, case by case.

struct ReaderCase {
    const char* name;
    std::string bytes;
    DelimitedTextOptions options;
    Rows rows;
    // The remaining members are the expected summary. Their defaults describe a comma-separated
    // UTF-8 text with no header row, no preamble and nothing joined, unclosed or replaced.
    char separator = ',';
    TextEncoding encoding = TextEncoding::Utf8;
    bool header = false;
    std::size_t preamble = 0;
    std::size_t joined = 0;
    std::size_t unclosed = 0;
    std::size_t nuls = 0;
};
void PrintTo(const ReaderCase& c, std::ostream* out) {
    *out << c.name;
}

// Default options, under which the reader detects everything itself.
const DelimitedTextOptions kAuto{};
// Lines above the header stay as rows; "PreambleKept" shows "Title" kept and no header found.
const DelimitedTextOptions kKeepPreamble{.preamble = PreambleChoice::Keep};

// After name, bytes, options and rows, positional values fill separator, encoding, header,
// preamble, joined, unclosed and nuls in that order. So LoneQuote's "'\t', Utf8, false, 0, 0, 1"
// expects a tab separator, no header and one unclosed quote.
const ReaderCase kReaderCases[] = {
    {"Semicolons", "Ref;Qty;Value\r\nR1;2;10k\r\nR2;1;\"4,7k\"\r\n", kAuto,
     Rows{{"Ref", "Qty", "Value"}, {"R1", "2", "10k"}, {"R2", "1", "4,7k"}}, ';',
     TextEncoding::Utf8, true},
    {"QuotedTabAndLineBreakBecomeSpaces", "a,b\r\n\"x\ty\",\"one\r\ntwo\"\r\nc,\"three\nfour\"\n",
     kAuto, Rows{{"a", "b"}, {"x y", "one two"}, {"c", "three four"}}, ',', TextEncoding::Utf8,
     false, 0, 3},
    {"TabInAnUnquotedCommaField", "a,b\nx\ty,z\n", kAuto, Rows{{"a", "b"}, {"x y", "z"}}, ',',
     TextEncoding::Utf8, false, 0, 1},
    {"DoubledQuotesAndTextAfterTheClosingQuote", "\"say \"\"hi\"\"\",\"ab\"cd,\"\"\n", kAuto,
     Rows{{"say \"hi\"", "abcd", ""}}},
    {"SeparatorsAndQuotesInsideQuotedFields", "\"R1,R2\",\"10K,1/16W\",2\n", kAuto,
     Rows{{"R1,R2", "10K,1/16W", "2"}}},
    {"UnclosedQuoteEndsAtItsLine", "R1,\"open, still\nR2,ok\nR3,fine\n", kAuto,
     Rows{{"R1", "open, still"}, {"R2", "ok"}, {"R3", "fine"}}, ',', TextEncoding::Utf8, false, 0,
     0, 1},
    {"LoneQuote", "\"", kAuto, Rows{}, '\t', TextEncoding::Utf8, false, 0, 0, 1},
    {"Windows1252Bytes",
     "Ref,Value\nR1,10\xB5"
     "F\nR2,\x80 5 \x93x\x94\n",
     kAuto, Rows{{"Ref", "Value"}, {"R1", "10\u00B5F"}, {"R2", "\u20AC 5 \u201Cx\u201D"}}, ',',
     TextEncoding::Windows1252, true},
    {"Utf8ByteOrderMarkNeverInACell", "\xEF\xBB\xBFRef,Qty\nR1,2\n", kAuto,
     Rows{{"Ref", "Qty"}, {"R1", "2"}}, ',', TextEncoding::Utf8, true},
    {"Utf16LeWithMark", Utf16(u"Id\tName\r\n1\tR\u00E91\r\n", false, true), kAuto,
     Rows{{"Id", "Name"}, {"1", "R\u00E91"}}, '\t', TextEncoding::Utf16Le, true},
    {"Utf16BeWithMark", Utf16(u"Id\tName\r\n1\tR1\r\n", true, true), kAuto,
     Rows{{"Id", "Name"}, {"1", "R1"}}, '\t', TextEncoding::Utf16Be, true},
    {"Utf16LeWithoutMark", Utf16(u"Ref,Qty\nR1,2\n", false, false), kAuto,
     Rows{{"Ref", "Qty"}, {"R1", "2"}}, ',', TextEncoding::Utf16Le, true},
    {"Utf16BeWithoutMark", Utf16(u"Ref,Qty\nR1,2\n", true, false), kAuto,
     Rows{{"Ref", "Qty"}, {"R1", "2"}}, ',', TextEncoding::Utf16Be, true},
    {"Utf16OddByteCount", Utf16(u"a,b\nc,d", false, true) + "x", kAuto,
     Rows{{"a", "b"}, {"c", "d\uFFFD"}}, ',', TextEncoding::Utf16Le},
    {"Utf16Chosen",
     Utf16(u"a,b", false, false),
     {.encoding = EncodingChoice::Utf16},
     Rows{{"a", "b"}},
     ',',
     TextEncoding::Utf16Le},
    {"NulsBecomeSpaces", std::string("a\0b,c\nd,\0\n", 10), kAuto, Rows{{"a b", "c"}, {"d", " "}},
     ',', TextEncoding::Utf8, false, 0, 0, 0, 2},
    {"PreambleWithTrailingEmptyFields",
     "Title;;;;;\nSource:;C:\\board;;;;\n\nRef;Qty;Value;Footprint;Description;\n"
     "R1;2;10k;0603;Res;;;\nR2;1;1k;0603;Res;;;\n",
     kAuto,
     Rows{{"Ref", "Qty", "Value", "Footprint", "Description", ""},
          {"R1", "2", "10k", "0603", "Res", "", "", ""},
          {"R2", "1", "1k", "0603", "Res", "", "", ""}},
     ';', TextEncoding::Utf8, true, 2},
    {"PreambleKept", "Title\nRef,Qty,Value\nR1,2,10k\n", kKeepPreamble,
     Rows{{"Title"}, {"Ref", "Qty", "Value"}, {"R1", "2", "10k"}}, ',', TextEncoding::Utf8, false},
    {"BlankLinesLeftOut", "a,b\n\n,\n  \r\n\"\",\nc,d\n", kAuto, Rows{{"a", "b"}, {"c", "d"}}},
    {"UnevenRowsKept", "a,b,c\nd,e\nf,g,h,i\n", kAuto,
     Rows{{"a", "b", "c"}, {"d", "e"}, {"f", "g", "h", "i"}}},
    {"CarriageReturnLineEnds", "a,b\rc,d\r", kAuto, Rows{{"a", "b"}, {"c", "d"}}},
    {"SeparatorChosen",
     "a,b\tc\n",
     {.separator = SeparatorChoice::Comma},
     Rows{{"a", "b c"}},
     ',',
     TextEncoding::Utf8,
     false,
     0,
     1},
    {"TabWhenNoSeparatorRepeats", "one line\n", kAuto, Rows{{"one line"}}, '\t'},
    {"HeaderOverANumberColumn", "Id,Part\n1,R1\n2,R2\n", kAuto,
     Rows{{"Id", "Part"}, {"1", "R1"}, {"2", "R2"}}, ',', TextEncoding::Utf8, true},
    {"HeaderOfCommonNames", "Designator,Value,Footprint\nR1,10k,R_0603\n", kAuto,
     Rows{{"Designator", "Value", "Footprint"}, {"R1", "10k", "R_0603"}}, ',', TextEncoding::Utf8,
     true},
    {"FirstRowWithANumberIsAPart", "R1,10k,2\nR2,1k,3\n", kAuto,
     Rows{{"R1", "10k", "2"}, {"R2", "1k", "3"}}},
    {"NoNumbersAndNoNamesIsNoHeader", "alpha,beta\ngamma,delta\n", kAuto,
     Rows{{"alpha", "beta"}, {"gamma", "delta"}}},
    {"HeaderChosen",
     "R1,10k,2\n",
     {.header = HeaderChoice::Yes},
     Rows{{"R1", "10k", "2"}},
     ',',
     TextEncoding::Utf8,
     true},
    {"HeaderRefused",
     "Ref,Qty\nR1,2\n",
     {.header = HeaderChoice::No},
     Rows{{"Ref", "Qty"}, {"R1", "2"}}},
    {"Empty", "", kAuto, Rows{}, '\t'},
};

class Reader : public ::testing::TestWithParam<ReaderCase> {};

// Checks the rows and every summary field against the case.
TEST_P(Reader, ReadsCellsAndSaysWhatItFound) {
    const ReaderCase& c = GetParam();
    const DelimitedTextResult result = ReadDelimitedText(c.bytes, c.options);
    EXPECT_EQ(result.rows, c.rows);
    const DelimitedTextSummary& s = result.summary;
    EXPECT_EQ(s.plan.separator, c.separator);
    EXPECT_EQ(s.plan.reading.encoding, c.encoding);
    EXPECT_EQ(s.plan.headerRow, c.header);
    EXPECT_EQ(s.plan.preambleLines, c.preamble);
    EXPECT_EQ(s.joinedCells, c.joined);
    EXPECT_EQ(s.unclosedQuotes, c.unclosed);
    EXPECT_EQ(s.nulsReplaced, c.nuls);
    // The row count includes the header row.
    EXPECT_EQ(s.rows, c.rows.size());
    // Columns must equal the widest expected row. In "PreambleWithTrailingEmptyFields" the rows
    // hold 6, 8 and 8 cells, so 8 columns, with empty trailing fields counted.
    std::size_t widest = 0;
    for (const auto& row : c.rows)
        widest = std::max(widest, row.size());
    EXPECT_EQ(s.columns, widest);
    // No row limit is given, so the reading must report itself complete.
    EXPECT_TRUE(result.complete);
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Cases, Reader, ::testing::ValuesIn(kReaderCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ReaderLimit, KeepsTheFirstRowsForAPreview) {
    // The third argument limits the rows kept, with the header counting as one. The result
    // therefore holds the header and R1, is not complete, and still reports the header row.
    const DelimitedTextResult result = ReadDelimitedText("Ref,Qty\nR1,1\nR2,2\nR3,3\n", {}, 2);
    EXPECT_EQ(result.rows, (Rows{{"Ref", "Qty"}, {"R1", "1"}}));
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.summary.rows, 2u);
    EXPECT_TRUE(result.summary.plan.headerRow);
}

// ---------------------------------------------------------------------------
// The summary line.

TEST(Summary, SaysWhatTheImportFoundAndChanged) {
    struct Case {
        const char* name;
        DelimitedTextSummary summary;
        std::string line;
    };
    // The expected lines show: "row" or "rows" by count, the separator named in words, "header
    // row" or "no header row", and each count part left out when it is zero.
    const Case cases[] = {
        {"TheUsualExample",
         {.plan = {.reading = {}, .separator = ',', .preambleLines = 5, .headerRow = true},
          .joinedCells = 1,
          .rows = 143,
          .columns = 34},
         "Imported 143 rows and 34 columns (comma, UTF-8, header row, 5 preamble lines left out, "
         "1 cell with a tab or line break joined)"},
        {"OneOfEachAndNothingChanged",
         {.plan = {.reading = {.encoding = TextEncoding::Utf16Le}, .separator = '\t'},
          .rows = 1,
          .columns = 1},
         "Imported 1 row and 1 column (tab, UTF-16 LE, no header row)"},
        {"EveryCount",
         {.plan = {.reading = {.encoding = TextEncoding::Windows1252},
                   .separator = ';',
                   .preambleLines = 1},
          .joinedCells = 2,
          .unclosedQuotes = 1,
          .nulsReplaced = 3,
          .rows = 0,
          .columns = 0},
         "Imported 0 rows and 0 columns (semicolon, Windows-1252, no header row, 1 preamble line "
         "left out, 2 cells with a tab or line break joined, 1 unclosed quote ended at its "
         "line's end, 3 NULs replaced by spaces)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatImportSummary(c.summary), c.line) << c.name;
}

// ---------------------------------------------------------------------------
// Decoding.

TEST(Decode, EveryEncodingGivesUtf8) {
    struct Case {
        const char* name;
        std::string bytes;
        EncodingChoice choice;
        std::string text;
        TextEncoding encoding;
    };
    // Under Auto, text that is not valid UTF-8 is read as Windows-1252. A chosen UTF-8 turns bad
    // bytes into U+FFFD. A UTF-16 mark selects UTF-16, where an unpaired surrogate gives U+FFFD. A
    // mark alone gives empty text.
    const Case cases[] = {
        {"Cp1252HighBlock", "\x80\x8A\x9F\xA0\xFF", EncodingChoice::Auto,
         "\u20AC\u0160\u0178\u00A0\u00FF", TextEncoding::Windows1252},
        {"Cp1252Undefined", "\x81\x8D", EncodingChoice::Windows1252, "\u0081\u008D",
         TextEncoding::Windows1252},
        {"BadUtf8ChosenAsUtf8",
         "a\xFF"
         "b\xC3",
         EncodingChoice::Utf8, "a\uFFFDb\uFFFD", TextEncoding::Utf8},
        {"OverlongIsNotUtf8", "\xC0\xAF", EncodingChoice::Auto, "\u00C0\u00AF",
         TextEncoding::Windows1252},
        {"SurrogatePair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), EncodingChoice::Auto,
         "\U0001F600", TextEncoding::Utf16Le},
        {"UnpairedSurrogate", std::string("\xFF\xFE\x00\xD8\x41\x00", 6), EncodingChoice::Auto,
         "\uFFFDA", TextEncoding::Utf16Le},
        {"MarkOnlyUtf16", "\xFE\xFF", EncodingChoice::Auto, "", TextEncoding::Utf16Be},
    };
    for (const Case& c : cases) {
        // DecodeText returns the UTF-8 text together with the encoding it settled on.
        const DecodedText decoded = DecodeText(c.bytes, c.choice);
        EXPECT_EQ(decoded.text, c.text) << c.name;
        EXPECT_EQ(decoded.encoding, c.encoding) << c.name;
    }
}

// Whatever the block sizes, the block decoder gives DecodeText's text, read
// as decided on the whole.
TEST(Decode, BlocksGiveTheWholeTextsResult) {
    // Inputs cover plain ASCII, two- to four-byte UTF-8, a UTF-8 mark, both UTF-16 orders, a
    // surrogate pair followed by an odd byte, a bad byte only near the end, and an embedded NUL.
    const std::string inputs[] = {
        "plain ascii, with more than eight bytes\r\n",
        "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 end",
        "\xEF\xBB\xBFmarked \xC3\xA9",
        Utf16(u"Id\tName\u00E9\u4E2D\r\n", false, true),
        Utf16(u"Id\tName\r\n", true, false),
        std::string("\xFF\xFE\x3D\xD8\x00\xDE\x41", 7),
        "late bad byte \xC3\xA9 then \xE9",
        std::string("nul\0inside", 10),
    };
    for (const std::string& piece : inputs) {
        // Long enough for a block to end inside every kind of character.
        std::string bytes;
        // 150 copies make the text long enough for block edges to fall at every offset inside
        // every multi-byte character.
        for (int i = 0; i < 150; ++i)
            bytes += piece;
        const DecodedText whole = DecodeText(bytes);
        // The reading is decided once from all the bytes; each block decoder then follows it
        // rather than deciding from its first block.
        const TextReading reading = DecideTextReading(bytes, true, EncodingChoice::Auto);
        // Block sizes 1 to 7 cut through every UTF-8 sequence length and through UTF-16 units and
        // pairs.
        for (std::size_t size = 1; size <= 7; ++size) {
            TextDecoder decoder(reading);
            std::string text;
            // std::string_view::substr clamps its count, so the last block may be shorter than
            // size.
            for (std::size_t at = 0; at < bytes.size(); at += size)
                decoder.Feed(std::string_view(bytes).substr(at, size), text);
            // Finish flushes bytes held back from a sequence that had not completed, such as the
            // trailing odd byte.
            decoder.Finish(text);
            EXPECT_EQ(text, whole.text) << piece << " in blocks of " << size;
            EXPECT_EQ(reading.encoding, whole.encoding) << piece;
            // NUL replacements must be counted the same whether fed in blocks or decoded whole.
            EXPECT_EQ(decoder.NulsReplaced(), whole.nulsReplaced) << piece;
        }
    }
}

// ---------------------------------------------------------------------------
// Records of a text that arrives in pieces.

TEST(RecordReader, TextInPiecesGivesTheWholeTextsRecords) {
    // Quoted CRLF, doubled quotes, a blank line, an unclosed quote, text after a closing quote and
    // CR-only line ends.
    const std::string texts[] = {
        "a,\"b\r\nc\",d\r\ne,\"f\"\"g\"\r\n",
        "x,y\r\n\r\n\"unclosed\nnext,line\n",
        "\"q\"tail,\"\",\r\"a\tb\"\r",
    };
    for (const std::string& text : texts) {
        const Rows whole = AllRecords(text, ',');
        DelimitedRecordReader all(text, ',');
        std::vector<std::string_view> fields;
        // The empty loop only drives the reader to the end so its counts are final for comparison.
        while (all.Next(fields)) {
        }
        // Every cut from 0 to the full length, both ends included.
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            DelimitedRecordReader reader(std::string_view(text).substr(0, cut), ',', false);
            Rows rows;
            while (reader.Next(fields))
                rows.emplace_back(fields.begin(), fields.end());
            // Consumed marks where the unread part starts, so the rest is taken from there and
            // handed to Resume. The rows from both passes together must match the whole reading
            // whatever the cut.
            const std::string rest = text.substr(reader.Consumed());
            reader.Resume(rest, true);
            while (reader.Next(fields))
                rows.emplace_back(fields.begin(), fields.end());
            EXPECT_EQ(rows, whole) << "cut at " << cut << " of " << text;
            // The joined-cell and unclosed-quote counts must carry over across Resume.
            EXPECT_EQ(reader.JoinedCells(), all.JoinedCells()) << cut;
            EXPECT_EQ(reader.UnclosedQuotes(), all.UnclosedQuotes()) << cut;
        }
    }
}

TEST(Separator, TheOneThatRepeatsTheSameFieldCount) {
    // Semicolons give three fields on every line, while the comma appears once, on only one line.
    EXPECT_EQ(DetectSeparator("a;b;c\n1;2,5;3\n4;5;6\n"), ';');
    // A tab inside quotes does not count as a separator, so the comma wins.
    EXPECT_EQ(DetectSeparator("\"a\tb\",c\n\"d\te\",f\n"), ',');
    EXPECT_EQ(DetectSeparator("\"a,b\"\tc\n\"d,e\"\tf\n"), '\t');
    // With no candidate repeating, the tab is the fallback.
    EXPECT_EQ(DetectSeparator("nothing to split\n"), '\t');
}

// ---------------------------------------------------------------------------
// Real files.

TEST(RealFiles, KiCadGroupedBomWithPreambleAndCommasInValues) {
    // A KiCad grouped BOM: five preamble lines are left out and the header becomes row 0.
    const DelimitedTextResult result =
        ReadDelimitedText(ReadWholeFileBytes(kLists + "tillitis-tp1-bom.csv"), {});
    const DelimitedTextSummary& s = result.summary;
    EXPECT_EQ(s.plan.separator, ',');
    EXPECT_EQ(s.plan.preambleLines, 5u);
    EXPECT_TRUE(s.plan.headerRow);
    EXPECT_EQ(s.rows, 12u);
    EXPECT_EQ(s.columns, 9u);
    ASSERT_EQ(result.rows.size(), 12u);
    EXPECT_EQ(result.rows[0][0], "Ref");
    EXPECT_EQ(result.rows[0][8], "Supplier Part Number");
    // Grouped references stay in one quoted cell with their commas.
    EXPECT_EQ(result.rows[3][0], "FOOT1,FOOT2,FOOT3,FOOT4");
    EXPECT_EQ(result.rows[3][2], "Rubber Foot,8mm diameter x 2.8mm height, self-adhesive foot");
    bool found = false;
    for (const auto& row : result.rows)
        found = found || row[2] == "10K,1/16W,5%";
    EXPECT_TRUE(found);
}

TEST(RealFiles, EasyEdaExportInUtf16) {
    // UTF-16 LE with a mark and tab separators, read without any options.
    const DelimitedTextResult result =
        ReadDelimitedText(ReadWholeFileBytes(kLists + "yawl-easyeda-bom.csv"), {});
    const DelimitedTextSummary& s = result.summary;
    EXPECT_EQ(s.plan.reading.encoding, TextEncoding::Utf16Le);
    EXPECT_TRUE(s.plan.reading.byteOrderMark);
    EXPECT_EQ(s.plan.separator, '\t');
    EXPECT_TRUE(s.plan.headerRow);
    EXPECT_EQ(s.rows, 20u);
    EXPECT_EQ(s.columns, 10u);
    EXPECT_EQ(result.rows[0][0], "ID");
    EXPECT_EQ(result.rows[0][2], "Designator");
    EXPECT_EQ(result.rows[2][2], "C2,C5,C6");
    bool wide = false;  // its CJK text arrives as UTF-8
    for (const auto& row : result.rows)
        for (const std::string& cell : row)
            wide = wide || (cell.size() >= 3 && static_cast<unsigned char>(cell[0]) >= 0xE0);
    EXPECT_TRUE(wide);
}

// Each .csv against its .tab twin (quotes removed, fields joined by tabs,
// nothing else changed): the same cells field by field, blank lines left out.
TEST(RealFiles, CsvFilesHoldTheirTabTwinsCells) {
    for (const char* name : {"iisisethernet-IIsiSEthernet", "ulx3s-bom_3.0.3_bot",
                             "ulx3s-bottom-pos", "ulx3s-ulx3s_bom"}) {
        // Preamble and trailer are kept so that every non-blank line becomes a row, as in the
        // twin.
        const Rows rows =
            ReadRows(ReadWholeFileBytes(kLists + name + ".csv"),
                     {.preamble = PreambleChoice::Keep, .trailer = TrailerChoice::Keep});
        Rows twin;
        const std::string tab = ReadWholeFileBytes(kLists + name + ".tab");
        for (const std::string_view line : SplitLines(tab)) {
            std::vector<std::string> cells;
            std::size_t start = 0;
            // Each tab ends a cell and start moves past it. Text after the last tab becomes the
            // final cell, so a line without tabs is one cell.
            for (std::size_t at = line.find('\t'); at != std::string_view::npos;
                 start = at + 1, at = line.find('\t', start))
                cells.emplace_back(line.substr(start, at - start));
            cells.emplace_back(line.substr(start));
            // Lines of blank cells only are skipped, as the reader leaves blank lines out (see
            // "BlankLinesLeftOut").
            if (std::all_of(cells.begin(), cells.end(), [](const auto& c) { return IsBlank(c); }))
                continue;
            twin.push_back(std::move(cells));
        }
        EXPECT_EQ(rows, twin) << name;
    }
}

// ---------------------------------------------------------------------------
// Into the table.

struct ImportFixture : ::testing::Test {
    CellTable table;

    // Each test starts from a table with earlier content, so an import has to replace it.
    void SetUp() override { table = TableWithOldContent(); }
};

TEST_F(ImportFixture, ReplacesTheTableAsPasteDoes) {
    // A header of 32 cells: "Ref" then "c1" to "c31".
    std::string wide = "Ref";
    for (int c = 1; c < 32; ++c)
        wide += ",c" + std::to_string(c);
    DelimitedTextSummary summary;
    // nullopt means the import was accepted with no refusal message.
    EXPECT_EQ(ImportDelimitedText(table, wide + "\nR1,\"a\"\"b\",5\n", {}, summary), std::nullopt);
    EXPECT_EQ(table.ColCount(), 32);
    // Row 0 holds labels and the two imported records take rows 1 and 2.
    EXPECT_EQ(table.RowCount(), 3);
    EXPECT_EQ(table.LastCol(), 32);
    // Imported rows start at row 1, so the header's last cell is at column 31, row 1.
    EXPECT_EQ(table.Cell(31, 1), "c31");
    // The doubled quote is unescaped to one.
    EXPECT_EQ(RowCells(table, 2), (std::vector<std::string>{"R1", "a\"b", "5"}));
    EXPECT_EQ(table.Cell(5, 0), "5");  // ClearGrid's labels
    EXPECT_EQ(table.RowHeight(2), CellTable::kDefaultRowHeight);
    // The selection goes back to the first data cell.
    EXPECT_EQ(table.Selection(), (GridRect{0, 1, 0, 1}));
    EXPECT_TRUE(table.FirstRowIsHeader());
    EXPECT_TRUE(summary.plan.headerRow);

    // A row that starts with a part and holds numbers is not taken as a header. The flag is
    // cleared and LastCol follows the new width of 3.
    EXPECT_EQ(ImportDelimitedText(table, "R1,10k,2\n", {}, summary), std::nullopt);
    EXPECT_FALSE(table.FirstRowIsHeader());
    EXPECT_EQ(table.LastCol(), 3);
}

TEST_F(ImportFixture, NothingToImportChangesNothing) {
    // The header flag is set first, so any reset by a refused import would show.
    table.SetFirstRowIsHeader(true);
    const std::string before = TableState(table);
    // Empty text, blank lines, blank cells and a lone unclosed quote each give no rows.
    for (const std::string text : {"", "\r\n\r\n", ",,,\n  \n", "\""}) {
        DelimitedTextSummary summary;
        EXPECT_EQ(ImportDelimitedText(table, text, {}, summary), "No rows to import");
        EXPECT_EQ(TableState(table), before);
        EXPECT_TRUE(table.FirstRowIsHeader());
    }
}

// A missing file throws before anything in the table changes.
TEST_F(ImportFixture, AMissingFileThrowsAndChangesNothing) {
    const std::string before = TableState(table);
    DelimitedTextSummary summary;
    EXPECT_THROW((void)ImportDelimitedFile(table, kLists + "missing.csv", {}, summary),
                 EFOpenError);
    EXPECT_EQ(TableState(table), before);
}

// A file is read in pieces; the table must come out as from its bytes read
// whole, for the real files and for large ones whose quoted line breaks,
// long fields and late non-UTF-8 bytes fall across the pieces.
TEST(FileImport, PiecesGiveTheWholeBytesTable) {
    TempFolder folder;
    std::string big;
    // Over 9 MiB of records, each with a line break inside its quoted second field.
    for (int i = 0; big.size() < (std::size_t{9} << 20); ++i) {
        big += "R" + std::to_string(i) + ",\"value\r\n" + std::to_string(i % 97) + "\",";
        // Record 0 and every 5000th after it get a 300000-byte field, longer than a small piece.
        big += i % 5000 == 0 ? std::string(300000, 'x') : "0603";
        big += "\r\n";
    }
    // One byte that is not valid UTF-8 is placed after all of big's UTF-8 text.
    const std::string late = big + "last,caf\xE9,end\r\n";
    // A quote opened near the end that never closes.
    const std::string unclosed = big + "R,\"never closed\r\nafter,it\r\n";
    WriteBytes(folder / "big.csv", big);
    WriteBytes(folder / "late.csv", late);
    WriteBytes(folder / "unclosed.csv", unclosed);
    std::vector<std::string> paths = {folder / "big.csv", folder / "late.csv",
                                      folder / "unclosed.csv"};
    // Every .csv fixture is checked the same way.
    for (const auto& entry : std::filesystem::directory_iterator(kLists))
        if (entry.path().extension() == ".csv") paths.push_back(entry.path().string());

    for (const std::string& path : paths) {
        CellTable fromFile;
        CellTable fromBytes;
        DelimitedTextSummary fileSummary;
        DelimitedTextSummary bytesSummary;
        // The file path reads in pieces; ReadWholeFileBytes gives the same bytes in one go.
        // Summary text, header flag and table state must all agree.
        EXPECT_EQ(ImportDelimitedFile(fromFile, path, {}, fileSummary), std::nullopt);
        EXPECT_EQ(ImportDelimitedText(fromBytes, ReadWholeFileBytes(path), {}, bytesSummary),
                  std::nullopt);
        EXPECT_EQ(FormatImportSummary(fileSummary), FormatImportSummary(bytesSummary)) << path;
        EXPECT_EQ(fromFile.FirstRowIsHeader(), fromBytes.FirstRowIsHeader()) << path;
        EXPECT_TRUE(TableState(fromFile) == TableState(fromBytes)) << path;
    }
}

// ---------------------------------------------------------------------------
// CSV out.

TEST(CsvWriter, QuotesOnlyWhatNeedsIt) {
    struct Case {
        const char* name;
        std::vector<std::string_view> cells;
        char separator;
        std::string record;
    };
    // A cell is quoted when it holds the separator, a quote, a line break, or starts with a UTF-8
    // mark. The other separator, spaces and tabs stay bare, and each record ends in "\r\n".
    const Case cases[] = {
        {"Plain", {"R1", "10k", ""}, ',', "R1,10k,\r\n"},
        {"SeparatorInside", {"R1,R2", "a;b"}, ',', "\"R1,R2\",a;b\r\n"},
        {"SemicolonSeparator", {"R1,R2", "a;b"}, ';', "R1,R2;\"a;b\"\r\n"},
        {"QuotesDoubled", {"5\" disk"}, ',', "\"5\"\" disk\"\r\n"},
        {"LineBreaks", {"a\r\nb", "c\nd"}, ',', "\"a\r\nb\",\"c\nd\"\r\n"},
        {"ByteOrderMarkAtTheStart", {"\xEF\xBB\xBFx"}, ',', "\"\xEF\xBB\xBFx\"\r\n"},
        {"SpacesAndTabsKept", {" a ", "b\tc"}, ',', " a ,b\tc\r\n"},
    };
    for (const Case& c : cases) {
        std::string out;
        // Appends the record to out.
        AppendCsvRecord(out, c.cells, c.separator);
        EXPECT_EQ(out, c.record) << c.name;
    }
}

// Every non-blank cell is written, whatever LastCol says (a collate leaves it
// one short of the width, as an index); LastCol can only add empty columns.
TEST(CsvWriter, RowsUpToTheLastFilledOneColumnsUpToTheUsedWidth) {
    // Gathers every block WriteCsvText passes to the callback into one string.
    const auto csvOf = [](const CellTable& table) {
        std::string csv;
        WriteCsvText(table, CsvSeparator::Comma, [&](std::string_view block) { csv += block; });
        return csv;
    };
    CellTable table;
    ClearGrid(table);
    // A cleared table writes nothing at all.
    EXPECT_EQ(csvOf(table), "");
    SetRow(table, 1, {"Ref", "Value"});
    SetRow(table, 2, {"R1", "10k", "beyond"});
    SetRow(table, 4, {"", "1k"});
    SetRow(table, 6, {"", "", "beyond only"});
    // Row 7 holds only blank cells, so the output ends at row 6; rows 3 and 5 come out empty.
    table.SetCell(0, 7, "  ");
    table.SetCell(4, 7, " ");
    table.SetLastCol(2);
    // "beyond" in column 2 makes three columns even with LastCol at 2.
    EXPECT_EQ(csvOf(table), "Ref,Value,\r\nR1,10k,beyond\r\n,,\r\n,1k,\r\n,,\r\n,,beyond only\r\n");
    table.SetLastCol(4);
    // LastCol 4 widens every record to four fields; the width is the larger of LastCol and the
    // used width.
    EXPECT_EQ(csvOf(table),
              "Ref,Value,,\r\nR1,10k,beyond,\r\n,,,\r\n,1k,,\r\n,,,\r\n,,beyond only,\r\n");
}

// The file says UTF-8, so an 8-bit cell (pasted from an old tool) is read as
// Windows-1252; UTF-8 cells are written as they are.
TEST(CsvWriter, CellsThatAreNotUtf8AreReadAsWindows1252AndCounted) {
    CellTable table;
    ClearGrid(table);
    // "100\xB5" is not valid UTF-8 and is converted. "10k\xCE\xA9" is valid UTF-8 and written
    // unchanged.
    SetRow(table, 1, {"C1", "100\xB5", "10k\xCE\xA9"});
    SetRow(table, 2,
           {"R1",
            "\xB1"
            "5%"});
    std::string csv;
    const std::size_t converted =
        WriteCsvText(table, CsvSeparator::Comma, [&](std::string_view block) { csv += block; });
    EXPECT_EQ(csv,
              "C1,100\xC2\xB5,10k\xCE\xA9\r\nR1,\xC2\xB1"
              "5%,\r\n");
    // Two cells were converted: row 1's second and row 2's second.
    EXPECT_EQ(converted, 2u);
    EXPECT_EQ(CsvConversionNote(converted),
              "2 cells that were not UTF-8 written as Windows-1252 text");
}

TEST(CsvWriter, SavesLikeSaveAndReadsBackTheSameTable) {
    TempFolder folder;
    for (const char* name :
         {"tillitis-tp1-bom.csv", "yawl-easyeda-bom.csv", "ulx3s-ulx3s_bom.csv"}) {
        CellTable table;
        DelimitedTextSummary summary;
        ASSERT_EQ(ImportDelimitedFile(table, kLists + name, {}, summary), std::nullopt);
        for (const CsvSeparator separator : {CsvSeparator::Comma, CsvSeparator::Semicolon}) {
            const std::string path = folder / "out.csv";
            // Each table is saved with both separators in turn and imported again.
            SaveCsvFile(table, separator, path);
            CellTable again;
            DelimitedTextSummary againSummary;
            ASSERT_EQ(ImportDelimitedFile(again, path, {.header = HeaderChoice::Yes}, againSummary),
                      std::nullopt);
            // The reimport detects the separator that was written, and the encoding is UTF-8
            // whatever the source's was.
            EXPECT_EQ(againSummary.plan.separator, CsvSeparatorChar(separator));
            EXPECT_EQ(againSummary.plan.reading.encoding, TextEncoding::Utf8);
            EXPECT_EQ(TableState(again), TableState(table)) << name;
        }
    }
    // A file that cannot be made keeps nothing half-written.
    CellTable table;
    // The folder does not exist, so creating the file throws EFCreateError.
    EXPECT_THROW(SaveCsvFile(table, CsvSeparator::Comma, folder / "no/such/folder.csv"),
                 EFCreateError);
}

}  // namespace
