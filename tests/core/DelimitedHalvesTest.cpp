// A big delimited text is imported in two halves at once (core/io/
// DelimitedStretches.h): whatever stands at its middle, the table and the
// summary must be those of the import read front to back.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/io/FileHalves.h"
#include "core/io/import/DelimitedImport.h"
#include "core/io/import/DelimitedStretches.h"
#include "tests/support/Files.h"

using namespace tallovar;
using namespace tallovar::testing;

namespace {

constexpr std::size_t kSize = (std::size_t{8} << 20) + 100;
constexpr std::size_t kMiddle = kSize / 2;
// Read front to back: no text is that long.
constexpr std::uint64_t kNeverInHalves = UINT64_MAX;

const std::string kTop = "Project: board\r\n\r\n\"Ref\",\"Value\",\"Footprint\",\"Note\"\r\n";
const std::string kLine = "\"R12\",\"10k\",\"0402\",\"resistor, 1%\"\r\n";
// A statistics block after the table, which the sections leave out.
const std::string kTrailer = "\r\n\"Component Count:\",\"27\"\r\n\"Sheets:\",\"2\"\r\n";

// Whole lines of the list, then as many bytes of a line without a break, n
// bytes in all.
std::string Filler(std::size_t n, const std::string& line = kLine) {
    std::string text;
    text.reserve(n);
    while (text.size() + line.size() <= n)
        text += line;
    return text + std::string(n - text.size(), 'y');
}

// One record of count quoted cells.
std::string ManyCells(std::size_t count) {
    std::string record;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) record += ',';
        record += "\"c";
        record += std::to_string(i);
        record += '"';
    }
    return record;
}

struct Import {
    CellTable table;
    DelimitedTextSummary summary;
    std::optional<std::string> refused;
};

Import Read(const std::string& text, std::uint64_t twoHalvesFrom,
            const DelimitedTextOptions& options = {}) {
    Import read;
    read.refused = ImportDelimitedStretches(read.table, "The text", StretchOf(text), text.size(),
                                            twoHalvesFrom, options, read.summary);
    return read;
}

// The same table, the same summary, the same refusal.
::testing::AssertionResult Same(const Import& a, const Import& b) {
    if (a.refused != b.refused)
        return ::testing::AssertionFailure()
               << "refused: " << a.refused.value_or("no") << " / " << b.refused.value_or("no");
    if (FormatImportSummary(a.summary) != FormatImportSummary(b.summary))
        return ::testing::AssertionFailure()
               << FormatImportSummary(a.summary) << " / " << FormatImportSummary(b.summary);
    if (!(a.summary.sections == b.summary.sections) || a.summary.plan != b.summary.plan)
        return ::testing::AssertionFailure() << "the sections or the plan differ";
    if (a.table.RowCount() != b.table.RowCount() || a.table.ColCount() != b.table.ColCount() ||
        a.table.LastCol() != b.table.LastCol() ||
        a.table.FirstRowIsHeader() != b.table.FirstRowIsHeader())
        return ::testing::AssertionFailure()
               << "rows " << a.table.RowCount() << " / " << b.table.RowCount() << ", columns "
               << a.table.ColCount() << " / " << b.table.ColCount();
    for (int r = 0; r < a.table.RowCount(); ++r) {
        if (!a.table.RowCells(r).SameCells(b.table.RowCells(r)))
            return ::testing::AssertionFailure()
                   << "row " << r << ": '" << a.table.RowCells(r).Text() << "' / '"
                   << b.table.RowCells(r).Text() << "'";
    }
    return ::testing::AssertionSuccess();
}

TEST(DelimitedHalves, WhateverStandsAtTheMiddleTheImportIsThatOfOneReading) {
    struct Case {
        const char* name;
        std::string region;  // put so that the middle falls on several of its bytes
        std::string line = kLine;
    };
    const Case cases[] = {
        {"QuotedCrLfAcrossTheMiddle", "\"C1\",\"100n\",\"0603\",\"one\r\ntwo\r\nthree\"\r\n"},
        {"QuotedLfAcrossTheMiddle", "\"C1\",\"100n\",\"0603\",\"one\ntwo\nthree\"\n"},
        // Each line inside the quotes holds an even number of quotes: the
        // guess takes one of them for a record start.
        {"MiddleInsideQuotesWithEscapes",
         "\"U1\",\"MCU\",\"QFN\",\"said \"\"hi\"\"\r\n\"\"a\"\",\"\"b\"\"\r\nx,y \"\"z\"\"\r\n"
         "\"\"q\"\"\r\nend\"\r\n"},
        {"CrOnlyLineEnds", "\"D1\",\"LED\"\r\"D2\",\"LED\"\r\"D3\",\"LED\"\r",
         "\"R12\",\"10k\",\"0402\",\"resistor, 1%\"\r"},
        {"LfOnlyLineEnds", "\"D1\",\"LED\"\n\n\"D2\",\"LED\"\n",
         "\"R12\",\"10k\",\"0402\",\"resistor, 1%\"\n"},
        {"BlankLinesAndAWideRow", "\r\n\r\n\"W\",\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",,\r\n\r\n"},
        {"UnclosedQuote", "\"Q1\",\"NPN\",\"SOT23\",\"never closed\r\n"},
        {"NotUtf8", "\"L1\",\"10\xB5H\",\"0805\",\"\xE9t\xE9\"\r\n"},
        {"TabsAndBreaksJoined", "\"J1\",\"a\tb\",\"c\r\nd\",e\tf\r\n"},
        // More cells than a row viewing its line may have, blank cells
        // only, and empty cells at a record's end, which count as columns
        // but are not stored.
        {"ManyCellsOnOneRecord", ManyCells(70) + "\r\n" + ManyCells(200) + "\r\n"},
        {"BlankCellsOnly", "\" \", ,\t,\r\n  \r\n\"B1\",\"x\",,,,,,,,,,\r\n"},
    };
    for (const Case& c : cases) {
        for (const std::size_t k : {0, 1, 4, 7, 20}) {
            if (k > c.region.size() + 1) continue;
            // The line break past the middle is looked for from k bytes
            // into the region; every other text ends with a trailer.
            const bool trailer = k % 2 == 0;
            std::string text = kTop;
            text += Filler(kMiddle - 1 - k - text.size() - c.line.size(), c.line) + c.line;
            text += c.region;
            const std::string tail = trailer ? kTrailer : "";
            text += Filler(kSize - text.size() - tail.size(), c.line) + c.line + tail;
            EXPECT_TRUE(Same(Read(text, kTwoHalvesFrom), Read(text, kNeverInHalves)))
                << c.name << " at " << k << (trailer ? " with a trailer" : "");
        }
    }
}

TEST(DelimitedHalves, NulsInEitherHalfCountAsInOneReading) {
    // A NUL becomes a space; a run of 64 ends the text, and when it ends in
    // the first half the second half's rows must not count.
    const std::string run(64, '\0');
    struct Case {
        const char* name;
        std::size_t at;  // where the NULs go
        std::string nuls;
    };
    const Case cases[] = {
        {"OneInTheFirstHalf", kMiddle / 2, std::string(1, '\0')},
        {"OneInTheSecondHalf", kMiddle + kMiddle / 2, std::string(1, '\0')},
        {"OneJustPastTheMiddle", kMiddle + 1, std::string(1, '\0')},
        {"ARunInTheFirstHalf", kMiddle / 2, run},
        {"ARunInTheSecondHalf", kMiddle + kMiddle / 2, run},
        {"ARunAtTheMiddle", kMiddle - 10, run},
    };
    for (const Case& c : cases) {
        std::string text = kTop + Filler(kSize - kTop.size() - kLine.size()) + kLine;
        text.replace(c.at, c.nuls.size(), c.nuls);
        EXPECT_TRUE(Same(Read(text, kTwoHalvesFrom), Read(text, kNeverInHalves))) << c.name;
    }
}

TEST(DelimitedHalves, EncodingsAndSectionsComeOutAsInOneReading) {
    struct Case {
        const char* name;
        std::string text;
        DelimitedTextOptions options = {};
    };
    std::string body = Filler(kSize);
    body.resize(body.rfind('\n') + 1);
    // Plain ASCII as UTF-16 LE: every byte followed by a NUL.
    std::string utf16 = "\xFF\xFE";
    for (const char ch : kTop + body.substr(0, kSize / 2))
        utf16 += std::string{ch, '\0'};
    const std::string second =
        "\r\n\"Collated Components:\"\r\n\"Value\",\"Footprint\",\"Qty\"\r\n"
        "\"10k\",\"0402\",\"3\"\r\n\"100n\",\"0603\",\"2\"\r\n\"1u\",\"0805\",\"1\"\r\n";
    const Case cases[] = {
        {"Utf8Mark", "\xEF\xBB\xBF" + kTop + body},
        {"Utf16ReadOnOneThread", utf16},
        {"ChosenWindows1252",
         kTop + body + "\"\xB5\"\r\n",
         {.encoding = EncodingChoice::Windows1252}},
        {"SemicolonsChosen", kTop + body, {.separator = SeparatorChoice::Semicolon}},
        {"ASecondTableLeftOut", kTop + body + second},
        {"TheSecondTableChosen", kTop + body + second, {.table = 2}},
        {"TheHeaderLineNamed", kTop + body, {.headerLine = 3}},
        {"TheTrailerKept", kTop + body + kTrailer, {.trailer = TrailerChoice::Keep}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(
            Same(Read(c.text, kTwoHalvesFrom, c.options), Read(c.text, kNeverInHalves, c.options)))
            << c.name;
    }
}

TEST(DelimitedHalves, AFileOfEverySizeImportsAsItsTextDoes) {
    // The file import itself: a file shorter than the size read in halves,
    // and a big one, each as the same text read front to back.
    const TempFolder folder;
    for (const std::size_t size : {std::size_t{1000}, (kTwoHalvesFrom)-1, kSize}) {
        std::string text = kTop + Filler(size - kTop.size() - kLine.size()) + kLine;
        text.replace(size / 2 - 20, 60, "\"x\",\"a\r\nb\",\"c\"\r\n" + std::string(43, 'z'));
        WriteBytes(folder / "list.csv", text);
        Import file;
        file.refused = ImportDelimitedFile(file.table, folder / "list.csv", {}, file.summary);
        // The table holds what it read, whatever becomes of the file.
        WriteBytes(folder / "list.csv", "cut short");
        EXPECT_TRUE(Same(file, Read(text, kNeverInHalves))) << size;
    }
}

TEST(DelimitedHalves, TheRowsHoldTheTextOnce) {
    // Each half is read into a block of its own that its rows view; the
    // blocks hold the text and less than a huge page more each, which is
    // what the undo history counts for them.
    const std::string text = kTop + Filler(kSize - kTop.size() - kLine.size()) + kLine;
    const Import read = Read(text, kTwoHalvesFrom);
    std::set<const RowArena*> arenas;
    for (int r = 0; r < read.table.RowCount(); ++r) {
        if (const RowArena* arena = read.table.RowCells(r).ViewedArena()) arenas.insert(arena);
    }
    ASSERT_EQ(arenas.size(), 2U);
    std::size_t viewed = 0;
    for (const RowArena* arena : arenas)
        viewed += arena->ViewedBytes();
    EXPECT_GE(viewed, text.size());
    EXPECT_LE(viewed, text.size() + 2 * (std::size_t{2} << 20));
}

TEST(DelimitedHalves, ACellWrittenAfterTheImportChangesThatCellAlone) {
    // Rows of a big text view their lines where the import cut them; a
    // write gives the row cells of its own and leaves its neighbours be.
    const std::string text = kTop + Filler(kSize - kTop.size() - kLine.size()) + kLine;
    Import read = Read(text, kTwoHalvesFrom);
    const Import untouched = Read(text, kTwoHalvesFrom);
    const int row = read.table.RowCount() / 2;
    read.table.SetCell(1, row, "R99");
    read.table.SetCell(3, row + 1, "");
    for (const int r : {row - 1, row, row + 1, row + 2}) {
        for (int c = 0; c < 4; ++c) {
            const bool written = (r == row && c == 1) || (r == row + 1 && c == 3);
            if (written) continue;
            EXPECT_EQ(read.table.Cell(c, r), untouched.table.Cell(c, r)) << r << "," << c;
        }
    }
    EXPECT_EQ(read.table.Cell(1, row), "R99");
    EXPECT_EQ(read.table.Cell(3, row + 1), "");
    EXPECT_EQ(read.table.Cell(0, row), "R12");
}

}  // namespace
