// The delimited-text reader on any bytes with any options. Control byte 0
// chooses the separator (bits 0-1; aligned columns when bit 7 is set), the
// encoding (bits 2-3), the header (bits 4-5) and the preamble (bit 6); byte 1
// the block size for the block decoder and the block reads, byte 2 where the
// text is cut for the reader in pieces and byte 3 the size from which the
// import reads in two halves. Checks:
// - no cell holds a tab, CR or LF, every cell is valid UTF-8, no row is blank;
// - the summary counts the rows and the widest row, and there are never more
//   rows than the decoded text has lines;
// - the rows written as CSV and read back (comma, UTF-8, no header, preamble
//   kept) give the same cells;
// - the block decoder gives DecodeText's text whatever the block size;
// - the import preview of the text makes the import's plan and rows;
// - the record reader given the text in two pieces gives the records of the
//   whole text;
// - the table import puts in exactly the rows read, with the header flag and
//   LastCol from the summary, and a refused import changes nothing;
// - the import read in blocks, in two halves at once from a small size on,
//   gives the table, the summary or the error of the import read front to
//   back.

#include <algorithm>
#include <string>
#include <vector>

#include "core/io/CsvWriter.h"
#include "core/io/FileHalves.h"
#include "core/io/import/DelimitedImport.h"
#include "core/io/import/DelimitedStretches.h"
#include "core/text/DelimitedRecordReader.h"
#include "core/text/Text.h"
#include "core/text/TextDecoding.h"
#include "fuzz/FuzzSupport.h"

using namespace tallovar;
using namespace tallovar::fuzz;

namespace {

using Rows = std::vector<std::vector<std::string>>;

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// What an import from a source in stretches came to: the table and the
// summary line, or the error's text.
struct StretchImport {
    TableSnapshot table;
    bool header = false;
    std::string outcome;

    bool operator==(const StretchImport&) const = default;
};

StretchImport ImportInStretches(const std::string& bytes, std::size_t blockSize,
                                std::uint64_t twoHalvesFrom, const DelimitedTextOptions& options) {
    StretchImport result;
    CellTable table;
    DelimitedTextSummary summary;
    try {
        const auto refused =
            ImportDelimitedStretches(table, "The text", StretchOf(bytes, blockSize), bytes.size(),
                                     twoHalvesFrom, options, summary);
        result.outcome = refused ? *refused : FormatImportSummary(summary);
    } catch (const std::exception& error) {
        result.outcome = std::string("error: ") + error.what();
    }
    result.table = Capture(table);
    result.header = table.FirstRowIsHeader();
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzInput input = SplitInput(data, size);
    const auto control = [&](std::size_t i) {
        return i < input.control.size() ? static_cast<unsigned char>(input.control[i]) : 0;
    };
    const std::string bytes(input.payload);
    const DelimitedTextOptions options{
        .separator = (control(0) & 0x80) != 0 ? SeparatorChoice::Aligned
                                              : static_cast<SeparatorChoice>(control(0) & 3),
        .encoding = static_cast<EncodingChoice>((control(0) >> 2) & 3),
        .header = static_cast<HeaderChoice>(((control(0) >> 4) & 3) % 3),
        .preamble = (control(0) & 0x40) != 0 ? PreambleChoice::Keep : PreambleChoice::Auto};

    const DelimitedTextResult result = ReadDelimitedText(bytes, options);
    const DelimitedTextSummary& summary = result.summary;
    const DecodedText decoded = DecodeText(bytes, options.encoding);
    FUZZ_CHECK(decoded.encoding == summary.plan.reading.encoding, Quote(bytes));
    FUZZ_CHECK(IsValidUtf8(decoded.text), Quote(decoded.text));
    FUZZ_CHECK(decoded.text.find('\0') == std::string::npos, Quote(decoded.text));

    std::size_t widest = 0;
    for (const auto& row : result.rows) {
        widest = std::max(widest, row.size());
        bool blank = true;
        for (const std::string& cell : row) {
            FUZZ_CHECK(cell.find_first_of("\t\r\n") == std::string::npos, Quote(cell));
            FUZZ_CHECK(IsValidUtf8(cell), Quote(cell));
            blank = blank && IsBlank(cell);
        }
        FUZZ_CHECK(!blank, Quote(bytes));
    }
    FUZZ_CHECK(summary.rows == result.rows.size(), Quote(bytes));
    FUZZ_CHECK(summary.columns == widest, Quote(bytes));
    FUZZ_CHECK(result.rows.size() <= SplitLines(decoded.text).size(), Quote(bytes));
    FUZZ_CHECK(result.rows.empty() || !summary.plan.headerRow || options.header != HeaderChoice::No,
               Quote(bytes));

    // Written as CSV and read back, the rows come back cell for cell.
    std::string csv;
    for (const auto& row : result.rows) {
        const std::vector<std::string_view> cells(row.begin(), row.end());
        AppendCsvRecord(csv, cells, ',');
    }
    const Rows back = ReadDelimitedText(csv, {.separator = SeparatorChoice::Comma,
                                              .encoding = EncodingChoice::Utf8,
                                              .header = HeaderChoice::No,
                                              .preamble = PreambleChoice::Keep})
                          .rows;
    FUZZ_CHECK(back == result.rows, Quote(csv));

    // The block decoder agrees with the whole-text one.
    const std::size_t block = 1 + control(1) % 97;
    TextDecoder decoder(DecideTextReading(bytes, true, options.encoding));
    std::string pieces;
    for (std::size_t at = 0; at < bytes.size(); at += block)
        decoder.Feed(std::string_view(bytes).substr(at, block), pieces);
    decoder.Finish(pieces);
    FUZZ_CHECK(pieces == decoded.text, Quote(bytes));
    FUZZ_CHECK(decoder.NulsReplaced() == decoded.nulsReplaced, Quote(bytes));

    // The preview is the import: the same plan, the same rows.
    const ImportPreview preview = ReadImportPreview(TextSample(bytes), options, SIZE_MAX);
    FUZZ_CHECK(preview.Summary.plan == summary.plan, Quote(bytes));
    FUZZ_CHECK(preview.Rows == result.rows, Quote(bytes));

    // The record reader given the text in two pieces agrees with the whole.
    const std::string_view text = decoded.text;
    DelimitedRecordReader whole(text, summary.plan.separator);
    const Rows records = AllRecords(whole);
    const std::size_t cut = text.empty() ? 0 : control(2) * text.size() / 255;
    DelimitedRecordReader split(text.substr(0, cut), summary.plan.separator, false);
    Rows pieceRecords = AllRecords(split);
    const std::string rest(text.substr(split.Consumed()));
    split.Resume(rest, true);
    const Rows more = AllRecords(split);
    pieceRecords.insert(pieceRecords.end(), more.begin(), more.end());
    FUZZ_CHECK(pieceRecords == records, Quote(text));
    FUZZ_CHECK(split.JoinedCells() == whole.JoinedCells(), Quote(text));
    FUZZ_CHECK(split.UnclosedQuotes() == whole.UnclosedQuotes(), Quote(text));

    // Read in two halves at once, the import is the one read front to back.
    const std::uint64_t twoHalvesFrom = control(3);
    const StretchImport halves = ImportInStretches(bytes, block, twoHalvesFrom, options);
    const StretchImport oneReading = ImportInStretches(bytes, block, UINT64_MAX, options);
    FUZZ_CHECK(halves == oneReading, Quote(bytes) + "\n" + halves.outcome + "\n" +
                                         oneReading.outcome + "\n" +
                                         Difference(oneReading.table, halves.table));

    // Into the table: exactly these rows, or nothing changed at all.
    CellTable table;
    ClearGrid(table);
    table.SetCell(3, 5, "old");
    table.SetLastCol(4);
    const TableSnapshot before = Capture(table);
    DelimitedTextSummary imported;
    const auto refused = ImportDelimitedText(table, bytes, options, imported);
    if (refused) {
        FUZZ_CHECK(result.rows.empty(), *refused);
        FUZZ_CHECK(Capture(table) == before, Difference(before, Capture(table)));
        FUZZ_CHECK(!table.FirstRowIsHeader(), Quote(bytes));
    } else {
        FUZZ_CHECK(!result.rows.empty(), Quote(bytes));
        FUZZ_CHECK(table.RowCount() == static_cast<int>(result.rows.size()) + 1, Quote(bytes));
        FUZZ_CHECK(table.LastCol() == static_cast<int>(widest), Quote(bytes));
        FUZZ_CHECK(table.FirstRowIsHeader() == summary.plan.headerRow, Quote(bytes));
        for (std::size_t r = 0; r < result.rows.size(); ++r) {
            const auto& row = result.rows[r];
            for (std::size_t c = 0; c < row.size(); ++c)
                FUZZ_CHECK(table.CellView(static_cast<int>(c), static_cast<int>(r) + 1) == row[c],
                           Quote(row[c]));
        }
    }
    return 0;
}
