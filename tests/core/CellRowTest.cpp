// The row storage against a plain list of strings, under random edits.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/table/CellRow.h"
#include "core/table/LargeAllocator.h"

using tallovar::CellRow;
using tallovar::RowArena;

namespace {

// What the row should read: the cells, with trailing empty ones dropped.
class PlainRow {
  public:
    void Set(std::size_t i, const std::string& value) {
        if (i >= cells_.size()) cells_.resize(i + 1);
        cells_[i] = value;
        Trim();
    }
    void Assign(const std::vector<std::string>& cells, std::size_t limit) {
        cells_.assign(cells.begin(),
                      cells.begin() + static_cast<std::ptrdiff_t>(std::min(cells.size(), limit)));
        Trim();
    }
    void Overwrite(std::size_t first, const std::vector<std::string>& cells, std::size_t limit) {
        if (cells_.size() < first + cells.size()) cells_.resize(first + cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i)
            cells_[first + i] = cells[i];
        if (cells_.size() > limit) cells_.resize(limit);
        Trim();
    }
    void Truncate(std::size_t count) {
        if (cells_.size() > count) cells_.resize(count);
        Trim();
    }
    [[nodiscard]] const std::vector<std::string>& Cells() const { return cells_; }

  private:
    void Trim() {
        while (!cells_.empty() && cells_.back().empty())
            cells_.pop_back();
    }
    std::vector<std::string> cells_;
};

std::vector<std::string> Read(const CellRow& row) {
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < row.StoredCount(); ++i)
        cells.emplace_back(row.Get(i));
    return cells;
}

// Text in an arena for rows to view, as a loaded file's lines lie.
class ViewedText {
  public:
    explicit ViewedText(RowArena& arena)
        : arena_(arena), text_(static_cast<char*>(tallovar::MapLargeBlock(kSize))) {
        arena_.Adopt(text_, kSize);
    }
    // Makes row view the line of cells (joined by tabs, ending with a NUL),
    // when a view can hold them: no tab, line break or NUL inside a cell, a
    // cell that is not empty, and no more cells than a view may have.
    bool View(CellRow& row, const std::vector<std::string>& cells) {
        std::string line;
        for (std::size_t i = 0; i < cells.size(); ++i)
            line += (i > 0 ? "\t" : "") + cells[i];
        const bool viewable = line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos &&
                              line.find_first_not_of('\t') != std::string::npos &&
                              cells.size() <= CellRow::kMostViewCells &&
                              used_ + line.size() + 1 <= kSize;
        if (!viewable) return false;
        std::memcpy(text_ + used_, line.c_str(), line.size() + 1);
        row.AssignView(text_ + used_, arena_);
        used_ += line.size() + 1;
        return true;
    }

  private:
    static constexpr std::size_t kSize = std::size_t{2} << 20;
    RowArena& arena_;
    char* text_;
    std::size_t used_ = 0;
};

}  // namespace

TEST(CellRow, EditsMatchAPlainListOfStrings) {
    std::mt19937 rng(11);
    auto pick = [&](int n) {
        return static_cast<std::size_t>(std::uniform_int_distribution<int>(0, n - 1)(rng));
    };
    const std::vector<std::string> texts = {"",    "",  "a",           "bc",
                                            "def", " ", "longer text", std::string("n\0l", 3)};
    for (int round = 0; round < 300; ++round) {
        // Some blocks come out of an arena, which outlives its rows only as
        // long as one holds a block of it (the sanitizer build checks both).
        const RowArena::Hold arena = RowArena::Create();
        ViewedText viewed(*arena);
        CellRow row;
        PlainRow plain;
        // Copies taken along the way share the row's block; whatever the row
        // does afterwards, each keeps reading what it read when taken.
        std::vector<std::pair<CellRow, std::vector<std::string>>> kept;
        for (int step = 0; step < 60; ++step) {
            std::vector<std::string> cells(pick(7));
            for (auto& cell : cells)
                cell = texts[pick(texts.size())];
            const std::size_t limit = 1 + pick(8);
            switch (pick(10)) {
                case 0:
                case 1: {
                    const std::size_t i = pick(9);
                    // Sometimes the new text is one of the row's own cells.
                    if (pick(3) == 0 && row.StoredCount() > 0) {
                        const std::size_t from = pick(row.StoredCount());
                        const std::string copy(row.Get(from));
                        row.Set(i, row.Get(from));
                        plain.Set(i, copy);
                    } else {
                        const std::string& value = texts[pick(texts.size())];
                        row.Set(i, value);
                        plain.Set(i, value);
                    }
                    break;
                }
                case 2: {
                    const std::vector<std::string_view> views(cells.begin(), cells.end());
                    row.Assign(views, limit);
                    plain.Assign(cells, limit);
                    break;
                }
                case 3: {
                    const std::vector<std::string_view> views(cells.begin(), cells.end());
                    // From cell 0, or from further in.
                    const std::size_t first = pick(3) == 0 ? 0 : pick(9);
                    row.Overwrite(first, views, limit);
                    plain.Overwrite(first, cells, limit);
                    break;
                }
                case 4: {
                    const std::size_t count = pick(6);
                    row.Truncate(count);
                    plain.Truncate(count);
                    break;
                }
                case 5: {
                    const CellRow copy = row;
                    row = copy;
                    break;
                }
                case 6: {
                    const std::vector<std::string_view> views(cells.begin(), cells.end());
                    row.AssignInArena(views, limit, *arena);
                    plain.Assign(cells, limit);
                    break;
                }
                case 7: {
                    CellRow moved = std::move(row);
                    row = CellRow(moved);  // a copy shares the block
                    moved = std::move(row);
                    row = std::move(moved);
                    break;
                }
                case 8:
                    kept.emplace_back(row, plain.Cells());
                    ASSERT_TRUE(kept.back().first.SameBlock(row));
                    break;
                case 9:
                    // The row views a line of these cells, as after a load.
                    if (viewed.View(row, cells)) plain.Assign(cells, cells.size());
                    break;
            }
            for (const auto& [copy, then] : kept)
                ASSERT_EQ(Read(copy), then) << "round " << round << ", step " << step;
            ASSERT_EQ(Read(row), plain.Cells()) << "round " << round << ", step " << step;
            // A view's text keeps the tabs between its cells.
            std::string joined;
            for (std::size_t i = 0; i < plain.Cells().size(); ++i)
                joined += (row.IsView() && i > 0 ? "\t" : "") + plain.Cells()[i];
            ASSERT_EQ(row.Text(), joined);
            std::vector<std::string_view> views;
            row.Views(views);
            ASSERT_EQ(std::vector<std::string>(views.begin(), views.end()), plain.Cells());
            ASSERT_EQ(row.Get(plain.Cells().size() + pick(3)), "");
            CellRow stored;
            stored.Assign(views, views.size());
            ASSERT_TRUE(stored.SameCells(row) && row.SameCells(stored));
            ASSERT_EQ(row.Empty(), plain.Cells().empty());
        }
    }
}

TEST(CellRow, AViewIsCopiedOnlyWhenWritten) {
    CellRow copy;
    {
        const RowArena::Hold arena = RowArena::Create();
        ViewedText viewed(*arena);
        CellRow row;
        ASSERT_TRUE(viewed.View(row, {"R1", "", "10k", "", ""}));
        EXPECT_TRUE(row.IsView());
        EXPECT_EQ(row.StoredCount(), 3u);
        EXPECT_EQ(row.Text(), "R1\t\t10k");
        // The text is the loaded file's: a view holds none of its own.
        EXPECT_EQ(row.UnsharedBytes(), 0u);
        copy = row;
        EXPECT_TRUE(copy.SameBlock(row));
        copy.Set(1, "");  // the same text: nothing to copy
        EXPECT_TRUE(copy.IsView());
        // A value taken from the line itself survives the copy.
        copy.Set(1, row.Get(2));
        EXPECT_FALSE(copy.IsView());
        EXPECT_GT(copy.UnsharedBytes(), 0u);
        EXPECT_EQ(copy.Get(1), "10k");
        EXPECT_EQ(row.Get(1), "");
        copy = row;  // the arena's last holder outlives the hold
    }
    // The sanitizer build checks that the text is still there.
    EXPECT_EQ(copy.Get(2), "10k");
    EXPECT_EQ(copy.StoredCount(), 3u);
}

TEST(CellRow, CopiesShareTheBlockUntilOneOfThemWrites) {
    const std::vector<std::string_view> cells = {"R1", "10k", "0603"};
    const RowArena::Hold arena = RowArena::Create();
    for (const bool inArena : {false, true}) {
        CellRow row;
        if (inArena)
            row.AssignInArena(cells, 8, *arena);
        else
            row.Assign(cells, 8);
        const std::size_t alone = row.UnsharedBytes();
        EXPECT_GT(alone, 0u);
        CellRow copy = row;
        EXPECT_TRUE(copy.SameBlock(row));
        EXPECT_EQ(row.UnsharedBytes(), 0u);
        // Writing the same text changes nothing and parts nothing.
        copy.Set(1, "10k");
        EXPECT_TRUE(copy.SameBlock(row));
        // A write of the same length would go in place: the writer gets a block
        // of its own first.
        copy.Set(1, "22k");
        EXPECT_FALSE(copy.SameBlock(row));
        EXPECT_EQ(row.Get(1), "10k");
        EXPECT_EQ(copy.Get(1), "22k");
        EXPECT_FALSE(copy.SameCells(row));
        copy.Set(1, "10k");
        EXPECT_TRUE(copy.SameCells(row));
        EXPECT_EQ(row.UnsharedBytes(), alone);
    }
}
