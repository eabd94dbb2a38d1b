#pragma once
// Shared pieces of the fuzz targets: a failed property aborts with a readable
// reason, tables are built from the fuzzer's bytes, and a table's whole state
// can be captured to prove that a refused command changed nothing.

#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/table/CellTable.h"
#include "core/table/ColumnOptions.h"
#include "tests/support/ReferenceTable.h"
#include "tests/support/TableState.h"

namespace tallovar::fuzz {

// The table state, the plain reference table and the reference text rules are
// the unit tests' too.
using testing::BlankByte;
using testing::Capture;
using testing::Difference;
using testing::ReferenceLines;
using testing::ReferenceTable;
using testing::ReferenceTrim;
using testing::TableSnapshot;

[[noreturn]] inline void Fail(const char* file, int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: property violated: %s\n", file, line, what.c_str());
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_CHECK(cond, what)                                                               \
    do {                                                                                     \
        if (!(cond))                                                                         \
            ::tallovar::fuzz::Fail(__FILE__, __LINE__, std::string(#cond) + " | " + (what)); \
    } while (0)

// Makes bytes printable for failure messages.
inline std::string Quote(std::string_view text, std::size_t limit = 200) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        const auto ch = static_cast<unsigned char>(text[i]);
        if (ch >= 0x20 && ch < 0x7F && ch != '"' && ch != '\\') {
            out.push_back(static_cast<char>(ch));
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", ch);
            out += buffer;
        }
    }
    if (text.size() > limit) out += "...";
    return out + "\"";
}

// A column index as the toolbar can hold one: mostly small, sometimes at or
// just past the table's edge, sometimes negative or at the ends of the range.
inline int PickColumnIndex(FuzzedDataProvider& in, int colCount) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0:
            return in.ConsumeIntegralInRange(-3, -1);
        case 1:
            return colCount + in.ConsumeIntegralInRange(-1, 1);
        case 2:
            return in.PickValueInArray({INT_MIN, INT_MIN + 1, INT_MAX - 1, INT_MAX});
        case 3:
            return in.ConsumeIntegral<int>();
        default:
            return in.ConsumeIntegralInRange(0, 5);
    }
}

// Cell texts drawn mostly from a small set so that keys collide in every way
// the comparisons care about (case, surrounding blanks, exact skip markers).
inline std::span<const char* const> CellWords() {
    static const char* const kWords[] = {
        "",     "",     " ",    "R1",       "r1",       " R1", "R1 ",  "R2",   "C1", "10k", "10K",
        " 10k", "10k ", "NF",   "nf",       "NF ",      "x",   "\t",   "U1",   "0",  "1",   "3",
        "#",    "\xC9", "\xE9", "\xC3\xA9", "\xC3\x89", "a b", "\x01", "100n", "22k"};
    return kWords;
}

inline std::string PickCellText(FuzzedDataProvider& in) {
    if (in.ConsumeIntegralInRange(0, 9) == 0) return in.ConsumeRandomLengthString(12);
    const auto words = CellWords();
    return words[in.ConsumeIntegralInRange<std::size_t>(0, words.size() - 1)];
}

// A table of 1 to maxCols columns and 2 to maxRows rows with fuzzed cells,
// header cells, row heights, selection and LastCol.
// Without control bytes it is the table the window starts with.
inline CellTable MakeTable(FuzzedDataProvider& in, int maxCols = 12, int maxRows = 24) {
    if (in.remaining_bytes() == 0) {
        CellTable fresh;
        ClearGrid(fresh);
        return fresh;
    }
    CellTable table(in.ConsumeIntegralInRange(1, maxCols), in.ConsumeIntegralInRange(2, maxRows));
    ClearGrid(table);
    const int fills = in.ConsumeIntegralInRange(0, table.ColCount() * table.RowCount());
    for (int i = 0; i < fills && in.remaining_bytes() > 0; ++i) {
        const int c = in.ConsumeIntegralInRange(0, table.ColCount() - 1);
        const int r = in.ConsumeIntegralInRange(0, table.RowCount() - 1);
        table.SetCell(c, r, PickCellText(in));
    }
    if (in.ConsumeBool())
        table.SetRowHeight(in.ConsumeIntegralInRange(0, table.RowCount() - 1), 40);
    if (in.ConsumeBool()) table.SetColWidth(in.ConsumeIntegralInRange(0, table.ColCount() - 1), 90);
    GridRect block{in.ConsumeIntegralInRange(0, table.ColCount() - 1),
                   in.ConsumeIntegralInRange(0, table.RowCount() - 1), 0, 0};
    block.Right = in.ConsumeIntegralInRange(block.Left, table.ColCount() - 1);
    block.Bottom = in.ConsumeIntegralInRange(block.Top, table.RowCount() - 1);
    table.SetSelection(block);
    table.SetLastCol(in.ConsumeIntegralInRange(0, table.ColCount() + 2));
    return table;
}

// An input is a few control bytes (the table and the options) followed by the
// payload (a file, clipboard text): the first byte says how many control bytes
// there are, so a seed made of one zero byte and a real file runs that file
// against the window's starting table.
struct FuzzInput {
    std::string_view control;
    std::string_view payload;
};

inline FuzzInput SplitInput(const uint8_t* data, size_t size) {
    if (size == 0) return {};
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t controlSize = std::min<std::size_t>(data[0] % 64, size - 1);
    return {all.substr(1, controlSize), all.substr(1 + controlSize)};
}

inline FuzzedDataProvider Provider(std::string_view bytes) {
    return FuzzedDataProvider(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The column options from the first four control bytes, so that a seed file
// can name them: byte 0 CompRefIndex, byte 1 SortIndex, byte 2 DoSkip (bit 0)
// and SkipIndex (the other bits), byte 3 Criteria. A column byte's low three
// bits choose the kind of index (0: negative, 1: at the table's edge, 2: the
// ends of the 32-bit range, otherwise small) and the other bits the value;
// 8 * k + 3 is the small index k. Missing bytes keep the first-run defaults.
struct OptionBytes {
    std::string_view bytes;
};

inline OptionBytes TakeOptionBytes(std::string_view& control) {
    const std::size_t n = std::min<std::size_t>(4, control.size());
    OptionBytes taken{control.substr(0, n)};
    control.remove_prefix(n);
    return taken;
}

inline int ColumnFromByte(unsigned byte, int colCount) {
    const unsigned value = byte >> 3;
    switch (byte & 7) {
        case 0:
            return -static_cast<int>(value % 3) - 1;
        case 1:
            return colCount + static_cast<int>(value % 3) - 1;
        case 2: {
            static const int kEnds[] = {INT_MIN, INT_MIN + 1, INT_MAX - 1, INT_MAX};
            return kEnds[value % 4];
        }
        default:
            return static_cast<int>(value);
    }
}

inline ColumnOptions DecodeOptions(const OptionBytes& taken, int colCount) {
    ColumnOptions options;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(taken.bytes[i]); };
    if (taken.bytes.size() > 0) options.CompRefIndex = ColumnFromByte(byte(0), colCount);
    if (taken.bytes.size() > 1) options.SortIndex = ColumnFromByte(byte(1), colCount);
    if (taken.bytes.size() > 2) {
        options.DoSkip = (byte(2) & 1) != 0;
        options.SkipIndex = ColumnFromByte(byte(2) >> 1, colCount);
    }
    if (taken.bytes.size() > 3) options.Criteria = CellWords()[byte(3) % CellWords().size()];
    return options;
}

// A private folder for the targets that go through files, on a memory file
// system when there is one; removed when the process ends.
inline const std::string& ScratchDir() {
    static const std::string dir = [] {
        std::string base = "/dev/shm";
        if (::access(base.c_str(), W_OK) != 0) base = std::filesystem::temp_directory_path();
        std::string pattern = base + "/tallovar-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) Fail(__FILE__, __LINE__, "mkdtemp failed");
        static const std::string removeAtExit = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        return pattern;
    }();
    return dir;
}

inline void WriteFile(const std::string& path, std::string_view data) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) Fail(__FILE__, __LINE__, "cannot write " + path);
    if (!data.empty() && std::fwrite(data.data(), 1, data.size(), file) != data.size())
        Fail(__FILE__, __LINE__, "short write to " + path);
    std::fclose(file);
}

inline std::string ReadFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) Fail(__FILE__, __LINE__, "cannot read " + path);
    std::string data;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        data.append(buffer, got);
    std::fclose(file);
    return data;
}

inline std::string_view BeforeNul(std::string_view text) {
    const std::size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// The pieces between tabs, the last dropped when empty.
inline std::vector<std::string> ReferenceFields(std::string_view line) {
    std::vector<std::string> pieces(1);
    for (const char ch : line) {
        if (ch == '\t')
            pieces.emplace_back();
        else
            pieces.back().push_back(ch);
    }
    if (pieces.back().empty()) pieces.pop_back();
    return pieces;
}

// A table holding tab-delimited text one line per data row, as a file open
// leaves it (the window's 30 by 201 table, cleared, grown to fit).
inline CellTable TableFromText(std::string_view text) {
    CellTable table;
    ClearGrid(table);
    const std::vector<std::string> lines = ReferenceLines(BeforeNul(text));
    table.SetRowCount(std::max<int>(2, static_cast<int>(lines.size()) + 1));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string> fields = ReferenceFields(lines[i]);
        const int count = static_cast<int>(fields.size());
        if (count > table.ColCount()) table.SetColCount(count);
        table.SetLastCol(std::max(table.LastCol(), count));
        for (int c = 0; c < count; ++c)
            table.SetCell(c, static_cast<int>(i) + 1, fields[static_cast<std::size_t>(c)]);
    }
    return table;
}

// Every record a reader gives (Next filling views until there are no more),
// as strings.
template <class Reader>
std::vector<std::vector<std::string>> AllRecords(Reader& reader) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string_view> fields;
    while (reader.Next(fields))
        rows.emplace_back(fields.begin(), fields.end());
    return rows;
}

}  // namespace tallovar::fuzz
