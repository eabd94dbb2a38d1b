// Inputs at the edges of size: a line of half a million fields, a cell of
// sixteen megabytes, files and clipboard texts of many lines, and devices that
// never end. Each either works, with memory in proportion to its text, or is
// refused with a clear message; none may crash or hang. (Sizes of hundreds of
// megabytes and more are run by fuzz/big-inputs.sh, which measures memory.)

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/collate/Collate.h"
#include "core/io/CopyText.h"
#include "core/io/PasteImport.h"
#include "core/io/TabFile.h"
#include "core/placement/ModulePositions.h"
#include "core/table/CellTable.h"
#include "core/table/Errors.h"
#include "tests/support/ChildProcess.h"

using namespace tallovar;
using namespace tallovar::testing;
namespace fs = std::filesystem;

namespace {

// Runs the scene in a child that is stopped after `seconds`: a hang becomes a
// failure instead of a test that never ends.
std::string WithinSeconds(unsigned seconds, const std::function<std::string()>& scene) {
    const auto report = InChild(false, [&] {
        ::alarm(seconds);
        return scene();
    });
    return report.value_or("could not start a child process");
}

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& error) {
        return error.what();
    }
    return "none";
}

// One line of `count` fields "f0", "f1", ... and the same line again below.
std::string WideLine(int count) {
    std::string line;
    line.reserve(static_cast<std::size_t>(count) * 8);
    for (int i = 0; i < count; ++i) {
        if (i > 0) line += '\t';
        line += 'f';
        line += std::to_string(i);
    }
    return line;
}

TEST(Limits, DevicesThatNeverEndAreRefusedOrReadUpToTheirFirstNul) {
    // /dev/zero starts with a NUL byte: a text with no line. Reading it whole
    // would never end. Open takes regular files only.
    const std::string report = WithinSeconds(30, [] {
        CellTable table;
        std::string out = "open: " + ErrorOf([&] { (void)LoadTabFile(table, "/dev/zero"); });
        out += ", rows " + std::to_string(table.RowCount());
        out += "; import-pos: " + ErrorOf([&] {
                   (void)ImportModulePositionFile(table, "/dev/zero", ColumnOptions{});
               });
        return out;
    });
    EXPECT_EQ(report,
              "open: Cannot open file /dev/zero, rows 201; "
              "import-pos: No positions in /dev/zero");
}

TEST(Limits, ALineOfHalfAMillionFieldsOpensSavesPastesAndCollates) {
    constexpr int kFields = 500'000;
    TempFolder folder;
    const std::string line = WideLine(kFields);
    WriteBytes(folder / "wide.tab", line + "\r\nR1\t10k\r\n");

    CellTable table;
    ASSERT_FALSE(LoadTabFile(table, folder / "wide.tab"));
    EXPECT_EQ(table.ColCount(), kFields);
    EXPECT_EQ(table.LastCol(), kFields);
    EXPECT_EQ(table.CellView(kFields - 1, 1), "f499999");
    EXPECT_EQ(RowLine(table, 1), line);

    SaveTabFile(table, folder / "back.tab");
    EXPECT_EQ(Content(folder / "back.tab"), line + "\r\nR1\t10k\r\n");

    CellTable pasted;
    ASSERT_FALSE(PasteImport(pasted, line + "\r\n", 0, false, 1));
    EXPECT_EQ(pasted.ColCount(), kFields);
    EXPECT_EQ(RowLine(pasted, 1), line);

    // Collating moves every column of the wide row one place right and keeps
    // the last one by growing the table.
    ASSERT_FALSE(PasteImport(pasted, line + "\r\n" + line + "\r\nR9\tkey\r\n", 0, false, 1));
    ASSERT_FALSE(Collate(pasted, ColumnOptions{.CompRefIndex = 0, .SortIndex = 1}));
    EXPECT_EQ(pasted.ColCount(), kFields + 1);
    EXPECT_EQ(pasted.CellView(kFields, 1), "f499999");
    EXPECT_EQ(pasted.CellView(0, 1), "2");
}

TEST(Limits, ACellOfSixteenMegabytesSurvivesOpenPasteCollateAndSave) {
    const std::string big(16u << 20, 'x');
    TempFolder folder;
    WriteBytes(folder / "big.tab", "R1\t" + big + "\r\nR2\t" + big + "\r\nR3\t10k\r\n");

    CellTable table;
    ASSERT_FALSE(LoadTabFile(table, folder / "big.tab"));
    EXPECT_EQ(table.CellView(1, 2).size(), big.size());
    ASSERT_FALSE(Collate(table, ColumnOptions{.CompRefIndex = 0, .SortIndex = 1}));
    EXPECT_EQ(table.RowCount(), 3);
    EXPECT_EQ(table.CellView(1, 1), "R1 R2");
    EXPECT_EQ(table.CellView(2, 1).size(), big.size());
    SaveTabFile(table, folder / "out.tab");
    EXPECT_EQ(fs::file_size(folder / "out.tab"), big.size() + 20);

    CellTable pasted;
    ASSERT_FALSE(PasteImport(pasted, big + "\tkey", 1, false, 1));
    EXPECT_EQ(pasted.CellView(0, 1).size(), big.size());
}

TEST(Limits, ManyLinesOfClipboardTextPasteAndCopyBack) {
    constexpr int kLines = 300'000;
    std::string text;
    for (int i = 0; i < kLines; ++i) {
        text += 'R';
        text += std::to_string(i);
        text += "\t10k\t0603\r\n";
    }
    CellTable table;
    ASSERT_FALSE(PasteImport(table, text, 1, false, 1));
    EXPECT_EQ(table.RowCount(), kLines + 1);
    table.SetSelection(GridRect{0, 1, 2, kLines});
    EXPECT_EQ(CopyText(table), text);
}

}  // namespace
