#pragma once
// The window's undo and redo: for each command, what it changed in the table,
// newest last. A command that touched few rows (a cell edit, a position
// import into rows that were there) keeps only those rows, before and after;
// one that remade the table keeps the whole table of the other side. Either
// way the rows are held by sharing their blocks with the table, so a step
// costs what the table has since let go of, plus a handle and a height a row
// for a whole-table step. The history keeps at most a number of steps and
// drops the oldest while it holds more than its cap alone. No Qt here, so the
// benchmarks can measure it.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/table/CellTable.h"

namespace tallovar {

// The table's contents, its used-column marker included.
struct UndoState {
    TableContents Table;
};

class UndoHistory {
  public:
    static constexpr std::size_t kMaxSteps = 20;
    static constexpr std::size_t kMemoryCap = std::size_t{512} << 20;

    explicit UndoHistory(std::size_t maxSteps = kMaxSteps, std::size_t memoryCap = kMemoryCap)
        : maxSteps_(maxSteps), memoryCap_(memoryCap) {}

    // A command named name took the table from before to table as it is
    // now; what could be redone is forgotten.
    void Push(const std::string& name, UndoState before, const CellTable& table);
    [[nodiscard]] bool CanUndo() const { return !undo_.empty(); }
    [[nodiscard]] bool CanRedo() const { return !redo_.empty(); }
    [[nodiscard]] std::string UndoName() const {
        return CanUndo() ? undo_.back().Name : std::string();
    }
    [[nodiscard]] std::string RedoName() const {
        return CanRedo() ? redo_.back().Name : std::string();
    }
    // Takes the table back over the newest step; only when CanUndo().
    void Undo(CellTable& table);
    // Takes it forward over the step undone last; only when CanRedo().
    void Redo(CellTable& table);
    [[nodiscard]] std::size_t UndoSteps() const { return undo_.size(); }
    // What the steps hold now that nothing else does, with the handles and
    // heights of whole-table steps: the blocks of rows that table no longer
    // has, and the text of every loaded file whose lines a step's rows view
    // and table's rows do not.
    [[nodiscard]] std::size_t Bytes(const CellTable& table) const;

  private:
    // What differs outside the rows.
    struct Side {
        GridCoord Anchor;
        GridCoord Current;
        bool FirstRowIsHeader = false;
        int LastCol = 0;
        int PlacementCol = -1;
    };
    struct RowChange {
        int Row = 0;
        CellRow Before;
        CellRow After;
        int HeightBefore = 0;
        int HeightAfter = 0;
    };
    struct Step {
        std::string Name;
        // The whole table on the other side of the step (the state before it
        // in the undo list, after it in the redo list); empty for a step of
        // row changes.
        std::optional<UndoState> Whole;
        std::vector<RowChange> Rows;
        Side Before;
        Side After;
    };

    // The loaded files' texts (their arenas) that rows view.
    using ViewedTexts = std::unordered_set<const RowArena*>;
    [[nodiscard]] static ViewedTexts TextsViewedBy(const CellTable& table);
    [[nodiscard]] static std::size_t Bytes(const Step& step, const ViewedTexts& tableTexts);
    [[nodiscard]] std::size_t Bytes(const ViewedTexts& tableTexts) const;
    // Moves the table across step: backwards (undo) or forwards (redo).
    static void Cross(Step& step, CellTable& table, bool backwards);
    void Trim(const CellTable& table);

    std::size_t maxSteps_;
    std::size_t memoryCap_;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
};

}  // namespace tallovar
